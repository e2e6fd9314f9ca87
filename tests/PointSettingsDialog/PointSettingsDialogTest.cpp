// The point settings dialog for a stored point, for the attributes of new points
// and in area mode.
#include "PointSettingsDialog/PointSettingsDialog.h"
#include "PointSettingsTestSupport.h"

#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/FreshStore.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

#include <gtest/gtest.h>

using namespace pointsettings_test;
using namespace zelvo::platform;

namespace {

// Drives one PointSettingsDialog at a time from filling to reading back. A test fills the dialog
// with setFastPoint, setAttributes or setAreaEditMode, lets runDialog show it while a lambda plays
// the user, and then inspects the result. getFastPoint writes into a point supplied by the caller,
// so the tests hand it a copy of the starting point and can see which values the dialog left
// alone. storedPoint builds that start with symbol, text and depth all switched on, so that a test
// can watch one of them being switched off.
FastPoint storedPoint(double depth) {
    FastPoint point;
    point.setPosition(GeoPos(55.123456789, -8.987654321));
    point.attributes.symbolActive = true;
    point.attributes.symbol = 80;
    point.attributes.textActive = true;
    point.setText("Bøje");
    point.attributes.depthActive = true;
    point.attributes.depth = depth;
    point.attributes.depthColor = ColorRGBA(1, 2, 3, 150);
    point.attributes.verticalAlignment = 3;
    return point;
}

// Translates the selected row into the code kept in its item data, because the dialog works with
// codes and not with row numbers. With nothing selected the answer is -1, and itemData is not
// asked for a negative row.
int selectedCode(Dialog& dialog, int id) {
    QWidget* list = dialog.item(id);
    const int index = lists::curSel(list);
    return index < 0 ? -1 : static_cast<int>(lists::itemData(list, index));
}

} // namespace

TEST(PointSettingsDialogTest, DepthTextsFollowTheMagnitude) {
    // The size without the sign decides the decimals: two below 10, one below 100, none from there
    // on. So -9.5 gives "-9.50", and -250.6 is rounded to "-251" rather than cut off.
    const struct {
        double depth;
        const char* text;
    } cases[] = {{0.0, "0.00"}, {9.994, "9.99"}, {-9.5, "-9.50"}, {12.34, "12.3"}, {99.94, "99.9"}, {100.4, "100"},
                 {-250.6, "-251"}};
    for (const auto& c : cases) EXPECT_EQ(PointSettingsDialog::depthText(c.depth), c.text) << c.depth;
}

TEST(PointSettingsDialogTest, AStoredPointConfirmedUnchangedKeepsItsDepthAndPosition) {
    // A depth of 12.34 is shown as "12.3", so reading the field back blindly would store 12.3. The
    // exact comparison after the run shows that an untouched field leaves the stored value alone;
    // the many decimals of the position test the same for latitude and longitude.
    const FastPoint original = storedPoint(12.34);
    PointSettingsDialog dialog;
    dialog.setFastPoint(original, "");
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(PointSettingsDialog::IDC_DEPTH), "12.3");
        EXPECT_TRUE(dialog.isItemEnabled(PointSettingsDialog::IDC_LAT));
        EXPECT_EQ(selectedCode(dialog, PointSettingsDialog::IDC_TEXT_VERT), 3);
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    FastPoint result = original;
    dialog.getFastPoint(result);
    EXPECT_DOUBLE_EQ(result.attributes.depth, 12.34);
    EXPECT_DOUBLE_EQ(result.getLat(), original.getLat());
    EXPECT_DOUBLE_EQ(result.getLon(), original.getLon());
    EXPECT_EQ(result.attributes.symbol, 80);
    EXPECT_EQ(result.getText(), "Bøje");
}

