/*
 * Runs the dialog that lists the settings snapshots of the program folder and lets the user apply,
 * make or delete one. The handlers read the selected name from the list, turn it into the path of
 * an existing file through listedSnapshotFile and act on that file; after a save or a delete the
 * list is filled again from the disk. Applying a snapshot only copies it to a fixed file name, and
 * the running program keeps its settings. The idle handler keeps the buttons in step with the
 * selection and watches for the keys that open the factory-settings function.
 */
#include "ManageRegistryFilesDlg/ManageRegistryFilesDlg.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/ProgramVersion.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Settings/RegistrySnapshot.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"

#include <QDialog>
#include <QGuiApplication>

using namespace zelvo::platform;

namespace {

// Built on the first call and shared by later dialogs. It is a function and not a member because
// the constructor hands it to the base class before any member of the dialog exists. The caption
// and button texts here are replaced in onInitDialog.
const DialogResource& dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = ManageRegistryFilesDlg::IDD;
        r.caption = "Manage Settings";
        r.cx = 232;
        r.cy = 121;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {ManageRegistryFilesDlg::IDC_FILE_LIST, ControlKind::ListBox, 7, 7, 160, 107, "",
             ControlStyle::Notify | ControlStyle::Sort | ControlStyle::Border | ControlStyle::VScroll |
                 ControlStyle::TabStop},
            {IDOK, ControlKind::DefPushButton, 175, 7, 50, 14, "Anvend", 0},
            {ManageRegistryFilesDlg::IDC_NEW, ControlKind::PushButton, 175, 25, 50, 14, "Ny", 0},
            {ManageRegistryFilesDlg::IDC_DELETE, ControlKind::PushButton, 175, 43, 50, 14, "Slet", 0},
            {IDCANCEL, ControlKind::PushButton, 175, 100, 50, 14, "Afbryd", 0},
        };
        return r;
    }();
    return resource;
}

// Takes the key of a text, not the text itself; message and title are both looked up through
// LanguageManager.
void errorBox(const std::string& textKey) {
    LanguageManager::getInstance();
    messageBox(LanguageManager::getStr(textKey), LanguageManager::getStr("str_ERROR_MSG_TITLE"),
               MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// Copies through a temporary file beside the target, so the target is either the
// old file or a complete copy. Only a regular file of a snapshot's size is read.
bool copyFileReplacing(const std::string& source, const std::string& target) {
    // The source is read whole before the target is touched, so a source that is missing, too
    // large or no regular file leaves an earlier copy of the target as it was.
    std::string bytes;
    const std::uintmax_t bound = ManageRegistryFilesDlg::MaxSnapshotFileBytes;
    if (const FileReadStatus read = readFileWithin(toNativePath(source), bound, bytes); read != FileReadStatus::Read) {
        ZELVO_LOG("ManageRegistryFilesDlg::OnBnClickedOk",
                  "error, the settings file " + source + " is " + fileReadProblem(read, bound) + ", it is not applied");
        return false;
    }
    try {
        AtomicFileWriter writer(toNativePath(target));
        // The order matters: commit is reached only after a write that succeeded, so a partial
        // write does not replace the target.
        return writer.write(bytes) && writer.commit();
    } catch (const std::exception&) {
        // An exception becomes a plain false, so that the caller has one failure path with one
        // message.
        return false;
    }
}

// A snapshot name is a plain file name: no folder separators, so the file stays
// in the program folder.
bool isPlainName(const std::string& name) { return name.find_first_of("/\\") == std::string::npos; }

} // namespace

ManageRegistryFilesDlg::ManageRegistryFilesDlg(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    anchorControl(IDC_FILE_LIST, GrowWidth | GrowHeight);
    anchorControl(IDOK, MoveRight);
    anchorControl(IDC_NEW, MoveRight);
    anchorControl(IDC_DELETE, MoveRight);
    anchorControl(IDCANCEL, MoveRight);
    // IDOK is not connected here, because it reaches OnBnClickedOk through the onOK override.
    connectCommand(IDC_NEW, Notify::Clicked, [this] { OnBnClickedNew(); });
    connectCommand(IDC_DELETE, Notify::Clicked, [this] { OnBnClickedDelete(); });
}

bool ManageRegistryFilesDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    // Has to come before fillFileList, which builds its search pattern from this folder; the
    // snapshot paths are joined to it as well.
    getSystemPath(m_systemPath);
    LanguageManager::getInstance();
    setCaption(LanguageManager::getStr("str_MANAGE_REGISTRY_FILES_DLG_CAPTION"));
    setItemText(IDOK, LanguageManager::getStr("str_MANAGE_REGISTRY_FILES_DLG_OPEN"));
    setItemText(IDC_NEW, LanguageManager::getStr("str_MANAGE_REGISTRY_FILES_DLG_NEW"));
    setItemText(IDC_DELETE, LanguageManager::getStr("str_MANAGE_REGISTRY_FILES_DLG_DELETE"));
    setItemText(IDCANCEL, LanguageManager::getStr("str_MANAGE_REGISTRY_FILES_DLG_CANCEL"));
    fillFileList();
    return true;
}

