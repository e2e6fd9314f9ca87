// The line settings dialog on lines of a real store: what it shows of a line,
// the close box and the fill, the pen colour carried into the fill, the depth
// field, the short form without the information section, and the defaults of
// new lines.
#include "FastPlot/FastLine.h"
#include "FastPlot/FastNote.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"
#include "FastPlotEditor/LineSettingsDialog.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DialogTesting.h"

#include <QCheckBox>
#include <QDialog>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// Runs the line settings dialog modally and drives it from scripts. A test queues a handler under
// the dialog's id before calling doModal. The handler receives the open dialog, checks and
// operates its controls, and must end it with OK or Cancel. Afterwards the test reads the result
// from the dialog object's members. Tests about an existing line first put one into the fixture's
// fresh store with storeLine, while the others pass -1 as the line id.
constexpr const char* kSettingsMap = "Kort";

class LineSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fastplot_test::restartStore();
        ASSERT_EQ(FastPlotDB::createNewMap(kSettingsMap, 0), kSettingsMap);
    }
    // Builds a two-point line whose pen and fill values differ from each other, so that a mixed-up
    // field or colour shows in a comparison. The depth is stored even when depthActive is false.
    static std::int32_t storeLine(std::int32_t type, bool closed, const std::string& note = "",
                                  bool depthActive = false, double depth = 0.0) {
        FastLine line;
        line.appendPoint(GeoPos(56.0, 10.0));
        line.appendPoint(GeoPos(56.1, 10.1));
        line.setLineType(type);
        line.setCloseLine(closed);
        line.getHeader().depthActive = depthActive ? 1 : 0;
        line.getHeader().depth = depth;
        line.setLineAttributes(UserLineAttributes(2, 1, ColorRGBA(0, 0, 255, 99)));
        line.getHeader().brushAttributes = UserLineBrushAttributes(5, ColorRGBA(1, 2, 3, 4), ColorRGBA(5, 6, 7, 8));
        if (!note.empty()) {
            // The note is added before the line refers to it, because the id to link is read from
            // the note after addFastNote. An empty text leaves the line without a note.
            FastNote n(-1, note);
            EXPECT_TRUE(FastPlotDB::addFastNote(kSettingsMap, n));
            line.setNoteId(n.getId());
        }
        EXPECT_TRUE(FastPlotDB::addFastLine(kSettingsMap, line));
        return line.getId();
    }
    // An unchecked cast, valid only in handlers queued under LineSettingsDialog::IDD.
    static LineSettingsDialog& of(Dialog& d) { return static_cast<LineSettingsDialog&>(d); }
    static BrushSettingsSubDlg* brushOf(Dialog& d) {
        return of(d).findSubDialogAs<BrushSettingsSubDlg>(LineSettingsDialog::IDC_BRUSH);
    }
    // Gives null when the dialog has no information section, which the short form relies on for
    // its check.
    static UserPolyLineInfoDialog* infoOf(Dialog& d) {
        return of(d).findSubDialogAs<UserPolyLineInfoDialog>(LineSettingsDialog::IDC_INFO);
    }
};

// Switching the fill off disables its controls but does not erase the fill itself.
TEST_F(LineSettingsDialogTest, AClosedLineShowsItsFillWhichTheCloseBoxSwitches) {
    const std::int32_t id = storeLine(0, true);
    ScriptedDialogs script;
    script.push(LineSettingsDialog::IDD, [](Dialog& d) {
        BrushSettingsSubDlg* brush = brushOf(d);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(d.buttonCheck(LineSettingsDialog::IDC_CLOSE_LINE), 1);
        EXPECT_TRUE(brush->isItemEnabled(BrushSettingsSubDlg::IDC_PATTERN));
        // The box is changed before the click is sent, so that the dialog's handler finds the new
        // state.
        d.setButtonCheck(LineSettingsDialog::IDC_CLOSE_LINE, 0);
        d.sendCommand(LineSettingsDialog::IDC_CLOSE_LINE, Notify::Clicked);
        EXPECT_FALSE(brush->isItemEnabled(BrushSettingsSubDlg::IDC_PATTERN));
        d.sendCommand(IDOK, Notify::Clicked);
    });
    LineSettingsDialog dialog(false, id, 0, kSettingsMap, nullptr, false);
    ASSERT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(dialog.closeLine, 0);
    EXPECT_EQ(dialog.lineAttributes, UserLineAttributes(2, 1, ColorRGBA(0, 0, 255, 99)));
    // The fill comes back exactly as stored, although the line is now open and the pattern was
    // disabled.
    EXPECT_EQ(dialog.brushAttributes, UserLineBrushAttributes(5, ColorRGBA(1, 2, 3, 4), ColorRGBA(5, 6, 7, 8)));
}

