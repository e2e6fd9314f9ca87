/*
 * Runs the 2D/3D settings dialog: it fills the controls from the kernel settings, the terrain
 * server address and the contour colour grade, and writes them back on OK. While the dialog is
 * open, the controls and two working grades, manual and automatic, hold the state, and this class
 * stores nothing before onOK. The legend is painted from that unsaved state, so ticking a box or
 * editing the grade only needs a repaint. onInitDialog has to run before the others are of use,
 * because it loads the manual grade, embeds the pen settings and fills the density list.
 */
#include "ChartViewDialogs/C2D3DSetupDlg.h"

#include "ChartViewDialogs/ColorGradeCreatorDlg.h"
#include "ColorGrades/ColorGradesManager.h"
#include "ColorGrades/ColorGradient.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "TerrainBase/TerrainServer.h"

#include <QDialog>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

using namespace zelvo::platform;

namespace {

// The decimal integer the text begins with, with an optional sign; 0 for an
// empty or non-numeric text. Beyond the int range it stays at the range's end.
long leadingInteger(const std::string& text) {
    errno = 0;
    // Parsing stops at the first character that is not a digit, so "45 %" gives 45. A number too
    // large for long comes back as the end of long's range.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Matters where long is wider than int; where both have the same width it changes nothing.
    return std::clamp(value, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX));
}

// An empty text counts as blank, because all_of is true for an empty range, and onOK relies on
// that to accept an empty address. The cast is needed because isspace is undefined for negative
// char values.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// One entry of the density list: the language key of its name and the number that is stored for
// it.
struct Resolution {
    const char* key;
    int cellsPerSide;
};
// The order is that of the drop-down list. The setting holds cellsPerSide and not the position, so
// entries can be moved or added without changing the meaning of stored values.
const Resolution Resolutions[] = {{"str_OGLDLG_GRID_RES_LOWEST", 16},
                                  {"str_OGLDLG_GRID_RES_VERY_LOW", 32},
                                  {"str_OGLDLG_GRID_RES_LOW", 64},
                                  {"str_OGLDLG_GRID_RES_NORMAL", 128}};

} // namespace

