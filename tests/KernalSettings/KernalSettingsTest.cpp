/*
 * Pins down how the KernalSettings singleton and the settings store underneath it work together.
 * Some tests write raw values under the registry keys, build a new instance with reread() and look
 * at the getters. Others call setters and look at the store, either directly or through a second
 * instance. Two groups of settings show up: those whose setter writes to the store at once, and
 * those that reach it only through writeAllToRegistry(). A getter that returns the right value
 * says nothing about the store, so tests of persistence must drop the instance before they look.
 */
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include "Exceptions/Logger.h"

#include <QPen>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The pixel radius and transparency of the light sectors are stored under LightKey; the other
// values these tests name are under Key. A check that uses the wrong one of the two looks at a
// value the settings do not use.
const std::string Key = KernalSettingsRegistryKey;
const std::string LightKey = LightSectorsRegistryKey;

// A store read afresh from what the registry now holds.
KernalSettings* reread() {
    // The instance must go first, because getInstance() would otherwise hand back the object that
    // still holds its values in memory. Pointers taken before this call must not be used after it,
    // so callers take the returned one.
    KernalSettings::destroyInstance();
    return KernalSettings::getInstance();
}

// The result of the read is ignored. The start value is a number no test expects, so a read that
// finds nothing and leaves it alone shows up as a mismatch instead of passing as 0.
int storedInt(const std::string& key, const char* name) {
    int value = -12345;
    readRegistryInt(key, name, value);
    return value;
}

// Asks the store itself and looks only at whether a value is there, so a value stored as 0 or as
// empty text still counts as stored.
bool isStored(const std::string& key, const char* name) {
    return zelvo::platform::SettingsStore::instance().readValue(key, name).has_value();
}

} // namespace