std::string ManageRegistryFilesDlg::snapshotPath(const std::string& name) const {
    // The name "Winter" gives the file "Winter.zrg" in the program folder. Whether such a file
    // exists is not checked here.
    return joinPath(m_systemPath, name + "." + NamedSettingsSnapshotExtension);
}

// An empty result means that there is no such file: the New action takes it as a free name, the OK
// and Delete actions as a file that went away after the list was filled.
std::string ManageRegistryFilesDlg::listedSnapshotFile(const std::string& name) const {
    // The list shows "X" for "X.ZRG" as for "X.zrg".
    return findFileIgnoringExtensionCase(snapshotPath(name));
}

std::string ManageRegistryFilesDlg::selectedName() const {
    const QWidget* list = item(IDC_FILE_LIST);
    const int selection = lists::curSel(list);
    // Without a selection the index is negative and the result is empty. The handlers test the
    // index themselves and do not rely on the empty name.
    return selection < 0 ? std::string() : lists::itemText(list, selection);
}

void ManageRegistryFilesDlg::fillFileList() {
    QWidget* list = item(IDC_FILE_LIST);
    // The old entries go first, so that a refill after a save or a delete does not show names
    // twice. The names are listed without their extension, which snapshotPath adds again.
    lists::resetContent(list);
    const std::string pattern = joinPath(m_systemPath, std::string("*.") + NamedSettingsSnapshotExtension);
    for (const auto& name : listFolderFiles(pattern, true, true)) lists::addString(list, name);
}

void ManageRegistryFilesDlg::onKickIdle() {
    CResizingDialog::onKickIdle();
    // The selection is polled here, so no handler has to update the buttons after it changes the
    // list.
    const bool selected = lists::curSel(item(IDC_FILE_LIST)) >= 0;
    enableItem(IDOK, selected);
    enableItem(IDC_DELETE, selected);
    // The flag stays set while the dialogs of makeFactorySettingsFile are open. Without it an idle
    // call that arrives meanwhile, with the keys still down, would start the function a second
    // time.
    if (!m_makingFactoryFile && controlAndShiftHeld()) makeFactorySettingsFile();
}

bool ManageRegistryFilesDlg::controlAndShiftHeld() const {
    // Asks for the keys held at this moment; keyboardModifiers() would give the state as of the
    // last event received, which may be out of date in an idle call.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::ShiftModifier);
}

// The base handler is not called, so the dialog closes with IDOK only after OnBnClickedOk has made
// the copy.
void ManageRegistryFilesDlg::onOK() { OnBnClickedOk(); }

