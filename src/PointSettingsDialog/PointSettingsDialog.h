#pragma once
// Edits the attributes of user points: symbol with colour, event mark, text with
// size, alignment and colour, depth label with colour, note, and for a stored
// point its position. Serves one stored point (setFastPoint / getFastPoint), the
// attributes of new points, and the points of a chosen chart area (area mode).
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "Vector2D/GeoPos.h"
#include "platform/dialogs/Dialog.h"

#include <cstdint>
#include <string>

class FastPoint;

class PointSettingsDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 248;
    static constexpr int IDC_SYMBOL_SHOWN = 1240;
    static constexpr int IDC_SYMBOL = 1241;
    static constexpr int IDC_SYMBOL_COLOR = 1242;
    static constexpr int IDC_EVENT_MARK = 1281;
    static constexpr int IDC_TEXT_SHOWN = 1243;
    static constexpr int IDC_TEXT = 1244;
    static constexpr int IDC_TEXT_COLOR = 1245;
    static constexpr int IDC_TEXT_SIZE = 1261;
    static constexpr int IDC_TEXT_HORZ = 1259;
    static constexpr int IDC_TEXT_VERT = 1260;
    static constexpr int IDC_DEPTH_SHOWN = 1246;
    static constexpr int IDC_DEPTH = 1247;
    static constexpr int IDC_DEPTH_COLOR = 1251;
    static constexpr int IDC_MAP = 1249;
    static constexpr int IDC_LAT = 1252;
    static constexpr int IDC_LON = 1253;
    static constexpr int IDC_TIMESTAMP = 1250;
    static constexpr int IDC_NOTE = 1248;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Point Settings Dialog";
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit PointSettingsDialog(QWidget* parent = nullptr);

    void setFastPoint(const FastPoint& point, const std::string& mapName);
    void getFastPoint(FastPoint& point) const;
    const std::string& getNoteText() const { return m_noteText; }
    void setAttributes(const UserPlotSettingsAttributes& attributes) { m_attributes = attributes; }
    const UserPlotSettingsAttributes& getAttributes() const { return m_attributes; }
    void setAreaEditMode() { m_areaMode = true; }
    const GeoPos& getPosition() const { return m_position; }

    // A depth in metres as the depth edit shows it: '.' as the decimal point, two
    // decimals below 10, one below 100, none from 100 on.
    static std::string depthText(double depth);

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onOK() override;
    void onDestroy() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    void fillCodeList(int id, std::initializer_list<std::pair<const char*, int>> items, int code);
    void chooseColour(ColorRGBA& colour);
    void chooseSymbol();

    UserPlotSettingsAttributes m_attributes;
    bool m_eventMark = false;
    bool m_positionEditable = false;
    GeoPos m_position;
    std::string m_mapName;
    std::string m_timeStampText;
    std::int32_t m_noteId = -1;
    std::string m_noteText;
    bool m_areaMode = false;
    // The stored depth and its text as first shown: an unchanged text keeps it exactly.
    double m_storedDepth = 0.0;
    std::string m_storedDepthText;
    bool m_hasStoredDepth = false;
    std::string m_shownLat;
    std::string m_shownLon;
};
