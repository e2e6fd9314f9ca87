// Line files the store did not write itself: damaged on disk, written by a newer
// program, or changed by another program between two calls of the store. The
// files are made here byte by byte from the record layout.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "LineFileLayout.h"
#include "Vector2D/GeoPosPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

using namespace fastplot_test;
using namespace line_layout;
namespace fs = std::filesystem;

namespace foreign_lines_test {

// Puts line files on disk that differ from what the store last wrote, calls the store and checks
// the lines listed, their points and ids, and the raw bytes. The fixture gives each test a
// restarted store with one map. The files have a 12-byte header, with the version at 0, the id
// counter at 4 and the cleaning flag at 8, followed by the records; the tests compute offsets from
// that and from record lengths. Where a test reopens the store and checks again, the result must
// come from disk and not from memory.
class ForeignLineFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The store must be running on its new base folder before a map can be made in it.
        base = restartStore();
        map = FastPlotDB::createNewMap("Kort", 0);
    }
    std::string file(const char* name) const { return (base / map / name).string(); }

    fs::path base;
    std::string map;
};

std::vector<std::pair<double, double>> pointsFrom(double lat, int count) {
    std::vector<std::pair<double, double>> points;
    // For example, 56.1 with 3 points gives latitudes 56.1, 56.101 and 56.102. Different starting
    // latitudes let a test tell from the points which line it got.
    for (int i = 0; i < count; ++i) points.emplace_back(lat + i * 0.001, 10.0 + i * 0.002);
    return points;
}

std::vector<double> latitudes(const FastLine& line) {
    std::vector<double> all;
    // Compared with exact equality by the tests, so latitudes must survive storage bit for bit.
    for (const FastLinePointData& p : line.getPoints()) all.push_back(p.lat);
    return all;
}

std::vector<double> latitudes(const std::vector<std::pair<double, double>>& points) {
    std::vector<double> all;
    for (const auto& p : points) all.push_back(p.first);
    return all;
}

} // namespace foreign_lines_test

using namespace foreign_lines_test;

TEST_F(ForeignLineFiles, AddingALineBehindADamagedPointCountKeepsEveryLineAndTheDamagedBytes) {
    const std::vector<LineSpec> lines = {
        {1, 0, pointsFrom(56.0, 2)},
        {2, 0, pointsFrom(56.1, 3)},
        {3, 0, pointsFrom(56.2, 4)},
        {4, 0, pointsFrom(56.3, 2)},
    };
    // The store has used the file before it is damaged.
    writeFile(file("lines.dat"), linesFile(4, lines));
    ASSERT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{1, 2, 3, 4}));
    std::vector<std::uint8_t> bytes = readFile(file("lines.dat"));
    // Start of the second record: the header plus the length of the first.
    const std::size_t second = 12 + lineRecord(lines[0]).size();
    put<std::int32_t>(bytes, second + 80, 0x7FFF0000); // far past the end of the file
    writeFile(file("lines.dat"), bytes);
    const std::vector<std::uint8_t> damagedTail(bytes.begin() + static_cast<std::ptrdiff_t>(second), bytes.end());

    FastLine added = makeLine({{57.0, 11.0}, {57.1, 11.1}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, added));
    // The header counter was 4 and the new line gets the id after it.
    EXPECT_EQ(added.getId(), 5);
    // The damaged bytes must be kept unchanged beside the file, although the lines in them are
    // still listed.
    EXPECT_EQ(readFile(file("lines.dat.cut")), damagedTail);

    // Run before and after a restart. An ASSERT failing in here leaves just the lambda, not the
    // test.
    const auto expectEveryLine = [&] {
        EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
        for (const LineSpec& spec : lines) {
            const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, spec.id);
            ASSERT_TRUE(line) << spec.id;
            EXPECT_EQ(latitudes(*line), latitudes(spec.points)) << spec.id;
        }
        ASSERT_TRUE(FastPlotDB::getFastLine(map, 5));
        EXPECT_EQ(FastPlotDB::getFastLine(map, 5)->getNumberOfPoints(), 2);
    };
    expectEveryLine();
    reopenStore();
    expectEveryLine();
}

