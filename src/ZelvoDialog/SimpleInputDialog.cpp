/*
 * Runs a one-value entry dialog and decides, when OK is pressed, whether the entry may close it.
 * The setters store their values in members, onInitDialog copies those onto the controls, and
 * every change of the edit field is copied back into m_value. The OK check therefore reads m_value
 * and never the control. A refused entry brings up a message box and leaves the dialog open, with
 * the entry still in place for correction.
 */
#include "ZelvoDialog/SimpleInputDialog.h"

#include "ZelvoDialog/LanguageTexts.h"
#include "Utility/StringUtility.h"
#include "platform/MessageBox.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

using namespace zelvo::platform;

// Built on the first call and shared by all instances, so whatever differs per dialog is put on
// the controls in onInitDialog, not here.
const DialogResource& SimpleInputDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Input";
        r.cx = 185;
        r.cy = 60;
        r.fontName = "MS Sans Serif";
        r.fontPointSize = 8;
        r.controls = {
            {IDC_PROMPT, ControlKind::Static, 6, 6, 174, 8, "Input data:"},
            {IDC_VALUE, ControlKind::Edit, 6, 18, 174, 14, "", ControlStyle::Border | ControlStyle::AutoHScroll},
            {IDC_STATIC, ControlKind::HorizontalLine, 6, 36, 174, 1, ""},
            {IDOK, ControlKind::DefPushButton, 72, 42, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 132, 42, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

// The bounds start at the full range of their types, so a caller that sets no range gets only the
// checks on the form of the number.
SimpleInputDialog::SimpleInputDialog(QWidget* parent)
    : Dialog(dialogTemplate(), parent), m_realMin(-DBL_MAX), m_realMax(DBL_MAX), m_intMin(INT_MIN), m_intMax(INT_MAX) {
    connectCommand(IDC_VALUE, Notify::Change, [this] { onValueChanged(); });
}

bool SimpleInputDialog::onInitDialog() {
    Dialog::onInitDialog();
    setItemText(IDC_VALUE, m_value);
    QWidget* edit = item(IDC_VALUE);
    if (m_numeric) modifyControlStyle(edit, 0, ControlStyle::Number);
    if (m_password) modifyControlStyle(edit, 0, ControlStyle::Password);
    setEditLimit(edit, m_maxLength);
    setItemText(IDC_PROMPT, m_prompt);
    setCaption(m_title);
    centerWindow(true);
    return true;
}

void SimpleInputDialog::onValueChanged() { m_value = itemText(IDC_VALUE); }

// The base handler is not called: the dialog ends with IDOK only where onOkClicked says so.
void SimpleInputDialog::onOK() { onOkClicked(); }

namespace {

void showError(const std::string& text) {
    messageBox(text, languageText("str_ERROR_MSG_TITLE"), MB_ICONERROR | MB_TASKMODAL);
}

// The buffer has room for the widest default bound: -DBL_MAX with "%.1f" takes a sign, 309 digits
// and ".0", 312 characters in all.
std::string formatBound(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A real number as the entry takes it: the first ',' as '.', leading blanks
// allowed, the whole text consumed, and nothing but a finite decimal number
// (no "inf", "nan" or hexadecimal forms).
bool readReal(const std::string& text, double& value) {
    // An exponent such as "1e3" passes, while "0x10" stops at the x and "inf" at the i. The cast
    // matters because isalpha is undefined for negative char values.
    for (const char c : text)
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') return false;
    double parsed = 0.0;
    if (!stringToDouble(text, parsed) || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

} // namespace

// Inserted arguments are not scanned again, so a "%s" inside one stays as text. For example, "%s
// to %s" with "1" and "5" gives "1 to 5".
std::string fillTextPlaceholders(const std::string& text, const std::vector<std::string>& arguments) {
    std::string result;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' at the very end has no partner character and is copied as it is.
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 's') {
                if (next < arguments.size()) result += arguments[next];
                ++next;
                ++i;
                continue;
            }
            if (text[i + 1] == '%') {
                result += '%';
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

void SimpleInputDialog::onOkClicked() {
    if (!m_numeric) {
        endDialog(IDOK);
        return;
    }
    if (m_real) {
        double number = 0.0;
        if (!readReal(m_value, number)) {
            showError(languageText("str_SIMPLEINPUTDLG_NOTNUMERIC"));
            return;
        }
        // Both bounds are themselves allowed.
        if (number < m_realMin || number > m_realMax) {
            showError(fillTextPlaceholders(languageText("str_SIMPLEINPUTDLG_RANGEERROR"),
                                           {formatBound("%.1f", m_realMin), formatBound("%.1f", m_realMax)}));
            return;
        }
        endDialog(IDOK);
        return;
    }
    if (!isAllDigits(m_value.c_str())) {
        showError(languageText("str_SIMPLEINPUTDLG_NOTNUMERIC"));
        return;
    }
    // Digits only: a number too large for an int is outside every int range.
    long long number = 0;
    bool tooLarge = false;
    // Stopping at the first value above INT_MAX keeps the long long from overflowing on long
    // entries: "2147483648" reaches 214748364, then 2147483648, and ends the loop there.
    for (const char c : m_value) {
        number = number * 10 + (c - '0');
        if (number > INT_MAX) {
            tooLarge = true;
            break;
        }
    }
    if (tooLarge || number < m_intMin || number > m_intMax) {
        showError(fillTextPlaceholders(languageText("str_SIMPLEINPUTDLG_RANGEERROR"),
                                       {std::to_string(m_intMin), std::to_string(m_intMax)}));
        return;
    }
    endDialog(IDOK);
}
