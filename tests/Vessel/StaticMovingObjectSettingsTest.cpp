/*
 * Checks the settings singleton for moving objects against the registry: defaults on a first
 * start, a full save and reload, repair of stored kinds that are out of range, and the in-memory
 * values other code reads. A restart is imitated by destroyInstance followed by getInstance,
 * because the new instance loads what is stored. Destroying does not save, so changes that should
 * survive need save first, and pointers or references taken from the old instance must not be used
 * afterwards. The own ship and the ARPA targets each have a record of the same type, kept under
 * separate subkeys.
 */
#include "Registry/Registry.h"
#include "Instrument/OwnShipTransducerSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"

#include <QFont>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

const std::string kKey = StaticMovingObjectSettingsRegistryKey;

// Both records start with the same values, so the registry key is the only thing the caller has to
// supply. A changed default has to be changed here for both.
void expectRecordDefaults(const MovingObjectSettings& r, const std::string& key) {
    EXPECT_EQ(r.key, key);
    EXPECT_EQ(r.symbolType, 1);
    EXPECT_EQ(r.gpsXOffset, 0.0);
    EXPECT_EQ(r.gpsYOffset, 0.0);
    EXPECT_EQ(r.freeboard, 1.0);
    EXPECT_EQ(r.length, 25.0);
    EXPECT_EQ(r.width, 10.0);
    EXPECT_EQ(r.draftFore, 2.0);
    EXPECT_EQ(r.draftAft, 2.0);
    EXPECT_EQ(r.draftAtTransducer, 2.0);
    EXPECT_EQ(r.transducerToKeel, 1.0);
    EXPECT_EQ(r.minimumPixelSize, 32);
    // Colours are stored as 0x00BBGGRR: 65280 is 0x00FF00, pure green, and 255 is pure red. The
    // line colours below use ColorRGBA instead, with red first and a separate alpha.
    EXPECT_EQ(r.penColor, 65280u);
    EXPECT_EQ(r.brushColor, 255u);
    EXPECT_EQ(r.alphaPercent, 50);
    const UserLineAttributes line(0, 0, ColorRGBA(255, 0, 0, 127));
    EXPECT_EQ(r.vectorAttributes, line);
    EXPECT_EQ(r.headinglineAttributes, line);
    // The loop covers the whole array, so a destination line left without its default would show
    // up.
    for (const UserLineAttributes& d : r.destinationlineAttributes) EXPECT_EQ(d, line);
    EXPECT_TRUE(r.showTrueWindVector);
    EXPECT_EQ(r.trueWindVectorLineAttributes, line);
    EXPECT_TRUE(r.showRelativeWindVector);
    EXPECT_EQ(r.relativeWindVectorLineAttributes, line);
}

// These values appear only when nothing is stored under the key, so the test needs a registry
// without earlier settings.
TEST(StaticMovingObjectSettingsTest, FirstStartGivesTheDefaults) {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    expectRecordDefaults(s->getOwnShipSettings(), kKey + "\\Own Ship Settings");
    expectRecordDefaults(s->getArpaTargetSettings(), kKey + "\\Arpa Tgt Settings");
    EXPECT_EQ(s->getVectorType(), 0);
    EXPECT_TRUE(s->getShowHeadingLine());
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(s->getShowDestinationLine(n)) << n;
    EXPECT_TRUE(s->getShowVectors());
    EXPECT_EQ(s->getVectorLength(), 6);
    EXPECT_FALSE(s->getInfiniteVectors());
    EXPECT_EQ(s->getPastHistoryLength(), 6);
    EXPECT_EQ(s->getPastHistoryIntervalCount(), 20);
    EXPECT_TRUE(s->getShowPastHistoryOS());
    EXPECT_TRUE(s->getShowPastHistoryARPA());
    EXPECT_TRUE(s->getShowPastHistoryAIS());
    EXPECT_TRUE(s->getShowTgtNumber());
    EXPECT_TRUE(s->getShowTgtName());
    EXPECT_EQ(s->getTgtInfoTxtColor(), 255u);
    EXPECT_STREQ(s->getTgtInfoFont().lfFaceName, "Arial");
    // The height is compared with defaultRegistryFont and not with a number, so the two stay in
    // step if that default changes.
    EXPECT_EQ(s->getTgtInfoFont().lfHeight, defaultRegistryFont().lfHeight);
    EXPECT_EQ(s->getTgtInfoTxtPlacement(), 2);
    EXPECT_EQ(s->getCpaLimit(), 1.0);
    EXPECT_EQ(s->getTcpaLimit(), 720);
    EXPECT_EQ(s->getArpaTimeout(), 120);
    EXPECT_EQ(s->getAisTimeout(), 240);
    EXPECT_TRUE(s->getAisAlarmActive());
    EXPECT_EQ(s->getAisAlarmDist(), 12);
    EXPECT_EQ(s->getAisAlarmMmsi(), "");
}

