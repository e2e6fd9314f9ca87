// The store's lines: listing, reading, adding, rewriting, header updates,
// deletion marks, searches, painting and smoothing.
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

constexpr int kLineFar = 2147483647;

class FastPlotDBLines : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        map = FastPlotDB::createNewMap("Kort", 0);
        freshUserPlotSettings();
    }
    std::string file(const char* name) const { return (base / map / name).string(); }

    std::int32_t addLine(const std::vector<std::pair<double, double>>& points) {
        FastLine line = makeLine(points);
        EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
        return line.getId();
    }

    // A track file holding one line record with the given id.
    void writeTrack(const char* name, std::int32_t id, const std::vector<std::pair<double, double>>& points) {
        FastLine line = makeLine(points);
        line.setId(id);
        line.setLineType(LINE_TYPE_TRACK);
        const auto bytes = line.encode();
        writeFile(file(name), bytes);
    }

    fs::path base;
    std::string map;
    TestPlotView view{9.0, 57.0, 100.0};
};

// A view that fails while a line is painted.
class ThrowingView : public TestPlotView {
public:
    using TestPlotView::TestPlotView;
    bool intersectsView(const GeoPosRect&) const override { throw std::runtime_error("view gone"); }
};

} // namespace

TEST_F(FastPlotDBLines, ListingTakesLinesFileFirstThenTrackFiles) {
    EXPECT_EQ(addLine({{56, 10}, {56, 10.5}}), 1);
    const std::int32_t second = addLine({{56, 10}, {56, 11}});
    ASSERT_TRUE(FastPlotDB::deleteFastLine(map, second));
    writeTrack("vessel.trk", 3, {{55.8, 10}, {55.9, 10.2}});
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{1, 3}));
    auto track = FastPlotDB::getFastLine(map, 3);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->getLineType(), LINE_TYPE_TRACK);
    EXPECT_FALSE(FastPlotDB::getFastLine(map, -1));
    EXPECT_FALSE(FastPlotDB::getFastLine(map, 2));
    EXPECT_FALSE(FastPlotDB::getFastLine(map, 99));
}

TEST_F(FastPlotDBLines, ALineWithoutPointsUsesNoId) {
    FastLine empty;
    EXPECT_FALSE(FastPlotDB::addFastLine(map, empty));
    EXPECT_EQ(int32At(readFile(file("lines.dat")), 4), 0);
    EXPECT_EQ(addLine({{56, 10}, {56, 11}}), 1);
}

TEST_F(FastPlotDBLines, AppendingKeepsTheLinesOwnId) {
    FastLine line = makeLine({{56, 10}, {56, 11}});
    line.setId(17);
    ASSERT_TRUE(FastPlotDB::_appendFastLine(map, line));
    EXPECT_EQ(int32At(readFile(file("lines.dat")), 4), 0);
    EXPECT_TRUE(FastPlotDB::getFastLine(map, 17));
    FastLine empty;
    EXPECT_FALSE(FastPlotDB::_appendFastLine(map, empty));
}

TEST_F(FastPlotDBLines, RewritingInPlaceOrAppendingAnotherPointCount) {
    const std::int32_t id = addLine({{56, 10}, {56, 11}});
    addLine({{55, 10}, {55, 11}});
    auto line = FastPlotDB::getFastLine(map, id);
    const std::size_t size = readFile(file("lines.dat")).size();
    line->setPointPos(1, GeoPos(56.5, 11));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *line));
    EXPECT_EQ(readFile(file("lines.dat")).size(), size);
    EXPECT_EQ(FastPlotDB::getFastLine(map, id)->getPointPos(1).getLat(), 56.5);

    line->appendPoint(GeoPos(56.7, 11.5));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *line));
    const auto bytes = readFile(file("lines.dat"));
    EXPECT_EQ(bytes.size(), size + 84 + 3 * 56);
    EXPECT_EQ(int32At(bytes, 12 + 4), -1);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(FastPlotDB::getFastLine(map, id)->getNumberOfPoints(), 3);
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(FastPlotDBLines, TrackFilesGrowByACopyWithoutAHeader) {
    writeTrack("vessel.trk", 5, {{55.8, 10}, {55.9, 10.2}});
    auto track = FastPlotDB::getFastLine(map, 5);
    track->appendPoint(GeoPos(56, 10.3));
    const auto header = readFile(file("lines.dat"));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *track));
    const auto bytes = readFile(file("vessel.trk"));
    EXPECT_EQ(bytes.size(), (84u + 2 * 56u) + (84u + 3 * 56u));
    EXPECT_EQ(int32At(bytes, 4), -1);
    EXPECT_EQ(readFile(file("lines.dat")), header);
    EXPECT_EQ(FastPlotDB::getFastLine(map, 5)->getNumberOfPoints(), 3);
}

