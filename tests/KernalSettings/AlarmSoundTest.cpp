// The alarm sound as a listener hears it: the sound file read, and every play
// recorded from a private sound server's output (PulseAudio, and PipeWire with
// its pulse server and session manager), whole, after many plays, and again
// after the server went and came back, hung, lost the sound or its only
// output device; what the player says whenever the sound is not heard.
#include "KernalSettings/AlarmSound.h"
#include "KernalSettings/PulseSoundPlayer.h"
#include "KernalSettings/SoundOutputCheck.h"
#include "KernalSettings/WaveFile.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zelvo::test::describe;
using zelvo::test::PrivateSoundServer;
using zelvo::test::SoundRecording;
using zelvo::test::SoundServerClient;
using zelvo::test::SoundServerKind;
using zelvo::test::soundsHeard;
using zelvo::test::wholePlays;
using zelvo::test::wholePlaysFrom;
using Cause = AlarmSoundTrouble::Cause;

// Found by the messages of the checks, beside the type.
static std::ostream& operator<<(std::ostream& out, const AlarmSoundTrouble& trouble) {
    return out << (trouble.heard() ? std::string("heard") : trouble.reason);
}

namespace {

// Polls the condition until it holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

constexpr auto Limit = 20s;

std::filesystem::path alarmFile() { return zelvo::test::programDir() / AlarmSoundFileName; }

std::vector<std::int16_t> alarmSamples() { return zelvo::test::waveSamples(alarmFile()); }

// The whole plays recorded from the sample on, looked at until there are as
// many as asked for or the limit passed.
bool heardFrom(const SoundRecording& recording, std::size_t from, std::size_t plays,
               std::chrono::milliseconds limit = Limit) {
    const auto sound = alarmSamples();
    return eventually([&] { return wholePlaysFrom(soundsHeard(recording.samples(), sound), from) >= plays; }, limit);
}

// Plays every 2 s, as a standing alarm does, until the condition holds or the
// limit passed.
bool playUntil(AlarmSoundPlayer& player, const std::function<bool()>& condition,
               std::chrono::milliseconds limit = Limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        player.play();
        if (eventually(condition, 2s)) return true;
    }
    return condition();
}

bool isPlaying(SoundServerClient& client) {
    const auto playing = client.playing();
    return std::find(playing.begin(), playing.end(), PulseSoundPlayer::SampleName) != playing.end();
}

// One play, followed in the server from its start to its end: by then the
// player has told whether it was heard.
bool playToTheEnd(AlarmSoundPlayer& player, SoundServerClient& client) {
    player.play();
    return client.waitFor([&] { return isPlaying(client); }, Limit) &&
           client.waitFor([&] { return !isPlaying(client); }, Limit);
}

// Plays as a standing alarm does until a play is heard whole, and the player
// says the sound is heard.
bool playUntilHeard(AlarmSoundPlayer& player, const SoundRecording& recording, std::size_t from = 0) {
    const auto sound = alarmSamples();
    return playUntil(player, [&] { return wholePlaysFrom(soundsHeard(recording.samples(), sound), from) > 0; }) &&
           eventually([&] { return player.trouble().heard(); }, Limit);
}

std::size_t samplesNamed(SoundServerClient& client, const std::string& name) {
    const auto samples = client.samples();
    return static_cast<std::size_t>(std::count(samples.begin(), samples.end(), name));
}

// Each case under each server the desktops run.
class AlarmSoundPlayerTest : public ::testing::TestWithParam<SoundServerKind> {};

std::string serverName(const ::testing::TestParamInfo<SoundServerKind>& info) {
    return zelvo::test::nameOf(info.param);
}

std::vector<std::uint8_t> le(std::uint32_t value, int bytes) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

struct WaveParts {
    std::uint16_t format = 1, channels = 1, bits = 16;
    std::uint32_t rate = 22050;
    std::vector<std::uint8_t> before;  // chunks between the header and "fmt "
    bool dataFirst = false;
    std::vector<std::uint8_t> samples = std::vector<std::uint8_t>(8, 0x11);
    std::uint32_t claimedData = 0;  // 0: the samples' own length
};

