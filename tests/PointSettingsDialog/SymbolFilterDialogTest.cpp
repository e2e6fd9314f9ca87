// The rule editor of one symbol filter: adding, changing and removing rules,
// the questions before a rule is replaced, and the drawn rule pictures.
#include "PointSettingsDialog/SymbolFilterDialog.h"
#include "PointSettingsDialog/SymbolFilterDialogs.h"
#include "PointSettingsTestSupport.h"

#include "FastPlot/SymbolFilter.h"
#include "FastPlot/SymbolFilterRules.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <optional>

using namespace pointsettings_test;
using namespace zelvo::platform;

namespace {

// Edits the rules of a SymbolFilter through SymbolFilterDialog and checks both the list and the
// filter that comes out. Each test puts a filter in with setFilter, acts inside runDialog and
// reads getFilter afterwards. Add and Edit open a second dialog, which is answered by a ruleAnswer
// action given to runDialog, while questions take their answers from the fixture's boxes; both
// must be queued before the command that needs them. The list is read through its item data, which
// holds the from symbol of each row. The last test skips the list widget's own painting and calls
// drawItem on an image to check single pixels.
std::string text(const char* key) { return LanguageManager::getStr(key); }

using fastplot_test::rule;

// Adds the rules in the order given, so a test can pass C before A and see that the dialog sorts
// them itself.
SymbolFilter filterOf(std::initializer_list<SymbolFilterRule> rules) {
    SymbolFilter filter("Havn");
    for (const SymbolFilterRule& r : rules) filter.addRule(r);
    return filter;
}

// The from symbols the list shows, in its order.
std::string listedSymbols(SymbolFilterDialog& dialog) {
    std::string symbols;
    QWidget* list = dialog.item(SymbolFilterDialog::IDC_LIST);
    // The item data is the code of the from symbol, so rows with 65 and 67 add up to "AC" whatever
    // the rows look like on screen.
    for (int i = 0; i < lists::count(list); ++i) symbols += static_cast<char>(lists::itemData(list, i));
    return symbols;
}

// Picks the row by its from symbol, so a test need not know the row number. The cast to unsigned
// char keeps codes above 127 positive, as a plain char may be negative. Without a match the
// selection stays as it was.
void selectSymbol(SymbolFilterDialog& dialog, char symbol) {
    QWidget* list = dialog.item(SymbolFilterDialog::IDC_LIST);
    for (int i = 0; i < lists::count(list); ++i)
        if (lists::itemData(list, i) == static_cast<unsigned char>(symbol)) lists::setCurSel(list, i);
}

// Answers the rule dialog with `answer` (nullopt: Cancel) and records what it offered.
ScriptedDialogs::Action ruleAnswer(std::optional<SymbolFilterRule> answer, SymbolFilterRule* offered = nullptr) {
    // The answer is captured by value because the action runs later, inside runDialog. `offered`
    // is a plain pointer, so its target must outlive the run.
    return [answer, offered](Dialog& opened) {
        // Comes before the static_cast, which checks nothing itself. A failed ASSERT leaves only
        // this lambda, not the test.
        ASSERT_EQ(opened.templateId(), ModifySymbolFilterEntryDialog::IDD);
        auto& ruleDialog = static_cast<ModifySymbolFilterEntryDialog&>(opened);
        // Recorded before the answer overwrites the same members, so it holds what the editor
        // passed in.
        if (offered)
            *offered = rule(static_cast<char>(ruleDialog.fromSymbol), static_cast<char>(ruleDialog.toSymbol),
                            ruleDialog.fromColorKind, ruleDialog.fromColor, ruleDialog.toColorKind, ruleDialog.toColor);
        if (!answer) {
            opened.sendCommand(IDCANCEL, Notify::Clicked);
            return;
        }
        // The answer goes straight into the members, past the controls of the rule dialog, since
        // these tests are about what the editor does with the result.
        ruleDialog.fromSymbol = answer->fromSymbol;
        ruleDialog.fromColorKind = answer->fromColorKind;
        ruleDialog.fromColor = answer->fromColor;
        ruleDialog.toSymbol = answer->toSymbol;
        ruleDialog.toColorKind = answer->toColorKind;
        ruleDialog.toColor = answer->toColor;
        opened.sendCommand(IDOK, Notify::Clicked);
    };
}

class SymbolFilterDialogTest : public ::testing::Test {
protected:
    // Catches the message boxes of a test and supplies their answers. Tests that loop over cases
    // clear it each time, so that counts and leftover answers do not carry over.
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(SymbolFilterDialogTest, AnEmptyFilterShowsItsNameAndOnlyAddIsPossible) {
    SymbolFilterDialog dialog("Havn");
    dialog.setFilter(SymbolFilter("Havn"));
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(SymbolFilterDialog::IDC_NAME), "Havn");
        EXPECT_EQ(dialog.itemText(SymbolFilterDialog::IDC_FROM_LABEL), text("str_SYMBOLFILTERDLG_FROM"));
        EXPECT_EQ(listedSymbols(dialog), "");
        // The buttons are enabled and disabled on the idle pass. Edit and Remove need a selected
        // rule, and Remove all needs at least one rule.
        dialog.kickIdle();
        EXPECT_TRUE(dialog.isItemEnabled(SymbolFilterDialog::IDC_ADD));
        for (const int id : {SymbolFilterDialog::IDC_EDIT, SymbolFilterDialog::IDC_REMOVE, SymbolFilterDialog::IDC_REMOVE_ALL})
            EXPECT_FALSE(dialog.isItemEnabled(id)) << id;
        dialog.endDialog(IDOK);
    });
}

