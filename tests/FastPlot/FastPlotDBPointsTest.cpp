// The store's points, notes and pictures: ids, reading, rewriting, deletion
// marks, nearest-object searches, painting and failed writes.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// Distance reported when a search did run but found no candidate; the id is -1 then. It is the
// largest 32-bit int, so any real squared pixel distance is smaller.
constexpr int kFar = 2147483647;

// Gives each test a restarted store with one new map, and helpers that add a record and hand back
// the id the store gave it. Tests check the data files byte by byte as well as through FastPlotDB,
// so the record sizes used here (12-byte header, 129 bytes a point, 541 a picture) are part of
// what is tested.
class FastPlotDBPoints : public ::testing::Test {
protected:
    // Also called by hand from UpdatingWithANoteText, so it must work more than once within a
    // test. Plot settings are not reset here; a test whose painting depends on them does that
    // itself.
    void SetUp() override {
        base = restartStore();
        map = FastPlotDB::createNewMap("Kort", 0);
        ASSERT_EQ(map, "Kort");
    }
    // The map's name is also the name of its directory under the store's base.
    std::string file(const char* name) const { return (base / map / name).string(); }

    // The store writes the new id into p, so the copy must be returned after the add; callers use
    // it to read, delete or compare the point.
    FastPoint addSymbol(double lat, double lon) {
        FastPoint p = makePoint(lat, lon);
        p.attributes.symbolActive = true;
        EXPECT_TRUE(FastPlotDB::addFastPoint(map, p));
        return p;
    }

    // Stores a 100 by 50 pixel picture whose corners are tied to 56 N 10 E and 55.5 N 11 E. The
    // image file is written into the map's directory before its record is added.
    std::int32_t addPicture(const std::string& name = "billede.png") {
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(QString::fromStdString(file(name.c_str())));
        FastBitmap bitmap;
        bitmap.setFileName(name);
        bitmap.setAnchorPoint1({GeoPos(56.0, 10.0), 0, 0});
        bitmap.setAnchorPoint2({GeoPos(55.5, 11.0), 100, 50});
        EXPECT_TRUE(FastPlotDB::addFastBitmap(map, bitmap));
        return bitmap.getId();
    }

    fs::path base;
    std::string map;
    // 100 pixels per degree from 11 W ... east of 10 E; north edge 57 N.
    TestPlotView view{9.0, 57.0, 100.0};
};

} // namespace

TEST_F(FastPlotDBPoints, IdsStartAtZeroForPointsAndAtOneForNotesAndPictures) {
    EXPECT_EQ(addSymbol(56, 10).getId(), 0);
    EXPECT_EQ(addSymbol(56, 10.1).getId(), 1);
    FastNote note(-1, "Net");
    ASSERT_TRUE(FastPlotDB::addFastNote(map, note));
    EXPECT_EQ(note.getId(), 1);
    EXPECT_EQ(addPicture(), 1);
    // Two points took ids 0 and 1, and the int at offset 4 of the header now stands at 2.
    EXPECT_EQ(int32At(readFile(file("points.dat")), 4), 2);
    EXPECT_EQ(readFile(file("points.dat")).size(), 12u + 2 * 129u);
}

TEST_F(FastPlotDBPoints, ReadingByIdFindsLiveRecordsOnly) {
    const FastPoint first = addSymbol(56, 10);
    const FastPoint second = addSymbol(56.5, 10.5);
    auto back = FastPlotDB::getFastPoint(map, second.getId());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getLat(), 56.5);
    // -1 is the id that deletion writes into a record, so asking for it must find nothing;
    // otherwise it could match a deleted record.
    EXPECT_FALSE(FastPlotDB::getFastPoint(map, -1));
    EXPECT_FALSE(FastPlotDB::getFastPoint(map, 9));
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(map, first.getId()));
    EXPECT_FALSE(FastPlotDB::getFastPoint(map, first.getId()));
    const std::int32_t picture = addPicture();
    ASSERT_TRUE(FastPlotDB::getFastBitmap(map, picture));
    EXPECT_FALSE(FastPlotDB::getFastBitmap(map, -1));
    ASSERT_TRUE(FastPlotDB::deleteFastBitmap(map, picture));
    EXPECT_FALSE(FastPlotDB::getFastBitmap(map, picture));
}

