/*
 * Lets the user set how densely a track is recorded and with which pen it is drawn, working on its
 * own copy of the settings passed in. Opening fills two drop-down lists from fixed value tables
 * and embeds the pen page in place of a frame control. A choice in either list goes into the copy
 * at once, while the pen attributes are fetched from the embedded page only on OK. List positions
 * double as table indices, so the lists must be filled in table order.
 */
#include "Tracker/TrackingSetupDialog.h"

#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"

#include <QDialog>

#include <cstdio>
#include <memory>

using namespace zelvo::platform;

namespace {

// Hours are not wrapped at a day: 3725 gives 01:02:05 and 90000 gives 25:00:00.
std::string timeText(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// Dividing by 1000.0 rather than 1000 keeps the fraction: 250 gives 0.250, not 0.
std::string distanceText(int thousandths) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", thousandths / 1000.0);
    return text;
}

// Fills the list and selects the entry of the value, or shows the first one when
// no entry has it (the value itself is kept).
void fillList(QWidget* list, const std::vector<int>& values, int current, std::string (*text)(int)) {
    lists::resetContent(list);
    // Stays 0 when no entry matches: 45 seconds is not in the table, so the list shows 00:00:01.
    int selected = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        lists::addString(list, text(values[i]));
        if (values[i] == current) selected = static_cast<int>(i);
    }
    lists::setCurSel(list, selected);
}

} // namespace

const DialogResource& TrackingSetupDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Tracking Setup";
        r.cx = 200;
        r.cy = 124;
        r.style = DialogStyle::ToolWindow;
        r.controls = {
            {IDC_MINTIME_LABEL, ControlKind::Static, 7, 9, 100, 8, "Min. time:"},
            {IDC_MINTIME, ControlKind::DropDownList, 112, 7, 81, 120, "", ControlStyle::VScroll},
            {IDC_MINDIST_LABEL, ControlKind::Static, 7, 26, 100, 8, "Min. distance (nm):"},
            {IDC_MINDIST, ControlKind::DropDownList, 112, 24, 81, 120, "", ControlStyle::VScroll},
            {IDC_PEN_PLACEHOLDER, ControlKind::Frame, 7, 42, 186, 54, ""},
            {IDOK, ControlKind::DefPushButton, 89, 103, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 143, 103, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

const std::vector<int>& TrackingSetupDialog::minimumTimes() {
    static const std::vector<int> values = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};
    return values;
}

// Thousandths of a nautical mile, 0.001 to 1.000; Tracker::isDue compares the chosen value with
// 1000 times the distance.
const std::vector<int>& TrackingSetupDialog::minimumDistances() {
    static const std::vector<int> values = {1, 2, 5, 10, 20, 50, 100, 250, 500, 1000};
    return values;
}

TrackingSetupDialog::TrackingSetupDialog(const std::string& t, const TrackLineSettings& s, QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent), title(t), settings(s) {
    connectCommand(IDC_MINTIME, Notify::SelChange, [this] { OnMinTimeChange(); });
    connectCommand(IDC_MINDIST, Notify::SelChange, [this] { OnMinDistChange(); });
}

bool TrackingSetupDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, false);
    fillList(item(IDC_MINTIME), minimumTimes(), settings.getSeconds(), &timeText);
    fillList(item(IDC_MINDIST), minimumDistances(), settings.getFathoms(), &distanceText);

    std::unique_ptr<ZelvoSubDialog> sub = std::make_unique<PenSettingsSubDlg>();
    auto* pen = static_cast<PenSettingsSubDlg*>(sub.get());
    // The page is shown and given the pen attributes only once it is embedded; otherwise the
    // dialog goes on without it.
    if (embedSubDialog(sub, IDC_PEN_PLACEHOLDER)) {
        pen->window()->show();
        pen->setLineAttributes(settings.getLineAttributes());
    }
    setCaption(title);
    LanguageManager::getInstance();
    setItemText(IDC_MINTIME_LABEL, LanguageManager::getStr("str_TRACKINGSETUPDLG_MINTIME"));
    setItemText(IDC_MINDIST_LABEL, LanguageManager::getStr("str_TRACKINGSETUPDLG_MINDIST"));
    return true;
}

void TrackingSetupDialog::OnMinTimeChange() {
    // An index outside the table, such as a negative one, leaves the setting as it was.
    const int index = lists::curSel(item(IDC_MINTIME));
    if (index >= 0 && index < static_cast<int>(minimumTimes().size()))
        settings.setSeconds(minimumTimes()[static_cast<std::size_t>(index)]);
}

void TrackingSetupDialog::OnMinDistChange() {
    const int index = lists::curSel(item(IDC_MINDIST));
    if (index >= 0 && index < static_cast<int>(minimumDistances().size()))
        settings.setFathoms(minimumDistances()[static_cast<std::size_t>(index)]);
}

void TrackingSetupDialog::onOK() {
    // Without an embedded pen page the attributes stay as they were passed in.
    if (auto* pen = findSubDialogAs<PenSettingsSubDlg>(IDC_PEN_PLACEHOLDER)) settings.setLineAttributes(pen->attributes);
    ZelvoDialog::onOK();
}

void TrackingSetupDialog::onDestroy() {
    // The placement is saved before the base class handles the destruction, while the window can
    // still be asked for it.
    if (window() != nullptr) APIUtility::saveWindowPlacement(window(), RegistryKey);
    ZelvoDialog::onDestroy();
}
