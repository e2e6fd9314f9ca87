// Changing, deleting, copying and moving the user objects inside an area, and the
// clipboard map between them.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlotTestSupport.h"
#include "Vector2D/GeoPosPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// The area of every test: 56..57 N, 10..11 E.
GeoPosPolygon area() {
    GeoPosPolygon polygon;
    polygon.addPoint(GeoPos(56, 10));
    polygon.addPoint(GeoPos(57, 10));
    polygon.addPoint(GeoPos(57, 11));
    polygon.addPoint(GeoPos(56, 11));
    return polygon;
}

// All points lie within the area, so a line made from them is wholly inside, which is what
// changing, copying and moving a line require.
const std::vector<std::pair<double, double>> kInside = {{56.2, 10.2}, {56.5, 10.5}, {56.8, 10.8}};

// Bits for what a test point consists of. They belong to these tests and are separate from the
// AREA_ masks, which say what an operation should select.
enum PointParts { SYMBOL = 1, TEXT = 2, DEPTH = 4, EVENT = 8 };

FastPoint pointWith(double lat, double lon, int parts) {
    FastPoint p = makePoint(lat, lon);
    p.attributes.symbolActive = parts & SYMBOL;
    p.attributes.textActive = parts & TEXT;
    if (parts & TEXT) p.setText("tekst");
    p.attributes.depthActive = parts & DEPTH;
    // The depth value is stored even when DEPTH is not asked for; only depthActive tells whether
    // the point counts as a sounding.
    p.attributes.depth = 12.5;
    p.attributes.eventMark = parts & EVENT;
    return p;
}

// addFastPoint writes the new id into its argument. The point is taken by value, so the caller's
// object keeps its old id and the return value is the one to use.
std::int32_t addPoint(const std::string& map, FastPoint p) {
    EXPECT_TRUE(FastPlotDB::addFastPoint(map, p));
    return p.getId();
}

// EXPECT is used because ASSERT needs a function returning void; after a failure the returned id
// is of no use.
std::int32_t addLine(const std::string& map, const std::vector<std::pair<double, double>>& latLon,
                     std::int32_t type = LINE_TYPE_LINE) {
    FastLine line = makeLine(latLon);
    line.setLineType(type);
    EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
    return line.getId();
}

// Every point record of "points.dat", deleted ones included.
std::vector<FastPoint> pointRecords(const std::string& map) {
    std::vector<FastPoint> out;
    FilePtr file = openFile(FastPlotDB::getPointsFilePath(map), "rb");
    // The records start after the file header. A file that cannot be opened gives an empty list,
    // the same as a file without records.
    if (!file || !seekTo(file.get(), kFileHeaderSize)) return out;
    RecordWalk walk(file.get());
    while (walk.next()) out.emplace_back(file.get());
    return out;
}

// Deleting a point leaves its record in the file with id -1 until a rewrite drops it, so those are
// filtered out here.
std::vector<FastPoint> livePoints(const std::string& map) {
    std::vector<FastPoint> out;
    for (const FastPoint& p : pointRecords(map))
        if (p.getId() != -1) out.push_back(p);
    return out;
}

// The ids of every line record of "lines.dat", deleted ones included.
std::vector<std::int32_t> lineRecordIds(const std::string& map) {
    std::vector<std::int32_t> ids;
    FilePtr file = openFile(FastPlotDB::getLinesFilePath(map), "rb");
    if (!file || !seekTo(file.get(), kFileHeaderSize)) return ids;
    RecordWalk walk(file.get());
    while (walk.next()) ids.push_back(FastLine(file.get(), false).getId());
    return ids;
}

// The result of getNote is ignored; a point whose note was not found shows up as an unexpected
// text in the comparison.
std::string noteOf(const std::string& map, const FastPoint& p) {
    std::string text;
    FastPlotDB::getNote(map, p.attributes.noteId, text);
    return text;
}

