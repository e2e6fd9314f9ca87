/*
 * Checks the one-line input dialog in its text, password and numeric modes, and the function that
 * fills %s placeholders. The numeric cases go through runWithEntry, which opens the dialog, enters
 * a text, presses OK and collects the result code, the message boxes and the final value. The
 * other dialog tests send key presses to the edit field from a queued lambda.
 */
#include "ZelvoDialog/SimpleInputDialog.h"

#include "LanguageManager/LanguageManager.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

struct Outcome {
    int result = 0;
    std::vector<RecordedMessageBox> boxes;
    std::string value;
};

// Runs the dialog, types `entry` over the initial value and presses OK; a refused
// entry is then cancelled.
Outcome runWithEntry(SimpleInputDialog& dlg, const std::string& entry) {
    ScriptedDialogs script;
    ScriptedMessageBoxes boxes;
    script.push(SimpleInputDialog::IDD, [&](Dialog& d) {
        // Setting the text directly gets past the key filter of the numeric mode, so entries such
        // as "-5" reach the check made on OK.
        d.setItemText(SimpleInputDialog::IDC_VALUE, entry);
        static_cast<QPushButton*>(d.item(IDOK))->click();
        // After a refusal the dialog is still open and doModal would not return. Ending it with
        // IDCANCEL lets the result tell a refused entry from an accepted one.
        if (d.isModalRunning()) d.endDialog(IDCANCEL);
    });
    Outcome outcome;
    outcome.result = dlg.doModal();
    outcome.boxes = boxes.boxes();
    outcome.value = dlg.getValue();
    return outcome;
}

} // namespace

TEST(SimpleInputDialog, NumberChecksOnOk) {
    LanguageManager::getInstance();
    const std::string notNumeric = LanguageManager::getStr("str_SIMPLEINPUTDLG_NOTNUMERIC");
    // The range messages in the table are English, so a different active language stops the test
    // here rather than in each case.
    ASSERT_EQ(notNumeric, "The entry is not a valid number.");
    struct Case {
        const char* what;
        bool real;
        double min, max;
        const char* entry;
        int result;
        const char* message;  // "" none, "N" not numeric, else the range text
    };
    // An empty integer counts as 0, so it passes 0 to 10 but gets the range message for 1 to 10,
    // while an empty real is not a number. A minus sign makes an integer not numeric even if the
    // range allows it. "nan" must fail as a number, since comparisons with it are false for both
    // bounds. An integer too large for int gets the range message.
    const Case cases[] = {
        {"empty integer is 0", false, 0, 10, "", IDOK, ""},
        {"empty integer out of range", false, 1, 10, "", IDCANCEL, "The value must lie between 1 and 10."},
        {"empty real", true, 0, 10, "", IDCANCEL, "N"},
        {"comma decimal", true, 0, 20, "12,5", IDOK, ""},
        {"two commas", true, 0, 20, "1,2,3", IDCANCEL, "N"},
        {"negative integer", false, -100, 100, "-5", IDCANCEL, "N"},
        {"real range", true, 0.5, 10, "20", IDCANCEL, "The value must lie between 0.5 and 10.0."},
        {"real minimum inclusive", true, 0.5, 10, "0.5", IDOK, ""},
        {"integer maximum inclusive", false, 0, 10, "10", IDOK, ""},
        {"leading blanks in a real", true, 0, 10, "  4", IDOK, ""},
        {"not a number word", true, -1e9, 1e9, "nan", IDCANCEL, "N"},
        {"integer beyond int", false, 0, 2147483647, "99999999999", IDCANCEL,
         "The value must lie between 0 and 2147483647."},
    };
    for (const Case& c : cases) {
        SimpleInputDialog dlg;
        dlg.setNumericInput(c.real, true);
        if (c.real)
            dlg.setRealRange(c.min, c.max);
        else
            dlg.setIntRange(static_cast<int>(c.min), static_cast<int>(c.max));
        const Outcome outcome = runWithEntry(dlg, c.entry);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        // The value is the text as entered, also after a refusal: "12,5" keeps its comma.
        EXPECT_EQ(outcome.value, c.entry) << c.what;
        const std::string message = c.message;
        if (message.empty()) {
            EXPECT_TRUE(outcome.boxes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(outcome.boxes.size(), 1u) << c.what;
        EXPECT_EQ(outcome.boxes[0].text, message == "N" ? notNumeric : message) << c.what;
        EXPECT_EQ(outcome.boxes[0].caption, LanguageManager::getStr("str_ERROR_MSG_TITLE")) << c.what;
        EXPECT_EQ(outcome.boxes[0].type, MB_ICONERROR | MB_TASKMODAL) << c.what;
    }
}

TEST(SimpleInputDialog, TextModeAcceptsAnyTextAndShowsItsTexts) {
    SimpleInputDialog dlg;
    dlg.setTitle("Ny Belysnings Model");
    dlg.setPrompt("Navn:");
    dlg.setValue("model 1");
    dlg.setMaxLength(10);
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        EXPECT_EQ(d.caption(), "Ny Belysnings Model");
        EXPECT_EQ(d.itemText(SimpleInputDialog::IDC_PROMPT), "Navn:");
        EXPECT_EQ(d.itemText(SimpleInputDialog::IDC_VALUE), "model 1");
        auto* edit = d.itemAs<QLineEdit>(SimpleInputDialog::IDC_VALUE);
        EXPECT_EQ(edit->maxLength(), 10);
        edit->selectAll();
        QTest::keyClicks(edit, "");
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.getValue(), "");  // the empty text is accepted
}

TEST(SimpleInputDialog, CancelKeepsTheTypedText) {
    SimpleInputDialog dlg;
    dlg.setValue("start");
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto* edit = d.itemAs<QLineEdit>(SimpleInputDialog::IDC_VALUE);
        edit->setFocus();
        // Moves the caret behind "start" and drops any selection, so the typed "ed" is appended
        // instead of replacing the text.
        edit->end(false);
        QTest::keyClicks(edit, "ed");
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    // The value changes even on Cancel, so a caller has to look at the result of doModal before
    // using it.
    EXPECT_EQ(dlg.getValue(), "started");
}

TEST(SimpleInputDialog, PasswordModeMasksEachCharacterAndNumericModeTakesDigitsOnly) {
    SimpleInputDialog dlg;
    dlg.setPasswordMode(true);
    dlg.setNumericInput(false, true);
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        auto* edit = d.itemAs<QLineEdit>(SimpleInputDialog::IDC_VALUE);
        edit->setFocus();
        QTest::keyClicks(edit, "12a.3-4");
        // Of the seven keys the letter, the point and the minus sign are dropped. Four digits
        // remain and show as four stars.
        EXPECT_EQ(edit->displayText(), QStringLiteral("****"));
        d.endDialog(IDOK);
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.getValue(), "1234");
}

TEST(SimpleInputDialog, PlaceholdersTakeTheArgumentsInOrderAndNothingElse) {
    EXPECT_EQ(fillTextPlaceholders("between %s and %s.", {"1", "2"}), "between 1 and 2.");
    // "%%" becomes a single percent sign and "%d" is left alone. The third %s has no argument left
    // and turns into nothing, which leaves the blank at the end.
    EXPECT_EQ(fillTextPlaceholders("100%% %d %s %s %s", {"a", "b"}), "100% %d a b ");
    EXPECT_EQ(fillTextPlaceholders("%", {}), "%");
}