// The resource is built on the first call and then shared by all instances, so nothing that
// depends on one dialog or on the current language may go into it.
const DialogResource& C2D3DSetupDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "2D / 3D settings";
        r.cx = 380;
        r.cy = 264;
        const unsigned check = ControlStyle::TabStop;
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        // An automatic buddy is the control that comes just before the spin, so each edit has to
        // stay directly ahead of its UpDown entry in the list below.
        const unsigned spin = ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt;
        // Most captions are replaced by translated ones in onInitDialog. The percent unit, OK and
        // Cancel are missing from the table there and keep the text given here.
        r.controls = {
            {IDC_COLORGRADES_GROUP, ControlKind::GroupBox, 7, 7, 180, 104, "Contour colours"},
            {IDC_SHOW_COLORGRADES, ControlKind::CheckBox, 14, 19, 110, 10, "Show contour colours", check},
            {IDC_AUTO_COLORGRADES, ControlKind::CheckBox, 14, 33, 110, 10, "Automatic colours", check},
            {IDC_TRANSPARENCY_LABEL, ControlKind::Static, 14, 49, 60, 8, "Transparency"},
            {IDC_TRANSPARENCY, ControlKind::Edit, 76, 47, 30, 12, "", edit},
            {IDC_TRANSPARENCY_SPIN, ControlKind::UpDown, 106, 47, 10, 12, "", spin},
            {IDC_TRANSPARENCY_UNIT, ControlKind::Static, 119, 49, 20, 8, "[ % ]"},
            {IDC_LEGEND, ControlKind::PushButton, 144, 19, 36, 86, "", ControlStyle::OwnerDraw | ControlStyle::TabStop},
            {IDC_LINE_GROUP, ControlKind::GroupBox, 7, 116, 180, 86, "Contour lines"},
            {IDC_SHOW_CONTOUR_LINES, ControlKind::CheckBox, 14, 128, 160, 10, "Show contour lines", check},
            {IDC_PEN, ControlKind::Frame, 14, 142, 166, 54, ""},
            {IDC_DATA_GROUP, ControlKind::GroupBox, 194, 7, 179, 40, "3D data"},
            {IDC_CHART_DEPTHS, ControlKind::CheckBox, 201, 19, 165, 10, "Chart depths", check},
            {IDC_USER_DEPTHS, ControlKind::CheckBox, 201, 32, 165, 10, "Logged depths", check},
            {IDC_RESOLUTION_GROUP, ControlKind::GroupBox, 194, 52, 179, 30, "3D resolution"},
            {IDC_DENSITY_LABEL, ControlKind::Static, 201, 66, 50, 8, "Density"},
            {IDC_DENSITY, ControlKind::DropDownList, 254, 64, 112, 80, "", ControlStyle::TabStop | ControlStyle::VScroll},
            {IDC_WINDOW_GROUP, ControlKind::GroupBox, 194, 87, 179, 115, "3D window"},
            {IDC_SHOW_GRID, ControlKind::CheckBox, 201, 99, 165, 10, "Show grid", check},
            {IDC_SHOW_SEAMAP, ControlKind::CheckBox, 201, 112, 165, 10, "Show chart in 3D", check},
            {IDC_SHOW_USERPLOT_LAYER, ControlKind::CheckBox, 211, 125, 155, 10, "Show user plots", check},
            {IDC_SHOW_2D, ControlKind::CheckBox, 201, 138, 165, 10, "Show 2D layers in 3D", check},
            {IDC_HARDWARE_ACCELERATION, ControlKind::CheckBox, 201, 151, 165, 10, "Hardware acceleration", check},
            {IDC_INTERVAL_GROUP, ControlKind::GroupBox, 201, 165, 165, 32, "Automatic update"},
            {IDC_INTERVAL, ControlKind::Edit, 208, 177, 30, 12, "", edit},
            {IDC_INTERVAL_SPIN, ControlKind::UpDown, 238, 177, 10, 12, "", spin},
            {IDC_INTERVAL_UNIT, ControlKind::Static, 252, 179, 60, 8, "[ s ]"},
            {IDC_TERRAIN_GROUP, ControlKind::GroupBox, 7, 206, 366, 31, "Terrain"},
            {IDC_TERRAIN_SERVER_LABEL, ControlKind::Static, 14, 220, 70, 8, "Terrain server"},
            {IDC_TERRAIN_SERVER, ControlKind::Edit, 86, 218, 280, 12, "", edit},
            {IDOK, ControlKind::DefPushButton, 269, 243, 50, 14, "OK", check},
            {IDCANCEL, ControlKind::PushButton, 323, 243, 50, 14, "Cancel", check},
        };
        return r;
    }();
    return resource;
}

// Keeps its own copy of the automatic grade, so a theme chosen here does not reach the caller's
// object. The manual grade holds its default values until onInitDialog loads the stored one.
C2D3DSetupDlg::C2D3DSetupDlg(const ColorGradeParams& automatic, QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent), automaticParams(automatic) {
    // Both colour boxes change which controls are usable and what the legend shows, so they need a
    // repaint as well as the rules.
    auto rulesAndRepaint = [this] {
        applyEnablingRules();
        if (hasWindow()) window()->update();
        if (QWidget* legend = item(IDC_LEGEND)) legend->update();
    };
    connectCommand(IDC_SHOW_COLORGRADES, Notify::Clicked, rulesAndRepaint);
    connectCommand(IDC_AUTO_COLORGRADES, Notify::Clicked, rulesAndRepaint);
    // This box affects only whether the user plot box can be used; the legend does not depend on
    // it.
    connectCommand(IDC_SHOW_SEAMAP, Notify::Clicked, [this] { applyEnablingRules(); });
    connectCommand(IDC_LEGEND, Notify::Clicked, [this] { editColorGrade(); });
}

