/*
 * Lets the user pick one of four export areas and, for the last of them, type a rectangle in four
 * position fields. onInitDialog loads the stored choice through readSettings and fills the
 * controls, onKickIdle keeps the fields enabled in step with the radio buttons, and onOK checks
 * the input, copies it to the members and stores it with writeSettings. The caller reads the
 * result from those members, and has to call setAreaSelected before the dialog opens, since
 * readSettings depends on it.
 */
#include "DepthDBDialogs/ExportDepthDBDlg.h"

#include "DepthDBDialogs/DepthDialogTexts.h"
#include "Registry/Registry.h"
#include "platform/MessageBox.h"

#include <cfloat>
#include <cmath>

using namespace zelvo::platform;
using namespace depthdialogs;

namespace {

constexpr int LimitEdits[] = {ExportDepthDBDlg::IDC_NORTH, ExportDepthDBDlg::IDC_SOUTH, ExportDepthDBDlg::IDC_EAST,
                              ExportDepthDBDlg::IDC_WEST};

// DBL_MAX is what onOK uses for a field without a value. NaN is rejected as well, because its
// comparison with the bound is false.
bool isLatitude(double value) { return value != DBL_MAX && std::fabs(value) <= 90.0; }
bool isLongitude(double value) { return value != DBL_MAX && std::fabs(value) <= 180.0; }

} // namespace

const DialogResource& ExportDepthDBDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Export depths";
        r.cx = 220;
        r.cy = 130;
        const unsigned radio = ControlStyle::TabStop;
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        // The Group style on the first radio button and again on the north field marks off the
        // four radio buttons as one set. The fields stand in the order north, west, east, south,
        // the same order lastDigitEntered follows.
        r.controls = {
            {IDC_AREA, ControlKind::RadioButton, 7, 7, 206, 10, "Selected area", radio | ControlStyle::Group},
            {IDC_VISIBLE, ControlKind::RadioButton, 7, 20, 206, 10, "Depths on the screen", radio},
            {IDC_ALL, ControlKind::RadioButton, 7, 33, 206, 10, "All depths", radio},
            {IDC_LIMITS, ControlKind::RadioButton, 7, 46, 206, 10, "User-defined area", radio},
            {IDC_NORTH_LABEL, ControlKind::Static, 78, 62, 30, 8, "North:"},
            {IDC_NORTH, ControlKind::Custom, 110, 60, 62, 12, "", edit | ControlStyle::Group},
            {IDC_WEST_LABEL, ControlKind::Static, 7, 80, 24, 8, "West:"},
            {IDC_WEST, ControlKind::Custom, 33, 78, 66, 12, "", edit},
            {IDC_EAST_LABEL, ControlKind::Static, 115, 80, 24, 8, "East:"},
            {IDC_EAST, ControlKind::Custom, 141, 78, 66, 12, "", edit},
            {IDC_SOUTH_LABEL, ControlKind::Static, 78, 98, 30, 8, "South:"},
            {IDC_SOUTH, ControlKind::Custom, 110, 96, 62, 12, "", edit},
            {IDOK, ControlKind::DefPushButton, 109, 112, 50, 14, "OK", radio},
            {IDCANCEL, ControlKind::PushButton, 163, 112, 50, 14, "Cancel", radio},
        };
        return r;
    }();
    return resource;
}

// The position fields are Custom controls, so their factories must be in place before the controls
// are created. Each field gets this dialog as its host, which is how lastDigitEntered is reached.
ExportDepthDBDlg::ExportDepthDBDlg(QWidget* parent) : ZelvoDialog(dialogTemplate(), parent) {
    for (const int id : LimitEdits)
        setControlFactory(id, [this](QWidget* owner, const ControlResource&) -> QWidget* {
            return new LatLonEdit(this, owner);
        });
}

void ExportDepthDBDlg::readSettings() {
    // Defaults go in before the reads, so a limit or flag has a defined value whatever the
    // registry holds.
    north = 60.0;
    south = 50.0;
    east = 0.0;
    west = 15.0;
    readRegistryDouble(RegistryKey, "north limit", north);
    readRegistryDouble(RegistryKey, "south limit", south);
    readRegistryDouble(RegistryKey, "east limit", east);
    readRegistryDouble(RegistryKey, "west limit", west);
    selectedArea = onScreen = all = limits = false;
    readRegistryBool(RegistryKey, "selected area", selectedArea);
    readRegistryBool(RegistryKey, "on screen", onScreen);
    readRegistryBool(RegistryKey, "all", all);
    readRegistryBool(RegistryKey, "limits", limits);
    // One choice at most, by priority.
    if (onScreen)
        selectedArea = all = limits = false;
    else if (selectedArea)
        all = limits = false;
    else if (all)
        limits = false;
    // Must follow the priority step: only a choice of the selected area that won there is moved to
    // the screen. Without a selected area its button is disabled, so the choice could not stay on
    // it.
    if (!areaSelected && selectedArea) {
        selectedArea = false;
        onScreen = true;
    }
}

// All four flags are written, the false ones too. An old "on screen" left true beside a new "all"
// would win by priority in the next readSettings.
void ExportDepthDBDlg::writeSettings() const {
    writeRegistryDouble(RegistryKey, "north limit", north);
    writeRegistryDouble(RegistryKey, "south limit", south);
    writeRegistryDouble(RegistryKey, "east limit", east);
    writeRegistryDouble(RegistryKey, "west limit", west);
    writeRegistryBool(RegistryKey, "selected area", selectedArea);
    writeRegistryBool(RegistryKey, "on screen", onScreen);
    writeRegistryBool(RegistryKey, "all", all);
    writeRegistryBool(RegistryKey, "limits", limits);
}

