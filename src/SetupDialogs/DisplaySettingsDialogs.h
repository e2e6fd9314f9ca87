/*
 * Declares four dialogs that share one pattern: a static control table goes to the base
 * constructor, onInitDialog fills the controls and onOK takes the entries back. Two of them hold
 * no values of their own and work on the settings singletons. The other two carry their values in
 * public members, which the caller sets before opening and reads after OK.
 */
#pragma once
// The dialogs of the chart presentation: safety depths and danger objects, the
// user plots' transparency, course vectors and past tracks, and the screen's
// physical size.
#include "ZelvoDialog/ZelvoDialog.h"

// Alone among these dialogs it embeds a sub-dialog, the guard zone's pen, and updates its enabled
// states in onKickIdle.
class SafetyDepthsDlg : public ZelvoDialog {
public:
    static constexpr int IDD = 360;
    // Ids need to be distinct only within one dialog: 1104 is the prediction time here and the
    // vectors check box in VectorLengthDialog.
    static constexpr int IDC_DEPTHS_GROUP = 1686, IDC_SHALLOW_PATTERN = 1530, IDC_TWO_SHADES = 1681,
                         IDC_SAFETY_CONTOUR = 1675, IDC_SAFETY_CONTOUR_STATIC = 1677, IDC_SAFETY_DEPTH = 1682,
                         IDC_SAFETY_DEPTH_STATIC = 1678, IDC_SHALLOW_CONTOUR = 1676, IDC_SHALLOW_CONTOUR_STATIC = 1679,
                         IDC_DEEP_CONTOUR = 1683, IDC_DEEP_CONTOUR_STATIC = 1680, IDC_DANGER_GROUP = 1687,
                         IDC_DANGER_OBJECTS = 1684, IDC_DANGER_SECTORS = 1685, IDC_SECTOR_ANGLE = 1688,
                         IDC_SECTOR_ANGLE_SPIN = 1689, IDC_SECTOR_ANGLE_STATIC = 1691, IDC_FIXED_RANGE_CHECK = 1693,
                         IDC_FIXED_RANGE = 1694, IDC_PREDICTION_TIME = 1104, IDC_PREDICTION_TIME_SPIN = 1105,
                         IDC_PREDICTION_TIME_STATIC = 1692, IDC_GUARD_ZONE = 1695, IDC_GUARD_ZONE_PEN = 1696;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit SafetyDepthsDlg(QWidget* parent = nullptr);

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onOK() override;
};

class UserPlotTransparencyDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 281;
    static constexpr int IDC_PERCENT = 1324, IDC_PERCENT_SPIN = 1325, IDC_PERCENT_STATIC = 1428;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit UserPlotTransparencyDialog(QWidget* parent = nullptr);

protected:
    bool onInitDialog() override;
    void onOK() override;
};

class VectorLengthDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 219;
    static constexpr int IDC_SHOW_VECTORS = 1104, IDC_RELATIVE_VECTORS = 1113, IDC_VECTOR_LENGTH = 1102,
                         IDC_VECTOR_LENGTH_SPIN = 1103, IDC_INFINITE = 1109, IDC_HISTORY_OS = 1105,
                         IDC_HISTORY_ARPA = 1108, IDC_HISTORY_AIS = 1110, IDC_HISTORY_LENGTH = 1106,
                         IDC_HISTORY_LENGTH_SPIN = 1107, IDC_HISTORY_COUNT = 1111, IDC_HISTORY_COUNT_SPIN = 1112,
                         IDC_VECTOR_GROUP = 1477, IDC_VECTOR_LENGTH_STATIC = 1478, IDC_HISTORY_GROUP = 1480,
                         IDC_HISTORY_LENGTH_STATIC = 1481, IDC_HISTORY_COUNT_STATIC = 1479;
    // Used both to restore the window placement and to save it, so a change here loses the
    // placements stored so far.
    static constexpr char PlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Vector Length Dialog";
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit VectorLengthDialog(QWidget* parent = nullptr);

    // Input and result of the dialog. The values are final only after OK, because infiniteVector
    // already follows the clicks.
    bool showVectors = true;
    bool relativeVectors = false;
    // Minutes, 0 to 60; onOK refuses other values, as it does for historyLength.
    int vectorLength = 6;
    bool infiniteVector = false;
    bool showOwnShipHistory = true;
    bool showArpaHistory = true;
    bool showAisHistory = true;
    int historyLength = 6;
    // Number of points, 1 to 25.
    int historyCount = 20;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDestroy() override;

private:
    void OnInfinite();
};

class ScreenDimensionsDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 224;
    static constexpr int IDC_WIDTH = 1110, IDC_HEIGHT = 1111, IDC_DIAGONAL = 1113, IDC_WIDTH_STATIC = 1456,
                         IDC_HEIGHT_STATIC = 1473, IDC_DIAGONAL_STATIC = 1472;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit ScreenDimensionsDialog(QWidget* parent = nullptr);

    // Millimetres.
    int width = 0;
    int height = 0;

    // Overwrites the width and height edits, not the members.
    void OnDiagonalChosen();

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // True while the code itself fills the size edits, so that their change handler leaves the
    // chosen diagonal alone.
    bool m_settingSize = false;
};