TEST_F(ForeignLineFiles, ALinesFileChangedByAnotherProgramBetweenCallsIsReadAfresh) {
    const std::vector<LineSpec> lines = {
        {1, 0, pointsFrom(56.0, 2)},
        {2, 0, pointsFrom(56.1, 3)},
        {3, 0, pointsFrom(56.2, 4)},
    };
    // The third record starts after the header and two records; its id lies 4 bytes further on.
    const std::size_t third = 12 + lineRecord(lines[0]).size() + lineRecord(lines[1]).size();
    struct Change {
        const char* what;
        std::function<void(const std::string& path)> apply;
        // Ids expected in file order, which need not be ascending.
        std::vector<std::int32_t> listed;
    };
    const auto edit = [](const std::string& path, const std::function<void(std::vector<std::uint8_t>&)>& change) {
        std::vector<std::uint8_t> bytes = readFile(path);
        change(bytes);
        writeFile(path, bytes);
    };
    // The other program's write comes a second after the store's last one.
    const auto later = [](const std::string& path) {
        // Moved on explicitly, since two writes close together could carry the same time.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
    };
    const Change changes[] = {
        {"a line deleted in place, with the cleaning flag set",
         [&](const std::string& path) {
             // An id of -1 marks a deleted record. Its bytes stay in place, so the file keeps its
             // length.
             edit(path, [&](auto& b) {
                 put<std::int32_t>(b, third + 4, -1);
                 b[8] = 1;
             });
         },
         {1, 2}},
        {"a line deleted in place in a file already marked for cleaning",
         [&](const std::string& path) {
             // Length and header stay as they were here; what differs is the id inside the record
             // and the time of the file.
             edit(path, [&](auto& b) { put<std::int32_t>(b, third + 4, -1); });
             later(path);
         },
         {1, 2}},
        {"the id counter raised and a line renumbered",
         [&](const std::string& path) {
             // The counter is raised along with the id, so that the next line cannot be given 9
             // again.
             edit(path, [&](auto& b) {
                 put<std::int32_t>(b, 4, 9);
                 put<std::int32_t>(b, third + 4, 9);
             });
         },
         {1, 2, 9}},
        {"a line appended",
         [&](const std::string& path) {
             edit(path, [&](auto& b) {
                 const std::vector<std::uint8_t> r = lineRecord({4, 0, pointsFrom(56.4, 2)});
                 b.insert(b.end(), r.begin(), r.end());
                 // The counter follows the appended line; left at 3, it would lead to a second
                 // line with id 4.
                 put<std::int32_t>(b, 4, 4);
             });
         },
         {1, 2, 3, 4}},
        {"the file replaced by another",
         [&](const std::string& path) {
             // Written beside the file and renamed over it, so the path now leads to a different
             // file. Ids 7 and 5 are out of order on purpose, to show that the list follows the
             // file.
             writeFile(path + ".new", linesFile(7, {{7, 0, pointsFrom(55.0, 2)}, {5, 0, pointsFrom(55.5, 3)}}));
             fs::rename(path + ".new", path);
         },
         {7, 5}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string name = FastPlotDB::createNewMap("Ude", 0);
        const std::string path = FastPlotDB::getLinesFilePath(name);
        std::vector<std::uint8_t> start = linesFile(3, lines);
        // The flag is chosen by the words of the description, so rewording that row would change
        // what it tests.
        start[8] = std::string(change.what).find("already marked") != std::string::npos ? 1 : 0;
        writeFile(path, start);
        // Makes the store read the file before the change; without this there would be nothing
        // outdated to notice.
        ASSERT_EQ(FastPlotDB::getFastLines(name), (std::vector<std::int32_t>{1, 2, 3}));
        ASSERT_TRUE(FastPlotDB::getFastLine(name, 3));

        change.apply(path);
        EXPECT_EQ(FastPlotDB::getFastLines(name), change.listed);
        // Covers the ids used in all the rows, so a line that was deleted, renumbered or replaced
        // must not be found either.
        for (std::int32_t id : {1, 2, 3, 4, 5, 7, 9}) {
            const bool listed = std::find(change.listed.begin(), change.listed.end(), id) != change.listed.end();
            EXPECT_EQ(FastPlotDB::getFastLine(name, id) != nullptr, listed) << id;
        }
        // A line added now goes behind what the other program left, under a new id.
        FastLine added = makeLine({{58.0, 12.0}, {58.1, 12.1}});
        ASSERT_TRUE(FastPlotDB::addFastLine(name, added));
        std::vector<std::int32_t> all = change.listed;
        all.push_back(added.getId());
        EXPECT_EQ(FastPlotDB::getFastLines(name), all);
        // For the replaced file this means an id above 7, although 5 is the last one listed.
        EXPECT_GT(added.getId(), *std::max_element(change.listed.begin(), change.listed.end()));
        reopenStore();
        EXPECT_EQ(FastPlotDB::getFastLines(name), all);
    }
}

TEST_F(ForeignLineFiles, ALinesFileOfANewerProgramIsSetAsideWholeAndTheTrackGoesToANewOne) {
    // The id returned here must still belong to the track after the file has been replaced; -1
    // would mean that no tracking began.
    const std::int32_t track = FastPlotDB::startOwnShipTracking(map, FastLinePointData(GeoPos(56.0, 10.0)));
    ASSERT_NE(track, -1);
    for (double lat : {56.1, 56.2}) ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(lat, 10.0))));
    // A file of version 2 whose records this program cannot know.
    std::vector<std::uint8_t> newer = fileHeader(2, 5);
    // A byte pattern that wraps at 256, such as 37 * 7 = 259 giving 3, so that a changed or
    // missing byte shows up in the comparison.
    for (int i = 0; i < 100; ++i) newer.push_back(static_cast<std::uint8_t>(i * 7));
    writeFile(file("lines.dat"), newer);

    std::vector<std::string> shown;
    // The lambda refers to the local list, so the display is reset before the test ends.
    setFastPlotFatalErrorDisplay([&](const std::string& caption, const std::string&, const std::string& text) {
        shown.push_back(caption + ": " + text);
    });
    reopenStore();
    EXPECT_EQ(shown, (std::vector<std::string>{"FATAL ERROR: lines file destroyed in map : Kort\r\n"}));
    // The newer file is kept byte for byte under another name.
    EXPECT_EQ(readFile(file("lines-1.dat")), newer);
    EXPECT_FALSE(fs::exists(file("vessel.trk")));
    const std::vector<std::uint8_t> fresh = readFile(file("lines.dat"));
    // The replacement is written in version 1.
    EXPECT_EQ(get<std::int32_t>(fresh, 0), 1);
    const std::unique_ptr<FastLine> stored = FastPlotDB::getFastLine(map, track);
    ASSERT_TRUE(stored);
    // The two points added after the start must have come across with it.
    EXPECT_EQ(latitudes(*stored), (std::vector<double>{56.0, 56.1, 56.2}));
    // The ids of the set-aside file are not handed out again.
    FastLine added = makeLine({{57.0, 11.0}, {57.1, 11.1}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, added));
    // Counter 5 was taken from the header although the records could not be read, so the next id
    // is 6.
    EXPECT_EQ(added.getId(), 6);

    reopenStore();
    setFastPlotFatalErrorDisplay({});
    // The second restart finds a readable file, so no further message appears.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{track, 6}));
    EXPECT_EQ(readFile(file("lines-1.dat")), newer);
}

