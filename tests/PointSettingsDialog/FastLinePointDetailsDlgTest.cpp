// The line point details: rows per point, the area in the chosen unit, the copied
// table, pasted positions and the chart marks of selected rows.
#include "PointSettingsDialog/FastLinePointDetailsDlg.h"
#include "PointSettingsTestSupport.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotTestSupport.h"
#include "FastPlot/FreshStore.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/StringUtility.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/ListViewControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace pointsettings_test;
using namespace zelvo::platform;
using ::testing::ElementsAre;

namespace {

// Stands in for the chart's marks. The fixture holds it as a NiceMock, because the tests about the
// table do not care about marks; the last test uses a strict one.
class MockMarks : public LinePointMarks {
public:
    MOCK_METHOD(void, clearSelectionMarks, (), (override));
    MOCK_METHOD(void, addSelectionMarks, (const std::vector<GeoPos>&), (override));
};

// Stores a line of the given kind in the map and returns its id. The id is read after the line has
// been added, as it is the key with which the dialog and the tests find the stored line.
std::int32_t storeLine(const std::string& map, std::int32_t type, const std::vector<std::pair<double, double>>& points) {
    FastLine line;
    line.setLineType(type);
    for (const auto& [lat, lon] : points) line.appendPoint(GeoPos(lat, lon));
    EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
    return line.getId();
}

ListViewControl& listOf(Dialog& dialog) { return *dialog.itemAs<ListViewControl>(FastLinePointDetailsDlg::IDC_LIST); }

// Reads one column from top to bottom, so a whole column can be compared with a list of expected
// texts.
std::vector<std::string> column(Dialog& dialog, int c) {
    std::vector<std::string> cells;
    ListViewControl& list = listOf(dialog);
    for (int row = 0; row < list.getItemCount(); ++row) cells.push_back(list.getItemText(row, c));
    return cells;
}

// Finds the entry by its item data, because a unit's number need not be its place in the list. The
// selection is set from code, so the change is then reported to the dialog by hand, as a user's
// choice would be.
void chooseUnit(Dialog& dialog, int unit) {
    QWidget* units = dialog.item(FastLinePointDetailsDlg::IDC_UNIT);
    for (int i = 0; i < lists::count(units); ++i)
        if (lists::itemData(units, i) == unit) lists::setCurSel(units, i);
    dialog.sendCommand(FastLinePointDetailsDlg::IDC_UNIT, Notify::SelChange);
}

class FastLinePointDetailsDlgTest : public ::testing::Test {
protected:
    // The store is restarted before the map is created in it. The area unit is set to 4, with
    // which distances are shown in nautical miles; the expected texts of the track test depend on
    // it.
    void SetUp() override {
        fastplot_test::restartStore();
        map = FastPlotDB::createNewMap("Linjer", 0);
        KernalSettings::getInstance()->setAreaUnit(4);
    }
    std::string map;
    ::testing::NiceMock<MockMarks> marks;
};

} // namespace

TEST(FastLinePointPasteTest, DegreesAndMinutesAndLinesWithoutTwoNumbers) {
    // The digits after the point are minutes and hundredths of minutes, not a fraction of a
    // degree: 55.3030 is 55° 30.30', so 55 + 30.30 / 60 = 55.505. The sign covers the minutes too:
    // -8.1500 is -(8 + 15 / 60) = -8.25.
    EXPECT_NEAR(FastLinePointDetailsDlg::degreesOfDegreeMinutes(55.3030), 55.505, 1e-9);
    EXPECT_NEAR(FastLinePointDetailsDlg::degreesOfDegreeMinutes(-8.1500), -8.25, 1e-9);
    // Blank or tab may separate the two numbers, and a trailing carriage return, as left by
    // splitting Windows text at line feeds, does no harm. Heading lines, a single number, an empty
    // line and a latitude beyond 90 are turned down.
    const struct {
        const char* text;
        bool ok;
        double lat, lon;
    } cases[] = {{"55.3030 8.1500", true, 55.505, 8.25},   {"55.3030\t-8.1500\r", true, 55.505, -8.25},
                 {"Latitude\tLongitude", false, 0, 0},    {"55.3030", false, 0, 0},
                 {"", false, 0, 0},                       {"95.0000 8.0", false, 0, 0}};
    for (const auto& c : cases) {
        GeoPos position;
        EXPECT_EQ(FastLinePointDetailsDlg::parsePastedPosition(c.text, position), c.ok) << c.text;
        // For a refused line only the result counts; nothing is expected of the position.
        if (!c.ok) continue;
        EXPECT_NEAR(position.getLat(), c.lat, 1e-9) << c.text;
        EXPECT_NEAR(position.getLon(), c.lon, 1e-9) << c.text;
    }
}

