// User points in memory: the validity test of the repair, attributes for new
// points, soundings.
#include "FastPlot/FastPoint.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace fastplot_test;

namespace {

// Checks points built in memory against the point code: which records pass the validity test, how
// positions are clamped, what setting attributes changes and what is read off a point. The helper
// gives a sound record with id 3, dated the 15th of month 6 at 12:30:00, and each row of the
// validity table applies its own change to a new copy. The clamping test goes through a file,
// since it needs a position that is altered in the encoded bytes. The settings test writes a
// registry key of its own and reads it back into a second object.
FastPoint validPoint() {
    FastPoint p = makePoint(56, 10);
    p.setId(3);
    TimeStamp t;
    t.hour = 12;
    t.minute = 30;
    t.second = 0;
    t.day = 15;
    t.month = 6;
    t.year = 120;
    p.setTimeStamp(t);
    return p;
}

} // namespace

TEST(FastPoint, ValidityOfRecordsReadForRepair) {
    struct Case {
        const char* name;
        void (*change)(FastPoint&);
        bool valid;
    };
    // The number 6 passed below stands for nextAvail, so ids 3 and 6 pass and 7 does not. Two
    // pairs are easy to confuse: month 0 passes while day 0 fails, and latitude 0 passes while
    // 1e-200, tiny but not zero, fails.
    const Case cases[] = {
        {"sound record", [](FastPoint&) {}, true},
        {"deleted record", [](FastPoint& p) { p.setId(-1); }, true},
        {"id equal to nextAvail", [](FastPoint& p) { p.setId(6); }, true},
        {"id beyond nextAvail", [](FastPoint& p) { p.setId(7); }, false},
        {"negative id other than -1", [](FastPoint& p) { p.setId(-2); }, false},
        {"month 13", [](FastPoint& p) { auto t = p.getTimeStamp(); t.month = 13; p.setTimeStamp(t); }, false},
        {"month 0", [](FastPoint& p) { auto t = p.getTimeStamp(); t.month = 0; p.setTimeStamp(t); }, true},
        {"day 0", [](FastPoint& p) { auto t = p.getTimeStamp(); t.day = 0; p.setTimeStamp(t); }, false},
        {"hour 24", [](FastPoint& p) { auto t = p.getTimeStamp(); t.hour = 24; p.setTimeStamp(t); }, false},
        {"second 60", [](FastPoint& p) { auto t = p.getTimeStamp(); t.second = 60; p.setTimeStamp(t); }, false},
        {"latitude 1e-200", [](FastPoint& p) { p.setPosition(GeoPos(1e-200, 10)); }, false},
        {"latitude exactly 0", [](FastPoint& p) { p.setPosition(GeoPos(0, 10)); }, true},
        {"height not a number", [](FastPoint& p) { p.setPosition(GeoPos(56, 10, true, std::numeric_limits<double>::quiet_NaN())); }, false},
        {"height infinite", [](FastPoint& p) { p.setPosition(GeoPos(56, 10, true, std::numeric_limits<double>::infinity())); }, false},
    };
    for (const Case& c : cases) {
        // A new point for each row keeps one change from leaking into the next.
        FastPoint p = validPoint();
        c.change(p);
        EXPECT_EQ(p.isValid(6), c.valid) << c.name;
    }
}

TEST(FastPoint, ClampingKeepsPositionsOnTheChart) {
    struct Case {
        double lat, lon, height;
        double expectLat, expectLon, expectHeight;
    };
    // The cached position is built from unclamped values here, so the clamp itself
    // decides.
    for (const Case c : {Case{90, 181, 15001, 89.9999, 180, 0}, Case{-90, -181, -15001, -89.9999, -180, 0},
                         Case{89.99999, 180, 15000, 89.99999, 180, 15000}}) {
        // The default point supplies a complete record and the key bytes; just the three doubles
        // are then replaced.
        FastPoint p;
        std::uint8_t bytes[129];
        p.encode(bytes);
        double lat = c.lat, lon = c.lon;
        // Latitude and longitude are scrambled in place with the keys of the point that was
        // encoded, as other keys would not give the values back. The height goes in plain.
        scramblePosition(lat, lon, p.attributes.keyBytes);
        // Latitude fills bytes 4 to 11, longitude 12 to 19 and height 20 to 27; copying bytewise
        // avoids misaligned doubles.
        std::memcpy(bytes + 4, &lat, 8);
        std::memcpy(bytes + 12, &lon, 8);
        std::memcpy(bytes + 20, &c.height, 8);
        const std::string path = (zelvo::test::freshDir("clamp") / "p.bin").string();
        writeFile(path, std::vector<std::uint8_t>(bytes, bytes + 129));
        FilePtr file = openFile(path, "rb");
        const FastPoint back(file.get());
        // Latitude 90 comes back as 89.9999, yet 89.99999 is left alone although it is larger than
        // that replacement.
        EXPECT_EQ(back.getLat(), c.expectLat) << c.lat;
        EXPECT_EQ(back.getLon(), c.expectLon) << c.lon;
        // A height out of range becomes 0 and not the nearest limit: 15001 gives 0, while 15000
        // stays.
        EXPECT_EQ(back.getHeight(), c.expectHeight) << c.height;
        EXPECT_EQ(back.getPosition().getLat(), c.expectLat);
    }
}

