/*
 * Checks the start-up and the later services of the shared chart environment against a fake
 * installation made of stored settings, a vendor folder and recording components. Start-up first
 * obtains the screen resolution, running a measuring tool when no usable value is stored, and only
 * then creates the system object, checks its kind and opens the databases. A failure in a required
 * step leaves the environment without a system, while the optional databases may be absent. The
 * environment is a singleton, so the tests that use it set up a CMapWorld first.
 */
#include "Cmntmax/CMapEnvironment.h"

#include "CMapTestWorld.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace cmap;
using namespace cmaptest;
using zelvo::platform::ScriptedMessageBoxes;
using zelvo::platform::SettingsStore;

namespace {

// Written out in full, so that a changed wording shows up as a failed comparison.
constexpr char kResolutionBox[] = "Could not read resolution value from Registry";
constexpr char kComponentsMissingBox[] =
    "The C-Map NT/MAX chart components are not installed; the chart cannot be shown.";

} // namespace

TEST(CMapEnvironmentTest, TheResolutionValueIsReadAsATruncatedNumberOrMeasured) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: stored as a number
        bool writtenByTool;               // the tool leaves "4000" behind
        HRESULT result;
        std::int32_t dpm;
        std::size_t runs;
    };
    // Text is cut to a whole number, so 3779.5 gives 3779 without a run of the tool. A value
    // stored as a number, an empty text and a zero are all unusable and start the tool. It is
    // tried up to MaxMeasureRuns times, and one run is enough once it writes 4000.
    const Case cases[] = {
        {"text 3779.5", std::string("3779.5"), false, S_OK, 3779, 0},
        {"a number value counts as missing", std::nullopt, false, E_NOT_INITIALISED, 0, CMapEnvironment::MaxMeasureRuns},
        {"empty text", std::string(), false, E_NOT_INITIALISED, 0, CMapEnvironment::MaxMeasureRuns},
        {"zero is measured again", std::string("0"), true, S_OK, 4000, 1},
        {"the tool's value is taken", std::string(), true, S_OK, 4000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With false the world has no stored resolution; the default world has 3779.
        CMapWorld world(false);
        if (c.text)
            storeDpm(*c.text);
        else
            SettingsStore::instance().writeDword(kCMapKey, kDpmName, 3779);
        if (c.writtenByTool)
            CMapEnvironment::instance().setToolRunner([&](const std::string& program, const std::vector<std::string>& arguments) {
                world.toolRuns.push_back(program);
                EXPECT_EQ(arguments, std::vector<std::string>{"/MEASURE"});
                storeDpm("4000");
                return 0;
            });
        CMapEnvironment::DotsPerMetre dpm{0, 0};
        EXPECT_EQ(CMapEnvironment::instance().measureScreenDpm(dpm), c.result);
        if (c.result == S_OK) {
            // The single stored value serves for both directions.
            EXPECT_EQ(dpm.first, c.dpm);
            EXPECT_EQ(dpm.second, c.dpm);
        }
        ASSERT_EQ(world.toolRuns.size(), c.runs) << "the tool runs a bounded number of times";
        for (const std::string& run : world.toolRuns) EXPECT_EQ(run, world.vendorFolder + "System/Ruler.exe");
    }
}

