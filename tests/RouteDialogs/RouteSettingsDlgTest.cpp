// The route display settings dialog: what it shows, what OK stores and the font
// choice with its preview.
#include "Registry/Registry.h"
#include "platform/dialogs/FontDialog.h"
#include "RouteDialogs/RouteSettingsDlg.h"
#include "RouteDialogsTestSupport.h"
#include "RouteManager/RouteManager.h"
#include "RouteManager/RouteTestSupport.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "platform/dialogs/Controls.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>

using namespace route_test;
using namespace zelvo::platform;

namespace {

// Index i here has to match index i of the expected and chosen attribute arrays in the tests
// below: waypoint alarm, next waypoint line, port limit, starboard limit. Reordering one list
// means reordering the others.
const int kPens[] = {RouteSettingsDlg::IDC_WP_ALARM_PEN, RouteSettingsDlg::IDC_NEXT_WP_PEN, RouteSettingsDlg::IDC_PORT_XTE_PEN,
                     RouteSettingsDlg::IDC_STB_XTE_PEN};

// Takes the default registry font and replaces just face and height, so the other fields stay at
// their defaults. strcpy does no length check, so the face name has to fit lfFaceName together
// with its terminator.
LogFont fontNamed(const char* face, LONG height) {
    LogFont font = defaultRegistryFont();
    std::strcpy(font.lfFaceName, face);
    font.lfHeight = height;
    return font;
}

class RouteSettingsDlgTest : public ::testing::Test {
protected:
    // The tests below count on default settings, such as an alarm distance of 0.5 and a
    // cross-track limit of 0.33, so what an earlier test stored must be gone before each one.
    void SetUp() override { startFresh(); }
};

} // namespace

// Two of the five check boxes are switched off in the manager and three keep their defaults, so
// both states are seen. The settings are made before the dialog is constructed.
TEST_F(RouteSettingsDlgTest, ShowsTheSettingsWithOneDecimalAndThePensInTheirPieces) {
    RouteManager* manager = RouteManager::getInstance();
    manager->setShowWpNumber(false);
    manager->setShowNextWpLine(false);
    // 0.25 is exact in binary and lies halfway between 0.2 and 0.3, so it pins down how a tie is
    // shown: the dialog must give "0.2", not "0.3".
    manager->setWpAlarmDist(0.25);
    RouteSettingsDlg dialog;
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "Route Settings");
        EXPECT_EQ(dialog.itemText(RouteSettingsDlg::IDC_WAYPOINT_GROUP), "Waypoint settings");
        EXPECT_EQ(dialog.itemText(RouteSettingsDlg::IDC_FONT_BUTTON), "Font");
        EXPECT_EQ(dialog.itemText(RouteSettingsDlg::IDC_STB_STATIC), "Starboard:");
        EXPECT_EQ(dialog.buttonCheck(RouteSettingsDlg::IDC_SHOW_WP_NO), 0);
        EXPECT_EQ(dialog.buttonCheck(RouteSettingsDlg::IDC_SHOW_NEXT_WP_LINE), 0);
        EXPECT_EQ(dialog.buttonCheck(RouteSettingsDlg::IDC_SHOW_WP_ALARM), 1);
        EXPECT_EQ(dialog.buttonCheck(RouteSettingsDlg::IDC_SHOW_DIR_DIST), 1);
        EXPECT_EQ(dialog.buttonCheck(RouteSettingsDlg::IDC_SHOW_XTE_LIMITS), 1);
        EXPECT_EQ(dialog.itemText(RouteSettingsDlg::IDC_WP_ALARM_DIST), "0.2");
        EXPECT_EQ(dialog.itemText(RouteSettingsDlg::IDC_XTE_LIMIT), "0.3");
        // Read from the manager in the order of kPens, so that the loop can compare piece i with
        // entry i.
        const UserLineAttributes expected[] = {manager->getWpAlarmDistAttributes(), manager->getNextWpLineAttributes(),
                                               manager->getPortXteLimitAttributes(), manager->getStbXteLimitAttributes()};
        for (int i = 0; i < 4; ++i) {
            auto* pen = dialog.findSubDialogAs<PenSettingsSubDlg>(kPens[i]);
            // Leaves the lambda when the piece is not found, before the pointer is used on the
            // following lines.
            ASSERT_NE(pen, nullptr) << kPens[i];
            EXPECT_TRUE(pen->attributes == expected[i]) << kPens[i];
            EXPECT_TRUE(pen->isItemVisible(PenSettingsSubDlg::IDC_WIDTH));
            // Only width, style and colour can be changed.
            for (const int check : {PenSettingsSubDlg::IDC_WIDTH_CHECK, PenSettingsSubDlg::IDC_STYLE_CHECK,
                                    PenSettingsSubDlg::IDC_COLOR_CHECK})
                EXPECT_FALSE(pen->isItemEnabled(check)) << kPens[i] << " " << check;
            EXPECT_TRUE(pen->isItemEnabled(PenSettingsSubDlg::IDC_STYLE));
            // The same id stands for two things: findSubDialogAs finds the pen piece, while the
            // dialog's own item with that id must be hidden.
            EXPECT_FALSE(dialog.isItemVisible(kPens[i]));
        }
        dialog.endDialog(IDCANCEL);
    });
}

