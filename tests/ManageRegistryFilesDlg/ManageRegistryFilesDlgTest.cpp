/*
 * Runs the settings-snapshot dialog inside its modal loop and checks the files and registry values
 * it leaves behind. Tests put snapshot files in the program folder, open a TestDialog through the
 * fixture's run and script beforehand what happens inside: one action for the dialog itself, then
 * one answer for each input dialog it opens, in that order. Message boxes are recorded, so a test
 * can check their number and text. The folder and the registry outlive a single test, which is why
 * SetUp clears the snapshots and the product key first.
 */
#include "ManageRegistryFilesDlg/ManageRegistryFilesDlg.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Settings/RegistrySnapshot.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "Exceptions/LogFileTestSupport.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;
using namespace zelvo::platform;

namespace {

// The one-value input dialog: prompt 1074, edit field 1075.
constexpr int InputDialogId = 198;
constexpr int InputPrompt = 1074;
constexpr int InputEdit = 1075;

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails without a separate check for existence.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the keyboard query with a flag, so a test decides when Ctrl and Shift count as held.
class TestDialog : public ManageRegistryFilesDlg {
public:
    bool keysHeld = false;

protected:
    bool controlAndShiftHeld() const override { return keysHeld; }
};

// Returns the names in the order of the list box, so comparing the result with a vector checks the
// sorting as well as the content.
std::vector<std::string> listed(Dialog& dialog) {
    std::vector<std::string> names;
    QWidget* list = dialog.item(ManageRegistryFilesDlg::IDC_FILE_LIST);
    for (int i = 0; i < lists::count(list); ++i) names.push_back(lists::itemText(list, i));
    return names;
}

// ASSERT_TRUE leaves only this helper when the name is not listed. The calling action goes on,
// with the failure already recorded.
void select(Dialog& dialog, const std::string& name) {
    QWidget* list = dialog.item(ManageRegistryFilesDlg::IDC_FILE_LIST);
    ASSERT_TRUE(lists::setCurSel(list, lists::findStringExact(list, -1, name))) << name;
}

// An input dialog answer: the text entered, then OK (or Cancel when text is null).
ScriptedDialogs::Action answer(const char* text, std::string* shownValue = nullptr) {
    // The lambda keeps the bare pointers and runs later, inside the modal loop, so the text and
    // the string behind shownValue must live until the dialog has closed. String literals and
    // locals of the test do.
    return [text, shownValue](Dialog& input) {
        // Read before the new text goes in, so it is the value the dialog itself offered.
        if (shownValue) *shownValue = input.itemText(InputEdit);
        if (!text) {
            input.sendCommand(IDCANCEL, Notify::Clicked);
            return;
        }
        input.setItemText(InputEdit, text);
        input.sendCommand(IDOK, Notify::Clicked);
    };
}

// Every test starts from a folder without snapshots and with port 3 stored under "GPS 1". Tests
// that save, restore or apply settings compare against that port.
class ManageRegistryFilesDlgTest : public testing::Test {
protected:
    void SetUp() override {
        getSystemPath(m_systemPathText);
        m_system = m_systemPathText;
        // By the end of the name, in any case, as the dialog lists them: a
        // snapshot named only ".zrg" has no extension in the library's sense.
        for (const auto& entry : fs::directory_iterator(m_system)) {
            std::string name = entry.path().filename().string();
            // The unsigned char parameter matters: tolower is undefined for the negative values
            // that a plain char can give for bytes above 127.
            std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
            // Tests also create folders with these endings, such as folder.zrg, and remove_all
            // takes a folder together with whatever it holds.
            if (name.ends_with(".zrg") || name.ends_with(".urg")) fs::remove_all(entry.path());
        }
        SettingsStore::instance().deleteKey(ProductRegistryKey);
        ASSERT_TRUE(writeRegistryInt(std::string(ProductRegistryKey) + "GPS 1", "port", 3));
        // The dialog's texts, from the table of the program folder: the table
        // is read once a process, and a case before may have pointed the
        // program folder elsewhere when it was.
        LanguageManager::getInstance();
        LanguageManager::loadStringTable();
    }

