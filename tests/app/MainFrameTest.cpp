// The main frame with a double for the kernel: the heartbeat, its failure
// dialog, the close, fed text, the menu bar and full screen.
#include "app/CMainFrame.h"

#include "Exceptions/ZelvoCException.h"
#include "Utility/TimeStamp.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "ApplicationRun.h"
#include "app/ExceptionDialog.h"
#include "app/FrameKernel.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/SettingsPaths.h"
#include "platform/DiskFullNotice.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/ReadOnlyFolder.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "platform/dialogs/PopupMenu.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sstream>

using namespace zelvo::platform;
using testing::_;
using testing::Return;

namespace {

class MockFrameKernel : public FrameKernel {
public:
    MOCK_METHOD(bool, singleStep, (), (override));
    MOCK_METHOD(void, writeSettingsToRegistry, (), (override));
    MOCK_METHOD(bool, simulateReceivedCommString, (const std::string&), (override));
    MOCK_METHOD(bool, doCommandById, (int), (override));
    MOCK_METHOD(void, getCommandCheckAndEnableFlags, (int, bool&, bool&, bool&), (override));
    MOCK_METHOD(void, autoFitMapViews, (), (override));
};

std::unique_ptr<QMenu> menuOf(const std::string& file) {
    std::istringstream in(file);
    ZelvoMenu tree(in, "UK");
    return tree.createCMenu();
}

QAction* actionWithId(QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            if (QAction* found = actionWithId(sub, id)) return found;
        if (menuCommandId(action) == id) return action;
    }
    return nullptr;
}

// A DWORD of the store as another program reading the file sees it; -1 when
// it sees none.
int readOnTheSide(const std::filesystem::path& file, const char* key, const char* name) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT data FROM key_values WHERE path = ?1 AND name = ?2", -1, &read, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(read, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_text(read, 2, name, -1, SQLITE_STATIC);
            if (sqlite3_step(read) == SQLITE_ROW && sqlite3_column_bytes(read, 0) == 4) {
                const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(read, 0));
                value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
            }
        }
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
    return value;
}

// Runs the event loop until the condition holds or the time is up.
bool processEventsUntil(const std::function<bool()>& condition, int milliseconds) {
    for (int waited = 0; !condition(); waited += 50) {
        if (waited > milliseconds) return false;
        processEventsFor(50);
    }
    return true;
}

bool closedInTheApplicationRun(CMainFrame& frame) {
    bool closed = false;
    zelvo::test::closeInTheApplicationRun(frame, [&] { closed = frame.close(); });
    return closed;
}

} // namespace

TEST(MainFrameTest, TitleShowsTheQuotedMapsAndTheClock) {
    std::tm time = {};
    time.tm_year = 110;
    time.tm_mon = 0;
    time.tm_mday = 5;
    time.tm_hour = 8;
    time.tm_min = 3;
    time.tm_sec = 9;
    const TimeStamp stamp(time);
    const std::string clock = std::string(10, ' ') + "05/01-2010 08:03:09";
    struct Case {
        const char* active;
        const char* arpa;
        std::string title;
    };
    const Case cases[] = {
        {"", "", "Zelvo+ " + clock},
        {"Fishing", "", "Zelvo+ Aktiv: \"Fishing\" " + clock},
        {"", "Targets", "Zelvo+ ARPA/AIS: \"Targets\" " + clock},
        {"Fishing", "Targets", "Zelvo+ Aktiv: \"Fishing\" ARPA/AIS: \"Targets\" " + clock},
    };
    for (const Case& c : cases) EXPECT_EQ(CMainFrame::composeTitle(c.active, c.arpa, stamp), c.title);
}

TEST(MainFrameTest, TicksRunTheStepOneAtATimeAndReArmWithinTheBounds) {
    CMainFrame frame;
    testing::NiceMock<MockFrameKernel> kernel;
    int steps = 0;
    bool inStep = false;
    bool nested = false;
    ON_CALL(kernel, singleStep()).WillByDefault([&] {
        nested = nested || inStep;
        inStep = true;
        ++steps;
        // A step that pumps events (a box, a progress window) must not start another.
        if (steps == 1) processEventsFor(400);
        inStep = false;
        return false;
    });
    EXPECT_FALSE(frame.runKernelTick());  // no kernel yet: nothing runs
    frame.setKernal(&kernel);
    processEventsFor(900);
    EXPECT_GE(steps, 2);
    EXPECT_FALSE(nested);
    EXPECT_TRUE(frame.isHeartbeatArmed());
    EXPECT_LE(frame.heartbeatRemainingMs(), 333);
    frame.setKernal(nullptr);
}