// The values set here differ from the first-start defaults. A field that save or the loading code
// forgets therefore comes back as its default and fails its check, where an unchanged value would
// hide the gap.
TEST(StaticMovingObjectSettingsTest, SavedValuesComeBackAfterARestart) {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    // This must be a copy: getOwnShipSettings gives access to the live record, which is gone after
    // destroyInstance, yet the values are compared after that.
    MovingObjectSettings own = s->getOwnShipSettings();
    own.symbolType = 2;
    own.gpsXOffset = 3.5;
    own.gpsYOffset = -1.25;
    own.freeboard = 2.5;
    own.length = 42.0;
    own.width = 9.0;
    own.draftFore = 3.0;
    own.draftAft = 4.0;
    own.draftAtTransducer = 2.75;
    own.transducerToKeel = 0.5;
    own.minimumPixelSize = 24;
    own.penColor = RGB(1, 2, 3);
    own.brushColor = RGB(4, 5, 6);
    own.alphaPercent = 80;
    own.vectorAttributes = UserLineAttributes(1, 2, ColorRGBA(10, 20, 30, 40));
    own.headinglineAttributes = UserLineAttributes(2, 1, ColorRGBA(11, 21, 31, 41));
    own.destinationlineAttributes[2] = UserLineAttributes(3, 2, ColorRGBA(12, 22, 32, 42));
    own.showTrueWindVector = false;
    own.trueWindVectorLineAttributes = UserLineAttributes(4, 0, ColorRGBA(13, 23, 33, 43));
    own.showRelativeWindVector = false;
    own.relativeWindVectorLineAttributes = UserLineAttributes(1, 1, ColorRGBA(14, 24, 34, 44));
    s->setOwnShipSettings(own);
    MovingObjectSettings target = s->getArpaTargetSettings();
    target.symbolType = 0;
    target.alphaPercent = 100;
    s->setArpaTargetSettings(target);
    s->setVectorType(1);
    s->setShowHeadingLine(false);
    s->setShowDestinationLine(3, false);
    s->setShowVectors(false);
    s->setVectorLength(12);
    s->setInfiniteVectors(true);
    s->setPastHistoryLength(30);
    s->setPastHistoryIntervalCount(15);
    s->setShowPastHistoryOS(false);
    s->setShowPastHistoryARPA(false);
    s->setShowPastHistoryAIS(false);
    s->setShowTgtNumber(false);
    s->setShowTgtName(false);
    // This is 0xFF0000 against the default 0x0000FF, so a mix-up of red and blue while storing
    // would be noticed.
    s->setTgtInfoTxtColor(RGB(0, 0, 255));
    LogFont font = s->getTgtInfoFont();
    // A negative height has to survive with its sign; only the drawing font uses the absolute
    // value.
    font.lfHeight = -20;
    std::strcpy(font.lfFaceName, "Liberation Sans");
    s->setTgtInfoFont(font);
    // The placement is a set of bits, and both must come back together as 0x50.
    s->setTgtInfoTxtPlacement(0x10 | 0x40);
    s->setCpaLimit(0.25);
    s->setTcpaLimit(300);
    s->setArpaTimeout(60);
    s->setAisTimeout(600);
    s->setAisAlarmActive(false);
    s->setAisAlarmDist(24);
    s->setAisAlarmMmsi("219000001,219000002");
    s->save();

    StaticMovingObjectSettings::destroyInstance();
    // The pointer has to be fetched again, since the old one refers to the destroyed instance.
    s = StaticMovingObjectSettings::getInstance();
    EXPECT_TRUE(s->getOwnShipSettings() == own);
    EXPECT_TRUE(s->getArpaTargetSettings() == target);
    EXPECT_EQ(s->getVectorType(), 1);
    EXPECT_FALSE(s->getShowHeadingLine());
    EXPECT_TRUE(s->getShowDestinationLine(2));
    EXPECT_FALSE(s->getShowDestinationLine(3));
    EXPECT_FALSE(s->getShowVectors());
    EXPECT_EQ(s->getVectorLength(), 12);
    EXPECT_TRUE(s->getInfiniteVectors());
    EXPECT_EQ(s->getPastHistoryLength(), 30);
    EXPECT_EQ(s->getPastHistoryIntervalCount(), 15);
    EXPECT_FALSE(s->getShowPastHistoryOS());
    EXPECT_FALSE(s->getShowPastHistoryARPA());
    EXPECT_FALSE(s->getShowPastHistoryAIS());
    EXPECT_FALSE(s->getShowTgtNumber());
    EXPECT_FALSE(s->getShowTgtName());
    EXPECT_EQ(s->getTgtInfoTxtColor(), RGB(0, 0, 255));
    EXPECT_EQ(s->getTgtInfoFont().lfHeight, -20);
    EXPECT_STREQ(s->getTgtInfoFont().lfFaceName, "Liberation Sans");
    EXPECT_EQ(s->getTgtInfoTxtPlacement(), 0x50);
    EXPECT_EQ(s->getCpaLimit(), 0.25);
    EXPECT_EQ(s->getTcpaLimit(), 300);
    EXPECT_EQ(s->getArpaTimeout(), 60);
    EXPECT_EQ(s->getAisTimeout(), 600);
    EXPECT_FALSE(s->getAisAlarmActive());
    EXPECT_EQ(s->getAisAlarmDist(), 24);
    EXPECT_EQ(s->getAisAlarmMmsi(), "219000001,219000002");

    // Stored forms the other programs' parts read.
    std::string text;
    // Floating-point settings are stored as text with six decimals and not as binary numbers.
    // Another format would still reload here but could break the other readers.
    ASSERT_TRUE(readRegistryString(kKey, "cpa limit", text));
    EXPECT_EQ(text, "0.250000");
    ASSERT_TRUE(readRegistryString(kKey + "\\Own Ship Settings", "length", text));
    EXPECT_EQ(text, "42.000000");
    DWORD colour = 0;
    ASSERT_TRUE(readRegistryDword(kKey + "\\Own Ship Settings", "pen color", colour));
    // RGB(1, 2, 3) puts red in the lowest byte, which gives 0x030201.
    EXPECT_EQ(colour, 0x030201u);
}

