#pragma once
// The route display settings: waypoint numbers, the arrival circle, the line to
// the next waypoint, the course and distance labels with their font and colour,
// and the cross-track limits with their pens. OK stores every setting in the
// route manager (which writes it at once); Cancel stores nothing.
#include "ZelvoDialog/ZelvoDialog.h"
#include "platform/WinTypes.h"

class QPainter;
class QRect;

class RouteSettingsDlg : public ZelvoDialog {
public:
    static constexpr int IDD = 295;
    static constexpr int IDC_NEXT_WP_PEN = 1107;
    static constexpr int IDC_WP_ALARM_PEN = 1109;
    static constexpr int IDC_PORT_XTE_PEN = 1110;
    static constexpr int IDC_STB_XTE_PEN = 1111;
    static constexpr int IDC_SHOW_WP_NO = 1490;
    static constexpr int IDC_SHOW_DIR_DIST = 1491;
    static constexpr int IDC_SHOW_NEXT_WP_LINE = 1492;
    static constexpr int IDC_SHOW_WP_ALARM = 1493;
    static constexpr int IDC_SHOW_XTE_LIMITS = 1494;
    static constexpr int IDC_WP_ALARM_DIST = 1495;
    static constexpr int IDC_WP_ALARM_DIST_STATIC = 1496;
    static constexpr int IDC_XTE_LIMIT_STATIC = 1497;
    static constexpr int IDC_XTE_LIMIT = 1498;
    static constexpr int IDC_PORT_STATIC = 1499;
    static constexpr int IDC_WAYPOINT_GROUP = 1500;
    static constexpr int IDC_NEXT_WP_GROUP = 1501;
    static constexpr int IDC_XTE_GROUP = 1502;
    static constexpr int IDC_DIR_DIST_GROUP = 1503;
    static constexpr int IDC_FONT_BUTTON = 1504;
    static constexpr int IDC_FONT_PREVIEW = 1505;
    static constexpr int IDC_STB_STATIC = 1506;
    // The sample text of the font preview (degree sign as in Latin-1).
    static constexpr const char* previewText = "042\u00b0 / 13.7";

    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit RouteSettingsDlg(QWidget* parent = nullptr);

    // The font button: the font dialog, started from the stored label font.
    void OnBnClickedFontButton();
    // Draws the font preview into the control's rectangle.
    void paintFontPreview(QPainter& painter, const QRect& rect) const;

    const LogFont& workingFont() const { return m_font; }
    COLORREF workingColour() const { return m_colour; }

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    LogFont m_font;
    COLORREF m_colour = 255;
};
