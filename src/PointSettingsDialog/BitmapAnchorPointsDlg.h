#pragma once
// Geo-references a picture of a user map: the picture in a scrollable frame where
// a click sets the pixel of the active anchor, and for each of the two anchors
// its pixel and its latitude and longitude, with the picture's scale range and note.
#include "FastPlot/FastBitmap.h"
#include "ZelvoDialog/CResizingDialog.h"
#include "ZelvoDialog/LatLonEdit.h"

#include <QImage>

#include <string>

class QPainter;

class BitmapAnchorPointsDlg : public CResizingDialog, public LatLonEditHost {
public:
    static constexpr int IDD = 363;
    static constexpr int IDC_FRAME = 1706;
    static constexpr int IDC_VSCROLL = 1707;
    static constexpr int IDC_HSCROLL = 1708;
    static constexpr int IDC_ANCHOR1 = 1719;
    static constexpr int IDC_ANCHOR2 = 1720;
    static constexpr int IDC_X1 = 1697, IDC_Y1 = 1698, IDC_LAT1 = 1701, IDC_LON1 = 1098;
    static constexpr int IDC_X2 = 1699, IDC_Y2 = 1700, IDC_LAT2 = 1099, IDC_LON2 = 1100;
    static constexpr int IDC_MIN_SCALE = 1683, IDC_MAX_SCALE = 1684;
    static constexpr int IDC_NOTE = 1702;
    static constexpr int IDC_CURSOR_ANCHOR1 = 364;
    static constexpr int IDC_CURSOR_ANCHOR2 = 365;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Bitmap Anchor Points Dialog";
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit BitmapAnchorPointsDlg(QWidget* parent = nullptr);

    // Set before the dialog runs, read after OK.
    std::string picturePath;
    std::string note;
    double minScale = 0.0;
    double maxScale = 0.0;
    BitmapAnchorPoint anchor1;
    BitmapAnchorPoint anchor2;

    int activeAnchor() const { return m_activeAnchor; }
    QPoint scrollPosition() const { return QPoint(m_scrollX, m_scrollY); }
    const QImage& picture() const { return m_picture; }
    // A click at a point of the frame (frame pixels).
    void frameClicked(const QPoint& point);
    // Paints the picture and the anchor marks into the frame's rectangle.
    void paintFrame(QPainter& painter, const QSize& frameSize) const;
    void lastDigitEntered(LatLonEdit* edit) override;

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onOK() override;
    void onDestroy() override;

private:
    void refreshEdits();
    void setUpScrollBars();
    void onScrolled();
    void updateFrameCursor();

    int m_activeAnchor = 1;
    int m_scrollX = 0;
    int m_scrollY = 0;
    QImage m_picture;
};
