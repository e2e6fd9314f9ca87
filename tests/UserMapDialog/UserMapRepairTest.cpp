// The Repair command of the user-map manager on point files damaged inside their
// records, written here byte by byte from the record layout, and what a store
// started afresh reads back afterwards.
#include "UserMapDialog/UserMapDialog.h"
#include "UserMapDialog/UserMapListCtrl.h"
#include "UserMapTestSupport.h"

#include "FastPlot/FastPlotDB.h"
#include "FastPlot/RecordImages.h"
#include "platform/MessageBox.h"
#include "support/ByteImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

using namespace usermap_test;
using namespace zelvo::platform;

namespace repair_test {

constexpr std::size_t kHeader = 12;
constexpr std::size_t kRecord = 129;
constexpr int kPoints = 20;

using zelvo::test::get;
using zelvo::test::put;

double latitudeOf(int id) { return 56.0 + id * 0.01; }
double longitudeOf(int id) { return 10.0 + id * 0.02; }

// One points.dat record: a symbol point, or a point that shows only its depth
// (most of its bytes zero).
std::vector<std::uint8_t> pointRecord(int id, bool depthOnly) {
    std::vector<std::uint8_t> r(kRecord, 0);
    const KeyBytes key{static_cast<std::uint8_t>(17 * id + 3), static_cast<std::uint8_t>(101 - id), 0x5A};
    double lat = latitudeOf(id);
    double lon = longitudeOf(id);
    scramblePosition(lat, lon, key);
    put<std::int32_t>(r, 0, id);
    put(r, 4, lat);
    put(r, 12, lon);
    // Time stamp image: hour, minute, second, day, month, year - 1900 at 4..9.
    const std::uint8_t stamp[] = {12, 30, 15, 24, 6, 99};
    std::memcpy(r.data() + 28 + 4, stamp, sizeof stamp);
    r[40] = depthOnly ? 0 : 1;
    r[42] = 65;
    const std::uint8_t red[] = {255, 0, 0, 200};
    for (std::size_t colour : {43u, 97u, 114u}) std::memcpy(r.data() + colour + 4, red, 4);
    put<std::int32_t>(r, 85, 1);
    put<std::int32_t>(r, 89, 1);
    put<std::int32_t>(r, 93, 1);
    r[105] = depthOnly ? 1 : 0;
    put(r, 106, depthOnly ? 3.5 + id : 0.0);
    put<std::int32_t>(r, 122, -1);
    std::memcpy(r.data() + 126, key.data(), 3);
    return r;
}

std::vector<std::uint8_t> pointsFile(bool depthOnly) {
    std::vector<std::uint8_t> file(kHeader, 0);
    put<std::int32_t>(file, 0, 1);
    put<std::int32_t>(file, 4, kPoints);
    for (int id = 0; id < kPoints; ++id) {
        const std::vector<std::uint8_t> r = pointRecord(id, depthOnly);
        file.insert(file.end(), r.begin(), r.end());
    }
    return file;
}

std::size_t recordAt(int index) { return kHeader + static_cast<std::size_t>(index) * kRecord; }

std::vector<std::uint8_t> storedBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
}

} // namespace repair_test

using namespace repair_test;

