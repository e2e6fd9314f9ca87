// The alarm sound as a listener hears it: the sound file read, and every play
// recorded from a private sound server's output, whole, after many plays, and
// again after the server went and came back; what the player says when the
// sound cannot be heard.
#include "KernalSettings/AlarmSound.h"
#include "KernalSettings/PulseSoundPlayer.h"
#include "KernalSettings/WaveFile.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zelvo::test::describe;
using zelvo::test::PrivateSoundServer;
using zelvo::test::SoundRecording;
using zelvo::test::soundsHeard;
using zelvo::test::wholePlays;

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

TEST(AlarmSoundPlayerTest, EveryPlayOfManyIsHeardWhole) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start()) << server.log();
    SoundRecording recording;
    ASSERT_TRUE(recording.ok()) << recording.error();
    const auto sound = zelvo::test::waveSamples(zelvo::test::programDir() / AlarmSoundFileName);
    ASSERT_FALSE(sound.empty());

    PulseSoundPlayer player(zelvo::test::programDir() / AlarmSoundFileName);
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
    EXPECT_EQ(player.trouble(), "");
}

// The sound server comes after the program, goes as in a crash, and comes
// again: while it is away the player says so, and once it is back the sound
// is heard again, without a new player.
TEST(AlarmSoundPlayerTest, TheSoundFollowsAServerThatComesLateAndAgainAfterACrash) {
    PrivateSoundServer server;
    const auto sound = zelvo::test::waveSamples(zelvo::test::programDir() / AlarmSoundFileName);
    PulseSoundPlayer player(zelvo::test::programDir() / AlarmSoundFileName);
    player.play();
    ASSERT_TRUE(eventually([&] { return !player.trouble().empty(); }, Limit));
    EXPECT_NE(player.trouble().find("no sound server"), std::string::npos) << player.trouble();

    for (const char* coming : {"comes after the program", "comes again after a crash"}) {
        SCOPED_TRACE(coming);
        ASSERT_TRUE(server.start()) << server.log();
        SoundRecording recording;
        ASSERT_TRUE(recording.ok()) << recording.error();
        EXPECT_TRUE(eventually([&] { return player.trouble().empty(); }, Limit)) << player.trouble();
        player.play();
        std::vector<zelvo::test::HeardSound> heard;
        EXPECT_TRUE(eventually([&] { return wholePlays(heard = soundsHeard(recording.samples(), sound)) == 1; }, Limit))
            << describe(heard) << player.trouble();

        server.kill();
        EXPECT_TRUE(eventually([&] { return !player.trouble().empty(); }, Limit));
        player.play();  // nothing to play to: nothing fails
    }
}

TEST(AlarmSoundPlayerTest, ASoundThatCannotBePlayedIsTold) {
    {
        SCOPED_TRACE("a server without an output device");
        PrivateSoundServer server(false);
        ASSERT_TRUE(server.start()) << server.log();
        PulseSoundPlayer player(zelvo::test::programDir() / AlarmSoundFileName);
        player.play();
        EXPECT_TRUE(eventually([&] { return player.trouble().find("does not play") != std::string::npos; }, Limit))
            << player.trouble();
    }
    {
        SCOPED_TRACE("a file that is no sound");
        const auto file = zelvo::test::programDir() / "NoSound.wav";
        std::ofstream(file) << "RIFF, but no sound";
        PulseSoundPlayer player(file);
        player.play();
        EXPECT_NE(player.trouble().find("NoSound.wav"), std::string::npos) << player.trouble();
    }
}
