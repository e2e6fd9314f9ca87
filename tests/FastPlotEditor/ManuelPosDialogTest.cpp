// The manual position dialog by control id: the more/less button, the text
// options acting on the next-point attributes and staying after the end, the
// reload of confirmed settings, the line mode, Escape, the close box and the
// size limits.
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlotEditor/ManuelPosDialog.h"
#include "Registry/Registry.h"
#include "platform/SettingsStore.h"
#include "ZelvoDialog/LanguageTexts.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::NiceMock;
using zelvo::platform::Notify;

namespace {

// Opens the manual position dialog with a mock host and operates it through its control ids. Its
// effects are read back from the settings store by nextPoint and from UserPlotSettings. Opening
// and closing the dialog in point mode has effects of its own on the next point, so a test that
// needs certain stored attributes must write them at the right moment: before open, or afterwards
// if they must survive it. The host double checks that the end of the dialog is reported.
class MockHost : public ManuelPosDialogHost {
public:
    MOCK_METHOD(void, manuelPosDialogDestroyed, (ManuelPosDialog*), (override));
    MOCK_METHOD(bool, manuelPosSet, (ManuelPosDialog*), (override));
};

// Reads the store afresh on each call, so a check sees what has been written and not what the
// dialog holds in memory.
UserPlotSettingsAttributes nextPoint() {
    UserPlotSettingsAttributes a;
    a.readFromRegistry(UserPlotSettings::registryKey);
    return a;
}

// The assertion leaves only this helper; a calling test would carry on after a failed write.
void storeNextPoint(bool symbol, bool text, bool depth) {
    UserPlotSettingsAttributes a;
    a.symbolActive = symbol;
    a.textActive = text;
    a.depthActive = depth;
    a.text = "Bøje";
    ASSERT_TRUE(a.writeToRegistry(UserPlotSettings::registryKey));
}

class ManuelPosDialogTest : public ::testing::Test {
protected:
    void SetUp() override { UserPlotSettings::setNewPointText(""); }
    void open(int mode, bool showMore) {
        // Written before the dialog is created, so that it opens in the wanted form.
        writeRegistryDword(ManuelPosDialog::RegistryKey, "show more", showMore ? 1 : 0);
        dialog = std::make_unique<ManuelPosDialog>(&host, mode);
        ASSERT_TRUE(dialog->create(nullptr));
        dialog->window()->show();
    }
    bool shown(int id) const { return dialog->isItemVisible(id); }

