// The four palettes: defaults by index and name, overrides under each
// palette's own key, the desktop's colours and the text dump.
#include "MDIChildWnd/ZelvoPalette.h"
#include "Registry/Registry.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace {

// Searches the entries in order and returns the first match. A missing slot is reported with
// ADD_FAILURE, because the 0 returned after it equals RGB(0, 0, 0) and would otherwise pass for a
// real black slot.
COLORREF colourOf(const ZelvoPalette& palette, const std::string& name) {
    for (const SystemColorEntry& entry : palette.getEntries())
        if (entry.name == name) return entry.color;
    ADD_FAILURE() << name;
    return 0;
}

struct DefaultCase {
    const char* name;
    int index;
    const char* slot;
    COLORREF colour;
};

// GoogleTest finds this overload through the namespace of DefaultCase and uses it in failure
// messages, which then show palette and slot instead of raw bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name << " " << c.slot; }

class PaletteDefaults : public ::testing::TestWithParam<DefaultCase> {};

// Builds the same palette by index and by name and demands equal entries, so both constructors
// must reach the same table and not merely agree on the one slot of the case.
TEST_P(PaletteDefaults, ComeFromTheTableOfTheIndex) {
    const DefaultCase& c = GetParam();
    const ZelvoPalette byIndex(c.index);
    const ZelvoPalette byName(std::string(c.name));
    EXPECT_EQ(byName.getIndex(), c.index);
    EXPECT_EQ(byIndex.getName(), c.name);
    EXPECT_EQ(colourOf(byIndex, c.slot), c.colour);
    EXPECT_EQ(byIndex.getEntries(), byName.getEntries());
    EXPECT_EQ(byIndex.getRegistryKey(), std::string("SOFTWARE\\Zelvo\\Zelvo-C III\\palette\\") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteDefaults,
                         ::testing::Values(DefaultCase{"day", 0, "COLOR_ACTIVECAPTION", RGB(10, 36, 106)},
                                           DefaultCase{"day", 0, "COLOR_INFOBK", RGB(255, 255, 225)},
                                           DefaultCase{"dark day", 1, "COLOR_3DFACE", RGB(168, 152, 144)},
                                           DefaultCase{"night", 2, "COLOR_WINDOWTEXT", RGB(120, 96, 88)},
                                           DefaultCase{"dark night", 3, "COLOR_WINDOWTEXT", RGB(120, 96, 88)},
                                           DefaultCase{"dark night", 3, "COLOR_BTNTEXT", RGB(127, 127, 127)}));

TEST(Palette, SlotsKeepTheAlphabeticalTableOrder) {
    const ZelvoPalette day(0);
    ASSERT_EQ(day.getEntries().size(), 25u);
    // The order goes by slot name and not by number: 21 stands first and 8 last.
    EXPECT_EQ(day.getEntries().front(), (SystemColorEntry{21, RGB(64, 64, 64), "COLOR_3DDKSHADOW"}));
    EXPECT_EQ(day.getEntries().back(), (SystemColorEntry{8, RGB(0, 0, 0), "COLOR_WINDOWTEXT"}));
    // The strict comparison also rules out two slots with the same name.
    for (std::size_t i = 1; i < day.getEntries().size(); ++i)
        EXPECT_LT(day.getEntries()[i - 1].name, day.getEntries()[i].name);
}

TEST(Palette, OverridesBelongToTheirOwnPalette) {
    // Written before either palette is built, so both meet the same registry and can differ only
    // through the key each one reads.
    writeRegistryDword(ZelvoPalette::registryKeyOf("dark night"), "COLOR_WINDOW", RGB(1, 2, 3));
    EXPECT_EQ(colourOf(ZelvoPalette(3), "COLOR_WINDOW"), RGB(1, 2, 3));
    EXPECT_EQ(colourOf(ZelvoPalette(2), "COLOR_WINDOW"), RGB(0, 0, 0)) << "night keeps the plain table";
}

TEST(Palette, WrittenPaletteReadsBackWhole) {
    ZelvoPalette night(2);
    QPalette desktop;
    desktop.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(11, 22, 33));
    night.captureSystemColors(desktop);
    night.writeToRegistry();
    // A second object shares no memory with the first, so the captured colour can reach it only
    // through the registry.
    const ZelvoPalette again(2);
    EXPECT_EQ(again.getEntries(), night.getEntries());
    EXPECT_EQ(colourOf(again, "COLOR_INFOBK"), RGB(11, 22, 33));
}

TEST(Palette, UnknownNamesAndIndexes) {
    EXPECT_EQ(ZelvoPalette(std::string("Day")).getIndex(), 0);
    EXPECT_EQ(ZelvoPalette(std::string("twilight")).getIndex(), 0);
    // An index outside the tables is kept as given, while the name falls back to "day" and the
    // entries stay empty.
    const ZelvoPalette seven(7);
    EXPECT_EQ(seven.getIndex(), 7);
    EXPECT_EQ(seven.getName(), "day");
    EXPECT_TRUE(seven.getEntries().empty());
    EXPECT_EQ(seven.toSourceText(), "");
    // This palette carries the name "day", so a write that did store something would land under
    // that palette's key. With no entries, the key must stay without values.
    seven.writeToRegistry();
    DWORD value = 0;
    EXPECT_FALSE(readRegistryDword(ZelvoPalette::registryKeyOf("day"), "COLOR_WINDOW", value));
}

TEST(Palette, CaptureTakesEachSlotFromItsDesktopRole) {
    QPalette desktop;
    desktop.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
    desktop.setColor(QPalette::Disabled, QPalette::WindowText, QColor(4, 5, 6));
    desktop.setColor(QPalette::Active, QPalette::Base, QColor(7, 8, 9));
    ZelvoPalette day(0);
    day.captureSystemColors(desktop);
    // Still 25 after the capture: the colours replace those of the default table and are not
    // appended to it.
    ASSERT_EQ(day.getEntries().size(), 25u);
    EXPECT_EQ(day.getEntries().front().name, "COLOR_3DDKSHADOW");
    EXPECT_EQ(colourOf(day, "COLOR_HIGHLIGHT"), RGB(1, 2, 3));
    EXPECT_EQ(colourOf(day, "COLOR_GRAYTEXT"), RGB(4, 5, 6));
    EXPECT_EQ(colourOf(day, "COLOR_WINDOW"), RGB(7, 8, 9));
}

TEST(Palette, DumpsOneSourceLinePerSlot) {
    const std::string text = ZelvoPalette(0).toSourceText();
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 25u);
    // A COLORREF holds blue in the high byte and red in the low one, so RGB(10, 36, 106) prints as
    // 6A, 24, 0A.
    EXPECT_EQ(all[6],
              "paletteEntries.push_back(SystemColorEntry(COLOR_ACTIVECAPTION,\"COLOR_ACTIVECAPTION\",0x6A240A));");
    // getline yields the same 25 lines with or without a final newline, so the last one needs a
    // check of its own.
    EXPECT_EQ(text.back(), '\n');
}

} // namespace