// A note without text is refused both when added and when rewritten, and the refused rewrite
// leaves the file byte for byte the same. Emptying a note is possible only by way of its point,
// see UpdatingWithANoteText.
TEST_F(FastPlotDBPoints, NotesNeedText) {
    const auto before = readFile(file("notes.dat"));
    FastNote empty(-1, "");
    EXPECT_FALSE(FastPlotDB::addFastNote(map, empty));
    FastNote note(-1, "Garn");
    ASSERT_TRUE(FastPlotDB::addFastNote(map, note));
    const auto withNote = readFile(file("notes.dat"));
    EXPECT_FALSE(FastPlotDB::updateFastNote(map, FastNote(note.getId(), "")));
    EXPECT_EQ(readFile(file("notes.dat")), withNote);
    // A new map's notes file holds the 12-byte header and no records.
    EXPECT_EQ(before.size(), 12u);
    std::string text;
    EXPECT_TRUE(FastPlotDB::getNote(map, note.getId(), text));
    EXPECT_EQ(text, "Garn");
    EXPECT_TRUE(FastPlotDB::updateFastNote(map, FastNote(note.getId(), "Ruse")));
    EXPECT_TRUE(FastPlotDB::getNote(map, note.getId(), text));
    EXPECT_EQ(text, "Ruse");
    EXPECT_FALSE(FastPlotDB::updateFastNote(map, FastNote(5, "x")));
}

TEST_F(FastPlotDBPoints, NoteIdMinusOneNeverTouchesTheFile) {
    // With the file gone, any attempt to open it would show up in the log, which is how the test
    // can tell that id -1 is turned away before the file is reached.
    fs::remove(file("notes.dat"));
    startLogCapture();
    std::string text = "unchanged";
    EXPECT_FALSE(FastPlotDB::getNote(map, -1, text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(readLogFile().find("could not open"), std::string::npos);
}

// Runs each combination of a point with or without a note and an update with text, with empty text
// or with none. No text means the note is left alone, while empty text means it is emptied; the
// two must stay distinct.
TEST_F(FastPlotDBPoints, UpdatingWithANoteText) {
    struct Case {
        const char* name;
        bool pointHasNote;
        std::optional<std::string> text;
        bool noteInPoint;
        std::string noteAfter;
        // Whether byte 8 of the notes file's header is set afterwards. Only emptying an existing
        // note sets it; creating or rewriting one does not.
        bool notesFlagged;
    };
    const Case cases[] = {
        {"new note for a point without one", false, std::string("Sten"), true, "Sten", false},
        {"empty text creates nothing", false, std::string(""), false, "", false},
        {"no text leaves notes alone", true, std::nullopt, true, "Gammel", false},
        {"empty text empties the note", true, std::string(""), true, "", true},
        {"text rewrites the note", true, std::string("Ny"), true, "Ny", false},
    };
    for (const Case& c : cases) {
        // Each case starts from a new store, as a header flag or note left by the case before
        // would spoil the checks on the notes file.
        SetUp();
        FastPoint point = addSymbol(56, 10);
        std::int32_t noteId = -1;
        if (c.pointHasNote) {
            // The first update creates the note and writes its id back into point, so the second
            // update works on a point that already has one.
            ASSERT_TRUE(FastPlotDB::updateFastPoint(map, point, std::string("Gammel"))) << c.name;
            noteId = point.attributes.noteId;
            ASSERT_NE(noteId, -1);
        }
        // The move shows that the point's own record is rewritten in every case, whatever happens
        // to the note.
        point.setPosition(GeoPos(56.25, 10.25));
        ASSERT_TRUE(FastPlotDB::updateFastPoint(map, point, c.text)) << c.name;
        auto stored = FastPlotDB::getFastPoint(map, point.getId());
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->getLat(), 56.25) << c.name;
        EXPECT_EQ(stored->attributes.noteId != -1, c.noteInPoint) << c.name;
        // Rewriting or emptying keeps the note's id, so the point's reference to it stays the
        // same.
        if (c.pointHasNote) {
            EXPECT_EQ(stored->attributes.noteId, noteId) << c.name;
        }
        // Starts empty and the result of getNote is not checked, so a point without a note and one
        // with an emptied note both compare equal to "".
        std::string text;
        FastPlotDB::getNote(map, stored->attributes.noteId, text);
        EXPECT_EQ(text, c.noteAfter) << c.name;
        EXPECT_EQ(readFile(file("notes.dat"))[8], c.notesFlagged ? 1 : 0) << c.name;
    }
}

// Two failures with different log messages: an id that was never given, refused as invalid, and a
// valid id that no stored point has.
TEST_F(FastPlotDBPoints, UpdatingNeedsAStoredId) {
    FastPoint point = makePoint(56, 10);
    startLogCapture();
    EXPECT_FALSE(FastPlotDB::updateFastPoint(map, point));
    EXPECT_NE(readLogFile().find("error, can not update a FastPoint with an invalid id"), std::string::npos);
    point.setId(3);
    EXPECT_FALSE(FastPlotDB::updateFastPoint(map, point));
    EXPECT_NE(readLogFile().find("point not found and not updated"), std::string::npos);
}

// The expected file is made from the old bytes by changing just two places, so comparing whole
// files proves that nothing else was written. The second record starts at 12 + 129 = 141 with its
// id, which becomes -1; byte 8 of the header becomes 1.
TEST_F(FastPlotDBPoints, DeletingMarksOnlyTheIdAndFlagsTheFile) {
    addSymbol(56, 10);
    const FastPoint second = addSymbol(56.5, 10.5);
    auto before = readFile(file("points.dat"));
    startLogCapture();
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(map, second.getId()));
    const auto after = readFile(file("points.dat"));
    record::putInt32(before.data() + 12 + 129, -1);
    before[8] = 1;
    EXPECT_EQ(after, before);
    EXPECT_FALSE(FastPlotDB::deleteFastPoint(map, 42));
    // Deleting an unknown point fails without a log entry of its own, unlike deleting an unknown
    // picture.
    EXPECT_TRUE(readLogFile().empty() || readLogFile().find("deleteFastPoint") == std::string::npos);
}

