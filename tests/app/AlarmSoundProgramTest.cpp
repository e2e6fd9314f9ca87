// The collision alarm as the navigator hears it: the real plotter on a
// desktop of its own, a sound server of the test's own (PulseAudio, and
// PipeWire with its session manager) whose output is recorded, and a radar
// whose targets come down on the own ship. Every repeat of the sound is heard
// whole for as long as the alarm stands, and again for the alarms after an
// acknowledge; a server that comes after the plotter, or again after a crash,
// is used within seconds; the desktop's event sounds muted leave it heard; a
// sound the server lost is heard again at the next repeat; while the sound
// reaches no device (no server, the only device unplugged, PipeWire without
// its session manager) the alarm window says the alarm cannot be heard, and
// the log says why, with the log switched off.
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "ScreenWindows.h"
#include "SerialLineInstruments.h"

#include "CollisionRadar.h"
#include "ComPort/PtyPair.h"
#include "KernalSettings/PulseSoundPlayer.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Named: the program tests are built as one unit.
namespace alarmsoundtest {

using namespace zelvo::test::storekeys;
using namespace std::chrono_literals;
using zelvo::test::describe;
using zelvo::test::Desktop;
using zelvo::test::HeardSound;
using zelvo::test::keepScreenshot;
using zelvo::test::Plotter;
using zelvo::test::PrivateSoundServer;
using zelvo::test::SoundRecording;
using zelvo::test::SoundServerClient;
using zelvo::test::SoundServerKind;
using zelvo::test::soundsHeard;
using zelvo::test::waitUntil;
using zelvo::test::wholePlays;
using zelvo::test::wholePlaysFrom;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
// A sound server that comes is heard from within this.
constexpr auto SoundBackLimit = 20s;
constexpr int RadarPortNo = 3;

using Instruments = zelvo::test::CollisionRadar;

// The plotter reading the instruments on a desktop of its own, alarms not
// ignored, its log on or off.
struct Watch {
    bool logging = true;
    porttest::PtyPair line;
    std::unique_ptr<Instruments> instruments;
    std::unique_ptr<XDisplay> display;
    std::unique_ptr<Plotter> plotter;

    void start() {
        ASSERT_TRUE(line.ok());
        ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
        ASSERT_TRUE(writeRegistryInt(MapViewKey, "MapViewType", 1));
        ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", 55.5));
        ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", 11.25));
        ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", 20000.0));
        ASSERT_TRUE(zelvo::test::writeInstrumentsOnSerialLine(RadarPortNo, line.slaveName, true));
        ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false));
        ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "log enabled", logging));
        ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", false));
        instruments = std::make_unique<Instruments>(line, std::chrono::seconds(1));
        display = std::make_unique<XDisplay>(1280, 1024, Desktop::WindowManager);
        plotter = std::make_unique<Plotter>(display.get());
        const std::vector<XWindow> windows = zelvo::test::settledWindows(*display, {"Draw"});
        ASSERT_TRUE(zelvo::test::frameOf(windows)) << describe(windows) << plotter->output();
        ASSERT_FALSE(zelvo::test::named(windows, "ALARM")) << "an alarm stands before any target came up";
    }

    // A target comes up and its alarm window shows.
    std::optional<XWindow> raiseAlarm() {
        instruments->addTarget();
        return display->waitForWindow("ALARM", StartLimit);
    }

    void end() {
        plotter->signal(SIGTERM);
        EXPECT_EQ(plotter->waitForExit(EndLimit), 0) << plotter->output();
    }
};

