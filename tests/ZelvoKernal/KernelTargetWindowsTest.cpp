// The target list, the alarm window and the target information windows with the
// real kernel: AIS and GPS sentences arrive over a serial line, the heartbeat
// opens the windows, and the navigator acknowledges and opens details by hand.
#include "KernelTestSupport.h"

#include "AISReceiver/ArpaTarget.h"
#include "ComPort/ComPort.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/PtyPair.h"
#include "KernalSettings/AlarmSound.h"
#include "KernalSettings/KernalSettings.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "Registry/Registry.h"
#include "TargetWindows/ARPADialog.h"
#include "TargetWindows/AlarmDlg.h"
#include "TargetWindows/ArpaTargetListCtrl.h"
#include "TargetWindows/TargetInfoDlg.h"
#include "TargetWindows/TargetWindowsTestSupport.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "platform/Clock.h"

#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>

using namespace kerneltest;
using zelvo::platform::Notify;
using zelvo::platform::ScopedClockOverride;

namespace {

constexpr char PrimaryGpsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS";
constexpr char GyroKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Gyro";
constexpr int SerialPort = 3;
constexpr int Watched = 219000001;
constexpr int Stranger = 219000002;

class WindowCountingSound : public AlarmSoundPlayer {
public:
    explicit WindowCountingSound(int& plays) : plays(plays) {}
    void play() override { ++plays; }
    int& plays;
};

std::string sentence(const std::string& text) { return text + nmeaSentenceEnding(text); }

// A class A position report as the transponder sends it.
std::string aisReport(int mmsi, double lat, double lon, double speed, double course) {
    const std::vector<std::string> fields = target_test::classAReport(mmsi, lat, lon, speed, course);
    std::string text = "!" + fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) text += "," + fields[i];
    return sentence(text);
}

// The own ship lies still at 55 N 10.5939 E, heading north.
std::string ownShipFix() {
    return sentence("$GPGLL,5500.000,N,01035.634,E,120000.00,A,A") + sentence("$GPVTG,0.0,T,,M,0.0,N,0.0,K,A") +
           sentence("$HEHDT,0.0,T");
}

// The line hands written bytes over to its other end a moment later.
bool waitUntilReadable(int fd, std::size_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        int available = 0;
        if (::ioctl(fd, FIONREAD, &available) == 0 && static_cast<std::size_t>(available) >= bytes) return true;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    return false;
}

int rowOfTarget(const ArpaTargetListCtrl& list, int id) {
    for (int row = 0; row < list.getItemCount(); ++row)
        if (list.getItemText(row, ArpaTargetListCtrl::ColNumber) == std::to_string(id)) return row;
    return -1;
}

class KernelTargetWindowsTest : public KernelTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.ok());
        ComPortSettings settings;
        settings.setPortNo(SerialPort);
        ASSERT_TRUE(settings.writeToRegistry(ComPort::createComPortRegId(SerialPort)));
        writeRegistryString(ComPort::createComPortRegId(SerialPort), "device path", line.slaveName);
        writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue,
                            std::to_string(SerialPort));
        // The GPS, the gyro and the AIS transponder share the line.
        for (const char* instrument : {ArpaRegistryKey, PrimaryGpsKey, GyroKey})
            writeRegistryInt(instrument, "com port no", SerialPort);

        KernalSettings* kernel = KernalSettings::getInstance();
        kernel->setIgnoreAlarms(false);
        kernel->setArpaTargetMaxDistInfinite(true);
        kernel->setArpaTargetAutoTrack(false);
        kernel->setPositionFilterDistance(1);
        kernel->setAlarmSoundPlayer(std::make_unique<WindowCountingSound>(alarmPlays));
        StaticMovingObjectSettings* watch = StaticMovingObjectSettings::getInstance();
        watch->setAisAlarmActive(true);
        watch->setAisAlarmDist(5);
        watch->setAisAlarmMmsi(std::to_string(Watched));
        watch->setCpaLimit(1.0);
        watch->setTcpaLimit(720);
    }

    // The sentences go down the line; the heartbeat runs once they have arrived
    // at the port's end and the port reads again.
    void heartbeat(const std::string& sentences = "") {
        const std::string text = ownShipFix() + sentences;
        line.send(text);
        ASSERT_TRUE(waitUntilReadable(line.slave, text.size()));
        clock.advance(1100);
        kernel->singleStep();
        processEvents();
    }

    ScopedClockOverride clock{100000};
    porttest::PtyPair line;
    int alarmPlays = 0;
};

} // namespace