TEST(FastPoint, AttributesForNewPointsKeepEventMarkNoteAndKeys) {
    FastPoint p;
    p.attributes.eventMark = true;
    p.attributes.noteId = 12;
    // Copied before the call, so that the comparison at the end shows the keys were not renewed.
    const KeyBytes keys = p.attributes.keyBytes;
    UserPlotSettingsAttributes a;
    a.symbolActive = true;
    a.symbol = 200;
    a.symbolColor = ColorRGBA(1, 2, 3, 4);
    a.textActive = true;
    a.text = std::string(40, 't');
    a.textSize = 2;
    a.textHorizontalAlign = 2;
    a.textVerticalAlign = 1;
    a.depthActive = true;
    a.depth = "12,5";
    p.setAttributes(a);
    EXPECT_TRUE(p.attributes.symbolActive);
    EXPECT_EQ(p.attributes.symbol, 200);
    EXPECT_EQ(p.attributes.symbolColor, ColorRGBA(1, 2, 3, 4));
    // The 40 characters are cut to 32.
    EXPECT_EQ(p.getText(), std::string(32, 't'));
    EXPECT_EQ(p.attributes.horizontalAlignment, 2);
    EXPECT_EQ(p.attributes.depth, 12.5);
    EXPECT_TRUE(p.attributes.eventMark);
    EXPECT_EQ(p.attributes.noteId, 12);
    EXPECT_EQ(p.attributes.keyBytes, keys);
    // Text that is no number gives depth 0 and does not leave the earlier 12.5 standing.
    a.depth = "dyb";
    p.setAttributes(a);
    EXPECT_EQ(p.attributes.depth, 0.0);
}

TEST(FastPoint, AttributesForNewPointsRoundTripTheRegistry) {
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\User Plot Settings Test";
    UserPlotSettingsAttributes a;
    EXPECT_EQ(a.textVerticalAlign, 3);
    EXPECT_EQ(a.depth, "0,00");
    a.symbol = 7;
    a.text = "Bøje";
    a.depthColor = ColorRGBA(10, 20, 30, 40);
    ASSERT_TRUE(a.writeToRegistry(key));
    UserPlotSettingsAttributes b;
    // Set to 0 so that the 1 found after reading must come from the registry and not from the
    // default.
    b.textSize = 0;
    b.readFromRegistry(key);
    EXPECT_EQ(b.symbol, 7);
    EXPECT_EQ(b.text, "Bøje");
    EXPECT_EQ(b.textSize, 1);
    EXPECT_EQ(b.depthColor, ColorRGBA(10, 20, 30, 40));
    UserPlotSettingsAttributes missing;
    // Reading an absent key resets the symbol to 0; the 9 would show it untouched.
    missing.symbol = 9;
    missing.readFromRegistry(key + " none");
    EXPECT_EQ(missing.symbol, 0);
}

TEST(FastPoint, SoundingsOnlyFromDepthPoints) {
    std::vector<DepthRecord> list;
    FastPoint p = makePoint(56.5, 10.25);
    EXPECT_FALSE(p.getDepthRecord(list));
    p.attributes.depthActive = true;
    p.attributes.depth = 8.5;
    ASSERT_TRUE(p.getDepthRecord(list));
    // One entry also proves that the refused call above added nothing.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].latitude, 56.5);
    EXPECT_EQ(list[0].longitude, 10.25);
    EXPECT_EQ(list[0].depth, 8.5);
    EXPECT_EQ(list[0].type, 0);
}

TEST(FastPoint, ScreenDistanceWithoutAViewIsFarAway) {
    const FastPoint p = makePoint(56, 10);
    TestPlotView view(9, 57, 100);
    // Without a view the answer is the largest 32-bit int, so a real distance compares as nearer.
    EXPECT_EQ(p.screenDistanceSq(QPoint(0, 0), nullptr), 2147483647);
    // The point lies at pixel (100, 100) in this view, 3 across and 4 down from the given spot,
    // and the result stays squared: 25.
    EXPECT_EQ(p.screenDistanceSq(QPoint(103, 104), &view), 9 + 16);
}
