#include "Panels/DialogTransparencyDialog.h"

#include "Panels/PanelMenus.h"
#include "platform/dialogs/Controls.h"

#include <cctype>
#include <climits>

using namespace zelvo::platform;

const DialogResource& DialogTransparencyDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Transparency";
        r.cx = 150;
        r.cy = 70;
        r.controls = {
            {IDC_PERCENT_LABEL, ControlKind::Static, 7, 9, 58, 8, "Transparency:"},
            {IDC_PERCENT, ControlKind::Edit, 68, 7, 32, 12, "", ControlStyle::Border | ControlStyle::AutoHScroll},
            {IDC_PERCENT_SPIN, ControlKind::UpDown, 100, 7, 10, 12, "",
             ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt},
            {IDC_STATIC, ControlKind::Static, 114, 9, 16, 8, "[%]"},
            {IDC_WHOLE_WINDOW, ControlKind::RadioButton, 7, 25, 136, 10, "Whole window", ControlStyle::Group},
            {IDC_BACKGROUND_ONLY, ControlKind::RadioButton, 7, 37, 136, 10, "Background only"},
            {IDOK, ControlKind::DefPushButton, 36, 52, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 93, 52, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

DialogTransparencyDialog::DialogTransparencyDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_WHOLE_WINDOW, Notify::Clicked, [this] { wholeWindow = true; });
    connectCommand(IDC_BACKGROUND_ONLY, Notify::Clicked, [this] { wholeWindow = false; });
    connectCommand(IDC_PERCENT, Notify::Change, [this] { onPercentChanged(); });
}

int DialogTransparencyDialog::percentFromText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) break;
    }
    if (negative) value = -value;
    if (value < 0) return 0;
    if (value > 100) return 100;
    return static_cast<int>(value);
}

bool DialogTransparencyDialog::onInitDialog() {
    Dialog::onInitDialog();
    checkRadioButton(IDC_WHOLE_WINDOW, IDC_BACKGROUND_ONLY, wholeWindow ? IDC_WHOLE_WINDOW : IDC_BACKGROUND_ONLY);
    setItemInt(IDC_PERCENT, percent);
    QWidget* spin = item(IDC_PERCENT_SPIN);
    setRange(spin, 0, 100);
    setPos(spin, percent);
    centerWindow();
    setCaption(panels::languageText("str_TRANSPARENCYDLG_TITLE"));
    setItemText(IDC_PERCENT_LABEL, panels::languageText("str_TRANSPARENCYDLG_TRANS"));
    setItemText(IDC_WHOLE_WINDOW, panels::languageText("str_TRANSPARENCYDLG_ALL"));
    setItemText(IDC_BACKGROUND_ONLY, panels::languageText("str_TRANSPARENCYDLG_BG_ONLY"));
    return true;
}

void DialogTransparencyDialog::onPercentChanged() {
    const std::string text = itemText(IDC_PERCENT);
    if (text.empty()) return;
    percent = static_cast<std::uint8_t>(percentFromText(text));
}
