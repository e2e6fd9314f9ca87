/*
 * Builds one dialog from an in-memory control table and checks how its list, combo, edit, check
 * box, up-down and list view controls behave. The fixture makes a fresh dialog and creates its
 * window before the body of a test runs, so no state passes from one test to the next. A test
 * looks its control up by id, drives it with program calls or with simulated keys and clicks, and
 * reads the result back. The two ways in are not equal: digit filtering and the length limit bind
 * typed or inserted text, while a program call may still set anything.
 */
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/ListViewControl.h"
#include "platform/dialogs/UpDownControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// The ids count up from 10 in the order written, so IDC_SORTED is 11 and IDC_NOTE is 22. Controls
// are looked up by these values, so they have to stay distinct within the dialog.
enum : int { IDC_LISTBOX = 10, IDC_SORTED, IDC_COMBOBOX, IDC_EDITCOMBO, IDC_MULTI, IDC_PASSWORD, IDC_DIGITS, IDC_UPPER,
             IDC_THREE, IDC_BUDDY, IDC_SPIN, IDC_VIEW, IDC_NOTE };

// A row holds id, kind, position, size, text and, where needed, style flags. The order of rows
// matters for the up-down: it follows the edit IDC_BUDDY directly and has AutoBuddy, and its test
// expects exactly that edit as the buddy. Keep the two rows together when adding controls.
DialogResource controlsTemplate() {
    DialogResource r;
    r.id = 600;
    r.cx = 300;
    r.cy = 200;
    r.controls = {
        {IDC_LISTBOX, ControlKind::ListBox, 0, 0, 60, 60, ""},
        {IDC_SORTED, ControlKind::ListBox, 60, 0, 60, 60, "", ControlStyle::Sort},
        {IDC_COMBOBOX, ControlKind::DropDownList, 120, 0, 60, 60, ""},
        {IDC_EDITCOMBO, ControlKind::ComboBox, 180, 0, 60, 60, ""},
        {IDC_MULTI, ControlKind::ListBox, 0, 60, 60, 60, "", ControlStyle::ExtendedSel},
        {IDC_PASSWORD, ControlKind::Edit, 60, 60, 60, 14, "", ControlStyle::Password},
        {IDC_DIGITS, ControlKind::Edit, 60, 80, 60, 14, "", ControlStyle::Number},
        {IDC_UPPER, ControlKind::Edit, 60, 100, 60, 14, "", ControlStyle::Uppercase},
        {IDC_THREE, ControlKind::ThreeState, 120, 60, 60, 10, "three"},
        {IDC_BUDDY, ControlKind::Edit, 120, 80, 40, 14, "5"},
        {IDC_SPIN, ControlKind::UpDown, 160, 80, 10, 14, "", ControlStyle::AutoBuddy | ControlStyle::SetBuddyInt},
        {IDC_VIEW, ControlKind::ListView, 0, 120, 200, 70, ""},
        {IDC_NOTE, ControlKind::Edit, 200, 120, 90, 70, "", ControlStyle::Multiline},
    };
    return r;
}

// A failed assertion in SetUp makes the test framework skip the test body, so the tests can use
// dlg.item() without first checking that the window exists.
struct DialogControls : ::testing::Test {
    Dialog dlg{controlsTemplate()};
    void SetUp() override { ASSERT_TRUE(dlg.create()); }
};

} // namespace