// Needs an empty key at the start. The defaults listed here are the ones other tests fall back on:
// cursor type 2, line type 1, air pressure unit 1 and so on. A changed default therefore also
// touches the tests that feed in invalid values.
TEST(KernalSettingsTest, FirstRunGivesEveryDefault) {
    KernalSettings* s = KernalSettings::getInstance();
    EXPECT_EQ(s->getMapCursorType(), 2);
    EXPECT_EQ(s->getMapCursorLineType(), 1);
    // The default colour is red with alpha 127, about half transparent.
    // CursorPenFollowsItsLineAttributes relies on the red part being 255.
    EXPECT_EQ(s->getMapCursorLineSettings(), UserLineAttributes(0, 0, ColorRGBA(255, 0, 0, 127)));
    EXPECT_FALSE(s->getEblVrmGreatCircleMode());
    EXPECT_EQ(s->getMapCursorDistanceDecimals(), -1);
    EXPECT_EQ(s->getMapCursorDistanceUnit(), 0);
    EXPECT_EQ(s->getAreaUnit(), 0);
    EXPECT_TRUE(s->getMapCursorOwnshipToCursor());
    EXPECT_TRUE(s->getMapCursorShowTime());
    EXPECT_FALSE(s->getMapCursorShowETA());
    EXPECT_TRUE(s->getMapCursorShowDepth());
    EXPECT_TRUE(s->getScaleDialogShowScale());
    EXPECT_FALSE(s->getRubberRuler1GCMode());
    EXPECT_FALSE(s->getShowPositionsAsUTM());
    EXPECT_TRUE(s->getMouseWheelGoogleZoom());
    EXPECT_FALSE(s->getMouseWheelInverseZoom());
    EXPECT_TRUE(s->getArpaTargetAutoTrack());
    EXPECT_FALSE(s->getArpaTargetIgnoreName());
    EXPECT_TRUE(s->getArpaTargetMaxDistInfinite());
    EXPECT_EQ(s->getArpaTargetMaxDist(), 48);
    // The minimum is a static member and can be asked for without an instance; the distance
    // itself, 48 by default, belongs to the object.
    EXPECT_EQ(KernalSettings::getArpaTargetMaxDistMinimum(), 5);
    EXPECT_EQ(s->getArpaCursorSize(), 10);
    EXPECT_TRUE(s->getOwnShipBlinkStatus());
    EXPECT_TRUE(s->getArpaTargetsBlinkStatus());
    EXPECT_EQ(s->getOwnShipMMSI(), 0);
    EXPECT_EQ(s->getActiveKDTMapFolder(), 0);
    EXPECT_TRUE(s->getKDTMapFolderNames().empty());
    EXPECT_EQ(s->language, "UK");
    EXPECT_FALSE(s->getPositionLoggingActive());
    // The default log file lies in the system folder, so the expected path is put together at run
    // time. The name is appended without a separator, which means getSystemPath() has to deliver
    // the path with one at its end.
    std::string systemPath;
    getSystemPath(systemPath);
    EXPECT_EQ(s->getPositionLoggingFile(), systemPath + "Position Log.txt");
    EXPECT_EQ(s->getPositionLoggingInterval(), 15);
    EXPECT_EQ(s->getAutoBackupInterval(), 0);
    EXPECT_TRUE(s->getIgnoreAlarms());
    EXPECT_TRUE(s->getTrackTimerResetElapsedTimeOnStop());
    EXPECT_EQ(s->getDepthCellResolution(), 32);
    EXPECT_FALSE(s->getShowContourColors());
    EXPECT_TRUE(s->getAutoContourColors());
    EXPECT_EQ(s->getContourColorAlphaPercent(), 50);
    EXPECT_FALSE(s->getShowContourLines());
    EXPECT_FALSE(s->getUseDepthDBIn3d());
    EXPECT_TRUE(s->getUseCMapIn3d());
    EXPECT_FALSE(s->getShow3dGrid());
    EXPECT_TRUE(s->getShowUserPlotLayerIn3d());
    EXPECT_EQ(s->get3dAutoUpdateTimeout(), 60);
    EXPECT_TRUE(s->getShowSeamapIn3d());
    EXPECT_TRUE(s->getShow2dIn3d());
    EXPECT_TRUE(s->getUseOpenGLDisplayLists());
    EXPECT_EQ(s->getTbMaxElevation(), 100);
    EXPECT_EQ(s->getTbMinElevation(), 0);
    EXPECT_FALSE(s->getShowMapBoundaries());
    EXPECT_EQ(s->getPositionFilterDistance(), 10);
    EXPECT_EQ(s->getPositionFilterBufSz(), 1852);
    EXPECT_TRUE(s->getShowLightSectors());
    EXPECT_EQ(s->getPixelRadiusLightSectors(), 100);
    EXPECT_EQ(s->getTransparencyLightSectors(), 50);
    // The contour and depth values are compared exactly as doubles. That works because numbers
    // such as 5.0, 10.0 and 45.0 have an exact binary form and come back from the defaults without
    // arithmetic.
    EXPECT_EQ(s->getShallowContour(), 5.0);
    EXPECT_EQ(s->getSafetyContour(), 10.0);
    EXPECT_EQ(s->getDeepContour(), 30.0);
    EXPECT_EQ(s->getSafetyDepth(), 20.0);
    EXPECT_FALSE(s->getSafetyDepthTwoShadesOnly());
    EXPECT_FALSE(s->getSafetyDepthShowShallowPattern());
    EXPECT_TRUE(s->getSafetyDepthShowDangerObjects());
    EXPECT_TRUE(s->getSafetyDepthShowDangerSectors());
    EXPECT_EQ(s->getSafetyDepthSectorAngle(), 45.0);
    EXPECT_EQ(s->getSafetyDepthPredictionTime(), 30.0);
    EXPECT_FALSE(s->getSafetyDepthUseFixedRange());
    EXPECT_EQ(s->getSafetyDepthFixedRange(), 5.0);
    EXPECT_TRUE(s->getSafetyDepthShowGuardZone());
    EXPECT_EQ(s->getSafetyDepthGuardZoneLineSettings(), UserLineAttributes(2, 2, ColorRGBA(255, 128, 255, 255)));
    EXPECT_EQ(s->getWeatherStationSpeedUnit(), 0);
    EXPECT_EQ(s->getAirAndWaterTemperatureUnit(), 0);
    EXPECT_EQ(s->getAirPressureUnit(), 1); // "atm"
    EXPECT_TRUE(s->getWeatherStationShowTempAtmHum());
    EXPECT_FALSE(s->getShowSternMarker());
    EXPECT_TRUE(s->getBlinkPhase());
    // Nothing was written by reading an empty key.
    EXPECT_FALSE(isStored(Key, "Depth Cell Resolution"));
}

// Puts values outside the accepted ranges into the store before the settings are read. There are
// two kinds of repair: choices from a list fall back to their default, while quantities move to
// the nearest limit.
TEST(KernalSettingsTest, StoredValuesAreMappedAndClampedWhenRead) {
    // A cursor type of 7 becomes the default 2 and a line type of -3 becomes the default 1.
    // Neither is moved to the nearest valid choice.
    writeRegistryInt(Key, "Map Cursor Type", 7);
    writeRegistryInt(Key, "Map Cursor Line Type", -3);
    // A backup interval of 3 counts as unknown and gives 0, whereas 2 is accepted, as the table in
    // ValuesPersistentAtOnceSurviveWithoutShutDown shows.
    writeRegistryInt(Key, "auto backup interval", 3);
    writeRegistryInt(Key, "position logging interval", 0);
    // Elevations are held within the signed 16-bit range, so 40000 is read as 32767 and -40000 as
    // -32768.
    writeRegistryInt(Key, "tb max elevation", 40000);
    writeRegistryInt(Key, "tb min elevation", -40000);
    writeRegistryDword(Key, "contour color alpha percent", 0x1FF); // the low byte: 255
    writeRegistryInt(LightKey, "pixel radius light sectors", 5);
    writeRegistryInt(LightKey, "transparency light sectors", 95);
    // The sector angle has a lower limit of 5.0 and the deep contour an upper limit of 10000.0, so
    // 2.0 and 20000.0 end up on those limits.
    writeRegistryDouble(Key, "safety depth sector angle", 2.0);
    writeRegistryDouble(Key, "deep contour", 20000.0);
    // Time and ETA exclude each other, yet the store can hold both as true. When that happens the
    // time wins and the ETA is read as off.
    writeRegistryBool(Key, "Map Cursor Show Time", true);
    writeRegistryBool(Key, "Map Cursor Show ETA", true);
    KernalSettings* s = reread();
    EXPECT_EQ(s->getMapCursorType(), 2);
    EXPECT_EQ(s->getMapCursorLineType(), 1);
    EXPECT_EQ(s->getAutoBackupInterval(), 0);
    EXPECT_EQ(s->getPositionLoggingInterval(), 1);
    // The instance works with 1 while the store keeps its 0. The light sector values below behave
    // differently: their corrected numbers replace the stored ones during reading.
    EXPECT_EQ(storedInt(Key, "position logging interval"), 0); // not written back
    EXPECT_EQ(s->getTbMaxElevation(), 32767);
    EXPECT_EQ(s->getTbMinElevation(), -32768);
    EXPECT_EQ(s->getContourColorAlphaPercent(), 90);
    EXPECT_EQ(s->getPixelRadiusLightSectors(), 10);
    EXPECT_EQ(storedInt(LightKey, "pixel radius light sectors"), 10); // written back at once
    EXPECT_EQ(s->getTransparencyLightSectors(), 90);
    EXPECT_EQ(storedInt(LightKey, "transparency light sectors"), 90);
    EXPECT_EQ(s->getSafetyDepthSectorAngle(), 5.0);
    EXPECT_EQ(s->getDeepContour(), 10000.0);
    EXPECT_TRUE(s->getMapCursorShowTime());
    EXPECT_FALSE(s->getMapCursorShowETA());
}