TEST_F(FastPlotDBLines, WithoutLinesFileOnlyTheHeaderUpdateReachesTracks) {
    writeTrack("vessel.trk", 5, {{55.8, 10}, {55.9, 10.2}});
    fs::remove(file("lines.dat"));
    auto track = FastPlotDB::getFastLine(map, 5);
    ASSERT_TRUE(track);
    EXPECT_FALSE(FastPlotDB::updateFastLine(map, *track));
    FastLineAttributeUpdate update;
    update.closeLine = true;
    EXPECT_TRUE(FastPlotDB::updateFastLineAttributes(map, 5, update));
    EXPECT_TRUE(FastPlotDB::getFastLine(map, 5)->isClosed());
}

TEST_F(FastPlotDBLines, PenAttributesChangeOnlyTheirBytes) {
    const std::int32_t id = addLine({{56, 10}, {56, 11}});
    const auto before = readFile(file("lines.dat"));
    FastLineAttributeUpdate update;
    update.lineAttributes = UserLineAttributes(2, 2, ColorRGBA(1, 2, 3, 4));
    ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(map, id, update));
    const auto after = readFile(file("lines.dat"));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::size_t inHeader = i - 12;
        const bool penByte = i >= 12 && inHeader >= 36 && inHeader < 56;
        if (!penByte) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(int32At(after, 12 + 40), 2);
    EXPECT_EQ(after[12 + 55], 4);
}

TEST_F(FastPlotDBLines, NoteTextsOfLines) {
    const std::int32_t id = addLine({{56, 10}, {56, 11}});
    FastLineAttributeUpdate empty;
    empty.noteText = "";
    ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(map, id, empty));
    EXPECT_EQ(FastPlotDB::getFastLine(map, id)->getNoteId(), -1);
    EXPECT_EQ(readFile(file("notes.dat")).size(), 12u);
    FastLineAttributeUpdate text;
    text.noteText = "Fiskeplads";
    text.depth = 14.5;
    text.depthActive = true;
    ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(map, id, text));
    auto line = FastPlotDB::getFastLine(map, id);
    ASSERT_NE(line->getNoteId(), -1);
    EXPECT_EQ(line->getHeader().depth, 14.5);
    EXPECT_EQ(line->getHeader().depthActive, 1);
    std::string note;
    EXPECT_TRUE(FastPlotDB::getNote(map, line->getNoteId(), note));
    EXPECT_EQ(note, "Fiskeplads");
    EXPECT_FALSE(FastPlotDB::updateFastLineAttributes(map, 42, text));
}

TEST_F(FastPlotDBLines, DeletingSearchesTheLinesFileOnly) {
    writeTrack("vessel.trk", 5, {{55.8, 10}, {55.9, 10.2}});
    EXPECT_FALSE(FastPlotDB::deleteFastLine(map, 5));
    EXPECT_FALSE(FastPlotDB::deleteFastLine(map, 1));
}

TEST_F(FastPlotDBLines, HeaderWalksStepOverDamagedCounts) {
    // A record whose count is negative, then a sound line: the walks go on forward.
    FastLine damaged = makeLine({{56, 10}, {56, 11}});
    damaged.setId(1);
    auto bytes = readFile(file("lines.dat"));
    const auto record = damaged.encode();
    bytes.insert(bytes.end(), record.begin(), record.begin() + 84);
    record::putInt32(bytes.data() + bytes.size() - 4, -3);
    FastLine sound = makeLine({{56, 10}, {56, 11}});
    sound.setId(2);
    const auto soundBytes = sound.encode();
    bytes.insert(bytes.end(), soundBytes.begin(), soundBytes.end());
    writeFile(file("lines.dat"), bytes);
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(FastPlotDB::deleteFastLine(map, 2));
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{1}));
}

