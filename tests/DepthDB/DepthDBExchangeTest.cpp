/*
 * Checks how soundings leave the depth database for other files and come in from them. Most tests
 * lay down a depth file first, start the database on it, run an export or import and then read the
 * resulting file back record by record. The type byte carries the main rule: export writes records
 * of type 0 and marks the copies as type 4, while import keeps the types it finds and leaves out
 * type 2. Since a copy is thus never exported again, soundings passed around do not multiply
 * through further exports.
 */
#include "DepthDB/DepthDB.h"

#include "DepthDBFixture.h"
#include "Exceptions/LogFileTestSupport.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Utility/TimeStamp.h"
#include "support/HostileFiles.h"

#include <limits>

using namespace depthtest;

namespace {

// The type is set after construction because the constructor used here takes only position and
// depth.
DepthRecord typed(double lat, double lon, double depth, int type) {
    DepthRecord r(lat, lon, depth);
    r.type = static_cast<std::uint8_t>(type);
    return r;
}

} // namespace

// Of the four records only the first passes: types 1 and 4 are left out, and the last has type 0
// but is deleted. That leaves the 4-byte version and one record of 28 bytes.
TEST_F(DepthDBFixture, ExportWritesValidUserSoundingsAsExported) {
    const DepthRecord user = typed(55.1, 11.1, 10.0, 0);
    writeDepthFile(dat(), 2,
                   {user, typed(55.2, 11.2, 11.0, 1), typed(55.3, 11.3, 12.0, 4), typed(55.4, 11.4, DeletedDepth, 0)});
    DepthDB* db = DepthDB::getInstance();
    const fs::path target = folder / "out.pdt";
    ASSERT_TRUE(db->exportDepths(target.string(), "Exporting", nullptr));
    EXPECT_EQ(fs::file_size(target), 4u + 28);
    std::int32_t version = 0;
    const auto records = readDepthFile(target, &version);
    EXPECT_EQ(version, 2);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, 4);
    EXPECT_EQ(records[0].latitude, user.latitude);
    // The scramble bytes must come through unchanged, so they are compared as raw memory; only the
    // type differs between the record and its copy.
    EXPECT_EQ(std::memcmp(records[0].scramble, user.scramble, 3), 0);
    EXPECT_EQ(readDepthFile(dat())[0].type, 0) << "the database keeps its records as they are";
    EXPECT_EQ(progress.titles.back(), "Exporting");
    EXPECT_EQ(progress.lastPositions.back(), 100);
}

// The sounding at latitude 57 lies north of the box and is left out; the other two keep the order
// they have in the file.
TEST_F(DepthDBFixture, ExportOfAnAreaWritesOnlyTheSoundingsInside) {
    writeDepthFile(dat(), 2, {typed(55.1, 11.1, 10.0, 0), typed(57.0, 11.1, 20.0, 0), typed(55.2, 11.2, 30.0, 0)});
    DepthDB* db = DepthDB::getInstance();
    const GeoPosPolygon area = box(55.0, 11.0, 55.5, 11.5);
    const fs::path target = folder / "area.pdt";
    ASSERT_TRUE(db->exportDepths(target.string(), "t", &area));
    const auto records = readDepthFile(target);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].depth, 10.0);
    EXPECT_EQ(records[1].depth, 30.0);

    // An area without soundings is still a success: the earlier export is replaced by a file that
    // holds just the 4-byte version.
    const GeoPosPolygon empty = box(10.0, 10.0, 11.0, 11.0);
    ASSERT_TRUE(db->exportDepths(target.string(), "t", &empty));
    EXPECT_EQ(fs::file_size(target), 4u);
    EXPECT_FALSE(db->exportDepths((folder / "no-such-folder" / "x.pdt").string(), "t", nullptr));
}