    // Runs the dialog with the action inside its modal loop; further actions
    // answer the dialogs it opens, in order.
    int run(TestDialog& dialog, std::function<void(TestDialog&)> action,
            std::vector<ScriptedDialogs::Action> nested = {}) {
        // Declared before doModal and alive until run returns, because the scripted actions refer
        // to this function's parameters and are called from within the modal loop.
        ScriptedDialogs script;
        // The script hands over a plain Dialog. The wrapper ignores it and passes the TestDialog,
        // so that actions can set keysHeld and call the button handlers directly.
        script.push(ManageRegistryFilesDlg::IDD, [&](Dialog&) { action(dialog); });
        for (auto& n : nested) script.push(InputDialogId, std::move(n));
        const int result = dialog.doModal();
        // An answer left over means that the dialog asked less often than the test expects. This
        // is how tests prove that a refused entry was really asked for again.
        EXPECT_EQ(script.pending(), 0u) << "every scripted answer was used";
        for (const auto& r : script.runs()) EXPECT_FALSE(r.timedOut);
        return result;
    }

    // Chooses the snapshot and applies it (`before` runs just before the
    // click), which fails: the error box says so and the dialog stays open.
    void expectApplyRefused(const std::string& name, const std::function<void()>& before = {}) {
        ScriptedMessageBoxes boxes;
        TestDialog dialog;
        // The order matters: the file is chosen from the list while it is still as listed, then
        // `before` may change it, and only then does Apply look at it.
        const int result = run(dialog, [&](TestDialog& d) {
            select(d, name);
            if (before) before();
            d.OnBnClickedOk();
            // Checked before Cancel is sent, since the dialog must still be open after the failed
            // Apply. The IDCANCEL result below confirms that it was Cancel that closed it.
            EXPECT_TRUE(d.isModalRunning());
            d.sendCommand(IDCANCEL, Notify::Clicked);
        });
        EXPECT_EQ(result, IDCANCEL);
        // The recorder is local to this helper, so the count covers this one attempt even when a
        // test calls the helper in a loop.
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "The settings file could not be made ready for the next start.");
        EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    }

    std::string m_systemPathText;
    fs::path m_system;
};

} // namespace

