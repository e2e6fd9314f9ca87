// The start-up steps before the main frame: the disclaimer, the single-instance
// refusal, the keyboard-modified start and the pending settings snapshot.
#include "app/CZelvoCApp.h"

#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Settings/RegistrySnapshot.h"
#include "ZelvoDialog/PickDialogs.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace zelvo::platform;
using zelvo::test::programDir;

namespace {

// Tells which settings are live: every snapshot here carries its own marker text, so the value
// read back shows whether a restore took place and from which file.
std::string marker() {
    std::string value;
    readRegistryString(ProductRegistryKey, "marker", value);
    return value;
}

// A snapshot whose "marker" is the text; the live settings say "live".
void makeSnapshot(const char* file, const std::string& text) {
    // The order matters: the text must be in the store when it is saved, and "live" must replace
    // it afterwards, or a restore could not be told from no restore. A failed assertion leaves
    // only this helper; the calling test runs on.
    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, "marker", text));
    ASSERT_TRUE(Registry::saveRegistry(programDir() / file, true));
    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, "marker", "live"));
}

// Joins each box into "caption: text", so that one comparison of vectors checks the number, the
// order and the wording of the boxes.
std::vector<std::string> captions(const ScriptedMessageBoxes& boxes) {
    std::vector<std::string> all;
    for (const auto& box : boxes.boxes()) all.push_back(box.caption + ": " + box.text);
    return all;
}

} // namespace