TEST_F(FastPlotDBLines, NearestLineFollowsTheMaskAndTheView) {
    const std::int32_t id = addLine({{56, 10}, {56, 11}});
    FastLine route = makeLine({{56.5, 10}, {56.5, 11}});
    route.setLineType(LINE_TYPE_ROUTE);
    ASSERT_TRUE(FastPlotDB::addFastLine(map, route));
    addLine({{40, 10}, {40, 11}});
    std::int32_t found = 0;
    int segment = 0, vertex = 0, distance = 0;
    ASSERT_TRUE(FastPlotDB::findNearestFastLine(map, view.geo2Client(GeoPos(56.5, 10.5)), view, found, segment, vertex,
                                                distance, UPT_SYMBOLS));
    EXPECT_EQ(found, -1);
    EXPECT_EQ(distance, kLineFar);
    ASSERT_TRUE(FastPlotDB::findNearestFastLine(map, view.geo2Client(GeoPos(56.02, 10.5)), view, found, segment, vertex,
                                                distance, UPT_LINES));
    EXPECT_EQ(found, id);
    EXPECT_EQ(distance, 4);
    // The route is searched whatever the line bits are.
    ASSERT_TRUE(FastPlotDB::findNearestFastLine(map, view.geo2Client(GeoPos(56.5, 10.5)), view, found, segment, vertex,
                                                distance, UPT_TRACKS));
    EXPECT_EQ(found, route.getId());
    // A line outside the view is never found, however near in pixels.
    ASSERT_TRUE(FastPlotDB::findNearestFastLine(map, view.geo2Client(GeoPos(40, 10.5)), view, found, segment, vertex,
                                                distance, UPT_LINES));
    EXPECT_EQ(found, id);
}

TEST_F(FastPlotDBLines, NearestUserObjectOverSeveralMaps) {
    UserObjectSelection result;
    EXPECT_FALSE(FastPlotDB::findNearestUserObject({map}, QPoint(0, 0), view, result, false, false, false, UPT_ALL));
    const std::int32_t line = addLine({{56, 10}, {56, 11}});
    const std::string other = FastPlotDB::createNewMap("Andet", 0);
    FastPoint point = makePoint(56.08, 10.5);
    point.attributes.symbolActive = true;
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, point));
    const QPoint click = view.geo2Client(GeoPos(56.01, 10.5));
    ASSERT_TRUE(FastPlotDB::findNearestUserObject({map, other}, click, view, result, true, true, false, UPT_ALL));
    EXPECT_EQ(result.mapName, map);
    EXPECT_EQ(result.lineId, line);
    EXPECT_EQ(result.pointId, -1);
    // The nearer point found after the line takes over and clears the line.
    ASSERT_TRUE(FastPlotDB::findNearestUserObject({map}, view.geo2Client(GeoPos(56.08, 10.5)), view, result, true, true,
                                                  false, UPT_ALL));
    EXPECT_EQ(result.pointId, point.getId());
    EXPECT_EQ(result.lineId, -1);
    EXPECT_EQ(result.distanceSq, 0);
}

TEST_F(FastPlotDBLines, TracksArePaintedUnderTheLines) {
    FastLine line = makeLine({{56, 10}, {56, 11}});
    line.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 0, 255, 255)));
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    FastLine track = makeLine({{56, 10}, {56, 11}});
    track.setId(40);
    track.setLineType(LINE_TYPE_TRACK);
    track.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 255, 0, 255)));
    writeFile(file("vessel.trk"), track.encode());
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ASSERT_TRUE(FastPlotDB::paintFastLines(map, painter, view));
    painter.end();
    EXPECT_EQ(image.pixelColor(view.geo2Client(GeoPos(56, 10.5))), QColor(0, 0, 255));
}

