/*
 * Lets the user switch supplementary sections on and off in a resizable check list. The dialog
 * works on its own vector: onInitDialog makes one row for each entry, and onOK copies the checks
 * back into it for the caller to fetch with getSections.
 */
#include "ChartEngineDialogs/NTMaxSupplementarySectionsDlg.h"

#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/CheckListBox.h"

using namespace zelvo::platform;

const DialogResource& NTMaxSupplementarySectionsDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "MAX Pro Supplementary Datasets";
        r.cx = 220;
        r.cy = 180;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_SECTIONS, ControlKind::Custom, 7, 7, 206, 128, "",
             ControlStyle::Border | ControlStyle::VScroll | ControlStyle::TabStop},
            {IDC_NOTE, ControlKind::Static, 7, 140, 206, 16, ""},
            {IDOK, ControlKind::DefPushButton, 109, 159, 50, 14, "OK", ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 163, 159, 50, 14, "Cancel", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

NTMaxSupplementarySectionsDlg::NTMaxSupplementarySectionsDlg(std::vector<SupplementarySection> list, QWidget* parent)
    : CResizingDialog(dialogTemplate(), parent), sections(std::move(list)) {
    subclassControl<CheckListBox>(IDC_SECTIONS);
    anchorControl(IDC_SECTIONS, GrowWidth | GrowHeight);
    anchorControl(IDC_NOTE, MoveDown | GrowWidth);
    anchorControl(IDOK, MoveRight | MoveDown);
    anchorControl(IDCANCEL, MoveRight | MoveDown);
}

bool NTMaxSupplementarySectionsDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    setCaption(languageText("str_MAX_PRO_SUPPL_SEC_DLG_CAPTION"));
    auto* list = itemAs<CheckListBox>(IDC_SECTIONS);
    if (list == nullptr) return true;
    lists::resetContent(list);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const int index = lists::addString(list, sections[i].name);
        list->setCheck(index, sections[i].enabled);
        // The row remembers its entry's index in sections, so onOK finds the right one even if the
        // list's order differs from the vector's.
        lists::setItemData(list, index, static_cast<lists::ItemData>(i));
    }
    return true;
}

// The checks reach sections only here, so a cancelled dialog still returns the flags it was given.
// They are read before the base class ends the dialog.
void NTMaxSupplementarySectionsDlg::onOK() {
    if (auto* list = itemAs<CheckListBox>(IDC_SECTIONS)) {
        const int count = lists::count(list);
        for (int i = 0; i < count; ++i) {
            const auto index = static_cast<std::size_t>(lists::itemData(list, i));
            // The bound check keeps a row whose item data is not a valid index from writing
            // outside the vector.
            if (index < sections.size()) sections[index].enabled = list->getCheck(i) == 1;
        }
    }
    CResizingDialog::onOK();
}