TEST(StartupTest, PendingSnapshotAndKeyboardModifiedStarts) {
    const fs::path pending = programDir() / NewSettingsSnapshotFile;
    const fs::path factory = programDir() / FactorySettingsSnapshotFile;
    // += appends to the file name itself, where /= would name an entry below it.
    fs::path failed = pending;
    failed += ".failed";
    struct Case {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        bool corruptPending;
        bool withFactory;
        // Answers are for the boxes that ask; the notices get none. "Shift and Ctrl" expects three
        // boxes but scripts two answers, the first for the tracing question.
        std::vector<int> answers;
        std::vector<std::string> boxes;
        std::string marker;
        // True in the rows where the factory question gets a Yes, even with no factory file there:
        // the pending snapshot then stays in place.
        bool pendingLeft;
    };
    const Case cases[] = {
        {"plain start", Qt::NoModifier, false, true, {}, {"Success: Zelvo+ settings restored"}, "pending", false},
        {"a damaged snapshot", Qt::NoModifier, true, false, {}, {"Error: Failed restoring the Zelvo+ settings"},
         "live", false},
        {"Ctrl, Yes", Qt::ControlModifier, false, true, {IDYES},
         {"Restore Zelvo+: Do You want to restore Zelvo+ to the factory settings?",
          "Success: factory settings restored"},
         "factory", true},
        {"Ctrl, Yes, no factory file", Qt::ControlModifier, false, false, {IDYES},
         {"Restore Zelvo+: Do You want to restore Zelvo+ to the factory settings?"}, "live", true},
        {"Ctrl, No", Qt::ControlModifier, false, true, {IDNO},
         {"Restore Zelvo+: Do You want to restore Zelvo+ to the factory settings?",
          "Success: Zelvo+ settings restored"},
         "pending", false},
        {"Shift and Ctrl", Qt::ShiftModifier | Qt::ControlModifier, false, true, {IDNO, IDNO},
         {"Tracing: Enable Tracing?", "Restore Zelvo+: Do You want to restore Zelvo+ to the factory settings?",
          "Success: Zelvo+ settings restored"},
         "pending", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file left by the row before would change the outcome of this one. Removing a file that
        // does not exist is no error.
        for (const fs::path& file : {pending, factory, failed}) fs::remove(file);
        // Made even for rows that want no factory file, since it also resets the marker to "live":
        // the damaged row writes its pending file by hand and relies on that.
        makeSnapshot(FactorySettingsSnapshotFile, "factory");
        if (!c.withFactory) fs::remove(factory);
        if (c.corruptPending)
            std::ofstream(pending) << "no snapshot at all";
        else
            makeSnapshot(NewSettingsSnapshotFile, "pending");

        ScriptedMessageBoxes boxes;
        for (int answer : c.answers) boxes.push(answer);
        CZelvoCApp app(false);
        app.applyPendingSettingsFile(c.modifiers);

        EXPECT_EQ(captions(boxes), c.boxes);
        EXPECT_EQ(marker(), c.marker);
        EXPECT_EQ(fs::exists(pending), c.pendingLeft);
        EXPECT_EQ(fs::exists(failed), c.corruptPending);  // kept aside, never lost
        EXPECT_EQ(fs::exists(factory), c.withFactory);     // the factory file is never consumed
    }
}

// The program folder setting names a folder, however it ends: the snapshot
// chosen in it is applied at the next start.
TEST(StartupTest, APendingSnapshotIsAppliedWhateverSeparatorTheFolderSettingEndsWith) {
    // Stripped of its slashes first, so that the three settings differ only in their ending:
    // "/a/b/" gives "/a/b", "/a/b/" and "/a/b\".
    std::string folder = programDir().string();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    for (const std::string& setting : {folder, folder + "/", folder + "\\"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(setSystemPath(setting));
        makeSnapshot(NewSettingsSnapshotFile, "pending");
        ScriptedMessageBoxes boxes;
        CZelvoCApp app(false);
        app.applyPendingSettingsFile(Qt::NoModifier);
        EXPECT_EQ(captions(boxes), std::vector<std::string>{"Success: Zelvo+ settings restored"});
        EXPECT_EQ(marker(), "pending");
        EXPECT_FALSE(fs::exists(programDir() / NewSettingsSnapshotFile));
    }
}

TEST(StartupTest, ShiftAndYesSwitchesTracingOn) {
    // The flag is static and outlives the test: cleared here so that the check below proves this
    // call set it, and cleared again at the end for the tests that follow.
    Logger::setTraceEnabled(false);
    ScriptedMessageBoxes boxes{IDYES};
    CZelvoCApp app(false);
    app.applyPendingSettingsFile(Qt::ShiftModifier);
    EXPECT_TRUE(Logger::isTraceEnabled());
    // Must hold before the first box is read. A pending snapshot in the program folder would add
    // its own box and break the count.
    ASSERT_EQ(boxes.count(), 1u);
    // With MB_DEFBUTTON2 the default button is No, so a bare Enter does not turn tracing on.
    EXPECT_EQ(boxes.boxes()[0].type, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL));
    Logger::setTraceEnabled(false);
}

TEST(StartupTest, ASecondInstanceShowsTheDisclaimerAndItsMessageAndTouchesNoSetting) {
    struct Case {
        const char* what;
        // False leaves the value unwritten. That row must come first, because the later rows write
        // the value and nothing here removes it again.
        bool setSkip;
        int skip;
        std::size_t disclaimers;
    };
    const Case cases[] = {{"missing", false, 0, 1}, {"0", true, 0, 1}, {"1", true, 1, 0}, {"7", true, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("SkipAnoyingQuestion ") + c.what);
        // Gives the refused start something to consume: an ordinary start would apply this file,
        // so finding it and the "live" marker afterwards shows that nothing was touched.
        makeSnapshot(NewSettingsSnapshotFile, "pending");
        if (c.setSkip) {
            ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", c.skip));
        }
        // Filled by the callback while initInstance runs the dialog, so it is declared outside and
        // captured by reference.
        std::string disclaimer;
        ScriptedDialogs dialogs;
        if (c.disclaimers)
            dialogs.push(MultiLineEditDialog::IDD, [&](Dialog& d) {
                disclaimer = d.caption() + "|" + d.itemText(MultiLineEditDialog::IDC_PROMPT);
                // Cancelling the disclaimer does not cut the start short: the second instance
                // message is still expected after it.
                d.endDialog(IDCANCEL);
            });
        ScriptedMessageBoxes boxes;

        CZelvoCApp app(true);
        EXPECT_FALSE(app.initInstance());
        EXPECT_EQ(app.exitCode(), 1);

        EXPECT_EQ(dialogs.runs().size(), c.disclaimers);
        if (c.disclaimers) {
            EXPECT_EQ(disclaimer, std::string(DisclaimerCaption) + "|" + DisclaimerLabel);
        }
        EXPECT_EQ(captions(boxes), std::vector<std::string>{std::string("Error: ") + SecondInstanceMessage});
        EXPECT_TRUE(fs::exists(programDir() / NewSettingsSnapshotFile));
        EXPECT_EQ(marker(), "live");
        std::string version;
        // The read must fail: a refused start leaves no version in the settings.
        EXPECT_FALSE(readVersionFromRegistry(version));
        EXPECT_EQ(app.getMainFrame(), nullptr);
        // The refused start leaves the file behind, and a later start in this folder would apply
        // it.
        fs::remove(programDir() / NewSettingsSnapshotFile);
    }
}

TEST(StartupTest, AFailureDuringStartUpEndsItWithANonZeroExitCode) {
    struct Case {
        const char* what;
        // Called in place of a scripted answer; by throwing, it makes the failure come out of the
        // message box call in the middle of the start.
        std::function<int(const RecordedMessageBox&)> responder;
    };
    const Case cases[] = {
        {"the program's exception",
         [](const RecordedMessageBox&) -> int {
             throw ZelvoCException("CZelvoCApp.cpp", "CZelvoCApp::InitInstance", 1, "settings store gone");
         }},
        {"any other exception", [](const RecordedMessageBox&) -> int { throw std::runtime_error("out of memory"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A nonzero value skips the disclaimer, for which no dialog is scripted here.
        ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
        // The box that reports the restored snapshot is where this start fails.
        makeSnapshot(NewSettingsSnapshotFile, "pending");
        ScriptedMessageBoxes boxes;
        boxes.setResponder(c.responder);

        CZelvoCApp app(false);
        // The exception has to be caught inside initInstance and turned into false; one that
        // escaped would fail the test.
        EXPECT_FALSE(app.initInstance());
        EXPECT_NE(app.exitCode(), 0);
        EXPECT_EQ(app.getMainFrame(), nullptr);
        EXPECT_EQ(app.getKernel(), nullptr);
    }
}
