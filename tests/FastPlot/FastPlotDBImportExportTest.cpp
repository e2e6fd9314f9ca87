// Map folders in and out of the store, the text export of a map's points and the
// map-details text.
#include "FastPlot/FastPlotDB.h"
#include "FastPlotTestSupport.h"
#include "support/HostileFiles.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// Exercises copying whole map folders into and out of the store with importMap and exportMap, and
// two texts made from a map: the semicolon-separated point export and the details report. Each
// test starts from a restarted store with a new map "A", and compares copied files byte for byte
// and the point export character for character. Refusals show in a false return and, where a test
// looks further, in the log, an untouched output name and no new folder. The sizes used below
// build on a 12-byte file header followed by the records.
class FastPlotDBImportExport : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        a = FastPlotDB::createNewMap("A", 0);
    }
    std::string file(const std::string& map, const char* name) const { return (base / map / name).string(); }
    void addPoints(const std::string& map, int count) {
        for (int i = 0; i < count; ++i) {
            FastPoint p = makePoint(56 + i * 0.01, 10);
            p.attributes.symbolActive = true;
            ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
        }
    }

    fs::path base;
    std::string a;
};

std::string textOf(const fs::path& path) {
    const auto bytes = readFile(path.string());
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(FastPlotDBImportExport, ImportTakesTheFilesOfAFolderUnderAFreeName) {
    addPoints(a, 2);
    const fs::path source = zelvo::test::freshDir("import") / "Fangst";
    fs::create_directories(source);
    // Only points.dat is brought along, which is enough to count as a map; the import supplies the
    // other three files as 12 bytes, a header without records.
    fs::copy_file(file(a, "points.dat"), source / "points.dat");

    std::string name;
    ASSERT_TRUE(FastPlotDB::importMap(source.string(), "Fangst", name));
    EXPECT_EQ(name, "Fangst");
    ASSERT_TRUE(FastPlotDB::mapExists(name));
    EXPECT_EQ(readFile(file(name, "points.dat")), readFile(file(a, "points.dat")));
    for (const char* empty : {"lines.dat", "notes.dat", "raster.dat"}) EXPECT_EQ(readFile(file(name, empty)).size(), 12u);

    // The closing slash on the source must make no difference, and as "Fangst" is now taken the
    // copy gets a suffix. Point ids start at 0, so id 1 is the second of the two points.
    ASSERT_TRUE(FastPlotDB::importMap(source.string() + "/", "Fangst", name));
    EXPECT_EQ(name, "Fangst-1");
    EXPECT_TRUE(FastPlotDB::getFastPoint(name, 1));
}

TEST_F(FastPlotDBImportExport, ImportRefusesWhatIsNoMapFolder) {
    const fs::path empty = zelvo::test::freshDir("import") / "Tom";
    fs::create_directories(empty);
    const fs::path other = zelvo::test::freshDir("import") / "Andet";
    fs::create_directories(other);
    writeFile((other / "readme.txt").string(), {'h', 'i'});
    const auto maps = FastPlotDB::getMapNames(-1);
    for (const fs::path& folder : {empty, other, fs::path("/no/such/folder")}) {
        startLogCapture();
        // Preset so that a write to the output argument on a failed import would show.
        std::string name = "unchanged";
        EXPECT_FALSE(FastPlotDB::importMap(folder.string(), "Ny", name));
        EXPECT_EQ(name, "unchanged");
        EXPECT_NE(readLogFile().find("error, this is not a FastPlot map: " + folder.string()), std::string::npos);
    }
    EXPECT_EQ(FastPlotDB::getMapNames(-1), maps);
}

TEST_F(FastPlotDBImportExport, ImportAndExportReportACopyThatFailed) {
    addPoints(a, 30);
    const fs::path source = zelvo::test::freshDir("import") / "Stor";
    fs::create_directories(source);
    fs::copy_file(file(a, "points.dat"), source / "points.dat");
    const fs::path destination = zelvo::test::freshDir("export");
    // 30 points make 12 + 30 * 129 = 3882 bytes, so neither copy of points.dat fits within 2000.
    // The limit comes after the source is prepared, or that copy would fail first.
    ScopedFileSizeLimit full(2000);
    std::string name;
    EXPECT_FALSE(FastPlotDB::importMap(source.string(), "Stor", name));
    EXPECT_FALSE(FastPlotDB::exportMap(a, destination.string() + "/", name));
}

// A map folder holding a file larger than any map's is refused before a map is
// made: nothing of it is left. The test's own file-size bound makes an import
// without the bound fail early.
TEST_F(FastPlotDBImportExport, ImportRefusesAFileLargerThanAnyMapHasAndMakesNothing) {
    addPoints(a, 2);
    const fs::path source = zelvo::test::freshDir("import") / "Stor";
    fs::create_directories(source);
    fs::copy_file(file(a, "points.dat"), source / "points.dat");
    zelvo::test::makeSparseFile(source / "lines.dat", FastPlotDB::MaxMapFileBytes + 1);
    const auto maps = FastPlotDB::getMapNames(-1);
    startLogCapture();
    std::string name = "unchanged";
    {
        const ScopedFileSizeLimit limit(64u * 1024 * 1024);
        EXPECT_FALSE(FastPlotDB::importMap(source.string(), "Stor", name));
    }
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(FastPlotDB::getMapNames(-1), maps);
    EXPECT_FALSE(fs::exists(base / "Stor"));
    EXPECT_NE(readLogFile().find("error, the map file " + (source / "lines.dat").string() + " is larger than " +
                                 std::to_string(FastPlotDB::MaxMapFileBytes) + " bytes, the map is not imported"),
              std::string::npos);
}

// The copies of an imported map may take no more than half the room left on
// the store's disk.
TEST_F(FastPlotDBImportExport, ImportLeavesRoomOnTheStoresDisk) {
    const zelvo::test::SmallDisk disk(8u * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    addPoints(a, 2);
    const fs::path source = zelvo::test::freshDir("import") / "Stor";
    fs::create_directories(source);
    fs::copy_file(file(a, "points.dat"), source / "points.dat");
    // 5 MiB would fit on the 8 MiB disk but is more than half of it, so the share, not a full
    // disk, causes the refusal. points.dat adds only 12 + 2 * 129 = 270 bytes, so the picture has
    // to be counted as well.
    writeFile((source / "picture.png").string(), std::vector<std::uint8_t>(5u * 1024 * 1024, 7));
    // The source had to be copied out of the old store folder before this point. The store is
    // released before its path changes, so that getInstance() opens it on the small disk.
    FastPlotDB::release();
    setFastPlotPath((disk.folder() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    startLogCapture();
    std::string name = "unchanged";
    EXPECT_FALSE(FastPlotDB::importMap(source.string(), "Stor", name));
    EXPECT_FALSE(fs::exists(disk.folder() / "Plot" / "Stor"));
    EXPECT_NE(readLogFile().find(" bytes an import may take on the disk, the map is not imported: " + source.string()),
              std::string::npos);
    // Lets go of the store while the disk still exists; disk is destroyed when the test returns.
    FastPlotDB::release();
}

TEST_F(FastPlotDBImportExport, MapDetailsOfAFileLargerThanAnyMapsListItsFirstRecords) {
    addPoints(a, 3);
    // Zeros read as records of no points: millions of them.
    const std::uintmax_t size = 100u * 1024 * 1024;
    // Growing the file keeps its 12-byte header and fills the rest with zeros. At 84 bytes for a
    // record without points, (104857600 - 12) / 84 gives about 1.25 million records, more than the
    // report lists.
    fs::resize_file(file(a, "lines.dat"), size);
    std::ostringstream out;
    ASSERT_TRUE(FastPlotDB::getMapDetailsText(a, out));
    const std::string text = out.str();
    EXPECT_LT(text.size(), 16u * 1024 * 1024);
    const std::int64_t listed = FastPlotDB::MaxReportedRecords;
    const std::int64_t rest = static_cast<std::int64_t>(size) - 12 - listed * 84;
    EXPECT_NE(text.find("... only the first " + std::to_string(listed) + " records are listed; the last " +
                        std::to_string(rest) + " bytes of the file are not\n\nPoints info:"),
              std::string::npos);
    // The points file is listed whole.
    EXPECT_NE(text.find("point id, lat, lon\n0, 56, 10, \n1, 56.01, 10, \n2, 56.02, 10, \n\nNotes info:"),
              std::string::npos);
}

TEST_F(FastPlotDBImportExport, ExportCopiesTheMapFolderUnderAFreeName) {
    addPoints(a, 3);
    const fs::path destination = zelvo::test::freshDir("export");
    std::string first, second;
    ASSERT_TRUE(FastPlotDB::exportMap(a, destination.string() + "/", first));
    ASSERT_TRUE(FastPlotDB::exportMap(a, destination.string(), second));
    EXPECT_EQ(first, "A");
    EXPECT_EQ(second, "A-1");
    for (const auto& entry : fs::directory_iterator(base / a)) {
        const std::string fileName = entry.path().filename().string();
        EXPECT_EQ(readFile((destination / "A" / fileName).string()), readFile(entry.path().string())) << fileName;
        EXPECT_EQ(readFile((destination / "A-1" / fileName).string()), readFile(entry.path().string())) << fileName;
    }

    // The destination folder has to exist already: the export fails instead of creating it.
    const fs::path missing = destination / "findes ikke";
    std::string name = "unchanged";
    EXPECT_FALSE(FastPlotDB::exportMap(a, missing.string() + "/", name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(FastPlotDBImportExport, TextExportWritesOneRowPerLivePoint) {
    FastNote note(-1, "Se \"kortet\"; dybde 4 m");
    // The note goes in first because adding it supplies the id that the buoy refers to.
    ASSERT_TRUE(FastPlotDB::addFastNote(a, note));
    FastPoint buoy = makePoint(55.5, 10.25);
    buoy.attributes.symbol = 66;
    buoy.setText("Bøje; rød");
    buoy.attributes.noteId = note.getId();
    ASSERT_TRUE(FastPlotDB::addFastPoint(a, buoy));
    FastPoint gone = makePoint(56, 11);
    ASSERT_TRUE(FastPlotDB::addFastPoint(a, gone));
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(a, gone.getId()));
    FastPoint south = makePoint(-12.5, -70.125);
    south.setText("plain");
    ASSERT_TRUE(FastPlotDB::addFastPoint(a, south));

    const fs::path out = zelvo::test::freshDir("text") / "punkter.txt";
    std::ostringstream errors;
    ASSERT_TRUE(FastPlotDB::exportToText(a, out.string(), errors));
    EXPECT_EQ(errors.str(), "");
    // Positions are degrees, minutes and thousandths of a minute: 70.125 is 70 degrees and 0.125 *
    // 60 = 7.5 minutes, hence 070°07'500 W. A field holding a semicolon or a quote is quoted, with
    // inner quotes doubled, while "plain" and the empty note stay bare. The 65 is the symbol the
    // point has from makePoint(), and the deleted point gets no row.
    EXPECT_EQ(textOf(out), "position;type;text;note\n"
                           "55°30'000 N 010°15'000 E;66;\"Bøje; rød\";\"Se \"\"kortet\"\"; dybde 4 m\"\n"
                           "12°30'000 S 070°07'500 W;65;plain;\n");
}

TEST_F(FastPlotDBImportExport, TextExportFailuresReachTheErrorStream) {
    const std::string unwritable = (zelvo::test::freshDir("text") / "no" / "such.txt").string();
    std::ostringstream errors;
    EXPECT_FALSE(FastPlotDB::exportToText(a, unwritable, errors));
    EXPECT_EQ(errors.str(), "error, could not create and open file: " + unwritable + "\n");

    fs::remove(file(a, "points.dat"));
    const fs::path out = zelvo::test::freshDir("text") / "punkter.txt";
    // Emptied so that the exact comparison below sees the second message alone.
    errors.str("");
    EXPECT_FALSE(FastPlotDB::exportToText(a, out.string(), errors));
    EXPECT_EQ(errors.str(), "error, could not open file: " + file(a, "points.dat") + "\n");
}

TEST_F(FastPlotDBImportExport, MapDetailsListEveryRecord) {
    FastLine gone = makeLine({{56, 10}, {57, 11}});
    ASSERT_TRUE(FastPlotDB::addFastLine(a, gone));
    ASSERT_TRUE(FastPlotDB::deleteFastLine(a, gone.getId()));
    FastLine line = makeLine({{55.25, 9.5}, {55.75, 9.25}, {55.5, 9.125}});
    ASSERT_TRUE(FastPlotDB::addFastLine(a, line));
    FastPoint deleted = makePoint(56.5, 10.5);
    ASSERT_TRUE(FastPlotDB::addFastPoint(a, deleted));
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(a, deleted.getId()));
    FastPoint kept = makePoint(-33.125, 151.2);
    ASSERT_TRUE(FastPlotDB::addFastPoint(a, kept));

    std::ostringstream out;
    ASSERT_TRUE(FastPlotDB::getMapDetailsText(a, out));
    // Deleted records are still in the file and are listed with id -1, and needsCleaning is 1
    // after a deletion. Line ids start at 1 and nextAvail holds the last one given out, 2; point
    // ids start at 0 and nextAvail is one past the last, also 2. N, W, S and E are the extremes of
    // a line's points, here 55.75, 9.125, 55.25 and 9.5.
    EXPECT_EQ(out.str(), "Map details for \"A\"\n"
                         "\nLine info:\n\n"
                         "Header information:\nversion: 1\nnextAvail: 2\nneedsCleaning: 1\n\n"
                         "line id, number of points, N, W, S, E\n"
                         "-1, 2, 57, 10, 56, 11\n"
                         "2, 3, 55.75, 9.125, 55.25, 9.5\n"
                         "\nPoints info:\n\n"
                         "Header information:\nversion: 1\nnextAvail: 2\nneedsCleaning: 1\n\n"
                         "point id, lat, lon\n"
                         "-1, 56.5, 10.5, \n"
                         "1, -33.125, 151.2, \n"
                         "\nNotes info:\n\nNOT IMPLEMENTED YET!\n\n");
}

TEST_F(FastPlotDBImportExport, AMissingLinesFileFailsItsReportOnly) {
    fs::remove(file(a, "lines.dat"));
    std::ostringstream out;
    // The combined report returns false but still goes on to the points after the lines part has
    // failed; the points report on its own succeeds without lines.dat.
    EXPECT_FALSE(FastPlotDB::getMapDetailsText(a, out));
    EXPECT_NE(out.str().find("\nLine info:\n\nerror, could not open file: " + file(a, "lines.dat") +
                             "\n\nPoints info:\n\nHeader information:"),
              std::string::npos);
    std::ostringstream points;
    EXPECT_TRUE(FastPlotDB::getDetailedPointsReport(a, points));
}