// Three new maps in a restarted store for each test. Copies and moves go from the source maps
// through the clipboard map to the targets, so the tests check the sources and targets and also
// that the clipboard is left empty. Files are compared as bytes where an operation must not touch
// them, since even a rewrite with equal objects could drop deleted records.
class FastPlotDBAreas : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        a = FastPlotDB::createNewMap("A", 0);
        b = FastPlotDB::createNewMap("B", 0);
        c = FastPlotDB::createNewMap("C", 0);
    }
    std::string file(const std::string& map, const char* name) const { return (base / map / name).string(); }
    // The clipboard map has to exist and hold nothing. Objects left in it would be delivered along
    // with the next copy.
    bool clipboardIsEmpty() const {
        return FastPlotDB::mapExists(FastPlotDB::clipboardMapName) &&
               livePoints(FastPlotDB::clipboardMapName).empty() &&
               FastPlotDB::getFastLines(FastPlotDB::clipboardMapName).empty();
    }

    fs::path base;
    std::string a, b, c;
};

} // namespace

TEST_F(FastPlotDBAreas, MasksWithoutTheirKindsLeaveTheFilesAlone) {
    addLine(a, kInside);
    addPoint(a, pointWith(56.5, 10.5, SYMBOL));
    const auto lines = readFile(file(a, "lines.dat"));
    const auto points = readFile(file(a, "points.dat"));
    const std::int32_t pointKinds = FastPlotDB::AREA_SYMBOLS | FastPlotDB::AREA_TEXTS | FastPlotDB::AREA_DEPTHS;
    const std::int32_t lineKinds = FastPlotDB::AREA_LINES | FastPlotDB::AREA_OWNSHIP_TRACKS | FastPlotDB::AREA_AIS_TRACKS;
    // A mask without any line kind makes the line operations return false before they rewrite the
    // file, and the same holds for the point operations with line kinds only.
    EXPECT_FALSE(FastPlotDB::updateSelectedAreaLines(a, pointKinds, area(), UserLineAttributes(), false, true,
                                                     UserLineBrushAttributes(), true, true, true));
    EXPECT_FALSE(FastPlotDB::deleteSelectedAreaLines(a, pointKinds, area()));
    EXPECT_FALSE(FastPlotDB::copySelectedAreaLinesToClipboard(a, pointKinds, area()));
    EXPECT_FALSE(FastPlotDB::updateSelectedAreaPoints(a, lineKinds, area(), UserPlotSettingsAttributes()));
    EXPECT_FALSE(FastPlotDB::deleteSelectedAreaPoints(a, lineKinds, area()));
    // AREA_POINTS_FILE lets a delete rewrite the points file, but it names no kind of point, so a
    // copy has nothing to take and is still refused.
    EXPECT_FALSE(FastPlotDB::copySelectedAreaPointsToClipboard(a, lineKinds | FastPlotDB::AREA_POINTS_FILE, area()));
    EXPECT_EQ(readFile(file(a, "lines.dat")), lines);
    EXPECT_EQ(readFile(file(a, "points.dat")), points);

    startLogCapture();
    // The combined call reports success although its line half was refused: the lines get a log
    // entry, and the points are deleted all the same. The return value alone does not show that
    // both halves ran.
    EXPECT_TRUE(FastPlotDB::deleteSelectedAreaObjects(a, pointKinds, area()));
    EXPECT_NE(readLogFile().find("error, could not delete the selected area lines file for map: A"), std::string::npos);
    EXPECT_TRUE(livePoints(a).empty());
    EXPECT_EQ(readFile(file(a, "lines.dat")), lines);
}