TEST(MainFrameTest, AConfiguredIntervalGovernsTheNextWaitUnclamped) {
    CMainFrame frame;
    frame.setSingleStepTimerElapse(5000);
    EXPECT_EQ(frame.getSingleStepTimerElapse(), 5000u);
    EXPECT_EQ(frame.getSingleStepTimerType(), 5);
    EXPECT_GT(frame.heartbeatRemainingMs(), 4000);
}

TEST(MainFrameTest, AFailingStepIsShownAndContinueRunsTheNextStep) {
    CMainFrame frame;
    testing::NiceMock<MockFrameKernel> kernel;
    int steps = 0;
    ON_CALL(kernel, singleStep()).WillByDefault([&]() -> bool {
        if (++steps == 1) throw ZelvoCException("ZelvoKernal.cpp", "ZelvoKernal::singleStep", 7, "port exploded");
        return false;
    });
    ScriptedDialogs dialogs;
    std::string shown;
    dialogs.push(ExceptionDialog::IDD, [&](Dialog& d) {
        shown = d.itemText(ExceptionDialog::IDC_ERROR_TEXT);
        d.endDialog(IDOK);
    });
    frame.setKernal(&kernel);
    processEventsFor(700);
    EXPECT_NE(shown.find("port exploded"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ZelvoKernal::singleStep"), std::string::npos) << shown;
    EXPECT_GE(steps, 2);
    EXPECT_TRUE(frame.isHeartbeatArmed());
    frame.setKernal(nullptr);
}

TEST(MainFrameDeathTest, StopInTheExceptionDialogEndsWithExitCodeMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CMainFrame frame;
            testing::NiceMock<MockFrameKernel> kernel;
            ON_CALL(kernel, singleStep()).WillByDefault([]() -> bool { throw std::runtime_error("not ours"); });
            ScriptedDialogs dialogs;
            dialogs.push(ExceptionDialog::IDD, [](Dialog& d) { d.endDialog(IDCANCEL); });
            frame.setKernal(&kernel);
            processEventsFor(2000);
            std::exit(0);
        },
        testing::ExitedWithCode(255), "");
}

TEST(MainFrameTest, CloseAsksUnlessToldNotToAndWritesTheSettingsOnlyWhenItCloses) {
    struct Case {
        bool confirm;
        std::vector<int> answers;
        std::size_t boxes;
        bool closes;
    };
    const Case cases[] = {
        {true, {IDNO}, 1, false},
        {true, {IDYES}, 1, true},
        {false, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "confirm " << c.confirm);
        CMainFrame frame;
        testing::NiceMock<MockFrameKernel> kernel;
        frame.setKernal(&kernel);
        frame.setConfirmOnClose(c.confirm);
        frame.show();
        ScriptedMessageBoxes boxes;
        for (int answer : c.answers) boxes.push(answer);
        EXPECT_CALL(kernel, writeSettingsToRegistry()).Times(c.closes ? 1 : 0);
        EXPECT_EQ(closedInTheApplicationRun(frame), c.closes);
        EXPECT_EQ(boxes.count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.boxes()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        }
        EXPECT_EQ(frame.isHeartbeatArmed(), !c.closes);
        frame.setKernal(nullptr);
    }
}