// The limits are 4 and 128, applied at reading as well as in the setter, and the corrected number
// replaces the stored one in both cases.
TEST(KernalSettingsTest, DepthCellResolutionIsClampedAsUnsignedAndWrittenBack) {
    const struct {
        // The value is compared as unsigned, so -5 counts as 4294967291 in 32 bits and ends at the
        // upper limit 128, not at 4. The other rows give 2 -> 4, 1000 -> 128, and 64 unchanged.
        int stored, read;
    } cases[] = {{2, 4}, {1000, 128}, {-5, 128}, {64, 64}};
    for (const auto& c : cases) {
        writeRegistryInt(Key, "Depth Cell Resolution", c.stored);
        // reread() has to come after the write in each round, since the clamping under test
        // happens while a new instance reads the store.
        EXPECT_EQ(reread()->getDepthCellResolution(), c.read) << c.stored;
        EXPECT_EQ(storedInt(Key, "Depth Cell Resolution"), c.read) << c.stored;
    }
    // The same limits hold without a new instance: the setter turns 3 into 4 before it writes.
    KernalSettings::getInstance()->setDepthCellResolution(3);
    EXPECT_EQ(storedInt(Key, "Depth Cell Resolution"), 4);
}

// The setters apply their limits before they store, so the getter and the store agree afterwards.
// A caller may pass any number and must read the value back if it needs to know what was kept.
TEST(KernalSettingsTest, SettersClampAndWriteTheirValues) {
    KernalSettings* s = KernalSettings::getInstance();
    // The logging interval runs from 1 to 60. Here 75 becomes 60; the lower limit is covered by
    // the stored 0 that is read as 1.
    s->setPositionLoggingInterval(75);
    EXPECT_EQ(s->getPositionLoggingInterval(), 60);
    EXPECT_EQ(storedInt(Key, "position logging interval"), 60);
    // The light sector radius is kept between 10 and 500 and the transparency between 10 and 90,
    // so 900 gives 500 and 1 gives 10.
    s->setPixelRadiusLightSectors(900);
    EXPECT_EQ(storedInt(LightKey, "pixel radius light sectors"), 500);
    s->setTransparencyLightSectors(1);
    EXPECT_EQ(storedInt(LightKey, "transparency light sectors"), 10);
    s->setContourColorAlphaPercent(120);
    EXPECT_EQ(s->getContourColorAlphaPercent(), 90);

    // Terrain elevations clamp to the 16-bit range instead of keeping low bits.
    const struct {
        // Cut down to its low 16 bits, 70000 would turn into 4464 and -70000 into -4464, both
        // plausible heights. Clamping gives 32767 and -32768, and 1234 passes unchanged.
        int given, kept;
    } elevations[] = {{70000, 32767}, {-70000, -32768}, {1234, 1234}};
    for (const auto& e : elevations) {
        // The maximum and minimum are not checked against each other. In the second round the
        // maximum drops to -32768 while the minimum is still 32767 from the first, and it is kept
        // as given.
        s->setTbMaxElevation(e.given);
        s->setTbMinElevation(e.given);
        EXPECT_EQ(s->getTbMaxElevation(), e.kept) << e.given;
        EXPECT_EQ(storedInt(Key, "tb max elevation"), e.kept) << e.given;
        EXPECT_EQ(storedInt(Key, "tb min elevation"), e.kept) << e.given;
    }

    s->setSafetyDepthSectorAngle(2.0);
    EXPECT_EQ(s->getSafetyDepthSectorAngle(), 5.0);
    // Starts at 0.0, a number the setter cannot have stored here, so the comparison with 5.0
    // depends on the read having filled it.
    double stored = 0.0;
    EXPECT_TRUE(readRegistryDouble(Key, "safety depth sector angle", stored));
    EXPECT_EQ(stored, 5.0);
    // Depth contours cannot go below 0.0. The two limits that follow are upper ones: 1440.0 for
    // the prediction time and 60.0 for the fixed range.
    s->setShallowContour(-1.0);
    EXPECT_EQ(s->getShallowContour(), 0.0);
    s->setSafetyDepthPredictionTime(5000.0);
    EXPECT_EQ(s->getSafetyDepthPredictionTime(), 1440.0);
    s->setSafetyDepthFixedRange(61.0);
    EXPECT_EQ(s->getSafetyDepthFixedRange(), 60.0);
}

