#pragma once
// The 2D/3D settings: contour colours with their colour grade and transparency,
// contour lines with their pen, the depth sources and density of the surface,
// the options of the 3D window and the server of the terrain tiles. OK writes
// the kernel settings, the "contours" colour grade and the terrain server
// ("server" under "Terrain Base"); an address the tile download cannot use is
// refused with an error box and the dialog stays open.
#include "ColorGrades/ColorGradeParams.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "ZelvoDialog/ZelvoDialog.h"

class C2D3DSetupDlg : public ZelvoDialog, public PenSettingsDialogHost {
public:
    static constexpr int IDD = 332;
    static constexpr int IDC_COLORGRADES_GROUP = 1574, IDC_SHOW_COLORGRADES = 1531, IDC_AUTO_COLORGRADES = 1530,
                         IDC_LEGEND = 1565, IDC_TRANSPARENCY_LABEL = 1388, IDC_TRANSPARENCY = 1576,
                         IDC_TRANSPARENCY_SPIN = 1577, IDC_TRANSPARENCY_UNIT = 1389, IDC_LINE_GROUP = 1575,
                         IDC_SHOW_CONTOUR_LINES = 1567, IDC_PEN = 1106, IDC_DATA_GROUP = 1629,
                         IDC_CHART_DEPTHS = 1569, IDC_USER_DEPTHS = 1570, IDC_RESOLUTION_GROUP = 1630,
                         IDC_DENSITY_LABEL = 1573, IDC_DENSITY = 1566, IDC_WINDOW_GROUP = 1626,
                         IDC_SHOW_GRID = 1572, IDC_SHOW_SEAMAP = 1578, IDC_SHOW_USERPLOT_LAYER = 1571,
                         IDC_SHOW_2D = 1581, IDC_HARDWARE_ACCELERATION = 1582, IDC_INTERVAL_GROUP = 1627,
                         IDC_INTERVAL = 1579, IDC_INTERVAL_SPIN = 1580, IDC_INTERVAL_UNIT = 1628,
                         IDC_TERRAIN_GROUP = 1640, IDC_TERRAIN_SERVER_LABEL = 1641, IDC_TERRAIN_SERVER = 1642;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // The bounds OK keeps the two numbers in.
    static constexpr int MaxTransparencyPercent = 90;
    static constexpr int MinUpdateSeconds = 3;
    static constexpr int MaxUpdateSeconds = 120;

    // The automatic parameters are the chart window's automatic contour grade.
    C2D3DSetupDlg(const ColorGradeParams& automatic, QWidget* parent = nullptr);

    void penColorChanged() override {}

    const ColorGradeParams& getManualParams() const { return manualParams; }
    const ColorGradeParams& getAutomaticParams() const { return automaticParams; }

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    void applyEnablingRules();
    void editColorGrade();

    ColorGradeParams manualParams{0.0f, 10.0f, 2.0f, 5};
    ColorGradeParams automaticParams;
};