TEST_F(ForeignLineFiles, StyleCodesOutOfRangeAreDrawnNormalisedAndKeptOnEveryCopy) {
    // Line style 9, width code 7 and fill style 99, as another program stored them.
    LineSpec odd{1, 0, pointsFrom(56.5, 3)};
    odd.lineStyle = 9;
    odd.widthCode = 7;
    odd.fillStyle = 99;
    writeFile(file("lines.dat"), linesFile(1, {odd}));
    // Within a record the line style lies at 40, the width code at 44 and the fill style at 60.
    const auto codes = [](const std::vector<std::uint8_t>& bytes, std::size_t record) {
        return std::vector<std::int32_t>{get<std::int32_t>(bytes, record + 40), get<std::int32_t>(bytes, record + 44),
                                         get<std::int32_t>(bytes, record + 60)};
    };
    const std::vector<std::int32_t> stored{9, 7, 99};

    // Drawn with what the codes mean.
    const std::unique_ptr<FastLine> read = FastPlotDB::getFastLine(map, 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getHeader().lineAttributes.getLineStyle(), UserLineAttributes::Solid);
    EXPECT_EQ(read->getHeader().lineAttributes.getPixelWidth(), 3);
    EXPECT_EQ(read->getHeader().brushAttributes.getFillStyle(), UserLineBrushAttributes::NoFill);

    // A copy into another map, a point moved, a point added and a forced cleaning
    // all keep the stored codes.
    const std::string other = FastPlotDB::createNewMap("Andet", 0);
    // Spans latitudes 56 to 57 and longitudes 9.5 to 10.5, so the line from 56.5, 10.0 to 56.502,
    // 10.004 lies wholly inside.
    GeoPosPolygon area;
    for (const auto& [lat, lon] : {std::pair{56.0, 9.5}, {57.0, 9.5}, {57.0, 10.5}, {56.0, 10.5}})
        area.addPoint(GeoPos(lat, lon));
    ASSERT_TRUE(FastPlotDB::copySelectedAreaObjects(map, -1, area, {other}));
    const std::vector<std::int32_t> copied = FastPlotDB::getFastLines(other);
    ASSERT_EQ(copied.size(), 1u);
    // The copy is the first record of the other map, directly behind the 12-byte header.
    EXPECT_EQ(codes(readFile(FastPlotDB::getLinesFilePath(other)), 12), stored);

    std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, 1);
    line->setPointPos(0, GeoPos(56.45, 10.0));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *line));
    // Moving a point does not change the record's length, and the record is found at the same
    // offset.
    EXPECT_EQ(codes(readFile(file("lines.dat")), 12), stored);
    line->appendPoint(GeoPos(56.6, 10.1));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *line));
    // A fourth point makes the record longer, so the new one goes behind the old, which still has
    // the length for 3 points.
    const std::size_t second = 12 + lineRecord(odd).size();
    EXPECT_EQ(codes(readFile(file("lines.dat")), second), stored);
    std::string errors;
    ASSERT_TRUE(FastPlotDB::cleanMap(map, errors, true, nullptr));
    // After the forced cleaning the line is again the first record, so its codes are read at 12.
    EXPECT_EQ(codes(readFile(file("lines.dat")), 12), stored);

    // A pen the navigator chooses is written as chosen; the fill stays.
    FastLineAttributeUpdate update;
    // Just the pen is set in the update: Dash is stored as 1 and Thick as 2, while fill 99
    // remains.
    update.lineAttributes = UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Thick, ColorRGBA(0, 0, 255, 127));
    ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(map, 1, update));
    EXPECT_EQ(codes(readFile(file("lines.dat")), 12), (std::vector<std::int32_t>{1, 2, 99}));
    // Fetched again because the copy held so far still carries the former pen.
    line = FastPlotDB::getFastLine(map, 1);
    line->setPointPos(1, GeoPos(56.52, 10.0));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *line));
    EXPECT_EQ(codes(readFile(file("lines.dat")), 12), (std::vector<std::int32_t>{1, 2, 99}));
}