TEST(UserMapRepair, RepairDropsOnlyTheDamagedRecordAndKeepsEveryWholeOne) {
    struct Damage {
        const char* what;
        std::vector<int> damaged; // the records the damage reaches
        std::function<void(std::vector<std::uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"a stored month of 13", {5}, [](auto& f) { f[recordAt(5) + 28 + 8] = 13; }},
        {"a latitude that is no number", {9},
         [](auto& f) { put(f, recordAt(9) + 4, std::numeric_limits<double>::quiet_NaN()); }},
        {"an hour of 24 and a second of 60", {0},
         [](auto& f) {
             f[recordAt(0) + 28 + 4] = 24;
             f[recordAt(0) + 28 + 6] = 60;
         }},
        {"a record overwritten by 0xFF", {3},
         [](auto& f) { std::fill(f.begin() + recordAt(3), f.begin() + recordAt(4), 0xFF); }},
        // What an append cut short by an earlier program leaves inside the file:
        // the records written after it are no longer on the grid.
        {"a record cut short in the middle", {7},
         [](auto& f) { f.erase(f.begin() + recordAt(7) + 60, f.begin() + recordAt(8)); }},
        {"a record cut short at the end", {kPoints - 1}, [](auto& f) { f.resize(recordAt(kPoints - 1) + 100); }},
        // Bytes put into a record behind its position: what the grid reads there
        // still looks sound, but its key bytes are others and its position with them.
        {"7 bytes put into a record", {5},
         [](auto& f) { f.insert(f.begin() + recordAt(5) + 50, 7, std::uint8_t{0xEE}); }},
        // A run of bytes taken out from the end of one record into the next.
        {"a run taken out across two records", {9, 10},
         [](auto& f) { f.erase(f.begin() + recordAt(9) + 100, f.begin() + recordAt(10) + 10); }},
    };
    for (const bool depthOnly : {false, true}) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(damage.what) + (depthOnly ? ", depth points" : ", symbol points"));
            freshStoreWithFolders();
            const std::string map = FastPlotDB::createNewMap("Skadet", 0);
            const std::string path = FastPlotDB::getPointsFilePath(map);
            std::vector<std::uint8_t> bytes = pointsFile(depthOnly);
            damage.apply(bytes);
            writeBytes(path, bytes);

            ScriptedMessageBoxes boxes{IDYES};
            UserMapDialog dialog;
            runDialog(dialog, [&] {
                UserMapListCtrl& list = *dialog.list();
                for (int row = 0; row < list.getItemCount(); ++row)
                    list.setItemSelected(row, list.getItemText(row, UserMapListCtrl::ColName) == map);
                dialog.sendCommand(UserMapDialog::IDC_REPAIR, Notify::Clicked);
                dialog.endDialog(IDOK);
            });
            ASSERT_EQ(boxes.count(), 2u);
            EXPECT_NE(boxes.boxes()[1].text.find(map), std::string::npos) << boxes.boxes()[1].text;

            // The file read by hand: every whole record but the damaged one, in order.
            const auto isDamaged = [&](int id) {
                return std::find(damage.damaged.begin(), damage.damaged.end(), id) != damage.damaged.end();
            };
            std::vector<std::int32_t> expected;
            for (int id = 0; id < kPoints; ++id)
                if (!isDamaged(id)) expected.push_back(id);
            const std::vector<std::uint8_t> repaired = storedBytes(path);
            ASSERT_EQ(repaired.size(), kHeader + expected.size() * kRecord);
            EXPECT_EQ(get<std::int32_t>(repaired, 4), kPoints);
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(get<std::int32_t>(repaired, kHeader + i * kRecord), expected[i]) << i;

            // A store started afresh reads them where they were placed.
            FastPlotDB::release();
            FastPlotDB::getInstance();
            for (int id = 0; id < kPoints; ++id) {
                const std::unique_ptr<FastPoint> point = FastPlotDB::getFastPoint(map, id);
                if (isDamaged(id)) {
                    EXPECT_FALSE(point) << id;
                    continue;
                }
                ASSERT_TRUE(point) << id;
                EXPECT_DOUBLE_EQ(point->getLat(), latitudeOf(id)) << id;
                EXPECT_DOUBLE_EQ(point->getLon(), longitudeOf(id)) << id;
                EXPECT_EQ(point->attributes.depthActive, depthOnly) << id;
            }
        }
    }
}

TEST(UserMapRepair, ASoundFileIsLeftAsItWas) {
    freshStoreWithFolders();
    const std::string map = FastPlotDB::createNewMap("Hel", 0);
    const std::string path = FastPlotDB::getPointsFilePath(map);
    const std::vector<std::uint8_t> bytes = pointsFile(true);
    writeBytes(path, bytes);
    ScriptedMessageBoxes boxes{IDYES};
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        dialog.list()->setItemSelected(0, true);
        dialog.sendCommand(UserMapDialog::IDC_REPAIR, Notify::Clicked);
        dialog.endDialog(IDOK);
    });
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(storedBytes(path), bytes);
}