// Switching one of the two on switches the other off, both in memory and in the store. The store
// is examined without writeAllToRegistry(), so the change to the other flag has to be written by
// the same setter call.
TEST(KernalSettingsTest, CursorTimeAndEtaExcludeEachOther) {
    KernalSettings* s = KernalSettings::getInstance();
    s->setMapCursorShowETA(true);
    EXPECT_TRUE(s->getMapCursorShowETA());
    EXPECT_FALSE(s->getMapCursorShowTime());
    // Set to the opposite of what is expected, so that the read has to change it for the test to
    // pass. After the first check it is false, and the second one then relies on the result of the
    // read.
    bool stored = true;
    EXPECT_TRUE(readRegistryBool(Key, "Map Cursor Show Time", stored));
    EXPECT_FALSE(stored);
    s->setMapCursorShowTime(true);
    EXPECT_FALSE(s->getMapCursorShowETA());
    EXPECT_TRUE(readRegistryBool(Key, "Map Cursor Show ETA", stored));
    EXPECT_FALSE(stored);
    // Switching the time off does not bring the ETA back, so both can be off together.
    s->setMapCursorShowTime(false);
    EXPECT_FALSE(s->getMapCursorShowTime());
    EXPECT_FALSE(s->getMapCursorShowETA());
}

// Takes the values through the full cycle: setters, writeAllToRegistry(), a new instance, getters.
// The chosen values differ from the defaults, because a setting that was never written would
// otherwise still look right after rereading.
TEST(KernalSettingsTest, WriteAllStoresTheShutDownValuesAndReadsThemBack) {
    KernalSettings* s = KernalSettings::getInstance();
    // One set of attributes serves three different lines. It differs from the default cursor line
    // in type, width and colour, so a part that gets lost on the way makes the comparison fail.
    const UserLineAttributes dashed(1, 2, ColorRGBA(0, 0, 255, 200));
    s->setMapCursorType(0);
    s->setMapCursorLineType(2);
    s->setMapCursorLineSettings(dashed);
    s->setMapCursorDistanceDecimals(3);
    s->setMapCursorDistanceUnit(4);
    s->setMapCursorOwnshipToCursor(false);
    s->setRubberRuler1LineType(dashed);
    s->setRubberRuler2GCMode(true);
    s->setActiveKDTMapFolder(3);
    s->setArpaCursorSize(22);
    s->setArpaCursorLineSettings(dashed);
    s->setArpaTargetAutoTrack(false);
    s->setArpaTargetMaxDistInfinite(false);
    s->setArpaTargetMaxDist(12);
    s->language = "DK";
    s->setOwnShipBlinkStatus(false);
    s->setTrackTimerResetElapsedTimeOnStop(false);
    s->setWeatherStationSpeedUnit(2);
    s->setAirAndWaterTemperatureUnit(1);
    s->setAirPressureUnit(0);
    s->setWeatherStationShowTempAtmHum(false);
    s->setMouseWheelInverseZoom(true);
    s->setShowPositionsAsUTM(true);
    s->setKDTMapFolderName("Fishing", 0);
    // Needed for settings whose setters change only the object, such as the cursor type. Without
    // this call the reread below would return their defaults.
    s->writeAllToRegistry();

    // Units are held as an index in memory but stored as text: distance unit 4 is written as "nm"
    // and pressure unit 0 as "hPa". Reordering the unit lists would change the index without
    // making old stored texts invalid.
    std::string text;
    EXPECT_TRUE(readRegistryString(Key, "Map Cursor Distance Unit", text));
    EXPECT_EQ(text, "nm");
    EXPECT_TRUE(readRegistryString(Key, "air pressure unit", text));
    EXPECT_EQ(text, "hPa");
    // Line attributes are stored in separate values. The first constructor argument, 1 in dashed,
    // is the part that lands in the line type.
    EXPECT_EQ(storedInt(Key, "ARPA Cursor Line Type"), 1);
    EXPECT_FALSE(isStored(Key, "own ship MMSI")); // never written

    // From here on s points to an instance that has been dropped; the checks go through back.
    KernalSettings* back = reread();
    EXPECT_EQ(back->getMapCursorType(), 0);
    EXPECT_EQ(back->getMapCursorLineType(), 2);
    EXPECT_EQ(back->getMapCursorLineSettings(), dashed);
    EXPECT_EQ(back->getMapCursorDistanceDecimals(), 3);
    EXPECT_EQ(back->getMapCursorDistanceUnit(), 4);
    EXPECT_FALSE(back->getMapCursorOwnshipToCursor());
    EXPECT_EQ(back->getRubberRuler1LineType(), dashed);
    EXPECT_TRUE(back->getRubberRuler2GCMode());
    EXPECT_EQ(back->getActiveKDTMapFolder(), 3);
    EXPECT_EQ(back->getArpaCursorSize(), 22);
    EXPECT_EQ(back->getArpaCursorLineSettings(), dashed);
    EXPECT_FALSE(back->getArpaTargetAutoTrack());
    // The limit of 12 applies only because the infinite distance was switched off above. The limit
    // itself is included: 12.0 is within it and 12.5 is not.
    EXPECT_FALSE(back->isWithinArpaTargetMaxDist(12.5));
    EXPECT_TRUE(back->isWithinArpaTargetMaxDist(12.0));
    EXPECT_EQ(back->language, "DK");
    EXPECT_FALSE(back->getOwnShipBlinkStatus());
    EXPECT_FALSE(back->getTrackTimerResetElapsedTimeOnStop());
    EXPECT_EQ(back->getWeatherStationSpeedUnit(), 2);
    EXPECT_EQ(back->getAirAndWaterTemperatureUnit(), 1);
    EXPECT_EQ(back->getAirPressureUnit(), 0);
    EXPECT_FALSE(back->getWeatherStationShowTempAtmHum());
    EXPECT_TRUE(back->getMouseWheelInverseZoom());
    EXPECT_TRUE(back->getShowPositionsAsUTM());
    EXPECT_EQ(back->getKDTMapFolderNames(), std::vector<std::string> {"Fishing"});
}

