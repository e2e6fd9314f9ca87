/*
 * Runs the 2D / 3D settings dialog and checks what it shows, what OK stores and what Cancel leaves
 * alone. Values go from the kernel settings into the controls on opening and back on OK, after
 * range limits have been applied. The contour colour grade comes either from the automatic grade
 * given to the constructor or from the legend's editor, depending on the automatic check. The
 * terrain server's address is kept in the registry, and an unusable one stops OK before anything
 * is stored.
 */
#include "ChartViewDialogs/C2D3DSetupDlg.h"

#include "ChartViewDialogs/ColorGradeCreatorDlg.h"
#include "ColorGrades/ColorGradesManager.h"
#include "DialogTestSupport.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "TerrainBase/TerrainDBManager.h"
#include "TerrainBase/TerrainServer.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Controls.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zelvo::test;
using namespace zelvo::platform;
using D = C2D3DSetupDlg;

namespace {

// Given to the dialogs as the chart window's automatic grade. The editor answers below choose
// themes 2 and 4, which it does not use, so a stored theme shows where it came from.
const ColorGradeParams Automatic{0.5f, 30.0f, 5.0f, 1};

// Sets the state outright instead of toggling it, then sends the notice, so the result does not
// depend on how the box stood before.
void click(Dialog& dialog, int id, int check) {
    dialog.setButtonCheck(id, check);
    dialog.sendCommand(id, Notify::Clicked);
}

// The colour-grade editor as the legend opens it: new ends and a theme, then OK.
ScriptedDialogs::Action editorAnswer(const char* min, const char* max, int themeIndex) {
    // The action runs after this function has returned, so its values are captured by copy. For
    // the two texts that copies the pointers, so the characters must live on, as string literals
    // do.
    return [=](Dialog& editor) {
        EXPECT_EQ(editor.templateId(), ColorGradeCreatorDlg::IDD);
        editor.setItemText(ColorGradeCreatorDlg::IDC_MIN, min);
        editor.setItemText(ColorGradeCreatorDlg::IDC_MAX, max);
        lists::setCurSel(editor.item(ColorGradeCreatorDlg::IDC_THEME), themeIndex);
        // Selecting by code is followed by the notice that a user's choice would send; OK comes
        // last because it closes the editor.
        editor.sendCommand(ColorGradeCreatorDlg::IDC_THEME, Notify::SelChange);
        editor.sendCommand(IDOK, Notify::Clicked);
    };
}

} // namespace

TEST(C2D3DSetupDlgTest, ShowsTheSettingsAndEnablesByTheChecks) {
    KernalSettings* settings = KernalSettings::getInstance();
    // Set before the dialog is built, as the expected 40 and "Low" come from here.
    settings->setShowContourColors(true);
    settings->setDepthCellResolution(64);
    settings->setContourColorAlphaPercent(40);
    D dialog(Automatic);
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "2D / 3D settings");
        EXPECT_EQ(dialog.itemText(D::IDC_INTERVAL_UNIT), "[ s ]");
        EXPECT_EQ(dialog.itemText(D::IDC_TRANSPARENCY), "40");
        EXPECT_EQ(pos(dialog.item(D::IDC_TRANSPARENCY_SPIN)), 40);
        EXPECT_EQ(dialog.itemText(D::IDC_INTERVAL), "60");
        QWidget* density = dialog.item(D::IDC_DENSITY);
        ASSERT_EQ(lists::count(density), 4);
        EXPECT_EQ(lists::itemText(density, lists::curSel(density)), "Low");
        // The resolution is kept as the entry's data, so it does not have to match the row number
        // or the text.
        EXPECT_EQ(lists::itemData(density, lists::curSel(density)), 64);
        EXPECT_EQ(dialog.buttonCheck(D::IDC_SHOW_COLORGRADES), 1);
        EXPECT_EQ(dialog.buttonCheck(D::IDC_AUTO_COLORGRADES), 1);
        EXPECT_EQ(dialog.buttonCheck(D::IDC_CHART_DEPTHS), 1);
        EXPECT_EQ(dialog.buttonCheck(D::IDC_USER_DEPTHS), 0);
        EXPECT_TRUE(dialog.isItemEnabled(D::IDC_LEGEND));
        EXPECT_TRUE(dialog.isItemEnabled(D::IDC_SHOW_USERPLOT_LAYER));
        // Taken while the legend is enabled, to compare with the greyed picture later.
        const QImage coloured = dialog.item(D::IDC_LEGEND)->grab().toImage();

        click(dialog, D::IDC_SHOW_COLORGRADES, 0);
        EXPECT_FALSE(dialog.isItemEnabled(D::IDC_LEGEND));
        EXPECT_FALSE(dialog.isItemEnabled(D::IDC_AUTO_COLORGRADES));
        EXPECT_NE(dialog.item(D::IDC_LEGEND)->grab().toImage(), coloured) << "the legend is greyed";
        click(dialog, D::IDC_SHOW_SEAMAP, 0);
        // The user plot layer depends on the sea map's check and follows it both ways, at once and
        // without an idle pass.
        EXPECT_FALSE(dialog.isItemEnabled(D::IDC_SHOW_USERPLOT_LAYER));
        click(dialog, D::IDC_SHOW_SEAMAP, 1);
        EXPECT_TRUE(dialog.isItemEnabled(D::IDC_SHOW_USERPLOT_LAYER));
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // The box was cleared inside the dialog, but the setting is still on.
    EXPECT_TRUE(settings->getShowContourColors()) << "Cancel stores nothing";
}

