/*
 * Drives three modal dialogs: a choice from a combo box, a multi-line text and a multiple
 * selection. Each test fills the dialog's public fields and queues a lambda that plays the user
 * while doModal runs. Afterwards it checks the return code and the same fields, which carry the
 * result back. The lambda has to end the dialog itself, except in the timeout test, where closing
 * without help is what is being checked.
 */
#include "ZelvoDialog/PickDialogs.h"

#include "platform/dialogs/DialogTesting.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// Goes through the real button, so a disabled OK ignores the click and the dialog stays open.
void clickOk(Dialog& d) { d.itemAs<QPushButton>(IDOK)->click(); }

void ctrlClickRow(QListWidget* list, int row) {
    // visualItemRect gives viewport coordinates, so the click is sent to the viewport and not to
    // the list widget. The Ctrl key toggles the one row and leaves the others selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(row)).center());
}

} // namespace

TEST(ComboBoxDialog, PreselectsByIndexOrByTextAndReportsTheChoice) {
    struct Case {
        const char* what;
        int index;
        const char* text;
        int shownSelection;
        int resultIndex;
        const char* resultText;
    };
    // A preset text selects the first item that begins with it in any case, so "n" finds "NO" at
    // row 2. Without a user choice the fields are not filled from the row: the text stays "n" with
    // index -1, and a preset index 2 leaves the text empty.
    const Case cases[] = {
        {"by text", -1, "UK", 1, -1, "UK"},      // untouched: the preset stays
        {"by text, any case", -1, "n", 2, -1, "n"},
        {"no item begins with it", -1, "SE", -1, -1, "SE"},
        {"by index", 2, "", 2, 2, ""},
    };
    for (const Case& c : cases) {
        ComboBoxDialog dlg;
        dlg.items = {"DK", "UK", "NO"};
        dlg.selectedIndex = c.index;
        dlg.selectedText = c.text;
        ScriptedDialogs script;
        script.push(ComboBoxDialog::IDD, [&](Dialog& d) {
            EXPECT_EQ(lists::curSel(d.item(ComboBoxDialog::IDC_COMBO)), c.shownSelection) << c.what;
            // Row 2 holds the item with index 2, so the list keeps the caller's order. Sorted by
            // name, "NO" would have moved up to row 1.
            EXPECT_EQ(lists::itemData(d.item(ComboBoxDialog::IDC_COMBO), 2), 2);
            clickOk(d);
        });
        EXPECT_EQ(dlg.doModal(), IDOK) << c.what;
        EXPECT_EQ(dlg.selectedIndex, c.resultIndex) << c.what;
        EXPECT_EQ(dlg.selectedText, c.resultText) << c.what;
    }
}

TEST(ComboBoxDialog, AUserChoiceFillsBothFieldsAndTheButtonsFollowTheSize) {
    ComboBoxDialog dlg;
    dlg.items = {"DK", "UK", "NO"};
    dlg.title = "Sprog";
    dlg.prompt = "Vælg sprog:";
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        EXPECT_EQ(d.caption(), "Sprog");
        EXPECT_EQ(d.itemText(IDC_STATIC), "Vælg sprog:");
        auto* combo = d.itemAs<QComboBox>(ComboBoxDialog::IDC_COMBO);
        lists::setCurSel(combo, 2);
        emit combo->activated(2);
        const QRect ok = d.item(IDOK)->geometry();
        d.window()->resize(d.window()->size() + QSize(30, 20));
        processEventsUntilIdle();
        // The window grew by 30 x 20, and the button moves down by 20 while its left edge and its
        // size stay as they were.
        EXPECT_EQ(d.item(IDOK)->geometry(), ok.translated(0, 20));
        clickOk(d);
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.selectedIndex, 2);
    EXPECT_EQ(dlg.selectedText, "NO");
}

TEST(MultiLineEditDialog, ClosesItselfWithCancelAfterItsTimeout) {
    MultiLineEditDialog dlg;
    dlg.text = "Disclaimer";
    dlg.setAutoCloseTimeout(50);
    ScriptedDialogs script;
    // The lambda does nothing to close the dialog. With a timeout set the Cancel button is hidden,
    // although the result is still IDCANCEL.
    script.push([](Dialog& d) { EXPECT_FALSE(d.isItemVisible(IDCANCEL)); });
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_FALSE(script.runs()[0].timedOut);  // it closed by itself
}

