// The FTP upload settings: the password never reaches the settings file in a
// readable form, older scrambled values are read, and the trial upload runs
// against an FTP server on 127.0.0.1.
#include "SetupDialogs/FTPUploadDlg.h"

#include "../Internet/LocalServer.h"
#include "Registry/Registry.h"
#include "platform/MessageBox.h"
#include "platform/SealedSecret.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/TestEnv.h"

#include <QDialog>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zelvo::platform;
using D = FTPUploadDlg;

namespace {

// Builds a value in the older scrambled form. XOR with one fixed byte undoes itself, so a second
// pass would give the text back; the length stays the same.
std::string xorForm(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ LegacyFtpPasswordXorByte);
    return out;
}

std::string fileBytes(const fs::path& file) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every file of the settings store (the database and its journal).
std::string storeBytes() {
    const fs::path store = SettingsStore::instance().file();
    std::string all;
    // rfind at position 0 tests for a prefix, so files named after the database with a suffix are
    // included. A password could linger in the journal even when the database itself no longer
    // shows it.
    for (const auto& entry : fs::directory_iterator(store.parent_path()))
        if (entry.path().filename().string().rfind(store.filename().string(), 0) == 0) all += fileBytes(entry.path());
    return all;
}

void runWith(const std::function<void(Dialog&)>& action) {
    // The action has to be queued before doModal() starts, because it plays the user while the
    // dialog runs. Each action must end with an OK that is accepted or with Cancel, or the dialog
    // stays open.
    ScriptedDialogs script;
    script.push(D::IDD, action);
    D dialog;
    dialog.doModal();
}

} // namespace

TEST(FTPUploadDlgTest, ThePasswordIsStoredSealedNeverReadable) {
    const std::string password = "Harbour-Master-7";
    runWith([&](Dialog& d) {
        d.setItemText(D::IDC_PASSWORD, password);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    std::string stored;
    ASSERT_TRUE(readRegistryString(FtpUploadRegistryKey, "password", stored));
    EXPECT_TRUE(isSealedSecret(stored));
    const std::string bytes = storeBytes();
    // Without this check the two searches below would pass on an empty string and prove nothing.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(password), std::string::npos);
    // The XOR form counts as readable too, since one known byte turns it back.
    EXPECT_EQ(bytes.find(xorForm(password)), std::string::npos);
    // Read back as the password.
    runWith([&](Dialog& d) {
        EXPECT_EQ(d.itemText(D::IDC_PASSWORD), password);
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(FTPUploadDlgTest, OlderSettingsAreReadAndDefaultsFillEmptyValues) {
    writeRegistryString(FtpUploadRegistryKey, "password", xorForm("old secret"));
    writeRegistryString(FtpUploadRegistryKey, "server", "");
    // The dialog does not take over the stored 7: it shows 100, and OK writes 100 back.
    writeRegistryDword(FtpUploadRegistryKey, "resize", 7);
    runWith([](Dialog& d) {
        EXPECT_EQ(d.itemText(D::IDC_PASSWORD), "old secret");
        EXPECT_EQ(d.itemText(D::IDC_SERVER), D::DefaultServer);
        EXPECT_EQ(d.itemText(D::IDC_FILE), "map.png");
        EXPECT_EQ(d.itemText(D::IDC_RESIZE), "100");
        // With the switch off the fields are disabled; Test still works.
        d.setButtonCheck(D::IDC_ACTIVE, 0);
        // The enabled states follow the switch in idle processing, so they are checked after one
        // idle pass.
        d.kickIdle();
        EXPECT_FALSE(d.isItemEnabled(D::IDC_SERVER));
        EXPECT_FALSE(d.isItemEnabled(D::IDC_PASSWORD));
        EXPECT_TRUE(d.isItemEnabled(D::IDC_TEST));
        d.sendCommand(IDOK, Notify::Clicked);
    });
    DWORD resize = 0;
    ASSERT_TRUE(readRegistryDword(FtpUploadRegistryKey, "resize", resize));
    EXPECT_EQ(resize, 100u);
    std::string stored;
    readRegistryString(FtpUploadRegistryKey, "password", stored);
    EXPECT_EQ(openSecret(stored, LegacyFtpPasswordXorByte), "old secret") << "written sealed";
}

TEST(FTPUploadDlgTest, WithoutAPlaceForTheKeyNothingIsWritten) {
    // Copied into a string at once, because setenv() may invalidate the pointer that getenv()
    // returned.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    const fs::path blocked = zelvo::test::freshDir("blocked");
    // A plain file takes the name of the folder, so no folder can be made there to hold the key.
    std::ofstream(blocked / "zelvo") << "a file where the folder belongs";
    ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    ScriptedMessageBoxes boxes;
    runWith([](Dialog& d) {
        d.setItemText(D::IDC_PASSWORD, "secret");
        d.sendCommand(IDOK, Notify::Clicked);
        // The refused OK leaves the dialog running, so Cancel has to end it.
        EXPECT_TRUE(d.isModalRunning());
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_EQ(boxes.count(), 1u);
    std::string stored;
    // No value at all was written, neither sealed nor readable.
    EXPECT_FALSE(readRegistryString(FtpUploadRegistryKey, "password", stored));
}

TEST(FTPUploadDlgTest, TheTrialUploadStoresAndRemovesBothFilesOnTheServer) {
    ::setenv("no_proxy", "*", 1);
    const fs::path root = zelvo::test::freshDir("ftp-root");
    zelvo::test::LocalServer server("ftp_server.py", {root.string()});
    // Each failing case differs from the first in one field: the picture's extension or the user.
    const struct {
        const char* user;
        const char* picture;
        const char* expectedCaption;
    } cases[] = {
        {"skipper", "chart.png", "Information"},
        {"skipper", "chart.jpg", "Error"},
        {"nobody", "chart.png", "Error"},
    };
    for (const auto& c : cases) {
        // New for each case, so the count of 1 below belongs to this upload alone.
        ScriptedMessageBoxes boxes;
        runWith([&](Dialog& d) {
            d.setItemText(D::IDC_SERVER, server.address());
            d.setItemText(D::IDC_USER, c.user);
            d.setItemText(D::IDC_PASSWORD, "secret");
            d.setItemText(D::IDC_FILE, c.picture);
            // Calls the handler directly while the fields are filled. The cast holds because
            // runWith() opens a D.
            static_cast<D&>(d).onTestClicked();
            d.sendCommand(IDCANCEL, Notify::Clicked);
        });
        // Has to stop the test on a mismatch, as the next line indexes the first box.
        ASSERT_EQ(boxes.count(), 1u) << c.user << " " << c.picture;
        EXPECT_EQ(boxes.boxes()[0].caption, c.expectedCaption) << boxes.boxes()[0].text;
        // The folder is the server's root. After a success it shows that the uploaded files were
        // removed again, after an error that none stayed behind.
        EXPECT_TRUE(fs::is_empty(root)) << "nothing left on the server";
    }
    // The test never changes the stored settings.
    std::string stored;
    EXPECT_FALSE(readRegistryString(FtpUploadRegistryKey, "server", stored));
}