// Pictures differ from points here: the record's id becomes -1 and its 541 bytes stay, but the
// header's flag is not set.
TEST_F(FastPlotDBPoints, DeletedPicturesStayWithoutTouchingTheHeader) {
    const std::int32_t id = addPicture();
    const auto before = readFile(file("raster.dat"));
    const auto header = std::vector<std::uint8_t>(before.begin(), before.begin() + 12);
    ASSERT_TRUE(FastPlotDB::deleteFastBitmap(map, id));
    const auto after = readFile(file("raster.dat"));
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + 12), header);
    EXPECT_EQ(after.size(), 12u + 541u);
    EXPECT_EQ(int32At(after, 12), -1);
    startLogCapture();
    EXPECT_FALSE(FastPlotDB::deleteFastBitmap(map, 5));
    EXPECT_NE(readLogFile().find("error, bitmap could not be deleted, it was not found in map: Kort"), std::string::npos);
    EXPECT_NE(readLogFile().find("bitmapId: 5"), std::string::npos);
}

TEST_F(FastPlotDBPoints, PicturesAreUpdatedInPlace) {
    const std::int32_t id = addPicture();
    auto bitmap = FastPlotDB::getFastBitmap(map, id);
    ASSERT_TRUE(bitmap);
    bitmap->setMaxScale(50000);
    ASSERT_TRUE(FastPlotDB::updateFastBitmap(map, *bitmap));
    EXPECT_EQ(FastPlotDB::getFastBitmap(map, id)->getMaxScale(), 50000.0);
    EXPECT_EQ(readFile(file("raster.dat")).size(), 12u + 541u);
    // No picture has id 9, so the update fails instead of adding a record.
    bitmap->setId(9);
    EXPECT_FALSE(FastPlotDB::updateFastBitmap(map, *bitmap));
}

TEST_F(FastPlotDBPoints, NearestPointFollowsTheShownKinds) {
    // Values that a search of this empty map would not give, so finding them unchanged shows that
    // the outputs were not written. A search that runs returns true even when it finds nothing,
    // and then sets -1 and kFar.
    std::int32_t id = 77;
    int distance = 5;
    // No point kind asked for: nothing is searched and the outputs stay.
    EXPECT_FALSE(FastPlotDB::findNearestFastPoint(map, QPoint(0, 0), view, id, distance, UPT_LINES | UPT_PICTURES));
    EXPECT_EQ(id, 77);
    EXPECT_EQ(distance, 5);
    EXPECT_TRUE(FastPlotDB::findNearestFastPoint(map, QPoint(0, 0), view, id, distance, UPT_SYMBOLS));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(distance, kFar);

    FastPoint text = makePoint(56.0, 10.0);
    text.attributes.textActive = true;
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, text));
    // Distances are squared pixels: an offset of 3 and 4 gives 9 + 16 = 25.
    const QPoint at = view.geo2Client(text.getPosition()) + QPoint(3, 4);
    EXPECT_TRUE(FastPlotDB::findNearestFastPoint(map, at, view, id, distance, UPT_SYMBOLS));
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(FastPlotDB::findNearestFastPoint(map, at, view, id, distance, UPT_TEXTS));
    EXPECT_EQ(id, text.getId());
    EXPECT_EQ(distance, 25);
}