TEST_F(RouteSettingsDlgTest, OkStoresEverySettingAndThePensComeBackAfterARestart) {
    RouteSettingsDlg dialog;
    // The four styles and colours all differ and two alphas are below 255, so a swapped pen or a
    // dropped alpha would show in the comparisons after the restart.
    const UserLineAttributes chosen[] = {
        UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Thick, ColorRGBA(1, 2, 3, 255)),
        UserLineAttributes(UserLineAttributes::Dot, UserLineAttributes::Medium, ColorRGBA(4, 5, 6, 128)),
        UserLineAttributes(UserLineAttributes::DashDot, UserLineAttributes::Thin, ColorRGBA(7, 8, 9, 255)),
        UserLineAttributes(UserLineAttributes::DashDotDot, UserLineAttributes::Thick, ColorRGBA(10, 11, 12, 200))};
    const int result = runDialog(dialog, [&] {
        dialog.setButtonCheck(RouteSettingsDlg::IDC_SHOW_WP_NO, 0);
        dialog.setButtonCheck(RouteSettingsDlg::IDC_SHOW_WP_ALARM, 0);
        dialog.setButtonCheck(RouteSettingsDlg::IDC_SHOW_NEXT_WP_LINE, 0);
        dialog.setButtonCheck(RouteSettingsDlg::IDC_SHOW_DIR_DIST, 0);
        dialog.setButtonCheck(RouteSettingsDlg::IDC_SHOW_XTE_LIMITS, 0);
        // The decimal comma is deliberate input: "0,75" has to arrive in the manager as 0.75.
        dialog.setItemText(RouteSettingsDlg::IDC_WP_ALARM_DIST, "0,75");
        dialog.setItemText(RouteSettingsDlg::IDC_XTE_LIMIT, "250");
        for (int i = 0; i < 4; ++i) dialog.findSubDialogAs<PenSettingsSubDlg>(kPens[i])->setLineAttributes(chosen[i]);
        // The width list of the first piece is changed the way the user does it.
        auto* alarmPen = dialog.findSubDialogAs<PenSettingsSubDlg>(RouteSettingsDlg::IDC_WP_ALARM_PEN);
        // Selecting a row from code is followed by an explicit SelChange, because the piece is to
        // react to the notification as it does for a user. The row is looked up from the value 0,
        // so the test does not depend on the order of the width list.
        lists::setCurSel(alarmPen->item(PenSettingsSubDlg::IDC_WIDTH), listValueToPosition(penWidthRows(), 0));
        alarmPen->sendCommand(PenSettingsSubDlg::IDC_WIDTH, Notify::SelChange);
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(result, IDOK);

    // Reading from a restarted manager shows that OK wrote the settings to storage and did not
    // just change them in memory.
    RouteManager* manager = restartManager();
    EXPECT_FALSE(manager->getShowWpNumber());
    EXPECT_FALSE(manager->getShowWpAlarmDist());
    EXPECT_FALSE(manager->getShowNextWpLine());
    EXPECT_FALSE(manager->getShowDirDist());
    EXPECT_FALSE(manager->getShowXteLimits());
    EXPECT_DOUBLE_EQ(manager->getWpAlarmDist(), 0.75);
    EXPECT_DOUBLE_EQ(manager->getXteLimit(), 250.0);  // no range applies
    // Only the width differs from what was set on the piece: Thick became Thin through the list,
    // while the Dash style and the colour (1, 2, 3, 255) must survive that change.
    UserLineAttributes alarm = chosen[0];
    alarm.setWidthCode(UserLineAttributes::Thin);
    EXPECT_TRUE(manager->getWpAlarmDistAttributes() == alarm);
    EXPECT_TRUE(manager->getNextWpLineAttributes() == chosen[1]);
    EXPECT_TRUE(manager->getPortXteLimitAttributes() == chosen[2]);
    EXPECT_TRUE(manager->getStbXteLimitAttributes() == chosen[3]);
}

// A text counts only if it is a number as a whole. "0.7 nm" begins with one, yet the alarm
// distance stays 0.5 and does not become 0.7. "1.5" is the counter-example that does get stored.
TEST_F(RouteSettingsDlgTest, TextsThatAreNoNumberLeaveTheirSettingAndOkRoundsToTheShownDecimal) {
    const struct {
        const char* alarmText;
        double alarm;
    } cases[] = {{"", 0.5}, {"abc", 0.5}, {"0.7 nm", 0.5}, {"1.5", 1.5}};
    for (const auto& c : cases) {
        // Every case needs the defaults back, since the OK of the previous pass has already stored
        // the limit as 0.3 and may have changed the alarm distance.
        startFresh();
        RouteSettingsDlg dialog;
        runDialog(dialog, [&] {
            dialog.setItemText(RouteSettingsDlg::IDC_WP_ALARM_DIST, c.alarmText);
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
        RouteManager* manager = RouteManager::getInstance();
        EXPECT_DOUBLE_EQ(manager->getWpAlarmDist(), c.alarm) << "'" << c.alarmText << "'";
        // The cross-track limit was shown as "0.3" and stored as shown.
        EXPECT_DOUBLE_EQ(manager->getXteLimit(), 0.3);
    }
}

// Changes a check box, a number and the font before cancelling, so that each kind of setting is
// shown to stay in the dialog until OK.
TEST_F(RouteSettingsDlgTest, CancelStoresNothing) {
    RouteSettingsDlg dialog;
    ScriptedFontDialogs fonts;
    // One scripted answer is queued for the single font dialog that the button handler opens
    // below.
    fonts.push(std::make_pair(fontNamed("Liberation Serif", -30), RGB(0, 0, 255)));
    runDialog(dialog, [&] {
        dialog.setButtonCheck(RouteSettingsDlg::IDC_SHOW_WP_NO, 0);
        dialog.setItemText(RouteSettingsDlg::IDC_XTE_LIMIT, "2");
        dialog.OnBnClickedFontButton();
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    RouteManager* manager = restartManager();
    EXPECT_TRUE(manager->getShowWpNumber());
    // The full 0.33 must still be there. Had Cancel written the fields back, the limit would be 2,
    // or 0.3 from the rounded text.
    EXPECT_DOUBLE_EQ(manager->getXteLimit(), 0.33);
    EXPECT_STREQ(manager->getDirDistLogFont().lfFaceName, "Arial");
    // 255 is red, the same as RGB(255, 0, 0), because the red part sits in the lowest byte.
    EXPECT_EQ(manager->getDirDistFontColor(), 255u);
}

// Separates two fonts: the stored one in the manager, which presets every font dialog, and the
// working one in the dialog, which follows the picks and reaches the manager on OK.
TEST_F(RouteSettingsDlgTest, EachFontChoiceStartsFromTheStoredFontAndOkStoresTheLastPick) {
    RouteManager* manager = RouteManager::getInstance();
    manager->setDirDistLogFont(fontNamed("Liberation Sans", -16));
    manager->setDirDistFontColor(RGB(0, 128, 0));
    ScriptedFontDialogs fonts;
    fonts.push(std::make_pair(fontNamed("Liberation Serif", -20), RGB(255, 0, 0)));
    fonts.push(std::make_pair(fontNamed("Liberation Mono", -24), RGB(0, 0, 255)));
    // An empty optional plays the user cancelling the third font dialog.
    fonts.push(std::nullopt);
    RouteSettingsDlg dialog;
    runDialog(dialog, [&] {
        dialog.sendCommand(RouteSettingsDlg::IDC_FONT_BUTTON, Notify::Clicked);
        EXPECT_STREQ(dialog.workingFont().lfFaceName, "Liberation Serif");
        dialog.sendCommand(RouteSettingsDlg::IDC_FONT_BUTTON, Notify::Clicked);
        EXPECT_STREQ(dialog.workingFont().lfFaceName, "Liberation Mono");
        EXPECT_EQ(dialog.workingColour(), RGB(0, 0, 255));
        // A cancelled choice keeps the working font.
        dialog.sendCommand(RouteSettingsDlg::IDC_FONT_BUTTON, Notify::Clicked);
        EXPECT_STREQ(dialog.workingFont().lfFaceName, "Liberation Mono");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    // The presets record what each font dialog was opened with. All three must show the stored
    // Sans, -16 and green, so the second one does not start from the Serif picked just before.
    ASSERT_EQ(fonts.presets().size(), 3u);
    for (const auto& [font, colour] : fonts.presets()) {
        EXPECT_STREQ(font.lfFaceName, "Liberation Sans");
        EXPECT_EQ(font.lfHeight, -16);
        EXPECT_EQ(colour, RGB(0, 128, 0));
    }
    // The second pick is stored, as the cancelled third dialog left it in place.
    EXPECT_STREQ(manager->getDirDistLogFont().lfFaceName, "Liberation Mono");
    EXPECT_EQ(manager->getDirDistLogFont().lfHeight, -24);
    EXPECT_EQ(manager->getDirDistFontColor(), RGB(0, 0, 255));
}

TEST_F(RouteSettingsDlgTest, ThePreviewDrawsTheSampleCentredInTheWorkingFontAndColour) {
    RouteManager* manager = RouteManager::getInstance();
    // The stored height of 14 and the picked height of 28 differ on purpose: the position of the
    // sample is checked against the first and its size against the second.
    manager->setDirDistLogFont(fontNamed("Liberation Sans", -14));
    ScriptedFontDialogs fonts;
    fonts.push(std::make_pair(fontNamed("Liberation Sans", -28), RGB(0, 0, 255)));
    RouteSettingsDlg dialog;
    runDialog(dialog, [&] {
        dialog.OnBnClickedFontButton();
        QImage image(300, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        const QRect rect(0, 0, 300, 80);
        {
            // The inner scope destroys the painter before the pixels are read, which ends the
            // painting on the image.
            QPainter painter(&image);
            dialog.paintFontPreview(painter, rect);
        }
        // The bounds start inside out, so the first matching pixel sets all four. If none matches,
        // right stays -1 and the assertion after the loops fails.
        int left = 300, right = -1, top = 80, bottom = -1;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts only clearly blue pixels. The white background fails on red and green,
                // and so do pale edge pixels blended with it, which keeps the box close to the
                // glyphs.
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(right, 0) << "the sample was drawn in the working colour";
        // Centred horizontally; its top near the centre minus the stored font's height.
        EXPECT_NEAR((left + right) / 2.0, 150.0, 4.0);
        // The rectangle is 80 high, so its centre is 40 and the expected top is 40 - 14 = 26.
        // Glyphs start a little below the top of their line, hence the allowed range from 26 up to
        // 37.
        EXPECT_GE(top, 40 - 14);
        EXPECT_LT(top, 40 - 14 + 12);
        // The working font is larger than the stored one.
        EXPECT_GT(bottom - top, 16);
        dialog.endDialog(IDCANCEL);
    });
}
