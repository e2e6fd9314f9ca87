/*
 * Shows a list of supplementary sections as check boxes and checks how the ticks come back. Row n
 * of the list stands for section n of the vector given to the constructor. The ticks become the
 * sections' enabled flags on OK, while Cancel leaves the flags as they were.
 */
#include "ChartEngineDialogs/NTMaxSupplementarySectionsDlg.h"

#include "ChartViewDialogs/DialogTestSupport.h"
#include "platform/dialogs/CheckListBox.h"

#include <gtest/gtest.h>

using namespace zelvo::platform;
using zelvo::test::runDialog;
using SectionsDlg = NTMaxSupplementarySectionsDlg;

TEST(NTMaxSupplementarySectionsDlgTest, ChecksShowAndSetTheSections) {
    const std::vector<SupplementarySection> sections{{"Harbour details", 11, true}, {"Fishing areas", 22, false},
                                                     {"Wrecks", 33, true}};
    SectionsDlg dialog(sections);
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "MAX Pro Supplementary Datasets");
        auto* list = dialog.itemAs<CheckListBox>(SectionsDlg::IDC_SECTIONS);
        ASSERT_NE(list, nullptr);
        // The rows are addressed by number below, so a wrong count ends the steps here.
        ASSERT_EQ(lists::count(list), 3);
        EXPECT_EQ(lists::itemText(list, 1), "Fishing areas");
        EXPECT_EQ(list->getCheck(0), 1);
        EXPECT_EQ(list->getCheck(1), 0);
        list->setCheck(0, false);
        list->setCheck(1, true);
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(result, IDOK);
    // Names, numbers and order must come back unchanged. Two flags are swapped, and "Wrecks",
    // which was not touched, keeps its tick.
    const std::vector<SupplementarySection> expected{{"Harbour details", 11, false}, {"Fishing areas", 22, true},
                                                     {"Wrecks", 33, true}};
    EXPECT_EQ(dialog.getSections(), expected);
}

TEST(NTMaxSupplementarySectionsDlgTest, CancelKeepsTheListAndAnEmptyListIsAnEmptyDialog) {
    SectionsDlg cancelled({{"Wrecks", 33, true}});
    runDialog(cancelled, [&] {
        cancelled.itemAs<CheckListBox>(SectionsDlg::IDC_SECTIONS)->setCheck(0, false);
        cancelled.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // The box was cleared in the list, yet the flag is still true: a tick alone does not change
    // the section.
    EXPECT_TRUE(cancelled.getSections().front().enabled);

    // With no sections there are no rows, and OK still ends the dialog normally.
    SectionsDlg empty({});
    EXPECT_EQ(runDialog(empty, [&] {
                  EXPECT_EQ(lists::count(empty.item(SectionsDlg::IDC_SECTIONS)), 0);
                  empty.sendCommand(IDOK, Notify::Clicked);
              }),
              IDOK);
    EXPECT_TRUE(empty.getSections().empty());
}