TEST_F(ManageRegistryFilesDlgTest, ListsTheNamedSnapshotsWithTheLanguageTexts) {
    std::ofstream(m_system / "b.zrg") << "b";
    std::ofstream(m_system / "A.zrg") << "a";
    std::ofstream(m_system / "c.txt") << "c";
    // A folder with the right ending must be left out of the list, just as c.txt with its other
    // ending is.
    fs::create_directories(m_system / "folder.zrg");

    TestDialog dialog;
    const int result = run(dialog, [](TestDialog& d) {
        // The files were created as b, then A, so this order comes from sorting. The names appear
        // without their extension.
        EXPECT_EQ(listed(d), (std::vector<std::string>{"A", "b"}));
        EXPECT_EQ(d.caption(), "Manage Settings");
        EXPECT_EQ(d.itemText(IDOK), "Apply");
        EXPECT_EQ(d.itemText(ManageRegistryFilesDlg::IDC_NEW), "New");
        EXPECT_EQ(d.itemText(ManageRegistryFilesDlg::IDC_DELETE), "Delete");
        EXPECT_EQ(d.itemText(IDCANCEL), "Cancel");

        // Apply and Delete follow the selection at the idle update.
        d.kickIdle();
        EXPECT_FALSE(d.isItemEnabled(IDOK));
        EXPECT_FALSE(d.isItemEnabled(ManageRegistryFilesDlg::IDC_DELETE));
        // OK with nothing selected does nothing.
        d.OnBnClickedOk();
        EXPECT_TRUE(d.isModalRunning());
        select(d, "b");
        d.kickIdle();
        EXPECT_TRUE(d.isItemEnabled(IDOK));
        EXPECT_TRUE(d.isItemEnabled(ManageRegistryFilesDlg::IDC_DELETE));
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Closing with Cancel must not make anything ready for the next start, even though a snapshot
    // was selected at that moment.
    EXPECT_FALSE(fs::exists(m_system / NewSettingsSnapshotFile));
}

TEST_F(ManageRegistryFilesDlgTest, ApplyingCopiesTheChoiceForTheNextStart) {
    std::ofstream(m_system / "harbour.zrg") << "harbour settings";
    std::ofstream(m_system / "offshore.zrg") << "offshore settings";
    // A new dialog for each choice. In the second round the target file already exists and has to
    // be replaced, not refused.
    for (const char* name : {"harbour", "offshore"}) {
        TestDialog dialog;
        const int result = run(dialog, [name](TestDialog& d) {
            select(d, name);
            d.sendCommand(IDOK, Notify::Clicked);
        });
        EXPECT_EQ(result, IDOK);
    }
    // The second choice before a restart is the one that counts.
    EXPECT_EQ(readText(m_system / NewSettingsSnapshotFile), "offshore settings");
    int port = 0;
    ASSERT_TRUE(readRegistryInt(std::string(ProductRegistryKey) + "GPS 1", "port", port));
    EXPECT_EQ(port, 3) << "the settings change only at the next start";
}

TEST_F(ManageRegistryFilesDlgTest, ApplyThatCannotBeCopiedSaysSoAndStaysOpen) {
    std::ofstream(m_system / "harbour.zrg") << "harbour settings";
    // Puts a folder that is not empty where the copy should go, so a file can neither be written
    // over it nor take its place after a simple remove.
    fs::create_directories(m_system / NewSettingsSnapshotFile / "blocked");
    expectApplyRefused("harbour");
}

// A listed snapshot larger than any, or a named pipe put in its place once it
// was listed, is refused at once with the error box and a log line: nothing
// is made ready for the next start.
TEST_F(ManageRegistryFilesDlgTest, ApplyOfWhatCannotBeASnapshotSaysSo) {
    using namespace zelvo::test;
    // One byte above the limit, the smallest size that must be refused.
    makeSparseFile(m_system / "huge.zrg", ManageRegistryFilesDlg::MaxSnapshotFileBytes + 1, "SQLite format 3");
    std::ofstream(m_system / "pipe.zrg") << "harbour settings";
    // Left empty at first, because the pipe may replace the ordinary file only after the dialog
    // has listed it. It is declared outside the loop so that it can still be asked about its
    // reader afterwards.
    std::optional<FifoWithLateWriter> fifo;
    // Starts measuring before the first refusal, so the bound at the end covers both files and
    // fails if the huge one is read into memory whole.
    const PeakMemoryGrowth memory;
    for (const char* name : {"huge", "pipe"}) {
        SCOPED_TRACE(name);
        startLogCapture();
        expectApplyRefused(name, [&] {
            if (std::string(name) == "pipe") fifo.emplace(m_system / "pipe.zrg");
        });
        EXPECT_FALSE(fs::exists(m_system / NewSettingsSnapshotFile));
        const std::string bound = std::to_string(ManageRegistryFilesDlg::MaxSnapshotFileBytes);
        const std::string problem =
            std::string(name) == "pipe" ? "not a regular file" : "larger than " + bound + " bytes";
        EXPECT_NE(readLogFile().find(std::string(name) + ".zrg is " + problem + ", it is not applied"),
                  std::string::npos);
    }
    ASSERT_TRUE(fifo.has_value());
    // Opening a pipe for reading can block until a writer comes. This checks that the dialog was
    // not held up in that way.
    EXPECT_FALSE(fifo->readerWaited());
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}

TEST_F(ManageRegistryFilesDlgTest, NewSavesTheCurrentSettingsUnderTheEnteredName) {
    TestDialog dialog;
    run(
        dialog,
        [](TestDialog& d) {
            // Returns only after the nested input dialog has closed, so the new name can be
            // checked in the list on the next line.
            d.OnBnClickedNew();
            EXPECT_EQ(listed(d), (std::vector<std::string>{"harbour"}));
            d.OnBnClickedNew();  // an empty name is a name too
            d.sendCommand(IDCANCEL, Notify::Clicked);
        },
        {answer("harbour"), answer("")});

    ASSERT_TRUE(fs::exists(m_system / "harbour.zrg"));
    // An empty name leaves just the extension, so the file is called ".zrg".
    EXPECT_TRUE(fs::exists(m_system / ".zrg"));
    // Changes the port after the save. Reading 3 again after the restore then proves that the
    // value came from the file and was not simply still there.
    ASSERT_TRUE(writeRegistryInt(std::string(ProductRegistryKey) + "GPS 1", "port", 8));
    ASSERT_TRUE(Registry::restoreRegistry(m_system / "harbour.zrg"));
    int port = 0;
    ASSERT_TRUE(readRegistryInt(std::string(ProductRegistryKey) + "GPS 1", "port", port));
    EXPECT_EQ(port, 3);
}

TEST_F(ManageRegistryFilesDlgTest, NewWithATakenOrUnfitNameAsksAgain) {
    std::ofstream(m_system / "harbour.zrg") << "older";
    ScriptedMessageBoxes boxes;
    std::string shownSecond, shownThird;
    TestDialog dialog;
    run(
        dialog,
        [](TestDialog& d) {
            // One click leads to three input dialogs: the taken name and the name with a slash
            // each bring an error box and a new question, and Cancel ends the round.
            d.OnBnClickedNew();
            d.sendCommand(IDCANCEL, Notify::Clicked);
        },
        {answer("harbour"), answer("../outside", &shownSecond), answer(nullptr, &shownThird)});

    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "A settings file of that name already exists. Choose another name.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    // The type also carries the button flags, so the icon bits are masked out before the
    // comparison.
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(boxes.boxes()[1].text, "The name may not contain / or \\.");
    EXPECT_EQ(shownSecond, "harbour") << "the name is kept for the next try";
    EXPECT_EQ(shownThird, "../outside");
    EXPECT_EQ(readText(m_system / "harbour.zrg"), "older");
    // Joined to the program folder unchecked, "../outside" would have put the file into the parent
    // folder.
    EXPECT_FALSE(fs::exists(m_system.parent_path() / "outside.zrg"));
}

TEST_F(ManageRegistryFilesDlgTest, SaveThatFailsIsReported) {
    fs::create_directories(m_system / "blocked.zrg");  // a folder: no file of that name exists
    ScriptedMessageBoxes boxes;
    TestDialog dialog;
    run(
        dialog,
        [](TestDialog& d) {
            d.OnBnClickedNew();
            d.sendCommand(IDCANCEL, Notify::Clicked);
        },
        {answer("blocked")});
    // One scripted answer is enough here: unlike a taken or unfit name, a failed save shows its
    // box and does not ask for another name.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The settings could not be saved to the file.");
}

TEST_F(ManageRegistryFilesDlgTest, DeleteRemovesTheSnapshotAtOnce) {
    std::ofstream(m_system / "A.zrg") << "a";
    std::ofstream(m_system / "b.zrg") << "b";
    ScriptedMessageBoxes boxes;
    TestDialog dialog;
    run(dialog, [](TestDialog& d) {
        d.OnBnClickedDelete();  // nothing selected: nothing happens
        EXPECT_EQ(listed(d).size(), 2u);
        select(d, "A");
        d.sendCommand(ManageRegistryFilesDlg::IDC_DELETE, Notify::Clicked);
        EXPECT_EQ(listed(d), (std::vector<std::string>{"b"}));
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_FALSE(fs::exists(m_system / "A.zrg"));
    EXPECT_TRUE(fs::exists(m_system / "b.zrg"));
    // No box at all means that Delete works without asking for confirmation.
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ManageRegistryFilesDlgTest, FactorySettingsNeedTheAccessCode) {
    ScriptedMessageBoxes boxes;
    std::string title, prompt, value;
    bool masked = false;
    // Notes what the first password dialog shows before anything is typed, then passes on to an
    // ordinary answer, so the same dialog is both inspected and used.
    auto inspect = [&](Dialog& input) {
        title = input.caption();
        prompt = input.itemText(InputPrompt);
        value = input.itemText(InputEdit);
        // If the field is not a QLineEdit, itemAs gives null, masked stays false and the check
        // below fails.
        if (auto* edit = input.itemAs<QLineEdit>(InputEdit)) masked = edit->echoMode() == QLineEdit::Password;
        answer("quirlpodx")(input);
    };
    auto holdKeys = [](TestDialog& d) {
        // The keys count as held for this one idle update, and the question for the code is raised
        // from within it. They are released before Cancel so that a later idle update does not ask
        // again.
        d.keysHeld = true;
        d.kickIdle();
        d.keysHeld = false;
        d.sendCommand(IDCANCEL, Notify::Clicked);
    };

    // A ninth character, another case or nothing: asked again; Cancel ends it.
    TestDialog refused;
    // Four answers for a single key press: three wrong entries, each followed by a new question
    // without any message box, then Cancel.
    run(refused, holdKeys, {inspect, answer("QUIRLPOD"), answer(""), answer(nullptr)});
    EXPECT_EQ(title, "Zelvo+ Factory Settings");
    EXPECT_EQ(prompt, "Password:");
    EXPECT_EQ(value, "xxxxxxxxxxxxx");
    EXPECT_TRUE(masked);
    EXPECT_FALSE(fs::exists(m_system / FactorySettingsSnapshotFile));
    EXPECT_EQ(boxes.count(), 0u);

    // The right code makes the file, and makes it anew when it exists.
    for (int round = 0; round < 2; ++round) {
        TestDialog accepted;
        run(accepted, holdKeys, {answer("quirlpod")});
        ASSERT_TRUE(fs::exists(m_system / FactorySettingsSnapshotFile));
        // The recorder lives through both rounds, so the count is 1 after the first and 2 after
        // the second.
        ASSERT_EQ(boxes.count(), static_cast<std::size_t>(round + 1));
        EXPECT_EQ(boxes.boxes().back().text, "A new Zelvo+ factory settings file has been made.");
        // Changes the port after each save. Round 0 saves 3 and then sets 4, round 1 saves 4 and
        // then sets 5, so restoring the file must give 4. A 3 would mean that the second round had
        // kept the old file.
        ASSERT_TRUE(writeRegistryInt(std::string(ProductRegistryKey) + "GPS 1", "port", 4 + round));
    }
    ASSERT_TRUE(Registry::restoreRegistry(m_system / FactorySettingsSnapshotFile));
    int port = 0;
    ASSERT_TRUE(readRegistryInt(std::string(ProductRegistryKey) + "GPS 1", "port", port));
    EXPECT_EQ(port, 4) << "the second file holds the settings of its time";

    // The code is a setting.
    ASSERT_TRUE(writeRegistryString(std::string(ProductRegistryKey) + ManageRegistryFilesDlg::SettingsKey,
                                    ManageRegistryFilesDlg::FactoryAccessCodeValue, "harbourmaster"));
    // Removed so that its existence at the end shows that the configured code made it.
    fs::remove(m_system / FactorySettingsSnapshotFile);
    TestDialog configured;
    // Both answers must be used up, so the built-in code has to be refused once another is
    // configured.
    run(configured, holdKeys, {answer("quirlpod"), answer("harbourmaster")});
    EXPECT_TRUE(fs::exists(m_system / FactorySettingsSnapshotFile));
}

// Needs a file system that tells case apart, since Harbour.ZRG and harbour.zrg must exist side by
// side.
TEST_F(ManageRegistryFilesDlgTest, SnapshotsWhoseExtensionDiffersInCaseAreAppliedAndDeletedLikeTheOthers) {
    std::ofstream(m_system / "Harbour.ZRG") << "harbour settings";
    std::ofstream(m_system / "offshore.Zrg") << "offshore settings";
    // Same name, another case: a file of its own, never mistaken for the other.
    std::ofstream(m_system / "harbour.zrg") << "small harbour settings";
    TestDialog dialog;
    const int result = run(dialog, [](TestDialog& d) {
        EXPECT_EQ(listed(d), (std::vector<std::string>{"Harbour", "harbour", "offshore"}));
        // The list shows only "offshore", so the dialog must remember the real file name. Adding
        // ".zrg" to the listed name would miss offshore.Zrg.
        select(d, "offshore");
        d.sendCommand(ManageRegistryFilesDlg::IDC_DELETE, Notify::Clicked);
        EXPECT_EQ(listed(d), (std::vector<std::string>{"Harbour", "harbour"}));
        select(d, "Harbour");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(fs::exists(m_system / "offshore.Zrg"));
    // The two harbour files differ in content, which shows that the chosen one was copied and not
    // its namesake.
    EXPECT_EQ(readText(m_system / NewSettingsSnapshotFile), "harbour settings");
    EXPECT_EQ(readText(m_system / "harbour.zrg"), "small harbour settings");
}

TEST_F(ManageRegistryFilesDlgTest, NewDoesNotOverwriteASnapshotWhoseExtensionDiffersInCase) {
    // The file system would treat harbour.zrg as free beside this file, so the check for a taken
    // name has to ignore the case of the extension.
    std::ofstream(m_system / "harbour.ZRG") << "older";
    ScriptedMessageBoxes boxes;
    TestDialog dialog;
    run(
        dialog,
        [](TestDialog& d) {
            d.OnBnClickedNew();
            d.sendCommand(IDCANCEL, Notify::Clicked);
        },
        {answer("harbour"), answer(nullptr)});
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "A settings file of that name already exists. Choose another name.");
    EXPECT_EQ(readText(m_system / "harbour.ZRG"), "older");
    EXPECT_FALSE(fs::exists(m_system / "harbour.zrg"));
}

// The setting of the program folder is a folder, with or without its closing
// separator: what the dialog lists, applies and deletes lies in that folder.
TEST_F(ManageRegistryFilesDlgTest, ASystemFolderSettingWithoutAClosingSeparatorStillWorks) {
    // Strips every closing separator, so that the loop below tests exactly two spellings: none,
    // and one backslash.
    std::string folder = m_systemPathText;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    for (const std::string& setting : {folder, folder + "\\"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(setSystemPath(setting));
        // Clears the result of the round before, so each spelling has to produce the file by
        // itself.
        fs::remove(m_system / NewSettingsSnapshotFile);
        std::ofstream(m_system / "harbour.zrg") << "harbour settings";
        std::ofstream(m_system / "offshore.zrg") << "offshore settings";
        TestDialog dialog;
        const int result = run(dialog, [](TestDialog& d) {
            EXPECT_EQ(listed(d), (std::vector<std::string>{"harbour", "offshore"}));
            select(d, "offshore");
            d.sendCommand(ManageRegistryFilesDlg::IDC_DELETE, Notify::Clicked);
            select(d, "harbour");
            d.sendCommand(IDOK, Notify::Clicked);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_FALSE(fs::exists(m_system / "offshore.zrg"));
        EXPECT_EQ(readText(m_system / NewSettingsSnapshotFile), "harbour settings");
        // Gluing the file name straight onto a folder without a separator would create a file
        // beside the folder whose name starts with the folder's name.
        EXPECT_FALSE(fs::exists(folder + NewSettingsSnapshotFile));
    }
}