// The program's log.
std::string programLog() {
    std::ifstream in(zelvo::test::programDir() / "log.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The red of the notice in the strip of the alarm window beside its button,
// below its list: how many pixels of it the screen shows.
std::size_t noticePixels(const XDisplay& display) {
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    if (!alarm) return 0;
    const zelvo::test::Screenshot shot = display.screenshot().crop(*alarm);
    std::size_t red = 0;
    for (int y = shot.height * 85 / 100; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.pixel(x, y);
            const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            if (r >= 160 && g <= 90 && b <= 90) ++red;
        }
    return red;
}

// The processor time the process has used, seconds.
double processorSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Each case under each server the desktops run.
class AlarmSoundProgramTest : public ::testing::TestWithParam<SoundServerKind> {};

std::string serverName(const ::testing::TestParamInfo<SoundServerKind>& info) {
    return zelvo::test::nameOf(info.param);
}

} // namespace

// A collision alarm that stands unacknowledged: every repeat is heard whole,
// a dozen times over; acknowledged, and two more targets each raise an alarm
// that is heard whole again.
TEST_P(AlarmSoundProgramTest, EveryRepeatIsHeardWholeWhileTheAlarmStandsAndForTheAlarmsAfterAnAcknowledge) {
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    SoundRecording recording;
    ASSERT_TRUE(recording.ok()) << recording.error();
    const auto sound = zelvo::test::waveSamples(zelvo::test::programDir() / "AlarmSound.wav");
    ASSERT_FALSE(sound.empty());
    Watch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start());

    std::vector<HeardSound> heard;
    const auto heardNow = [&] { return heard = soundsHeard(recording.samples(), sound); };
    constexpr std::size_t Repeats = 12;
    std::size_t before = heardNow().size();
    std::size_t alarmFrom = recording.samples().size();
    const std::optional<XWindow> alarm = watch.raiseAlarm();
    ASSERT_TRUE(alarm) << describe(watch.display->windows()) << watch.plotter->output();
    const auto shown = std::chrono::steady_clock::now();
    const double cpuFrom = processorSeconds(watch.plotter->pid());
    EXPECT_TRUE(waitUntil([&] { return heardNow().size() >= before + Repeats; }, StartLimit + Repeats * 3s))
        << describe(heard) << watch.plotter->output();
    const double cpuSeconds = processorSeconds(watch.plotter->pid()) - cpuFrom;
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_EQ(wholePlays(heard), heard.size()) << "a repeat was not heard whole: " << describe(heard);
    std::printf("%s: %zu repeats heard (%zu whole), the first %.2f s after the alarm window showed; longest silence "
                "%.2f s; the plotter used %.1f %% of a core\n",
                zelvo::test::nameOf(GetParam()).c_str(), heard.size() - before, wholePlays(heard),
                heard.size() > before
                    ? std::chrono::duration<double>(recording.stampOf(heard[before].start) - shown).count()
                    : -1.0,
                zelvo::test::longestSilence(heard, sound.size(), alarmFrom, recording.samples().size()),
                100.0 * cpuSeconds / wallSeconds);

    for (const char* later : {"second", "third"}) {
        SCOPED_TRACE(std::string("the ") + later + " alarm");
        const std::optional<XWindow> standing = watch.display->findWindow("ALARM");
        ASSERT_TRUE(standing) << describe(watch.display->windows());
        ASSERT_TRUE(watch.display->typeKeys(*standing, {"Return"}));
        ASSERT_TRUE(waitUntil([&] { return !watch.display->findWindow("ALARM"); }, StartLimit))
            << "the alarm was not acknowledged: " << describe(watch.display->windows());
        before = heardNow().size();
        ASSERT_TRUE(watch.raiseAlarm()) << describe(watch.display->windows());
        EXPECT_TRUE(waitUntil([&] { return heardNow().size() >= before + 3; }, StartLimit)) << describe(heard);
        EXPECT_EQ(wholePlays(heard), heard.size()) << "a repeat was not heard whole: " << describe(heard);
    }
    watch.end();
}

// No sound server while the alarm stands: the alarm window says the alarm
// cannot be heard and the log says why. A server that comes is heard from
// within seconds and the notice goes; after a crash of the server the notice
// comes back, and goes again with the next server.
TEST_P(AlarmSoundProgramTest, WithoutASoundServerTheNavigatorIsToldAndAServerThatComesIsHeard) {
    PrivateSoundServer server(GetParam());
    const auto sound = zelvo::test::waveSamples(zelvo::test::programDir() / "AlarmSound.wav");
    Watch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start());
    ASSERT_TRUE(watch.raiseAlarm()) << describe(watch.display->windows()) << watch.plotter->output();
    EXPECT_TRUE(waitUntil([&] { return noticePixels(*watch.display) > 0; }, StartLimit))
        << "the alarm window does not say the alarm cannot be heard";
    keepScreenshot(watch.display->screenshot(), "AlarmSound-no-server-" + zelvo::test::nameOf(GetParam()));
    EXPECT_TRUE(waitUntil([&] { return programLog().find("cannot be heard: no sound server") != std::string::npos; },
                          StartLimit))
        << programLog();

    for (const char* coming : {"comes after the plotter", "comes again after a crash"}) {
        SCOPED_TRACE(std::string("the sound server ") + coming);
        ASSERT_TRUE(server.start()) << server.log();
        SoundRecording recording;
        ASSERT_TRUE(recording.ok()) << recording.error();
        std::vector<HeardSound> heard;
        EXPECT_TRUE(waitUntil([&] { return wholePlays(heard = soundsHeard(recording.samples(), sound)) >= 2; },
                              SoundBackLimit))
            << describe(heard) << programLog();
        EXPECT_TRUE(waitUntil([&] { return noticePixels(*watch.display) == 0; }, SoundBackLimit))
            << "the notice stays with the sound back";
        keepScreenshot(watch.display->screenshot(), "AlarmSound-heard-" + zelvo::test::nameOf(GetParam()));
        EXPECT_NE(programLog().find("can be heard again"), std::string::npos) << programLog();

        server.kill();
        EXPECT_TRUE(waitUntil([&] { return noticePixels(*watch.display) > 0; }, StartLimit))
            << "the alarm window does not say the alarm cannot be heard";
    }
    EXPECT_TRUE(watch.display->findWindow("ALARM")) << "the alarm went by itself";
    watch.end();
}

