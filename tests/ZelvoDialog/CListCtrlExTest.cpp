/*
 * Exercises a sortable list through its own calls and through simulated mouse input on its header,
 * then reads back row order, sort state, arrow images and drawn pixels. The sort state is a column
 * and a direction, with column -1 for unsorted; clicks move it through a cycle, the registry
 * stores it, and sorting applies it to rows and arrows. A new list starts on column 0 ascending
 * but leaves its rows alone until something sorts them. The drawing tests compare grabbed header
 * images, so they depend on equal sizes and matching text positions.
 */
#include "ZelvoDialog/CListCtrlEx.h"

#include "Registry/Registry.h"
#include "platform/dialogs/DialogResource.h"
#include "platform/dialogs/DialogUnits.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A shown list with two columns of 100 pixels. It is shown so that the header has its sections
// laid out before a test clicks or drags at positions computed from them.
struct SortableList : ::testing::Test {
    CListCtrlEx list;
    void SetUp() override {
        list.resize(400, 300);
        list.insertColumn(0, "Name", 100);
        list.insertColumn(1, "Value", 100);
        list.show();
    }
    // Appends rows and gives each the data 1000 plus its row at insertion. That number travels
    // with the row, so after a sort it still tells where the row came from.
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
    // Clicks the middle of a heading, well away from the dividers, where a press would start a
    // resize instead. The position is read at each call, so it follows changed column widths.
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
    // "a" was inserted third, as row 2, so the top row now carries 1000 + 2.
    EXPECT_EQ(list.getItemData(0), 1002);
    EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageAscending, CListCtrlEx::ImageNone}));
}

TEST_F(SortableList, HeaderClicksCycleAscendingDescendingUnsorted) {
    fill({{"9", "x"}, {"a", "y"}, {"A", "z"}, {"10", "w"}});
    // The list already stands on column 0, so a first click there would continue its cycle. Going
    // through column 1 makes the next click a change of column. It also orders the rows 10, 9, a,
    // A, so "A" ahead of "a" below comes from the comparison and not from the earlier order.
    clickHeader(1);
    EXPECT_EQ(list.sortColumn(), 1);
    clickHeader(0);  // another column: ascending
    // The cells compare as text, not as numbers: "10" comes before "9" because '1' is less than
    // '9'.
    EXPECT_EQ(column(0), (std::vector<std::string>{"10", "9", "A", "a"}));
    EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageAscending, CListCtrlEx::ImageNone}));
    clickHeader(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "A", "9", "10"}));
    EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageDescending, CListCtrlEx::ImageNone}));
    // The third click on the same column ends the sorting: the column becomes -1 and the direction
    // flag false, but the rows are not put back in insertion order.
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
    // Only the left button sorts; taken as a click on column 0, this would have changed the sort
    // column.
    clickHeader(0, Qt::RightButton);
    EXPECT_EQ(list.sortColumn(), 1);
    EXPECT_TRUE(list.sortAscending());
}