// A stored kind is repaired while loading, not while drawing: an unknown symbol type becomes 1, an
// unknown vector type 0. Saving then writes the repaired value back, so a stored 99 is 1 in the
// registry afterwards.
TEST(StaticMovingObjectSettingsTest, OutOfRangeKindsAreNormalised) {
    const struct {
        int stored, symbolType;
    } symbols[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}, {99, 1}};
    for (const auto& c : symbols) {
        // The order matters: the value has to be in the registry before the old instance goes and
        // a new one loads, because a living instance does not look at the registry again.
        writeRegistryInt(kKey + "\\Own Ship Settings", "symbol type", c.stored);
        StaticMovingObjectSettings::destroyInstance();
        StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
        EXPECT_EQ(s->getOwnShipSettings().symbolType, c.symbolType) << c.stored;
        s->save();
        // No row expects -7, so a read that left the variable untouched could not pass by chance.
        int written = -7;
        ASSERT_TRUE(readRegistryInt(kKey + "\\Own Ship Settings", "symbol type", written));
        EXPECT_EQ(written, c.symbolType) << c.stored;
    }
    const struct {
        int stored, vectorType;
    } vectors[] = {{0, 0}, {1, 1}, {5, 0}, {-1, 0}};
    for (const auto& c : vectors) {
        writeRegistryInt(kKey, "vector type", c.stored);
        StaticMovingObjectSettings::destroyInstance();
        EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getVectorType(), c.vectorType) << c.stored;
    }
}

// Numbers outside 1 to 4 are ignored by the setter and read as false, so callers need no range
// check of their own. Setting them to true first shows that nothing was stored.
TEST(StaticMovingObjectSettingsTest, DestinationLinesExistOnlyForOneToFour) {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    for (int n : {0, 5, -1}) {
        s->setShowDestinationLine(n, true);
        EXPECT_FALSE(s->getShowDestinationLine(n)) << n;
    }
    s->setShowDestinationLine(4, false);
    EXPECT_FALSE(s->getShowDestinationLine(4));
    EXPECT_TRUE(s->getShowDestinationLine(1));
}

// The drawing font is built once and then reused, so repeated calls return the same pointer.
// Changing the label font discards it, and a pointer taken before the change must not be used
// afterwards.
TEST(StaticMovingObjectSettingsTest, ChangingTheLabelFontRebuildsTheDrawingFont) {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    const QFont* first = s->getTgtInfoGdiFont();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->family(), "Arial");
    // The stored height may be negative, while a pixel size has to be positive, hence the absolute
    // value.
    EXPECT_EQ(first->pixelSize(), std::abs(s->getTgtInfoFont().lfHeight));
    EXPECT_EQ(s->getTgtInfoGdiFont(), first);

    LogFont font = s->getTgtInfoFont();
    font.lfHeight = 30;
    std::strcpy(font.lfFaceName, "Liberation Sans");
    s->setTgtInfoFont(font);
    const QFont* second = s->getTgtInfoGdiFont();
    ASSERT_NE(second, nullptr);
    // Size and family are compared and not the two pointers, because a new font may happen to get
    // the old one's address.
    EXPECT_EQ(second->pixelSize(), 30);
    EXPECT_EQ(second->family(), "Liberation Sans");

    // A font of no size cannot be made: labels are then not drawn.
    font.lfHeight = 0;
    s->setTgtInfoFont(font);
    // Callers have to expect a null pointer here and check for it before drawing.
    EXPECT_EQ(s->getTgtInfoGdiFont(), nullptr);
}