// One alarm stands while the desktop and its sound server do what they do:
// the event sounds muted in the sound settings, the sound lost by the server,
// under PipeWire the session manager killed and started again, and the only
// output device unplugged and plugged in again. The navigator hears every
// repeat the server plays, or the alarm window tells him he cannot hear it
// and the log says why, although the log is switched off.
TEST_P(AlarmSoundProgramTest, TheAlarmIsHeardOrTheNavigatorIsToldWhateverTheDesktopsSoundDoes) {
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    SoundServerClient client;
    ASSERT_TRUE(client.ok()) << client.error();
    const auto sound = zelvo::test::waveSamples(zelvo::test::programDir() / "AlarmSound.wav");
    auto recording = std::make_unique<SoundRecording>();
    ASSERT_TRUE(recording->ok()) << recording->error();
    Watch watch;
    watch.logging = false;
    ASSERT_NO_FATAL_FAILURE(watch.start());
    ASSERT_TRUE(watch.raiseAlarm()) << describe(watch.display->windows()) << watch.plotter->output();
    const std::string name = zelvo::test::nameOf(GetParam());
    std::vector<HeardSound> heard;
    // Heard whole from this point of the recording on, and nothing told.
    const auto heardAgain = [&](std::size_t from, const char* what) {
        EXPECT_TRUE(waitUntil([&] { return wholePlaysFrom(heard = soundsHeard(recording->samples(), sound), from) >= 2; },
                              SoundBackLimit))
            << what << ": " << describe(heard) << programLog();
        EXPECT_TRUE(waitUntil([&] { return noticePixels(*watch.display) == 0; }, SoundBackLimit))
            << what << ": the notice stands with the sound heard; default output " << client.defaultSink();
    };
    // Told in the window and in the log.
    const auto told = [&](const std::string& why, const char* what) {
        EXPECT_TRUE(waitUntil([&] { return noticePixels(*watch.display) > 0; }, SoundBackLimit))
            << what << ": the alarm window does not say the alarm cannot be heard";
        EXPECT_TRUE(waitUntil([&] { return programLog().find("cannot be heard: " + why) != std::string::npos; },
                              SoundBackLimit))
            << what << ": " << programLog();
    };
    heardAgain(0, "the alarm");

    // The desktops' "System Sounds": the navigator's muted beeps, not his alarm.
    ASSERT_TRUE(client.writeStreamEntry("sink-input-by-media-role:event", true, 1.0)) << client.error();
    heardAgain(recording->samples().size(), "the event sounds muted");

    // The sound lost by the server: heard at the next repeat the server plays.
    const std::size_t lost = recording->samples().size();
    ASSERT_TRUE(client.removeSample(PulseSoundPlayer::SampleName)) << client.error();
    const auto ours = [&] {
        const auto playing = client.playing();
        return std::find(playing.begin(), playing.end(), PulseSoundPlayer::SampleName) != playing.end();
    };
    EXPECT_TRUE(client.waitFor(ours, SoundBackLimit)) << "no repeat after the sound was lost";
    EXPECT_TRUE(client.waitFor([&] { return !ours(); }, SoundBackLimit));
    EXPECT_TRUE(waitUntil([&] { return wholePlaysFrom(heard = soundsHeard(recording->samples(), sound), lost) >= 1; },
                          SoundBackLimit))
        << "the next repeat after the sound was lost is not heard: " << describe(heard);
    const auto samples = client.samples();
    EXPECT_EQ(std::count(samples.begin(), samples.end(), PulseSoundPlayer::SampleName), 1);

    if (GetParam() == SoundServerKind::PipeWire) {
        // Without its session manager, PipeWire plays nothing anywhere.
        server.killSessionManager();
        recording.reset();
        told("", "the session manager killed");
        keepScreenshot(watch.display->screenshot(), "AlarmSound-no-session-manager");
        ASSERT_TRUE(server.startSessionManager()) << server.log();
        recording = std::make_unique<SoundRecording>();
        ASSERT_TRUE(recording->ok()) << recording->error();
        heardAgain(0, "the session manager back");
    }
    // The only device unplugged: the server's dummy output is no device.
    recording.reset();
    ASSERT_TRUE(server.removeTestSink()) << server.log();
    told("the sound goes to the dummy output", "the device unplugged");
    keepScreenshot(watch.display->screenshot(), "AlarmSound-no-device-" + name);
    ASSERT_TRUE(server.addTestSink()) << server.log();
    recording = std::make_unique<SoundRecording>();
    ASSERT_TRUE(recording->ok()) << recording->error();
    heardAgain(0, "the device plugged in again");
    EXPECT_NE(programLog().find("can be heard again"), std::string::npos) << programLog();

    EXPECT_TRUE(watch.display->findWindow("ALARM")) << "the alarm went by itself";
    watch.end();
}

INSTANTIATE_TEST_SUITE_P(Servers, AlarmSoundProgramTest,
                         ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire), serverName);

} // namespace alarmsoundtest