// The same steps run on a list box and on a drop-down list, because the list helpers take a plain
// widget and must give the same answers for both kinds.
TEST_F(DialogControls, ListsAddFindSelectAndKeepItemData) {
    for (int id : {IDC_LISTBOX, IDC_COMBOBOX}) {
        QWidget* list = dlg.item(id);
        EXPECT_EQ(lists::addString(list, "Alpha"), 0);
        EXPECT_EQ(lists::addString(list, "beta"), 1);
        EXPECT_EQ(lists::addString(list, "Alphabet"), 2);
        // Inserting at 0 moves the others down: the order is now zulu, Alpha, beta, Alphabet, and
        // the indices below count on it.
        EXPECT_EQ(lists::insertString(list, 0, "zulu"), 0);
        EXPECT_TRUE(lists::setItemData(list, 2, 1234));
        EXPECT_EQ(lists::itemData(list, 2), 1234);
        // An index past the end reads as 0, which a caller cannot tell from an item whose stored
        // data is 0.
        EXPECT_EQ(lists::itemData(list, 9), 0);
        EXPECT_EQ(lists::count(list), 4);
        // A start of -1 searches from the top. The text has to match only the beginning of an
        // item, in either case, so "ALPHA" finds Alpha at 1 and would also fit Alphabet at 3.
        EXPECT_EQ(lists::findString(list, -1, "ALPHA"), 1);
        EXPECT_EQ(lists::findString(list, 1, "alpha"), 3);    // search starts after the start item
        EXPECT_EQ(lists::findString(list, 3, "alpha"), 1);    // and wraps round
        // The exact search passes over Alpha at 1, although it is a prefix of the text looked for.
        EXPECT_EQ(lists::findStringExact(list, -1, "ALPHABET"), 3);
        EXPECT_EQ(lists::findString(list, -1, "x"), -1);
        EXPECT_EQ(lists::selectString(list, -1, "be"), 2);
        EXPECT_EQ(lists::curSel(list), 2);
        EXPECT_EQ(lists::itemText(list, 2), "beta");
        // A failed selection is not without effect: the earlier selection of item 2 is cleared as
        // well.
        EXPECT_FALSE(lists::setCurSel(list, 17));
        EXPECT_EQ(lists::curSel(list), -1);
        // The result is the number of items left, 3 of 4, not the deleted index; a bad index gives
        // -1.
        EXPECT_EQ(lists::deleteString(list, 0), 3);
        EXPECT_EQ(lists::deleteString(list, 5), -1);
        lists::resetContent(list);
        EXPECT_EQ(lists::count(list), 0);
    }
}

// Items equal but for case keep the order in which they were added: "ALPHA" comes last and lands
// behind "alpha", still ahead of "Bravo".
TEST_F(DialogControls, SortedListsInsertAtTheirPlaceIgnoringCase) {
    QWidget* list = dlg.item(IDC_SORTED);
    for (const char* text : {"delta", "Bravo", "alpha", "charlie", "ALPHA"}) lists::addString(list, text);
    std::vector<std::string> texts;
    for (int i = 0; i < lists::count(list); ++i) texts.push_back(lists::itemText(list, i));
    EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "ALPHA", "Bravo", "charlie", "delta"}));
    // insertString never sorts
    lists::insertString(list, 0, "zz");
    EXPECT_EQ(lists::itemText(list, 0), "zz");
}

TEST_F(DialogControls, DropDownListTextIsTheSelectedItemEditableComboTextIsItsEdit) {
    QWidget* combo = dlg.item(IDC_COMBOBOX);
    lists::addString(combo, "one");
    lists::addString(combo, "two");
    EXPECT_EQ(windowText(combo), "");
    lists::setCurSel(combo, 1);
    EXPECT_EQ(windowText(combo), "two");
    // Setting the text of a drop-down list selects the item with that text, ignoring case, so
    // "ONE" picks item 0. A text that no item has is refused.
    EXPECT_TRUE(setWindowText(combo, "ONE"));
    EXPECT_EQ(lists::curSel(combo), 0);
    EXPECT_FALSE(setWindowText(combo, "three"));
    QWidget* edit = dlg.item(IDC_EDITCOMBO);
    lists::addString(edit, "one");
    EXPECT_TRUE(setWindowText(edit, "free text"));
    EXPECT_EQ(windowText(edit), "free text");
}

// The items are selected in the order 7, 1, 4, so the expected 1, 4, 7 shows that the result
// follows the list and not the order of selection.
TEST_F(DialogControls, MultiSelectionListReportsSelectedIndicesAscending) {
    QWidget* list = dlg.item(IDC_MULTI);
    for (int i = 0; i < 8; ++i) lists::addString(list, "item " + std::to_string(i));
    lists::setSel(list, 7, true);
    lists::setSel(list, 1, true);
    lists::setSel(list, 4, true);
    EXPECT_EQ(lists::selectedIndices(list), (std::vector<int>{1, 4, 7}));
    // Index -1 addresses all the items at once.
    lists::setSel(list, -1, false);
    EXPECT_TRUE(lists::selectedIndices(list).empty());
}