TEST_F(SymbolFilterDialogTest, IdleStateFollowsTheSelectionAndTheListIsInSymbolOrder) {
    SymbolFilterDialog dialog("Havn");
    dialog.setFilter(filterOf({rule('C', 'D'), rule('A', 'B')}));
    runDialog(dialog, [&] {
        EXPECT_EQ(listedSymbols(dialog), "AC");
        EXPECT_EQ(dialog.itemAs<QListWidget>(SymbolFilterDialog::IDC_LIST)->sizeHintForRow(1), SymbolFilterDialog::ItemHeight);
        // Two rules but no selection: Remove all is open while Edit and Remove stay closed until a
        // row is picked.
        dialog.kickIdle();
        EXPECT_FALSE(dialog.isItemEnabled(SymbolFilterDialog::IDC_EDIT));
        EXPECT_FALSE(dialog.isItemEnabled(SymbolFilterDialog::IDC_REMOVE));
        EXPECT_TRUE(dialog.isItemEnabled(SymbolFilterDialog::IDC_REMOVE_ALL));
        selectSymbol(dialog, 'C');
        dialog.kickIdle();
        EXPECT_TRUE(dialog.isItemEnabled(SymbolFilterDialog::IDC_EDIT));
        EXPECT_TRUE(dialog.isItemEnabled(SymbolFilterDialog::IDC_REMOVE));
        // No answer is queued here, unlike for Remove all: a single rule goes at once.
        dialog.sendCommand(SymbolFilterDialog::IDC_REMOVE, Notify::Clicked);
        EXPECT_EQ(listedSymbols(dialog), "A");
        dialog.endDialog(IDOK);
    });
    EXPECT_EQ(dialog.getFilter().getRules().size(), 1u);
    EXPECT_NE(dialog.getFilter().findRule('A'), nullptr);
}

