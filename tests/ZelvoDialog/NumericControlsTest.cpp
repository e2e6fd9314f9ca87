/*
 * Tests a numeric edit, the spin control that steps it, and a tab control that shortens long
 * captions. The spin keeps its number, limits and step in its buddy edit, so it works only with a
 * buddy of the numeric type. The edit judges its text after each keystroke and restores the
 * previous value when the new one is refused, while text set by code stays and is judged on
 * reading. Both controls are created by the host dialog through factories, as a real dialog would
 * have them.
 */
#include "ZelvoDialog/CNumEdit.h"
#include "ZelvoDialog/CNumSpinCtrl.h"
#include "ZelvoDialog/CXTabCtrl.h"

#include "TestDialogs.h"
#include "platform/dialogs/DialogTesting.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelvo::platform;
using zelvo::test::HostDialog;
using zelvo::test::make;

namespace {
constexpr int IDC_NUM = 10, IDC_SPIN = 11, IDC_PLAIN = 12, IDC_PLAINSPIN = 13;

struct NumericControls : ::testing::Test {
    HostDialog dlg{{{IDC_NUM, ControlKind::Edit, 0, 0, 50, 14, ""},
                    {IDC_SPIN, ControlKind::UpDown, 50, 0, 10, 14, ""},
                    {IDC_PLAIN, ControlKind::Edit, 0, 20, 50, 14, "7"},
                    {IDC_PLAINSPIN, ControlKind::UpDown, 50, 20, 10, 14, ""}},
                   {{IDC_NUM, make<CNumEdit>()}, {IDC_SPIN, make<CNumSpinCtrl>()}, {IDC_PLAINSPIN, make<CNumSpinCtrl>()}}};
    // Both pointers are borrowed from dlg and stay null until SetUp has created the dialog.
    CNumEdit* edit = nullptr;
    CNumSpinCtrl* spin = nullptr;
    void SetUp() override {
        ASSERT_TRUE(dlg.create());
        edit = dlg.itemAs<CNumEdit>(IDC_NUM);
        spin = dlg.itemAs<CNumSpinCtrl>(IDC_SPIN);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(spin, nullptr);
    }
    std::string text() const { return edit->text().toStdString(); }
    // The check for an empty text is needed because no selection in an empty edit would compare
    // equal too.
    bool wholeTextSelected() const { return edit->selectedText() == edit->text() && !edit->text().isEmpty(); }
};
} // namespace

TEST_F(NumericControls, SpinStepsTheBuddyWithinItsLimits) {
    // The buddy must be attached before numbers, limits or step are set, as they pass through to
    // it. Attaching also fills the empty edit with 0.
    spin->setBuddyEdit(edit);
    EXPECT_EQ(text(), "0");
    spin->setNumber(5.0f);
    spin->setLimits(0.0f, 999.0f);
    spin->setStep(0.1f);
    EXPECT_FLOAT_EQ(spin->getStep(), 0.1f);
    spin->clickArrow(true);
    EXPECT_EQ(text(), "5.1");
    EXPECT_FLOAT_EQ(spin->getNumber(), 5.1f);
    spin->setNumber(999.0f);
    // A step past the upper limit leaves the number at 999; the same holds at 0 going down.
    spin->clickArrow(true);
    EXPECT_FLOAT_EQ(spin->getNumber(), 999.0f);
    spin->setNumber(0.0f);
    spin->clickArrow(false);
    EXPECT_FLOAT_EQ(spin->getNumber(), 0.0f);
    // The control's own position stays away from its ends however far it steps.
    for (int i = 0; i < 1200; ++i) spin->clickArrow(true);
    EXPECT_GT(spin->pos(), 0);
    EXPECT_LT(spin->pos(), 1000);
    float lower = -1, upper = -1;
    spin->getLimits(lower, upper);
    EXPECT_EQ(lower, 0.0f);
    EXPECT_EQ(upper, 999.0f);
}

TEST_F(NumericControls, ASpinWithAnOrdinaryBuddyChangesNothingAndReadsZero) {
    auto* other = dlg.itemAs<CNumSpinCtrl>(IDC_PLAINSPIN);
    // IDC_PLAIN is an ordinary edit, so the calls below find no numeric buddy. Getters with a
    // return value give 0, while getLimits leaves its arguments as they were.
    other->setBuddyEdit(dlg.item(IDC_PLAIN));
    other->setNumber(3.0f);
    other->setLimits(0.0f, 10.0f);
    other->setStep(1.0f);
    other->clickArrow(true);
    EXPECT_EQ(dlg.itemText(IDC_PLAIN), "7");
    EXPECT_EQ(other->getNumber(), 0.0f);
    EXPECT_EQ(other->getStep(), 0.0f);
    float lower = -1, upper = -1;
    other->getLimits(lower, upper);
    EXPECT_EQ(lower, -1.0f);
}