TEST_F(FastPlotDBLines, AFailureWhilePaintingTheLinesReachesTheCaller) {
    addLine({{56, 10}, {56, 11}});
    ThrowingView broken(9.0, 57.0, 100.0);
    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    try {
        FastPlotDB::paintFastLines(map, painter, broken);
        FAIL() << "no exception";
    } catch (const ZelvoCException& e) {
        EXPECT_EQ(e.getMessage(), "caught an unexpected exception");
        EXPECT_EQ(e.getFunction(), "FastPlotDB::paintFastLines");
    }
    // The store is free again.
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u);
}

TEST_F(FastPlotDBLines, SmoothingKeepsEveryRealLine) {
    // Ten points 4 m apart along a meridian, and the cases of what is kept.
    std::vector<std::pair<double, double>> straight;
    for (int i = 0; i < 10; ++i) straight.push_back({56.0 + i * 4.0 / 1852.0 / 60.0, 10.0});
    const std::int32_t straightId = addLine(straight);
    const std::int32_t oneDeleted = addLine({{56, 10}, {56.1, 10}});
    const std::int32_t threeDeleted = addLine({{56, 10}, {56.00001, 10}, {56.00002, 10}});
    const std::int32_t arctic = addLine({{81, 10}, {82, 12}, {83, 11}});
    const std::int32_t crossing = addLine({{79, 10}, {81, 12}});
    std::int32_t broken = 0;
    {
        FastLine nan = makeLine({{56, 10}, {56, 11}});
        ASSERT_TRUE(FastPlotDB::addFastLine(map, nan));
        broken = nan.getId();
        nan.setPointPos(1, GeoPos(0, 0));
        // Write a NaN latitude behind the store's back.
        auto bytes = readFile(file("lines.dat"));
        const std::size_t last = bytes.size() - 56;
        double lat = std::numeric_limits<double>::quiet_NaN();
        double lon = 11.0;
        scramblePosition(lat, lon, nan.getHeader().keyBytes);
        std::memcpy(bytes.data() + last, &lat, 8);
        writeFile(file("lines.dat"), bytes);
    }
    ASSERT_TRUE(FastPlotDB::deleteFastLine(map, oneDeleted));
    ASSERT_TRUE(FastPlotDB::deleteFastLine(map, threeDeleted));
    auto shortened = FastPlotDB::getFastLine(map, oneDeleted);
    EXPECT_FALSE(shortened);

    ASSERT_TRUE(FastPlotDB::smoothenLines(map, 100.0, 0));
    EXPECT_EQ(FastPlotDB::getFastLine(map, straightId)->getNumberOfPoints(), 6);
    EXPECT_EQ(FastPlotDB::getFastLine(map, arctic)->getNumberOfPoints(), 3);
    EXPECT_EQ(FastPlotDB::getFastLine(map, crossing)->getNumberOfPoints(), 2);
    EXPECT_FALSE(FastPlotDB::getFastLine(map, broken));
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{straightId, arctic, crossing}));
    // The deleted line of three points is kept (and smoothed), the one of two points
    // too; only deleted single points go.
    const auto bytes = readFile(file("lines.dat"));
    int deletedRecords = 0;
    for (std::size_t at = 12; at + 84 <= bytes.size(); at += 84 + 56 * static_cast<std::size_t>(int32At(bytes, at + 80)))
        if (int32At(bytes, at + 4) == -1) ++deletedRecords;
    EXPECT_EQ(deletedRecords, 2);
    // A second run changes nothing but still rewrites the file; nothing is left
    // beside it.
    EXPECT_FALSE(FastPlotDB::smoothenLines(map, 100.0, 0));
    for (const auto& entry : fs::directory_iterator(base / map))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

