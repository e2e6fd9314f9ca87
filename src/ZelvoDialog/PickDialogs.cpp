/*
 * Offers three small dialogs for choosing one item, editing a text and choosing several items.
 * Fields set before a dialog opens are put into its controls by onInitDialog. Results are not
 * collected on OK: the change handlers connected in the constructors keep the result fields in
 * step with the controls, so these fields also change when the dialog is cancelled later.
 */
#include "ZelvoDialog/PickDialogs.h"

#include "ZelvoDialog/EditCtrl.h"

using namespace zelvo::platform;

// --- ComboBoxDialog -------------------------------------------------------------

const DialogResource& ComboBoxDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Select an item";
        r.cx = 134;
        r.cy = 60;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::Resizable | DialogStyle::ToolWindow;
        r.controls = {
            {IDC_STATIC, ControlKind::Static, 6, 6, 120, 8, "Select from the combo:"},
            {IDC_COMBO, ControlKind::DropDownList, 6, 18, 120, 72, "", ControlStyle::VScroll},
            {IDOK, ControlKind::DefPushButton, 6, 42, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 66, 42, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

ComboBoxDialog::ComboBoxDialog(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    // On resizing, the label and the list take the extra width, while the buttons only follow the
    // lower edge.
    anchorControl(IDC_STATIC, GrowWidth);
    anchorControl(IDC_COMBO, GrowWidth);
    anchorControl(IDOK, MoveDown);
    anchorControl(IDCANCEL, MoveDown);
    connectCommand(IDC_COMBO, Notify::SelChange, [this] {
        // Cleared first, so that without a selection the index is -1 and the text is empty.
        selectedText.clear();
        selectedIndex = lists::curSel(item(IDC_COMBO));
        if (selectedIndex != -1) selectedText = lists::itemText(item(IDC_COMBO), selectedIndex);
    });
}

bool ComboBoxDialog::onInitDialog() {
    CResizingDialog::onInitDialog();
    setCaption(title);
    setItemText(IDC_STATIC, prompt);
    QWidget* list = item(IDC_COMBO);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int index = lists::addString(list, items[i]);
        // The item data remembers the index in items, separate from the list position that
        // addString returns.
        lists::setItemData(list, index, static_cast<lists::ItemData>(i));
    }
    // A given index wins over a given text; the text is tried only when the index is -1.
    if (selectedIndex != -1)
        lists::setCurSel(list, selectedIndex);
    else if (!selectedText.empty())
        lists::selectString(list, -1, selectedText);
    return true;
}

// --- MultiLineEditDialog ------------------------------------------------------------

const DialogResource& MultiLineEditDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.cx = 285;
        r.cy = 172;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::Resizable | DialogStyle::ToolWindow;
        r.controls = {
            {IDC_PROMPT, ControlKind::Static, 6, 6, 276, 8, "Static", ControlStyle::EndEllipsis},
            {IDC_TEXT, ControlKind::Edit, 6, 18, 272, 132, "",
             ControlStyle::Multiline | ControlStyle::ReadOnly | ControlStyle::AutoVScroll | ControlStyle::VScroll |
                 ControlStyle::Border},
            {IDC_COUNTER, ControlKind::Static, 6, 156, 144, 8, ""},
            {IDOK, ControlKind::DefPushButton, 156, 156, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 216, 156, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

MultiLineEditDialog::MultiLineEditDialog(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    // Makes the edit an EditCtrl, which the cast in onInitDialog needs before it can set the
    // accepted characters.
    subclassControl<EditCtrl>(IDC_TEXT);
    anchorControl(IDC_PROMPT, GrowWidth);
    anchorControl(IDC_TEXT, GrowWidth | GrowHeight);
    anchorControl(IDC_COUNTER, MoveDown);
    anchorControl(IDOK, MoveRight | MoveDown);
    anchorControl(IDCANCEL, MoveRight | MoveDown);
    connectCommand(IDC_TEXT, Notify::Change, [this] { onTextChanged(); });
}

bool MultiLineEditDialog::onInitDialog() {
    CResizingDialog::onInitDialog();
    QWidget* edit = item(IDC_TEXT);
    // The template creates the edit read-only, so this call is what lets the user type when
    // readOnly is false.
    setEditReadOnly(edit, readOnly);
    setEditLimit(edit, textLimit);
    // Capitals from now on, before any text is set.
    modifyControlStyle(edit, ControlStyle::Lowercase, ControlStyle::Uppercase);
    // Limit, capitals and accepted characters are all set before the text goes in below.
    if (auto* filtered = dynamic_cast<EditCtrl*>(edit)) filtered->setAcceptedChars(QString::fromStdString(acceptedChars));
    setCaption(title);
    setItemText(IDC_PROMPT, prompt);
    setItemText(IDC_TEXT, text);
    // Start and end are equal, so nothing is selected; the position is meant to lie behind the
    // last character of the text.
    setEditSelection(edit, 65535, 65535);
    // With a timeout the dialog closes by itself through onTimer, and Cancel is hidden. Zero or a
    // negative value means no timer.
    if (autoCloseTimeout > 0) {
        setTimer(0, autoCloseTimeout);
        showItem(IDCANCEL, false);
    }
    return true;
}

void MultiLineEditDialog::onTimer(int id) {
    // Stopped before closing, so the timer cannot fire a second time.
    killTimer(id);
    onCancel();
}

// Keeps text current on each change, even when no counter is shown.
void MultiLineEditDialog::onTextChanged() {
    text = itemText(IDC_TEXT);
    if (!showCounter || !item(IDC_COUNTER)) return;
    const int limit = textLimit >= 1 ? textLimit : -1;
    // Counts UTF-16 units, not bytes, so "ø" is one although it takes two bytes in UTF-8. With 20
    // typed and a limit of 160 the counter reads "20 / 140 / 160".
    const int length = static_cast<int>(QString::fromStdString(text).size());
    setItemText(IDC_COUNTER, std::to_string(length) + " / " + std::to_string(limit - length) + " / " + std::to_string(limit));
}

// --- MultiSelectDialog -----------------------------------------------------------------

const DialogResource& MultiSelectDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.cx = 341;
        r.cy = 217;
        r.fontName = "MS Shell Dlg";
        r.controls = {
            {IDC_PROMPT, ControlKind::Static, 6, 6, 330, 8, "Static Text:"},
            {IDC_LIST, ControlKind::ListBox, 7, 18, 329, 169, "",
             ControlStyle::ExtendedSel | ControlStyle::Notify | ControlStyle::VScroll | ControlStyle::Border},
            {IDOK, ControlKind::DefPushButton, 228, 197, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 286, 197, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

MultiSelectDialog::MultiSelectDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_LIST, Notify::SelChange, [this] {
        // Rebuilt from scratch on each change, so it holds exactly the texts now selected. Items
        // with equal texts cannot be told apart in the result.
        selected.clear();
        QWidget* list = item(IDC_LIST);
        for (const int index : lists::selectedIndices(list)) selected.push_back(lists::itemText(list, index));
    });
}

bool MultiSelectDialog::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(title);
    setItemText(IDC_PROMPT, prompt);
    QWidget* list = item(IDC_LIST);
    lists::resetContent(list);
    for (const std::string& text : items) lists::addString(list, text);
    return true;
}

// Enables OK only while at least one row is selected. Asking the list itself, not the selected
// field, also covers the time before the first selection change.
void MultiSelectDialog::onKickIdle() { enableItem(IDOK, !lists::selectedIndices(item(IDC_LIST)).empty()); }