// Each row changes one field, so a field left out of the comparison fails under its own name. A
// new field in the record needs a row here, with a value that differs from its default; otherwise
// the change would be no change and the row would fail.
TEST(StaticMovingObjectSettingsTest, RecordsDifferWhenAnyFieldDiffers) {
    const MovingObjectSettings base;
    const std::vector<std::pair<const char*, std::function<void(MovingObjectSettings&)>>> changes = {
        {"key", [](MovingObjectSettings& r) { r.key = "x"; }},
        {"symbol type", [](MovingObjectSettings& r) { r.symbolType = 2; }},
        {"gps x offset", [](MovingObjectSettings& r) { r.gpsXOffset = 1; }},
        {"gps y offset", [](MovingObjectSettings& r) { r.gpsYOffset = 1; }},
        {"freeboard", [](MovingObjectSettings& r) { r.freeboard = 2; }},
        {"length", [](MovingObjectSettings& r) { r.length = 2; }},
        {"width", [](MovingObjectSettings& r) { r.width = 2; }},
        {"draft fore", [](MovingObjectSettings& r) { r.draftFore = 1; }},
        {"draft aft", [](MovingObjectSettings& r) { r.draftAft = 1; }},
        {"draft at transducer", [](MovingObjectSettings& r) { r.draftAtTransducer = 1; }},
        {"transducer to keel", [](MovingObjectSettings& r) { r.transducerToKeel = 2; }},
        {"minimum pixel size", [](MovingObjectSettings& r) { r.minimumPixelSize = 1; }},
        {"pen color", [](MovingObjectSettings& r) { r.penColor = 1; }},
        {"brush color", [](MovingObjectSettings& r) { r.brushColor = 1; }},
        {"alpha percent", [](MovingObjectSettings& r) { r.alphaPercent = 1; }},
        {"vector", [](MovingObjectSettings& r) { r.vectorAttributes.setLineStyle(1); }},
        {"heading line", [](MovingObjectSettings& r) { r.headinglineAttributes.setWidthCode(2); }},
        {"destination line 4", [](MovingObjectSettings& r) { r.destinationlineAttributes[3].setLineStyle(2); }},
        {"show true wind", [](MovingObjectSettings& r) { r.showTrueWindVector = false; }},
        {"true wind line", [](MovingObjectSettings& r) { r.trueWindVectorLineAttributes.setLineStyle(3); }},
        {"show relative wind", [](MovingObjectSettings& r) { r.showRelativeWindVector = false; }},
        {"relative wind line",
         [](MovingObjectSettings& r) { r.relativeWindVectorLineAttributes.setColour(ColorRGBA(1, 2, 3, 4)); }},
    };
    for (const auto& [name, change] : changes) {
        MovingObjectSettings changed = base;
        // Checked before the change, so that an operator that calls everything different cannot
        // pass.
        EXPECT_FALSE(changed != base) << name;
        change(changed);
        EXPECT_TRUE(changed != base) << name;
    }
}

} // namespace

// The echo sounders correct their depths with the own ship's settings as they are in
// memory: a change counts before it is saved, and without the settings object the
// stored values count again.
TEST(StaticMovingObjectSettingsTest, EchoSoundersUseTheOwnShipsTransducerValuesInMemory) {
    // The reference gives direct access to the record inside the singleton, so the assignments
    // below take effect without a setter and without save.
    MovingObjectSettings& own = StaticMovingObjectSettings::getInstance()->getOwnShipSettings();
    own.draftAtTransducer = 3.25;
    own.transducerToKeel = 0.4;
    EXPECT_EQ(ownShipTransducerSettings().getDraftAtTransducer(), 3.25);
    EXPECT_EQ(ownShipTransducerSettings().getTransducerToKeel(), 0.4);

    // The unsaved 3.25 and 0.4 are lost with the instance, and with nothing stored the defaults
    // 2.0 and 1.0 apply. The reference own is dead from here on.
    StaticMovingObjectSettings::destroyInstance();
    EXPECT_EQ(ownShipTransducerSettings().getDraftAtTransducer(), 2.0);
    EXPECT_EQ(ownShipTransducerSettings().getTransducerToKeel(), 1.0);
}