TEST_F(FastLinePointDetailsDlgTest, ATrackShowsLegsAndTheDistanceRun) {
    // The points lie on one meridian at 0, 1 and 3 minutes north of 55°. A minute of latitude is
    // about one nautical mile, so the legs are 1 and 2 miles.
    const std::int32_t id = storeLine(map, 1, {{55.0, 10.0}, {55.0 + 1.0 / 60.0, 10.0}, {55.0 + 3.0 / 60.0, 10.0}});
    // The second argument is the index of the point that was picked, here the middle one; its row
    // is expected to be selected when the dialog opens.
    FastLinePointDetailsDlg dialog(id, 1, map, &marks);
    runDialog(dialog, [&] {
        ListViewControl& list = listOf(dialog);
        ASSERT_EQ(list.getColumnCount(), 8);
        EXPECT_EQ(list.columnHeading(3), LanguageManager::getStr("str_FASTLINEPOINTDETAILSDLG_COL_DEPTH"));
        // Column 6 is the leg from this point to the next, so the last row has none. Column 7 is
        // the distance run up to this point, so the first row is empty and the last shows 1.0 +
        // 2.0 = 3.0.
        EXPECT_EQ(column(dialog, 6), (std::vector<std::string>{"1.0", "2.0", ""}));
        EXPECT_EQ(column(dialog, 7), (std::vector<std::string>{"", "1.0", "3.0"}));
        // Both legs run due north. The expected text comes from formatBearing, so the test does
        // not fix how a bearing is written.
        EXPECT_EQ(column(dialog, 5), (std::vector<std::string>{formatBearing(0.0, 1), formatBearing(0.0, 1), ""}));
        EXPECT_EQ(column(dialog, 3), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
        EXPECT_EQ(dialog.itemText(FastLinePointDetailsDlg::IDC_POINTS), "3");
        EXPECT_EQ(dialog.itemText(FastLinePointDetailsDlg::IDC_KIND),
                  LanguageManager::getStr("str_USERPOLYLINEINFODLG_LINETYPE_TRACK"));
        EXPECT_TRUE(list.isItemSelected(1));  // the picked point
        // Metres for the distances.
        chooseUnit(dialog, 0);
        // The choice is written to the settings at once, without waiting for OK.
        EXPECT_EQ(KernalSettings::getInstance()->getAreaUnit(), 0);
        // The first leg of one nautical mile is now about 1852 m. The bounds leave a few metres
        // for the earth model and the rounding of the text.
        const double metres = std::atof(column(dialog, 6)[0].c_str());
        EXPECT_GT(metres, 1845.0);
        EXPECT_LT(metres, 1860.0);
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST_F(FastLinePointDetailsDlgTest, ColumnsFollowTheKindAndALonePointHasNoLeg) {
    // The column count depends on the line type; type 1, the track, has the most, as it also shows
    // the distance run.
    const struct {
        std::int32_t type;
        int columns;
    } cases[] = {{0, 6}, {1, 8}, {2, 7}, {3, 7}, {4, 6}};
    for (const auto& c : cases) {
        const std::int32_t id = storeLine(map, c.type, {{56.0, 9.0}});
        FastLinePointDetailsDlg dialog(id, -1, map, &marks);
        runDialog(dialog, [&] {
            ListViewControl& list = listOf(dialog);
            EXPECT_EQ(list.getColumnCount(), c.columns) << c.type;
            ASSERT_EQ(list.getItemCount(), 1);
            // With a single point there is no next one to measure to, so the last three columns
            // are empty: columns 3 to 5 for type 0, 5 to 7 for type 1.
            for (int k = c.columns - 3; k < c.columns; ++k) EXPECT_EQ(list.getItemText(0, k), "") << c.type;
            dialog.sendCommand(IDCANCEL, Notify::Clicked);
        });
    }
    // The new map holds only the few lines stored above, so id 999 does not exist. The dialog must
    // still open, with placeholders and an empty list.
    FastLinePointDetailsDlg missing(999, -1, map, &marks);
    runDialog(missing, [&] {
        EXPECT_EQ(missing.itemText(FastLinePointDetailsDlg::IDC_KIND), "unknown");
        EXPECT_EQ(missing.itemText(FastLinePointDetailsDlg::IDC_POINTS), "-");
        EXPECT_EQ(missing.itemText(FastLinePointDetailsDlg::IDC_AREA), "-");
        EXPECT_EQ(listOf(missing).getItemCount(), 0);
        // The first line break is also the end of the text, so the table consists of one line.
        EXPECT_EQ(missing.tableText().find("\r\n"), missing.tableText().size() - 2);  // the header line only
        missing.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST_F(FastLinePointDetailsDlgTest, TheAreaFollowsTheUnitAndAStrangeStoredUnitMeansSquareMetres) {
    // About one kilometre a side.
    const std::int32_t id = storeLine(map, 0, {{56.0, 9.0}, {56.009, 9.0}, {56.009, 9.0162}, {56.0, 9.0162}});
    // One square kilometre in three units: about 1,000,000 in square metres for unit 0, about 1 in
    // square kilometres for unit 3, and 1 / 1.852² = 0.29 in square nautical miles for unit 4.
    const struct {
        int unit;
        double minimum, maximum;
    } cases[] = {{0, 0.95e6, 1.05e6}, {3, 0.95, 1.05}, {4, 0.27, 0.31}};
    for (const auto& c : cases) {
        // Set before the dialog is built, so this covers the unit taken from the settings, not one
        // chosen in the list.
        KernalSettings::getInstance()->setAreaUnit(c.unit);
        FastLinePointDetailsDlg dialog(id, -1, map, &marks);
        runDialog(dialog, [&] {
            const double area = std::atof(dialog.itemText(FastLinePointDetailsDlg::IDC_AREA).c_str());
            EXPECT_GT(area, c.minimum) << c.unit;
            EXPECT_LT(area, c.maximum) << c.unit;
            dialog.sendCommand(IDCANCEL, Notify::Clicked);
        });
    }
    // No entry of the list carries 9, so nothing is selected there. The area is then given in
    // square metres, while lengths stay in nautical miles: 1000 / 1852 is 0.54, shown as 0.5.
    KernalSettings::getInstance()->setAreaUnit(9);
    FastLinePointDetailsDlg dialog(id, -1, map, &marks);
    runDialog(dialog, [&] {
        EXPECT_EQ(lists::curSel(dialog.item(FastLinePointDetailsDlg::IDC_UNIT)), -1);
        EXPECT_GT(std::atof(dialog.itemText(FastLinePointDetailsDlg::IDC_AREA).c_str()), 0.95e6);
        EXPECT_EQ(column(dialog, 4)[0], "0.5");  // 1000 m north in nautical miles
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST_F(FastLinePointDetailsDlgTest, CopyPutsTheTableOnTheClipboardAndCtrlShiftAppendsPastedPoints) {
    const std::int32_t id = storeLine(map, 0, {{55.0, 10.0}, {55.5, 10.5}});
    FastLinePointDetailsDlg dialog(id, -1, map, &marks);
    runDialog(dialog, [&] {
        // The keyboard state is asked through a replaceable function, so the test can hold down
        // Ctrl without real keys. Ctrl alone copies; with Shift as well, the same button pastes.
        dialog.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
        dialog.sendCommand(FastLinePointDetailsDlg::IDC_COPY, Notify::Clicked);
        const std::string copied = getClipboardText();
        ListViewControl& list = listOf(dialog);
        // Builds the expected table from the list itself. Each cell is followed by a tab, the last
        // of a row included, and each row ends with a carriage return and line feed.
        std::string expected;
        for (int c = 0; c < list.getColumnCount(); ++c) expected += list.columnHeading(c) + "\t";
        expected += "\r\n";
        for (int row = 0; row < 2; ++row) {
            for (int c = 0; c < list.getColumnCount(); ++c) expected += list.getItemText(row, c) + "\t";
            expected += "\r\n";
        }
        EXPECT_EQ(copied, expected);
        // The text before the first tab is the first heading, which pins latitude as the first
        // column.
        EXPECT_EQ(copied.substr(0, copied.find('\t')), LanguageManager::getStr("str_FASTLINEPOINTDETAILSDLG_COL_LAT"));

        // Two of the four lines hold a position. The heading and the noise are skipped without
        // stopping the paste, so the two stored points become four.
        copyTextToClipboard("Latitude Longitude\n55.3030 8.1500\nnoise\n-10.0600 -20.3000\n");
        dialog.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier); };
        dialog.sendCommand(FastLinePointDetailsDlg::IDC_COPY, Notify::Clicked);
        EXPECT_EQ(list.getItemCount(), 4);
        EXPECT_EQ(dialog.itemText(FastLinePointDetailsDlg::IDC_POINTS), "4");
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // Read back from the store after Cancel: the paste was saved when the button was pressed, and
    // Cancel does not take it back.
    const std::unique_ptr<FastLine> stored = FastPlotDB::getFastLine(map, id);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->getNumberOfPoints(), 4);
    // Degrees and minutes again: 55.3030 gives 55.505 and 8.1500 gives 8.25; for the second line
    // -10.0600 gives -10.1 and -20.3000 gives -20.5. The pasted points follow the old ones in
    // clipboard order.
    EXPECT_NEAR(stored->getPointPos(2).getLat(), 55.505, 1e-9);
    EXPECT_NEAR(stored->getPointPos(2).getLon(), 8.25, 1e-9);
    EXPECT_NEAR(stored->getPointPos(3).getLat(), -10.1, 1e-9);
    EXPECT_NEAR(stored->getPointPos(3).getLon(), -20.5, 1e-9);
}

// The list is read when the dialog opens; the points are pasted onto the line as
// it is stored when the button is pressed.
TEST_F(FastLinePointDetailsDlgTest, PastedPointsGoOntoTheLineAsItIsStoredNow) {
    const std::int32_t id = storeLine(map, 0, {{55.0, 10.0}, {55.5, 10.5}});
    FastLinePointDetailsDlg dialog(id, -1, map, &marks);
    runDialog(dialog, [&] {
        // Moves the second point in the store while the dialog is open and its list still shows
        // the old place, as an edit from elsewhere would.
        std::unique_ptr<FastLine> moved = FastPlotDB::getFastLine(map, id);
        moved->setPointPos(1, GeoPos(55.6, 10.6));
        ASSERT_TRUE(FastPlotDB::updateFastLine(map, *moved));
        copyTextToClipboard("56.0000 11.0000\n");
        dialog.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier); };
        dialog.sendCommand(FastLinePointDetailsDlg::IDC_COPY, Notify::Clicked);
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    const std::unique_ptr<FastLine> stored = FastPlotDB::getFastLine(map, id);
    ASSERT_EQ(stored->getNumberOfPoints(), 3);
    // 55.6 proves that the paste kept the move. Had the dialog saved the line it read on opening,
    // this would be 55.5 again.
    EXPECT_NEAR(stored->getPointPos(1).getLat(), 55.6, 1e-9);
    EXPECT_NEAR(stored->getPointPos(2).getLat(), 56.0, 1e-9);
}

TEST_F(FastLinePointDetailsDlgTest, APasteTheStoreRefusesIsReportedAndNotShownAsStored) {
    const std::int32_t id = storeLine(map, 0, {{55.0, 10.0}, {55.5, 10.5}});
    // Has an OK ready for the one message that the failed save brings up.
    ScriptedMessageBoxes boxes({IDOK});
    FastLinePointDetailsDlg dialog(id, -1, map, &marks);
    runDialog(dialog, [&] {
        copyTextToClipboard("56.0000 11.0000\n56.1000 11.1000\n");
        dialog.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier); };
        {
            // The longer line does not fit on the disk.
            const std::uint64_t size = std::filesystem::file_size(FastPlotDB::getLinesFilePath(map));
            // Files may not grow beyond the present size of the lines file, so the save of the
            // longer line fails. The limit ends with the block, before the results are checked.
            fastplot_test::ScopedFileSizeLimit full(size);
            dialog.sendCommand(FastLinePointDetailsDlg::IDC_COPY, Notify::Clicked);
        }
        // The rows and the point count must show what is stored, not the four points the paste
        // would have given.
        EXPECT_EQ(listOf(dialog).getItemCount(), 2);
        EXPECT_EQ(dialog.itemText(FastLinePointDetailsDlg::IDC_POINTS), "2");
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_KERNAL_STORE_FAILED"));
    // The failed write has not damaged the stored line, which can still be read with its two
    // points.
    EXPECT_EQ(FastPlotDB::getFastLine(map, id)->getNumberOfPoints(), 2);
}

TEST_F(FastLinePointDetailsDlgTest, SelectedRowsAreMarkedOnTheChart) {
    const std::int32_t id = storeLine(map, 0, {{55.0, 10.0}, {55.5, 10.5}, {56.0, 11.0}});
    ::testing::StrictMock<MockMarks> strict;
    // Overwritten by each call, so it ends up with the positions from the last one.
    std::vector<GeoPos> marked;
    // A lower bound only: old marks have to be cleared more than once while the dialog is in use,
    // but the exact number is left open.
    EXPECT_CALL(strict, clearSelectionMarks()).Times(::testing::AtLeast(2));
    // WillRepeatedly also accepts no call at all; the size check at the end is what catches marks
    // that were not set.
    EXPECT_CALL(strict, addSelectionMarks(::testing::_)).WillRepeatedly([&marked](const std::vector<GeoPos>& p) { marked = p; });
    FastLinePointDetailsDlg dialog(id, -1, map, &strict);
    runDialog(dialog, [&] {
        ListViewControl& list = listOf(dialog);
        // The rows are selected from code, so the change is reported to the dialog with a command
        // afterwards, when both rows are selected.
        list.setItemSelected(0, true);
        list.setItemSelected(2, true);
        dialog.sendCommand(FastLinePointDetailsDlg::IDC_LIST, Notify::SelChange);
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // Only the selected rows 0 and 2 are marked, in row order; the point between them is left out.
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_NEAR(marked[0].getLat(), 55.0, 1e-9);
    EXPECT_NEAR(marked[1].getLat(), 56.0, 1e-9);
}
