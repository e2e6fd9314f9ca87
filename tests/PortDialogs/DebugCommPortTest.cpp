// The port monitor, fed by ports over pseudo-terminals and by the simulated port.
#include "PortDialogs/DebugCommPort.h"

#include "PortDialogsTestSupport.h"
#include "Registry/Registry.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogTesting.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace portdialogstest;
using namespace zelvo::platform;

namespace {

// Keeps the pointers in the order the calls arrive. They serve for comparison only: the monitor
// may free itself after a close, so an entry here must not be dereferenced later.
class RecordingHost : public DebugCommPortHost {
public:
    void debugCommPortCloses(DebugCommPort* monitor) override { closed.push_back(monitor); }
    std::vector<DebugCommPort*> closed;
};

// Tells when it is gone.
class WatchedMonitor : public DebugCommPort {
public:
    // The flag is borrowed, not owned: the destructor writes through it, so the bool must outlive
    // the monitor.
    WatchedMonitor(DebugCommPortHost* host, ComPort* port, bool* deleted)
        : DebugCommPort(host, port), m_deleted(deleted) {}
    ~WatchedMonitor() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// The control gives line ends back as a single LF, so expected strings use "\n" even where CR LF
// was appended. The held-back text from getFrozenText() keeps its CR LF.
std::string shown(const DebugCommPort& monitor) { return monitor.itemText(DebugCommPort::IDC_EDIT_TRAFFIC); }

// ASSERT_NE needs a function returning void, and on failure it leaves only this helper: the
// calling test records the failure and goes on.
void clickMonitor(DebugCommPort& monitor, int id) {
    auto* button = monitor.itemAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr);
    button->click();
}

class DebugCommPortTest : public testing::Test {
protected:
    // A destroyed monitor stores its rectangle under this key, so without the reset one test's
    // window placement would carry over into the next.
    void SetUp() override { SettingsStore::instance().deleteKey(DebugCommPort::RegistryKey); }
};

} // namespace

TEST_F(DebugCommPortTest, TitleNamesThePortAndButtonsCarryTheirTexts) {
    ScopedClockOverride clock(0);
    ComPort simulated(0);
    ComPort third(3); // no device behind it: the title does not need an open port
    struct Case {
        ComPort* port;
        const char* title;
    } cases[] = {{&third, "Debug CommPort - COMM 3"}, {&simulated, "Debug CommPort - COMM 0"}, {nullptr, "Debug CommPort - ???"}};
    for (const Case& c : cases) {
        DebugCommPort monitor(nullptr, c.port);
        ASSERT_TRUE(monitor.create());
        EXPECT_EQ(monitor.caption(), c.title);
        EXPECT_EQ(monitor.itemText(DebugCommPort::IDC_BUTTON_CLEAR), "Clear Window");
        EXPECT_EQ(monitor.itemText(DebugCommPort::IDC_BUTTON_FREEZE), "Freeze Window");
        EXPECT_EQ(shown(monitor), "");
    }
}

TEST_F(DebugCommPortTest, ShowsLiveTrafficOfASerialPortAndItsChecksumFailures) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // The device path has to be in the registry before ComPort(3) is built, since the port is
    // expected to be open straight after construction.
    ASSERT_TRUE(mapPort(3, pty.slaveName));
    ScopedClockOverride clock(0);
    ComPort port(3);
    ASSERT_TRUE(port.isOpen());
    // Checksum evaluation is switched on in a settings object and takes effect through openPort(),
    // where 0 is the expected result.
    ComPortSettings settings = port.getComPortSettings();
    settings.setCheckSumEvaluation(true);
    ASSERT_EQ(port.openPort(settings), 0u);

    DebugCommPort monitor(nullptr, &port);
    ASSERT_TRUE(monitor.create());
    // Handing the port to the constructor does not start the traffic; attaching is a separate
    // step, done once the window exists.
    port.attachDebugCommPort(&monitor);

    const std::string good = sentence("$GPGLL,5530.10,N,01230.20,E");
    // The checksum is the XOR of the characters between "$" and "*", here 2B, so the 00 makes this
    // sentence fail.
    const std::string bad = "$HEHDT,123.4,T*00\r\n";
    pty.send(good + bad);
    // Waiting for the mark is enough for both sentences, because it comes after them in the text.
    stepUntil(clock, port, [&] { return shown(monitor).find("CHECKSUM") != std::string::npos; });
    // The bytes as read, then the mark of the sentence that failed; one line per line end.
    const std::string goodLine = good.substr(0, good.size() - 2);
    EXPECT_EQ(shown(monitor), goodLine + "\n$HEHDT,123.4,T*00\n\n-CHECKSUM ERROR-\n");

    // Sent text is not shown.
    port.addToOutBuffer("$GPAPB,A\r\n");
    // Gives the port a pass with the text queued; without it the check below would hold before
    // anything could be sent.
    clock.advance(1000);
    port.singleStep();
    EXPECT_EQ(shown(monitor).find("APB"), std::string::npos);
    // The monitor is declared after the port and so destroyed first; detaching here keeps the port
    // from holding on to it.
    port.detachDebugCommPort();
}

