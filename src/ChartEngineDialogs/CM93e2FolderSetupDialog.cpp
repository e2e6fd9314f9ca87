/*
 * Lets the user choose the three CM93e2 folders with a browse button for each. The path strings
 * hold the state: a browse button changes one of them and showFolders then copies all three into
 * the edit fields, as it also does when the dialog opens. The controls come from a template built
 * in code.
 */
#include "ChartEngineDialogs/CM93e2FolderSetupDialog.h"

#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/FileDialogs.h"

#include <QDialog>

using namespace zelvo::platform;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const DialogResource& CM93e2FolderSetupDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "CM93e2 Folders";
        // The layout keeps a margin of 7: the browse buttons end at 261 + 18 = 279 of 286, and the
        // bottom row at 95 + 14 = 109 of 116.
        r.cx = 286;
        r.cy = 116;
        r.style = DialogStyle::CenterOnScreen;
        const unsigned edit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
        const unsigned button = ControlStyle::TabStop;
        r.controls = {
            {IDC_SYSTEM_LABEL, ControlKind::Static, 7, 7, 250, 8, "System folder (ECPALETT.INI):"},
            {IDC_SYSTEM, ControlKind::Edit, 7, 17, 250, 14, "", edit},
            {IDC_SYSTEM_BROWSE, ControlKind::PushButton, 261, 17, 18, 14, "...", button},
            {IDC_MAPS_LABEL, ControlKind::Static, 7, 36, 250, 8, "Maps folder:"},
            {IDC_MAPS, ControlKind::Edit, 7, 46, 250, 14, "", edit},
            {IDC_MAPS_BROWSE, ControlKind::PushButton, 261, 46, 18, 14, "...", button},
            {IDC_ATTR_LABEL, ControlKind::Static, 7, 65, 250, 8, "Attribute folder:"},
            {IDC_ATTR, ControlKind::Edit, 7, 75, 250, 14, "", edit},
            {IDC_ATTR_BROWSE, ControlKind::PushButton, 261, 75, 18, 14, "...", button},
            {IDOK, ControlKind::DefPushButton, 175, 95, 50, 14, "OK", button},
            {IDCANCEL, ControlKind::PushButton, 229, 95, 50, 14, "Cancel", button},
        };
        return r;
    }();
    return resource;
}

CM93e2FolderSetupDialog::CM93e2FolderSetupDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_SYSTEM_BROWSE, Notify::Clicked, [this] {
        // The member goes in by reference, so the handler has to refresh the fields afterwards to
        // show a new choice.
        browse("Select the CM93e2 System Path:", systemPath);
        showFolders();
    });
    connectCommand(IDC_MAPS_BROWSE, Notify::Clicked, [this] {
        browse("Select the CM93e2 Maps Path:", mapsPath);
        showFolders();
    });
    connectCommand(IDC_ATTR_BROWSE, Notify::Clicked, [this] {
        browse("Select the CM93e2 Attr Path:", attrPath);
        showFolders();
    });
}

bool CM93e2FolderSetupDialog::onInitDialog() {
    Dialog::onInitDialog();
    showFolders();
    // The edit fields and the buttons are not in this list; only the title and the three labels
    // have text keys.
    setLanguageTexts(*this, "str_CM93E2FOLDERSETUPDLG_TITLE",
                     {{IDC_SYSTEM_LABEL, "str_CM93E2FOLDERSETUPDLG_ECPAL"},
                      {IDC_MAPS_LABEL, "str_CM93E2FOLDERSETUPDLG_MAPSFOLDER"},
                      {IDC_ATTR_LABEL, "str_CM93E2FOLDERSETUPDLG_ATTRFOLDER"}});
    return true;
}

// Copies in one direction, from the strings to the fields, and overwrites whatever the fields
// held.
void CM93e2FolderSetupDialog::showFolders() {
    setItemText(IDC_SYSTEM, systemPath);
    setItemText(IDC_MAPS, mapsPath);
    setItemText(IDC_ATTR, attrPath);
}

// folder is one of the three path members and is handed on for the folder chooser to change in
// place.
void CM93e2FolderSetupDialog::browse(const std::string& title, std::string& folder) {
    browseForFolder(window(), title, folder);
}
