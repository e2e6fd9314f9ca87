#include "updater/UpdateDialog.h"

#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateServerFixture.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "updater/AboutDialog.h"
#include "updater/UpdaterApp.h"
#include "updater/UpdaterPictures.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace zelvo::test;
using zelvo::platform::RecordedMessageBox;
using zelvo::platform::ScriptedMessageBoxes;

namespace {

class UpdateDialogTest : public testing::Test {
protected:
    void SetUp() override {
        registerUpdaterPictures();
        m_program = freshDir("program");
        m_key.installAsTrustedKey(m_program);
        setUpdateSettings(m_program, "http://127.0.0.1:1");
    }

    // Runs the dialog to its end; the boxes are answered by their default
    // buttons unless the responder says otherwise.
    int run(const std::string& commandLine, ScriptedMessageBoxes::Responder responder = nullptr) {
        m_boxes.clear();
        ScriptedMessageBoxes script;
        if (responder) script.setResponder(std::move(responder));
        UpdateDialog dialog(commandLine);
        if (m_beforeRun) m_beforeRun(dialog);
        dialog.doModal();
        m_boxes = script.boxes();
        m_remoteFolder = dialog.remoteFolder();
        m_availableBuild = dialog.availableBuild();
        return dialog.exitCode();
    }

    std::vector<std::string> captions() const {
        std::vector<std::string> list;
        for (const auto& box : m_boxes) list.push_back(box.caption);
        return list;
    }

    fs::path m_program;
    TestSigningKey m_key;
    std::vector<RecordedMessageBox> m_boxes;
    std::string m_remoteFolder;
    int m_availableBuild = -1;
    std::function<void(UpdateDialog&)> m_beforeRun;
};

} // namespace

TEST_F(UpdateDialogTest, CommandLineNotTwoNumbersIsFatal) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "invalid number of parameters, version and release expected"},
        {"3  4", "invalid number of parameters, version and release expected"},
        {"3 x", "both parameters must be numeric, version and release"},
    };
    for (const auto& [line, text] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), UpdaterExitFailed);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].caption, "fatal error");
        EXPECT_EQ(m_boxes[0].text, text);
        EXPECT_EQ(m_boxes[0].type & MB_ICONERROR, MB_ICONERROR);
    }
}

TEST_F(UpdateDialogTest, InstalledVersionText) {
    struct Case {
        const char* text;  // null: none stored
        bool readable;
    };
    const Case cases[] = {
        {nullptr, false},
        {"Zelvo+ V3-R4-B1 CM93e2", false},  // three numbers, but no " - " before the type
        {"Zelvo+ V3-R4 - CM93e2", false},
        {"Zelvo+ V3-R4-B1 -  CM93e2 NT-MAX ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "none");
        if (c.text) ASSERT_TRUE(writeRegistryString(ProductRegistryKey, "version", c.text));
        else zelvo::platform::SettingsStore::instance().deleteValue(ProductRegistryKey, "version");
        const int exitCode = run("3 4");
        if (c.readable) {
            // Read: on to the server, which this test has none of.
            EXPECT_EQ(m_remoteFolder, "/autoupdatev3r4/CM93e2 NT-MAX/");
            EXPECT_EQ(captions(), (std::vector<std::string>{"Error"}));
            EXPECT_EQ(exitCode, UpdaterExitFailed);
        } else {
            EXPECT_EQ(captions(), (std::vector<std::string>{"Error", "No updates"}));
            EXPECT_EQ(m_boxes[0].text, "Failed getting this machines Zelvo+ version info");
            EXPECT_EQ(m_boxes[1].text, "There's no new updates available at this time");
            EXPECT_EQ(exitCode, UpdaterExitFailed);
        }
    }
}

TEST_F(UpdateDialogTest, DowngradesAreConfirmed) {
    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, "version", "Zelvo+ V3-R2-B9 - CM93e2 NT-MAX"));
    struct Case {
        const char* line;
        const char* warning;  // empty: none asked
        const char* folder;
    };
    const Case cases[] = {
        {"3 1",
         "Warning: current release is: 2, trying to download release: 1\nDo you really want to download this release?",
         "/autoupdatev3r1/CM93e2 NT-MAX/"},
        {"2 9",
         "Warning: current version is: 3, trying to download version: 2\nDo you really want to download this version?",
         "/autoupdatev2r9/CM93e2 NT-MAX/"},
        {"3 3", "", "/autoupdatev3r3/CM93e2 NT-MAX/"},
        // The installed version plays no part in the folder.
        {"4 1", "", "/autoupdatev4r1/CM93e2 NT-MAX/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const bool asked = *c.warning != '\0';
        // The default answer (No) ends the updater before any download.
        EXPECT_EQ(run(c.line), asked ? UpdaterExitStopped : UpdaterExitFailed);
        if (asked) {
            ASSERT_EQ(captions(), (std::vector<std::string>{"DOWNGRADE WARNING"}));
            EXPECT_EQ(m_boxes[0].text, c.warning);
            EXPECT_EQ(m_boxes[0].type & (MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING),
                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING);
            // Yes goes on to the server.
            run(c.line, [](const RecordedMessageBox& box) {
                return box.caption == "DOWNGRADE WARNING" ? IDYES : zelvo::platform::defaultButton(box.type);
            });
            EXPECT_EQ(captions(), (std::vector<std::string>{"DOWNGRADE WARNING", "Error"}));
        } else {
            EXPECT_EQ(captions(), (std::vector<std::string>{"Error"}));
        }
        EXPECT_EQ(m_remoteFolder, c.folder);
    }
}