TEST_F(SortableList, SelectionStaysWithThePositions) {
    fill({{"c", ""}, {"b", ""}, {"a", ""}, {"d", ""}, {"e", ""}, {"f", ""}, {"g", ""}, {"h", ""}});
    // Selected out of order on purpose: the selection is reported in ascending row order, not in
    // the order of selecting.
    for (int row : {4, 1, 7}) list.setItemSelected(row, true);
    EXPECT_EQ(list.getSelectedItems(), (std::vector<int>{1, 4, 7}));
    list.sortItems();
    EXPECT_EQ(list.getSelectedItems(), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(list.getItemText(1, 0), "b");
}

TEST_F(SortableList, SettingsRoundTripAndAStoredColumnBeyondTheColumnsMeansUnsorted) {
    // The values stay in the registry after the test, so the test for negative columns uses a key
    // of its own.
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\Test List";
    list.setColumnWidthPx(0, 123);
    list.setColumnWidthPx(1, 45);
    fill({{"b", ""}, {"a", ""}});
    // Two clicks give column 1 descending, which differs from a new list's state in both parts, so
    // a reader that restored nothing would be noticed.
    clickHeader(1);
    clickHeader(1);
    list.writeSettingsToRegistry(key);
    std::string widths;
    ASSERT_TRUE(readRegistryString(key, "column width", widths));
    EXPECT_EQ(widths, "123,45");

    // Its columns start 10 pixels wide, so 123 and 45 can only come from the stored string.
    CListCtrlEx other;
    other.insertColumn(0, "Name", 10);
    other.insertColumn(1, "Value", 10);
    other.readSettingsFromRegistry(key);
    EXPECT_EQ(other.getColumnWidth(0), 123);
    EXPECT_EQ(other.getColumnWidth(1), 45);
    EXPECT_EQ(other.sortColumn(), 1);
    EXPECT_FALSE(other.sortAscending());

    writeRegistryInt(key, "sort column", 5);
    // The entries match the columns by position: 80 is used, "abc" gives width 0, and the third
    // entry has no column in this list.
    writeRegistryString(key, "column width", "80,abc,70000");
    CListCtrlEx third;
    third.insertColumn(0, "One", 10);
    third.insertColumn(1, "Two", 10);
    third.readSettingsFromRegistry(key);
    EXPECT_EQ(third.getColumnWidth(0), 80);
    EXPECT_EQ(third.getColumnWidth(1), 0);
    // Reading takes the stored column as it is, even though the list has just two; it is sorting
    // that finds it out of range and turns it into -1.
    EXPECT_EQ(third.sortColumn(), 5);
    third.sortItems();  // an empty list: only the arrows are refreshed
    EXPECT_EQ(third.sortColumn(), -1);
    EXPECT_EQ(third.headerImage(0), CListCtrlEx::ImageNone);
}

TEST_F(SortableList, AStoredNegativeSortColumnMeansUnsortedAndKeepsTheRows) {
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\Test List Negative";
    fill({{"b", "1"}, {"a", "2"}});
    // Both values must end as -1, so any negative number counts as unsorted, not just the one the
    // list itself uses.
    for (const int stored : {-1, -7}) {
        writeRegistryInt(key, "sort column", stored);
        list.readSettingsFromRegistry(key);
        list.sortItems();
        EXPECT_EQ(list.sortColumn(), -1) << stored;
        EXPECT_EQ(column(0), (std::vector<std::string>{"b", "a"})) << stored;
        EXPECT_EQ(images(), (std::vector<int>{CListCtrlEx::ImageNone, CListCtrlEx::ImageNone})) << stored;
    }
}

// Only a click sorts: a dragged divider resizes its column, a press on one header
// released on another is no click.
TEST_F(SortableList, DraggingADividerOrReleasingOnAnotherHeaderLeavesTheSortAlone) {
    fill({{"b", "2"}, {"a", "1"}, {"c", "3"}});
    list.sortItems();
    QHeaderView* header = list.header();
    QWidget* viewport = header->viewport();
    const int y = header->height() / 2;
    // The last pixel of section 0, close enough to its edge to grab the divider. Dragging it 40
    // pixels to the right turns the width of 100 into 140.
    const int divider = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(divider, y));
    QTest::mouseMove(viewport, QPoint(divider + 40, y));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(divider + 40, y));
    EXPECT_EQ(list.getColumnWidth(0), 140) << "the divider was dragged";
    EXPECT_EQ(list.sortColumn(), 0);
    EXPECT_TRUE(list.sortAscending());

    // Works out the centre at each call, because the drag has just moved the sections: column 1
    // now starts 40 pixels further right.
    const auto centre = [&](int c) { return QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, y); };
    // Counted as a click on the pressed heading this would select column 1, and on the released
    // one it would turn column 0 to descending. The checks below rule out both.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(1));
    QTest::mouseMove(viewport, centre(0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(list.sortColumn(), 0);
    EXPECT_TRUE(list.sortAscending());
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "b", "c"}));
    clickHeader(0);
    EXPECT_FALSE(list.sortAscending()) << "a click still sorts";
}

TEST(CListCtrlExWithoutSortHeaders, AHeaderClickSortsNothing) {
    CListCtrlEx list(nullptr, zelvo::platform::ControlStyle::NoSortHeader);
    list.resize(400, 300);
    list.insertColumn(0, "Name", 100);
    list.insertColumn(1, "Value", 100);
    list.show();
    for (const char* name : {"b", "a"}) list.insertItem(list.getItemCount(), name);
    QHeaderView* header = list.header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
    // Still the starting column; a sorting click would have made it 1. The rows also keep their
    // insertion order, since nothing here calls for a sort.
    EXPECT_EQ(list.sortColumn(), 0);
    EXPECT_EQ(list.getItemText(0, 0), "b");
    EXPECT_EQ(list.getItemText(1, 0), "a");
}