std::vector<std::uint8_t> makeWave(const WaveParts& p) {
    auto append = [](std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& what) {
        to.insert(to.end(), what.begin(), what.end());
    };
    std::vector<std::uint8_t> fmt = {'f', 'm', 't', ' '};
    append(fmt, le(16, 4));
    append(fmt, le(p.format, 2));
    append(fmt, le(p.channels, 2));
    append(fmt, le(p.rate, 4));
    append(fmt, le(p.rate * p.channels * p.bits / 8, 4));
    append(fmt, le(p.channels * p.bits / 8, 2));
    append(fmt, le(p.bits, 2));
    std::vector<std::uint8_t> data = {'d', 'a', 't', 'a'};
    append(data, le(p.claimedData ? p.claimedData : static_cast<std::uint32_t>(p.samples.size()), 4));
    append(data, p.samples);
    std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
    append(body, p.before);
    append(body, p.dataFirst ? data : fmt);
    append(body, p.dataFirst ? fmt : data);
    std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
    append(file, le(static_cast<std::uint32_t>(body.size()), 4));
    append(file, body);
    return file;
}

} // namespace

TEST(WaveFileTest, TheShippedAlarmSoundIsReadWhole) {
    std::string error;
    const auto sound = readWaveFile(zelvo::test::programDir() / AlarmSoundFileName, error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->rate, 22050);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->bitsPerSample, 16);
    EXPECT_EQ(sound->data.size(), 12126u * 2);
}

TEST(WaveFileTest, OnlyPcmSoundsOfEightOrSixteenBitsAreTaken) {
    WaveParts listBefore;
    // An odd-sized chunk before the format is padded to an even length.
    listBefore.before = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    WaveParts shortData;
    shortData.claimedData = 1000;  // more than the file holds: the frames there are kept
    WaveParts oddData;
    oddData.samples = std::vector<std::uint8_t>(7, 0x22);  // half a frame at the end is left out
    WaveParts stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    WaveParts floats;
    floats.format = 3;
    floats.bits = 32;
    WaveParts bits24;
    bits24.bits = 24;
    WaveParts threeChannels;
    threeChannels.channels = 3;
    WaveParts dataFirst;
    dataFirst.dataFirst = true;
    WaveParts noSamples;
    noSamples.samples.clear();
    WaveParts noRate;
    noRate.rate = 0;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t dataBytes;  // 0: refused
    };
    const std::vector<Case> cases = {
        {"plain", makeWave(WaveParts{}), 8},
        {"a chunk before the format", makeWave(listBefore), 8},
        {"data cut short", makeWave(shortData), 8},
        {"half a frame", makeWave(oddData), 6},
        {"8-bit stereo", makeWave(stereo8), 8},
        {"floating point", makeWave(floats), 0},
        {"24 bits", makeWave(bits24), 0},
        {"three channels", makeWave(threeChannels), 0},
        {"data before the format", makeWave(dataFirst), 0},
        {"no samples", makeWave(noSamples), 0},
        {"no rate", makeWave(noRate), 0},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0},
        {"empty", {}, 0},
        {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto sound = parseWave(c.bytes, error);
        if (c.dataBytes == 0) {
            EXPECT_FALSE(sound);
            EXPECT_FALSE(error.empty());
        } else {
            ASSERT_TRUE(sound) << error;
            EXPECT_EQ(sound->data.size(), c.dataBytes);
        }
    }
}