TEST_F(NumericControls, RefusedKeystrokesRestoreThePreviousValueSelected) {
    edit->setLimits(0.0f, 999.0f);
    edit->setNumber(12.0f);
    edit->setFocus();
    // Puts the caret behind the text without selecting it, so that the next key is appended. After
    // a refusal the whole text is selected and a key would replace it.
    edit->end(false);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(text(), "12");
    EXPECT_TRUE(wholeTextSelected());
    edit->end(false);
    QTest::keyClicks(edit, " ");
    EXPECT_EQ(text(), "12");
    // A blank is dropped quietly, without the selection that marks a refused character.
    EXPECT_FALSE(edit->hasSelectedText());

    edit->clear();
    QTest::keyClicks(edit, "100");
    EXPECT_EQ(text(), "100");
    QTest::keyClicks(edit, "0");  // 1000 is beyond the limit
    EXPECT_EQ(text(), "100");
    EXPECT_TRUE(wholeTextSelected());

    edit->clear();
    // A sign alone is no number yet, but it has to be let through or no signed number could be
    // typed. It is accepted even though the lower limit is 0.
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(text(), "-");
    EXPECT_EQ(edit->checkContents(), CNumEdit::LoneSign);
}

TEST_F(NumericControls, ContentsChecksAndNumberFormat) {
    edit->setLimits(-10.0f, 100.0f);
    struct Case {
        const char* text;
        int contents;
        float number;
    };
    // "1e2" is exactly the upper limit, which still counts as in range. Whatever is not a number
    // in range reads as the lower limit, -10, so getNumber alone cannot tell a bad entry from a
    // real -10. Words such as "nan" and hexadecimal notation are refused.
    const Case cases[] = {
        {"12,5", CNumEdit::InRange, 12.5f}, {"12.5 ", CNumEdit::InRange, 12.5f}, {"1e2", CNumEdit::InRange, 100.0f},
        {"101", CNumEdit::OutOfRange, -10.0f}, {"12abc", CNumEdit::NotANumber, -10.0f}, {"", CNumEdit::NotANumber, -10.0f},
        {"+", CNumEdit::LoneSign, -10.0f},   {"nan", CNumEdit::NotANumber, -10.0f},   {"0x10", CNumEdit::NotANumber, -10.0f},
    };
    for (const Case& c : cases) {
        edit->setText(c.text);
        EXPECT_EQ(edit->checkContents(), c.contents) << c.text;
        EXPECT_FLOAT_EQ(edit->getNumber(), c.number) << c.text;
    }
    EXPECT_FALSE(edit->setNumber(200.0f));
    // The text left by the last case is still there: a refused setNumber does not touch the edit.
    EXPECT_EQ(text(), "0x10");
    EXPECT_TRUE(edit->setNumber(0.25f));
    EXPECT_EQ(text(), "0.25");
    // 0.25 raised the decimals to 2, and they stay at 2 for the whole number that follows.
    EXPECT_TRUE(edit->setNumber(3.0f));
    EXPECT_EQ(text(), "3.00");  // decimals only grow
    EXPECT_EQ(edit->decimals(), 2);
}

TEST(CXTabCtrl, LongTabTextsAreDrawnCutTo62Characters) {
    CXTabCtrl tabs;
    tabs.addTab(QString(70, QLatin1Char('a')));
    tabs.addTab(QStringLiteral("short"));
    EXPECT_EQ(tabs.drawnText(0), std::string(62, 'a'));
    EXPECT_EQ(tabs.drawnText(1), "short");
    // There are two tabs, so index 5 does not exist and gives an empty text.
    EXPECT_EQ(tabs.drawnText(5), "");
    tabs.resize(600, 30);
    QImage image(tabs.size(), QImage::Format_ARGB32);
    tabs.render(&image);  // draws every tab without failing
    EXPECT_EQ(tabs.selectedTextColor, tabs.textColor);
}

TEST(CNumEditInDialog, EnterAndEscapeLeaveAnUnfinishedEntryAsItIs) {
    // The dialog checks its fields itself on OK: an entry it must refuse is not
    // turned into the lower limit on the way.
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
        HostDialog dlg({{IDC_NUM, ControlKind::Edit, 0, 0, 50, 14, ""},
                        {IDOK, ControlKind::DefPushButton, 0, 20, 50, 14, "OK"},
                        {IDCANCEL, ControlKind::PushButton, 60, 20, 50, 14, "Cancel"}},
                       {{IDC_NUM, make<CNumEdit>()}});
        std::string seen;
        ScriptedDialogs script;
        script.push([&seen, key](Dialog& d) {
            auto* edit = d.itemAs<CNumEdit>(IDC_NUM);
            // An empty entry is not a number and would read as 1, the lower limit, so a rewrite of
            // the field on the way out would show "1".
            edit->setLimits(1.0f, 99.0f);
            edit->setFocus();
            QTest::keyClick(edit, key);
            seen = edit->text().toStdString();
            // If the edit swallowed the key, the dialog would still be running. Ending it with -5,
            // which is neither expected result, turns that into a failed comparison instead of a
            // hang.
            if (d.isModalRunning()) d.endDialog(-5);
        });
        EXPECT_EQ(dlg.doModal(), expected) << key;
        EXPECT_EQ(seen, "") << key;
    }
}
