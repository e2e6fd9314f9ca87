/*
 * Checks that the light sector dialog works directly on the kernel settings: edits are stored
 * while it is open, OK writes its values once more, and Cancel restores what was there at opening.
 * The settings object is shared by dialog and test, so each test sets what it depends on before it
 * builds the dialog, apart from the default radius and transparency that the first one expects.
 */
#include "ChartEngineDialogs/LightSectorsDlg.h"

#include "ChartViewDialogs/DialogTestSupport.h"
#include "KernalSettings/KernalSettings.h"
#include "platform/dialogs/UpDownControl.h"

#include <gtest/gtest.h>

using namespace zelvo::platform;
using zelvo::test::runDialog;
using SectorsDlg = LightSectorsDlg;

namespace {
void type(Dialog& dialog, int id, const std::string& text) {
    dialog.setItemText(id, text);  // reports the change as typing does
}
} // namespace

TEST(LightSectorsDlgTest, ChangesTakeEffectAtOnceAndOkStoresAllThree) {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setShowLightSectors(true);
    SectorsDlg dialog;
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "Light Sectors");
        EXPECT_EQ(dialog.buttonCheck(SectorsDlg::IDC_SHOW), 1);
        // Neither 100 nor 50 is set here, so the test needs these two settings at their defaults.
        EXPECT_EQ(dialog.itemText(SectorsDlg::IDC_RADIUS), "100");
        EXPECT_EQ(dialog.itemText(SectorsDlg::IDC_TRANSPARENCY), "50");
        type(dialog, SectorsDlg::IDC_RADIUS, "250");
        EXPECT_EQ(settings->getPixelRadiusLightSectors(), 250) << "stored while the dialog is open";
        // One click on the upper arrow goes from 50 to 51 and is stored like typed text.
        dialog.itemAs<UpDownControl>(SectorsDlg::IDC_TRANSPARENCY_SPIN)->clickArrow(true);
        EXPECT_EQ(settings->getTransparencyLightSectors(), 51);
        // Too large a number is cut to the upper end: 9000 becomes 500.
        type(dialog, SectorsDlg::IDC_RADIUS, "9000");
        EXPECT_EQ(settings->getPixelRadiusLightSectors(), 500) << "kept within 10..500";
        type(dialog, SectorsDlg::IDC_RADIUS, "abc");
        EXPECT_EQ(settings->getPixelRadiusLightSectors(), 500) << "no number: the last position";
        // The dialog does not notice this write. It still holds 500, which OK puts over the 123.
        settings->setPixelRadiusLightSectors(123);  // changed behind the dialog's back
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(settings->getPixelRadiusLightSectors(), 500) << "OK stores the dialog's values again";
    EXPECT_EQ(settings->getTransparencyLightSectors(), 51);
    EXPECT_TRUE(settings->getShowLightSectors());
}

TEST(LightSectorsDlgTest, UncheckingTurnsTheSectorsOffAndGreysTheValues) {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setShowLightSectors(true);
    SectorsDlg dialog;
    runDialog(dialog, [&] {
        dialog.setButtonCheck(SectorsDlg::IDC_SHOW, 0);
        dialog.sendCommand(SectorsDlg::IDC_SHOW, Notify::Clicked);
        EXPECT_FALSE(settings->getShowLightSectors());
        // The enabled states are refreshed in the idle pass, so one is run by hand before they are
        // read.
        dialog.kickIdle();
        for (int id : {SectorsDlg::IDC_RADIUS, SectorsDlg::IDC_RADIUS_SPIN, SectorsDlg::IDC_TRANSPARENCY, SectorsDlg::IDC_TRANSPARENCY_SPIN})
            EXPECT_FALSE(dialog.isItemEnabled(id)) << id;
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_FALSE(settings->getShowLightSectors());
}

TEST(LightSectorsDlgTest, CancelPutsBackWhatWasThereWhenTheDialogOpened) {
    KernalSettings* settings = KernalSettings::getInstance();
    // These three must be set before the dialog opens and differ from what is entered below;
    // otherwise a Cancel that restored nothing would pass.
    settings->setShowLightSectors(false);
    settings->setPixelRadiusLightSectors(200);
    settings->setTransparencyLightSectors(30);
    SectorsDlg dialog;
    const int result = runDialog(dialog, [&] {
        dialog.setButtonCheck(SectorsDlg::IDC_SHOW, 1);
        dialog.sendCommand(SectorsDlg::IDC_SHOW, Notify::Clicked);
        type(dialog, SectorsDlg::IDC_RADIUS, "400");
        type(dialog, SectorsDlg::IDC_TRANSPARENCY, "80");
        // Shows that the edit had really reached the settings, so Cancel has something to undo.
        EXPECT_EQ(settings->getPixelRadiusLightSectors(), 400);
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(settings->getShowLightSectors());
    EXPECT_EQ(settings->getPixelRadiusLightSectors(), 200);
    EXPECT_EQ(settings->getTransparencyLightSectors(), 30);
}
