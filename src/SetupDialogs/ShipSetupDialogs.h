#pragma once
// How the own ship and the radar and AIS targets are drawn: symbol, colours,
// dimensions, antenna and echo-sounder geometry, vectors and lines, and for
// targets the cursor, labels, automatic tracking, distance filter and time-outs.
// The kernel's commands fill them, run them and read them back.
#include "Vessel/MovingObjectSettings.h"
#include "ZelvoDialog/ZelvoDialog.h"
#include "platform/WinTypes.h"

class OwnShipSetupDialog : public ZelvoDialog {
public:
    static constexpr int IDD = 226;
    static constexpr int IDC_SYMBOL_GROUP = 1450, IDC_BLINK = 1139, IDC_MINSZ_STATIC = 1451, IDC_PXL_STATIC = 1452,
                         IDC_SIZE = 1128, IDC_SIZE_SPIN = 1129, IDC_ECDIS = 1117, IDC_FIXED = 1118, IDC_SCALABLE = 1119,
                         IDC_BRUSH_STATIC = 1386, IDC_BRUSH = 1130, IDC_PEN_STATIC = 1453, IDC_PEN = 1131,
                         IDC_TRANSPARENCY_STATIC = 1388, IDC_TRANSPARENCY = 1132, IDC_TRANSPARENCY_SPIN = 1133,
                         IDC_DIM_GROUP = 1454, IDC_FREEBOARD_STATIC = 1469, IDC_FREEBOARD = 1140,
                         IDC_FREEBOARD_SPIN = 1141, IDC_LENGTH_STATIC = 1455, IDC_LENGTH = 1122, IDC_LENGTH_SPIN = 1124,
                         IDC_WIDTH_STATIC = 1456, IDC_WIDTH = 1123, IDC_WIDTH_SPIN = 1125, IDC_DRAFT_AFT_STATIC = 1457,
                         IDC_DRAFT_AFT = 1142, IDC_DRAFT_AFT_SPIN = 1143, IDC_DRAFT_FORE_STATIC = 1458,
                         IDC_DRAFT_FORE = 1146, IDC_DRAFT_FORE_SPIN = 1147, IDC_GPS_GROUP = 1459,
                         IDC_GPS_X_STATIC = 1460, IDC_GPS_X = 1121, IDC_GPS_X_SPIN = 1126, IDC_GPS_Y_STATIC = 1461,
                         IDC_GPS_Y = 1120, IDC_GPS_Y_SPIN = 1127, IDC_HINT = 1462, IDC_ECHO_GROUP = 1463,
                         IDC_TD_KEEL_STATIC = 1464, IDC_TD_KEEL = 1148, IDC_TD_KEEL_SPIN = 1149,
                         IDC_DRAFT_TD_STATIC = 1465, IDC_DRAFT_TD = 1150, IDC_DRAFT_TD_SPIN = 1151,
                         IDC_VECTOR_GROUP = 1466, IDC_SHOW_VECTORS = 1135, IDC_VECTOR_PEN = 1134, IDC_HL_GROUP = 1467,
                         IDC_SHOW_HEADINGLINE = 1137, IDC_HL_PEN = 1136, IDC_WIND_GROUP = 1468, IDC_TRUE_WIND = 1138,
                         IDC_TRUE_WIND_PEN = 1144, IDC_RELATIVE_WIND = 1145, IDC_RELATIVE_WIND_PEN = 1152;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit OwnShipSetupDialog(QWidget* parent = nullptr);

    void setSettings(const MovingObjectSettings& record);
    MovingObjectSettings getSettings() const;

    // Filled by the kernel before the run and read after it.
    bool showVectors = true;
    bool showHeadingLine = true;

    void OnColor(int buttonId);

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    MovingObjectSettings m_record;
    int m_transparency = 50;
};

class ArpaTargetShipSetupDialog : public ZelvoDialog {
public:
    static constexpr int IDD = 229;
    static constexpr int IDC_SYMBOL_GROUP = 1384, IDC_BLINK = 1143, IDC_SIZE_STATIC = 1385, IDC_SIZE = 1136,
                         IDC_SIZE_SPIN = 1137, IDC_ECDIS = 1117, IDC_FIXED = 1118, IDC_SCALABLE = 1119,
                         IDC_BRUSH_STATIC = 1386, IDC_BRUSH = 1130, IDC_PEN_STATIC = 1387, IDC_PEN = 1131,
                         IDC_TRANSPARENCY_STATIC = 1388, IDC_TRANSPARENCY = 1132, IDC_TRANSPARENCY_SPIN = 1133,
                         IDC_ETC_GROUP = 1389, IDC_AUTO_TRACK = 1351, IDC_IGNORE_NAME = 1352,
                         IDC_ARPA_TIMEOUT_STATIC = 1731, IDC_ARPA_TIMEOUT = 1732, IDC_ARPA_TIMEOUT_SPIN = 1733,
                         IDC_AIS_TIMEOUT_STATIC = 1479, IDC_AIS_TIMEOUT = 1104, IDC_AIS_TIMEOUT_SPIN = 1105,
                         IDC_DIST_GROUP = 1534, IDC_INFINITE = 1530, IDC_MAXDIST_STATIC = 1533, IDC_MAXDIST = 1532,
                         IDC_CURSOR_GROUP = 1390, IDC_CURSOR_SIZE_STATIC = 1391, IDC_CURSOR_SIZE = 1140,
                         IDC_CURSOR_SIZE_SPIN = 1141, IDC_CURSOR_PEN = 1142, IDC_VECTOR_GROUP = 1392,
                         IDC_SHOW_VECTORS = 1135, IDC_VECTOR_PEN = 1134, IDC_INFO_GROUP = 1393, IDC_SHOW_NO = 1138,
                         IDC_SHOW_NAME = 1139, IDC_FONT = 1264, IDC_TEXTPOS_STATIC = 1394, IDC_ABOVE = 1266,
                         IDC_UNDER = 1276, IDC_RIGHT = 1277, IDC_LEFT = 1278, IDC_FORE = 1279, IDC_AFT = 1280,
                         IDC_STARBOARD = 1281, IDC_PORT = 1282;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // Label placement bits.
    enum Placement : int {
        Above = 0x01, Under = 0x02, Right = 0x04, Left = 0x08, Fore = 0x10, Aft = 0x20, Starboard = 0x40, Port = 0x80
    };
    // The placement after a click on the box of `bit`: a set bit is cleared; a
    // clear one is set and the bits that cannot go with it are cleared.
    static int togglePlacement(int placement, int bit);

    explicit ArpaTargetShipSetupDialog(QWidget* parent = nullptr);

    void setSettings(const MovingObjectSettings& record);
    // Also stores the cursor's line and size and the maximum distance in the kernel settings.
    MovingObjectSettings getSettings() const;

    // Filled by the kernel before the run and read after it.
    bool showVectors = true;
    bool showTgtNumber = true;
    bool showTgtName = true;
    LogFont tgtInfoFont{};
    COLORREF tgtInfoTxtColor = zelvo::platform::RGB(255, 0, 0);
    int tgtInfoTxtPlacement = Under;

    void OnColor(int buttonId);
    void OnFont();
    void OnPlacement(int bit);

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    void refreshPlacementBoxes();

    MovingObjectSettings m_record;
    int m_transparency = 50;
    int m_arpaTimeout = 120;
    int m_aisTimeout = 240;
    int m_cursorSize = 10;
    int m_maxDist = 48;
    UserLineAttributes m_cursorLine;
};