TEST_F(SymbolFilterDialogTest, AddOffersARuleOfAAndAsksBeforeReplacingARuleOfTheSameSymbol) {
    // `toOfA` tells which rule of A survived. For "taken, No" the old A to B stays; for "taken,
    // Yes" it becomes A to Z, and the list still reads "AC" because the rule is replaced and not
    // added beside the old one.
    const struct {
        const char* what;
        std::optional<SymbolFilterRule> answer;
        std::optional<int> question;  // the answer to the question, when one comes
        std::string symbols;
        char toOfA;
    } cases[] = {
        {"new symbol", rule('E', 'F'), std::nullopt, "ACE", 'B'},
        {"cancelled", std::nullopt, std::nullopt, "AC", 'B'},
        {"taken, No", rule('A', 'Z'), IDNO, "AC", 'B'},
        {"taken, Yes", rule('A', 'Z'), IDYES, "AC", 'Z'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        if (c.question) boxes.push(*c.question);
        SymbolFilterDialog dialog("Havn");
        dialog.setFilter(filterOf({rule('A', 'B'), rule('C', 'D')}));
        SymbolFilterRule offered;
        runDialog(
            dialog,
            [&] {
                dialog.sendCommand(SymbolFilterDialog::IDC_ADD, Notify::Clicked);
                EXPECT_EQ(listedSymbols(dialog), c.symbols);
                dialog.endDialog(IDOK);
            },
            {ruleAnswer(c.answer, &offered)});
        // The proposal is the same in each case, even with A already taken: A to A, both colour
        // kinds 0 and both colours 255, which is red in a COLORREF.
        EXPECT_EQ(offered, rule('A', 'A', 0, 255, 0, 255));
        EXPECT_EQ(boxes.count(), c.question ? 1u : 0u);
        if (c.question) {
            EXPECT_EQ(boxes.boxes()[0].text, text("str_SYMBOLFILTERDLG_ALREADY_EXISTS"));
            EXPECT_EQ(boxes.boxes()[0].caption, text("str_SYMBOLFILTERDLG_ALREADY_EXISTS_TITLE"));
            // MB_DEFBUTTON2 makes No the default button, so a hasty Enter keeps the existing rule.
            EXPECT_EQ(boxes.boxes()[0].type, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL);
        }
        // findRule gives a null pointer for a symbol without a rule, so this must hold before the
        // next line dereferences it.
        ASSERT_NE(dialog.getFilter().findRule('A'), nullptr);
        EXPECT_EQ(dialog.getFilter().findRule('A')->toSymbol, c.toOfA);
    }
}

TEST_F(SymbolFilterDialogTest, EditChangesTheSelectedRuleInsteadOfAddingASecondOne) {
    // The listed symbols show whether the old rule went away. Moving A to B turns "AC" into "BC",
    // still two rules, while A onto C with Yes leaves only "C", because the edited rule takes the
    // place of both.
    const struct {
        const char* what;
        SymbolFilterRule answer;
        std::optional<int> question;
        std::string symbols;
        char changedFrom;  // the rule that holds the answer's to symbol afterwards; 0: none
    } cases[] = {
        // The same from symbol is the same rule: no question.
        {"same symbol, new colours", rule('A', 'Q', 2, 0x123456, 1, 0x0000FF), std::nullopt, "AC", 'A'},
        // A new from symbol moves the rule.
        {"A into B", rule('B', 'Q'), std::nullopt, "BC", 'B'},
        // Onto the symbol of another rule: that rule goes only on Yes.
        {"A onto C, No", rule('C', 'Q'), IDNO, "AC", 0},
        {"A onto C, Yes", rule('C', 'Q'), IDYES, "C", 'C'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        if (c.question) boxes.push(*c.question);
        SymbolFilterDialog dialog("Havn");
        // The colours of A differ from what Add proposes, so the check of `offered` proves that
        // the selected rule itself was passed to the rule dialog.
        dialog.setFilter(filterOf({rule('A', 'B', 1, 0x00FF00, 0, 255), rule('C', 'D')}));
        SymbolFilterRule offered;
        runDialog(
            dialog,
            [&] {
                selectSymbol(dialog, 'A');
                dialog.sendCommand(SymbolFilterDialog::IDC_EDIT, Notify::Clicked);
                EXPECT_EQ(listedSymbols(dialog), c.symbols);
                dialog.endDialog(IDOK);
            },
            {ruleAnswer(c.answer, &offered)});
        EXPECT_EQ(offered, rule('A', 'B', 1, 0x00FF00, 0, 255));
        EXPECT_EQ(boxes.count(), c.question ? 1u : 0u);
        const SymbolFilter& result = dialog.getFilter();
        // One listed character stands for one rule, so the length of the string is the expected
        // number of rules.
        EXPECT_EQ(result.getRules().size(), c.symbols.size());
        if (c.changedFrom) {
            ASSERT_NE(result.findRule(c.changedFrom), nullptr);
            SymbolFilterRule expected = c.answer;
            EXPECT_EQ(*result.findRule(c.changedFrom), expected);
        } else {
            // After No both rules must be whole: C is not replaced, and A has not been removed or
            // given the refused values.
            EXPECT_EQ(*result.findRule('A'), rule('A', 'B', 1, 0x00FF00, 0, 255));
            EXPECT_EQ(*result.findRule('C'), rule('C', 'D'));
        }
    }
}

TEST_F(SymbolFilterDialogTest, RemoveAllAsksFirst) {
    for (const int answer : {IDNO, IDYES}) {
        boxes.clear();
        // The box opens inside the Remove all command, so its answer has to be waiting beforehand.
        boxes.push(answer);
        SymbolFilterDialog dialog("Havn");
        dialog.setFilter(filterOf({rule('A', 'B'), rule('C', 'D')}));
        runDialog(dialog, [&] {
            dialog.sendCommand(SymbolFilterDialog::IDC_REMOVE_ALL, Notify::Clicked);
            EXPECT_EQ(listedSymbols(dialog), answer == IDYES ? "" : "AC");
            dialog.endDialog(IDOK);
        });
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, text("str_SYMBOLFILTERDLG_REMOVE_ALL"));
        EXPECT_EQ(boxes.boxes()[0].caption, text("str_SYMBOLFILTERDLG_REMOVE_ALL_TITLE"));
        // Here too No is the default button, but this question carries no icon, unlike the one
        // about replacing a rule.
        EXPECT_EQ(boxes.boxes()[0].type, MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL);
        EXPECT_EQ(dialog.getFilter().isEmpty(), answer == IDYES);
    }
}

TEST_F(SymbolFilterDialogTest, RulesAreDrawnWithColourBoxesOnlyForColourKindsAndSelectionAsAFrame) {
    SymbolFilterDialog dialog("Havn");
    dialog.setFilter(filterOf({rule('A', 'B'), rule('C', 'D', 2, 0x0000FF /* red */, 1, 0x00FF00 /* green */)}));
    runDialog(dialog, [&] {
        // The expected colours come from the dialog's own palette, so the test does not depend on
        // the theme of the desktop.
        const QPalette palette = dialog.window()->palette();
        const QColor base = palette.color(QPalette::Base);
        const QColor highlight = palette.color(QPalette::Highlight);
        // Paints one row off screen. The item id is 0 for each symbol, so drawItem has to find the
        // rule through the item data; that is how 'X' can stand for a row without a rule.
        auto draw = [&](char symbol, unsigned state) {
            QImage image(200, SymbolFilterDialog::ItemHeight, QImage::Format_RGB32);
            // Magenta serves as a marker: a pixel that drawItem fails to fill keeps it and does
            // not match the base colour.
            image.fill(Qt::magenta);
            QPainter painter(&image);
            DrawItemInfo info;
            info.controlId = SymbolFilterDialog::IDC_LIST;
            info.itemId = 0;
            info.state = state;
            info.painter = &painter;
            info.rect = image.rect();
            info.itemData = static_cast<unsigned char>(symbol);
            info.control = dialog.item(SymbolFilterDialog::IDC_LIST);
            dialog.drawItem(info);
            // The painter has to let go of the image before it is returned.
            painter.end();
            return image;
        };
        const int centreY = SymbolFilterDialog::ItemHeight / 2;
        const QImage plain = draw('A', 0);
        // The row is 200 wide and its middle is at 100. The from box lies around x = 10 and the to
        // box around 100 + 14 = 114; with colour kind 0 both places show only the background.
        EXPECT_EQ(plain.pixelColor(10, centreY), base);  // no from box
        EXPECT_EQ(plain.pixelColor(100 + 14, centreY), base);  // no to box
        EXPECT_EQ(plain.pixelColor(0, 0), base);
        const QImage coloured = draw('C', 0);
        EXPECT_EQ(coloured.pixelColor(10, centreY), QColor(255, 0, 0));
        EXPECT_EQ(coloured.pixelColor(100 + 14, centreY), QColor(0, 255, 0));
        EXPECT_EQ(coloured.pixelColor(5, centreY), QColor(Qt::black));  // the frame
        const QImage selected = draw('A', ODS_SELECTED);
        // The selection is a border and not a fill: (1, 1) has the highlight colour, while (5, 5)
        // is already background again.
        EXPECT_EQ(selected.pixelColor(1, 1), highlight);
        EXPECT_EQ(selected.pixelColor(5, 5), base);
        // An item without a rule is only filled.
        const QImage none = draw('X', 0);
        for (const QPoint p : {QPoint(100, centreY), QPoint(10, centreY), QPoint(50, 20)}) EXPECT_EQ(none.pixelColor(p), base);
        // The arrow is drawn at the centre.
        EXPECT_NE(plain.pixelColor(100 + 3, centreY), base);
        dialog.endDialog(IDOK);
    });
}