bool ExportDepthDBDlg::onInitDialog() {
    ZelvoDialog::onInitDialog();
    setCaption(text("str_DEPTHDB_EXPORT_TITLE"));
    const std::pair<int, const char*> texts[] = {
        {IDC_AREA, "str_DEPTHDB_EXPORT_RB_AREA"},         {IDC_VISIBLE, "str_DEPTHDB_EXPORT_RB_VISIBLE"},
        {IDC_ALL, "str_DEPTHDB_EXPORT_RB_ALL"},           {IDC_LIMITS, "str_DEPTHDB_EXPORT_RB_LIMITS"},
        {IDC_NORTH_LABEL, "str_DEPTHDB_EXPORT_N_LIMIT"}, {IDC_SOUTH_LABEL, "str_DEPTHDB_EXPORT_S_LIMIT"},
        {IDC_EAST_LABEL, "str_DEPTHDB_EXPORT_E_LIMIT"},  {IDC_WEST_LABEL, "str_DEPTHDB_EXPORT_W_LIMIT"},
    };
    for (const auto& [id, key] : texts) setItemText(id, text(key));
    // Has to run before the controls are filled, as the checks and texts below come from the
    // members it sets.
    readSettings();
    enableItem(IDC_AREA, areaSelected);
    setButtonCheck(IDC_AREA, selectedArea ? 1 : 0);
    setButtonCheck(IDC_VISIBLE, onScreen ? 1 : 0);
    setButtonCheck(IDC_ALL, all ? 1 : 0);
    setButtonCheck(IDC_LIMITS, limits ? 1 : 0);
    // Letters and signs are set before updateAllowedChars, and both before the texts are put in
    // below, so that the fields already know their hemisphere letters when the first position
    // arrives.
    for (const int id : {IDC_EAST, IDC_WEST})
        if (auto* edit = itemAs<LatLonEdit>(id)) {
            edit->positiveLetter = 'E';
            edit->negativeLetter = 'W';
            edit->positiveSigns = "eEøØ+";
            edit->negativeSigns = "wWvV-";
            edit->updateAllowedChars();
        }
    for (const int id : {IDC_NORTH, IDC_SOUTH})
        if (auto* edit = itemAs<LatLonEdit>(id)) {
            edit->positiveLetter = 'N';
            edit->negativeLetter = 'S';
            edit->positiveSigns = "nN+";
            edit->negativeSigns = "sS-";
            edit->updateAllowedChars();
        }
    setItemText(IDC_NORTH, latitudeText(north));
    setItemText(IDC_SOUTH, latitudeText(south));
    setItemText(IDC_EAST, longitudeText(east));
    setItemText(IDC_WEST, longitudeText(west));
    return true;
}

// Only the enabled state follows the choice; the texts stay in the disabled fields, and onOK still
// reads them.
void ExportDepthDBDlg::onKickIdle() {
    const bool rectangle = buttonCheck(IDC_LIMITS) == 1;
    for (const int id : LimitEdits) enableItem(id, rectangle);
}

void ExportDepthDBDlg::lastDigitEntered(LatLonEdit* edit) {
    const int order[] = {IDC_NORTH, IDC_WEST, IDC_EAST, IDC_SOUTH};
    for (std::size_t i = 0; i < 4; ++i) {
        if (item(order[i]) != edit) continue;
        // The remainder closes the circle: from south, i = 3, (3 + 1) % 4 = 0 leads back to north.
        // An edit that is none of the four moves nothing.
        const int next = order[(i + 1) % 4];
        setFocusTo(next);
        // An empty selection at 0 puts the caret at the start, ready for the first digit.
        setEditSelection(item(next), 0, 0);
        return;
    }
}

void ExportDepthDBDlg::onOK() {
    const auto value = [this](int id) {
        const auto* edit = itemAs<LatLonEdit>(id);
        // A missing control counts as an unreadable limit, which the range checks reject.
        return edit != nullptr ? edit->getValue() : DBL_MAX;
    };
    const double typedNorth = value(IDC_NORTH), typedSouth = value(IDC_SOUTH);
    const double typedEast = value(IDC_EAST), typedWest = value(IDC_WEST);
    // Equal north and south limits pass, and no order is asked of east and west. A bad limit
    // matters only while the rectangle is chosen: the return below comes before any member
    // changes, so a refused input stores nothing.
    const bool valid = isLatitude(typedNorth) && isLatitude(typedSouth) && isLongitude(typedEast) &&
                       isLongitude(typedWest) && typedNorth >= typedSouth;
    const bool rectangle = buttonCheck(IDC_LIMITS) == 1;
    if (rectangle && !valid) {
        messageBox(text("str_DEPTHDB_EXPORT_LIMITS_ERROR"), text("str_ERROR_MSG_TITLE"),
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    // Limits not in use are kept when they were left unreadable.
    if (isLatitude(typedNorth)) north = typedNorth;
    if (isLatitude(typedSouth)) south = typedSouth;
    if (isLongitude(typedEast)) east = typedEast;
    if (isLongitude(typedWest)) west = typedWest;
    selectedArea = buttonCheck(IDC_AREA) == 1;
    onScreen = buttonCheck(IDC_VISIBLE) == 1;
    all = buttonCheck(IDC_ALL) == 1;
    limits = rectangle;
    // The members must be set by now, because writeSettings takes its values from them and not
    // from the controls.
    writeSettings();
    endDialog(IDOK);
}