TEST_F(KernelTargetWindowsTest, WatchedShipOpensTheListACollisionCourseTheAlarmWindowAndDetailsOpenByDoubleClick) {
    ZelvoKernal& k = start();
    if (k.getArpaDialog()) k.cmOpenArpaDialog();
    int aisPlays = 0;
    WindowCountingSound aisSound(aisPlays);
    k.setAisAlarmSound(aisSound);
    heartbeat();
    ASSERT_NEAR(k.getVessel()->getOwnPosition().lastKnown().getLat(), 55.0, 1e-6);
    ASSERT_EQ(k.getArpaDialog(), nullptr);
    ASSERT_EQ(k.getAlarmDialog(), nullptr) << "fix, course and heading keep the instrument alarms away";

    // The watched ship, 3 nm north and lying still: the list opens, no collision alarm.
    heartbeat(aisReport(Watched, 55.05, 10.5939, 0, 0));
    ASSERT_NE(k.findArpaTarget(Watched), nullptr);
    ARPADialog* list = k.getArpaDialog();
    ASSERT_NE(list, nullptr);
    EXPECT_GT(aisPlays, 0);
    EXPECT_EQ(k.getAlarmDialog(), nullptr);

    // A stranger 1.5 nm north steering south at 10 kn meets the own ship in 9 minutes.
    heartbeat(aisReport(Stranger, 55.025, 10.5939, 10, 180));
    AlarmDlg* alarms = k.getAlarmDialog();
    ASSERT_NE(alarms, nullptr);
    const std::vector<AlarmEntry> raised = KernalSettings::getInstance()->getAlarms();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].kind, AlarmKindCollision);
    EXPECT_EQ(raised[0].id, Stranger);
    ASSERT_EQ(alarms->list()->getItemCount(), 1);
    EXPECT_GT(alarmPlays, 0);

    // Acknowledge: the window goes and the sound stops, though the ship still comes on.
    QPointer<QDialog> alarmWindow = alarms->window();
    alarms->sendCommand(IDOK, Notify::Clicked);
    processEvents();
    EXPECT_EQ(k.getAlarmDialog(), nullptr);
    EXPECT_TRUE(alarmWindow.isNull());
    const int playsAtAcknowledge = alarmPlays;
    for (int i = 0; i < 3; ++i) heartbeat(aisReport(Stranger, 55.024, 10.5939, 10, 180));
    EXPECT_EQ(alarmPlays, playsAtAcknowledge);
    EXPECT_EQ(k.getAlarmDialog(), nullptr);

    // The list's own acknowledge silences the watch-list alarm.
    list->sendCommand(ARPADialog::IDC_AIS_ALARM, Notify::Clicked);
    const int aisPlaysAtAcknowledge = aisPlays;
    for (int i = 0; i < 3; ++i) heartbeat();
    EXPECT_EQ(aisPlays, aisPlaysAtAcknowledge);
    EXPECT_EQ(k.findArpaTarget(Watched)->aisWatchState, 2);

    // A double click on the stranger's number opens its information window.
    ArpaTargetListCtrl& rows = *list->list();
    const int row = rowOfTarget(rows, Stranger);
    ASSERT_GE(row, 0);
    const QRect cell = rows.visualRect(rows.model()->index(row, ArpaTargetListCtrl::ColNumber));
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(rows.viewport(), Qt::LeftButton, {}, cell.center());
    processEvents();
    TargetInfoDlg* details = k.findTargetInfoDialog(Stranger);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(k.findTargetInfoDialog(Watched), nullptr);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTargetWindowsTest, WindowsClosedByTheNavigatorAreForgottenAndTheListFlagKept) {
    ZelvoKernal& k = start();
    if (!k.getArpaDialog()) k.cmOpenArpaDialog();
    heartbeat(aisReport(Stranger, 55.025, 10.5939, 10, 180));
    ASSERT_NE(k.getAlarmDialog(), nullptr);
    k.cmOpenArpaTargetDetails(Stranger);
    ASSERT_NE(k.findTargetInfoDialog(Stranger), nullptr);

    k.findTargetInfoDialog(Stranger)->OnClose();
    k.getAlarmDialog()->OnClose();
    k.getArpaDialog()->OnClose();
    processEvents();
    EXPECT_EQ(k.findTargetInfoDialog(Stranger), nullptr);
    EXPECT_EQ(k.getAlarmDialog(), nullptr);
    EXPECT_EQ(k.getArpaDialog(), nullptr);
    // Closed from its own box the list leaves its flag: the next start opens it again.
    EXPECT_TRUE(productFlag("ARPA Dialog open"));
    // The close box acknowledges nothing: the next heartbeat brings the alarm window back.
    heartbeat();
    EXPECT_NE(k.getAlarmDialog(), nullptr);
    // A heartbeat after all that runs on the targets without the windows.
    heartbeat(aisReport(Stranger, 55.024, 10.5939, 10, 180));
    EXPECT_EQ(boxes.count(), 0u);
}