TEST_F(FastPlotDBAreas, RewritesDropDeletedRecordsAndKeepTheCounters) {
    // This makes a file with the records a rewrite has to tell apart: a deleted line, a line of a
    // single point, a route and an ordinary line, with the ids 0 to 3.
    const std::int32_t deleted = addLine(a, kInside);
    addLine(a, {{56.5, 10.5}});
    const std::int32_t route = addLine(a, kInside, LINE_TYPE_ROUTE);
    const std::int32_t line = addLine(a, kInside);
    ASSERT_TRUE(FastPlotDB::deleteFastLine(a, deleted));
    const std::int32_t gone = addPoint(a, pointWith(56.5, 10.5, SYMBOL));
    const std::int32_t kept = addPoint(a, pointWith(50, 5, SYMBOL));
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(a, gone));

    UserLineAttributes pen(UserLineAttributes::Dash, UserLineAttributes::Thick, ColorRGBA(0, 0, 255, 200));
    // The mask -1 has all bits set. Of the pen only the width is to be applied; the flags for
    // style and colour are false, so Dash and blue must not appear on the line.
    ASSERT_TRUE(FastPlotDB::updateSelectedAreaLines(a, -1, area(), pen, true, false, UserLineBrushAttributes(), true,
                                                    false, false));
    const auto lines = readFile(file(a, "lines.dat"));
    // Four lines were added, so the counter stays at 4 although two records are left. Counting the
    // records instead would hand out ids that are already in use.
    EXPECT_EQ(int32At(lines, 4), 4);   // nextAvail
    EXPECT_EQ(lines[8], 1);           // needsCleaning copied as it was
    // The one-point line was never deleted, but the rewrite drops it together with the deleted
    // one.
    EXPECT_EQ(lineRecordIds(a), (std::vector<std::int32_t>{route, line}));
    // A route is left as it is even when all kinds are selected.
    EXPECT_EQ(FastPlotDB::getFastLine(a, route)->getHeader().lineAttributes.getWidthCode(), UserLineAttributes::Thin);
    const UserLineAttributes changed = FastPlotDB::getFastLine(a, line)->getHeader().lineAttributes;
    EXPECT_EQ(changed.getWidthCode(), UserLineAttributes::Thick);
    EXPECT_EQ(changed.getLineStyle(), UserLineAttributes::Solid);
    EXPECT_EQ(changed.getColour(), FastLine().getHeader().lineAttributes.getColour());

    // 128 selects no point but lets the rewrite clean the file.
    ASSERT_TRUE(FastPlotDB::deleteSelectedAreaPoints(a, FastPlotDB::AREA_POINTS_FILE, area()));
    const auto records = pointRecords(a);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].getId(), kept);
    // The ids 0 and 1 were given out, so the counter remains 2 after the first record is gone.
    EXPECT_EQ(int32At(readFile(file(a, "points.dat")), 4), 2);
}

TEST_F(FastPlotDBAreas, LinePensAndFillsChangeAsAsked) {
    struct Case {
        bool setWidth, setStyle, setColor, keepCloseAndFill, closeLine;
    };
    // Each pen flag is tried alone, then none and then all. In the first row closeLine is true but
    // keepCloseAndFill wins, so the line must not be closed; in the fourth only the closing and
    // the fill change.
    const Case cases[] = {
        {true, false, false, true, true},
        {false, true, false, true, false},
        {false, false, true, true, false},
        {false, false, false, false, true},
        {true, true, true, false, false},
    };
    const UserLineAttributes pen(UserLineAttributes::Dash, UserLineAttributes::Thick, ColorRGBA(0, 0, 255, 200));
    const UserLineBrushAttributes fill(5, ColorRGBA(0, 255, 0, 100), ColorRGBA(1, 2, 3, 4));
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.setWidth << k.setStyle << k.setColor << k.keepCloseAndFill << k.closeLine);
        const std::string map = FastPlotDB::createNewMap("Pen", 0);
        const std::int32_t inside = addLine(map, kInside);
        // One point inside and one at 58 N. A change applies to whole lines, so a line that is
        // only partly inside is passed over.
        const std::int32_t partly = addLine(map, {{56.5, 10.5}, {58, 10.5}});
        const std::int32_t track = addLine(map, kInside, LINE_TYPE_TRACK);
        const FastLineHeader before = FastPlotDB::getFastLine(map, inside)->getHeader();
        ASSERT_TRUE(FastPlotDB::updateSelectedAreaLines(map, FastPlotDB::AREA_LINES, area(), pen, k.keepCloseAndFill,
                                                        k.closeLine, fill, k.setWidth, k.setStyle, k.setColor));
        const FastLineHeader after = FastPlotDB::getFastLine(map, inside)->getHeader();
        // An attribute comes from the pen only when its flag is set and otherwise keeps the value
        // read before the change.
        EXPECT_EQ(after.lineAttributes.getWidthCode(), (k.setWidth ? pen : before.lineAttributes).getWidthCode());
        EXPECT_EQ(after.lineAttributes.getLineStyle(), (k.setStyle ? pen : before.lineAttributes).getLineStyle());
        EXPECT_EQ(after.lineAttributes.getColour(), (k.setColor ? pen : before.lineAttributes).getColour());
        // closeLine counts only when the old state is not to be kept. The fill follows the same
        // flag and is therefore replaced also when the line is left open, as in the last row.
        EXPECT_EQ(after.closeLine, k.keepCloseAndFill ? before.closeLine : (k.closeLine ? 1 : 0));
        EXPECT_EQ(after.brushAttributes, k.keepCloseAndFill ? before.brushAttributes : fill);
        // Partly inside, or of a kind not asked for: unchanged.
        EXPECT_EQ(FastPlotDB::getFastLine(map, partly)->getHeader().lineAttributes, before.lineAttributes);
        EXPECT_EQ(FastPlotDB::getFastLine(map, track)->getHeader().lineAttributes, before.lineAttributes);
    }
}