// Whether a play is heard, from what the server says of its stream and of
// the output it went to.
TEST(SoundOutputCheckTest, APlayIsHeardOnlyOnADeviceThatIsNotSilenced) {
    const SoundOutput speakers{"alsa_output.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo"};
    SoundOutput dummyByName{"auto_null", "Dummy Output", false, false, true, 0};
    SoundOutput dummyRecorded = dummyByName;
    dummyRecorded.monitorReaders = 1;
    const SoundOutput nullSink{"alarm", "Null Output", false, false, true, 0};
    SoundOutput nullSinkTakenOn = nullSink;
    nullSinkTakenOn.monitorReaders = 1;
    SoundOutput mutedSpeakers = speakers;
    mutedSpeakers.muted = true;
    SoundOutput silentSpeakers = speakers;
    silentSpeakers.silent = true;
    const PlayedStream loud{}, muted{true, false}, silent{false, true};
    struct Case {
        const char* what;
        PlayedStream stream;
        std::optional<SoundOutput> output;
        std::string deviceUnderTest;
        Cause cause;
    };
    const std::vector<Case> cases = {
        {"speakers", loud, speakers, "", Cause::None},
        {"output unknown", loud, std::nullopt, "", Cause::None},
        {"the dummy output", loud, dummyByName, "", Cause::NoDevice},
        {"the dummy output, recorded", loud, dummyRecorded, "", Cause::NoDevice},
        {"a null sink", loud, nullSink, "", Cause::NoDevice},
        {"a null sink taken on elsewhere", loud, nullSinkTakenOn, "", Cause::None},
        {"the null sink under test", loud, nullSink, "alarm", Cause::None},
        {"another null sink than the one under test", loud, nullSink, "other", Cause::NoDevice},
        {"muted output", loud, mutedSpeakers, "", Cause::OutputMuted},
        {"output at 0 %", loud, silentSpeakers, "", Cause::OutputMuted},
        {"muted stream", muted, speakers, "", Cause::SoundMuted},
        {"stream at 0 %", silent, speakers, "", Cause::SoundMuted},
        {"muted stream, output unknown", muted, std::nullopt, "", Cause::SoundMuted},
        {"muted stream into the dummy output", muted, dummyByName, "", Cause::NoDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AlarmSoundTrouble trouble = judgePlay(c.stream, c.output, c.deviceUnderTest);
        EXPECT_EQ(trouble.cause, c.cause) << trouble;
        EXPECT_EQ(trouble.reason.empty(), c.cause == Cause::None) << trouble;
    }
    EXPECT_TRUE(isNullSink("module-null-sink.c", ""));
    EXPECT_TRUE(isNullSink("PipeWire", "support.null-audio-sink"));
    EXPECT_FALSE(isNullSink("module-alsa-card.c", ""));
    EXPECT_FALSE(isNullSink("PipeWire", "api.alsa.pcm.sink"));
}

TEST_P(AlarmSoundPlayerTest, EveryPlayOfManyIsHeardWholeFromOneSampleOfTheProgram) {
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    SoundRecording recording;
    ASSERT_TRUE(recording.ok()) << recording.error();
    const auto sound = alarmSamples();
    ASSERT_FALSE(sound.empty());
    // A copy left by an earlier run that ended without removing it, and not
    // the alarm sound: replaced, not added to.
    SoundServerClient client;
    ASSERT_TRUE(client.ok()) << client.error();
    ASSERT_TRUE(client.uploadSample(PulseSoundPlayer::SampleName, std::vector<std::int16_t>(4000, 9000)))
        << client.error();

    PulseSoundPlayer player(alarmFile());
    // As many as an alarm standing for a minute sounds, each started once the
    // one before has been heard: the first while the player still connects.
    constexpr std::size_t Plays = 30;
    std::vector<zelvo::test::HeardSound> heard;
    for (std::size_t play = 1; play <= Plays; ++play) {
        player.play();
        ASSERT_TRUE(eventually([&] { return (heard = soundsHeard(recording.samples(), sound)).size() >= play; }, Limit))
            << "play " << play << ": " << describe(heard) << recording.error() << player.trouble();
    }
    EXPECT_EQ(heard.size(), Plays) << describe(heard);
    EXPECT_EQ(wholePlays(heard), Plays) << describe(heard);
    EXPECT_TRUE(eventually([&] { return player.trouble().heard(); }, Limit)) << player.trouble();
    EXPECT_EQ(client.samples(), std::vector<std::string>{PulseSoundPlayer::SampleName});
}

// The sound server comes after the program, goes as in a crash, and comes
// again: while it is away the player says so, and once it is back the sound
// is heard again, without a new player.
TEST_P(AlarmSoundPlayerTest, TheSoundFollowsAServerThatComesLateAndAgainAfterACrash) {
    PrivateSoundServer server(GetParam());
    PulseSoundPlayer player(alarmFile());
    player.play();
    ASSERT_TRUE(eventually([&] { return !player.trouble().heard(); }, Limit));
    EXPECT_EQ(player.trouble().cause, Cause::NoServer) << player.trouble();
    EXPECT_NE(player.trouble().reason.find("no sound server"), std::string::npos) << player.trouble();

    for (const char* coming : {"comes after the program", "comes again after a crash"}) {
        SCOPED_TRACE(coming);
        ASSERT_TRUE(server.start()) << server.log();
        SoundRecording recording;
        ASSERT_TRUE(recording.ok()) << recording.error();
        EXPECT_TRUE(eventually([&] { return player.trouble().heard(); }, Limit)) << player.trouble();
        player.play();
        EXPECT_TRUE(heardFrom(recording, 0, 1)) << player.trouble();

        server.kill();
        EXPECT_TRUE(eventually([&] { return player.trouble().cause == Cause::NoServer; }, Limit)) << player.trouble();
        player.play();  // nothing to play to: nothing fails
    }
}

// A server that stops answering, or PipeWire without its session manager,
// which nothing plays through: within a few seconds the player says so, and
// once the server plays again the sound is heard again without a new player.
TEST_P(AlarmSoundPlayerTest, AServerThatDoesNotPlayIsToldAndHeardAgainOnceItDoes) {
    struct Case {
        const char* what;
        std::function<void(PrivateSoundServer&)> stop, goOn;
    };
    std::vector<Case> cases = {{"the server hangs", [](PrivateSoundServer& s) { s.hang(); },
                                [](PrivateSoundServer& s) { ASSERT_TRUE(s.resume()) << s.log(); }}};
    if (GetParam() == SoundServerKind::PipeWire)
        cases.push_back({"the session manager is killed", [](PrivateSoundServer& s) { s.killSessionManager(); },
                         [](PrivateSoundServer& s) { ASSERT_TRUE(s.startSessionManager()) << s.log(); }});
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    PulseSoundPlayer player(alarmFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SoundRecording recording;
            ASSERT_TRUE(recording.ok()) << recording.error();
            EXPECT_TRUE(playUntilHeard(player, recording)) << player.trouble();
        }
        c.stop(server);
        const auto stopped = std::chrono::steady_clock::now();
        EXPECT_TRUE(playUntil(player, [&] { return !player.trouble().heard(); })) << player.trouble();
        const double toldAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
        const AlarmSoundTrouble told = player.trouble();

        c.goOn(server);
        SoundRecording recording;
        ASSERT_TRUE(recording.ok()) << recording.error();
        EXPECT_TRUE(playUntilHeard(player, recording)) << player.trouble();
        std::printf("%s: told %.1f s after (%s)\n", c.what, toldAfter, told.reason.c_str());
    }
}

