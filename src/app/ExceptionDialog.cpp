/*
 * Lays out and fills the box that shows a caught failure. The constructor gives the base class a
 * fixed template and ties the controls to the edges; onInitDialog then puts in the report and the
 * words of the current language. The report is read from text only there, so it must be set before
 * the dialog starts.
 */
#include "app/ExceptionDialog.h"

#include "LanguageManager/LanguageManager.h"

using namespace zelvo::platform;

const DialogResource& ExceptionDialog::dialogTemplate() {
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Alvorlig Fejl";
        r.cx = 320;
        r.cy = 200;
        r.style = DialogStyle::Resizable | DialogStyle::CenterOnScreen;
        r.controls = {
            {IDC_ERROR_TEXT, ControlKind::Edit, 7, 7, 306, 164, "",
             ControlStyle::Multiline | ControlStyle::ReadOnly | ControlStyle::AutoVScroll | ControlStyle::VScroll |
                 ControlStyle::HScroll | ControlStyle::Border},
            {IDOK, ControlKind::DefPushButton, 199, 179, 50, 14, "Fortsæt"},
            {IDCANCEL, ControlKind::PushButton, 263, 179, 50, 14, "Afslut"},
        };
        return r;
    }();
    return resource;
}

ExceptionDialog::ExceptionDialog(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    anchorControl(IDC_ERROR_TEXT, GrowWidth | GrowHeight);
    anchorControl(IDOK, MoveRight | MoveDown);
    anchorControl(IDCANCEL, MoveRight | MoveDown);
}

std::string ExceptionDialog::composeText(const std::string& errorText) {
    const auto str = [](const char* key) { return LanguageManager::getStr(key); };
    // The stop button's word in brackets comes from the same key that labels the button in
    // onInitDialog, so the two agree in every language.
    return str("str_EXCEPTIONDLG_TITLE") + "\r\n" + str("str_EXCEPTIONDLG_MSG_2") + "\r\n" +
           str("str_EXCEPTIONDLG_MSG_3_1") + " [" + str("str_EXCEPTIONDLG_STOP") + "] " +
           str("str_EXCEPTIONDLG_MSG_3_2") + "\r\n" + str("str_EXCEPTIONDLG_MSG_4") + errorText;
}

bool ExceptionDialog::onInitDialog() {
    CResizingDialog::onInitDialog();
    setItemText(IDC_ERROR_TEXT, text);
    setCaption(LanguageManager::getStr("str_EXCEPTIONDLG_TITLE"));
    setItemText(IDOK, LanguageManager::getStr("str_EXCEPTIONDLG_CONTINUE"));
    setItemText(IDCANCEL, LanguageManager::getStr("str_EXCEPTIONDLG_STOP"));
    return true;
}