// The base class goes first, then texts, numbers, pen, density and check marks. The enabling rules
// come last because they read the check marks.
bool C2D3DSetupDlg::onInitDialog() {
    ZelvoDialog::onInitDialog();
    const struct {
        int id;
        const char* key;
    } texts[] = {
        {IDC_COLORGRADES_GROUP, "str_2D3D_SETTINGS_DLG_COLORGRADES_GRP"},
        {IDC_SHOW_COLORGRADES, "str_2D3D_SETTINGS_DLG_SHOW_COLORGRADES"},
        {IDC_AUTO_COLORGRADES, "str_2D3D_SETTINGS_DLG_AUTO_COLORGRADES"},
        {IDC_TRANSPARENCY_LABEL, "str_2D3D_SETTINGS_DLG_TRANSPARENCY"},
        {IDC_LINE_GROUP, "str_2D3D_SETTINGS_DLG_LINE_GRP"},
        {IDC_SHOW_CONTOUR_LINES, "str_2D3D_SETTINGS_DLG_SHOW_CONTOUR_LINES"},
        {IDC_DATA_GROUP, "str_2D3D_SETTINGS_DLG_3D_DATA"},
        {IDC_CHART_DEPTHS, "str_2D3D_SETTINGS_DLG_CMAP_DEPTHS"},
        {IDC_USER_DEPTHS, "str_2D3D_SETTINGS_DLG_USER_DEPTHS"},
        {IDC_RESOLUTION_GROUP, "str_2D3D_SETTINGS_DLG_3D_RESOLUTION"},
        {IDC_DENSITY_LABEL, "str_2D3D_SETTINGS_DLG_DENSITY"},
        {IDC_WINDOW_GROUP, "str_2D3D_SETTINGS_DLG_GB_3D_WINDOW"},
        {IDC_SHOW_GRID, "str_2D3D_SETTINGS_DLG_SHOW_GRID"},
        {IDC_SHOW_SEAMAP, "str_2D3D_SETTINGS_DLG_SHOW_SEAMAP_IN_3D"},
        {IDC_SHOW_USERPLOT_LAYER, "str_2D3D_SETTINGS_DLG_SHOW_USERPLOT_LAYER"},
        {IDC_SHOW_2D, "str_2D3D_SETTINGS_DLG_SHOW_2D_IN_3D"},
        {IDC_HARDWARE_ACCELERATION, "str_2D3D_SETTINGS_DLG_USE_HARDWARE_ACCELERATION"},
        {IDC_INTERVAL_GROUP, "str_2D3D_SETTINGS_DLG_3D_AUTO_UPDATE_INTERVAL"},
        {IDC_INTERVAL_UNIT, "str_UNIT_SECONDS_WITH_BRACKET"},
        {IDC_TERRAIN_GROUP, "str_2D3D_SETTINGS_DLG_TERRAIN_GRP"},
        {IDC_TERRAIN_SERVER_LABEL, "str_2D3D_SETTINGS_DLG_TERRAIN_SERVER"},
    };
    LanguageManager::getInstance();
    setCaption(LanguageManager::getStr("str_2D3D_SETTINGS_DLG_TITLE"));
    for (const auto& t : texts) setItemText(t.id, LanguageManager::getStr(t.key));

    KernalSettings* settings = KernalSettings::getInstance();
    // The range is set before the position, so the position is judged against the right bounds.
    // The number is also written into the edit, since onOK reads the edit and not the spin.
    setRange(item(IDC_TRANSPARENCY_SPIN), 0, MaxTransparencyPercent);
    setPos(item(IDC_TRANSPARENCY_SPIN), settings->getContourColorAlphaPercent());
    setItemInt(IDC_TRANSPARENCY, settings->getContourColorAlphaPercent());
    setRange(item(IDC_INTERVAL_SPIN), MinUpdateSeconds, MaxUpdateSeconds);
    setPos(item(IDC_INTERVAL_SPIN), settings->get3dAutoUpdateTimeout());
    setItemInt(IDC_INTERVAL, settings->get3dAutoUpdateTimeout());

    std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<PenSettingsSubDlg>();
    // The typed pointer is taken while sub still owns the dialog, because embedSubDialog may take
    // the ownership over. It is used only if embedding succeeded.
    auto* pen = static_cast<PenSettingsSubDlg*>(sub.get());
    if (embedSubDialog(sub, IDC_PEN)) {
        // The host is set before the line attributes are loaded. Its penColorChanged does nothing
        // in this dialog, because onOK reads the attributes straight from the sub-dialog.
        pen->host = this;
        for (const int id : {PenSettingsSubDlg::IDC_WIDTH_CHECK, PenSettingsSubDlg::IDC_STYLE_CHECK,
                             PenSettingsSubDlg::IDC_COLOR_CHECK})
            pen->enableItem(id, false);
        pen->window()->show();
        pen->setLineAttributes(settings->getContourLineAttributes());
    }

    // Replaces the default values of the member. The legend and the colour editor start from this
    // grade.
    manualParams = getContoursColorGrade();

    QWidget* density = item(IDC_DENSITY);
    const int current = settings->getDepthCellResolution();
    // The index returned by addString is used, not a loop counter, so the data stays with its text
    // wherever the list puts it. A stored 64 selects the third entry of the table; a value that is
    // not in the table selects nothing.
    for (const Resolution& r : Resolutions) {
        const int index = lists::addString(density, LanguageManager::getStr(r.key));
        lists::setItemData(density, index, r.cellsPerSide);
        if (r.cellsPerSide == current) lists::setCurSel(density, index);
    }

    setButtonCheck(IDC_SHOW_COLORGRADES, settings->getShowContourColors() ? 1 : 0);
    setButtonCheck(IDC_AUTO_COLORGRADES, settings->getAutoContourColors() ? 1 : 0);
    setButtonCheck(IDC_SHOW_CONTOUR_LINES, settings->getShowContourLines() ? 1 : 0);
    setButtonCheck(IDC_CHART_DEPTHS, settings->getUseCMapIn3d() ? 1 : 0);
    setButtonCheck(IDC_USER_DEPTHS, settings->getUseDepthDBIn3d() ? 1 : 0);
    setButtonCheck(IDC_SHOW_GRID, settings->getShow3dGrid() ? 1 : 0);
    setButtonCheck(IDC_SHOW_SEAMAP, settings->getShowSeamapIn3d() ? 1 : 0);
    setButtonCheck(IDC_SHOW_USERPLOT_LAYER, settings->getShowUserPlotLayerIn3d() ? 1 : 0);
    setButtonCheck(IDC_SHOW_2D, settings->getShow2dIn3d() ? 1 : 0);
    setButtonCheck(IDC_HARDWARE_ACCELERATION, settings->getUseOpenGLDisplayLists() ? 1 : 0);
    setItemText(IDC_TERRAIN_SERVER, TerrainServer::storedAddress());
    applyEnablingRules();
    return true;
}