// Writing an export over the file it reads from would destroy the records, so such targets must be
// recognised before anything is opened for writing.
TEST_F(DepthDBFixture, ExportIntoTheDatabasesOwnFilesIsRefused) {
    writeDepthFile(dat(), 2, {typed(55.1, 11.1, 10.0, 0), typed(55.2, 11.2, 11.0, 1), typed(55.3, 11.3, 12.0, 0)});
    DepthDB* db = DepthDB::getInstance();
    // A change drops the cached index: its name is free until the database closes.
    ASSERT_TRUE(db->addDepth(DepthRecord(55.4, 11.4, 13.0)));
    ASSERT_FALSE(fs::exists(qtc()));
    const fs::path link = folder / "link.dat";
    fs::create_hard_link(dat(), link);
    const auto before = fileBytes(dat());
    // Comparing path strings is not enough here: the second path reaches the depth file through a
    // folder that does not exist, the third names an index file that is absent at the moment, and
    // the hard link is the same file under an unrelated name.
    for (const fs::path& target : {dat(), folder / "missing" / ".." / "depths.dat", qtc(), link}) {
        EXPECT_FALSE(db->exportDepths(target.string(), "t", nullptr)) << target;
        EXPECT_EQ(fileBytes(dat()), before) << target;
        EXPECT_FALSE(fs::exists(qtc())) << target;
        EXPECT_EQ(indexedCount(), 4) << target;
    }
    // The records are still where the index says they are.
    DepthRecord last;
    // The fourth record starts at 4 + 3 * 28 = 88. Had a refused export shifted or shortened the
    // file, the offset kept in the index would miss it.
    ASSERT_TRUE(db->getDepthDBData(last, 4 + 3 * 28));
    EXPECT_EQ(last.depth, 13.0);
    ASSERT_TRUE(db->exportDepths((folder / "elsewhere.pdt").string(), "t", nullptr));
    // Four records are stored, but the one of type 1 is not exported, so three arrive.
    EXPECT_EQ(readDepthFile(folder / "elsewhere.pdt").size(), 3u);
}

// The 250 records alternate between types 0 and 4 and are all taken; the ten of type 2 behind them
// are not, so the file ends at 4 + 250 * 28 bytes.
TEST_F(DepthDBFixture, ImportAppendsAllButChartSoundingsInBatches) {
    DepthDB* db = DepthDB::getInstance();
    std::vector<DepthRecord> records;
    for (int i = 0; i < 250; ++i) records.push_back(typed(55.0 + i * 0.001, 11.0, 10.0 + i, i % 2 ? 4 : 0));
    for (int i = 0; i < 10; ++i) records.push_back(typed(56.0, 12.0, 5.0, 2));
    const fs::path source = folder / "in.pdt";
    writeDepthFile(source, 2, records);
    ASSERT_TRUE(fs::exists(qtc()));
    ASSERT_TRUE(db->importDepths(source.string(), "Importing"));
    EXPECT_EQ(fs::file_size(dat()), 4u + 250 * 28);
    // The cached index described the database before the import, so it has to go once records are
    // appended.
    EXPECT_FALSE(fs::exists(qtc()));
    EXPECT_EQ(indexedCount(), 250);
    const auto stored = readDepthFile(dat());
    EXPECT_EQ(stored[1].type, 4) << "imported records keep their type";
    // The last accepted record has i = 249 and so depth 10 + 249 = 259, which shows that the order
    // was kept up to the end.
    EXPECT_EQ(stored[249].depth, 259.0);
    EXPECT_FALSE(db->importDepths((folder / "missing.pdt").string(), "t"));
}

// A depth file the navigator picks that is no regular file is refused at once,
// with a log line, and the database stays as it was.
TEST_F(DepthDBFixture, ImportOfWhatIsNoRegularFileIsRefusedAtOnce) {
    writeDepthFile(dat(), 2, {typed(55.1, 11.1, 10.0, 0)});
    DepthDB* db = DepthDB::getInstance();
    const auto before = fileBytes(dat());
    const zelvo::test::FifoWithLateWriter fifo(folder / "pipe.pdt");
    // Opening a pipe for reading can block until a writer appears, and /dev/zero never reaches an
    // end. The link shows that the check follows links to what they point at.
    const fs::path sources[] = {fifo.path(), "/dev/zero", zelvo::test::linkToDevZero(folder / "zero.pdt")};
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source);
        // A new capture for each source keeps the log line of an earlier one from satisfying the
        // search below.
        zelvo::test::startLogCapture();
        EXPECT_FALSE(db->importDepths(source.string(), "t"));
        EXPECT_NE(zelvo::test::readLogFile().find("error, the depth file " + source.string() +
                                                  " is not a regular file, nothing is imported"),
                  std::string::npos);
        EXPECT_EQ(fileBytes(dat()), before);
    }
    // The pipe must not even have been opened for a waiting read, otherwise the import would have
    // hung until the late writer came.
    EXPECT_FALSE(fifo.readerWaited());
}

TEST_F(DepthDBFixture, ImportOfAVersion1FileGivesUserSoundings) {
    DepthDB* db = DepthDB::getInstance();
    const fs::path source = folder / "old.pdt";
    // The five trailing bytes are less than a record and must not turn into a third sounding.
    writeDepthFile(source, 1, {typed(55.1, 11.1, 10.0, 0), typed(55.2, 11.2, 20.0, 0)}, 5);
    ASSERT_TRUE(db->importDepths(source.string(), "t"));
    const auto stored = readDepthFile(dat());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].type, 0);
    EXPECT_EQ(stored[1].depth, 20.0);
}