TEST(MultiLineEditDialog, CounterShowsLengthRestAndLimit) {
    struct Case {
        int limit;
        const char* typed;
        const char* counter;
    };
    // The counter shows length, rest and limit: 10 characters of 432 leave 422. A limit of 0 means
    // no limit and is shown as -1, so the rest becomes -1 - 10 = -11.
    const Case cases[] = {{432, "", "0 / 432 / 432"}, {432, "abcdefghij", "10 / 422 / 432"}, {0, "abcdefghij", "10 / -11 / -1"}};
    for (const Case& c : cases) {
        MultiLineEditDialog dlg;
        dlg.readOnly = false;
        dlg.textLimit = c.limit;
        dlg.showCounter = true;
        // The starting text gives the Delete key something to remove. Without it the case that
        // types nothing would cause no change, and the counter would stay blank instead of showing
        // a length of 0.
        dlg.text = "x";
        ScriptedDialogs script;
        script.push([&](Dialog& d) {
            EXPECT_EQ(d.itemText(MultiLineEditDialog::IDC_COUNTER), "");  // nothing until the first change
            auto* edit = d.itemAs<QPlainTextEdit>(MultiLineEditDialog::IDC_TEXT);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(d.itemText(MultiLineEditDialog::IDC_COUNTER), c.counter) << c.limit << " " << c.typed;
            clickOk(d);
        });
        EXPECT_EQ(dlg.doModal(), IDOK);
        EXPECT_EQ(dlg.text, QString::fromLatin1(c.typed).toUpper().toStdString());  // entered in capitals
    }
}

TEST(MultiLineEditDialog, ShowsTheTextReadOnlyInCapitalsWithTheCaretAtTheEnd) {
    MultiLineEditDialog dlg;
    dlg.title = "Report";
    dlg.prompt = "Export";
    dlg.text = "line one\nline two";
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto* edit = d.itemAs<QPlainTextEdit>(MultiLineEditDialog::IDC_TEXT);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(d.itemText(MultiLineEditDialog::IDC_TEXT), "LINE ONE\nLINE TWO");
        // Eight characters, a line break and eight more put the end of the text at position 17.
        EXPECT_EQ(edit->textCursor().position(), 17);
        EXPECT_TRUE(d.isItemVisible(IDCANCEL));
        clickOk(d);
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.text, "line one\nline two");  // no change: the field keeps what the caller gave
}

TEST(MultiSelectDialog, SelectionInListOrderAndOkOnlyWithASelection) {
    MultiSelectDialog dlg;
    dlg.title = "Kort";
    dlg.prompt = "Vælg kort:";
    // "item 1" occurs twice, at rows 1 and 4, to show that the selection is tracked by row and not
    // by text.
    dlg.items = {"item 0", "item 1", "item 2", "item 3", "item 1"};
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto& dialog = static_cast<MultiSelectDialog&>(d);
        auto* list = d.itemAs<QListWidget>(MultiSelectDialog::IDC_LIST);
        processEventsUntilIdle();
        EXPECT_FALSE(d.isItemEnabled(IDOK));
        ctrlClickRow(list, 3);
        ctrlClickRow(list, 1);
        // The rows were clicked as 3, then 1, but the result follows the list. The field is
        // already up to date here, while the state of the OK button is read only after pending
        // events have run.
        EXPECT_EQ(dialog.selected, (std::vector<std::string>{"item 1", "item 3"}));
        processEventsUntilIdle();
        EXPECT_TRUE(d.isItemEnabled(IDOK));
        ctrlClickRow(list, 4);
        EXPECT_EQ(dialog.selected, (std::vector<std::string>{"item 1", "item 3", "item 1"}));
        // A second Ctrl click on each selected row takes it out again, which must also disable OK.
        for (int row : {1, 3, 4}) ctrlClickRow(list, row);
        EXPECT_TRUE(dialog.selected.empty());
        processEventsUntilIdle();
        EXPECT_FALSE(d.isItemEnabled(IDOK));
        ctrlClickRow(list, 0);
        // OK has to be enabled again before clickOk, or the click would be ignored and the dialog
        // would stay open.
        processEventsUntilIdle();
        clickOk(d);
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.selected, std::vector<std::string>{"item 0"});
}

TEST(MultiLineEditDialog, AFullTextTakesNoMoreCharactersAndTheFieldKeepsWhatIsShown) {
    MultiLineEditDialog dlg;
    dlg.readOnly = false;
    dlg.textLimit = 3;
    dlg.showCounter = true;
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto* edit = d.itemAs<QPlainTextEdit>(MultiLineEditDialog::IDC_TEXT);
        QTest::keyClicks(edit, "abcd");
        EXPECT_EQ(d.itemText(MultiLineEditDialog::IDC_TEXT), "ABC");
        // The fourth character is dropped, so the length stops at 3 and the rest at 0 instead of
        // going below it.
        EXPECT_EQ(d.itemText(MultiLineEditDialog::IDC_COUNTER), "3 / 0 / 3");
        // A character typed inside a full text is refused; the end of the text stays.
        QTextCursor caret = edit->textCursor();
        caret.setPosition(1);
        edit->setTextCursor(caret);
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(d.itemText(MultiLineEditDialog::IDC_TEXT), "ABC");
        // The caret has not moved, so the refused key left no trace: the text was not changed and
        // then cut back.
        EXPECT_EQ(edit->textCursor().position(), 1);
        clickOk(d);
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.text, "ABC");
}