TEST_F(FastPlotDBAreas, PointSettingsGoToTheSelectedPointsInside) {
    UserPlotSettingsAttributes settings;
    settings.symbolActive = true;
    settings.symbol = 70;
    settings.symbolColor = ColorRGBA(0, 0, 255, 200);
    settings.text = "ny";
    settings.textActive = true;
    // The setting is text as the user typed it, with a decimal comma; it has to become 3.5 in the
    // point.
    settings.depth = "3,5";
    FastNote note(-1, "note");
    ASSERT_TRUE(FastPlotDB::addFastNote(a, note));
    FastPoint symbol = pointWith(56.5, 10.5, SYMBOL);
    symbol.attributes.noteId = note.getId();
    const std::int32_t symbolId = addPoint(a, symbol);
    const std::int32_t textId = addPoint(a, pointWith(56.6, 10.5, TEXT));
    const std::int32_t outsideId = addPoint(a, pointWith(55.5, 10.5, SYMBOL));
    const std::int32_t markId = addPoint(a, pointWith(56.7, 10.5, EVENT));

    // The mask picks the symbol point and the event mark. The point with only a text is inside but
    // of another kind, and the fourth point is of the right kind but outside.
    ASSERT_TRUE(FastPlotDB::updateSelectedAreaPoints(a, FastPlotDB::AREA_SYMBOLS | FastPlotDB::AREA_EVENT_MARKS, area(),
                                                     settings));
    const auto changed = FastPlotDB::getFastPoint(a, symbolId);
    EXPECT_EQ(changed->attributes.symbol, 70);
    EXPECT_EQ(changed->getText(), "ny");
    EXPECT_DOUBLE_EQ(changed->attributes.depth, 3.5);
    // The settings replace the look of the point as a whole, while the note and the position
    // belong to the object and must survive.
    EXPECT_EQ(changed->attributes.noteId, note.getId());
    EXPECT_EQ(changed->getPosition().getLat(), 56.5);
    const auto mark = FastPlotDB::getFastPoint(a, markId);
    EXPECT_EQ(mark->attributes.symbol, 70);
    // An event mark takes the new symbol but remains an event mark.
    EXPECT_TRUE(mark->attributes.eventMark);
    // 65 is the symbol a new point has here, so these two were not touched.
    EXPECT_EQ(FastPlotDB::getFastPoint(a, textId)->attributes.symbol, 65);
    EXPECT_EQ(FastPlotDB::getFastPoint(a, outsideId)->attributes.symbol, 65);
}

TEST_F(FastPlotDBAreas, DeletingPointsRemovesTheSelectedParts) {
    struct Case {
        const char* what;
        int parts;
        std::int32_t kinds;
        bool inside;
        bool survives;
        int partsLeft;
    };
    // A delete removes the selected parts, and the point itself goes only when no part is left. An
    // event mark is treated as one unit: it is deleted whole by its own kind, and selecting
    // symbols does not take the symbol from it.
    const Case cases[] = {
        {"symbol and text, texts", SYMBOL | TEXT, FastPlotDB::AREA_TEXTS, true, true, SYMBOL},
        {"text alone, texts", TEXT, FastPlotDB::AREA_TEXTS, true, false, 0},
        {"event mark, event marks", EVENT | SYMBOL, FastPlotDB::AREA_EVENT_MARKS, true, false, 0},
        {"event mark, symbols", EVENT | SYMBOL, FastPlotDB::AREA_SYMBOLS, true, true, EVENT | SYMBOL},
        {"symbol, symbols", SYMBOL, FastPlotDB::AREA_SYMBOLS, true, false, 0},
        {"symbol, event marks", SYMBOL, FastPlotDB::AREA_EVENT_MARKS, true, true, SYMBOL},
        {"symbol and depth, depths", SYMBOL | DEPTH, FastPlotDB::AREA_DEPTHS, true, true, SYMBOL},
        {"everything outside", SYMBOL | TEXT | DEPTH, -1, false, true, SYMBOL | TEXT | DEPTH},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string map = FastPlotDB::createNewMap("Punkter", 0);
        const std::int32_t id = addPoint(map, pointWith(k.inside ? 56.5 : 55.5, 10.5, k.parts));
        // The call succeeds also when no point matched, as in the row with the point outside.
        ASSERT_TRUE(FastPlotDB::deleteSelectedAreaPoints(map, k.kinds, area()));
        const auto point = FastPlotDB::getFastPoint(map, id);
        ASSERT_EQ(point != nullptr, k.survives);
        if (!point) continue;
        const FastPointAttributes& left = point->attributes;
        EXPECT_EQ(left.symbolActive, (k.partsLeft & SYMBOL) != 0);
        EXPECT_EQ(left.textActive, (k.partsLeft & TEXT) != 0);
        // Switching off the text also empties it, so the old text cannot come back when texts are
        // turned on again.
        EXPECT_EQ(point->getText().empty(), (k.partsLeft & TEXT) == 0);
        EXPECT_EQ(left.depthActive, (k.partsLeft & DEPTH) != 0);
        EXPECT_EQ(left.eventMark, (k.partsLeft & EVENT) != 0);
    }
}

