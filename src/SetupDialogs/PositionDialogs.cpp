/*
 * Implements the dialogs for a typed position, the position filter, the position log and the
 * choice of a UTM zone, plus the function that turns a stored log file name into a path. Each
 * dialog fills its controls in onInitDialog and takes them over in onOK before calling the base
 * class. The position and the UTM zone stay in members for the caller, while the filter and the
 * log read and write KernalSettings. Bad input is handled differently: the position dialog stays
 * open, the filter dialog skips the value and closes.
 */
#include "SetupDialogs/PositionDialogs.h"

#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Vector2D/LatLonText.h"
#include "SetupDialogs/UpDownFields.h"
#include "ZelvoDialog/IntegerExchange.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/ProgramFolder.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/UpDownControl.h"

#include <QDialog>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace zelvo::platform;

namespace {

const unsigned kPositionEdit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
// AutoBuddy ties a spin control to the control created just before it, so every UpDown entry has
// to follow its edit directly in the templates below. SetBuddyInt makes the spin write its
// position into that edit.
const unsigned kPositionSpin = ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt;


} // namespace

// --- PositionInputDialog ----------------------------------------------------------

const DialogResource& PositionInputDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Position";
        r.cx = 196;
        r.cy = 41;
        r.controls = {
            {IDC_LAT_STATIC, ControlKind::Static, 6, 8, 40, 8, "Latitude:"},
            {IDC_LAT, ControlKind::Edit, 48, 6, 84, 12, "", kPositionEdit},
            {IDC_LON_STATIC, ControlKind::Static, 6, 24, 40, 8, "Longitude:"},
            {IDC_LON, ControlKind::Edit, 48, 22, 84, 12, "", kPositionEdit},
            {IDOK, ControlKind::DefPushButton, 140, 6, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 140, 22, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// The template describes plain edits; both are turned into LatLonEdit here, because onInitDialog
// and lastDigitEntered look them up by that type.
PositionInputDialog::PositionInputDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    subclassControl<LatLonEdit>(IDC_LAT);
    subclassControl<LatLonEdit>(IDC_LON);
}

bool PositionInputDialog::onInitDialog() {
    Dialog::onInitDialog();
    if (auto* lat = itemAs<LatLonEdit>(IDC_LAT)) {
        // The edit needs its host to report a finished entry through lastDigitEntered.
        lat->host = this;
        lat->setHemispheres(true);
    }
    if (auto* lon = itemAs<LatLonEdit>(IDC_LON)) {
        lon->host = this;
        lon->setHemispheres(false);
    }
    // The texts use the same hemisphere letters that onOK parses with; a change of letters has to
    // be made in both places.
    setItemText(IDC_LAT, formatLatitude(m_position.getLat(), 8, 'N', 'S'));
    setItemText(IDC_LON, formatLongitude(m_position.getLon(), 8, 'E', 'W'));
    APIUtility::restoreWindowPlacement(window(), PlacementKey, true, false);
    setLanguageTexts(*this, "str_POSITIONINPUTDLG_TITLE",
                     {{IDC_LAT_STATIC, "str_POSITIONINPUTDLG_LAT"}, {IDC_LON_STATIC, "str_POSITIONINPUTDLG_LON"}});
    return true;
}

// Moves on to the other field when one is filled: from latitude to longitude, and from longitude
// back to latitude. The cursor goes to the start so that typing continues at the first digit.
void PositionInputDialog::lastDigitEntered(LatLonEdit* edit) {
    auto* other = itemAs<LatLonEdit>(edit == item(IDC_LAT) ? IDC_LON : IDC_LAT);
    if (!other) return;
    other->setFocus();
    other->setCursorPosition(0);
}

void PositionInputDialog::onOK() {
    // Read into locals, so a refused entry leaves m_position as it was, even if one of the two
    // values was good.
    const double lat = parseLatLonText(itemText(IDC_LAT), 'N', 'S');
    const double lon = parseLatLonText(itemText(IDC_LON), 'E', 'W');
    // An unreadable text parses as the largest double, far outside either range.
    const bool latOk = lat >= -90.0 && lat <= 90.0;
    // Both ends count as valid and stay as typed, so 180 and -180 are not merged into one value;
    // 180.5 is refused.
    const bool lonOk = lon >= -180.0 && lon <= 180.0;
    if (!latOk || !lonOk) {
        showErrorBox(window(), "str_POSITIONINPUTDLG_INVALID");
        // If both fields are wrong, the latitude gets the focus first. The dialog stays open
        // because the base onOK is not reached.
        setFocusTo(latOk ? IDC_LON : IDC_LAT);
        return;
    }
    m_position.setLat(lat);
    m_position.setLon(lon);
    Dialog::onOK();
}

// Saves under the key that onInitDialog restores from.
void PositionInputDialog::onDestroy() {
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
}

// --- PositionFilter ------------------------------------------------------------------

const DialogResource& PositionFilter::dialogTemplate() {
    // Each spin starts where its edit ends (70 + 40 = 110) and comes right after it in the list,
    // as the automatic pairing requires.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Position Filter";
        r.cx = 148;
        r.cy = 59;
        r.controls = {
            {IDC_BUFFER_STATIC, ControlKind::Static, 6, 8, 60, 8, "Buffer size:"},
            {IDC_BUFFER, ControlKind::Edit, 70, 6, 40, 14, "", kPositionEdit | ControlStyle::Number},
            {IDC_BUFFER_SPIN, ControlKind::UpDown, 110, 6, 10, 14, "", kPositionSpin},
            {IDC_DISTANCE_STATIC, ControlKind::Static, 6, 26, 60, 8, "Distance:"},
            {IDC_DISTANCE, ControlKind::Edit, 70, 24, 40, 14, "", kPositionEdit | ControlStyle::Number},
            {IDC_DISTANCE_SPIN, ControlKind::UpDown, 110, 24, 10, 14, "", kPositionSpin},
            {IDC_STATIC, ControlKind::Static, 124, 26, 18, 8, "[m]"},
            {IDOK, ControlKind::DefPushButton, 38, 41, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 92, 41, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

PositionFilter::PositionFilter(QWidget* parent) : Dialog(dialogTemplate(), parent) {}

bool PositionFilter::onInitDialog() {
    Dialog::onInitDialog();
    const KernalSettings* settings = KernalSettings::getInstance();
    // The store keeps the two values under each other's names.
    setUpDown(*this, IDC_BUFFER_SPIN, IDC_BUFFER, 1, 1000, settings->getPositionFilterDistance());
    // The limits of both fields appear again in onOK; a new range has to be entered in both
    // methods.
    setUpDown(*this, IDC_DISTANCE_SPIN, IDC_DISTANCE, 0, 20000, settings->getPositionFilterBufSz());
    setLanguageTexts(*this, "str_POSITION_FILTER_DLG_TITLE",
                     {{IDC_BUFFER_STATIC, "str_POSITION_FILTER_DLG_BUF_SZ"},
                      {IDC_DISTANCE_STATIC, "str_POSITION_FILTER_DLG_DIST"}});
    return true;
}

// Writes the two values crossed over in the same way as onInitDialog reads them. Changing the
// pairing in one method alone would swap buffer size and distance each time the dialog is
// confirmed.
void PositionFilter::onOK() {
    KernalSettings* settings = KernalSettings::getInstance();
    int value = 0;
    // A value that is no whole number or out of range is dropped without a message and the stored
    // one remains. With buffer 0 and distance 50, only the distance is saved, and the dialog still
    // closes.
    if (parseWholeNumber(itemText(IDC_BUFFER), value) && value >= 1 && value <= 1000)
        settings->setPositionFilterDistance(value);
    // The parse result is tested first, because value may still hold the number from the buffer
    // field.
    if (parseWholeNumber(itemText(IDC_DISTANCE), value) && value >= 0 && value <= 20000)
        settings->setPositionFilterBufSz(value);
    Dialog::onOK();
}

// --- PositionLoggerSetupDlg -------------------------------------------------------------

fs::path positionLogFile(const std::string& stored) {
    // Resolves the stored log name. A bare name such as pos.txt is placed in the program folder,
    // while a name with any folder part, even a relative one such as logs/pos.txt, is returned as
    // it stands. An empty name stays empty; joined to the program folder it would name the folder
    // itself.
    const fs::path path(stored);
    if (stored.empty() || path.has_parent_path()) return path;
    return programFolder() / path;
}

const DialogResource& PositionLoggerSetupDlg::dialogTemplate() {
    // The file field is read-only, so the path changes only through the browse button.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Position Logging";
        r.cx = 232;
        r.cy = 71;
        r.controls = {
            {IDC_FILE_STATIC, ControlKind::Static, 6, 8, 50, 8, "File:"},
            {IDC_FILE, ControlKind::Edit, 58, 6, 148, 12, "", kPositionEdit | ControlStyle::ReadOnly},
            {IDC_BROWSE, ControlKind::PushButton, 210, 6, 16, 12, "..."},
            {IDC_INTERVAL_STATIC, ControlKind::Static, 6, 26, 50, 8, "Interval:"},
            {IDC_INTERVAL, ControlKind::Edit, 58, 24, 24, 12, "", kPositionEdit | ControlStyle::Number},
            {IDC_INTERVAL_SPIN, ControlKind::UpDown, 82, 24, 10, 12, "", kPositionSpin},
            {IDC_MINUTES_STATIC, ControlKind::Static, 96, 26, 40, 8, "minutes"},
            {IDC_ACTIVE, ControlKind::CheckBox, 6, 42, 120, 10, "Activated", ControlStyle::TabStop},
            {IDOK, ControlKind::DefPushButton, 122, 53, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 176, 53, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

PositionLoggerSetupDlg::PositionLoggerSetupDlg(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_BROWSE, Notify::Clicked, [this] { OnBrowse(); });
}

bool PositionLoggerSetupDlg::onInitDialog() {
    Dialog::onInitDialog();
    setLanguageTexts(*this, "str_POSITION_LOGGING_DLG_TITLE",
                     {{IDC_FILE_STATIC, "str_POSITION_LOGGING_DLG_FILE_NAME"},
                      {IDC_INTERVAL_STATIC, "str_POSITION_LOGGING_DLG_INTERVAL"},
                      {IDC_MINUTES_STATIC, "str_POSITION_LOGGING_DLG_MINUTES"},
                      {IDC_ACTIVE, "str_POSITION_LOGGING_DLG_ACTIVATED"}});
    const KernalSettings* settings = KernalSettings::getInstance();
    setUpDown(*this, IDC_INTERVAL_SPIN, IDC_INTERVAL, 1, 60, settings->getPositionLoggingInterval());
    // Two characters are enough for the largest interval, 60.
    setEditLimit(item(IDC_INTERVAL), 2);
    // m_file holds the name exactly as stored; the edit merely displays it. Whoever changes m_file
    // has to update the edit as well, as OnBrowse does.
    m_file = settings->getPositionLoggingFile();
    setItemText(IDC_FILE, m_file);
    setButtonCheck(IDC_ACTIVE, settings->getPositionLoggingActive() ? 1 : 0);
    return true;
}

void PositionLoggerSetupDlg::OnBrowse() {
    SaveFileRequest request;
    // Resolved first, so that the file dialog starts at the place a bare stored name stands for.
    request.initialFile = positionLogFile(m_file);
    request.defaultExtension = "txt";
    request.filter = "Pos Log (*.txt)|*.txt||";
    request.promptToCreate = true;
    const std::optional<fs::path> chosen = chooseSaveFile(window(), request);
    // Cancelling the file dialog keeps the earlier name.
    if (!chosen) return;
    // The whole path: the log must not depend on the folder the program runs in.
    m_file = chosen->string();
    setItemText(IDC_FILE, m_file);
}

void PositionLoggerSetupDlg::onOK() {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setPositionLoggingInterval(std::atoi(itemText(IDC_INTERVAL).c_str()));
    // Taken from the member and not from the edit. Without a new choice the stored name goes back
    // unchanged, so a bare name stays bare and still follows the program folder.
    settings->setPositionLoggingFile(m_file);
    settings->setPositionLoggingActive(buttonCheck(IDC_ACTIVE) == 1);
    Dialog::onOK();
}

// --- SelectUTMDlg -------------------------------------------------------------------------

const DialogResource& SelectUTMDlg::dialogTemplate() {
    // The two labels share IDC_STATIC and onInitDialog sets no language texts, so the captions
    // appear as written here.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Select UTM Zone";
        r.cx = 136;
        r.cy = 60;
        r.controls = {
            {IDC_STATIC, ControlKind::Static, 6, 8, 60, 8, "Zone Number:"},
            {IDC_ZONE, ControlKind::DropDownList, 70, 6, 60, 120, "", ControlStyle::TabStop},
            {IDC_STATIC, ControlKind::Static, 6, 24, 60, 8, "Zone Designator:"},
            {IDC_LETTER, ControlKind::DropDownList, 70, 22, 60, 120, "", ControlStyle::TabStop},
            {IDOK, ControlKind::DefPushButton, 26, 41, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 80, 41, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// The passed zone and letter are the preselection and also the result if nothing is selected when
// OK is pressed.
SelectUTMDlg::SelectUTMDlg(int zoneNumber, char zoneLetter, QWidget* parent)
    : Dialog(dialogTemplate(), parent), zone(zoneNumber), letter(zoneLetter) {}

bool SelectUTMDlg::onInitDialog() {
    Dialog::onInitDialog();
    QWidget* zones = item(IDC_ZONE);
    QWidget* letters = item(IDC_LETTER);
    for (int number = 1; number <= 60; ++number) {
        char text[8];
        // Zones are shown with two digits, so 5 appears as 05.
        std::snprintf(text, sizeof text, "%02d", number);
        const int index = lists::addString(zones, text);
        // The number travels as item data, so onOK needs neither the text nor the position: zone 5
        // sits at index 4 but carries 5.
        lists::setItemData(zones, index, number);
        // A zone outside 1..60 matches no entry, and the list then starts without a selection.
        if (number == zone) lists::setCurSel(zones, index);
    }
    for (char c = 'C'; c <= 'X'; ++c) {
        const int index = lists::addString(letters, std::string(1, c));
        // The character code is the item data, which onOK casts back to a char.
        lists::setItemData(letters, index, c);
        if (c == letter) lists::setCurSel(letters, index);
    }
    return true;
}

void SelectUTMDlg::onOK() {
    // A negative index means that nothing is selected; the member then keeps the value given to
    // the constructor. Zone and letter are handled independently.
    if (const int index = lists::curSel(item(IDC_ZONE)); index >= 0)
        zone = static_cast<int>(lists::itemData(item(IDC_ZONE), index));
    if (const int index = lists::curSel(item(IDC_LETTER)); index >= 0)
        letter = static_cast<char>(lists::itemData(item(IDC_LETTER), index));
    Dialog::onOK();
}