// The MMSI flows the other way from the other shut-down values: writeAllToRegistry() takes it from
// the store into the object instead of overwriting what was entered there.
TEST(KernalSettingsTest, OwnShipMmsiEnteredByHandIsTakenOverAtShutDown) {
    KernalSettings* s = KernalSettings::getInstance();
    // Written after the instance exists, so the getter still returns the 0 it read at the start.
    // The new number arrives only with writeAllToRegistry().
    writeRegistryInt(Key, "own ship MMSI", 219000123);
    EXPECT_EQ(s->getOwnShipMMSI(), 0);
    s->writeAllToRegistry();
    EXPECT_EQ(s->getOwnShipMMSI(), 219000123);
}

// The two units are independent. A stored cursor unit of "km" gives index 3 there, but a missing
// area unit still gives 0.
TEST(KernalSettingsTest, MissingAreaUnitIsMetresWhateverTheCursorUnit) {
    writeRegistryString(Key, "Map Cursor Distance Unit", "km");
    KernalSettings* s = reread();
    EXPECT_EQ(s->getMapCursorDistanceUnit(), 3);
    EXPECT_EQ(s->getAreaUnit(), 0);
    // The area unit is written by its setter, so its text is in the store without
    // writeAllToRegistry(). Index 4 is "nm" here as it is for the cursor distance.
    s->setAreaUnit(4);
    std::string text;
    EXPECT_TRUE(readRegistryString(Key, "area unit", text));
    EXPECT_EQ(text, "nm");
    // An empty text is treated like a missing one and gives the default pressure unit 1.
    writeRegistryString(Key, "air pressure unit", "");
    EXPECT_EQ(reread()->getAirPressureUnit(), 1);
}

// The list is stored as one text with a bar between names. An empty name in the middle survives,
// as in "A||C", but one at the end does not: {"A", ""} is stored as "A|" and comes back as {"A"}.
TEST(KernalSettingsTest, FolderNamesAreJoinedWithBars) {
    const struct {
        std::vector<std::string> names;
        const char* stored;
        std::vector<std::string> readBack;
    } cases[] = {
        {{"A", "", "C"}, "A||C", {"A", "", "C"}},
        {{"A", ""}, "A|", {"A"}},
    };
    for (const auto& c : cases) {
        KernalSettings* s = reread();
        // The index equals the current number of names in each step, which makes the setter
        // append. This requires the list to be empty when the round starts.
        for (std::size_t i = 0; i < c.names.size(); ++i) s->setKDTMapFolderName(c.names[i], static_cast<int>(i));
        s->writeAllToRegistry();
        std::string text;
        EXPECT_TRUE(readRegistryString(Key, "KDT Map Folder Names", text));
        EXPECT_EQ(text, c.stored);
        EXPECT_EQ(reread()->getKDTMapFolderNames(), c.readBack);
        // Clears the stored names for the next round. Left in place, "A", "", "C" would be read
        // again, and the second case would change the first two names and still have "C" as a
        // third.
        zelvo::platform::SettingsStore::instance().deleteKey(Key);
    }
}