TEST_F(FastPlotDBAreas, DeletingLinesCutsOutTheArea) {
    // Only the middle point, at 10.5 E, lies in the area. Two points remain on each side, enough
    // for a line.
    const std::int32_t crossing = addLine(a, {{56.5, 9.0}, {56.5, 9.5}, {56.5, 10.5}, {56.5, 11.5}, {56.5, 12.0}});
    const std::int32_t outside = addLine(a, {{55, 9}, {55, 10}, {55, 11}});
    addLine(a, kInside);
    const std::int32_t route = addLine(a, kInside, LINE_TYPE_ROUTE);
    const std::int32_t track = addLine(a, kInside, LINE_TYPE_TRACK);
    FastPlotDB::startOwnShipTracking(a, FastLinePointData(GeoPos(56.5, 10.5)));
    const auto trackFile = readFile(file(a, "vessel.trk"));

    ASSERT_TRUE(FastPlotDB::deleteSelectedAreaLines(a, FastPlotDB::AREA_LINES, area()));
    // The recorded track is kept in vessel.trk and not in lines.dat, so a delete of lines must
    // leave that file alone.
    EXPECT_EQ(readFile(file(a, "vessel.trk")), trackFile);
    // Route and unselected track untouched, then the pieces of the selected lines
    // with new ids, in order.
    const std::vector<std::int32_t> ids = lineRecordIds(a);
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids[0], route);
    EXPECT_EQ(ids[1], track);
    const std::int32_t nextId = track + 2; // the track being recorded took one id
    EXPECT_EQ(ids[2], nextId);
    EXPECT_EQ(ids[3], nextId + 1);
    EXPECT_EQ(ids[4], nextId + 2);
    EXPECT_EQ(int32At(readFile(file(a, "lines.dat")), 4), nextId + 2);
    const auto west = FastPlotDB::getFastLine(a, ids[2]);
    const auto east = FastPlotDB::getFastLine(a, ids[3]);
    // The line wholly outside is still written as a new piece with all its three points. It was
    // selected by kind, so its old id is gone, and an id held from before the delete no longer
    // finds it.
    const auto whole = FastPlotDB::getFastLine(a, ids[4]);
    EXPECT_EQ(west->getPointPos(1).getLon(), 9.5);
    EXPECT_EQ(west->getNumberOfPoints(), 2);
    EXPECT_EQ(east->getPointPos(0).getLon(), 11.5);
    EXPECT_EQ(east->getNumberOfPoints(), 2);
    EXPECT_EQ(whole->getNumberOfPoints(), 3);
    EXPECT_FALSE(FastPlotDB::getFastLine(a, crossing));
    EXPECT_FALSE(FastPlotDB::getFastLine(a, outside));
}