// The first two points share a position, so their distances are equal; a later point may replace
// the best one only when it is strictly nearer.
TEST_F(FastPlotDBPoints, OfTwoEquallyNearPointsTheFirstStoredWins) {
    const FastPoint first = addSymbol(56.0, 10.0);
    addSymbol(56.0, 10.0);
    addSymbol(56.0, 11.0);
    std::int32_t id = -1;
    int distance = 0;
    // A point outside the view is still a candidate.
    ASSERT_TRUE(FastPlotDB::findNearestFastPoint(map, QPoint(100, 100), view, id, distance, UPT_ALL));
    EXPECT_EQ(id, first.getId());
    // The click is 9000 pixels east of the third point and, at 100 pixels per degree, 9100 from
    // the other two. There is no limit on how far away a found point may be.
    EXPECT_TRUE(FastPlotDB::findNearestFastPoint(map, view.geo2Client(GeoPos(56, 11)) + QPoint(9000, 0), view, id,
                                                 distance, UPT_SYMBOLS));
    EXPECT_EQ(id, 2);
}

TEST_F(FastPlotDBPoints, NearestPictureIsZeroInsideIt) {
    const std::int32_t picture = addPicture();
    std::int32_t id = -1;
    int distance = 0;
    EXPECT_FALSE(FastPlotDB::findNearestFastBitmap(map, QPoint(0, 0), view, id, distance, UPT_ALL & ~UPT_PICTURES));
    const QPoint inside = view.geo2Client(GeoPos(55.75, 10.5));
    ASSERT_TRUE(FastPlotDB::findNearestFastBitmap(map, inside, view, id, distance, UPT_PICTURES));
    EXPECT_EQ(id, picture);
    EXPECT_EQ(distance, 0);
    // Level with the picture's middle and 10 pixels past its east edge, so only the horizontal gap
    // counts: 10 squared is 100.
    const QPoint right = view.geo2Client(GeoPos(55.75, 11.0)) + QPoint(10, 0);
    ASSERT_TRUE(FastPlotDB::findNearestFastBitmap(map, right, view, id, distance, UPT_PICTURES));
    EXPECT_EQ(distance, 100);
}

// A missing points file counts as a map with nothing to paint: the result is true and
// paintFastPoints logs nothing.
TEST_F(FastPlotDBPoints, PaintingAMapWithoutPointsFileIsQuiet) {
    fs::remove(file("points.dat"));
    startLogCapture();
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(FastPlotDB::paintFastPoints(map, painter, view));
    EXPECT_TRUE(readLogFile().find("paintFastPoints") == std::string::npos);
}

TEST_F(FastPlotDBPoints, QueuedPointsArePaintedOnceAndTheQueueEmptied) {
    freshUserPlotSettings();
    FastPoint point = addSymbol(56.5, 10.5);
    point.attributes.symbol = 0;
    point.attributes.symbolColor = ColorRGBA(0, 0, 255, 255);
    FastPlotDB::queuePointForPaint(point);
    // Each call paints on a new white image, so the blue of the first call cannot show up in the
    // second. The second call finds white only because the first emptied the queue.
    auto paintQueue = [&] {
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        FastPlotDB::paintQueuedPoints(painter, view);
        painter.end();
        return image.pixelColor(view.geo2Client(point.getPosition()));
    };
    EXPECT_EQ(paintQueue(), QColor(0, 0, 255));
    EXPECT_EQ(paintQueue(), QColor(Qt::white));
}