// The legend and the automatic box depend on colours being shown, the user plot box on the chart
// being shown in 3D. A disabled box keeps its check mark, and onOK still stores that mark.
void C2D3DSetupDlg::applyEnablingRules() {
    const bool colours = buttonCheck(IDC_SHOW_COLORGRADES) == 1;
    enableItem(IDC_LEGEND, colours);
    enableItem(IDC_AUTO_COLORGRADES, colours);
    enableItem(IDC_SHOW_USERPLOT_LAYER, buttonCheck(IDC_SHOW_SEAMAP) == 1);
}

// The editor works on a copy, so leaving it without OK changes nothing. It starts from the manual
// grade even when the automatic box is ticked.
void C2D3DSetupDlg::editColorGrade() {
    ColorGradeCreatorDlg editor(manualParams, window());
    if (editor.doModal() != IDOK) return;
    manualParams = editor.getParams();
    // Only the theme is passed on to the automatic grade; its minimum, maximum and step stay as
    // the constructor received them.
    automaticParams.theme = editor.getParams().theme;
    if (hasWindow()) window()->update();
    if (QWidget* legend = item(IDC_LEGEND)) legend->update();
}

// The legend follows the current check marks and not the stored settings, so it shows what OK
// would save. Other controls go to the base class.
void C2D3DSetupDlg::onDrawItem(DrawItemInfo& info) {
    if (info.controlId == IDC_LEGEND && info.painter) {
        // Built anew for each paint, so a changed grade needs no more than an update of the
        // legend.
        ColorGradient legend(buttonCheck(IDC_AUTO_COLORGRADES) == 1 ? automaticParams : manualParams);
        legend.drawLegend(*info.painter, info.rect, true, true, buttonCheck(IDC_SHOW_COLORGRADES) == 1);
        return;
    }
    ZelvoDialog::onDrawItem(info);
}

