// Tidal streams over the chart: the areas of a new library, the layers of a new
// window, grid density and arrow length across view changes, and the switches.
#include "KernelTestSupport.h"

#include "MDIChildWnd/ChartLayers.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/Mercator.h"
#include "PresLib/TidalStreamManager.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kerneltest;

namespace {

// A tidal-stream library that answers every area with the same result.
class RecordingTidalStreams : public TidalStreamManager {
public:
    // The vector is kept by reference, so the caller must let it outlive the library that owns
    // this object.
    explicit RecordingTidalStreams(int result, std::vector<std::pair<std::string, std::string>>& added)
        : result(result), added(added) {}
    void setDateTimeToNow() override {}
    bool needsRecompute() const override { return false; }
    void computeGrid(std::vector<TidalStreamGridPoint>&) override {}
    int getGridDensity() const override { return 1; }
    void setGridDensity(int) override {}
    int getArrowLength() const override { return 1; }
    void setArrowLength(int) override {}
    // The area name and data file are noted in call order and the third argument is ignored. The
    // fixed result decides what the caller sees for each area: with 1 all nine areas end up in the
    // error box, with 0 none does.
    int addArea(const std::string& areaName, const std::string& dataFile, const std::string&) override {
        added.emplace_back(areaName, dataFile);
        return result;
    }
    std::vector<std::pair<GeoPosRect, std::string>> getCoverageRects() override { return {}; }

private:
    int result;
    std::vector<std::pair<std::string, std::string>>& added;
};

constexpr char TestKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

} // namespace

TEST_F(KernelTest, NewLibraryGetsTheNineAreasAndAMissingDataFileIsListedOncePerArea) {
    ZelvoKernal& k = start();
    // Drops whatever start() raised, so that the count after the loop covers the two
    // initializations alone.
    boxes.clear();
    const std::string dataFile = k.getRootPath() + "PolHydro/CS3_10HC.dat";
    // Both results run against the same box record. The single box expected after the loop
    // therefore also shows that the pass with 0 raised none.
    for (const int result : {0, 1}) {
        // Declared before the library, so it is destroyed after it; the recorder inside the
        // library writes through a reference to it.
        std::vector<std::pair<std::string, std::string>> added;
        Mercator library(TestKey, &k, 300, 200, std::make_unique<RecordingTidalStreams>(result, added));
        k.initializeTidalCalculations(library);
        // Stops the test here on a wrong count, since the loop below indexes nine entries without
        // a check.
        ASSERT_EQ(added.size(), 9u) << result;
        // Area names count from 1 and the vector from 0: n = 9 expects "POL HYDRO 9" in added[8].
        for (int n = 1; n <= 9; ++n) {
            EXPECT_EQ(added[n - 1].first, "POL HYDRO " + std::to_string(n));
            EXPECT_EQ(added[n - 1].second, dataFile);
        }
    }
    ASSERT_EQ(boxes.count(), 1u);
    const auto& box = boxes.boxes()[0];
    EXPECT_EQ(box.caption, "Error");
    std::string expected = "Error(s) occured when initializing Tidal Calculations:\n";
    // The leading 1 is the same on all nine lines: it matches the result the library returned and
    // is not a running number.
    for (int n = 0; n < 9; ++n) expected += "1: The DLL data file: \"" + dataFile + "\" does not exist, or is invalid.\n";
    EXPECT_EQ(box.text, expected);
}

// Without the tidal-stream library there is nothing to report in a box.
TEST_F(KernelTest, WithoutTheTidalStreamLibraryChartWindowsOpenWithoutABox) {
    // Not even the missing data file is worth a box while no library could use it.
    std::filesystem::remove_all(zelvo::test::programDir() / "PolHydro");
    // Started only after the folder is gone, and the boxes are not cleared afterwards, so a box
    // raised during start-up would fail the test too.
    ZelvoKernal& k = start();
    k.cmOpenMapViewTypeGlobalTerrainBase();
    k.cmOpenMapViewTypeMercator();
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, EveryChartWindowGetsTheTidalLayers) {
    ZelvoKernal& k = start();
    // The first pass looks at the window that start() leaves active, the second at the one active
    // after the terrain command.
    for (int view = 0; view < 2; ++view) {
        MCW* window = k.getActiveMCW();
        ASSERT_NE(window, nullptr);
        for (const ChartLayerSlot slot :
             {ChartLayerSlot::CM93e2TidalWavePoints, ChartLayerSlot::TidalCoverage, ChartLayerSlot::TidalInformation})
            EXPECT_NE(window->getLayers().get(slot), nullptr) << view;
        k.cmOpenMapViewTypeGlobalTerrainBase();
    }
}