TEST_F(DialogControls, PasswordEditMasksWithStarsAndKeepsThePlainText) {
    auto* edit = dlg.itemAs<QLineEdit>(IDC_PASSWORD);
    QTest::keyClicks(edit, "s3cr");
    EXPECT_EQ(windowText(edit), "s3cr");
    EXPECT_EQ(edit->displayText(), QStringLiteral("****"));
}

TEST_F(DialogControls, NumberEditTakesOnlyDigitsFromTheKeyboardUppercaseEditConverts) {
    auto* digits = dlg.itemAs<QLineEdit>(IDC_DIGITS);
    QTest::keyClicks(digits, "1a2-.3");
    EXPECT_EQ(windowText(digits), "123");
    setWindowText(digits, "-4.5");  // a program (or a paste) may still put anything there
    EXPECT_EQ(windowText(digits), "-4.5");
    auto* upper = dlg.itemAs<QLineEdit>(IDC_UPPER);
    QTest::keyClicks(upper, "abC1");
    EXPECT_EQ(windowText(upper), "ABC1");
    // Unlike the digit filter, the conversion to upper case also applies to text set by the
    // program.
    setWindowText(upper, "xy");
    EXPECT_EQ(windowText(upper), "XY");
}

TEST_F(DialogControls, AFullMultiLineEditTakesOnlyWhatFitsOfAnInsertion) {
    auto* note = dlg.itemAs<QPlainTextEdit>(IDC_NOTE);
    std::string heard;
    dlg.connectCommand(IDC_NOTE, Notify::Change, [&] { heard = windowText(note); });
    // The caret is the position before the insertion, and a limit of 0 means unlimited. In the
    // third case "abc" has room for one more character under a limit of 4, so X goes in at
    // position 1, Y is dropped and the caret ends at 2.
    struct Case {
        const char* start;
        int caret;
        const char* inserted;
        int limit;
        const char* kept;
        int caretAfter;
    };
    const Case cases[] = {
        {"abc", 3, "d", 3, "abc", 3},      // typed at the end of a full text
        {"abc", 1, "d", 3, "abc", 1},      // typed inside: the end stays
        {"abc", 1, "XY", 4, "aXbc", 2},    // a paste keeps the part that fits
        {"ab", 2, "cd", 0, "abcd", 4},     // no limit of our own
    };
    for (const Case& c : cases) {
        setEditLimit(note, c.limit);
        setWindowText(note, c.start);
        QTextCursor caret = note->textCursor();
        // textCursor() returns a copy, so moving it changes nothing until it is handed back. This
        // comes after the text is set because the position must exist in the new text.
        caret.setPosition(c.caret);
        note->setTextCursor(caret);
        note->insertPlainText(QString::fromLatin1(c.inserted));
        EXPECT_EQ(windowText(note), c.kept) << c.start << " + " << c.inserted;
        // The last change reported must already show the trimmed text, so a handler is not left
        // with an overlong one.
        EXPECT_EQ(heard, c.kept) << c.start << " + " << c.inserted;
        EXPECT_EQ(note->textCursor().position(), c.caretAfter) << c.start << " + " << c.inserted;
    }
    // The limit is for typing and pasting: a program may still set a longer text.
    setEditLimit(note, 3);
    setWindowText(note, "abcdef");
    EXPECT_EQ(windowText(note), "abcdef");
}

TEST_F(DialogControls, ThreeStateCheckBoxReportsTwoWhenIndeterminate) {
    QWidget* box = dlg.item(IDC_THREE);
    // The states end with 0 so that the two clicks below start from unchecked. The indeterminate
    // state must be the second stop: a plain tristate QCheckBox visits its partial state first and
    // would be checked after two clicks.
    for (int state : {1, 2, 0}) {
        setButtonCheck(box, state);
        EXPECT_EQ(buttonCheck(box), state);
    }
    // Clicks run through the three states.
    auto* check = static_cast<QCheckBox*>(box);
    check->click();
    check->click();
    EXPECT_EQ(buttonCheck(box), 2);
}

