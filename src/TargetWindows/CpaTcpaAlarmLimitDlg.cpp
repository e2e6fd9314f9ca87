/*
 * Lets the user edit the two collision alarm limits held by the shared StaticMovingObjectSettings
 * instance. The constructor replaces the plain CPA edit and spin of the template with number-aware
 * controls, and onInitDialog then fills them and the time picker from the settings. The TCPA limit
 * is kept in seconds and is split into hours, minutes and seconds for the picker, then joined
 * again in onOK. Nothing here writes to the settings before onOK.
 */
#include "TargetWindows/CpaTcpaAlarmLimitDlg.h"

#include "TargetWindows/TargetTexts.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoDialog/CNumEdit.h"
#include "ZelvoDialog/CNumSpinCtrl.h"
#include "platform/dialogs/DateTimePicker.h"

#include <QDate>

using namespace zelvo::platform;

const DialogResource& CpaTcpaAlarmLimitDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "CPA / TCPA";
        r.cx = 130;
        r.cy = 60;
        r.fontName = "MS Shell Dlg";
        r.controls = {
            {IDC_CPA_STATIC, ControlKind::Static, 6, 6, 56, 8, "CPA Limit:"},
            {IDC_CPA, ControlKind::Edit, 6, 16, 40, 14, "", ControlStyle::Border | ControlStyle::TabStop},
            {IDC_CPA_SPIN, ControlKind::UpDown, 46, 16, 10, 14, ""},
            {IDC_TCPA_STATIC, ControlKind::Static, 68, 6, 56, 8, "TCPA Limit:"},
            {IDC_TCPA, ControlKind::TimePicker, 68, 16, 54, 15, "", ControlStyle::Right | ControlStyle::TabStop},
            {IDC_STATIC, ControlKind::HorizontalLine, 6, 36, 118, 1, ""},
            {IDOK, ControlKind::DefPushButton, 18, 41, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 74, 41, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

CpaTcpaAlarmLimitDlg::CpaTcpaAlarmLimitDlg(QWidget* parent) : ZelvoDialog(dialogTemplate(), parent) {
    // Both replacements have to be made before onInitDialog, which looks the spin up by its new
    // type and skips its setup when it is not found.
    subclassControl<CNumEdit>(IDC_CPA);
    subclassControl<CNumSpinCtrl>(IDC_CPA_SPIN);
}

bool CpaTcpaAlarmLimitDlg::onInitDialog() {
    ZelvoDialog::onInitDialog();
    setCaption(languageText("str_CPALIMITDLG_TITLE"));
    setItemText(IDC_CPA_STATIC, languageText("str_CPALIMITDLG_CPA"));
    setItemText(IDC_TCPA_STATIC, languageText("str_CPALIMITDLG_TCPA"));
    const StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    if (auto* spin = itemAs<CNumSpinCtrl>(IDC_CPA_SPIN)) {
        spin->setBuddyEdit(item(IDC_CPA));
        spin->setNumber(static_cast<float>(settings->getCpaLimit()));
        spin->setLimits(0.0f, 999.0f);
        spin->setStep(0.1f);
    }
    // The picker holds a time of day: a limit of a day or more shows modulo 24 hours.
    const int seconds = settings->getTcpaLimit();
    // The date only completes the picker's value; onOK reads back the time alone.
    const QDate today = QDate::currentDate();
    PickerDateTime value;
    value.year = today.year();
    value.month = today.month();
    value.day = today.day();
    // For example, 5430 seconds become 1 hour, 30 minutes and 30 seconds.
    value.hour = (seconds / 3600) % 24;
    value.minute = (seconds % 3600) / 60;
    value.second = seconds % 60;
    setPickerDateTime(item(IDC_TCPA), value);
    setPickerFormat(item(IDC_TCPA), "HH:mm:ss");
    return true;
}

void CpaTcpaAlarmLimitDlg::onOK() {
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    if (const auto* edit = itemAs<CNumEdit>(IDC_CPA)) settings->setCpaLimit(edit->getNumber());
    // Without a value from the picker the stored TCPA limit stays as it is. A time of 01:30:30 is
    // stored as 5430 seconds.
    if (const std::optional<PickerDateTime> time = pickerDateTime(item(IDC_TCPA)))
        settings->setTcpaLimit(time->hour * 3600 + time->minute * 60 + time->second);
    ZelvoDialog::onOK();
}