void ManageRegistryFilesDlg::OnBnClickedOk() {
    const std::string name = selectedName();
    if (lists::curSel(item(IDC_FILE_LIST)) < 0) return;
    // The next start applies the copy; a copy that failed must not be announced as chosen.
    const std::string source = listedSnapshotFile(name);
    // A file that has gone and a copy that failed end alike: the message is shown and the dialog
    // stays open for another choice.
    if (source.empty() || !copyFileReplacing(source, joinPath(m_systemPath, NewSettingsSnapshotFile))) {
        errorBox("str_MANAGE_REGISTRY_FILES_APPLY_ERROR");
        return;
    }
    endDialog(IDOK);
}

void ManageRegistryFilesDlg::OnBnClickedNew() {
    LanguageManager::getInstance();
    // Asks again until a free plain name is given or the user cancels. m_lastName brings a refused
    // name back for correction, and also proposes it the next time New is used.
    for (;;) {
        SimpleInputDialog input(window());
        input.setTitle(LanguageManager::getStr("str_MANAGE_REGISTRY_FILES_NEW_TITLE"));
        input.setPrompt(LanguageManager::getStr("str_MANAGE_REGISTRY_FILES_NEW_FILE"));
        input.setValue(m_lastName);
        if (input.doModal() != IDOK) return;
        m_lastName = input.getValue();
        // A name such as "a/b" is refused before a path is made from it.
        if (!isPlainName(m_lastName)) {
            errorBox("str_MANAGE_REGISTRY_FILES_NEW_NAME_ERROR");
            continue;
        }
        const std::string file = snapshotPath(m_lastName);
        // "X.ZRG" is the snapshot X as much as "X.zrg" is: it is not overwritten.
        if (listedSnapshotFile(m_lastName).empty()) {
            // The list is refilled before a failure is reported, so it shows the state of the disk
            // behind the message. A failed save ends the action, whereas a refused name is asked
            // for again.
            const bool saved = Registry::saveRegistry(toNativePath(file));
            fillFileList();
            if (!saved) errorBox("str_MANAGE_REGISTRY_FILES_SAVE_ERROR");
            return;
        }
        errorBox("str_MANAGE_REGISTRY_FILES_NEW_ERROR");
    }
}

void ManageRegistryFilesDlg::OnBnClickedDelete() {
    if (lists::curSel(item(IDC_FILE_LIST)) < 0) return;
    const std::string file = listedSnapshotFile(selectedName());
    // The error is dropped because the refill shows the outcome: a file that could not be removed
    // is still listed.
    std::error_code ignored;
    if (!file.empty()) std::filesystem::remove(toNativePath(file), ignored);
    fillFileList();
}

void ManageRegistryFilesDlg::makeFactorySettingsFile() {
    m_makingFactoryFile = true;
    std::string accessCode = FactoryAccessCodeDefault;
    readRegistryString(std::string(ProductRegistryKey) + SettingsKey, FactoryAccessCodeValue, accessCode);
    const std::string title = std::string(ProgramProductName) + " Factory Settings";
    for (;;) {
        SimpleInputDialog input(window());
        input.setTitle(title);
        input.setPrompt("Password:");
        input.setValue("xxxxxxxxxxxxx");
        input.setPasswordMode(true);
        if (input.doModal() != IDOK) break;
        // An empty stored code matches nothing, otherwise an empty input would pass. After a wrong
        // input the dialog simply comes up again, and cancelling is the way out.
        if (accessCode.empty() || input.getValue() != accessCode) continue;
        // A new factory file replaces the old one; a save that fails is said so.
        if (Registry::saveRegistry(toNativePath(joinPath(m_systemPath, FactorySettingsSnapshotFile)), true)) {
            messageBox("A new Zelvo+ factory settings file has been made.", ProgramProductName, MB_OK);
        } else {
            messageBox("The Zelvo+ factory settings file could not be made.", ProgramProductName, MB_OK | MB_ICONERROR);
        }
        break;
    }
    // The loop is left by break and not by return, so that the flag is cleared on each of these
    // ways out; left set, it would block the key combination for the rest of this dialog's life.
    m_makingFactoryFile = false;
}
