/*
 * Takes a depth range from the user and closes with OK only once the range is in order and the
 * deletion is confirmed. onInitDialog fills the controls laid out by dialogTemplate from the
 * language table and the registry; onOK brings the typed limits back into the members that
 * getLower and getUpper hand to the caller. Nothing is deleted here.
 */
#include "DepthDBDialogs/DepthDBFilterDlg.h"

#include "DepthDBDialogs/DepthDialogTexts.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"

using namespace zelvo::platform;
using namespace depthdialogs;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// onInitDialog replaces the caption and both sentence parts.
const DialogResource& DepthDBFilterDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Filter depths";
        r.cx = 230;
        r.cy = 52;
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        r.controls = {
            {IDC_TEXT_1, ControlKind::Static, 7, 9, 80, 8, "Delete depths between"},
            {IDC_LOWER, ControlKind::Edit, 90, 7, 34, 12, "", edit},
            {IDC_STATIC, ControlKind::Static, 126, 9, 12, 8, "[m]"},
            {IDC_TEXT_2, ControlKind::Static, 140, 9, 18, 8, "and"},
            {IDC_UPPER, ControlKind::Edit, 160, 7, 34, 12, "", edit},
            {IDC_STATIC, ControlKind::Static, 196, 9, 12, 8, "[m]"},
            {IDOK, ControlKind::DefPushButton, 119, 31, 50, 14, "OK", ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 173, 31, 50, 14, "Cancel", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

DepthDBFilterDlg::DepthDBFilterDlg(QWidget* parent) : Dialog(dialogTemplate(), parent) {}

bool DepthDBFilterDlg::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(text("str_DEPTHDB_FILTER_DLG_TITLE"));
    setItemText(IDC_TEXT_1, text("str_DEPTHDB_FILTER_DLG_STR_1"));
    setItemText(IDC_TEXT_2, text("str_DEPTHDB_FILTER_DLG_STR_2"));
    readRegistryDouble(RegistryKey, "upper", upper);
    readRegistryDouble(RegistryKey, "lower", lower);
    setItemText(IDC_LOWER, formatDouble(lower, 1, 0, ' '));
    setItemText(IDC_UPPER, formatDouble(upper, 1, 0, ' '));
    return true;
}

void DepthDBFilterDlg::onOK() {
    double value = 0.0;
    // An edit that holds no number leaves its member unchanged, and the comparison below uses that
    // older value: with 0 and 5 stored, a lower limit of 7 beside an unreadable upper one is
    // refused, since 5 <= 7.
    if (stringToDouble(itemText(IDC_UPPER), value)) {
        upper = value;
        writeRegistryDouble(RegistryKey, "upper", upper);
    }
    if (stringToDouble(itemText(IDC_LOWER), value)) {
        lower = value;
        writeRegistryDouble(RegistryKey, "lower", lower);
    }
    if (upper <= lower) {
        messageBox(text("str_DEPTHDB_FILTER_DLG_ERROR"), text("str_ERROR_MSG_TITLE"),
                   MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        return;
    }
    // The text is the table's, never a format: the numbers fill its places.
    const std::string question = fillTextPlaceholders(text("str_DEPTHDB_FILTER_DLG_CONFIRM"),
                                                      {formatDouble(lower, 1, 0, ' '), formatDouble(upper, 1, 0, ' ')});
    // No is the default button, so a bare Enter does not confirm. Any answer but Yes leaves the
    // dialog open.
    if (messageBox(question, text("str_QUESTION_MSG_TITLE"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL) ==
        IDYES)
        endDialog(IDOK);
}