TEST_F(UpdateDialogTest, WithoutAnUpdateServerNothingIsAsked) {
    zelvo::platform::SettingsStore::instance().deleteValue(ProductRegistryKey, UpdateServerValueName);
    EXPECT_EQ(run("3 4"), UpdaterExitFailed);
    ASSERT_EQ(captions(), (std::vector<std::string>{"Error"}));
    EXPECT_EQ(m_boxes[0].text.rfind("Errors occurred, not possible to update.\r\n", 0), 0u) << m_boxes[0].text;
    EXPECT_NE(m_boxes[0].text.find("no update server is set"), std::string::npos) << m_boxes[0].text;
}

TEST_F(UpdateDialogTest, BuildListIsReadAsThePlotterReadsIt) {
    UpdateServerRoot server;
    setUpdateSettings(m_program, server.settingValue());
    const std::string buildList = updateTypeFolder(3, 4, installedTypeFolderName()) + "builds.txt";

    // Installed build 1: a list of 1 alone offers nothing.
    server.put(buildList, "0,1\n");
    EXPECT_EQ(run("3 4"), UpdaterExitDone);
    EXPECT_EQ(captions(), (std::vector<std::string>{"No updates"}));

    // The line end after the last build does not hide it; its file list is asked for.
    server.put(buildList, "1,7\n");
    EXPECT_EQ(run("3 4"), UpdaterExitFailed);
    EXPECT_EQ(m_availableBuild, 7);
    ASSERT_EQ(captions(), (std::vector<std::string>{"Error"}));
    EXPECT_NE(m_boxes[0].text.find("invalid status code (404) for file: " + fileListRequestOf(3, 4, 7)),
              std::string::npos)
        << m_boxes[0].text;

    // A list the server does not have is an error, not "no update".
    server.remove(buildList);
    EXPECT_EQ(run("3 4"), UpdaterExitFailed);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Error"}));
}

TEST_F(UpdateDialogTest, CancelAsksFirst) {
    UpdateServerRoot server;
    setUpdateSettings(m_program, server.settingValue());
    server.put(updateTypeFolder(3, 4, installedTypeFolderName()) + "builds.txt", "1");
    m_beforeRun = [](UpdateDialog& dialog) {
        QTimer::singleShot(0, [&dialog] { dialog.sendCommand(IDCANCEL, zelvo::platform::Notify::Clicked); });
    };
    // No goes on (to "no update" here); Yes ends.
    EXPECT_EQ(run("3 4"), UpdaterExitDone);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Cancel update", "No updates"}));
    EXPECT_EQ(m_boxes[0].text, "Do you want to cancel updating Zelvo+?");
    EXPECT_EQ(run("3 4", [](const RecordedMessageBox&) { return IDYES; }), UpdaterExitStopped);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Cancel update"}));
}

// A server that never answers, or keeps the answer coming a header line at a
// time, holds up neither the window nor its Cancel: the download runs beside it.
TEST_F(UpdateDialogTest, CancelEndsADownloadFromAServerThatStallsOrTrickles) {
    UpdateServerRoot server;
    for (const char* mode : {"stall", "tricklehead"}) {
        SCOPED_TRACE(mode);
        setUpdateSettings(m_program, server.settingValue() + "/" + mode);
        int downloadSteps = 0;
        std::unique_ptr<QTimer> watch;
        m_beforeRun = [&](UpdateDialog& dialog) {
            watch = std::make_unique<QTimer>();
            QObject::connect(watch.get(), &QTimer::timeout, [&] {
                // The window's event loop goes on while the server keeps it waiting.
                if (++downloadSteps == 4) {
                    watch->stop();
                    dialog.sendCommand(IDCANCEL, zelvo::platform::Notify::Clicked);
                }
            });
            watch->start(250);
        };
        EXPECT_EQ(run("3 4", [](const RecordedMessageBox&) { return IDYES; }), UpdaterExitStopped);
        watch.reset();
        EXPECT_EQ(captions(), (std::vector<std::string>{"Cancel update"}));
        EXPECT_EQ(downloadSteps, 4);
    }
}