TEST_F(DebugCommPortTest, BytesAfterANulInOneReadAreNotShown) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(mapPort(4, pty.slaveName));
    ScopedClockOverride clock(0);
    ComPort port(4);
    ASSERT_TRUE(port.isOpen());
    DebugCommPort monitor(nullptr, &port);
    ASSERT_TRUE(monitor.create());
    port.attachDebugCommPort(&monitor);

    // The explicit length is needed because a plain literal would end at the NUL: 3 for "$GP", 1
    // for the NUL, 6 for "hidden" and 2 for CR LF make 12.
    pty.send(std::string("$GP\0hidden\r\n", 12));
    stepUntil(clock, port, [&] { return !shown(monitor).empty(); });
    EXPECT_EQ(shown(monitor), "$GP");
    port.detachDebugCommPort();
}

TEST_F(DebugCommPortTest, ShowsTextFedToTheSimulatedPort) {
    ScopedClockOverride clock(0);
    ComPort simulated(0);
    ASSERT_TRUE(simulated.isOpen());
    DebugCommPort monitor(nullptr, &simulated);
    ASSERT_TRUE(monitor.create());
    simulated.attachDebugCommPort(&monitor);

    simulated.simulateInput("$IIHDT,10.0,T\r");
    // The pass between the two feeds puts the CR and its LF into separate reads.
    clock.advance(1000);
    simulated.singleStep();
    // A line ended by CR alone, then its LF arriving with the next read: one line end.
    simulated.simulateInput("\n$IIHDT,11.0,T\n");
    clock.advance(1000);
    simulated.singleStep();
    EXPECT_EQ(shown(monitor), "$IIHDT,10.0,T\n$IIHDT,11.0,T\n");
    simulated.detachDebugCommPort();
}

TEST_F(DebugCommPortTest, FreezeHoldsTextBackAndClearDiscardsIt) {
    // No port is needed here: appendText() feeds the monitor directly, so neither clock nor I/O
    // passes are involved.
    DebugCommPort monitor(nullptr, nullptr);
    ASSERT_TRUE(monitor.create());
    monitor.appendText("one\r\n");

    clickMonitor(monitor, DebugCommPort::IDC_BUTTON_FREEZE);
    EXPECT_EQ(monitor.buttonCheck(DebugCommPort::IDC_BUTTON_FREEZE), 1) << "stays down";
    monitor.appendText("two\r\n");
    monitor.appendText("three\r\n");
    EXPECT_EQ(shown(monitor), "one\n");
    EXPECT_EQ(monitor.getFrozenText(), "two\r\nthree\r\n");

    // The second click releases the button; the held text follows what was already shown, in order
    // of arrival.
    clickMonitor(monitor, DebugCommPort::IDC_BUTTON_FREEZE);
    EXPECT_EQ(monitor.buttonCheck(DebugCommPort::IDC_BUTTON_FREEZE), 0);
    EXPECT_EQ(shown(monitor), "one\ntwo\nthree\n");
    EXPECT_EQ(monitor.getFrozenText(), "");

    // Cleared while frozen: the held-back text goes too, and nothing shows at release.
    clickMonitor(monitor, DebugCommPort::IDC_BUTTON_FREEZE);
    monitor.appendText("four\r\n");
    clickMonitor(monitor, DebugCommPort::IDC_BUTTON_CLEAR);
    EXPECT_EQ(shown(monitor), "");
    EXPECT_EQ(monitor.getFrozenText(), "");
    clickMonitor(monitor, DebugCommPort::IDC_BUTTON_FREEZE);
    EXPECT_EQ(shown(monitor), "");
    // Shows that the release ended the freeze: new text appears at once.
    monitor.appendText("five");
    EXPECT_EQ(shown(monitor), "five");
}

TEST_F(DebugCommPortTest, HeldBackTextIsBounded) {
    DebugCommPort monitor(nullptr, nullptr);
    ASSERT_TRUE(monitor.create());
    clickMonitor(monitor, DebugCommPort::IDC_BUTTON_FREEZE);
    // Forty chunks of 65,536 characters offer 2,621,440 in all, before the last short piece.
    const std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 40; ++i) monitor.appendText(chunk);
    monitor.appendText("newest");
    EXPECT_LE(monitor.getFrozenText().size(), DebugCommPort::MaxFrozenText);
    // The limit must cost older text, never the latest.
    EXPECT_TRUE(monitor.getFrozenText().ends_with("newest"));
}