// Without the components' folder or their measuring tool the components are not
// installed and the box says so; a tool that leaves no value behind gives the
// box about the value.
TEST(CMapEnvironmentTest, StartUpFailsWithABoxThatSaysWhatIsMissing) {
    enum Missing { KeyPath, Tool, ToolsValue };
    const struct {
        const char* what;
        Missing missing;
        const char* box;
        std::size_t runs;
    } cases[] = {
        {"no KeyPath", KeyPath, kComponentsMissingBox, 0},
        {"no measuring tool", Tool, kComponentsMissingBox, 0},
        {"the tool leaves no value", ToolsValue, kResolutionBox, CMapEnvironment::MaxMeasureRuns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapWorld world(false);
        // ToolsValue needs no step here: the tool is in place but stores nothing, so all the
        // allowed runs are used up.
        if (c.missing == KeyPath)
            SettingsStore::instance().deleteValue(kEnumKey, "KeyPath");
        else if (c.missing == Tool)
            std::filesystem::remove(world.vendorFolder + "System/Ruler.exe");
        ScriptedMessageBoxes boxes;
        // The folder and the tool are looked for before anything is run, hence no runs in the
        // first two cases. The resolution in turn comes before the components, hence no system
        // afterwards.
        EXPECT_EQ(startCMapEnvironment(), E_NOT_INITIALISED);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.box);
        EXPECT_EQ(boxes.boxes()[0].caption, "Zelvo+");
        EXPECT_EQ(world.toolRuns.size(), c.runs);
        EXPECT_EQ(world.components.systemsCreated, 0) << "no component is created";
        std::shared_ptr<SystemObject> system;
        EXPECT_EQ(CMapEnvironment::instance().getSystem(system), E_NOT_INITIALISED);
    }
}

TEST(CMapEnvironmentTest, StartUpCreatesTheComponentsOnceWithTheDayPalette) {
    CMapWorld world;
    // Has to exist before start-up, so that the boxes shown there are caught and can be counted.
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(startCMapEnvironment(), S_OK);
    // The second start succeeds without creating the system, opening the chart database or making
    // the palette again.
    EXPECT_EQ(startCMapEnvironment(), S_OK);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(world.components.systemsCreated, 1) << "a second chart window reuses the components";
    EXPECT_EQ(world.components.chartDatabasesOpened, 1);
    EXPECT_EQ(world.components.paletteKinds, std::vector<int>{0});
    const CMapEnvironment& environment = CMapEnvironment::instance();
    // The extra parentheses keep the preprocessor from splitting the braced pair at its comma.
    EXPECT_EQ(environment.getDotsPerMetre(), (CMapEnvironment::DotsPerMetre{3779, 3779}));
    EXPECT_NE(environment.getPalette(), nullptr);
    std::shared_ptr<OpenedDatabase> database;
    std::shared_ptr<MarinerDatabase> mariner;
    EXPECT_EQ(environment.getOpenedDatabase(database), S_OK);
    EXPECT_EQ(environment.getMarinerDatabase(mariner), S_OK);
    EXPECT_TRUE(environment.hasGeoControlDatabase());
}

// Each of the two failures shows its own box, mariner objects first, and start-up goes on. S_OK
// from the start therefore does not promise a mariner database; its getter tells whether there is
// one.
TEST(CMapEnvironmentTest, MissingOptionalComponentsAreAnnouncedAndStartUpStillSucceeds) {
    CMapWorld world;
    world.components.failMariner = true;
    world.components.failGeoControl = true;
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(startCMapEnvironment(), S_OK);
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Failed to create MarinerObject database component.");
    EXPECT_EQ(boxes.boxes()[1].text, "Failed to create CMapGeoControl database component.");
    EXPECT_EQ(boxes.boxes()[1].caption, "Zelvo+");
    std::shared_ptr<MarinerDatabase> mariner;
    EXPECT_EQ(CMapEnvironment::instance().getMarinerDatabase(mariner), E_NOT_INITIALISED);
    std::shared_ptr<SystemObject> system;
    EXPECT_EQ(CMapEnvironment::instance().getSystem(system), S_OK);
}

TEST(CMapEnvironmentTest, ASystemOfAnotherDatabaseKindFailsSilentlyAndLeavesNothing) {
    CMapWorld world;
    // Flipping all the bits of one byte makes the kind differ from the expected one, whatever that
    // byte holds.
    world.components.systemKind[0] ^= 0xFF;
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(startCMapEnvironment(), E_FAIL);
    EXPECT_EQ(boxes.count(), 0u);
    std::shared_ptr<SystemObject> system;
    // A system of the wrong kind is not kept, and its kind is checked before the chart database is
    // opened.
    EXPECT_EQ(CMapEnvironment::instance().getSystem(system), E_NOT_INITIALISED);
    EXPECT_EQ(world.components.chartDatabasesOpened, 0);
}

