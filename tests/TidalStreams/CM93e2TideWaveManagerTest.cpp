/*
 * Checks the tide wave manager against a fake CM93 engine whose port list the tests fill in. The
 * manager is one shared instance that loads its ports from the installed engine and keeps them
 * until releaseTideData. A test therefore installs its engine before calling getInstance, and
 * releases before another engine's ports can show.
 */
#include "TidalStreams/CM93e2TideWaveManager.h"

#include "EngineDoubles/FakeCm93Engine.h"
#include "Exceptions/ZelvoCException.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/GeoPos.h"
#include "support/FreshState.h"

#include <gtest/gtest.h>

namespace {

// The last test leaves behind a manager whose loading failed and has no Ports to release it, so
// this release before each test keeps that state out of the next one.
const bool reset = zelvo::test::resetBeforeEachTest([] { CM93e2TideWaveManager::releaseTideData(); });

// The destructor body runs before the members go, so the tide data are released while the engine
// is still installed. The engine is declared first because installed is made from it.
struct Ports {
    fake::FakeCm93Engine engine;
    cm93::ScopedEngine installed{engine};
    explicit Ports(std::vector<std::pair<int, int>> ports) { engine.ports = std::move(ports); }
    ~Ports() { CM93e2TideWaveManager::releaseTideData(); }
};

} // namespace

TEST(CM93e2TideWaveManagerTest, FindsTheNearestPortTheFirstOfEqualOnes) {
    const struct {
        std::vector<std::pair<int, int>> ports;
        GeoPos position;
        int expected;
    } cases[] = {
        {{{3330, 480}, {3360, 480}}, GeoPos(55.0 + 50.0 / 60.0, 8.0), 1},  // 55°30'N and 56°00'N, 8°E
        {{{3360, 480}, {3330, 480}, {3330, 480}}, GeoPos(55.5, 8.1), 1},  // equal ones: the first
        {{{-3330, -480}, {0, 0}}, GeoPos(-55.0, -8.0), 0},                 // south and west
        {{}, GeoPos(55.0, 8.0), -1},
    };
    // The release at the end of each round makes the next getInstance load the next list. In the
    // first case 55°50' is minute 3350, 20 away from 3330 but 10 from 3360, so index 1 wins.
    for (const auto& c : cases) {
        Ports world(c.ports);
        CM93e2TideWaveManager* manager = CM93e2TideWaveManager::getInstance();
        EXPECT_EQ(manager->findNearestTidePort(c.position), c.expected);
        ASSERT_EQ(manager->getTidePorts().size(), c.ports.size());
        for (std::size_t i = 0; i < c.ports.size(); ++i) {
            EXPECT_EQ(manager->getTidePorts()[i].latitudeMinutes, c.ports[i].first);
            EXPECT_EQ(manager->getTidePorts()[i].longitudeMinutes, c.ports[i].second);
        }
    }
}

TEST(CM93e2TideWaveManagerTest, MakesWavesOnlyForPortsOfTheListAndReportsEngineFailures) {
    Ports world({{3330, 480}, {3360, 480}});
    CM93e2TideWaveManager* manager = CM93e2TideWaveManager::getInstance();
    EXPECT_EQ(manager->createTideWave(2, 0.25, 1, 6, 2023), nullptr) << "the number equal to the count";
    EXPECT_EQ(manager->createTideWave(-1, 0.25, 1, 6, 2023), nullptr);
    auto wave = manager->createTideWave(1, 0.25, 14, 6, 2023);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->portLat(), 3360);
    // One calculation after three calls shows that the refused numbers 2 and -1 never reached the
    // engine.
    ASSERT_EQ(world.engine.calculations.size(), 1u);
    EXPECT_DOUBLE_EQ(world.engine.calculations[0].step, 0.25);
    EXPECT_EQ(world.engine.calculations[0].day, 14);
    EXPECT_EQ(world.engine.calculations[0].year, 2023);

    world.engine.waveTemplate.throwOnCalculate = true;
    try {
        manager->createTideWave(1, 0.25, 14, 6, 2023);
        FAIL() << "the engine's failure must come through";
    } catch (const ZelvoCException& e) {
        EXPECT_EQ(e.getMessage(), "TideWave creation failed for portIndex = 1");
    }
}

TEST(CM93e2TideWaveManagerTest, ThePortLastShownSurvivesARestart) {
    {
        Ports world({{3330, 480}});
        EXPECT_EQ(CM93e2TideWaveManager::getInstance()->getPortIndex(), 0) << "missing value";
        CM93e2TideWaveManager::getInstance()->setPortIndex(7);
    }
    Ports again({{3330, 480}});
    // 7 comes back although the list holds one port: the stored index is not checked against the
    // list.
    EXPECT_EQ(CM93e2TideWaveManager::getInstance()->getPortIndex(), 7);
    CM93e2TideWaveManager::releaseTideData();
    EXPECT_EQ(again.engine.tidesDone, 1) << "the engine's tide data are let go";
}

TEST(CM93e2TideWaveManagerTest, WithoutTideDataThereAreNoPortsAndNoWaves) {
    // The stand-in engine: loading fails, for the whole run.
    CM93e2TideWaveManager* manager = CM93e2TideWaveManager::getInstance();
    EXPECT_TRUE(manager->getTidePorts().empty());
    EXPECT_EQ(manager->findNearestTidePort(GeoPos(55.0, 8.0)), -1);
    EXPECT_EQ(manager->createTideWave(0, 0.25, 1, 1, 2023), nullptr);

    // This engine has a port but arrives after loading has failed; with no release in between, the
    // empty list stays.
    fake::FakeCm93Engine engine;
    engine.ports = {{3330, 480}};
    cm93::ScopedEngine installed(engine);
    EXPECT_TRUE(CM93e2TideWaveManager::getInstance()->getTidePorts().empty()) << "loading is not retried";
}
