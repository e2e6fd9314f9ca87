// The search pattern dialog: its values, Apply with the loops limits and the
// refusals, and closing it.
#include "PointSettingsDialog/EditSARPatternDlg.h"

#include "LanguageManager/LanguageManager.h"
#include "Sar/SARExpandingSquare.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>
#include <QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zelvo::platform;
using ::testing::_;
using ::testing::DoubleEq;

namespace {

// Wrapped in StrictMock wherever it is used here, so a call without an expectation fails the test.
// That is how the tests notice an activation or a close report that should not have happened.
class MockSARPatternKernel : public SARPatternKernel {
public:
    // The order is datum, course, track spacing, loops. The SARExpandingSquare constructor used
    // below takes spacing, loops and course instead, so the two doubles are easily swapped.
    MOCK_METHOD(void, activateSARExpandingSquare, (const GeoPos&, double, double, int), (override));
    MOCK_METHOD(void, editSARPatternDlgCloses, (EditSARPatternDlg*), (override));
};

// Each test starts with an open dialog showing the same pattern: 55.5 N, 10.25 W, spacing 0.5, 3
// loops, course 45.
class EditSARPatternDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = new EditSARPatternDlg(nullptr, kernel);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests need not check
        // that the dialog exists.
        ASSERT_TRUE(dialog->create());
        SARExpandingSquare pattern(GeoPos(55.5, -10.25), 0.5, 3, 45.0);
        dialog->setSARPattern(pattern);
    }
    // TearDown runs before the fixture's members are destroyed, so the kernel the dialog was given
    // still exists here. The strict mock also means that plain deletion must not report a close.
    void TearDown() override { delete dialog; }

    ::testing::StrictMock<MockSARPatternKernel> kernel;
    EditSARPatternDlg* dialog = nullptr;
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(EditSARPatternDlgTest, ShowsThePatternAndEnablesApplyOnAnyChange) {
    EXPECT_EQ(dialog->itemText(EditSARPatternDlg::IDC_LAT), "55°30'000 N");
    EXPECT_EQ(dialog->itemText(EditSARPatternDlg::IDC_LON), "010°15'000 W");
    EXPECT_EQ(dialog->itemText(EditSARPatternDlg::IDC_COURSE), "45.0");
    EXPECT_EQ(dialog->itemText(EditSARPatternDlg::IDC_SPACING), "0.50");
    EXPECT_EQ(dialog->itemText(EditSARPatternDlg::IDC_LOOPS), "3");
    for (const int id : {EditSARPatternDlg::IDC_LAT, EditSARPatternDlg::IDC_LON, EditSARPatternDlg::IDC_COURSE,
                         EditSARPatternDlg::IDC_SPACING, EditSARPatternDlg::IDC_LOOPS}) {
        // Setting the pattern again disables Apply, so each edit has to enable it by itself and
        // not profit from the change before.
        SARExpandingSquare pattern(GeoPos(55.5, -10.25), 0.5, 3, 45.0);
        dialog->setSARPattern(pattern);
        EXPECT_FALSE(dialog->isItemEnabled(EditSARPatternDlg::IDC_APPLY));
        // The added blank leaves the value as it was; a change of the text is enough to enable
        // Apply.
        dialog->setItemText(id, dialog->itemText(id) + " ");
        EXPECT_TRUE(dialog->isItemEnabled(EditSARPatternDlg::IDC_APPLY)) << id;
    }
}