// Three of the eight records survive. Longitude 180.0 is still in range while -180.5 is not, and a
// deleted record is stored although it is not indexed, hence three stored but two counted.
TEST_F(DepthDBFixture, ImportLeavesOutRecordsWithoutAUsablePositionOrDepth) {
    DepthDB* db = DepthDB::getInstance();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const fs::path source = folder / "bad.pdt";
    writeDepthFile(source, 2,
                   {typed(55.1, 11.1, 10.0, 0), typed(nan, 11.1, 10.0, 0), typed(91.0, 11.1, 10.0, 0),
                    typed(55.1, -180.5, 10.0, 0), typed(55.1, 11.1, inf, 0), typed(55.1, 11.1, nan, 4),
                    typed(-89.95, 180.0, 20.0, 4), typed(55.3, 11.3, DeletedDepth, 0)});
    ASSERT_TRUE(db->importDepths(source.string(), "t"));
    const auto stored = readDepthFile(dat());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].depth, 10.0);
    EXPECT_EQ(stored[1].latitude, -89.95);
    EXPECT_EQ(stored[2].depth, DeletedDepth) << "a deleted record arrives deleted";
    EXPECT_EQ(indexedCount(), 2);
    // The sums run up to the root, so a single NaN position let through would spoil them for the
    // whole tree, and adding further soundings could not repair it.
    EXPECT_TRUE(std::isfinite(DepthDB::getQTreeRoot()->stats.sums.latitude));
}

// The import adds copies of both soundings as type 4, which makes four. The second export again
// finds just the two originals of type 0.
TEST_F(DepthDBFixture, ImportingAnExportDoublesTheSoundingsButCopiesAreNotExportedAgain) {
    writeDepthFile(dat(), 2, {typed(55.1, 11.1, 10.0, 0), typed(55.2, 11.2, 20.0, 0)});
    DepthDB* db = DepthDB::getInstance();
    const fs::path exported = folder / "e.pdt";
    ASSERT_TRUE(db->exportDepths(exported.string(), "t", nullptr));
    ASSERT_TRUE(db->importDepths(exported.string(), "t"));
    EXPECT_EQ(indexedCount(), 4);
    // With one bin per side the whole rectangle is a single bin, so its count is the number of
    // soundings found.
    auto grid = db->createDepthCell(1, rectOf(55, 11, 56, 12));
    EXPECT_EQ(grid->getBin(0).count, 4);
    ASSERT_TRUE(db->exportDepths(exported.string(), "t", nullptr));
    EXPECT_EQ(readDepthFile(exported).size(), 2u);
    // Importing the database's own file reads only what was there before.
    ASSERT_TRUE(db->importDepths(dat().string(), "t"));
    EXPECT_EQ(indexedCount(), 8);
}

TEST_F(DepthDBFixture, CommonExportNameFolderAndTheImportThatIsNotAvailable) {
    // The year counts from 1900 and the month from 1, so 124, 3 and 5 give 20240305. The
    // installation number is padded to five digits.
    TimeStamp date;
    date.year = 124;
    date.month = 3;
    date.day = 5;
    EXPECT_EQ(DepthDB::commonDepthDBFileName(42, date), "CommonDB-SN00042-20240305.dat");

    // The number is stored before the database starts and must reappear in the name of the
    // exported file.
    writeRegistryDword(ProductRegistryKey, "installation number", 42);
    writeDepthFile(dat(), 2, {typed(55.1, 11.1, 10.0, 0)});
    DepthDB* db = DepthDB::getInstance();
    const fs::path common = zelvo::test::freshDir("common");
    ASSERT_TRUE(db->exportCommonDepthDB(common.string()));
    const fs::path written = common / DepthDB::commonDepthDBFileName(42, TimeStamp());
    ASSERT_TRUE(fs::exists(written)) << written;
    EXPECT_EQ(fs::file_size(written), 4u + 28);
    EXPECT_EQ(progress.titles.back(), "Exporting the common depth database");
    // An export into an absent folder fails and does not create the folder.
    EXPECT_FALSE(db->exportCommonDepthDB((common / "absent").string()));
    EXPECT_FALSE(fs::exists(common / "absent"));

    // Boxes shown earlier are dropped, so the count below covers this call alone.
    boxes.clear();
    EXPECT_FALSE(db->importCommonDepthDB());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ikke implementeret endnu!");
    EXPECT_EQ(boxes.boxes()[0].caption, "information");
    EXPECT_EQ(readDepthFile(dat()).size(), 1u);
}