// The arrow stands right of the heading's text (the images are the only
// difference between the first column sorted and not).
TEST_F(SortableList, TheSortArrowStandsRightOfTheHeading) {
    // Leaves free room after the short heading, so an arrow placed at the column's far edge could
    // be told from one next to the text.
    list.setColumnWidthPx(0, 150);
    fill({{"b", "1"}, {"a", "2"}});
    list.sortItems();
    QHeaderView* header = list.header();
    const QImage sorted = header->grab().toImage();
    // Sorting by the other column takes the arrow away from column 0 while its text and width stay
    // the same.
    clickHeader(1);
    ASSERT_EQ(list.headerImage(0), CListCtrlEx::ImageNone);
    const QImage unsorted = header->grab().toImage();
    ASSERT_EQ(sorted.size(), unsorted.size());
    // Stops 4 pixels before the section's right edge, which keeps the divider out of the
    // comparison.
    const int end = header->sectionViewportPosition(0) + header->sectionSize(0) - 4;
    // Both extremes start where any find improves them: -1 lies left of every pixel, and end lies
    // right of every pixel scanned. If no text is found, -1 remains and the assertion after the
    // loop stops the test.
    int textRight = -1;
    int arrowLeft = end;
    int arrowPixels = 0;
    for (int x = 0; x < end; ++x)
        for (int y = 0; y < sorted.height(); ++y) {
            // Dark pixels are taken as text, and only in the image without the arrow, so the arrow
            // can't push the text's right end outwards. This relies on dark text on a light
            // header.
            if (qGray(unsorted.pixel(x, y)) < 100) textRight = std::max(textRight, x);
            if (sorted.pixel(x, y) != unsorted.pixel(x, y)) {
                arrowLeft = std::min(arrowLeft, x);
                ++arrowPixels;
            }
        }
    ASSERT_GE(textRight, 0) << "the heading is drawn";
    ASSERT_GT(arrowPixels, 5) << "the arrow is drawn";
    EXPECT_GT(arrowLeft, textRight);
    EXPECT_LT(arrowLeft, textRight + 20) << "right after the text";
}