// PipeWire takes the plays but never puts them on an output (its session
// manager, started again, does not take on the output an earlier one used):
// the player says so within a few seconds, goes on asking over a new
// connection, and leaves no play waiting in the server.
TEST(AlarmSoundUnplayedTest, PlaysTakenButNeverPlayedAreToldAndLeaveNothingBehind) {
    PrivateSoundServer server(SoundServerKind::PipeWire);
    ASSERT_TRUE(server.start()) << server.log();
    {
        SoundServerClient client;
        ASSERT_TRUE(client.ok()) << client.error();
        ASSERT_TRUE(client.addNullSink("held")) << client.error();
    }
    PulseSoundPlayer player(alarmFile());
    {
        SoundServerClient client;
        ASSERT_TRUE(playToTheEnd(player, client)) << player.trouble();
    }
    server.killSessionManager();
    ASSERT_TRUE(server.startSessionManager("held")) << server.log();
    SoundServerClient client;
    ASSERT_TRUE(client.ok()) << client.error();
    EXPECT_TRUE(playUntil(player, [&] { return player.trouble().cause == Cause::NoAnswer; })) << player.trouble();
    // Each repeat waits at most its time limit, and is then taken away.
    const auto waiting = [&] {
        const auto playing = client.playing();
        return std::count(playing.begin(), playing.end(), PulseSoundPlayer::SampleName);
    };
    for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(repeat);
        player.play();
        EXPECT_TRUE(client.waitFor([&] { return waiting() > 0; }, Limit)) << "the server did not take the play";
        EXPECT_TRUE(client.waitFor([&] { return waiting() == 0; }, Limit)) << "a play is left waiting in the server";
    }
    EXPECT_EQ(player.trouble().cause, Cause::NoAnswer) << player.trouble();
}