TEST(PointSettingsDialogTest, EditedDepthsAreClampedOrSwitchTheLabelOff) {
    // Numbers beyond 15000 either way are pulled back to the limit, and a comma counts as a
    // decimal point. Text that is not wholly a number, such as "3.5m", is not read as 3.5: the
    // label goes off and the old 7.0 stays.
    const struct {
        const char* typed;
        bool shown;
        double depth;
    } cases[] = {{"20000", true, 15000.0}, {"-20000", true, -15000.0}, {"12,5", true, 12.5},
                 {"abc", false, 7.0},      {"", false, 7.0},           {"3.5m", false, 7.0}};
    for (const auto& c : cases) {
        ScriptedColorDialogs colours;
        // Queued before the run, since the chooser opens while the colour command is being
        // handled. In a COLORREF the middle byte is green, so 0x00FF00 gives the green of 255
        // expected below in place of 2.
        colours.push(std::optional<COLORREF>(0x00FF00));
        PointSettingsDialog dialog;
        dialog.setFastPoint(storedPoint(7.0), "");
        runDialog(dialog, [&] {
            dialog.sendCommand(PointSettingsDialog::IDC_DEPTH_COLOR, Notify::Clicked);
            dialog.setItemText(PointSettingsDialog::IDC_DEPTH, c.typed);
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
        FastPoint result = storedPoint(7.0);
        dialog.getFastPoint(result);
        EXPECT_EQ(result.attributes.depthActive, c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(result.attributes.depth, c.depth) << c.typed;
        // The chosen colour is stored either way; the alpha stays.
        EXPECT_EQ(result.attributes.depthColor.green, 255) << c.typed;
        EXPECT_EQ(result.attributes.depthColor.alpha, 150) << c.typed;
    }
}

TEST(PointSettingsDialogTest, TextShownWithAnEmptyTextSwitchesTheTextOffAndKeepsTheOldOne) {
    PointSettingsDialog dialog;
    dialog.setFastPoint(storedPoint(1.0), "");
    runDialog(dialog, [&] {
        // The box that shows the text stays ticked; the empty field alone makes OK switch the text
        // off. The old text remains in the point, ready to be shown again.
        dialog.setItemText(PointSettingsDialog::IDC_TEXT, "");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    FastPoint result = storedPoint(1.0);
    dialog.getFastPoint(result);
    EXPECT_FALSE(result.attributes.textActive);
    EXPECT_EQ(result.getText(), "Bøje");
}

TEST(PointSettingsDialogTest, APositionTextThatIsNoPositionIsRefused) {
    ScriptedMessageBoxes boxes;
    PointSettingsDialog dialog;
    dialog.setFastPoint(storedPoint(1.0), "");
    const int result = runDialog(dialog, [&] {
        dialog.setItemText(PointSettingsDialog::IDC_LAT, "xyz");
        dialog.sendCommand(IDOK, Notify::Clicked);
        // The first OK has put up the message and must not have closed the dialog, or the user
        // would lose the other entries.
        EXPECT_TRUE(dialog.isModalRunning());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_BAD_POSITION_TEXT"));
        // A real position is taken (the display datum is WGS 84 here).
        dialog.setItemText(PointSettingsDialog::IDC_LAT, "56°30'000 N");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(result, IDOK);
    FastPoint point = storedPoint(1.0);
    dialog.getFastPoint(point);
    // 30 minutes are half a degree, so 56°30' comes back as 56 + 30/60 = 56.5.
    EXPECT_NEAR(point.getLat(), 56.5, 1e-9);
}

TEST(PointSettingsDialogTest, TheCurrentAttributesShowTheZeroPositionAndNoMapOrNote) {
    UserPlotSettingsAttributes attributes;
    attributes.symbolActive = true;
    attributes.textVerticalAlign = 0;  // no item has this code
    PointSettingsDialog dialog;
    dialog.setAttributes(attributes);
    runDialog(dialog, [&] {
        EXPECT_FALSE(dialog.isItemEnabled(PointSettingsDialog::IDC_LAT));
        EXPECT_FALSE(dialog.isItemEnabled(PointSettingsDialog::IDC_LON));
        EXPECT_EQ(dialog.itemText(PointSettingsDialog::IDC_LAT), "00°00'000 N");
        EXPECT_EQ(dialog.itemText(PointSettingsDialog::IDC_MAP), "");
        EXPECT_EQ(dialog.itemText(PointSettingsDialog::IDC_TIMESTAMP), "");
        EXPECT_EQ(dialog.itemText(PointSettingsDialog::IDC_NOTE), "");
        // Code 0 matches no row, so the list stands without a selection and selectedCode gives -1.
        // That -1 must not reach the attributes on OK, which is why 0 is expected after the run.
        EXPECT_EQ(selectedCode(dialog, PointSettingsDialog::IDC_TEXT_VERT), -1);
        EXPECT_EQ(selectedCode(dialog, PointSettingsDialog::IDC_TEXT_SIZE), 1);
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(dialog.getAttributes().textVerticalAlign, 0);
}

TEST(PointSettingsDialogTest, AreaModeLocksTheGroupsButLeavesTheTextLayoutOpen) {
    PointSettingsDialog dialog;
    dialog.setAreaEditMode();
    runDialog(dialog, [&] {
        // The idle pass brings the enabled states up to date, so it is forced before they are
        // checked.
        dialog.kickIdle();
        EXPECT_EQ(dialog.buttonCheck(PointSettingsDialog::IDC_TEXT_SHOWN), 1);
        for (const int id : {PointSettingsDialog::IDC_SYMBOL_SHOWN, PointSettingsDialog::IDC_TEXT_SHOWN,
                             PointSettingsDialog::IDC_DEPTH_SHOWN, PointSettingsDialog::IDC_NOTE})
            EXPECT_FALSE(dialog.isItemEnabled(id)) << id;
        // The text fields depend on the ticked text box, which is locked in that state. The symbol
        // and depth fields stay closed.
        for (const int id : {PointSettingsDialog::IDC_TEXT, PointSettingsDialog::IDC_TEXT_SIZE,
                             PointSettingsDialog::IDC_TEXT_HORZ, PointSettingsDialog::IDC_TEXT_VERT,
                             PointSettingsDialog::IDC_TEXT_COLOR})
            EXPECT_TRUE(dialog.isItemEnabled(id)) << id;
        EXPECT_FALSE(dialog.isItemEnabled(PointSettingsDialog::IDC_SYMBOL));
        EXPECT_FALSE(dialog.isItemEnabled(PointSettingsDialog::IDC_DEPTH));
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(PointSettingsDialogTest, TheNoteOfAStoredPointIsReadFromItsMap) {
    fastplot_test::restartStore();
    const std::string map = FastPlotDB::createNewMap("Noter", 0);
    // The note starts with the id -1, so its id is read only after addFastNote has stored it. The
    // point must carry that id for the dialog to find the text.
    FastNote note(-1, "Vrag på 12 m");
    ASSERT_TRUE(FastPlotDB::addFastNote(map, note));
    FastPoint point = storedPoint(1.0);
    point.attributes.noteId = note.getId();
    PointSettingsDialog dialog;
    dialog.setFastPoint(point, map);
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(PointSettingsDialog::IDC_NOTE), "Vrag på 12 m");
        EXPECT_EQ(dialog.itemText(PointSettingsDialog::IDC_MAP), "Noter");
        dialog.setItemText(PointSettingsDialog::IDC_NOTE, "Vrag på 14 m");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    // The edited note is handed over by the dialog as text of its own, apart from the point, which
    // holds only a note id.
    EXPECT_EQ(dialog.getNoteText(), "Vrag på 14 m");
}
