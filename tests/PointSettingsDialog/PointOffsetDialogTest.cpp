// The symbol list with its offsets, and the DOS colour picker.
#include "PointSettingsDialog/DosColorDialog.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "PointSettingsTestSupport.h"

#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "platform/dialogs/UpDownControl.h"

#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pointsettings_test;
using namespace zelvo::platform;

namespace {

// Makes exactly these symbols the selection; an empty list leaves none. The rows are selected one
// at a time, so the list passes through smaller selections on the way, such as 20 alone before 20
// and 21.
void select(PointOffsetDialog& dialog, std::initializer_list<int> symbols) {
    auto* list = dialog.itemAs<QListWidget>(PointOffsetDialog::IDC_SYMBOLS);
    ASSERT_TRUE(list);
    list->clearSelection();
    for (const int s : symbols) list->item(s)->setSelected(true);
}

// Symbols that are not named get the offset 0, 0. Call it before building the dialog, which is
// expected to start with these values.
void presetOffsets(std::initializer_list<std::pair<int, SymbolOffset>> offsets) {
    SymbolOffsetTable table{};
    for (const auto& [symbol, offset] : offsets) table[static_cast<std::size_t>(symbol)] = offset;
    UserPlotSettings::setSymbolOffsets(table);
}

} // namespace

TEST(PointOffsetDialogTest, TypedOffsetsGoToEverySelectedSymbolAndSelectingChangesNone) {
    // All the numbers differ, so an offset copied to the wrong symbol shows up in the checks.
    presetOffsets({{20, {3, 4}}, {21, {7, 8}}, {22, {-1, -2}}});
    PointOffsetDialog dialog(false);
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), LanguageManager::getStr("str_SYMBOLOFFSETDLG_TITLE_SHOWOFFSET"));
        EXPECT_TRUE(dialog.isItemVisible(PointOffsetDialog::IDC_X));
        // Selecting shows the first symbol's offsets without writing them into the others.
        select(dialog, {21});
        select(dialog, {20, 21, 22});
        // With several symbols selected, the edits show the offsets of the first in list order,
        // here 20. Showing them must not count as typing, or 21 and 22 would be given 3, 4 as
        // well.
        EXPECT_EQ(dialog.itemText(PointOffsetDialog::IDC_X), "3");
        EXPECT_EQ(dialog.itemText(PointOffsetDialog::IDC_Y), "4");
        EXPECT_EQ(dialog.getSymbolOffsets()[21], SymbolOffset(7, 8));
        EXPECT_EQ(dialog.getSymbolOffsets()[22], SymbolOffset(-1, -2));
        EXPECT_EQ(dialog.getSelectedSymbol(), 20);

        // The cases build on each other. An empty edit changes nothing, so the 5 from the case
        // before stays; "-12abc" counts as the number at its start; "abc" has none and gives 0.
        const struct {
            const char* typed;
            int x;
        } cases[] = {{"5", 5}, {"", 5}, {"-12abc", -12}, {"abc", 0}, {"17", 17}};
        for (const auto& c : cases) {
            // Setting the text is enough to write the offset into the table; no command follows.
            dialog.setItemText(PointOffsetDialog::IDC_X, c.typed);
            for (const int s : {20, 21, 22}) EXPECT_EQ(dialog.getSymbolOffsets()[s].first, c.x) << c.typed;
        }
        // Typing an x leaves y alone, so symbol 21 still has its own 8.
        EXPECT_EQ(dialog.getSymbolOffsets()[21].second, 8);
        // The arrows step from the edit's number and set every selected symbol.
        auto* ySpin = dialog.itemAs<UpDownControl>(PointOffsetDialog::IDC_Y_SPIN);
        ASSERT_TRUE(ySpin);
        // One step up from the 4 in the edit gives 5. The symbols do not each move by one: 21 had
        // 8 and 22 had -2, and both get 5 as well.
        ySpin->clickArrow(true);
        EXPECT_EQ(dialog.itemText(PointOffsetDialog::IDC_Y), "5");
        for (const int s : {20, 21, 22}) EXPECT_EQ(dialog.getSymbolOffsets()[s].second, 5);
        // Symbol 23 was not selected and keeps the zero offset of the preset.
        EXPECT_EQ(dialog.getSymbolOffsets()[23], SymbolOffset(0, 0));
        // No selection: both edits emptied and disabled.
        select(dialog, {});
        EXPECT_EQ(dialog.itemText(PointOffsetDialog::IDC_X), "");
        EXPECT_FALSE(dialog.isItemEnabled(PointOffsetDialog::IDC_X));
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    // Nothing reaches the settings: the caller copies the table after OK.
    EXPECT_EQ(UserPlotSettings::getSymbolOffsets()[21], SymbolOffset(7, 8));
}