TEST_F(LineSettingsDialogTest, TheInformationSectionShowsMapTypeDepthAndNote) {
    struct Case {
        std::int32_t type;
        bool track;
        std::string typeText;
    };
    // Types 1 to 3 are shown as tracks. Type 4 has no name, so its number appears in the text.
    const Case cases[] = {
        {0, false, "Line"}, {1, true, "Track"}, {2, true, "ARPA track"}, {3, true, "AIS track"}, {4, false, "unknown: 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::int32_t id = storeLine(c.type, false, "Sten ved indsejlingen", true, 4.5);
        ScriptedDialogs script;
        script.push(LineSettingsDialog::IDD, [&](Dialog& d) {
            UserPolyLineInfoDialog* info = infoOf(d);
            // Leaves only the handler, not the whole test, and keeps the calls below from using a
            // null pointer.
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(d.buttonCheck(LineSettingsDialog::IDC_IS_TRACK), c.track ? 1 : 0);
            // The track box only displays the line's type; the user cannot change it here.
            EXPECT_FALSE(d.isItemEnabled(LineSettingsDialog::IDC_IS_TRACK));
            EXPECT_EQ(info->itemText(UserPolyLineInfoDialog::IDC_MAP), kSettingsMap);
            EXPECT_EQ(info->itemText(UserPolyLineInfoDialog::IDC_TYPE), c.typeText);
            EXPECT_EQ(info->buttonCheck(UserPolyLineInfoDialog::IDC_DEPTH_ACTIVE), 1);
            EXPECT_TRUE(info->isItemEnabled(UserPolyLineInfoDialog::IDC_DEPTH));
            EXPECT_EQ(info->getDepthText(), "4.50");
            EXPECT_EQ(info->getNoteText(), "Sten ved indsejlingen");
            info->setItemText(UserPolyLineInfoDialog::IDC_NOTE, "Ny note");
            info->setButtonCheck(UserPolyLineInfoDialog::IDC_DEPTH_ACTIVE, 0);
            // As with the close box, the new state is set first and the click sent second.
            info->sendCommand(UserPolyLineInfoDialog::IDC_DEPTH_ACTIVE, Notify::Clicked);
            EXPECT_FALSE(info->isItemEnabled(UserPolyLineInfoDialog::IDC_DEPTH));
            d.sendCommand(IDOK, Notify::Clicked);
        });
        LineSettingsDialog dialog(false, id, 0, kSettingsMap, nullptr, false);
        ASSERT_EQ(dialog.doModal(), IDOK);
        EXPECT_EQ(dialog.noteText, "Ny note");
        // Unticking the depth clears only the flag. The text keeps its value, so 4.5 still comes
        // back as "4.50".
        EXPECT_EQ(dialog.depthText, "4.50");
        EXPECT_FALSE(dialog.depthActive);
    }
}

TEST_F(LineSettingsDialogTest, ADepthLeftIsShownWithTwoDecimalsOrAsZero) {
    // A comma counts as the decimal sign, so "7,256" is 7.256 and rounds to 7.26. Text that is not
    // a number as a whole gives zero: "3 m" becomes 0.00, not 3.00.
    const std::pair<const char*, const char*> cases[] = {
        {"7,256", "7.26"}, {"7.254", "7.25"}, {"12", "12.00"}, {"abc", "0.00"}, {"", "0.00"}, {"3 m", "0.00"},
    };
    // One line serves all the cases, since each handler types over whatever depth the dialog opens
    // with. The depth is active, so its field can be edited.
    const std::int32_t id = storeLine(0, false, "", true, 1.0);
    for (const auto& [typed, shown] : cases) {
        SCOPED_TRACE(typed);
        ScriptedDialogs script;
        script.push(LineSettingsDialog::IDD, [&](Dialog& d) {
            UserPolyLineInfoDialog* info = infoOf(d);
            ASSERT_NE(info, nullptr);
            info->setItemText(UserPolyLineInfoDialog::IDC_DEPTH, typed);
            // Leaving the field is what reformats it, so the text is checked before OK is sent.
            info->sendCommand(UserPolyLineInfoDialog::IDC_DEPTH, Notify::KillFocus);
            EXPECT_EQ(info->getDepthText(), shown);
            d.sendCommand(IDOK, Notify::Clicked);
        });
        LineSettingsDialog dialog(false, id, 0, kSettingsMap, nullptr, false);
        ASSERT_EQ(dialog.doModal(), IDOK);
        EXPECT_EQ(dialog.depthText, shown);
    }
}

TEST_F(LineSettingsDialogTest, ANewPenColourBecomesBothFillColours) {
    const std::int32_t id = storeLine(0, true);
    ScriptedColorDialogs colours;
    // The answer has to be queued before the dialog runs, because the click on the colour button
    // asks for it at once.
    colours.push(COLORREF(0x00336699)); // red 0x99, green 0x66, blue 0x33
    ScriptedDialogs script;
    script.push(LineSettingsDialog::IDD, [](Dialog& d) {
        auto* pen = of(d).findSubDialogAs<PenSettingsSubDlg>(LineSettingsDialog::IDC_PEN);
        ASSERT_NE(pen, nullptr);
        pen->sendCommand(PenSettingsSubDlg::IDC_COLOR, Notify::Clicked);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    LineSettingsDialog dialog(false, id, 0, kSettingsMap, nullptr, false);
    ASSERT_EQ(dialog.doModal(), IDOK);
    const ColorRGBA& pen = dialog.lineAttributes.getColour();
    EXPECT_EQ(pen.red, 0x99);
    EXPECT_EQ(pen.green, 0x66);
    EXPECT_EQ(pen.blue, 0x33);
    // The stored fill had two different colours, neither equal to the pen, so both comparisons
    // prove that the new pen colour was carried over.
    EXPECT_EQ(dialog.brushAttributes.getForeColour(), pen);
    EXPECT_EQ(dialog.brushAttributes.getBackColour(), pen);
    // Only the colours follow the pen; the pattern stays as storeLine set it.
    EXPECT_EQ(dialog.brushAttributes.getFillStyle(), 5);
}

// Both handlers wait under the same dialog id and are used in the order queued: the first for the
// full form, the second for the short one.
TEST_F(LineSettingsDialogTest, WithoutTheInformationSectionTheDialogIsShorterWithItsButtonsNearTheBottom) {
    int fullHeight = 0;
    int shortHeight = 0;
    ScriptedDialogs script;
    script.push(LineSettingsDialog::IDD, [&](Dialog& d) {
        fullHeight = d.window()->height();
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    script.push(LineSettingsDialog::IDD, [&](Dialog& d) {
        shortHeight = d.window()->height();
        EXPECT_EQ(infoOf(d), nullptr);
        EXPECT_FALSE(d.isItemVisible(LineSettingsDialog::IDC_INFO));
        for (const int id : {IDOK, IDCANCEL}) {
            const QWidget* button = d.item(id);
            // The lower edge of each button lies 6 pixels above the bottom of the shortened
            // window, so the buttons have moved up with it.
            EXPECT_EQ(button->y() + button->height(), shortHeight - 6);
        }
        d.sendCommand(IDOK, Notify::Clicked);
    });
    // The two dialogs differ only in the first argument: false keeps the information section, true
    // leaves it out.
    LineSettingsDialog full(false, -1, 0, kSettingsMap, nullptr, false);
    EXPECT_EQ(full.doModal(), IDCANCEL);
    LineSettingsDialog shortForm(true, -1, 0, kSettingsMap, nullptr, false);
    EXPECT_EQ(shortForm.doModal(), IDOK);
    // Proves that the second handler ran. A height left at 0 would otherwise pass the comparison
    // below.
    EXPECT_GT(shortHeight, 0);
    EXPECT_LT(shortHeight, fullHeight - 100);
}

// Here the close box has a third state, 2, which stands for no change.
TEST_F(LineSettingsDialogTest, AnAreaEditLeavesTheCloseStateUnchangedWhenTheThirdStateIsNotTouched) {
    ScriptedDialogs script;
    script.push(LineSettingsDialog::IDD, [](Dialog& d) {
        EXPECT_EQ(d.buttonCheck(LineSettingsDialog::IDC_CLOSE_LINE), 2);
        auto* pen = of(d).findSubDialogAs<PenSettingsSubDlg>(LineSettingsDialog::IDC_PEN);
        ASSERT_NE(pen, nullptr);
        EXPECT_TRUE(pen->isItemEnabled(PenSettingsSubDlg::IDC_WIDTH_CHECK));
        pen->setButtonCheck(PenSettingsSubDlg::IDC_WIDTH_CHECK, 0);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    LineSettingsDialog dialog(true, -1, 0, "", nullptr, true);
    dialog.readFromRegistry(LineSettingsDialog::UserLineSettingsKey);
    // Both the third state and its value are set before doModal, so that the box opens showing 2.
    dialog.closeLineThreeState = true;
    dialog.setCloseLine(2);
    ASSERT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(dialog.closeLine, 2);
    // Only the width was unticked, so style and colour remain marked to be applied.
    EXPECT_EQ(dialog.applyWidth, 0);
    EXPECT_EQ(dialog.applyStyle, 1);
    EXPECT_EQ(dialog.applyColor, 1);
}

TEST_F(LineSettingsDialogTest, NewLineDefaultsComeBackAsWrittenAndStartFromFixedValues) {
    // A key of its own, with nothing stored under it, so the first read has to fall back on the
    // fixed values.
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\line settings test";
    LineSettingsDialog fresh(true, -1, 0, "", nullptr, false);
    fresh.readFromRegistry(key);
    EXPECT_EQ(fresh.closeLine, 0);
    EXPECT_EQ(fresh.lineAttributes, UserLineAttributes(0, 0, ColorRGBA(255, 0, 0, 127)));
    EXPECT_EQ(fresh.brushAttributes,
              UserLineBrushAttributes(-1, ColorRGBA(255, 0, 0, 127), ColorRGBA(32, 0, 0, 127)));

    fresh.closeLine = 1;
    // Each value differs from the defaults and most differ from one another, so a field that is
    // lost or swapped on the way is noticed.
    fresh.lineAttributes = UserLineAttributes(3, 2, ColorRGBA(1, 2, 3, 40));
    fresh.brushAttributes = UserLineBrushAttributes(7, ColorRGBA(9, 8, 7, 6), ColorRGBA(5, 4, 3, 2));
    ASSERT_TRUE(fresh.writeToRegistry(key));
    // A second dialog object does the reading, so the values can only have come through the
    // registry.
    LineSettingsDialog again(true, -1, 0, "", nullptr, false);
    again.readFromRegistry(key);
    EXPECT_EQ(again.closeLine, 1);
    EXPECT_EQ(again.lineAttributes, fresh.lineAttributes);
    EXPECT_EQ(again.brushAttributes, fresh.brushAttributes);
}

} // namespace
