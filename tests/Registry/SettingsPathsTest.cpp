/*
 * Checks the getters and setters that keep folder paths, the program version and a done flag in
 * the settings store. A getter with a default works it out from the program folder, the current
 * folder or the stored system path, and most of them store it, so that later calls give the same
 * answer wherever the program is started. Getters without a default fail until a value is set and
 * leave the caller's text alone. The results depend on what is already stored and on the current
 * folder, so the fixture clears the first and restores the second.
 */
#include "Registry/SettingsPaths.h"

#include "Registry/ProgramVersion.h"
#include "Registry/Registry.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zelvo::platform::SettingsStore;

namespace {
SettingsStore& pathStore() { return SettingsStore::instance(); }

// A missing value becomes a visible text, so one comparison covers both absence and content.
std::string stored(const char* name) { return pathStore().readString(ProductRegistryKey, name).value_or("<missing>"); }

class SettingsPathsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pathStore().deleteKey("SOFTWARE"));
        m_oldCwd = fs::current_path();
    }
    void TearDown() override { fs::current_path(m_oldCwd); }

    fs::path m_oldCwd;
};
} // namespace

TEST_F(SettingsPathsTest, FirstStartStoresDefaultsAndLaterStartsKeepThem) {
    const fs::path first = zelvo::test::freshDir("nav");
    // Must come before the first getter call, because the plot and map defaults are taken from the
    // current folder and then stored.
    fs::current_path(first);
    const std::string program = zelvo::platform::programFolder().string() + "/";

    std::string system, plot, maps, depth, backup, import;
    EXPECT_TRUE(getSystemPath(system));
    EXPECT_TRUE(getFastPlotPath(plot));
    EXPECT_TRUE(getUserMapPath(maps));
    EXPECT_TRUE(getDepthPath(depth));
    EXPECT_TRUE(getBackupPath(backup));
    EXPECT_TRUE(getLatestImportPath(import));
    EXPECT_EQ(system, program);
    EXPECT_EQ(plot, first.string() + "/Plot/");
    EXPECT_EQ(maps, first.string() + "/Kort/");
    // Depth, backup and import build on the system path, which is the program folder here.
    EXPECT_EQ(depth, program + "Depths/");
    EXPECT_EQ(backup, program + "Backup/");
    EXPECT_EQ(import, program + "Kort/");
    EXPECT_EQ(stored("SystemPath"), system);
    EXPECT_EQ(stored("FastPlotPath"), plot);
    EXPECT_EQ(stored("UserMapPath"), maps);
    EXPECT_EQ(stored("DepthPath"), depth);
    EXPECT_EQ(stored("Backup path"), backup);
    EXPECT_EQ(stored("Latest ImportPath"), "<missing>");  // the default is never stored
    // Nothing here creates folders.
    EXPECT_FALSE(fs::exists(first / "Plot"));

    // A later start from elsewhere finds the same folders.
    fs::current_path(zelvo::test::freshDir("elsewhere"));
    std::string again;
    EXPECT_TRUE(getSystemPath(again));
    EXPECT_EQ(again, system);
    EXPECT_TRUE(getFastPlotPath(again));
    EXPECT_EQ(again, plot);
}

TEST_F(SettingsPathsTest, PlotAndMapFoldersFollowTheWorkingFolderTheOthersSystemPath) {
    // The folder names are appended without adding a separator, so "/srv/zelvo" and "Depths/" join
    // into "/srv/zelvoDepths/".
    ASSERT_TRUE(setSystemPath("/srv/zelvo"));  // no separator: returned as stored
    fs::current_path("/");
    std::string system, plot, maps, depth, backup, import;
    EXPECT_TRUE(getSystemPath(system));
    EXPECT_TRUE(getFastPlotPath(plot));
    EXPECT_TRUE(getUserMapPath(maps));
    EXPECT_TRUE(getDepthPath(depth));
    EXPECT_TRUE(getBackupPath(backup));
    EXPECT_TRUE(getLatestImportPath(import));
    EXPECT_EQ(system, "/srv/zelvo");
    // The root already ends with a separator and gets a second one.
    EXPECT_EQ(plot, "//Plot/");
    EXPECT_EQ(maps, "//Kort/");
    EXPECT_EQ(depth, "/srv/zelvoDepths/");
    EXPECT_EQ(backup, "/srv/zelvoBackup/");
    EXPECT_EQ(import, "/srv/zelvoKort/");
}

TEST_F(SettingsPathsTest, DepthPathGetsATrailingSeparatorStoredBack) {
    // Either slash counts as a closing separator, so "C:\Nav\Depths\" stays as it is. A missing
    // one is added as a forward slash, even after a Windows path, and an empty text becomes "/".
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"D:\\Depths", "D:\\Depths/"}, {"", "/"}, {"/data/depths/", "/data/depths/"},
        {"C:\\Nav\\Depths\\", "C:\\Nav\\Depths\\"}, {"depths", "depths/"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(setDepthPath(c.stored));
        std::string path = "x";
        EXPECT_TRUE(getDepthPath(path)) << c.stored;
        EXPECT_EQ(path, c.expected) << c.stored;
        // The getter also writes the completed path back, so the store changes on a read.
        EXPECT_EQ(stored("DepthPath"), c.expected) << c.stored;
    }
}