// What desktops do to sounds through their sound settings: the alarm is
// either heard, or the player says why not; the desktops' "System Sounds"
// volume does not silence it.
TEST_P(AlarmSoundPlayerTest, TheSoundSettingsLeaveTheAlarmHeardOrItIsTold) {
    struct Case {
        const char* what;
        std::function<bool(SoundServerClient&)> set, undo;
        Cause cause;  // None: heard
    };
    const std::vector<Case> cases = {
        {"the desktop's event sounds muted",
         [](SoundServerClient& c) { return c.writeStreamEntry("sink-input-by-media-role:event", true, 1.0); },
         [](SoundServerClient& c) { return c.writeStreamEntry("sink-input-by-media-role:event", false, 1.0); },
         Cause::None},
        {"the desktop's event sounds at 0 %",
         [](SoundServerClient& c) { return c.writeStreamEntry("sink-input-by-media-role:event", false, 0.0); },
         [](SoundServerClient& c) { return c.writeStreamEntry("sink-input-by-media-role:event", false, 1.0); },
         Cause::None},
        {"the alarm's own stream muted",
         [](SoundServerClient& c) { return c.writeStreamEntry("sink-input-by-media-role:alarm", true, 1.0); },
         [](SoundServerClient& c) { return c.writeStreamEntry("sink-input-by-media-role:alarm", false, 1.0); },
         Cause::SoundMuted},
        {"the output muted", [](SoundServerClient& c) { return c.muteSink(zelvo::test::TestSinkName, true); },
         [](SoundServerClient& c) { return c.muteSink(zelvo::test::TestSinkName, false); }, Cause::OutputMuted},
    };
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    SoundServerClient client;
    ASSERT_TRUE(client.ok()) << client.error();
    SoundRecording recording;
    ASSERT_TRUE(recording.ok()) << recording.error();
    PulseSoundPlayer player(alarmFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.set(client)) << client.error();
        const std::size_t from = recording.samples().size();
        std::size_t whole = 0;
        // Heard, or told: never silent without a word.
        EXPECT_TRUE(playUntil(player, [&] {
            whole = wholePlaysFrom(soundsHeard(recording.samples(), alarmSamples()), from);
            return (whole > 0 && player.trouble().heard()) || !player.trouble().heard();
        })) << player.trouble();
        EXPECT_EQ(player.trouble().cause, c.cause) << player.trouble();
        if (!player.trouble().heard()) {
            EXPECT_EQ(whole, 0u) << "heard, but told it is not";
        }
        ASSERT_TRUE(c.undo(client)) << client.error();
        EXPECT_TRUE(playUntil(player, [&] { return player.trouble().heard(); })) << player.trouble();
    }
}

// The server loses the sound (removed from its cache): it is there again in
// time for the next play, which is heard.
TEST_P(AlarmSoundPlayerTest, ALostSoundIsHeardAgainAtTheNextPlay) {
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    SoundServerClient client;
    ASSERT_TRUE(client.ok()) << client.error();
    SoundRecording recording;
    ASSERT_TRUE(recording.ok()) << recording.error();
    PulseSoundPlayer player(alarmFile());
    player.play();
    ASSERT_TRUE(heardFrom(recording, 0, 1)) << player.trouble();
    for (int lost = 1; lost <= 2; ++lost) {
        SCOPED_TRACE(lost);
        ASSERT_TRUE(client.removeSample(PulseSoundPlayer::SampleName)) << client.error();
        EXPECT_TRUE(client.waitFor([&] { return samplesNamed(client, PulseSoundPlayer::SampleName) == 1; }, Limit))
            << "not uploaded again";
        const std::size_t from = recording.samples().size();
        player.play();
        EXPECT_TRUE(heardFrom(recording, from, 1)) << player.trouble();
    }
}

