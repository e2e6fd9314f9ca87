/*
 * Checks the helpers that read and write dialog controls by id, against a small host dialog that
 * is created anew for each test. Readers report success in their return value and deliver through
 * a reference, so the tests preset that variable to see whether it was touched. A null dialog, an
 * unknown id and a null window are accepted and answered with false or 0.
 */
#include "ZelvoDialog/DlgItemHelpers.h"

#include "TestDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace zelvo::platform;
using zelvo::test::HostDialog;

namespace {
constexpr int IDC_EDIT = 10, IDC_CHECK = 11, IDC_THREE = 12;

struct DlgItemHelpers : ::testing::Test {
    HostDialog dlg{{{IDC_EDIT, ControlKind::Edit, 0, 0, 50, 14, ""},
                    {IDC_CHECK, ControlKind::CheckBox, 0, 20, 50, 10, "c"},
                    {IDC_THREE, ControlKind::ThreeState, 0, 40, 50, 10, "t"}}};
    // The controls do not exist before create. A failed ASSERT here keeps the test body from
    // running against missing widgets.
    void SetUp() override { ASSERT_TRUE(dlg.create()); }
};
} // namespace

// The integer reader takes the leading digits and succeeds even with none, giving 0. The double
// reader is stricter but may still write: "12abc" fails yet leaves 12.0, "x1" fails with 0.0, and
// an empty text fails and leaves the preset -1.0. A comma works as decimal point, so "3,25" gives
// 3 and 3.25.
TEST_F(DlgItemHelpers, NumbersFollowTheProgramsReadingRules) {
    struct Case {
        const char* text;
        bool intOk;
        int intValue;
        bool doubleOk;
        double doubleValue;
    };
    const Case cases[] = {
        {"12abc", true, 12, false, 12.0}, {"", true, 0, false, -1.0},   {"3,25", true, 3, true, 3.25},
        {"  -7", true, -7, true, -7.0},   {"x1", true, 0, false, 0.0},  {"1.5e2", true, 1, true, 150.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(setDlgItemText(&dlg, IDC_EDIT, c.text));
        // -99 is no expected result, so a reader that wrote nothing would show up.
        int i = -99;
        EXPECT_EQ(getDlgItemInt(&dlg, IDC_EDIT, i), c.intOk) << c.text;
        EXPECT_EQ(i, c.intValue) << c.text;
        double d = -1.0;
        EXPECT_EQ(getDlgItemDouble(&dlg, IDC_EDIT, d), c.doubleOk) << c.text;
        EXPECT_DOUBLE_EQ(d, c.doubleValue) << c.text;
    }
}

TEST_F(DlgItemHelpers, OnlyACheckedButtonCountsAsChecked) {
    setDlgItemCheck(&dlg, IDC_CHECK, true);
    EXPECT_TRUE(isDlgItemChecked(&dlg, IDC_CHECK));
    EXPECT_EQ(setDlgItemCheck(&dlg, IDC_CHECK, false), 0);
    EXPECT_FALSE(isDlgItemChecked(&dlg, IDC_CHECK));
    // A half-checked box is neither on nor off; the helper counts it as not checked.
    static_cast<QCheckBox*>(dlg.item(IDC_THREE))->setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(isDlgItemChecked(&dlg, IDC_THREE));
}

TEST_F(DlgItemHelpers, AMissingDialogOrControlTouchesNothing) {
    std::string text = "kept";
    int i = 5;
    double d = 2.5;
    for (Dialog* dialog : {static_cast<Dialog*>(nullptr), static_cast<Dialog*>(&dlg)}) {
        // Two ways to miss: a null dialog with an id that is otherwise valid, and a real dialog
        // with an id it does not have.
        const int id = dialog ? 4242 : IDC_EDIT;
        EXPECT_FALSE(setDlgItemText(dialog, id, "x"));
        EXPECT_FALSE(setDlgItemString(dialog, id, "x"));
        EXPECT_FALSE(enableDlgItem(dialog, id, false));
        EXPECT_FALSE(isDlgItemChecked(dialog, id));
        EXPECT_EQ(setDlgItemCheck(dialog, id, true), 0);
        EXPECT_FALSE(getDlgItemString(dialog, id, text));
        EXPECT_FALSE(getDlgItemInt(dialog, id, i));
        EXPECT_FALSE(getDlgItemDouble(dialog, id, d));
    }
    EXPECT_FALSE(getWindowString(nullptr, text));
    EXPECT_FALSE(getWindowInt(nullptr, i));
    EXPECT_FALSE(getWindowDouble(nullptr, d));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(i, 5);
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(dlg.isItemEnabled(IDC_EDIT));
}

TEST_F(DlgItemHelpers, TextsAndEnableState) {
    EXPECT_TRUE(setDlgItemString(&dlg, IDC_EDIT, "Æble"));
    std::string text;
    EXPECT_TRUE(getDlgItemString(&dlg, IDC_EDIT, text));
    EXPECT_EQ(text, "Æble");
    // A null text empties the control and still counts as success.
    EXPECT_TRUE(setDlgItemText(&dlg, IDC_EDIT, nullptr));
    EXPECT_TRUE(getWindowString(dlg.item(IDC_EDIT), text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(enableDlgItem(&dlg, IDC_EDIT, false));
    EXPECT_FALSE(dlg.isItemEnabled(IDC_EDIT));
}