TEST_F(DialogControls, UpDownStepsWithinItsRangeAndWritesItsBuddy) {
    auto* spin = dlg.itemAs<UpDownControl>(IDC_SPIN);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->buddy(), dlg.item(IDC_BUDDY));
    int scrolls = 0;
    dlg.connectCommand(IDC_SPIN, Notify::Scroll, [&] { ++scrolls; });
    spin->setRange(0, 3);
    spin->setPos(2);
    spin->clickArrow(true);
    spin->clickArrow(true);  // stays at the upper end
    EXPECT_EQ(spin->pos(), 3);
    EXPECT_EQ(dlg.itemText(IDC_BUDDY), "3");
    QTest::keyClick(dlg.item(IDC_BUDDY), Qt::Key_Down);
    EXPECT_EQ(spin->pos(), 2);
    // Two arrow clicks and one key press make three reports. The click at the upper end counts
    // although the position stayed at 3, while setRange and setPos report nothing.
    EXPECT_EQ(scrolls, 3);
    // A reversed range turns the arrows round.
    spin->setRange(10, 0);
    spin->setPos(5);
    // With the bounds given as 10 and 0, up leads towards 0, so 5 becomes 4.
    spin->findChild<QToolButton*>("up")->click();
    EXPECT_EQ(spin->pos(), 4);
}

TEST_F(DialogControls, ListViewColumnsRowsItemDataAndSelection) {
    auto* view = dlg.itemAs<ListViewControl>(IDC_VIEW);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getColumnCount(), 0);
    view->insertColumn(0, "Name", 80);
    view->insertColumn(1, "Value", 50);
    view->insertColumn(1, "Middle", 40);  // inserted between, texts shift right
    EXPECT_EQ(view->getColumnCount(), 3);
    EXPECT_EQ(view->columnHeading(2), "Value");
    EXPECT_EQ(view->getColumnWidth(1), 40);
    EXPECT_EQ(view->getColumnWidth(2), 50);
    for (int i = 0; i < 3; ++i) {
        // Index 99 lies past the end, so the row is appended. The texts and data must go to the
        // returned row, not to the index asked for.
        const int row = view->insertItem(99, "row" + std::to_string(i));
        view->setItemText(row, 2, std::to_string(i * 10));
        view->setItemData(row, 100 + i);
    }
    // This pushes the earlier rows down by one: the row with text "20" and data 102 moves from 2
    // to 3.
    view->insertItem(0, "first");
    EXPECT_EQ(view->getItemCount(), 4);
    EXPECT_EQ(view->getItemText(0, 0), "first");
    EXPECT_EQ(view->getItemText(3, 2), "20");
    EXPECT_EQ(view->getItemData(3), 102);
    view->setItemSelected(3, true);
    view->setItemSelected(1, true);
    EXPECT_EQ(view->selectedRows(), (std::vector<int>{1, 3}));
    // Removing "Middle" takes its cells along, so the values in column 2 are now read from column
    // 1.
    EXPECT_TRUE(view->deleteColumn(1));
    EXPECT_EQ(view->getItemText(3, 1), "20");
    EXPECT_FALSE(view->setItemText(9, 0, "x"));
    view->deleteAllItems();
    EXPECT_EQ(view->getItemCount(), 0);
}

// A column is as wide as it is made, under a font whose widest glyph is wider
// than the column.
TEST_F(DialogControls, ListViewColumnsTakeTheWidthTheyAreGivenWhateverTheFont) {
    auto* view = dlg.itemAs<ListViewControl>(IDC_VIEW);
    ASSERT_NE(view, nullptr);
    QFont large = view->font();
    large.setPixelSize(60);
    view->setFont(large);
    // Checks the premise of the test: QHeaderView by default derives a minimum section width from
    // its font, and the widths 30, 40, 1 and 0 used below have to lie under it.
    ASSERT_GT(view->header()->fontMetrics().maxWidth(), 40);
    view->insertColumn(0, "Name", 30);
    view->insertColumn(1, "Value", 80);
    EXPECT_EQ(view->getColumnWidth(0), 30);
    for (const int width : {40, 1, 0}) {
        ASSERT_TRUE(view->setColumnWidthPx(1, width));
        EXPECT_EQ(view->getColumnWidth(1), width);
    }
}