TEST_F(FastPlotDBAreas, ACopiedPointTakesItsNoteAlong) {
    FastNote note(-1, "Vrag på 12 m");
    ASSERT_TRUE(FastPlotDB::addFastNote(a, note));
    // B already has a note of its own. A copied point that kept the note id from A could end up
    // showing this text instead.
    FastNote other(-1, "fylder");
    ASSERT_TRUE(FastPlotDB::addFastNote(b, other));
    FastPoint p = pointWith(56.5, 10.5, SYMBOL);
    p.attributes.noteId = note.getId();
    addPoint(a, p);
    addPoint(b, pointWith(50, 5, SYMBOL));
    addLine(a, kInside, LINE_TYPE_ROUTE);
    const auto sourceBytes = readFile(file(a, "points.dat"));

    ASSERT_TRUE(FastPlotDB::copySelectedAreaObjects(a, -1, area(), {b}));
    EXPECT_EQ(readFile(file(a, "points.dat")), sourceBytes);
    // The point already in B took id 0, so the copy gets 1. In the same way the copied note gets
    // the next free note id in B, which is 2, and the point has to be changed to refer to it.
    const auto copied = FastPlotDB::getFastPoint(b, 1);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->attributes.noteId, 2);
    EXPECT_EQ(noteOf(b, *copied), "Vrag på 12 m");
    EXPECT_EQ(copied->getPosition().getLat(), 56.5);
    // Routes are never copied.
    EXPECT_TRUE(FastPlotDB::getFastLines(b).empty());
    EXPECT_TRUE(clipboardIsEmpty());
}

TEST_F(FastPlotDBAreas, ASourceAmongTheTargetsGetsNoDuplicatesAndKeepsItsObjects) {
    addPoint(a, pointWith(56.5, 10.5, SYMBOL));
    addLine(a, kInside);
    const auto points = readFile(file(a, "points.dat"));
    const auto lines = readFile(file(a, "lines.dat"));
    const std::vector<std::vector<std::string>> targetLists = {{a}, {a, b}};
    // All four rounds work on the same maps without a reset. A must come out of each byte for byte
    // the same, and B collects one copy from each round that names it.
    for (bool move : {false, true}) {
        for (const auto& targets : targetLists) {
            SCOPED_TRACE(::testing::Message() << (move ? "move" : "copy") << " to " << targets.size() << " maps");
            if (move) FastPlotDB::moveSelectedAreaObjects(a, -1, area(), targets);
            else FastPlotDB::copySelectedAreaObjects(a, -1, area(), targets);
            // A target that is also the source already has the objects, so it gets no second set.
            // In a move it must not lose them either, or they would vanish from a map the user
            // asked to have them in.
            EXPECT_EQ(readFile(file(a, "points.dat")), points);
            EXPECT_EQ(readFile(file(a, "lines.dat")), lines);
            EXPECT_TRUE(clipboardIsEmpty());
        }
    }
    // B was a target twice.
    EXPECT_EQ(livePoints(b).size(), 2u);
    EXPECT_EQ(FastPlotDB::getFastLines(b).size(), 2u);
}

TEST_F(FastPlotDBAreas, MovingFromTheShownMapsMovesEveryObjectOnce) {
    addPoint(a, pointWith(56.5, 10.5, SYMBOL));
    addLine(a, kInside);
    const std::int32_t own = addPoint(b, pointWith(56.6, 10.6, TEXT));
    addPoint(b, pointWith(50, 5, SYMBOL));

    // A and B are shown; the objects go to B (shown) and C (hidden).
    ASSERT_TRUE(FastPlotDB::moveSelectedAreaObjectsOfMaps({a, b}, -1, area(), {b, c}));
    EXPECT_TRUE(livePoints(a).empty());
    EXPECT_TRUE(FastPlotDB::getFastLines(a).empty());
    // B keeps its own two points, as it is a target itself, and receives the one from A.
    EXPECT_EQ(livePoints(b).size(), 3u);
    EXPECT_TRUE(FastPlotDB::getFastPoint(b, own));
    EXPECT_EQ(FastPlotDB::getFastLines(b).size(), 1u);
    // C gets one point from A and one from B. If the point from A had been delivered to B before B
    // was read, it would have reached C twice.
    EXPECT_EQ(livePoints(c).size(), 2u);
    EXPECT_EQ(FastPlotDB::getFastLines(c).size(), 1u);
    EXPECT_TRUE(clipboardIsEmpty());

    // Copying from B and C into A and C: A receives the area objects of both once;
    // C receives B's but not its own again.
    ASSERT_TRUE(FastPlotDB::copySelectedAreaObjectsOfMaps({b, c}, -1, area(), {a, c}));
    EXPECT_EQ(livePoints(a).size(), 4u);  // two from B, two from C
    // One line comes from B and one from C. They are copies of the same original, but nothing
    // compares the content across maps.
    EXPECT_EQ(FastPlotDB::getFastLines(a).size(), 2u);
    EXPECT_EQ(livePoints(c).size(), 4u);  // its own two and B's two
    EXPECT_EQ(FastPlotDB::getFastLines(c).size(), 2u);
}