// Covers the special indexes: -1 stands for the active folder, an index past the end gives a
// made-up name when reading, and the index just past the end appends when writing.
TEST(KernalSettingsTest, FolderNamesByIndex) {
    KernalSettings* s = KernalSettings::getInstance();
    for (int i = 0; i < 3; ++i) s->setKDTMapFolderName("F" + std::to_string(i), i);
    // There are three names, so 5 has none, and the name is built from the index itself. The list
    // is not extended by asking.
    EXPECT_EQ(s->getKDTMapFolderName(5), "Folder - 5");
    EXPECT_EQ(s->getKDTMapFolderName(1), "F1");
    s->setActiveKDTMapFolder(2);
    EXPECT_EQ(s->getKDTMapFolderName(-1), "F2");
    // With three names, index 4 would leave a gap at 3, so the call changes nothing. Index 3 is
    // the next free place and brings the count to 4.
    s->setKDTMapFolderName("New", 4);
    EXPECT_EQ(s->getKDTMapFolderNames().size(), 3u);
    s->setKDTMapFolderName("New", 3);
    EXPECT_EQ(s->getKDTMapFolderNames().size(), 4u);
    // The active folder is still 2, so -1 renames the third entry rather than adding one.
    s->setKDTMapFolderName("Active", -1);
    EXPECT_EQ(s->getKDTMapFolderName(2), "Active");
}

