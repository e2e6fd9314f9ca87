/*
 * Edits the settings of the periodic FTP upload and tries them out against the server.
 * onInitDialog loads them from the registry with defaults for missing values, and onOK seals the
 * password and writes them back under the same names. The Test button works on what the controls
 * show at that moment, so entries can be tried before they are saved. It creates a small picture
 * and a table file in a temporary folder, uploads both under the entered names and deletes them
 * from the server again.
 */
#include "SetupDialogs/FTPUploadDlg.h"

#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "SetupDialogs/FtpTestSession.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/MessageBox.h"
#include "platform/SealedSecret.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/Controls.h"

#include <QDialog>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace zelvo::platform;

namespace {

const unsigned kUploadEdit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;

// A text value; its default when it is missing or empty.
std::string readText(const char* name, const std::string& fallback) {
    // Since an empty value counts as missing, a field that was cleared and saved shows its default
    // the next time: an empty interval comes back as 60.
    std::string value;
    if (!readRegistryString(FtpUploadRegistryKey, name, value) || value.empty()) return fallback;
    return value;
}

// Takes finished text, for messages that carry a path or a server's answer; showErrorBox is given
// a text key instead.
void showError(const std::string& text) {
    messageBox(text, languageText("str_ERROR_MSG_TITLE"), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// A folder only this user can read, removed with everything in it when the object goes.
class PrivateFolder {
public:
    PrivateFolder() {
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer of
        // its own. On failure m_path stays empty, which users of the class have to check.
        std::string pattern = (fs::temp_directory_path() / "zelvo-ftp-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~PrivateFolder() {
        // With the error code a failed removal throws no filesystem_error out of the destructor.
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

const DialogResource& FTPUploadDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "FTP Upload";
        r.cx = 208;
        r.cy = 169;
        r.fontName = "MS Shell Dlg";
        r.controls = {
            {IDC_ACTIVE, ControlKind::CheckBox, 6, 6, 196, 10, "Active", ControlStyle::TabStop},
            {IDC_SERVER_STATIC, ControlKind::Static, 6, 24, 70, 8, "Server:"},
            {IDC_SERVER, ControlKind::Edit, 78, 22, 124, 12, "", kUploadEdit},
            {IDC_FILE_STATIC, ControlKind::Static, 6, 40, 70, 8, "Picture file:"},
            {IDC_FILE, ControlKind::Edit, 78, 38, 124, 12, "", kUploadEdit},
            {IDC_TABLE_FILE_STATIC, ControlKind::Static, 6, 56, 70, 8, "Table file:"},
            {IDC_TABLE_FILE, ControlKind::Edit, 78, 54, 124, 12, "", kUploadEdit},
            {IDC_USER_STATIC, ControlKind::Static, 6, 72, 70, 8, "User:"},
            {IDC_USER, ControlKind::Edit, 78, 70, 124, 12, "", kUploadEdit},
            {IDC_PASSWORD_STATIC, ControlKind::Static, 6, 88, 70, 8, "Password:"},
            {IDC_PASSWORD, ControlKind::Edit, 78, 86, 124, 12, "", kUploadEdit | ControlStyle::Password},
            {IDC_INTERVAL_STATIC, ControlKind::Static, 6, 104, 70, 8, "Interval:"},
            {IDC_INTERVAL, ControlKind::Edit, 78, 102, 40, 12, "", kUploadEdit | ControlStyle::Number},
            {IDC_STATIC, ControlKind::Static, 122, 104, 20, 8, "[s]"},
            {IDC_RESIZE_STATIC, ControlKind::Static, 6, 120, 70, 8, "Size:"},
            {IDC_RESIZE, ControlKind::ComboBox, 78, 118, 40, 120, "", ControlStyle::TabStop},
            {IDC_STATIC, ControlKind::Static, 122, 120, 20, 8, "[%]"},
            {IDC_TEST, ControlKind::PushButton, 6, 150, 50, 14, "Test"},
            {IDOK, ControlKind::DefPushButton, 98, 150, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 152, 150, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

FTPUploadDlg::FTPUploadDlg(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    connectCommand(IDC_TEST, Notify::Clicked, [this] { onTestClicked(); });
}

bool FTPUploadDlg::onInitDialog() {
    Dialog::onInitDialog();
    bool active = false;
    readRegistryBool(FtpUploadRegistryKey, "active", active);
    DWORD resize = 100;
    readRegistryDword(FtpUploadRegistryKey, "resize", resize);
    const std::optional<std::string> password =
        openSecret(readText("password", DefaultStoredPassword), LegacyFtpPasswordXorByte);
    setButtonCheck(IDC_ACTIVE, active ? 1 : 0);
    setItemText(IDC_SERVER, readText("server", DefaultServer));
    setItemText(IDC_FILE, readText("file name", "map.png"));
    setItemText(IDC_TABLE_FILE, readText("table file name", "table.html"));
    setItemText(IDC_USER, readText("user name", DefaultUserName));
    // A sealed password that cannot be opened (its key is gone) is entered again.
    setItemText(IDC_PASSWORD, password.value_or(""));
    setItemText(IDC_INTERVAL, readText("time interval", "60"));
    QWidget* sizes = item(IDC_RESIZE);
    int selected = -1;
    // Offers 5 to 100 percent in steps of 5. A row carries its position as item data, from which
    // onOK recovers the percentage: 75 has position 14, and (14 + 1) * 5 is 75. The index is taken
    // from addString, so the selection does not rely on the order of the rows.
    for (int percent = 5, position = 0; percent <= 100; percent += 5, ++position) {
        const int index = lists::addString(sizes, std::to_string(percent));
        lists::setItemData(sizes, index, position);
        if (static_cast<DWORD>(percent) == resize) selected = index;
    }
    // A stored size that is not in the list, such as 33, selects the last row.
    lists::setCurSel(sizes, selected >= 0 ? selected : lists::count(sizes) - 1);
    setLanguageTexts(*this, "str_FTPUPLOADDLG_TITLE",
                     {{IDC_ACTIVE, "str_FTPUPLOADDLG_ACTIVATE"},
                      {IDC_SERVER_STATIC, "str_FTPUPLOADDLG_SERVER"},
                      {IDC_FILE_STATIC, "str_FTPUPLOADDLG_FILE"},
                      {IDC_TABLE_FILE_STATIC, "str_FTPUPLOADDLG_HTMLFILE"},
                      {IDC_USER_STATIC, "str_FTPUPLOADDLG_USER"},
                      {IDC_PASSWORD_STATIC, "str_FTPUPLOADDLG_PWD"},
                      {IDC_INTERVAL_STATIC, "str_FTPUPLOADDLG_DT"},
                      {IDC_RESIZE_STATIC, "str_FTPUPLOADDLG_SZ"},
                      {IDC_TEST, "str_FTPUPLOADDLG_TEST"}});
    return true;
}

// Greys the text fields while the upload is inactive. The size list and the Test button stay
// usable, and onOK still stores the greyed fields.
void FTPUploadDlg::onKickIdle() {
    const bool active = buttonCheck(IDC_ACTIVE) == 1;
    for (const int id : {IDC_SERVER, IDC_FILE, IDC_TABLE_FILE, IDC_USER, IDC_PASSWORD, IDC_INTERVAL}) enableItem(id, active);
}

void FTPUploadDlg::onOK() {
    // Sealing comes before the first write, so a failure leaves the stored settings whole and the
    // dialog open for another try.
    const std::optional<std::string> sealed = sealSecret(itemText(IDC_PASSWORD));
    if (!sealed) {
        // Never stored readable: without a key nothing is written.
        showErrorBox(window(), "str_FTPUPLOADDLG_SEAL_ERROR");
        return;
    }
    const int index = lists::curSel(item(IDC_RESIZE));
    // Reverses the numbering from onInitDialog; without a selected row the size is 100.
    const DWORD resize = index >= 0 ? static_cast<DWORD>((lists::itemData(item(IDC_RESIZE), index) + 1) * 5) : 100;
    // The value names have to match those read in onInitDialog.
    writeRegistryBool(FtpUploadRegistryKey, "active", buttonCheck(IDC_ACTIVE) == 1);
    writeRegistryString(FtpUploadRegistryKey, "server", itemText(IDC_SERVER));
    writeRegistryString(FtpUploadRegistryKey, "file name", itemText(IDC_FILE));
    writeRegistryString(FtpUploadRegistryKey, "table file name", itemText(IDC_TABLE_FILE));
    writeRegistryString(FtpUploadRegistryKey, "user name", itemText(IDC_USER));
    writeRegistryString(FtpUploadRegistryKey, "password", *sealed);
    writeRegistryString(FtpUploadRegistryKey, "time interval", itemText(IDC_INTERVAL));
    writeRegistryDword(FtpUploadRegistryKey, "resize", resize);
    Dialog::onOK();
}

void FTPUploadDlg::onTestClicked() {
    WaitCursor wait;
    const std::string pictureName = itemText(IDC_FILE);
    const std::string tableName = itemText(IDC_TABLE_FILE);
    // The upper-case copy makes the check accept .png in any case. It also names the local file,
    // with folders cut off: "charts/map.png" becomes MAP.PNG locally, while the server gets the
    // name as entered.
    std::string upper = pictureName;
    toUpperCase(upper);
    if (!endsWith(upper, ".PNG")) {
        showErrorBox(window(), "str_FTPUPLOADDLG_PNG");
        return;
    }
    // The test files live in a private folder of their own, never in the working folder.
    PrivateFolder folder;
    const fs::path picture = makeUniqueFilePath((folder.path() / fs::path(upper).filename()).string());
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 0));
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setPen(QPen(QColor(128, 0, 0), 5));
        painter.drawLine(0, 0, 99, 99);
        painter.drawLine(99, 0, 0, 99);
    }
    image.save(QString::fromStdString(picture.string()), "PNG");
    const fs::path table = makeUniqueFilePath((folder.path() / "test.html").string());
    {
        // Leaving this scope closes the stream, so the text is written out before the upload reads
        // the file.
        std::ofstream out(table);
        out << "<html><body>this is a test</body></html>";
        if (!out || folder.path().empty()) {
            // errno is copied first, because the calls that build the message could change it.
            const int error = errno;
            showError(languageText("str_FTPUPLOADDLG_TMP_HTML_FILEERROR") + table.string() + "\n" + std::strerror(error) +
                      "\n");
            return;
        }
    }

    // Declared after the folder and therefore destroyed before it, so the local files outlast the
    // session.
    FtpTestSession session(itemText(IDC_SERVER), itemText(IDC_USER), itemText(IDC_PASSWORD));
    std::string error;
    if (!session.open(error)) {
        showError(languageText("str_FTPUPLOADDLG_CONNECTIONERROR") + "\n" + error);
        return;
    }
    std::string message;
    const std::pair<const fs::path*, const std::string*> files[] = {{&picture, &pictureName}, {&table, &tableName}};
    for (const auto& [local, remote] : files) {
        std::string ignored;
        // Clears the name first; the result is ignored because the file usually does not exist. A
        // file already on the server under that name is gone after the test.
        session.remove(*remote, ignored);
        if (!session.put(*local, *remote, error)) {
            message += languageText("str_FTPUPLOADDLG_FILEERROR") + *remote + "\n" + error + "\n";
            // A failed upload leaves nothing to remove, and the other file is still tried, so one
            // message can report both.
            continue;
        }
        if (!session.remove(*remote, error))
            message += languageText("str_FTPUPLOADDLG_REMOVE_FILEERROR") + *remote + "\n" + error + "\n";
    }
    // Empty only when both files were uploaded and removed again.
    if (message.empty())
        showInfoBox(window(), "str_FTPUPLOADDLG_CONNECTION_OK");
    else
        showError(message);
}
