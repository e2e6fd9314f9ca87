// Texts in the map files: earlier programs stored them in Windows-1252, this one
// writes UTF-8. The foreign bytes are put into the files by hand at their places
// in the record layouts.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "Utility/Windows1252.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fastplot_test;

namespace stored_texts_test {

constexpr std::size_t kHeader = 12;
constexpr std::size_t kPoint = 129;
constexpr std::size_t kPointText = 52;

std::vector<std::uint8_t> headerBytes(std::int32_t nextAvail) {
    std::vector<std::uint8_t> bytes(kHeader, 0);
    bytes[0] = 1;
    std::memcpy(bytes.data() + 4, &nextAvail, 4);
    return bytes;
}

// A point record with the text field's bytes as given (zero-padded).
std::vector<std::uint8_t> pointWithText(std::int32_t id, const std::string& field) {
    FastPoint point = makePoint(56.0 + id, 10.0);
    point.setId(id);
    point.attributes.textActive = true;
    std::vector<std::uint8_t> record(kPoint);
    point.encode(record.data());
    std::memset(record.data() + kPointText, 0, 33);
    std::memcpy(record.data() + kPointText, field.data(), field.size());
    return record;
}

std::string textField(const std::vector<std::uint8_t>& file, int index) {
    const std::uint8_t* field = file.data() + kHeader + static_cast<std::size_t>(index) * kPoint + kPointText;
    return record::getText(field, 33);
}

} // namespace stored_texts_test

using namespace stored_texts_test;

TEST(StoredTexts, TextsOfEarlierProgramsReadAsWindows1252AndNewOnesAreWrittenInUtf8) {
    const std::filesystem::path base = restartStore();
    const std::string map = FastPlotDB::createNewMap("Gammel", 0);
    const std::string folder = (base / map).string() + "/";
    // Thirty-two characters of Windows-1252: more than thirty-two bytes in UTF-8.
    const std::string longOld = "\xC6r\xF8sk\xF8" "bing havn, \xF8stre mole v 12";
    ASSERT_EQ(longOld.size(), 32u);
    const std::string longNew = windows1252ToUtf8(longOld);
    ASSERT_GT(longNew.size(), 32u);

    std::vector<std::uint8_t> points = headerBytes(3);
    for (const auto& record : {pointWithText(0, "B\xF8je"), pointWithText(1, longOld), pointWithText(2, "B\xC3\xB8je")})
        points.insert(points.end(), record.begin(), record.end());
    writeFile(folder + "points.dat", points);

    std::vector<std::uint8_t> notes = headerBytes(1);
    std::vector<std::uint8_t> note(260, 0);
    std::memcpy(note.data() + 4, "\xC5legr\xE6s", 7);
    notes.insert(notes.end(), note.begin(), note.end());
    writeFile(folder + "notes.dat", notes);

    const std::string description = "Havn ved \xC5rhus";
    std::vector<std::uint8_t> described(4, 0);
    described[0] = static_cast<std::uint8_t>(description.size());
    described.insert(described.end(), description.begin(), description.end());
    writeFile(folder + "description.dat", described);

    // A waypoint name of the route map in bytes 24..39 of its line point.
    const std::string routeMap = FastPlotDB::routeMapName;
    FastLine route = makeLine({{56.0, 10.0}, {56.1, 10.1}});
    route.setLineType(LINE_TYPE_ROUTE);
    ASSERT_TRUE(FastPlotDB::addFastLine(routeMap, route));
    std::vector<std::uint8_t> lines = readFile(FastPlotDB::getLinesFilePath(routeMap));
    std::memcpy(lines.data() + kHeader + 84 + 24, "N\xE6s\0\0\0", 6);
    writeFile(FastPlotDB::getLinesFilePath(routeMap), lines);

    const auto expectTexts = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::string expected[] = {"B\xC3\xB8je", longNew, "B\xC3\xB8je"};
        for (std::int32_t id = 0; id < 3; ++id) {
            const std::unique_ptr<FastPoint> point = FastPlotDB::getFastPoint(map, id);
            ASSERT_TRUE(point) << id;
            EXPECT_EQ(point->getText(), expected[id]) << id;
        }
        std::string text;
        ASSERT_TRUE(FastPlotDB::getNote(map, 0, text));
        EXPECT_EQ(text, "\xC3\x85legr\xC3\xA6s");
        ASSERT_TRUE(FastPlotDB::getMapDescription(map, text));
        EXPECT_EQ(text, "Havn ved \xC3\x85rhus");
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(routeMap, route.getId());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->getPointName(0), "N\xC3\xA6s");
    };
    reopenStore();
    expectTexts("read by a store started afresh");

    // A cleaning copies every record: texts that fit are now written in UTF-8,
    // the one that would lose characters keeps its bytes.
    std::string errors;
    ASSERT_TRUE(FastPlotDB::cleanMap(map, errors, true, nullptr));
    const std::vector<std::uint8_t> cleaned = readFile(folder + "points.dat");
    EXPECT_EQ(textField(cleaned, 0), "B\xC3\xB8je");
    EXPECT_EQ(textField(cleaned, 1), longOld);
    EXPECT_EQ(textField(cleaned, 2), "B\xC3\xB8je");
    reopenStore();
    expectTexts("after a cleaning");

    // A text the navigator gives is written in UTF-8, cut before the character
    // that would not fit.
    std::unique_ptr<FastPoint> point = FastPlotDB::getFastPoint(map, 1);
    ASSERT_TRUE(point);
    const std::string first31 = "\xC3\x86" + std::string(29, 'a');
    point->setText(first31 + "\xC3\xB8x");
    ASSERT_TRUE(FastPlotDB::updateFastPoint(map, *point));
    const std::string written = textField(readFile(folder + "points.dat"), 1);
    EXPECT_TRUE(isValidUtf8(written));
    EXPECT_EQ(written, first31);
    reopenStore();
    EXPECT_EQ(FastPlotDB::getFastPoint(map, 1)->getText(), written);
}