// Validates the address first, then stores each group of settings, and closes through the base
// class at the very end.
void C2D3DSetupDlg::onOK() {
    // Checked before anything is stored, so a refused address leaves every
    // setting as it was.
    const std::string server = itemText(IDC_TERRAIN_SERVER);
    // A blank address is accepted and stored as it is. A refused one puts the focus back on its
    // field and returns before the base class can close the dialog.
    if (!isBlank(server) && !TerrainServer::isUsableAddress(server)) {
        showErrorBox(window(), "str_2D3D_SETTINGS_DLG_TERRAIN_SERVER_INVALID");
        setFocusTo(IDC_TERRAIN_SERVER);
        return;
    }
    TerrainServer::storeAddress(server);
    KernalSettings* settings = KernalSettings::getInstance();
    const bool automatic = buttonCheck(IDC_AUTO_COLORGRADES) == 1;
    // The grade is written only while colours are shown, so edits to it are dropped if the box is
    // unticked. The automatic choice below is stored in either case.
    if (buttonCheck(IDC_SHOW_COLORGRADES) == 1) {
        settings->setShowContourColors(true);
        setContoursColorGrade(automatic ? automaticParams : manualParams);
    } else {
        settings->setShowContourColors(false);
    }
    settings->setAutoContourColors(automatic);
    // The pen attributes are likewise stored only while contour lines are shown; otherwise the
    // previous ones remain.
    if (buttonCheck(IDC_SHOW_CONTOUR_LINES) == 1) {
        settings->setShowContourLines(true);
        if (auto* pen = findSubDialogAs<PenSettingsSubDlg>(IDC_PEN)) settings->setContourLineAttributes(pen->attributes);
    } else {
        settings->setShowContourLines(false);
    }
    // Both numbers are kept within the spin controls' ranges, whatever was typed.
    settings->setContourColorAlphaPercent(
        static_cast<std::uint8_t>(std::clamp(leadingInteger(itemText(IDC_TRANSPARENCY)), 0L, long{MaxTransparencyPercent})));
    // Text without a number counts as 0 and is stored as 3 seconds, while 500 becomes 120. In both
    // calls the clamp works on long before the cast, which matters for the 8-bit transparency: 300
    // would otherwise wrap to 44 instead of stopping at 90.
    settings->set3dAutoUpdateTimeout(static_cast<int>(
        std::clamp(leadingInteger(itemText(IDC_INTERVAL)), long{MinUpdateSeconds}, long{MaxUpdateSeconds})));
    settings->setUseDepthDBIn3d(buttonCheck(IDC_USER_DEPTHS) == 1);
    settings->setUseCMapIn3d(buttonCheck(IDC_CHART_DEPTHS) == 1);
    settings->setShow3dGrid(buttonCheck(IDC_SHOW_GRID) == 1);
    // Stored even if the box is disabled, so the choice is kept for when the chart is shown in 3D
    // again.
    settings->setShowUserPlotLayerIn3d(buttonCheck(IDC_SHOW_USERPLOT_LAYER) == 1);
    settings->setShowSeamapIn3d(buttonCheck(IDC_SHOW_SEAMAP) == 1);
    settings->setShow2dIn3d(buttonCheck(IDC_SHOW_2D) == 1);
    settings->setUseOpenGLDisplayLists(buttonCheck(IDC_HARDWARE_ACCELERATION) == 1);
    QWidget* density = item(IDC_DENSITY);
    // Nothing is selected when the stored resolution matched no entry and the user chose none; the
    // setting then stays untouched.
    if (const int selected = lists::curSel(density); selected >= 0)
        settings->setDepthCellResolution(static_cast<int>(lists::itemData(density, selected)));
    ZelvoDialog::onOK();
}