TEST(KernalSettingsTest, FolderIndexCarriedByFileNames) {
    KernalSettings* s = KernalSettings::getInstance();
    // No folder names are set in this test. Building a file name uses the number alone and does
    // not need a folder with that index to exist.
    s->setActiveKDTMapFolder(7);
    const struct {
        const char* path;
        int index;
        const char* stripped;
        const char* withFour;
        const char* withActive;
    } cases[] = {
        {"/maps/2@harbour.kdt", 2, "/maps/harbour.kdt", "/maps/4@harbour.kdt", "/maps/7@harbour.kdt"},
        {"/maps/harbour.kdt", -1, "/maps/harbour.kdt", "/maps/4@harbour.kdt", "/maps/7@harbour.kdt"},
        {"C:\\maps\\x@a@b.kdt", 0, "C:\\maps\\a@b.kdt", "C:\\maps\\4@a@b.kdt", "C:\\maps\\7@a@b.kdt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KernalSettings::getKDTMapFolderIndexOfFile(c.path), c.index) << c.path;
        EXPECT_EQ(KernalSettings::stripKDTMapFolderIndex(c.path), c.stripped) << c.path;
        EXPECT_EQ(s->makeKDTMapFileName(c.path, 4), c.withFour) << c.path;
        EXPECT_EQ(s->makeKDTMapFileName(c.path, -1), c.withActive) << c.path;
    }
}

// The pens are derived from the line attributes, so a setter has to bring its pen up to date as
// well; otherwise drawing would go on with the old colour.
TEST(KernalSettingsTest, CursorPenFollowsItsLineAttributes) {
    KernalSettings* s = KernalSettings::getInstance();
    const QColor before = s->getMapCursorPen().color();
    EXPECT_EQ(before.red(), 255);
    s->setMapCursorLineSettings(UserLineAttributes(0, 1, ColorRGBA(0, 200, 0, 255)));
    EXPECT_EQ(s->getMapCursorPen().color().green(), 200);
    EXPECT_EQ(s->getMapCursorPen().color().red(), 0);
    s->setArpaCursorLineSettings(UserLineAttributes(0, 1, ColorRGBA(0, 0, 99, 255)));
    EXPECT_EQ(s->getArpaCursorPen().color().blue(), 99);
}

// The language is changed only in the live object and not written out, and the manager returns it
// in upper case, the form of the language codes.
TEST(KernalSettingsTest, CurrentLanguageComesFromTheStore) {
    KernalSettings* s = KernalSettings::getInstance();
    s->language = "no";
    EXPECT_EQ(LanguageManager::currentLanguage(), "NO");
}

TEST(KernalSettingsTest, CachedTilePicturesOfBothTerrainFoldersAreDeleted) {
    const auto topology = zelvo::test::freshDir("topology");
    const auto srtm = zelvo::test::freshDir("srtm");
    for (const auto& folder : {topology, srtm}) {
        // The stream is a temporary, so the file is closed at the end of the statement and is
        // complete before the deletion runs. The .hgt file is there to show that terrain data
        // beside the pictures is left alone.
        std::ofstream(folder / "tile.png") << "x";
        std::ofstream(folder / "tile.hgt") << "x";
    }
    // One folder is given with a slash at its end and the other without, so both forms must lead
    // to the right files.
    setTopologyPath(topology.string() + "/");
    setSrtmTopologyPath(srtm.string());
    KernalSettings::deleteCachedPngFiles();
    for (const auto& folder : {topology, srtm}) {
        EXPECT_FALSE(std::filesystem::exists(folder / "tile.png"));
        EXPECT_TRUE(std::filesystem::exists(folder / "tile.hgt"));
    }
}

// The phase starts as true, as the defaults test shows, so the first toggle gives false and the
// second returns to the start.
TEST(KernalSettingsTest, BlinkPhaseToggles) {
    KernalSettings* s = KernalSettings::getInstance();
    s->toggleBlinkPhase();
    EXPECT_FALSE(s->getBlinkPhase());
    // A loose bound: it tells a recently started stopwatch from an old one without depending on
    // how fast the test machine is.
    EXPECT_LT(s->getBlinkStopwatch().elapsedSeconds(), 1.0);
    s->toggleBlinkPhase();
    EXPECT_TRUE(s->getBlinkPhase());
}

TEST(KernalSettingsTest, ValuesPersistentAtOnceSurviveWithoutShutDown) {
    // Each setter that writes at once, with a value other than its default; a
    // store read afresh (no writeAllToRegistry) must hold it.
    using Check = std::function<bool(KernalSettings*)>;
    using Set = std::function<void(KernalSettings*)>;
    // The lambdas for the two line attribute rows capture this by reference, which works because
    // the table and its use end within the same test.
    const UserLineAttributes lines(3, 1, ColorRGBA(1, 2, 3, 4));
    // A new row needs a value that differs from the default and also lies within the setter's
    // limits, or the check fails for the wrong reason. Cell resolution 16, for example, lies
    // between 4 and 128 and is not the default 32.
    const struct {
        const char* name;
        Set set;
        Check check;
    } cases[] = {
        {"ebl vrm", [](auto s) { s->setEblVrmGreatCircleMode(true); }, [](auto s) { return s->getEblVrmGreatCircleMode(); }},
        {"area unit", [](auto s) { s->setAreaUnit(5); }, [](auto s) { return s->getAreaUnit() == 5; }},
        {"show depth", [](auto s) { s->setMapCursorShowDepth(false); }, [](auto s) { return !s->getMapCursorShowDepth(); }},
        {"show scale", [](auto s) { s->setScaleDialogShowScale(false); }, [](auto s) { return !s->getScaleDialogShowScale(); }},
        {"logging active", [](auto s) { s->setPositionLoggingActive(true); }, [](auto s) { return s->getPositionLoggingActive(); }},
        {"logging file", [](auto s) { s->setPositionLoggingFile("/x/log.txt"); }, [](auto s) { return s->getPositionLoggingFile() == "/x/log.txt"; }},
        {"logging interval", [](auto s) { s->setPositionLoggingInterval(30); }, [](auto s) { return s->getPositionLoggingInterval() == 30; }},
        {"export folder", [](auto s) { s->setTextExportFolder("/exports/"); }, [](auto s) { return s->getTextExportFolder() == "/exports/"; }},
        {"backup interval", [](auto s) { s->setAutoBackupInterval(2); }, [](auto s) { return s->getAutoBackupInterval() == 2; }},
        {"ignore alarms", [](auto s) { s->setIgnoreAlarms(false); }, [](auto s) { return !s->getIgnoreAlarms(); }},
        {"cell resolution", [](auto s) { s->setDepthCellResolution(16); }, [](auto s) { return s->getDepthCellResolution() == 16; }},
        {"contour lines attr", [&](auto s) { s->setContourLineAttributes(lines); }, [&](auto s) { return s->getContourLineAttributes() == lines; }},
        {"contour colors", [](auto s) { s->setShowContourColors(true); }, [](auto s) { return s->getShowContourColors(); }},
        {"auto contour", [](auto s) { s->setAutoContourColors(false); }, [](auto s) { return !s->getAutoContourColors(); }},
        {"alpha", [](auto s) { s->setContourColorAlphaPercent(20); }, [](auto s) { return s->getContourColorAlphaPercent() == 20; }},
        {"contour lines", [](auto s) { s->setShowContourLines(true); }, [](auto s) { return s->getShowContourLines(); }},
        {"depthdb 3d", [](auto s) { s->setUseDepthDBIn3d(true); }, [](auto s) { return s->getUseDepthDBIn3d(); }},
        {"cmap 3d", [](auto s) { s->setUseCMapIn3d(false); }, [](auto s) { return !s->getUseCMapIn3d(); }},
        {"3d grid", [](auto s) { s->setShow3dGrid(true); }, [](auto s) { return s->getShow3dGrid(); }},
        {"user plot 3d", [](auto s) { s->setShowUserPlotLayerIn3d(false); }, [](auto s) { return !s->getShowUserPlotLayerIn3d(); }},
        {"3d timeout", [](auto s) { s->set3dAutoUpdateTimeout(90); }, [](auto s) { return s->get3dAutoUpdateTimeout() == 90; }},
        {"seamap 3d", [](auto s) { s->setShowSeamapIn3d(false); }, [](auto s) { return !s->getShowSeamapIn3d(); }},
        {"2d in 3d", [](auto s) { s->setShow2dIn3d(false); }, [](auto s) { return !s->getShow2dIn3d(); }},
        {"display lists", [](auto s) { s->setUseOpenGLDisplayLists(false); }, [](auto s) { return !s->getUseOpenGLDisplayLists(); }},
        {"tb max", [](auto s) { s->setTbMaxElevation(-12); }, [](auto s) { return s->getTbMaxElevation() == -12; }},
        {"tb min", [](auto s) { s->setTbMinElevation(-99); }, [](auto s) { return s->getTbMinElevation() == -99; }},
        {"boundaries", [](auto s) { s->setShowMapBoundaries(true); }, [](auto s) { return s->getShowMapBoundaries(); }},
        {"filter distance", [](auto s) { s->setPositionFilterDistance(25); }, [](auto s) { return s->getPositionFilterDistance() == 25; }},
        {"filter buffer", [](auto s) { s->setPositionFilterBufSz(99); }, [](auto s) { return s->getPositionFilterBufSz() == 99; }},
        {"light sectors", [](auto s) { s->setShowLightSectors(false); }, [](auto s) { return !s->getShowLightSectors(); }},
        {"light radius", [](auto s) { s->setPixelRadiusLightSectors(250); }, [](auto s) { return s->getPixelRadiusLightSectors() == 250; }},
        {"light transparency", [](auto s) { s->setTransparencyLightSectors(70); }, [](auto s) { return s->getTransparencyLightSectors() == 70; }},
        {"shallow", [](auto s) { s->setShallowContour(3.5); }, [](auto s) { return s->getShallowContour() == 3.5; }},
        {"safety contour", [](auto s) { s->setSafetyContour(12.5); }, [](auto s) { return s->getSafetyContour() == 12.5; }},
        {"deep", [](auto s) { s->setDeepContour(50.0); }, [](auto s) { return s->getDeepContour() == 50.0; }},
        {"safety depth", [](auto s) { s->setSafetyDepth(7.25); }, [](auto s) { return s->getSafetyDepth() == 7.25; }},
        {"two shades", [](auto s) { s->setSafetyDepthTwoShadesOnly(true); }, [](auto s) { return s->getSafetyDepthTwoShadesOnly(); }},
        {"shallow pattern", [](auto s) { s->setSafetyDepthShowShallowPattern(true); }, [](auto s) { return s->getSafetyDepthShowShallowPattern(); }},
        {"danger objects", [](auto s) { s->setSafetyDepthShowDangerObjects(false); }, [](auto s) { return !s->getSafetyDepthShowDangerObjects(); }},
        {"danger sectors", [](auto s) { s->setSafetyDepthShowDangerSectors(false); }, [](auto s) { return !s->getSafetyDepthShowDangerSectors(); }},
        {"sector angle", [](auto s) { s->setSafetyDepthSectorAngle(90.0); }, [](auto s) { return s->getSafetyDepthSectorAngle() == 90.0; }},
        {"prediction", [](auto s) { s->setSafetyDepthPredictionTime(12.0); }, [](auto s) { return s->getSafetyDepthPredictionTime() == 12.0; }},
        {"fixed range on", [](auto s) { s->setSafetyDepthUseFixedRange(true); }, [](auto s) { return s->getSafetyDepthUseFixedRange(); }},
        {"fixed range", [](auto s) { s->setSafetyDepthFixedRange(8.0); }, [](auto s) { return s->getSafetyDepthFixedRange() == 8.0; }},
        {"guard zone", [](auto s) { s->setSafetyDepthShowGuardZone(false); }, [](auto s) { return !s->getSafetyDepthShowGuardZone(); }},
        {"guard zone line", [&](auto s) { s->setSafetyDepthGuardZoneLineSettings(lines); }, [&](auto s) { return s->getSafetyDepthGuardZoneLineSettings() == lines; }},
    };
    // The store is not cleared between rows, so values pile up in it. Rows stay independent only
    // as long as no setter changes a value that another row checks.
    for (const auto& c : cases) {
        // One instance does the setting and a different one the checking, so nothing can pass from
        // memory alone.
        c.set(reread());
        EXPECT_TRUE(c.check(reread())) << c.name;
    }
    // A value kept only at shut-down is lost without it.
    reread()->setMapCursorType(0);
    EXPECT_EQ(reread()->getMapCursorType(), 2);
}

// The logger keeps its switch outside KernalSettings. Setting it here must therefore do two
// things: change the running logger and store the choice for the next start.
TEST(KernalSettingsTest, LoggerSwitchesAreAppliedAndStored) {
    KernalSettings* s = KernalSettings::getInstance();
    s->setLogEnabled(true);
    EXPECT_TRUE(Logger::isLoggingEnabled());
    bool stored = false;
    EXPECT_TRUE(readRegistryBool(Key, "log enabled", stored));
    EXPECT_TRUE(stored);
    s->setLogToConsoleEnabled(true);
    EXPECT_TRUE(s->getLogToConsoleEnabled());
    s->setLogToConsoleEnabled(false);
    EXPECT_FALSE(s->getLogToConsoleEnabled());
    EXPECT_TRUE(readRegistryBool(Key, "log to console enabled", stored));
    EXPECT_FALSE(stored);

    // Changes the logger without going through the settings, so the stored value stays true.
    // Logging being on again after the reread can then only come from the store.
    Logger::enableLogging(false);
    reread(); // the stored switch is applied at reading
    EXPECT_TRUE(Logger::isLoggingEnabled());
    // reread() dropped the instance that s pointed to, so the pointer is fetched again before it
    // is used.
    s = KernalSettings::getInstance();
    s->setLogEnabled(false);
    EXPECT_FALSE(Logger::isLoggingEnabled());
}