// A close the navigator agrees to while the program is still starting (a box
// or progress window of the start lets it in, before the program's run) is not
// lost: once the start hands over the kernel, the frame closes without asking
// again, saves the settings and ends the run.
TEST(MainFrameTest, ACloseAgreedToDuringTheStartIsCarriedOutWhenTheStartIsThrough) {
    CMainFrame frame;
    frame.show();
    ScriptedMessageBoxes boxes;
    boxes.push(IDYES);
    EXPECT_FALSE(frame.close()) << "closed with the start under way";
    EXPECT_EQ(boxes.count(), 1u);

    testing::NiceMock<MockFrameKernel> kernel;
    EXPECT_CALL(kernel, writeSettingsToRegistry()).Times(1);
    QTimer::singleShot(0, &frame, [&] { frame.setKernal(&kernel); });
    // Not closed in time: the run ends with another code.
    QTimer::singleShot(20000, &frame, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(boxes.count(), 1u) << "asked again";
    frame.setKernal(nullptr);
}

// The settings written as the program closes go in as one transaction: until
// the save is through, another reader of the store sees the settings of before.
TEST(MainFrameTest, TheSaveAtTheCloseIsOneTransaction) {
    SettingsStore& store = SettingsStore::instance();
    ASSERT_TRUE(store.writeDword("SOFTWARE\\Zelvo\\Zelvo-C III\\Exit", "v0", 1000));
    CMainFrame frame;
    testing::NiceMock<MockFrameKernel> kernel;
    frame.setKernal(&kernel);
    frame.setConfirmOnClose(false);
    int seenMidway = -1;
    EXPECT_CALL(kernel, writeSettingsToRegistry()).WillOnce([&] {
        for (int i = 0; i < 100; ++i)
            store.writeDword("SOFTWARE\\Zelvo\\Zelvo-C III\\Exit", "v" + std::to_string(i), i);
        seenMidway = readOnTheSide(store.file(), "SOFTWARE\\Zelvo\\Zelvo-C III\\Exit", "v0");
    });
    EXPECT_TRUE(closedInTheApplicationRun(frame));
    EXPECT_EQ(seenMidway, 1000) << "nothing of the save is seen before it is whole";
    SettingsStore after(store.file());
    EXPECT_EQ(after.valueNames("SOFTWARE\\Zelvo\\Zelvo-C III\\Exit").size(), 100u);
    EXPECT_EQ(after.readDword("SOFTWARE\\Zelvo\\Zelvo-C III\\Exit", "v0"), 0u);
    frame.setKernal(nullptr);
}

namespace {

// Runs the frame's steps, each of which records tracks as `record` does (given
// the step's number, from 1), until a box has come and a few steps went on:
// exactly one box was shown, after a step (not inside it), saying the text.
void expectToldOnceAfterTheStep(const std::function<void(int step)>& record, const std::string& text) {
    CMainFrame frame;
    testing::NiceMock<MockFrameKernel> kernel;
    int steps = 0;
    bool inStep = false;
    ON_CALL(kernel, singleStep()).WillByDefault([&] {
        inStep = true;
        ++steps;
        record(steps);
        inStep = false;
        return false;
    });
    ScriptedMessageBoxes boxes;
    bool shownInStep = false;
    boxes.setResponder([&](const RecordedMessageBox& box) {
        shownInStep = shownInStep || inStep;
        return defaultButton(box.type);
    });
    frame.setKernal(&kernel);
    EXPECT_TRUE(processEventsUntil([&] { return steps >= 8 && boxes.count() >= 1; }, 30000));
    processEventsFor(300);
    frame.setKernal(nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, text);
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    EXPECT_FALSE(shownInStep);
}

// Nothing told yet, and the store started on a fresh folder with a map of the
// name; the map's name.
std::string freshStoreWithMap(const std::string& name) {
    forgetDiskFullNotices();
    FastPlotDB::release();
    setFastPlotPath((zelvo::test::freshDir("plot") / "Plot").string() + "/");
    FastPlotDB::getInstance();
    return FastPlotDB::createNewMap(name, 0);
}

} // namespace

// Tracks that a full disk keeps from being recorded are told once, in a box
// shown after the step (not inside it), while the steps go on.
TEST(MainFrameTest, AFullDiskIsToldOnceAfterTheStep) {
    zelvo::test::SmallDisk disk(2 * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    forgetDiskFullNotices();
    FastPlotDB::release();
    setFastPlotPath((disk.folder() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    const std::string map = FastPlotDB::createNewMap("AIS", 0);
    disk.fill();

    int target = 0;
    expectToldOnceAfterTheStep(
        [&](int) {
            // Each step a few targets are seen, each would start a track.
            for (int i = 0; i < 10; ++i) {
                ++target;
                FastPlotDB::startArpaTracking(map, target, FastLinePointData(GeoPos(56.0, 10.0 + target * 0.001)),
                                              LINE_TYPE_AIS_TRACK);
            }
        },
        "The disk is full. Zelvo+ is not recording: tracks.\nMake room on the disk.");
    FastPlotDB::release();
    forgetDiskFullNotices();
}

// Tracks that a map folder that cannot be written (a memory card the system
// made read-only) keeps from being recorded are told once, naming the folder,
// in a box shown after the step, while the steps go on.
TEST(MainFrameTest, AMapFolderThatCannotBeWrittenIsToldOnceAfterTheStep) {
    const std::string map = freshStoreWithMap("Kort");
    const std::filesystem::path folder =
        (std::filesystem::path(FastPlotDB::getBaseFolder()) / map).lexically_normal();
    std::optional<zelvo::test::ReadOnlyFolder> readOnly(std::in_place, folder);
    if (!readOnly->ok()) GTEST_SKIP() << readOnly->error();

    expectToldOnceAfterTheStep(
        [&](int step) {
            // Each step the own ship's recorder tries to start its track.
            FastPlotDB::startOwnShipTracking(map, FastLinePointData(GeoPos(56.0, 10.0 + step * 0.001)));
        },
        "Zelvo+ cannot write to the folder " + folder.string() +
            ". Zelvo+ is not recording: tracks.\nCheck that the disk or memory card can be written to.");
    readOnly.reset();
    FastPlotDB::release();
    forgetDiskFullNotices();
}

// A track that cannot start for want of a file the start needs (its map was
// deleted as it started) is told once after the step, naming what failed and
// the system's reason, not as a folder that cannot be written.
TEST(MainFrameTest, ATrackThatCannotStartIsToldOnceAfterTheStepByWhatFailed) {
    const std::string map = freshStoreWithMap("Slettet");
    const std::string lines = std::filesystem::path(FastPlotDB::getLinesFilePath(map)).lexically_normal().string();
    ASSERT_TRUE(FastPlotDB::deleteMap(map));

    int target = 0;
    expectToldOnceAfterTheStep(
        [&](int) {
            ++target;
            FastPlotDB::startArpaTracking(map, target, FastLinePointData(GeoPos(56.0, 10.0 + target * 0.001)),
                                          LINE_TYPE_AIS_TRACK);
        },
        "Zelvo+ could not start recording tracks: no new line id could be taken from the map's lines file " + lines +
            " (No such file or directory).\nZelvo+ tries again with the next position.");
    FastPlotDB::release();
    forgetDiskFullNotices();
}

TEST(MainFrameTest, FedTextReachesTheKernelUpToItsFirstZeroByte) {
    CMainFrame frame;
    testing::StrictMock<MockFrameKernel> kernel;
    frame.setKernal(&kernel);
    EXPECT_CALL(kernel, simulateReceivedCommString("$GPGGA,1")).WillOnce(testing::Return(true));
    EXPECT_EQ(frame.receiveFedText(std::string("$GPGGA,1\0tail", 13)), "");
    EXPECT_EQ(frame.receiveFedText(""), "");
    EXPECT_EQ(frame.receiveFedText(std::string("\0ignored", 8)), "");
    frame.setKernal(nullptr);
}

// A text that no simulated port takes goes nowhere: the sender is told so and
// why, never that it was delivered.
TEST(MainFrameTest, FedTextThatNoPortTakesIsRefusedWithTheReason) {
    CMainFrame frame;
    testing::StrictMock<MockFrameKernel> kernel;
    frame.setKernal(&kernel);
    EXPECT_CALL(kernel, simulateReceivedCommString("$GPGGA,1")).WillOnce(testing::Return(false));
    const std::string refusal = frame.receiveFedText("$GPGGA,1");
    EXPECT_NE(refusal.find("no simulated port"), std::string::npos) << refusal;
    frame.setKernal(nullptr);
    EXPECT_NE(frame.receiveFedText("$GPGGA,1"), "");
}

TEST(MainFrameTest, MenuCommandsReachTheKernelAndTheirStatesComeFromIt) {
    CMainFrame frame;
    testing::NiceMock<MockFrameKernel> kernel;
    frame.setKernal(&kernel);
    frame.setMenuTree(menuOf("MENU\nUK=Chart\n"
                             "COMMAND\nUK=Day\nID=cmd_PALETTE_DAY\nEND\n"
                             "COMMAND\nUK=Night\nID=cmd_PALETTE_NIGHT\nEND\nEND\n"));
    auto* bar = qobject_cast<QMenuBar*>(frame.menuWidget());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* chart = bar->actions()[0]->menu();
    ASSERT_NE(chart, nullptr);
    QAction* day = chart->actions().at(0);
    QAction* night = chart->actions().at(1);
    const int dayId = menuCommandId(day);
    ON_CALL(kernel, getCommandCheckAndEnableFlags(_, _, _, _))
        .WillByDefault([dayId](int id, bool& checked, bool& enabled, bool&) {
            checked = id == dayId;
            enabled = id == dayId;
        });
    emit chart->aboutToShow();
    EXPECT_TRUE(day->isChecked());
    EXPECT_TRUE(day->isEnabled());
    EXPECT_FALSE(night->isChecked());
    EXPECT_FALSE(night->isEnabled());

    // A failing command was reported by the command entry; the handler only returns.
    EXPECT_CALL(kernel, doCommandById(dayId))
        .WillOnce([](int) -> bool { throw ZelvoCException("k.cpp", "ZelvoKernal::doCommandByString", 1, "no"); });
    ScriptedDialogs dialogs;
    day->trigger();
    EXPECT_TRUE(dialogs.runs().empty());

    frame.removeMenu();
    EXPECT_EQ(frame.menuWidget(), nullptr);
    EXPECT_EQ(frame.getMenuTree(), nullptr);
    frame.setKernal(nullptr);
}

// The on-screen menu and a language change end the menu bar from a click on one
// of its own items: the popup that click runs in stays until the click is over.
TEST(MainFrameTest, AMenuItemThatEndsTheMenuBarOutlivesItsOwnClick) {
    CMainFrame frame;
    testing::NiceMock<MockFrameKernel> kernel;
    frame.setKernal(&kernel);
    frame.setMenuTree(menuOf("MENU\nUK=Settings\nCOMMAND\nUK=Language\nID=cmd_CHOOSE_LANGUAGE\nEND\nEND\n"));
    frame.show();
    auto* bar = qobject_cast<QMenuBar*>(frame.menuWidget());
    ASSERT_NE(bar, nullptr);
    const QPointer<QMenu> settings = bar->actions().at(0)->menu();
    ASSERT_FALSE(settings.isNull());
    QAction* language = settings->actions().at(0);
    bool aliveInItsClick = false;
    EXPECT_CALL(kernel, doCommandById(menuCommandId(language))).WillOnce([&](int) {
        frame.removeMenu();
        aliveInItsClick = !settings.isNull();
        return true;
    });
    settings->popup(frame.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.data()));
    const QPoint item = settings->actionGeometry(language).center();
    QTest::mouseMove(settings.data(), item);
    QTest::mouseClick(settings.data(), Qt::LeftButton, {}, item);
    EXPECT_TRUE(aliveInItsClick);
    EXPECT_EQ(frame.menuWidget(), nullptr);
    EXPECT_EQ(frame.getMenuTree(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settings.isNull()) << "gone once the click is over";
    frame.setKernal(nullptr);
}

TEST(MainFrameTest, LeavingFullScreenRestoresTheGeometryBeforeIt) {
    CMainFrame frame;
    frame.setGeometry(40, 50, 640, 480);
    frame.show();
    processEventsUntilIdle();
    const QRect before = frame.geometry();
    frame.setFullScreen(true);
    processEventsUntilIdle();
    EXPECT_TRUE(frame.isFullScreen());
    EXPECT_NE(frame.geometry(), before);
    frame.setFullScreen(false);
    processEventsUntilIdle();
    EXPECT_FALSE(frame.isFullScreen());
    EXPECT_EQ(frame.geometry(), before);
    frame.setFullScreen(false);  // again: nothing changes
    EXPECT_EQ(frame.geometry(), before);
}
