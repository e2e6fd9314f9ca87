/*
 * Edits the AIS alarm settings: an active flag, a distance and a list of MMSI numbers.
 * StaticMovingObjectSettings holds them all, with the numbers as one comma-separated text. OnAdd
 * and OnRemove change that text, save it at once and rebuild the list from it, so the rows mirror
 * the settings. The distance and the flag are handed over in onOK alone. Cancel therefore drops
 * changes to those two, but does not bring back a removed number or take out an added one.
 */
#include "TargetWindows/AISAlertsDlg.h"

#include "TargetWindows/TargetTexts.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "Utility/StringUtility.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "ZelvoDialog/IntegerExchange.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/UpDownControl.h"

#include <QDialog>
#include <vector>

using namespace zelvo::platform;

const DialogResource& AISAlertsDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "AIS Alerts";
        r.cx = 268;
        r.cy = 169;
        r.fontName = "MS Shell Dlg";
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        r.controls = {
            {IDC_ACTIVE, ControlKind::CheckBox, 6, 6, 110, 10, "Active", ControlStyle::TabStop},
            {IDC_DIST_STATIC, ControlKind::Static, 126, 8, 58, 8, "Alarm Distance:"},
            {IDC_DIST, ControlKind::Edit, 186, 6, 40, 14, "", edit | ControlStyle::Number},
            {IDC_DIST_SPIN, ControlKind::UpDown, 226, 6, 10, 14, "",
             ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt},
            {IDC_STATIC, ControlKind::Static, 240, 8, 20, 8, "[nm]"},
            {IDC_LIST, ControlKind::ListView, 6, 24, 258, 120, "",
             ControlStyle::Border | ControlStyle::TabStop | ControlStyle::ExtendedSel},
            {IDC_ADD, ControlKind::PushButton, 6, 150, 50, 14, "Add"},
            {IDC_REMOVE, ControlKind::PushButton, 60, 150, 50, 14, "Remove"},
            {IDOK, ControlKind::DefPushButton, 158, 150, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 212, 150, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

AISAlertsDlg::AISAlertsDlg(QWidget* parent)
    : Dialog(dialogTemplate(), parent), m_alarmDistance(StaticMovingObjectSettings::getInstance()->getAisAlarmDist()) {
    // Makes the list control a CListCtrlEx, the type that list() asks for; fillList and OnRemove
    // do nothing when list() returns null.
    subclassControl<CListCtrlEx>(IDC_LIST);
    connectCommand(IDC_ADD, Notify::Clicked, [this] { OnAdd(); });
    connectCommand(IDC_REMOVE, Notify::Clicked, [this] { OnRemove(); });
}

CListCtrlEx* AISAlertsDlg::list() const { return itemAs<CListCtrlEx>(IDC_LIST); }

bool AISAlertsDlg::onInitDialog() {
    Dialog::onInitDialog();
    setItemInt(IDC_DIST, m_alarmDistance);
    if (auto* spin = itemAs<UpDownControl>(IDC_DIST_SPIN)) {
        spin->setRange(1, 600);
        spin->setBuddy(item(IDC_DIST));
        spin->setPos(m_alarmDistance);
    }
    setCaption(languageText("str_AISALERTDLG_TITLE"));
    setItemText(IDC_ACTIVE, languageText("str_AISALERTDLG_ACTIVE"));
    setItemText(IDC_DIST_STATIC, languageText("str_AISALERTDLG_ALARM_DIST_STATIC"));
    setItemText(IDC_ADD, languageText("str_AISALERTDLG_ADD_BUT"));
    setItemText(IDC_REMOVE, languageText("str_AISALERTDLG_REMOVE_BUT"));
    setButtonCheck(IDC_ACTIVE, StaticMovingObjectSettings::getInstance()->getAisAlarmActive() ? 1 : 0);
    if (CListCtrlEx* numbers = list()) {
        numbers->setRootIsDecorated(false);
        numbers->insertColumn(0, "MMSI No.");
    }
    fillList();
    return true;
}

// Rebuilds all rows from the stored text, one per piece between commas: "211,305" gives the rows
// 211 and 305. Deleting the old rows also drops the selection, so callers must read it beforehand.
void AISAlertsDlg::fillList() {
    CListCtrlEx* numbers = list();
    if (!numbers) return;
    numbers->deleteAllItems();
    std::vector<std::string> pieces;
    splitString(StaticMovingObjectSettings::getInstance()->getAisAlarmMmsi(), ',', pieces);
    for (const std::string& piece : pieces) numbers->insertItem(numbers->getItemCount(), piece);
    numbers->autoSizeColumns();
}

// Keeps Remove in step with the selection at idle time, so no handler for selection changes is
// needed. Without a list or a selected row the button is disabled.
void AISAlertsDlg::onKickIdle() {
    const CListCtrlEx* numbers = list();
    enableItem(IDC_REMOVE, numbers && !numbers->selectedRows().empty());
}

void AISAlertsDlg::OnAdd() {
    SimpleInputDialog input(window());
    input.setTitle(languageText("str_AIS_ALARM_MMSI_TITLE"));
    input.setPrompt(languageText("str_AIS_ALARM_MMSI_STATIC"));
    input.setNumericInput(false, true);
    // Cancel and an empty input both leave the settings untouched.
    if (input.doModal() != IDOK || input.getValue().empty()) return;
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    std::string numbers = settings->getAisAlarmMmsi();
    // The comma goes in only between numbers: adding 305 to an empty text gives "305", adding 412
    // to that gives "305,412".
    if (!numbers.empty()) numbers += ",";
    numbers += input.getValue();
    settings->setAisAlarmMmsi(numbers);
    settings->save();
    fillList();
}

// Collects the rows that stay rather than deleting the selected ones. With rows 211, 305 and 412
// and 305 selected, kept holds 211 and 412, and the stored text becomes "211,412". A kept row's
// text is cut to 1024 characters.
void AISAlertsDlg::OnRemove() {
    CListCtrlEx* numbers = list();
    if (!numbers) return;
    std::vector<std::string> kept;
    for (int item = 0; item < numbers->getItemCount(); ++item)
        if (!numbers->isItemSelected(item)) kept.push_back(numbers->getItemText(item, 0).substr(0, 1024));
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    settings->setAisAlarmMmsi(joinStrings(kept, ','));
    settings->save();
    fillList();
}

void AISAlertsDlg::onOK() {
    // When the distance is refused, the method returns before anything is stored and before
    // Dialog::onOK, so the dialog stays open for a correction.
    if (!exchangeInt(*this, IDC_DIST, 0, 600, m_alarmDistance)) return;
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    settings->setAisAlarmDist(m_alarmDistance);
    settings->setAisAlarmActive(buttonCheck(IDC_ACTIVE) == 1);
    Dialog::onOK();
}
