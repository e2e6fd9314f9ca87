/*
 * Checks how the database's settings travel between the settings store and the static getters and
 * setters of DepthDB. Starting the instance loads the stored values, corrects those out of range
 * and fills in defaults; shutting it down stores the display switches. Tests therefore write to
 * the store before getInstance, or restart in between, to see what was really kept.
 */
#include "DepthDB/DepthDB.h"

#include "DepthDBFixture.h"
#include "Registry/Registry.h"
#include "platform/SettingsStore.h"

using namespace depthtest;

TEST_F(DepthDBFixture, DefaultsWhenNothingIsStored) {
    DepthDB::getInstance();
    EXPECT_FALSE(DepthDB::getActive());
    EXPECT_TRUE(DepthDB::getShowDepthValues());
    EXPECT_FALSE(DepthDB::getShowDepthMarks());
    EXPECT_TRUE(DepthDB::getShowDepthCircles());
    EXPECT_FALSE(DepthDB::getShowCoverage());
    EXPECT_FALSE(DepthDB::getEditDepthDB());
    EXPECT_EQ(DepthDB::getDepthValueFontColor(), 200u);
    EXPECT_STREQ(DepthDB::getDepthValueLogFont().lfFaceName, "Arial");
    EXPECT_FALSE(DepthDB::getDepthErrorFilterActive());
    EXPECT_EQ(DepthDB::getDepthErrorFilterPercentage(), 25);
    EXPECT_EQ(DepthDB::getDepthErrorFilterSamples(), 10);
    EXPECT_FALSE(DepthDB::getDepthErrorFilterIntervalActive());
    EXPECT_EQ(DepthDB::getDepthErrorFilterInterval(), 60);
    EXPECT_FALSE(DepthDB::getDepthLimitFilterActive());
    EXPECT_EQ(DepthDB::getDepthLimitFilterMin(), 10);
    EXPECT_EQ(DepthDB::getDepthLimitFilterMax(), 500);
    EXPECT_EQ(DepthDB::getCoveragePen().color(), QColor(255, 0, 0, 128));
    EXPECT_EQ(DepthDB::getCoverageBrush().color(), QColor(200, 0, 0, 128));
    // A LogFont height may be negative, while a Qt pixel size must be positive, hence the absolute
    // value.
    EXPECT_EQ(DepthDB::getDepthValueFont().pixelSize(), std::abs(DepthDB::getDepthValueLogFont().lfHeight));
}

// The minimum of 50 and maximum of 20 come back exchanged instead of being replaced by defaults. A
// sample count of 0 is raised to 1.
TEST_F(DepthDBFixture, StoredLimitsOutOfOrderAreSwappedAndSamplesClamped) {
    writeRegistryInt(DepthDBRegistryKey, "limit filter min", 50);
    writeRegistryInt(DepthDBRegistryKey, "limit filter max", 20);
    writeRegistryInt(DepthDBRegistryKey, "error filter samples", 0);
    DepthDB::getInstance();
    EXPECT_EQ(DepthDB::getDepthLimitFilterMin(), 20);
    EXPECT_EQ(DepthDB::getDepthLimitFilterMax(), 50);
    int stored = -1;
    EXPECT_EQ(DepthDB::getDepthErrorFilterSamples(), 1);
    // The corrected value is also written back, so the store and the running database agree.
    ASSERT_TRUE(readRegistryInt(DepthDBRegistryKey, "error filter samples", stored));
    EXPECT_EQ(stored, 1);
    // The setter applies the upper bound too and stores at once: 20000 becomes 9999 without a
    // shutdown.
    DepthDB::setDepthErrorFilterSamples(20000);
    ASSERT_TRUE(readRegistryInt(DepthDBRegistryKey, "error filter samples", stored));
    EXPECT_EQ(stored, 9999);
    EXPECT_EQ(DepthDB::getDepthErrorFilterSamples(), 9999);
}

// A display switch changes only memory until nukeInstance, while the file name can be read from
// the store right after its setter.
TEST_F(DepthDBFixture, DisplaySwitchesAreStoredAtExitFileNamesAtOnce) {
    DepthDB::getInstance();
    DepthDB::setShowCoverage(true);
    DepthDB::setActive(true);
    DepthDB::setExportFileName("/charts/export.pdt");
    bool coverage = false;
    std::string name;
    EXPECT_FALSE(readRegistryBool(DepthDBRegistryKey, "show coverage", coverage));
    ASSERT_TRUE(readRegistryString(DepthDBRegistryKey, "export file name", name));
    EXPECT_EQ(name, "/charts/export.pdt");
    DepthDB::nukeInstance();
    ASSERT_TRUE(readRegistryBool(DepthDBRegistryKey, "show coverage", coverage));
    EXPECT_TRUE(coverage);
    // Read back at the next start.
    DepthDB::setShowCoverage(false);
    // The static switch was just set to false while no instance ran, so true below can only come
    // from the store.
    DepthDB::getInstance();
    EXPECT_TRUE(DepthDB::getShowCoverage());
    EXPECT_TRUE(DepthDB::getActive());
    EXPECT_EQ(DepthDB::getExportFileName(), "/charts/export.pdt");
}

// The first half proves that a complete font is taken as stored; the second removes just the face
// name and starts again.
TEST_F(DepthDBFixture, AFontWithoutFaceNameBecomesTwelvePointArial) {
    LogFont font = defaultRegistryFont();
    font.lfHeight = -30;
    std::strcpy(font.lfFaceName, "Courier");
    writeRegistryFont(DepthDBRegistryKey, "depth value font", font);
    writeRegistryDword(DepthDBRegistryKey, "depth value font color", 0x00FF00);
    DepthDB::getInstance();
    EXPECT_STREQ(DepthDB::getDepthValueLogFont().lfFaceName, "Courier");
    EXPECT_EQ(DepthDB::getDepthValueLogFont().lfHeight, -30);
    EXPECT_EQ(DepthDB::getDepthValueFontColor(), 0x00FF00u);
    DepthDB::nukeInstance();

    // The value is removed while the database is shut down, so nothing it stores at exit can put
    // the name back before the next start.
    ASSERT_TRUE(zelvo::platform::SettingsStore::instance().deleteValue(
        registryFontKeyPath(DepthDBRegistryKey, "depth value font"), "lfFaceName"));
    DepthDB::getInstance();
    EXPECT_STREQ(DepthDB::getDepthValueLogFont().lfFaceName, "Arial");
    // Without a face name the whole font is replaced: the height of -30 goes as well, not just the
    // name.
    EXPECT_EQ(DepthDB::getDepthValueLogFont().lfHeight, defaultRegistryFont().lfHeight);
}