TEST_F(FastPlotDBLines, AFailedSmoothingLeavesTheLinesFileAsItWas) {
    std::vector<std::pair<double, double>> straight;
    for (int i = 0; i < 10; ++i) straight.push_back({56.0 + i * 4.0 / 1852.0 / 60.0, 10.0});
    addLine(straight);
    const auto before = readFile(file("lines.dat"));
    {
        ScopedFileSizeLimit full(40);
        EXPECT_FALSE(FastPlotDB::smoothenLines(map, 100.0, 1));
    }
    EXPECT_EQ(readFile(file("lines.dat")), before);
    for (const auto& entry : fs::directory_iterator(base / map))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    EXPECT_FALSE(FastPlotDB::smoothenLines("Ingen", 100.0, 0));
}

// On a picture of its own the lines are painted in bands on threads: exactly
// the pixels of painting them one after the other.
namespace {

// Thirty lines of every dash style and width, some closed, some with notes.
void addBandTestLines(const std::string& map) {
    for (int i = 0; i < 30; ++i) {
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < 25; ++k)
            points.emplace_back(56.95 - 0.19 * (i % 6) - 0.02 * ((k * 7 + i) % 5), 9.05 + 0.3 * (i % 5) + 0.07 * k);
        FastLine line = makeLine(points);
        line.setLineAttributes(UserLineAttributes(i % 5, i % 3, ColorRGBA(static_cast<std::uint8_t>(8 * i), 0, 200, 255)));
        if (i % 4 == 1) line.setNoteId(2);
        if (i % 7 == 3) line.setCloseLine(true);
        ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    }
}

// The map's lines painted one after the other by themselves.
void paintLinesOneByOne(const std::string& map, QPainter& painter, const PlotView& view) {
    for (const std::int32_t id : FastPlotDB::getFastLines(map))
        FastPlotDB::getFastLine(map, id)->paint(painter, view, false, false);
}

} // namespace

TEST_F(FastPlotDBLines, LinesPaintedInBandsMatchLinesPaintedOneByOne) {
    UserPlotSettings::setUserPlotTypeShown(UPT_NOTE_MARKERS, true);
    addBandTestLines(map);
    const QColor paper(240, 240, 220);
    const QImage banded =
        paintedPicture(paper, [&](QPainter& painter) { EXPECT_TRUE(FastPlotDB::paintFastLines(map, painter, view)); });
    const QImage oneByOne =
        paintedPicture(paper, [&](QPainter& painter) { paintLinesOneByOne(map, painter, view); });
    EXPECT_TRUE(banded == oneByOne);
    EXPECT_NE(banded, paintedPicture(paper));
}

// The points of a map are read while its lines are still painted in bands;
// what the painter draws itself (text boxes, note markers) and the glyphs
// still lie over every line, as when the parts are painted in turn.
TEST_F(FastPlotDBLines, AMapPaintedWhileItsLinesAreBandedMatchesItsPartsPaintedInTurn) {
    UserPlotSettings::setUserPlotTypeShown(UPT_NOTE_MARKERS, true);
    UserPlotSettings::setShowTextBackgroundBox(true);
    addBandTestLines(map);
    // Lines crossing the points to and fro, long enough in the painting that
    // the points are read while the bands still paint them.
    for (int i = 0; i < 6; ++i) {
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < 400; ++k)
            points.emplace_back(56.05 + 0.0085 * ((k * 37 + i) % 100), 9.05 + 0.014 * ((k * 61 + 3 * i) % 100));
        FastLine line = makeLine(points);
        line.setLineAttributes(UserLineAttributes(0, 4, ColorRGBA(200, static_cast<std::uint8_t>(40 * i), 0, 255)));
        ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    }
    for (int i = 0; i < 200; ++i) {
        FastPoint p = makePoint(56.95 - 0.005 * (i % 190), 9.05 + 0.0075 * (i % 199));
        p.attributes.symbolActive = i % 2 == 0;
        p.attributes.symbol = static_cast<std::uint8_t>(i % 60);
        p.attributes.textActive = i % 2 == 1;
        p.setText("Punkt " + std::to_string(i));
        if (i % 5 == 1) p.attributes.noteId = 1;
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
    }
    const QColor paper(240, 240, 220);
    // On an opaque image the glyphs are not held back: the points wait for the lines at once.
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        const auto picture = [&](const std::function<void(QPainter&)>& paint) {
            QImage image(800, 600, format);
            image.fill(paper);
            QPainter painter(&image);
            paint(painter);
            return image;
        };
        const QImage whole =
            picture([&](QPainter& painter) { EXPECT_TRUE(FastPlotDB::paintFastMap(map, painter, view)); });
        const QImage inTurn = picture([&](QPainter& painter) {
            paintLinesOneByOne(map, painter, view);
            for (std::int32_t id = 0; id < 200; ++id) FastPlotDB::getFastPoint(map, id)->paint(painter, view, false);
        });
        EXPECT_TRUE(whole == inTurn) << format;
    }
    // Without a points file the lines are all there when it returns.
    fs::remove(file("points.dat"));
    const QImage lines =
        paintedPicture(paper, [&](QPainter& painter) { EXPECT_TRUE(FastPlotDB::paintFastMap(map, painter, view)); });
    EXPECT_TRUE(lines == paintedPicture(paper, [&](QPainter& painter) {
                    EXPECT_TRUE(FastPlotDB::paintFastLines(map, painter, view));
                }));
}