TEST(CMapEnvironmentTest, WithoutInstalledComponentsCreationFailsAsNotRegistered) {
    CMapWorld world;
    cmap::NoComponents none;
    // The world still has a usable resolution, so start-up gets past measuring and fails at
    // creating the components. Unlike a missing tool, this shows no box.
    cmap::ScopedComponents standIn(none);
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(startCMapEnvironment(), E_CLASS_NOT_REGISTERED);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_FALSE(CMapEnvironment::instance().setPalette(0));
}

TEST(CMapEnvironmentTest, PresentationsAreNamedByKind) {
    CMapWorld world;
    ASSERT_EQ(startCMapEnvironment(), S_OK);
    struct Case {
        int kind;
        HRESULT result;
        const wchar_t* name;  // null: nothing created
    };
    // Kinds 0 and 1 have fixed names, and 3 takes the name given by the caller. Kind 2 succeeds
    // but leaves the filter null, so a caller must look at the pointer as well as the result. 4
    // and -1 lie outside the range and are refused.
    const Case cases[] = {{0, S_OK, L"S52 Base"},  {1, S_OK, L"S52 Standard"}, {2, S_OK, nullptr},
                          {3, S_OK, L"Harbour"}, {4, E_INVALIDARG, nullptr},  {-1, E_INVALIDARG, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The names recorded for earlier cases would otherwise still be in the list.
        world.components.presentations.clear();
        std::shared_ptr<PresentationFilter> filter;
        EXPECT_EQ(CMapEnvironment::instance().createPresentation(c.kind, "Harbour", filter), c.result);
        if (c.name != nullptr) {
            EXPECT_EQ(world.components.presentations, std::vector<std::wstring>{c.name});
            EXPECT_NE(filter, nullptr);
        } else {
            EXPECT_TRUE(world.components.presentations.empty());
            EXPECT_EQ(filter, nullptr);
        }
    }
}

TEST(CMapEnvironmentTest, ThePaletteFollowsTheKindAndAFormatterNeedsTheSystem) {
    CMapWorld world;
    std::shared_ptr<AttributeFormatter> formatter;
    // Asked for before start-up there is no system yet, so this fails; the same call succeeds
    // further down.
    EXPECT_EQ(CMapEnvironment::instance().createAttributeFormatter(formatter), E_NOT_INITIALISED);
    ASSERT_EQ(startCMapEnvironment(), S_OK);
    EXPECT_TRUE(CMapEnvironment::instance().setPalette(3));
    EXPECT_EQ(CMapEnvironment::instance().getPaletteKind(), 3);
    // The 0 comes from start-up and the 3 from the call above.
    EXPECT_EQ(world.components.paletteKinds, (std::vector<int>{0, 3}));
    EXPECT_EQ(CMapEnvironment::instance().createAttributeFormatter(formatter), S_OK);
    EXPECT_NE(formatter, nullptr);
}

TEST(CMapEnvironmentTest, RunAndWaitRunsAFileWithoutAShellAndReportsItsExitCode) {
    const std::filesystem::path folder = zelvo::test::freshDir("tool");
    const std::filesystem::path script = folder / "tool.sh";
    // The temporary stream is closed at the end of this statement, so the script is complete and
    // no longer open for writing when it is run. The execute permission has to be added
    // separately, as a newly written file does not have it.
    std::ofstream(script) << "#!/bin/sh\nexit 7\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The script's own exit code comes through as 7, while -1 means that no program could be
    // started.
    EXPECT_EQ(runAndWait(script.string(), {}, 60000), 7);
    EXPECT_EQ(runAndWait((folder / "missing").string(), {}, 60000), -1);
    // A shell command line is a file name like any other, never a command.
    EXPECT_EQ(runAndWait("true; touch " + (folder / "made").string(), {}, 60000), -1);
    // The file would exist if a shell had carried out the text after the semicolon.
    EXPECT_FALSE(std::filesystem::exists(folder / "made"));
}
