/*
 * Pins how three text edits become a colour range, first through the static readRange alone and
 * then through the running dialog. The dialog test starts from given parameters, changes edits
 * from inside the modal loop and sends the commands a user would. Apply writes the corrected
 * values back into the edits and the preview, and OK reads the edits again, so the parameters
 * checked after the loop come from the last texts entered.
 */
#include "ChartViewDialogs/ColorGradeCreatorDlg.h"

#include "ColorGrades/ColorGradient.h"
#include "DialogTestSupport.h"
#include "platform/dialogs/Controls.h"

#include <gtest/gtest.h>

using namespace zelvo::test;
using namespace zelvo::platform;

TEST(ColorGradeCreatorDlgTest, EditsAreReadIntoAnAscendingRangeWithABoundedStep) {
    struct Case {
        const char* name;
        const char *min, *max, *step;
        float expectedMin, expectedMax, expectedStep;
    };
    // The step is held between a tenth of the range and the whole range. For 0 to 100 a step of
    // 0.1 rises to 10, and for 20 and 0 the ends swap and a step of 50 falls to 20. An empty edit
    // takes its default, while text without a number counts as 0, so "x" over 0 to 8 gives 0.8.
    const Case cases[] = {
        {"equal ends: one wider, step at most the range", "5", "5", "3", 5, 6, 1},
        {"equal ends: step at least a tenth", "5", "5", "0.01", 5, 6, 0.1f},
        {"reversed ends are swapped, step at most the range", "20", "0", "50", 0, 20, 20},
        {"a fine step becomes a tenth of the range", "0", "100", "0.1", 0, 100, 10},
        {"empty edits keep 0, 10 and 1", "", "", "", 0, 10, 1},
        {"decimal comma and trailing text", "1,5", "4.5 m", "1", 1.5f, 4.5f, 1},
        {"no number at all reads as 0", "abc", "8", "x", 0, 8, 0.8f},
    };
    for (const Case& c : cases) {
        const ColorGradeParams p = ColorGradeCreatorDlg::readRange(c.min, c.max, c.step, 2);
        EXPECT_FLOAT_EQ(p.min, c.expectedMin) << c.name;
        EXPECT_FLOAT_EQ(p.max, c.expectedMax) << c.name;
        EXPECT_FLOAT_EQ(p.step, c.expectedStep) << c.name;
        EXPECT_EQ(p.theme, 2) << c.name;
    }
}

TEST(ColorGradeCreatorDlgTest, OkReadsTheEditsAndTheThemeChoice) {
    ColorGradeCreatorDlg dialog(ColorGradeParams{0, 10, 2, 5});
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "Colour grade");
        EXPECT_EQ(dialog.itemText(ColorGradeCreatorDlg::IDC_MIN), "0.00");
        EXPECT_EQ(dialog.itemText(ColorGradeCreatorDlg::IDC_MAX), "10.00");
        EXPECT_EQ(dialog.itemText(ColorGradeCreatorDlg::IDC_STEP), "2.00");
        QWidget* combo = dialog.item(ColorGradeCreatorDlg::IDC_THEME);
        ASSERT_EQ(lists::count(combo), 6);
        EXPECT_EQ(lists::itemData(combo, lists::curSel(combo)), 5) << "the theme given is selected";

        // Apply shows the range as it will be read, and the legend follows it.
        dialog.setItemText(ColorGradeCreatorDlg::IDC_MIN, "5");
        dialog.setItemText(ColorGradeCreatorDlg::IDC_MAX, "5");
        dialog.sendCommand(ColorGradeCreatorDlg::IDC_APPLY, Notify::Clicked);
        EXPECT_EQ(dialog.itemText(ColorGradeCreatorDlg::IDC_MAX), "6.00");
        EXPECT_EQ(dialog.itemText(ColorGradeCreatorDlg::IDC_STEP), "1.00");
        EXPECT_FLOAT_EQ(const_cast<ColorGradient&>(dialog.getPreview()).getMaxValue(), 6.0f);

        lists::setCurSel(combo, 3);
        dialog.sendCommand(ColorGradeCreatorDlg::IDC_THEME, Notify::SelChange);
        EXPECT_EQ(dialog.getParams().theme, 3);
        // The range is now 5 to 6, so 0.25 lies between 0.1 and 1 and OK must keep it unchanged.
        dialog.setItemText(ColorGradeCreatorDlg::IDC_STEP, "0.25");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FLOAT_EQ(dialog.getParams().min, 5);
    EXPECT_FLOAT_EQ(dialog.getParams().max, 6);
    EXPECT_FLOAT_EQ(dialog.getParams().step, 0.25f);
    EXPECT_EQ(dialog.getParams().theme, 3);
}
