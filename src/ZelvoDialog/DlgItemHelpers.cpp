/*
 * Works in two layers: the getWindow functions read and convert the text of one widget, and the
 * dialog functions find a control by its id and hand it on. Both number readers fetch their text
 * through getWindowString, so a null widget is turned down in one place, before the out argument
 * is touched.
 */
#include "ZelvoDialog/DlgItemHelpers.h"

#include "Utility/StringUtility.h"
#include "platform/dialogs/Dialog.h"

#include <cstdlib>

using zelvo::platform::Dialog;

namespace {
// Folds a missing dialog and a missing control into one null, so callers need a single test.
QWidget* control(Dialog* dialog, int id) { return dialog ? dialog->item(id) : nullptr; }
} // namespace

bool setDlgItemText(Dialog* dialog, int id, const char* text) {
    QWidget* c = control(dialog, id);
    if (!c) return false;
    // A null text empties the control; building a std::string from a null pointer would be
    // undefined.
    zelvo::platform::setWindowText(c, text ? std::string(text) : std::string());
    return true;
}

bool setDlgItemString(Dialog* dialog, int id, const std::string& text) { return setDlgItemText(dialog, id, text.c_str()); }

bool enableDlgItem(Dialog* dialog, int id, bool enable) {
    QWidget* c = control(dialog, id);
    if (!c) return false;
    c->setEnabled(enable);
    return true;
}

bool isDlgItemChecked(Dialog* dialog, int id) {
    QWidget* c = control(dialog, id);
    return c && zelvo::platform::buttonCheck(c) == 1;
}

int setDlgItemCheck(Dialog* dialog, int id, bool checked) {
    QWidget* c = control(dialog, id);
    if (c) zelvo::platform::setButtonCheck(c, checked ? 1 : 0);
    return 0;
}

bool getWindowString(const QWidget* window, std::string& text) {
    if (!window) return false;
    text = zelvo::platform::windowText(window);
    return true;
}

bool getWindowInt(const QWidget* window, int& value) {
    std::string text;
    if (!getWindowString(window, text)) return false;
    // "12abc" gives 12, while "abc" and an empty text both give 0 and still report true, so
    // callers cannot tell them from a typed 0.
    value = std::atoi(text.c_str());
    return true;
}

bool getWindowDouble(const QWidget* window, double& value) {
    std::string text;
    if (!getWindowString(window, text)) return false;
    return stringToDouble(text, value);
}

bool getDlgItemString(Dialog* dialog, int id, std::string& text) {
    QWidget* c = control(dialog, id);
    if (!c) return false;
    return getWindowString(c, text);
}

bool getDlgItemInt(Dialog* dialog, int id, int& value) {
    // Only the dialog is tested here; a null control is rejected by getWindowInt.
    if (!dialog) return false;
    return getWindowInt(dialog->item(id), value);
}

bool getDlgItemDouble(Dialog* dialog, int id, double& value) {
    if (!dialog) return false;
    return getWindowDouble(dialog->item(id), value);
}