TEST_F(EditSARPatternDlgTest, ApplyLimitsTheLoopsAndReachesTheKernel) {
    // Loops are kept within 1 to 100. The number at the start of the text counts, so "12x" gives
    // 12, and "abc" gives no number and ends at the lower limit 1. None of these is refused.
    const struct {
        const char* typed;
        int loops;
    } cases[] = {{"0", 1}, {"-5", 1}, {"250", 100}, {"12x", 12}, {"abc", 1}, {"7", 7}};
    for (const auto& c : cases) {
        // One expectation per case, verified and cleared at the end of the round, so a missing
        // call is reported in its own case and an old expectation cannot match a later one.
        EXPECT_CALL(kernel, activateSARExpandingSquare(_, DoubleEq(45.0), DoubleEq(0.5), c.loops)).Times(1);
        dialog->setItemText(EditSARPatternDlg::IDC_LOOPS, c.typed);
        dialog->sendCommand(EditSARPatternDlg::IDC_APPLY, Notify::Clicked);
        // A successful Apply disables the button until the next change.
        EXPECT_FALSE(dialog->isItemEnabled(EditSARPatternDlg::IDC_APPLY)) << c.typed;
        ::testing::Mock::VerifyAndClearExpectations(&kernel);
    }
    // A west sign typed as 'v' is taken as west; a comma as the decimal point.
    GeoPos applied;
    // The 7 loops are left over from the last case above. The action copies the datum because the
    // reference is only sure to be valid during the call.
    EXPECT_CALL(kernel, activateSARExpandingSquare(_, DoubleEq(90.0), DoubleEq(1.25), 7))
        .WillOnce([&applied](const GeoPos& datum, double, double, int) { applied = datum; });
    dialog->setItemText(EditSARPatternDlg::IDC_LON, "008°30'000 E");
    // The typed letter replaces the E, so 8°30' east becomes west, which is -8.5 in the datum.
    dialog->itemAs<LatLonEdit>(EditSARPatternDlg::IDC_LON)->typeCharacter(QStringLiteral("v"));
    dialog->setItemText(EditSARPatternDlg::IDC_COURSE, "90");
    dialog->setItemText(EditSARPatternDlg::IDC_SPACING, "1,25");
    dialog->sendCommand(EditSARPatternDlg::IDC_APPLY, Notify::Clicked);
    // The latitude was not edited and comes from the pattern given in SetUp.
    EXPECT_NEAR(applied.getLat(), 55.5, 1e-9);
    EXPECT_NEAR(applied.getLon(), -8.5, 1e-9);
    EXPECT_EQ(boxes.count(), 0u);
}

// No call is expected on the strict kernel, so each case also proves that a refused pattern does
// not reach it.
TEST_F(EditSARPatternDlgTest, ASpacingOfZeroOrNoPositionIsRefusedAndThePatternKept) {
    const struct {
        int id;
        const char* typed;
        const char* key;
    } cases[] = {{EditSARPatternDlg::IDC_SPACING, "0", "str_EDITSARPATTER_DLG_BAD_SPACING"},
                 {EditSARPatternDlg::IDC_SPACING, "-1.5", "str_EDITSARPATTER_DLG_BAD_SPACING"},
                 {EditSARPatternDlg::IDC_SPACING, "abc", "str_EDITSARPATTER_DLG_BAD_SPACING"},
                 {EditSARPatternDlg::IDC_LAT, "nord", "str_BAD_POSITION_TEXT"}};
    for (const auto& c : cases) {
        // Puts valid values back into all edits and empties the record of boxes, so a bad text
        // from the case before cannot cause this refusal.
        SARExpandingSquare pattern(GeoPos(55.5, -10.25), 0.5, 3, 45.0);
        dialog->setSARPattern(pattern);
        boxes.clear();
        dialog->setItemText(c.id, c.typed);
        dialog->sendCommand(EditSARPatternDlg::IDC_APPLY, Notify::Clicked);
        // Unlike the loops, the spacing is not moved into a range: 0, a negative number and a text
        // without a number each bring one message.
        ASSERT_EQ(boxes.count(), 1u) << c.typed;
        EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr(c.key));
        // The pattern keeps its old spacing, and Apply stays enabled so that the corrected text
        // can be applied.
        EXPECT_DOUBLE_EQ(dialog->getTrackSpacing(), 0.5);
        EXPECT_TRUE(dialog->isItemEnabled(EditSARPatternDlg::IDC_APPLY));
    }
}

// The fixture is not used because its TearDown deletes the dialog, while here closing is what must
// make it go.
TEST(EditSARPatternDlgCloseTest, CloseTellsTheKernelAndTheDialogGoes) {
    ::testing::StrictMock<MockSARPatternKernel> kernel;
    auto* dialog = new EditSARPatternDlg(nullptr, kernel);
    ASSERT_TRUE(dialog->create());
    // The QPointer turns null when the window is destroyed, so it can be asked afterwards without
    // touching a dead object.
    QPointer<QDialog> window = dialog->window();
    // Set before the click, since the strict kernel would otherwise fail on the close report.
    EXPECT_CALL(kernel, editSARPatternDlgCloses(dialog)).Times(1);
    dialog->sendCommand(EditSARPatternDlg::IDC_CLOSE, Notify::Clicked);
    // The window's end is checked only after the event loop has run, which leaves room for a
    // deletion that is queued and not done inside the click.
    processEventsUntilIdle();
    EXPECT_TRUE(window.isNull());
}
