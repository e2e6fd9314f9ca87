#include "Exceptions/LogFileTestSupport.h"
#include "KernalSettings/KernalSettings.h"
#include "KernalSettings/RaisedAlarms.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zelvo::platform::ScopedClockOverride;

namespace {

class CountingPlayer : public AlarmSoundPlayer {
public:
    explicit CountingPlayer(int& plays) : plays(plays) {}
    void play() override { ++plays; }
    int& plays;
};

class AlarmListTest : public ::testing::Test {
protected:
    AlarmListTest() : clock(0) {
        KernalSettings::destroyInstance();
        settings = KernalSettings::getInstance();
        settings->setAlarmSoundPlayer(std::make_unique<CountingPlayer>(plays));
        settings->setIgnoreAlarms(false);
    }
    ScopedClockOverride clock;
    KernalSettings* settings = nullptr;
    int plays = 0;
};

std::vector<std::pair<int, int>> keys(const std::vector<AlarmEntry>& alarms) {
    std::vector<std::pair<int, int>> list;
    for (const AlarmEntry& e : alarms) list.push_back({e.kind, e.id});
    return list;
}

} // namespace

TEST_F(AlarmListTest, IgnoredAlarmsAreNotAddedAndNeverSound) {
    settings->addAlarm({2, 0, "no heading input"});
    settings->setIgnoreAlarms(true);
    settings->addAlarm({1, 0, "Primary GPS: no position input"});
    EXPECT_EQ(settings->getAlarms().size(), 1u);
    clock.set(5000);
    EXPECT_FALSE(settings->updateAlarmSound());
    EXPECT_EQ(plays, 0);
    settings->removeAlarm(2, 0); // removal works while ignoring
    EXPECT_TRUE(settings->getAlarms().empty());
}

TEST_F(AlarmListTest, EntryOfAKeyStaysAsItWasAdded) {
    settings->addAlarm({1, 7, "first"});
    settings->addAlarm({1, 7, "second"});
    ASSERT_EQ(settings->getAlarms().size(), 1u);
    EXPECT_EQ(settings->getAlarms()[0].text, "first");
    settings->acknowledgeAlarm(1, 7);
    settings->addAlarm({1, 7, "third"});
    EXPECT_TRUE(settings->getAlarms()[0].acknowledged);
    settings->acknowledgeAlarm(9, 9); // unknown keys are ignored
    settings->removeAlarm(AlarmEntry(9, 9));
    settings->removeAlarm(AlarmEntry(1, 7, "any text"));
    EXPECT_TRUE(settings->getAlarms().empty());
}

TEST_F(AlarmListTest, AlarmsAreListedByKindThenId) {
    settings->addAlarm({2, 1, "c"});
    settings->addAlarm({1, 9, "b"});
    settings->addAlarm({1, 3, "a"});
    settings->addAlarm({AlarmKindGpsCourseSpeedInput, 0, "d"});
    EXPECT_EQ(keys(settings->getAlarms()),
              (std::vector<std::pair<int, int>> {{1, 3}, {1, 9}, {2, 1}, {AlarmKindGpsCourseSpeedInput, 0}}));
}

TEST_F(AlarmListTest, SoundRepeatsEveryTwoSecondsWhileAnAlarmIsUnacknowledged) {
    settings->addAlarm({3, 12, "Target no [12]: Collision Alarm"});
    clock.set(1500);
    EXPECT_TRUE(settings->updateAlarmSound());
    EXPECT_EQ(plays, 0); // less than 2 s since the program started
    // A call every half second.
    const int expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (int n : expected) {
        clock.advance(500);
        EXPECT_TRUE(settings->updateAlarmSound());
        EXPECT_EQ(plays, n) << clock.now();
    }
    settings->acknowledgeAlarm(3, 12);
    clock.advance(5000);
    EXPECT_FALSE(settings->updateAlarmSound());
    EXPECT_EQ(plays, 3);
    EXPECT_EQ(settings->getAlarms().size(), 1u); // acknowledged, still listed
    settings->removeAlarm(3, 12);
    EXPECT_FALSE(settings->updateAlarmSound());
    EXPECT_TRUE(settings->getAlarms().empty());
}

TEST(AlarmSoundTest, SystemPlayerIsSilentWithoutAnApplicationOrDevice) {
    auto player = createSystemAlarmSoundPlayer();
    player->play(); // no application object: nothing happens, nothing fails
    int argc = 1;
    char name[] = "AlarmSoundTest";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    player->play(); // plays when there is an output device, silent otherwise
    player->play();
    SUCCEED();
}

// Why the alarm cannot be heard reaches the log with logging off (it is off
// by default): once when it comes, once when it changes, once when the sound
// is heard again, however often it is looked at.
TEST_F(AlarmListTest, TheAlarmSoundsTroubleIsLoggedOncePerChangeWithLoggingOff) {
    class TroublePlayer : public AlarmSoundPlayer {
    public:
        explicit TroublePlayer(std::shared_ptr<AlarmSoundTrouble> now) : now(std::move(now)) {}
        void play() override {}
        AlarmSoundTrouble trouble() const override { return *now; }
        std::shared_ptr<AlarmSoundTrouble> now;
    };
    auto now = std::make_shared<AlarmSoundTrouble>();
    settings->setAlarmSoundPlayer(std::make_unique<TroublePlayer>(now));
    Logger::getInstance();
    Logger::enableLogging(false);
    zelvo::test::removeLogFile();
    using Cause = AlarmSoundTrouble::Cause;
    const std::vector<AlarmSoundTrouble> seen = {
        {}, {Cause::NoServer, "no sound server: Connection refused"}, {Cause::NoServer, "no sound server: Connection refused"},
        {Cause::NoAnswer, "no answer"}, {Cause::NoAnswer, "no answer"}, {}, {}};
    for (const AlarmSoundTrouble& trouble : seen) {
        *now = trouble;
        settings->alarmSoundTrouble();
        settings->updateAlarmSound();
    }
    std::vector<std::string> messages;
    for (const auto& line : zelvo::test::readLogLines()) messages.push_back(line.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"the alarm sound cannot be heard: no sound server: Connection refused",
                                                  "the alarm sound cannot be heard: no answer",
                                                  "the alarm sound can be heard again"}));
}

// Whether an alarm was raised between two looks at the list, over a run of
// looks: new ones and ones that come again count; standing, acknowledged and
// ended ones do not.
TEST(RaisedAlarmsTest, CountsOnlyAlarmsThatStandUnacknowledgedAnew) {
    const AlarmEntry gps(AlarmKindGpsPositionInput, 0, "GPS"), collision(AlarmKindCollision, 7, "Target 7");
    AlarmEntry acknowledged = collision;
    acknowledged.acknowledged = true;
    const AlarmEntry secondTarget(AlarmKindCollision, 8, "Target 8");
    struct Look {
        std::vector<AlarmEntry> alarms;
        bool raised;
    };
    const std::vector<Look> looks = {
        {{}, false},
        {{gps}, true},                                   // the first alarm
        {{gps}, false},                                  // it stands
        {{gps, collision}, true},                        // another kind comes
        {{gps, acknowledged}, false},                    // acknowledged
        {{gps, acknowledged, secondTarget}, true},       // another target of the same kind
        {{gps, secondTarget}, false},                    // one ends
        {{gps, collision, secondTarget}, true},          // and comes again
        {{}, false},
        {{gps}, true},
    };
    RaisedAlarms raised;
    for (std::size_t i = 0; i < looks.size(); ++i)
        EXPECT_EQ(raised.update(looks[i].alarms), looks[i].raised) << "look " << i;
}