TEST_F(FastPlotDBAreas, AMoveTakesOnlyWhatItCopied) {
    // The ends at 9.5 E and 11.5 E lie outside. A delete would cut this line, but a move takes
    // lines only whole and has to leave it complete in the source.
    const std::int32_t crossing = addLine(a, {{56.5, 9.5}, {56.5, 10.5}, {56.5, 11.5}});
    FastPoint both = pointWith(56.5, 10.5, SYMBOL | TEXT);
    addPoint(a, both);
    const std::int32_t track = FastPlotDB::startOwnShipTracking(a, FastLinePointData(GeoPos(56.5, 10.5)));
    FastPlotDB::addOwnShipTrackPoint(a, FastLinePointData(GeoPos(56.6, 10.6)));
    // The encoded bytes cover the whole line, header included, so any change to it would be seen.
    const auto crossingBefore = FastPlotDB::getFastLine(a, crossing)->encode();

    // Texts are not in the mask. The symbol is enough to choose the point, and it is then moved as
    // one object and not split into its parts.
    const std::int32_t kinds = FastPlotDB::AREA_SYMBOLS | FastPlotDB::AREA_LINES | FastPlotDB::AREA_OWNSHIP_TRACKS;
    ASSERT_TRUE(FastPlotDB::moveSelectedAreaObjects(a, kinds, area(), {b}));
    // The point, chosen by its symbol, moved whole with its text; the line only
    // partly in the area and the track being recorded stayed where they were.
    EXPECT_TRUE(livePoints(a).empty());
    ASSERT_EQ(livePoints(b).size(), 1u);
    EXPECT_EQ(livePoints(b)[0].getText(), "tekst");
    EXPECT_EQ(FastPlotDB::getFastLine(a, crossing)->encode(), crossingBefore);
    // The track lies inside and its kind is selected, but recording goes on in it, so a move may
    // not take it away. Both points must still be there.
    EXPECT_EQ(FastPlotDB::getFastLine(a, track)->getNumberOfPoints(), 2);
    EXPECT_TRUE(FastPlotDB::getFastLines(b).empty());

    // A copy takes the track being recorded along.
    ASSERT_TRUE(FastPlotDB::copySelectedAreaObjects(a, -1, area(), {c}));
    // The only line to arrive is the track with its two points; the crossing line is not copied,
    // even with all kinds selected.
    ASSERT_EQ(FastPlotDB::getFastLines(c).size(), 1u);
    EXPECT_EQ(FastPlotDB::getFastLine(c, FastPlotDB::getFastLines(c)[0])->getNumberOfPoints(), 2);
}

TEST_F(FastPlotDBAreas, AMoveThatCannotDeliverLeavesTheSource) {
    addPoint(a, pointWith(56.5, 10.5, SYMBOL));
    addLine(a, kInside);
    const auto points = readFile(file(a, "points.dat"));
    const auto lines = readFile(file(a, "lines.dat"));
    startLogCapture();
    // B can be reached, the second map does not exist. One missing target is enough to keep the
    // source, since deleting it would lose objects that did not arrive everywhere. B may hold
    // copies by then, which this test leaves open.
    FastPlotDB::moveSelectedAreaObjects(a, -1, area(), {b, "Findes ikke"});
    EXPECT_EQ(readFile(file(a, "points.dat")), points);
    EXPECT_EQ(readFile(file(a, "lines.dat")), lines);
    EXPECT_NE(readLogFile().find("not every object reached the target maps"), std::string::npos);
    // With no targets at all there is nowhere to deliver to. The move must not take that for
    // success and delete the objects.
    FastPlotDB::moveSelectedAreaObjects(a, -1, area(), {});
    EXPECT_EQ(readFile(file(a, "points.dat")), points);
    EXPECT_TRUE(clipboardIsEmpty());
}