TEST_F(UpdateDialogTest, ContextMenuOpensTheAboutBox) {
    UpdateServerRoot server;
    setUpdateSettings(m_program, server.settingValue());
    server.put(updateTypeFolder(3, 4, installedTypeFolderName()) + "builds.txt", "1");
    std::string caption;
    m_beforeRun = [&caption](UpdateDialog& dialog) {
        QTimer::singleShot(0, [&dialog, &caption] {
            zelvo::platform::ScriptedDialogs dialogs;
            dialogs.push(AboutDialog::IDD, [&caption](zelvo::platform::Dialog& about) {
                caption = about.caption();
                about.endDialog(IDOK);
            });
            const auto actions = dialog.window()->actions();
            ASSERT_FALSE(actions.isEmpty());
            EXPECT_EQ(actions.back()->text(), "&About Varnok...");
            actions.back()->trigger();
            EXPECT_EQ(dialogs.pending(), 0u);
        });
    };
    EXPECT_EQ(run("3 4"), UpdaterExitDone);
    EXPECT_EQ(caption, "About Varnok");
}

// A failure that escapes a handler ends the update with its error report, once:
// one while the report is up, or after the end, adds nothing. When the updater
// is over, failures go where they went before.
TEST_F(UpdateDialogTest, AFailureNoHandlerExpectedEndsTheUpdateOnce) {
    using zelvo::platform::runGuarded;
    UpdateServerRoot server;
    publishBuild(server, m_key, 3, 4, 7, {{"a.zip", makeZipArchive("add('notes.txt', b'new notes')")}});
    const auto fail = [](const std::string& text) { runGuarded([text] { throw std::runtime_error(text); }); };
    const auto failures = [&] {
        fail("the work folder went away");
        fail("a failure after the end");
    };
    struct Case {
        const char* what;
        const char* serverPath;
        const char* boxThatFails;  // empty: the failure comes from the running window
        std::vector<std::string> captions;  // a box is recorded once answered
    };
    const Case cases[] = {
        // A server that never answers: nothing but the failure can end this update.
        {"while the update waits on its server", "/stall", "", {"Error"}},
        // Yes, answered after the report, starts no download.
        {"while the question is up", "", "Update available", {"Error", "Update available"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUpdateSettings(m_program, server.settingValue() + c.serverPath);
        std::vector<std::string> reportedElsewhere;
        const zelvo::platform::ScopedUiExceptionReporter previous([&reportedElsewhere](std::exception_ptr failure) {
            reportedElsewhere.push_back(zelvo::platform::uiExceptionText(failure));
        });
        ScriptedMessageBoxes boxes;
        boxes.setResponder([&](const RecordedMessageBox& box) {
            if (box.caption == c.boxThatFails) {
                failures();
                return IDYES;
            }
            if (box.caption == "Error") fail("a failure while the report is up");
            return zelvo::platform::defaultButton(box.type);
        });
        // An update still running at the script's time limit is cancelled, and recorded so.
        zelvo::platform::ScriptedDialogs dialogs;
        dialogs.push(UpdateDialog::IDD, [&](zelvo::platform::Dialog&) {
            if (*c.boxThatFails == '\0') failures();
        });

        EXPECT_EQ(UpdaterApp::run("3 4"), UpdaterExitFailed);
        ASSERT_EQ(dialogs.runs().size(), 1u);
        EXPECT_FALSE(dialogs.runs()[0].timedOut);
        m_boxes = boxes.boxes();
        ASSERT_EQ(captions(), c.captions);
        EXPECT_EQ(m_boxes[0].text, "Errors occurred, not possible to update.\r\nPlease contact Your local Zelvo+ "
                                   "dealer.\r\n\r\nError details:\r\nthe work folder went away\r\n");
        EXPECT_EQ(m_boxes[0].type & MB_ICONERROR, MB_ICONERROR);
        EXPECT_FALSE(fs::exists(updateWorkFolder("updater") / "a.zip"));
        EXPECT_TRUE(reportedElsewhere.empty());
        fail("after the updater");
        EXPECT_EQ(reportedElsewhere, std::vector<std::string>{"after the updater"});
    }
}