namespace {

// Headings show whole whenever their column is wide enough for them: at the
// width a list sized to its contents gives, and wider, beside the sort arrow
// or not. The measure is the same heading drawn by a plain header of the same
// style and font, which shortens nothing.
void expectHeadingsWholeIn(const QFont& font) {
    // The accented headings are UTF-8, which is also how fromStdString reads them for the plain
    // header.
    const std::vector<std::string> headings = {"Target no.", "Track", "Track line", "Name", "Distance [nm]",
                                               "Course",     "CPA [nm]", "Línea de traza", "Nombre", "Velocidad [kn]"};
    CListCtrlEx list;
    list.setFont(font);
    for (std::size_t c = 0; c < headings.size(); ++c) list.insertColumn(static_cast<int>(c), headings[c]);
    // The list is empty, but sorting still sets the arrow. Column 0 is therefore tested beside an
    // arrow and the others without one, and the arrow is in place before the columns are sized.
    list.sortItems();
    list.autoSizeColumns();
    list.resize(1600, 200);
    list.show();

    QTreeWidget plain;
    plain.setFont(font);
    plain.setColumnCount(static_cast<int>(headings.size()));
    QStringList labels;
    for (const std::string& heading : headings) labels << QString::fromStdString(heading);
    plain.setHeaderLabels(labels);
    plain.header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    plain.header()->setTextElideMode(Qt::ElideNone);
    // Text is centred vertically, so the two headers need the same height for their pixel rows to
    // line up. A minimum can't shrink a taller header, hence the height assertion before the
    // images are compared.
    plain.header()->setMinimumHeight(list.header()->height());
    for (int c = 0; c < plain.columnCount(); ++c) plain.setColumnWidth(c, 300);
    // Ten columns of 300 pixels need 3000; the extra 50 keeps all of them in view, so the grabbed
    // reference holds every heading.
    plain.resize(300 * plain.columnCount() + 50, 200);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list) && QTest::qWaitForWindowExposed(&plain));
    ASSERT_EQ(plain.header()->height(), list.header()->height());
    const QImage reference = plain.header()->grab().toImage();

    const QFontMetricsF metrics(list.header()->font());
    const int inset = list.header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list.header());
    for (const int wider : {0, 80}) {
        // Each width is computed afresh from the size hint, so the second round is 80 pixels above
        // the hint and does not build on the first.
        for (int c = 0; c < list.getColumnCount(); ++c)
            list.setColumnWidthPx(c, list.header()->sectionSizeHint(c) + wider);
        const QImage drawn = list.header()->grab().toImage();
        for (int c = 0; c < list.getColumnCount(); ++c) {
            SCOPED_TRACE(headings[static_cast<std::size_t>(c)] + " in a column " + std::to_string(wider) +
                         " pixels wider than its heading needs");
            // The heading's pixels, from the section's left edge to just past its text.
            const int span = inset + static_cast<int>(std::ceil(metrics.horizontalAdvance(
                                         QString::fromStdString(headings[static_cast<std::size_t>(c)])))) + 1;
            // The compared strip has to end inside the section, or it would take in the divider or
            // the next heading.
            ASSERT_LT(span, list.header()->sectionSize(c) - 1);
            // The same heading starts at different places in the two images: column 2 begins at
            // 600 in the plain header, but after two narrower columns in the list. Each image
            // needs its own left edge.
            const int left = list.header()->sectionViewportPosition(c);
            const int referenceLeft = plain.header()->sectionViewportPosition(c);
            int differing = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < span; ++x) differing += drawn.pixel(left + x, y) != reference.pixel(referenceLeft + x, y);
            // Not one pixel may differ. The strip ends just past the text, so the arrow beside
            // heading 0 lies outside it.
            EXPECT_EQ(differing, 0);
        }
    }

    // A column narrower than its heading shortens it with an ellipsis and keeps
    // the sort arrow.
    list.setColumnWidthPx(0, list.header()->sectionSizeHint(0) / 2);
    const QImage narrow = list.header()->grab().toImage();
    // Column 0 starts at the left edge in both images, so no offsets are needed here. At half the
    // width the ellipsis and the arrow stand where the reference shows letters, which must show up
    // as clearly more than stray differences.
    int differing = 0;
    for (int y = 0; y < narrow.height(); ++y)
        for (int x = 0; x < list.header()->sectionSize(0) - 2; ++x) differing += narrow.pixel(x, y) != reference.pixel(x, y);
    EXPECT_GT(differing, 20);
}

} // namespace

// In the dialog font, and in it hinted fully, which lays a text out wider
// than the font measures it.
TEST(CListCtrlExHeadings, AHeadingShowsWholeWheneverItsColumnIsWideEnough) {
    QFont font = zelvo::platform::dialogFont("MS Sans Serif", 8);
    expectHeadingsWholeIn(font);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Covers just the second run, so a failure carrying this note comes from full hinting. A
    // failed assertion in the helper returns from the helper alone, so the second run takes place
    // even after a failure in the first.
    SCOPED_TRACE("hinted fully");
    expectHeadingsWholeIn(font);
}

TEST(CListCtrlExImages, TheArrowStripHasThreeImagesOnTheMaskColour) {
    // Three images of 9 x 9 side by side: up arrow at x 0 to 8, down arrow at 9 to 17, and an
    // empty one at 18 to 26. The middle columns are therefore 4 and 9 + 4 = 13.
    const QImage strip = CListCtrlEx::sortArrowStrip();
    EXPECT_EQ(strip.size(), QSize(27, 9));
    EXPECT_EQ(strip.pixelColor(4, 0), QColor(128, 128, 128));   // apex of the up arrow
    EXPECT_EQ(strip.pixelColor(4, 8), QColor(255, 255, 255));   // its base
    EXPECT_EQ(strip.pixelColor(13, 0), QColor(128, 128, 128));  // base of the down arrow
    // The third image is mask colour throughout, so a heading given it shows no arrow.
    for (int x = 18; x < 27; ++x)
        for (int y = 0; y < 9; ++y) ASSERT_EQ(strip.pixelColor(x, y), QColor(192, 192, 192));
}