TEST_F(DebugCommPortTest, EnterAndEscapeLeaveTheWindowOpen) {
    DebugCommPort monitor(nullptr, nullptr);
    ASSERT_TRUE(monitor.create());
    monitor.window()->show();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(monitor.window(), key);
        // The same key also goes to the traffic field, which may handle it differently from the
        // window.
        QTest::keyClick(monitor.item(DebugCommPort::IDC_EDIT_TRAFFIC), key);
        EXPECT_TRUE(monitor.hasWindow());
        EXPECT_TRUE(monitor.window()->isVisible()) << key;
    }
    // The commands are also sent directly, without relying on a key being translated into them.
    monitor.sendCommand(IDOK, Notify::Clicked);
    monitor.sendCommand(IDCANCEL, Notify::Clicked);
    EXPECT_TRUE(monitor.window()->isVisible());
}

TEST_F(DebugCommPortTest, CloseBoxTellsTheHostDetachesAndFreesTheMonitor) {
    ScopedClockOverride clock(0);
    ComPort simulated(0);
    RecordingHost host;
    bool deleted = false;
    // On the heap because the monitor frees itself after closing; a local object would be
    // destroyed twice.
    auto* monitor = new WatchedMonitor(&host, &simulated, &deleted);
    ASSERT_TRUE(monitor->create());
    monitor->window()->show();
    simulated.attachDebugCommPort(monitor);

    monitor->window()->close();
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], monitor);
    // The window is already gone but the object is still used here; after events are processed the
    // pointer must not be touched.
    EXPECT_FALSE(monitor->hasWindow());
    processEventsFor(50);
    EXPECT_TRUE(deleted);

    // The port no longer reaches the monitor.
    simulated.simulateInput("$IIHDT,10.0,T\r\n");
    clock.advance(1000);
    EXPECT_TRUE(simulated.singleStep());
}

TEST_F(DebugCommPortTest, APortDestroyedFirstIsForgotten) {
    ScopedClockOverride clock(0);
    // Held by pointer so that the port can go before the monitor, the reverse of the usual order
    // of locals.
    auto port = std::make_unique<ComPort>(0);
    DebugCommPort monitor(nullptr, port.get());
    ASSERT_TRUE(monitor.create());
    port->attachDebugCommPort(&monitor);
    port.reset();
    EXPECT_EQ(monitor.getComPort(), nullptr);
    monitor.appendText("still shows\n");
    EXPECT_EQ(shown(monitor), "still shows\n");
}

TEST_F(DebugCommPortTest, ReopenedMonitorIsEmptyAtTheStoredPlaceAndSize) {
    // Position 40, 50 with width 420 and height 380; the registry holds edges instead, so sizes
    // are compared as differences.
    const QRect placed(40, 50, 420, 380);
    {
        DebugCommPort monitor(nullptr, nullptr);
        ASSERT_TRUE(monitor.create());
        monitor.window()->show();
        monitor.window()->setGeometry(placed);
        monitor.appendText("old traffic\n");
    } // destroyed: the rectangle is stored
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(readRegistryInt(DebugCommPort::RegistryKey, "left", left));
    ASSERT_TRUE(readRegistryInt(DebugCommPort::RegistryKey, "top", top));
    ASSERT_TRUE(readRegistryInt(DebugCommPort::RegistryKey, "right", right));
    ASSERT_TRUE(readRegistryInt(DebugCommPort::RegistryKey, "bottom", bottom));
    // At least, not exactly: the stored rectangle may include a window frame, which Qt's
    // geometry() leaves out.
    EXPECT_GE(right - left, placed.width());
    EXPECT_GE(bottom - top, placed.height());

    DebugCommPort reopened(nullptr, nullptr);
    ASSERT_TRUE(reopened.create());
    reopened.window()->show();
    EXPECT_EQ(reopened.window()->size(), placed.size());
    EXPECT_EQ(reopened.window()->geometry().topLeft(), placed.topLeft());
    EXPECT_EQ(shown(reopened), "");
}

TEST_F(DebugCommPortTest, TrafficWindowFollowsTheWindowSize) {
    DebugCommPort monitor(nullptr, nullptr);
    ASSERT_TRUE(monitor.create());
    monitor.window()->show();
    QWidget* edit = monitor.item(DebugCommPort::IDC_EDIT_TRAFFIC);
    QWidget* clear = monitor.item(DebugCommPort::IDC_BUTTON_CLEAR);
    QWidget* freeze = monitor.item(DebugCommPort::IDC_BUTTON_FREEZE);
    const QRect editBefore = edit->geometry();
    const QRect clearBefore = clear->geometry();
    const QRect freezeBefore = freeze->geometry();
    monitor.window()->resize(monitor.window()->size() + QSize(60, 45));
    // Only the right and bottom edges move, so the field grows by 60 by 45, while the buttons keep
    // their size and left position and move down 45 with the bottom edge.
    EXPECT_EQ(edit->geometry(), editBefore.adjusted(0, 0, 60, 45));
    EXPECT_EQ(clear->geometry(), clearBefore.translated(0, 45));
    EXPECT_EQ(freeze->geometry(), freezeBefore.translated(0, 45));
}
