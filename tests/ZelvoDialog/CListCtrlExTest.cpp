#include "ZelvoDialog/CListCtrlEx.h"

#include "Registry/Registry.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct SortableList : ::testing::Test {
    CListCtrlEx list;
    void SetUp() override {
        list.resize(400, 300);
        list.insertColumn(0, "Name", 100);
        list.insertColumn(1, "Value", 100);
        list.show();
    }
    void fill(const std::vector<std::pair<std::string, std::string>>& rows) {
        for (const auto& [name, value] : rows) {
            const int row = list.insertItem(list.getItemCount(), name);
            list.setItemText(row, 1, value);
            list.setItemData(row, 1000 + row);
        }
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> texts;
        for (int r = 0; r < list.getItemCount(); ++r) texts.push_back(list.getItemText(r, c));
        return texts;
    }
    void clickHeader(int c, Qt::MouseButton button = Qt::LeftButton) {
        QHeaderView* header = list.header();
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), button, {}, at);
    }
    std::vector<int> images() const { return {list.headerImage(0), list.headerImage(1)}; }
};

} // namespace

TEST_F(SortableList, ANewListSortsByTheFirstColumnAscending) {
    fill({{"b", "1"}, {"c", "2"}, {"a", "3"}});
    list.sortItems();
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"3", "1", "2"}));  // rows move whole
    EXPECT_EQ(list.getItemData(0), 1002);
    EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageAscending, CListCtrlEx::ImageNone}));
}

TEST_F(SortableList, HeaderClicksCycleAscendingDescendingUnsorted) {
    fill({{"9", "x"}, {"a", "y"}, {"A", "z"}, {"10", "w"}});
    clickHeader(1);
    EXPECT_EQ(list.sortColumn(), 1);
    clickHeader(0);  // another column: ascending
    EXPECT_EQ(column(0), (std::vector<std::string>{"10", "9", "A", "a"}));
    EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageAscending, CListCtrlEx::ImageNone}));
    clickHeader(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "A", "9", "10"}));
    EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageDescending, CListCtrlEx::ImageNone}));
    clickHeader(0);
    EXPECT_EQ(list.sortColumn(), -1);
    EXPECT_FALSE(list.sortAscending());
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "A", "9", "10"}));  // left as they were
    EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageNone, CListCtrlEx::ImageNone}));
    clickHeader(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"10", "9", "A", "a"}));
    clickHeader(0);  // descending, then another column starts ascending
    clickHeader(1);
    EXPECT_EQ(list.sortColumn(), 1);
    EXPECT_TRUE(list.sortAscending());
    EXPECT_EQ(column(1), (std::vector<std::string>{"w", "x", "y", "z"}));
    clickHeader(0, Qt::RightButton);
    EXPECT_EQ(list.sortColumn(), 1);
    EXPECT_TRUE(list.sortAscending());
}

TEST_F(SortableList, SelectionStaysWithThePositions) {
    fill({{"c", ""}, {"b", ""}, {"a", ""}, {"d", ""}, {"e", ""}, {"f", ""}, {"g", ""}, {"h", ""}});
    for (int row : {4, 1, 7}) list.setItemSelected(row, true);
    EXPECT_EQ(list.getSelectedItems(), (std::vector<int>{1, 4, 7}));
    list.sortItems();
    EXPECT_EQ(list.getSelectedItems(), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(list.getItemText(1, 0), "b");
}

TEST_F(SortableList, SettingsRoundTripAndAStoredColumnBeyondTheColumnsMeansUnsorted) {
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\Test List";
    list.setColumnWidthPx(0, 123);
    list.setColumnWidthPx(1, 45);
    fill({{"b", ""}, {"a", ""}});
    clickHeader(1);
    clickHeader(1);
    list.writeSettingsToRegistry(key);
    std::string widths;
    ASSERT_TRUE(readRegistryString(key, "column width", widths));
    EXPECT_EQ(widths, "123,45");

    CListCtrlEx other;
    other.insertColumn(0, "Name", 10);
    other.insertColumn(1, "Value", 10);
    other.readSettingsFromRegistry(key);
    EXPECT_EQ(other.getColumnWidth(0), 123);
    EXPECT_EQ(other.getColumnWidth(1), 45);
    EXPECT_EQ(other.sortColumn(), 1);
    EXPECT_FALSE(other.sortAscending());

    writeRegistryInt(key, "sort column", 5);
    writeRegistryString(key, "column width", "80,abc,70000");
    CListCtrlEx third;
    third.insertColumn(0, "One", 10);
    third.insertColumn(1, "Two", 10);
    third.readSettingsFromRegistry(key);
    EXPECT_EQ(third.getColumnWidth(0), 80);
    EXPECT_EQ(third.getColumnWidth(1), 0);
    EXPECT_EQ(third.sortColumn(), 5);
    third.sortItems();  // an empty list: only the arrows are refreshed
    EXPECT_EQ(third.sortColumn(), -1);
    EXPECT_EQ(third.headerImage(0), CListCtrlEx::ImageNone);
}

TEST_F(SortableList, AStoredNegativeSortColumnMeansUnsortedAndKeepsTheRows) {
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\Test List Negative";
    fill({{"b", "1"}, {"a", "2"}});
    for (const int stored : {-1, -7}) {
        writeRegistryInt(key, "sort column", stored);
        list.readSettingsFromRegistry(key);
        list.sortItems();
        EXPECT_EQ(list.sortColumn(), -1) << stored;
        EXPECT_EQ(column(0), (std::vector<std::string>{"b", "a"})) << stored;
        EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageNone, CListCtrlEx::ImageNone})) << stored;
    }
}

TEST(CListCtrlExImages, TheArrowStripHasThreeImagesOnTheMaskColour) {
    const QImage strip = CListCtrlEx::sortArrowStrip();
    EXPECT_EQ(strip.size(), QSize(27, 9));
    EXPECT_EQ(strip.pixelColor(4, 0), QColor(128, 128, 128));   // apex of the up arrow
    EXPECT_EQ(strip.pixelColor(4, 8), QColor(255, 255, 255));   // its base
    EXPECT_EQ(strip.pixelColor(13, 0), QColor(128, 128, 128));  // base of the down arrow
    for (int x = 18; x < 27; ++x)
        for (int y = 0; y < 9; ++y) ASSERT_EQ(strip.pixelColor(x, y), QColor(192, 192, 192));
}