// A map too big to be read whole first is painted in turns, each turn's
// lines over those before.
TEST_F(FastPlotDBLines, AMapReadInSeveralTurnsIsPaintedWhole) {
    // The first two lines fill a turn; the third is read in the next.
    for (const int count : {70000, 70000, 3000}) {
        const int i = count % 7;
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < count; ++k)
            points.emplace_back(56.5 + 0.4 * std::sin(k * 0.0021 + i), 9.8 + 0.7 * std::cos(k * 0.0013 + 2 * i));
        FastLine line = makeLine(points);
        line.setLineAttributes(UserLineAttributes(0, i % 3, ColorRGBA(static_cast<std::uint8_t>(60 * i), 90, 0, 255)));
        ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    }
    const QColor paper(240, 240, 220);
    const QImage whole =
        paintedPicture(paper, [&](QPainter& painter) { EXPECT_TRUE(FastPlotDB::paintFastMap(map, painter, view)); });
    const QImage oneByOne =
        paintedPicture(paper, [&](QPainter& painter) { paintLinesOneByOne(map, painter, view); });
    EXPECT_TRUE(whole == oneByOne);
}

// A track a recorder is recording is drawn by the recorder over the chart from
// the points it holds; the map's own painting leaves its file out, so that a
// change of the view does not read and draw a day of points again. A track
// file the map holds from before (no recorder of this run) is the map's to
// draw, and so is a recorded track once it ends.
TEST_F(FastPlotDBLines, ATrackBeingRecordedIsLeftToItsRecorderAndTheMapDrawsItOnceItEnds) {
    writeTrack("arpa007.trk", 900, {{56.5, 9.5}, {56.5, 10.5}});
    ASSERT_GT(FastPlotDB::startArpaTracking(map, 3, FastLinePointData(GeoPos(56.2, 9.5)), LINE_TYPE_ARPA_TRACK), 0);
    ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, 3, FastLinePointData(GeoPos(56.2, 10.5))));
    const QColor paper(240, 240, 220);
    // Whether anything is drawn across the row of a latitude, at 10 E.
    const auto drawnAt = [&](const QImage& picture, double latitude) {
        const QPoint p = view.geo2Client(GeoPos(latitude, 10.0));
        for (int y = p.y() - 2; y <= p.y() + 2; ++y)
            if (picture.pixelColor(p.x(), y) != paper) return true;
        return false;
    };
    const auto mapPicture = [&] {
        return paintedPicture(paper, [&](QPainter& painter) { EXPECT_TRUE(FastPlotDB::paintFastMap(map, painter, view)); });
    };
    const QImage recording = mapPicture();
    EXPECT_TRUE(drawnAt(recording, 56.5)) << "the track file from before";
    EXPECT_FALSE(drawnAt(recording, 56.2)) << "the track being recorded";
    ASSERT_TRUE(FastPlotDB::endArpaTracking(map, 3));
    const QImage ended = mapPicture();
    EXPECT_TRUE(drawnAt(ended, 56.5));
    EXPECT_TRUE(drawnAt(ended, 56.2)) << "the ended track";
}