TEST_F(FastPlotDBPoints, FailedWritesAreReportedAsFailed) {
    // Every file gets a record first, so the limit taken below lies past the 12-byte headers, and
    // line has the stored id that updateFastLine needs.
    addSymbol(56, 10);
    FastNote note(-1, "Sten");
    ASSERT_TRUE(FastPlotDB::addFastNote(map, note));
    addPicture();
    FastLine line = makeLine({{56, 10}, {56.1, 10.1}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    // From here on no data file can grow: headers are rewritten, appends fail.
    std::uint64_t smallest = ~0ull;
    for (const char* name : {"points.dat", "notes.dat", "raster.dat", "lines.dat"})
        smallest = std::min<std::uint64_t>(smallest, readFile(file(name)).size());
    // No file is shorter than the limit, so an append to any of them goes beyond it. Rewriting
    // point 0 covers bytes 12 to 140 of its file, so the smallest file must have at least 141
    // bytes for the last update to succeed.
    ScopedFileSizeLimit full(smallest);
    FastPoint point = makePoint(56, 10);
    EXPECT_FALSE(FastPlotDB::addFastPoint(map, point));
    FastNote another(-1, "Vrag");
    EXPECT_FALSE(FastPlotDB::addFastNote(map, another));
    FastBitmap bitmap;
    bitmap.setFileName("billede.png");
    EXPECT_FALSE(FastPlotDB::addFastBitmap(map, bitmap));
    FastLine second = makeLine({{56, 10}, {56.2, 10.2}});
    EXPECT_FALSE(FastPlotDB::addFastLine(map, second));
    // With another point the line no longer fits its old record, so the update has to append a new
    // one and fails like the adds.
    line.appendPoint(GeoPos(56.3, 10.3));
    EXPECT_FALSE(FastPlotDB::updateFastLine(map, line));
    // The note cannot be stored, the point itself is rewritten in place and keeps
    // no note.
    FastPoint first = *FastPlotDB::getFastPoint(map, 0);
    EXPECT_TRUE(FastPlotDB::updateFastPoint(map, first, std::string("ny note")));
    EXPECT_EQ(FastPlotDB::getFastPoint(map, 0)->attributes.noteId, -1);
}

// The points' glyphs are blended in bands after the points are read; text
// boxes and note markers, which the painter draws itself, still cover exactly
// the glyphs of the points before them and lie under those after.
TEST_F(FastPlotDBPoints, PointsPaintedWithTheirGlyphsHeldBackMatchPointsPaintedOneByOne) {
    freshUserPlotSettings();
    UserPlotSettings::setShowTextBackgroundBox(true);
    UserPlotSettings::setUserPlotTypeShown(UPT_NOTE_MARKERS, true);
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 300; ++i) {
        // Steps of about one pixel pack the 300 points into roughly 36 by 52 pixels, so glyphs,
        // text boxes and note markers overlap heavily and a wrong painting order changes the
        // picture. As 37 and 41 have no common factor, no two points share a position.
        FastPoint p = makePoint(56.9 - 0.01 * (i % 37), 9.1 + 0.013 * (i % 41));
        // The different remainders mix symbols, texts, depths and note markers in many
        // combinations along the order of painting.
        p.attributes.symbolActive = i % 4 != 3;
        p.attributes.symbol = static_cast<std::uint8_t>(i % 60);
        p.attributes.symbolColor = ColorRGBA(static_cast<std::uint8_t>(i * 7), 40, 200, 255);
        p.attributes.textActive = i % 3 == 1;
        p.attributes.textColor = ColorRGBA(0, static_cast<std::uint8_t>(i * 3), 0, 255);
        p.setText("Punkt " + std::to_string(i));
        p.attributes.depthActive = i % 5 == 2;
        p.attributes.depth = 3.25 + i % 17;
        if (i % 9 == 4) p.attributes.noteId = 1;
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
        ids.push_back(p.getId());
    }
    const QColor paper(200, 220, 255);
    const QImage held =
        paintedPicture(paper, [&](QPainter& painter) { EXPECT_TRUE(FastPlotDB::paintFastPoints(map, painter, view)); });
    // The reference picture: each point is read by itself and painted completely before the next,
    // in the order stored.
    const QImage oneByOne = paintedPicture(paper, [&](QPainter& painter) {
        for (const std::int32_t id : ids) FastPlotDB::getFastPoint(map, id)->paint(painter, view, false);
    });
    EXPECT_TRUE(held == oneByOne);
    // Rules out that the two pictures agree only because nothing was painted.
    EXPECT_NE(held, paintedPicture(paper));
    // Drops the settings changed above so that they do not reach later tests.
    UserPlotSettings::releaseAll();
}