    // Declared before the dialog and so destroyed after it, because the dialog keeps a pointer to
    // its host.
    NiceMock<MockHost> host;
    std::unique_ptr<ManuelPosDialog> dialog;
};

TEST_F(ManuelPosDialogTest, MoreShowsTheTextOptionsAndLessHidesThem) {
    open(ManuelPosDialog::PointMode, true);
    // These are the controls that 1376 shows and hides. Among them 1383 turns the text on, 1382
    // leaves out the symbol, and 1377 holds the text.
    for (int id : {1377, 1378, 1383, 1382, 1379, 1380}) EXPECT_TRUE(shown(id)) << id;
    EXPECT_EQ(dialog->itemText(1376), languageText("str_MANUELPOSDLG_LESS"));
    dialog->sendCommand(1376, Notify::Clicked);
    for (int id : {1377, 1378, 1383, 1382, 1379, 1380}) EXPECT_FALSE(shown(id)) << id;
    EXPECT_EQ(dialog->itemText(1376), languageText("str_MANUELPOSDLG_MORE"));
    EXPECT_EQ(dialog->itemText(1262), languageText("str_MANUELPOSDLG_SETPOS"));
}

TEST_F(ManuelPosDialogTest, TheTextOptionsActAtOnceAndStayWhenTheDialogCloses) {
    // Stored: a text without a symbol, and a depth.
    storeNextPoint(false, true, true);
    open(ManuelPosDialog::PointMode, true);
    // The boxes show what was stored; the depth goes off while the dialog is open.
    EXPECT_EQ(dialog->buttonCheck(1383), 1);
    EXPECT_EQ(dialog->buttonCheck(1382), 1);
    EXPECT_FALSE(nextPoint().symbolActive);
    EXPECT_TRUE(nextPoint().textActive);
    // A depth was stored as active, so it is opening the dialog that switched it off.
    EXPECT_FALSE(nextPoint().depthActive);

    // The symbol is dropped only when both boxes are ticked: 1 and 1 give a text alone, while 1
    // and 0 give both.
    const struct {
        int isText, textOnly;
        bool symbol, text;
    } cases[] = {{0, 0, true, false}, {1, 0, true, true}, {1, 1, false, true}};
    for (const auto& c : cases) {
        dialog->setButtonCheck(1383, c.isText);
        dialog->setButtonCheck(1382, c.textOnly);
        // A click on 1383 is enough for both boxes. The last two cases differ only in 1382 and
        // still give different results.
        dialog->sendCommand(1383, Notify::Clicked);
        EXPECT_EQ(nextPoint().symbolActive, c.symbol) << c.isText << c.textOnly;
        EXPECT_EQ(nextPoint().textActive, c.text) << c.isText << c.textOnly;
        EXPECT_EQ(dialog->isItemEnabled(1382), c.isText == 1);
    }
    // With the options hidden they count as unchecked: the symbol only.
    dialog->sendCommand(1376, Notify::Clicked);
    // The loop ended with both boxes ticked, a text without a symbol. Hiding the options turns
    // that around although neither box was touched.
    EXPECT_TRUE(nextPoint().symbolActive);
    EXPECT_FALSE(nextPoint().textActive);

    dialog->setItemText(1378, "Fiskeplads");
    EXPECT_EQ(UserPlotSettings::getNewPointText(), "Fiskeplads");
    // Has to be set up before the window is destroyed, since the report comes during that call.
    EXPECT_CALL(host, manuelPosDialogDestroyed(dialog.get()));
    dialog->destroyWindow();
    // The points placed after the dialog closed look like the last ones placed
    // while it was open.
    EXPECT_TRUE(nextPoint().symbolActive);
    EXPECT_FALSE(nextPoint().textActive);
    EXPECT_FALSE(nextPoint().depthActive);
    EXPECT_EQ(UserPlotSettings::getNewPointText(), "");
    // Starts at a value that is neither 0 nor 1, so the result must come from the read.
    DWORD more = 7;
    ASSERT_TRUE(readRegistryDword(ManuelPosDialog::RegistryKey, "show more", more));
    EXPECT_EQ(more, 0u);
}

TEST_F(ManuelPosDialogTest, ClosedOnFreshSettingsTheDialogLeavesTheNextPointsWithTheirSymbol) {
    // Nothing stored: the defaults have neither symbol nor text.
    zelvo::platform::SettingsStore::instance().deleteKey(UserPlotSettings::registryKey);
    // Checks the starting point; with a symbol already active the test would prove nothing.
    ASSERT_FALSE(nextPoint().symbolActive);
    open(ManuelPosDialog::PointMode, false);
    EXPECT_TRUE(nextPoint().symbolActive);
    dialog->destroyWindow();
    EXPECT_TRUE(nextPoint().symbolActive) << "a point placed now must not be invisible";
    EXPECT_FALSE(nextPoint().textActive);
}

TEST_F(ManuelPosDialogTest, ReloadingShowsTheConfirmedSettingsAndChangesNoneOfThem) {
    open(ManuelPosDialog::PointMode, true);
    // Confirmed in the point settings dialog meanwhile: a depth and a text only.
    UserPlotSettingsAttributes confirmed = nextPoint();
    // Written after opening, because opening the dialog would have switched the depth off again.
    confirmed.symbolActive = false;
    confirmed.textActive = true;
    confirmed.text = "Ankerplads";
    confirmed.depthActive = true;
    confirmed.depth = "12,5";
    ASSERT_TRUE(confirmed.writeToRegistry(UserPlotSettings::registryKey));
    dialog->reloadPointAttributes();
    EXPECT_EQ(dialog->buttonCheck(1383), 1);
    EXPECT_EQ(dialog->buttonCheck(1382), 1);
    EXPECT_TRUE(dialog->isItemEnabled(1377));
    EXPECT_EQ(dialog->itemText(1377), "Ankerplads");
    // Read back after the reload, which must fill the controls without passing them on as changes
    // made by the user.
    const UserPlotSettingsAttributes after = nextPoint();
    EXPECT_FALSE(after.symbolActive);
    EXPECT_TRUE(after.textActive);
    EXPECT_TRUE(after.depthActive);
    EXPECT_EQ(after.depth, "12,5");
    EXPECT_EQ(after.text, "Ankerplads");
    dialog->destroyWindow();
}

TEST_F(ManuelPosDialogTest, LineModeHidesTheOptionsAndLeavesTheNextPointAlone) {
    storeNextPoint(false, true, true);
    open(ManuelPosDialog::LineMode, true);
    // The stored setting asks for the long form, but line mode overrides it.
    EXPECT_FALSE(dialog->getShowMore());
    for (int id : {1376, 1377, 1383}) EXPECT_FALSE(shown(id)) << id;
    dialog->destroyWindow();
    EXPECT_FALSE(nextPoint().symbolActive);
    EXPECT_TRUE(nextPoint().depthActive);
}

TEST_F(ManuelPosDialogTest, EscapeIsIgnoredWhileTheCloseBoxEndsTheDialogAndTellsTheHost) {
    open(ManuelPosDialog::LineMode, false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the position edit, where a key press would arrive while the user is typing.
    QApplication::sendEvent(dialog->item(1260), &escape);
    EXPECT_TRUE(dialog->window()->isVisible());
    // The count covers both the close and the later destroyWindow, so ending the dialog a second
    // time must not tell the host again.
    EXPECT_CALL(host, manuelPosDialogDestroyed(dialog.get())).Times(1);
    dialog->window()->close();
    // After closing, window() may be null, so that is tested before asking whether it is visible.
    EXPECT_FALSE(dialog->window() && dialog->window()->isVisible());
    dialog->destroyWindow();
}

TEST_F(ManuelPosDialogTest, TheDialogKeepsItsHeightAndItsCreatedWidthAtLeast) {
    open(ManuelPosDialog::PointMode, true);
    QDialog* window = dialog->window();
    const QSize created = window->size();
    EXPECT_EQ(window->minimumWidth(), created.width());
    EXPECT_EQ(window->minimumHeight(), created.height());
    EXPECT_EQ(window->maximumHeight(), created.height());
    // Too narrow and too high at once: both are held to the created size.
    window->resize(created.width() - 40, created.height() + 50);
    EXPECT_EQ(window->size(), created);
    dialog->sendCommand(1376, Notify::Clicked);
    const int shorter = window->maximumHeight();
    // The height lost is the sum of the listed controls plus 36 pixels. 1382 is hidden too but
    // adds nothing to the sum.
    int hidden = 36;
    for (int id : {1379, 1377, 1380, 1378, 1383}) hidden += dialog->item(id)->height();
    EXPECT_EQ(shorter, created.height() - hidden);
    EXPECT_EQ(window->height(), shorter);
    // A wider dialog stretches the position edits to its width.
    window->resize(created.width() + 100, shorter);
    EXPECT_EQ(dialog->item(1260)->width(), created.width() + 100 - 12);
}

} // namespace