TEST(C2D3DSetupDlgTest, OkStoresEverySettingWithinItsRange) {
    KernalSettings* settings = KernalSettings::getInstance();
    struct Case {
        const char* transparency;
        const char* interval;
        int storedTransparency;
        int storedInterval;
    };
    // Transparency is held within 0..90 and the interval within 3..120: 300 gives 90, -4 gives 0,
    // 500 gives 120 and 1 gives 3. Empty text or text without a number ends at the lower limit,
    // while "25 %" is read up to the blank and gives 25.
    const Case cases[] = {{"300", "500", 90, 120}, {"95", "1", 90, 3}, {"-4", "", 0, 3},
                          {"25 %", "45", 25, 45},  {"", "abc", 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.transparency) + " / " + c.interval);
        // The settings carry over from one case to the next, so the steps below set each control
        // they check and do not rely on defaults.
        D dialog(Automatic);
        const int result = runDialog(dialog, [&] {
            click(dialog, D::IDC_SHOW_COLORGRADES, 1);
            click(dialog, D::IDC_AUTO_COLORGRADES, 1);
            click(dialog, D::IDC_SHOW_CONTOUR_LINES, 1);
            click(dialog, D::IDC_USER_DEPTHS, 1);
            click(dialog, D::IDC_CHART_DEPTHS, 0);
            click(dialog, D::IDC_SHOW_GRID, 1);
            click(dialog, D::IDC_SHOW_2D, 0);
            click(dialog, D::IDC_HARDWARE_ACCELERATION, 0);
            // The pen is a dialog within the dialog. Its attributes are changed directly, and OK
            // of the outer dialog has to collect them.
            auto* pen = dialog.findSubDialogAs<PenSettingsSubDlg>(D::IDC_PEN);
            ASSERT_NE(pen, nullptr);
            pen->attributes.setWidthCode(UserLineAttributes::Thick);
            // Row 3 is the last of the four densities; its data, 128, is what gets stored.
            lists::setCurSel(dialog.item(D::IDC_DENSITY), 3);
            dialog.setItemText(D::IDC_TRANSPARENCY, c.transparency);
            dialog.setItemText(D::IDC_INTERVAL, c.interval);
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(settings->getContourColorAlphaPercent(), c.storedTransparency);
        EXPECT_EQ(settings->get3dAutoUpdateTimeout(), c.storedInterval);
        EXPECT_TRUE(settings->getShowContourColors());
        EXPECT_TRUE(settings->getAutoContourColors());
        EXPECT_TRUE(settings->getShowContourLines());
        EXPECT_EQ(settings->getContourLineAttributes().getWidthCode(), UserLineAttributes::Thick);
        // The two depth sources are separate settings: the user depths' check goes to the depth
        // database and the chart depths' check to the C-Map one.
        EXPECT_TRUE(settings->getUseDepthDBIn3d());
        EXPECT_FALSE(settings->getUseCMapIn3d());
        EXPECT_TRUE(settings->getShow3dGrid());
        EXPECT_FALSE(settings->getShow2dIn3d());
        EXPECT_FALSE(settings->getUseOpenGLDisplayLists());
        EXPECT_EQ(settings->getDepthCellResolution(), 128);
        // Automatic colours: the chart window's automatic grade is the stored one.
        const ColorGradeParams stored = getContoursColorGrade();
        EXPECT_FLOAT_EQ(stored.min, Automatic.min);
        EXPECT_FLOAT_EQ(stored.max, Automatic.max);
        EXPECT_EQ(stored.theme, Automatic.theme);
    }
}

TEST(C2D3DSetupDlgTest, LegendEditsTheManualGradeAndTheAutomaticTheme) {
    // Called for its effect: the manager is there before the first dialog needs it.
    ColorGradesManager::getInstance();
    // Manual colours: the editor's range is stored; min 5 and max 5 give 5 and 6.
    D manual(Automatic);
    runDialog(
        manual,
        [&] {
            click(manual, D::IDC_SHOW_COLORGRADES, 1);
            // Must be off before the legend is clicked, because the check decides whether the
            // editor's range is kept or just its theme.
            click(manual, D::IDC_AUTO_COLORGRADES, 0);
            manual.sendCommand(D::IDC_LEGEND, Notify::Clicked);
            manual.sendCommand(IDOK, Notify::Clicked);
        },
        {editorAnswer("5", "5", 2)});
    ColorGradeParams stored = getContoursColorGrade();
    EXPECT_FLOAT_EQ(stored.min, 5);
    // Equal ends would leave a range of zero width, so the maximum is moved to one above the
    // minimum.
    EXPECT_FLOAT_EQ(stored.max, 6);
    EXPECT_EQ(stored.theme, 2);
    EXPECT_FLOAT_EQ(contoursGradient.getMaxValue(), 6.0f) << "the contours gradient follows";
    EXPECT_FALSE(KernalSettings::getInstance()->getAutoContourColors());

    // Automatic colours: the theme chosen in the editor goes with the automatic grade.
    D automatic(Automatic);
    runDialog(
        automatic,
        [&] {
            click(automatic, D::IDC_AUTO_COLORGRADES, 1);
            automatic.sendCommand(D::IDC_LEGEND, Notify::Clicked);
            // The theme is taken over as soon as the editor closes, before OK of this dialog.
            EXPECT_EQ(automatic.getAutomaticParams().theme, 4);
            automatic.sendCommand(IDOK, Notify::Clicked);
        },
        {editorAnswer("1", "2", 4)});
    stored = getContoursColorGrade();
    // The range 1 to 2 entered in the editor is dropped; the ends are still those of the automatic
    // grade.
    EXPECT_FLOAT_EQ(stored.min, Automatic.min);
    EXPECT_EQ(stored.theme, 4);

    // Without contour colours nothing is stored as the grade.
    D off(Automatic);
    runDialog(off, [&] {
        click(off, D::IDC_SHOW_COLORGRADES, 0);
        off.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_FALSE(KernalSettings::getInstance()->getShowContourColors());
    // Theme 4 is left from the dialog before. Storing this dialog's own automatic grade would have
    // replaced it.
    EXPECT_EQ(getContoursColorGrade().theme, 4);
}

// The server of the terrain tiles: no host unless the navigator enters one,
// kept as "server" under "Terrain Base" where the tile download reads it.
TEST(C2D3DSetupDlgTest, TheTerrainServerIsShownAndStoredOnlyWhenUsable) {
    EXPECT_EQ(TerrainServer::storedAddress(), "") << "no host is shipped";
    EXPECT_FALSE(TerrainServer::fromSettings().has_value());

    D first(Automatic);
    EXPECT_EQ(runDialog(first, [&] {
                  EXPECT_EQ(first.itemText(D::IDC_TERRAIN_SERVER), "");
                  EXPECT_EQ(first.itemText(D::IDC_TERRAIN_SERVER_LABEL), "Terrain server");
                  // The blanks around the address are there to be cut off before it is stored.
                  first.setItemText(D::IDC_TERRAIN_SERVER, "  http://127.0.0.1:8080/tiles  ");
                  first.sendCommand(IDOK, Notify::Clicked);
              }),
              IDOK);
    std::string stored;
    ASSERT_TRUE(readRegistryString(TerrainBaseRegistryKey, "server", stored));
    EXPECT_EQ(stored, "http://127.0.0.1:8080/tiles");
    ASSERT_TRUE(TerrainServer::fromSettings().has_value());
    // The host keeps its port but neither the scheme nor the path.
    EXPECT_EQ(TerrainServer::fromSettings()->host(), "127.0.0.1:8080");

    // An address the download cannot use: an error box, the dialog stays open
    // and nothing at all is stored; Cancel then leaves every setting as it was.
    ScriptedMessageBoxes boxes;
    // A known value that differs from the 10 entered below, so a partial store would show.
    KernalSettings::getInstance()->setContourColorAlphaPercent(40);
    D second(Automatic);
    EXPECT_EQ(runDialog(second, [&] {
                  EXPECT_EQ(second.itemText(D::IDC_TERRAIN_SERVER), "http://127.0.0.1:8080/tiles");
                  second.setItemText(D::IDC_TRANSPARENCY, "10");
                  // Three ways to be refused: another scheme, a path that climbs up with "..", and
                  // a blank in the host.
                  for (const char* refused : {"gopher://host/tiles", "http://host/../up", "http://a b/"}) {
                      second.setItemText(D::IDC_TERRAIN_SERVER, refused);
                      second.sendCommand(IDOK, Notify::Clicked);
                      // A refused OK must leave the window open, which also lets the loop go on in
                      // the same dialog.
                      EXPECT_TRUE(second.window()->isVisible()) << refused;
                  }
                  second.sendCommand(IDCANCEL, Notify::Clicked);
              }),
              IDCANCEL);
    // One box for each refused address; the closing Cancel adds none.
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    // rfind from position 0 tests the beginning of the text, so whatever follows the first
    // sentence may change.
    EXPECT_EQ(boxes.boxes()[0].text.rfind("The terrain server's address cannot be used.", 0), 0u);
    EXPECT_EQ(TerrainServer::storedAddress(), "http://127.0.0.1:8080/tiles");
    // Still 40 and not 10: the address is checked before the other values are written.
    EXPECT_EQ(KernalSettings::getInstance()->getContourColorAlphaPercent(), 40);

    // Emptied: no server again.
    D third(Automatic);
    runDialog(third, [&] {
        // A single blank counts as empty after trimming, so it removes the stored address and is
        // not treated as an unusable one.
        third.setItemText(D::IDC_TERRAIN_SERVER, " ");
        third.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(TerrainServer::storedAddress(), "");
    EXPECT_FALSE(TerrainServer::fromSettings().has_value());
}