TEST_F(KernelTest, GridDensityAndArrowLengthSurviveAChangeOfView) {
    ZelvoKernal& k = start();
    struct Case {
        const char* density;
        const char* length;
        int densityCode;
        int lengthCode;
    };
    // Each row differs from the one before in both settings, so a value left over from the
    // previous row cannot pass.
    const Case cases[] = {{"cmd_TIDAL_GRID_DENSE", "cmd_TIDAL_ARROWS_LONG", 2, 2},
                          {"cmd_TIDAL_GRID_SPARSE", "cmd_TIDAL_ARROWS_SHORT", 0, 0},
                          {"cmd_TIDAL_GRID_NORMAL", "cmd_TIDAL_ARROWS_NORMAL", 1, 1}};
    bool terrain = false;
    for (const Case& c : cases) {
        ASSERT_TRUE(k.doCommandByString(c.density));
        ASSERT_TRUE(k.doCommandByString(c.length));
        // Checked before the view changes as well, so that a failure further down points at the
        // change and not at the command. The library is asked for anew each time, because a
        // pointer kept across the change might belong to the old view.
        EXPECT_EQ(k.getChartPresLib()->getTidalGridDensity(), c.densityCode);
        EXPECT_EQ(k.getChartPresLib()->getTidalArrowLength(), c.lengthCode);
        // Alternates the target view: terrain, Mercator, terrain for the three rows.
        terrain = !terrain;
        if (terrain)
            k.cmOpenMapViewTypeGlobalTerrainBase();
        else
            k.cmOpenMapViewTypeMercator();
        EXPECT_EQ(k.getChartPresLib()->getTidalGridDensity(), c.densityCode) << c.density;
        EXPECT_EQ(k.getChartPresLib()->getTidalArrowLength(), c.lengthCode) << c.length;
        bool checked = false, enabled = false, hasCheckBox = false;
        k.getCommandCheckAndEnableFlags(c.density, checked, enabled, hasCheckBox);
        EXPECT_TRUE(checked) << c.density;
    }
}

TEST_F(KernelTest, TidalDisplaySwitchesAreWrittenAtOnce) {
    ZelvoKernal& k = start();
    struct Case {
        const char* command;
        const char* value;
        // A pointer to the getter, so that one loop can read a different switch for each row.
        bool (ZelvoKernal::*get)() const;
        bool initially;
    };
    // All rows run on one kernel, so their order matters. The last two commands flip the same
    // switch: the third row takes it from true to false, and the fourth therefore starts at false
    // and ends at true.
    const Case cases[] = {
        {"cmd_SHOW_TIDALINFO_VECTORS", "show POLHydro tidal info", &ZelvoKernal::getShowPOLHydroTidalVector, false},
        {"cmd_SHOW_TIDAL_COVERAGE", "show POLHydro tidal coverage", &ZelvoKernal::getShowPOLHydroTidalCoverage, false},
        {"cmd_SHOW_TIDAL_INFO", "show CM93e2 tidal info", &ZelvoKernal::getShowCM93e2TidalWaveInfo, true},
        {"cmd_SHOW_CM93E2_TIDAL_INFO", "show CM93e2 tidal info", &ZelvoKernal::getShowCM93e2TidalWaveInfo, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((k.*c.get)(), c.initially) << c.command;
        ASSERT_TRUE(k.doCommandByString(c.command));
        EXPECT_EQ((k.*c.get)(), !c.initially) << c.command;
        // Read back while the kernel is still running, so the value cannot have waited for the
        // shutdown to be stored.
        EXPECT_EQ(productFlag(c.value), !c.initially) << c.command;
    }
}

// The value texts belong to the arrows: without arrows their switch is refused.
TEST_F(KernelTest, VectorTextsCanBeSwitchedOnlyWhileTheVectorsAreShown) {
    ZelvoKernal& k = start();
    // Starts as true so that the false expected below has to come from the call.
    bool checked = false, enabled = true, hasCheckBox = false;
    k.getCommandCheckAndEnableFlags("cmd_SHOW_TIDALINFO_VECTORTEXT", checked, enabled, hasCheckBox);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(k.doCommandByString("cmd_SHOW_TIDALINFO_VECTORTEXT"));
    EXPECT_FALSE(k.getShowPOLHydroTidalVectorText());

    // From here the same command is expected to be accepted; only the arrows have changed in
    // between.
    k.cmShowPOLHydroTidalVector();
    k.getCommandCheckAndEnableFlags("cmd_SHOW_TIDALINFO_VECTORTEXT", checked, enabled, hasCheckBox);
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_TIDALINFO_VECTORTEXT"));
    EXPECT_TRUE(k.getShowPOLHydroTidalVectorText());
    EXPECT_TRUE(productFlag("show POLHydro tidal info text"));
}