TEST_F(SettingsPathsTest, WorkingFolderThatIsGoneFallsBackToTheProgramFolder) {
    const fs::path doomed = zelvo::test::freshDir("doomed");
    fs::current_path(doomed);
    // POSIX systems let a process remove the folder it stands in; after that, asking for the
    // current folder fails. TearDown can still leave, because it goes to a path saved earlier.
    fs::remove(doomed);
    std::string plot;
    EXPECT_TRUE(getFastPlotPath(plot));
    EXPECT_EQ(plot, zelvo::platform::programFolder().string() + "/Plot/");
}

TEST_F(SettingsPathsTest, ValuesWithoutDefaultsFailUntilSetAndKeepTheOutText) {
    struct Case {
        const char* what;
        bool (*get)(std::string&);
        bool (*set)(const std::string&);
        const char* key;
        const char* name;
    } cases[] = {
        {"topology", getTopologyPath, setTopologyPath, ProductRegistryKey, "TopologyPath"},
        {"srtm", getSrtmTopologyPath, setSrtmTopologyPath, ProductRegistryKey, "SRTM TopologyPath"},
        {"cm93 system", getCm93SystemPath, setCm93SystemPath, Cm93RegistryKey, "system path"},
        {"cm93 maps", getCm93MapsPath, setCm93MapsPath, Cm93RegistryKey, "maps path"},
        {"cm93 attr", getCm93AttrPath, setCm93AttrPath, Cm93RegistryKey, "attr path"},
        {"latest import", nullptr, setLatestImportPath, ProductRegistryKey, "Latest ImportPath"},
    };
    for (const Case& c : cases) {
        std::string value = "untouched";
        // The latest import path has no getter in the table because that getter has a default and
        // would succeed before anything is set.
        if (c.get) {
            EXPECT_FALSE(c.get(value)) << c.what;
            EXPECT_EQ(value, "untouched") << c.what;
        }
        EXPECT_TRUE(c.set("/charts/" + std::string(c.what) + "/")) << c.what;
        EXPECT_EQ(pathStore().readString(c.key, c.name), "/charts/" + std::string(c.what) + "/") << c.what;
        if (c.get) {
            EXPECT_TRUE(c.get(value)) << c.what;
            EXPECT_EQ(value, "/charts/" + std::string(c.what) + "/") << c.what;
        }
    }
    std::string latest;
    // Once a value is stored, it wins over the default built from the system path.
    EXPECT_TRUE(getLatestImportPath(latest));
    EXPECT_EQ(latest, "/charts/latest import/");

    std::string owner = "-error-", organization = "-error-";
    EXPECT_FALSE(getRegisteredOwner(owner));
    EXPECT_FALSE(getRegisteredOrganization(organization));
    EXPECT_EQ(owner, "-error-");
    // The owner and organization are planted straight into the registry key their getters read.
    ASSERT_TRUE(writeRegistryString(WindowsVersionRegistryKey, "RegisteredOwner", "M/S Example"));
    ASSERT_TRUE(writeRegistryString(WindowsVersionRegistryKey, "RegisteredOrganization", "Example Fisheries"));
    EXPECT_TRUE(getRegisteredOwner(owner));
    EXPECT_TRUE(getRegisteredOrganization(organization));
    EXPECT_EQ(owner, "M/S Example");
    EXPECT_EQ(organization, "Example Fisheries");
}

TEST_F(SettingsPathsTest, VersionAndAutolayoutFlag) {
    std::string version = "none";
    EXPECT_FALSE(readVersionFromRegistry(version));
    EXPECT_EQ(version, "none");
    EXPECT_TRUE(writeVersionToRegistry());
    EXPECT_TRUE(readVersionFromRegistry(version));
    EXPECT_EQ(version, ProgramVersionText);

    EXPECT_FALSE(isDialogsAutolayoutPerformed());
    // Text "1" is not a dword, so the flag cannot be read from it. Setting the flag below replaces
    // the text with a dword.
    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, "dialogs autolayout performed", "1"));
    EXPECT_FALSE(isDialogsAutolayoutPerformed());  // unreadable counts as not done
    EXPECT_TRUE(setDialogsAutolayoutPerformed());
    EXPECT_TRUE(isDialogsAutolayoutPerformed());
    EXPECT_EQ(pathStore().readDword(ProductRegistryKey, "dialogs autolayout performed"), 1u);
    // Called without an argument the setter stores true; clearing the flag takes an explicit
    // false.
    EXPECT_TRUE(setDialogsAutolayoutPerformed(false));
    EXPECT_FALSE(isDialogsAutolayoutPerformed());
}