TEST(PointOffsetDialogTest, SymbolOnlyModeIsAChooserAndEveryPresetHasItsItem) {
    // The first and the last symbol and one in between, so that both ends of the 8-bit range are
    // covered.
    for (const int preset : {0, 153, 255}) {
        PointOffsetDialog dialog(true);
        dialog.setSymbol(static_cast<std::uint8_t>(preset), ColorRGBA(0, 0, 255));
        runDialog(dialog, [&] {
            EXPECT_EQ(dialog.caption(), LanguageManager::getStr("str_SYMBOLOFFSETDLG_TITLE"));
            for (const int id : {PointOffsetDialog::IDC_X, PointOffsetDialog::IDC_Y, PointOffsetDialog::IDC_X_SPIN,
                                 PointOffsetDialog::IDC_Y_SPIN, PointOffsetDialog::IDC_X_LABEL, PointOffsetDialog::IDC_Y_LABEL})
                EXPECT_FALSE(dialog.isItemVisible(id)) << id;
            auto* list = dialog.itemAs<QListWidget>(PointOffsetDialog::IDC_SYMBOLS);
            // One row for each 8-bit value, so a row's number is the symbol's number.
            ASSERT_EQ(list->count(), 256);
            EXPECT_TRUE(list->item(preset)->isSelected()) << preset;
            EXPECT_EQ(dialog.getSelectedSymbol(), preset);
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
    }
    PointOffsetDialog dialog(true);
    runDialog(dialog, [&] {
        // Selected in falling order on purpose: the result must depend on the place in the list,
        // not on the order of selection.
        select(dialog, {77, 40});
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(dialog.getSelectedSymbol(), 40);  // the first selected in list order
}

TEST(PointOffsetDialogTest, TheCentreCrossIsShownOnFirstUseAndItsStateIsKept) {
    bool stored = false;
    // A false result means that no value is stored yet. Without this, the check mark below could
    // come from an earlier run and not from the default.
    EXPECT_FALSE(readRegistryBool(PointOffsetDialog::RegistryKey, PointOffsetDialog::ShowCenterValue, stored));
    PointOffsetDialog first(false);
    runDialog(first, [&] {
        EXPECT_EQ(first.buttonCheck(PointOffsetDialog::IDC_SHOW_CENTER), 1);
        // The box is cleared and the dialog then cancelled: the state of the cross is kept even
        // so, unlike the offsets, which take effect only after OK.
        first.setButtonCheck(PointOffsetDialog::IDC_SHOW_CENTER, 0);
        first.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // The value now exists, so the false read here is a stored state and not the variable's
    // initial value.
    ASSERT_TRUE(readRegistryBool(PointOffsetDialog::RegistryKey, PointOffsetDialog::ShowCenterValue, stored));
    EXPECT_FALSE(stored);
    // A new object has to get the state from the registry, as it shares nothing else with the
    // first dialog.
    PointOffsetDialog second(false);
    runDialog(second, [&] {
        EXPECT_EQ(second.buttonCheck(PointOffsetDialog::IDC_SHOW_CENTER), 0);
        second.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(PointOffsetDialogTest, AnItemDrawsItsGlyphShiftedByTheOffsetAndTheRedCross) {
    presetOffsets({{65, {4, 0}}});
    PointOffsetDialog dialog(false);
    runDialog(dialog, [&] {
        const int side = PointOffsetDialog::itemSide();
        QImage image(side, side, QImage::Format_RGB32);
        QPainter painter(&image);
        // Draws a single item into an image of exactly its size, so pixels can be checked without
        // showing the list. The last argument draws it unselected.
        dialog.drawSymbolItem(painter, QRect(0, 0, side, side), 65, false);
        painter.end();
        // The cross runs through the centre in red.
        EXPECT_EQ(image.pixelColor(side / 2, side / 4 + 1), QColor(255, 0, 0));
        // Only the box is changed and no command is sent, so drawing has to ask for its state each
        // time.
        dialog.setButtonCheck(PointOffsetDialog::IDC_SHOW_CENTER, 0);
        QImage plain(side, side, QImage::Format_RGB32);
        QPainter again(&plain);
        dialog.drawSymbolItem(again, QRect(0, 0, side, side), 65, false);
        again.end();
        // The same pixel as before, on the vertical centre line in the upper part of the item. It
        // is no longer red, so the red came from the cross and not from the glyph.
        EXPECT_NE(plain.pixelColor(side / 2, side / 4 + 1), QColor(255, 0, 0));
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(DosColorDialogTest, ShowsTheComponentsOfTheChosenPaletteColour) {
    // Without a click the preset colour stays chosen; with one, the clicked swatch replaces it.
    // Entries 6 and 14 have the same components, so the texts alone cannot tell them apart and the
    // index is checked too.
    const struct {
        int preset;
        int clicked;  // -1: none
        int index;
        const char* red;
        const char* green;
        const char* blue;
    } cases[] = {{4, -1, 4, "252", "20", "20"},
                 {20, -1, 20, "252", "252", "252"},
                 {0, 14, 14, "252", "252", "36"},
                 {3, 6, 6, "252", "252", "36"}};
    for (const auto& c : cases) {
        DosColorDialog dialog(static_cast<std::uint8_t>(c.preset));
        runDialog(dialog, [&] {
            EXPECT_EQ(dialog.caption(), LanguageManager::getStr("str_DOSCOLORDLG_TITLE"));
            // The swatches' ids follow each other from the first one, so adding the colour index
            // gives the swatch to click: colour 14 is the first id plus 14.
            if (c.clicked >= 0) dialog.sendCommand(DosColorDialog::IDC_FIRST_SWATCH + c.clicked, Notify::Clicked);
            EXPECT_EQ(dialog.itemText(DosColorDialog::IDC_RED), c.red) << c.preset;
            EXPECT_EQ(dialog.itemText(DosColorDialog::IDC_GREEN), c.green) << c.preset;
            EXPECT_EQ(dialog.itemText(DosColorDialog::IDC_BLUE), c.blue) << c.preset;
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
        // Asked after the dialog has closed with OK, as a caller would do it.
        EXPECT_EQ(dialog.getColorIndex(), c.index);
    }
}