// The only output device goes: the server plays into its dummy output, and
// the player says the alarm reaches no device; the device comes back and the
// sound is heard there again.
TEST_P(AlarmSoundPlayerTest, TheDummyOutputOfAServerWithoutADeviceIsTold) {
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    SoundServerClient client;
    ASSERT_TRUE(client.ok()) << client.error();
    PulseSoundPlayer player(alarmFile());
    {
        SoundRecording recording;
        ASSERT_TRUE(recording.ok()) << recording.error();
        player.play();
        ASSERT_TRUE(heardFrom(recording, 0, 1)) << player.trouble();
    }
    ASSERT_TRUE(server.removeTestSink()) << server.log();
    ASSERT_TRUE(client.waitFor([&] { return client.defaultSink() == "auto_null"; }, Limit)) << client.defaultSink();
    EXPECT_TRUE(playUntil(player, [&] { return player.trouble().cause == Cause::NoDevice; })) << player.trouble();
    // PipeWire may still refuse a play for want of any output while its dummy
    // takes the sink's place (told as no device too); the play after that
    // names the dummy.
    EXPECT_TRUE(playUntil(player, [&] {
        return player.trouble().cause == Cause::NoDevice && player.trouble().reason.find("auto_null") != std::string::npos;
    })) << player.trouble();

    ASSERT_TRUE(server.addTestSink()) << server.log();
    SoundRecording recording;
    ASSERT_TRUE(recording.ok()) << recording.error();
    EXPECT_TRUE(playUntilHeard(player, recording)) << player.trouble();
}

// A null sink leads nowhere unless something takes its monitor on (as the
// test's recording does), or it is named as the device under test.
TEST_P(AlarmSoundPlayerTest, ANullSinkIsADeviceOnlyWhenItsMonitorIsTakenOnOrItIsTheOneUnderTest) {
    PrivateSoundServer server(GetParam());
    ASSERT_TRUE(server.start()) << server.log();
    SoundServerClient client;
    ASSERT_TRUE(client.ok()) << client.error();
    const std::string underTest = std::getenv(PulseSoundPlayer::DeviceUnderTestVariable);
    struct Case {
        const char* what;
        bool named;
        bool recorded;
        Cause cause;
    };
    for (const Case& c : {Case{"not named, not recorded", false, false, Cause::NoDevice},
                          Case{"not named, recorded", false, true, Cause::None},
                          Case{"named, not recorded", true, false, Cause::None}}) {
        SCOPED_TRACE(c.what);
        if (c.named)
            ::setenv(PulseSoundPlayer::DeviceUnderTestVariable, underTest.c_str(), 1);
        else
            ::unsetenv(PulseSoundPlayer::DeviceUnderTestVariable);
        std::optional<SoundRecording> recording;
        if (c.recorded) {
            ASSERT_TRUE(recording.emplace().ok()) << recording->error();
        }
        PulseSoundPlayer player(alarmFile());
        for (int play = 0; play < 2; ++play) {
            ASSERT_TRUE(playToTheEnd(player, client)) << client.error();
            EXPECT_EQ(player.trouble().cause, c.cause) << player.trouble();
        }
    }
    ::setenv(PulseSoundPlayer::DeviceUnderTestVariable, underTest.c_str(), 1);
}

TEST(AlarmSoundRefusedTest, ASoundThatCannotBePlayedIsTold) {
    for (const SoundServerKind kind : {SoundServerKind::PulseAudio, SoundServerKind::PipeWire}) {
        SCOPED_TRACE(zelvo::test::nameOf(kind) + ", a server without an output device");
        PrivateSoundServer server(kind, false);
        ASSERT_TRUE(server.start()) << server.log();
        PulseSoundPlayer player(alarmFile());
        EXPECT_TRUE(playUntil(player, [&] { return player.trouble().cause == Cause::NoDevice; })) << player.trouble();
        EXPECT_NE(player.trouble().reason.find("no output device"), std::string::npos) << player.trouble();
    }
    {
        SCOPED_TRACE("a file that is no sound");
        const auto file = zelvo::test::programDir() / "NoSound.wav";
        std::ofstream(file) << "RIFF, but no sound";
        PulseSoundPlayer player(file);
        player.play();
        EXPECT_EQ(player.trouble().cause, Cause::BadFile);
        EXPECT_NE(player.trouble().reason.find("NoSound.wav"), std::string::npos) << player.trouble();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, AlarmSoundPlayerTest,
                         ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire), serverName);
