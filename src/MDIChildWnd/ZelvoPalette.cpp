/*
 * Holds a set of Windows system colours for each of four display modes. Loading fills the entries
 * from a built-in table and then lays the registry's values over them; writing stores the entries
 * under the same key. Capturing replaces the entries with the desktop's colours but keeps the
 * palette's index and key, so a later write stores them as that palette. The entries can also be
 * printed as source lines.
 */
#include "MDIChildWnd/ZelvoPalette.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <cstdio>

namespace {

// One system colour with its defaults; the three colour columns serve four palettes. A COLORREF
// holds red in its lowest byte, so RGB(212, 208, 200) is 0x00C8D0D4.
struct Slot {
    // Also the name of the registry value, so renaming a slot cuts it off from its stored colour.
    const char* name;
    int colorIndex;
    COLORREF day;
    COLORREF darkDay;
    COLORREF night;  // also dark night
    // Where the desktop keeps the colour of this slot.
    QPalette::ColorGroup group;
    // Used only when capturing. Slots may share a role: COLOR_ACTIVECAPTION and COLOR_HIGHLIGHT
    // both take the active Highlight and so come out equal.
    QPalette::ColorRole role;
};

// In the alphabetical order of the names, which is the order of the table.
const std::array<Slot, 25> kSlots{{
    {"COLOR_3DDKSHADOW", 21, RGB(64, 64, 64), RGB(0, 0, 0), RGB(0, 0, 0), QPalette::Active, QPalette::Shadow},
    {"COLOR_3DFACE", 15, RGB(212, 208, 200), RGB(168, 152, 144), RGB(59, 59, 59), QPalette::Active, QPalette::Button},
    {"COLOR_3DHILIGHT", 20, RGB(255, 255, 255), RGB(216, 208, 200), RGB(157, 157, 157), QPalette::Active,
     QPalette::Light},
    {"COLOR_3DLIGHT", 22, RGB(212, 208, 200), RGB(168, 152, 144), RGB(59, 59, 59), QPalette::Active,
     QPalette::Midlight},
    {"COLOR_3DSHADOW", 16, RGB(128, 128, 128), RGB(120, 96, 88), RGB(39, 39, 39), QPalette::Active, QPalette::Dark},
    {"COLOR_ACTIVEBORDER", 10, RGB(212, 208, 200), RGB(168, 152, 144), RGB(59, 59, 59), QPalette::Active,
     QPalette::Window},
    {"COLOR_ACTIVECAPTION", 2, RGB(10, 36, 106), RGB(72, 64, 96), RGB(62, 62, 62), QPalette::Active,
     QPalette::Highlight},
    {"COLOR_APPWORKSPACE", 12, RGB(128, 128, 128), RGB(116, 99, 90), RGB(39, 39, 39), QPalette::Active, QPalette::Mid},
    {"COLOR_BACKGROUND", 1, RGB(58, 110, 165), RGB(64, 40, 64), RGB(64, 40, 64), QPalette::Active, QPalette::Dark},
    {"COLOR_BTNTEXT", 18, RGB(0, 0, 0), RGB(0, 0, 0), RGB(127, 127, 127), QPalette::Active, QPalette::ButtonText},
    {"COLOR_CAPTIONTEXT", 9, RGB(255, 255, 255), RGB(255, 255, 255), RGB(128, 128, 128), QPalette::Active,
     QPalette::HighlightedText},
    {"COLOR_GRAYTEXT", 17, RGB(128, 128, 128), RGB(120, 96, 88), RGB(39, 39, 39), QPalette::Disabled,
     QPalette::WindowText},
    {"COLOR_HIGHLIGHT", 13, RGB(10, 36, 106), RGB(0, 128, 128), RGB(0, 128, 128), QPalette::Active,
     QPalette::Highlight},
    {"COLOR_HIGHLIGHTTEXT", 14, RGB(255, 255, 255), RGB(216, 208, 200), RGB(216, 208, 200), QPalette::Active,
     QPalette::HighlightedText},
    {"COLOR_INACTIVEBORDER", 11, RGB(212, 208, 200), RGB(168, 152, 144), RGB(59, 59, 59), QPalette::Inactive,
     QPalette::Window},
    {"COLOR_INACTIVECAPTION", 3, RGB(128, 128, 128), RGB(120, 96, 88), RGB(39, 39, 39), QPalette::Inactive,
     QPalette::Highlight},
    {"COLOR_INACTIVECAPTIONTEXT", 19, RGB(212, 208, 200), RGB(168, 152, 144), RGB(168, 152, 144), QPalette::Inactive,
     QPalette::HighlightedText},
    {"COLOR_INFOBK", 24, RGB(255, 255, 225), RGB(213, 204, 200), RGB(213, 204, 200), QPalette::Active,
     QPalette::ToolTipBase},
    {"COLOR_INFOTEXT", 23, RGB(0, 0, 0), RGB(48, 0, 88), RGB(48, 0, 88), QPalette::Active, QPalette::ToolTipText},
    {"COLOR_MENU", 4, RGB(212, 208, 200), RGB(168, 152, 144), RGB(59, 59, 59), QPalette::Active, QPalette::Window},
    {"COLOR_MENUTEXT", 7, RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), QPalette::Active, QPalette::WindowText},
    {"COLOR_SCROLLBAR", 0, RGB(212, 208, 200), RGB(216, 208, 200), RGB(157, 157, 157), QPalette::Active,
     QPalette::Mid},
    {"COLOR_WINDOW", 5, RGB(255, 255, 255), RGB(216, 208, 200), RGB(0, 0, 0), QPalette::Active, QPalette::Base},
    {"COLOR_WINDOWFRAME", 6, RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), QPalette::Active, QPalette::Shadow},
    {"COLOR_WINDOWTEXT", 8, RGB(0, 0, 0), RGB(0, 0, 0), RGB(120, 96, 88), QPalette::Active, QPalette::Text},
}};

// The position is the palette index and the name is the last part of the registry key, so changing
// either detaches stored palettes.
const std::array<std::string, 4> kNames{"day", "dark day", "night", "dark night"};

// Indices 2 and 3 both end in the default branch. For COLOR_3DFACE, index 0 gives (212, 208, 200),
// 1 gives (168, 152, 144), and 2 and 3 give (59, 59, 59).
COLORREF defaultColor(const Slot& slot, int paletteIndex) {
    switch (paletteIndex) {
    case 0: return slot.day;
    case 1: return slot.darkDay;
    default: return slot.night;
    }
}

// The match is exact; an unknown name becomes palette 0, "day".
int indexOfName(const std::string& name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return 0;
}

} // namespace

// The index is taken unchecked; load() leaves a palette outside 0..3 without entries.
ZelvoPalette::ZelvoPalette(int index) : paletteIndex(index) { load(); }

ZelvoPalette::ZelvoPalette(const std::string& name) : paletteIndex(indexOfName(name)) { load(); }

// An index outside the table is named "day", although load() gives such a palette neither a key
// nor colours.
const std::string& ZelvoPalette::getName() const {
    return paletteIndex >= 1 && paletteIndex <= 3 ? kNames[static_cast<std::size_t>(paletteIndex)] : kNames[0];
}

// The product key is joined as it stands, with no separator added before "palette".
std::string ZelvoPalette::registryKeyOf(const std::string& name) {
    return std::string(ProductRegistryKey) + "palette\\" + name;
}

void ZelvoPalette::load() {
    entries.clear();
    if (paletteIndex < 0 || paletteIndex > 3) {
        registryKey.clear();
        return;
    }
    // The key must be set before readFromRegistry() uses it. The defaults also come first, because
    // reading only overwrites existing entries and adds none.
    registryKey = registryKeyOf(getName());
    for (const Slot& slot : kSlots)
        entries.push_back(SystemColorEntry{slot.colorIndex, defaultColor(slot, paletteIndex), slot.name});
    readFromRegistry();
}

// A value that cannot be read leaves its entry's colour alone, so after load() a partly stored
// palette has defaults in the gaps.
void ZelvoPalette::readFromRegistry() {
    for (SystemColorEntry& entry : entries) {
        DWORD value = 0;
        if (readRegistryDword(registryKey, entry.name, value)) entry.color = value;
    }
}

// Colours equal to the defaults are written too; from then on the stored values win over the table
// at the next load.
void ZelvoPalette::writeToRegistry() const {
    for (const SystemColorEntry& entry : entries) writeRegistryDword(registryKey, entry.name, entry.color);
}

void ZelvoPalette::captureSystemColors() {
    // The application's palette is asked for only if a GUI application exists; otherwise a default
    // QPalette stands in.
    captureSystemColors(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                                      : QPalette());
}

// The result does not depend on the palette's index, and nothing is stored until writeToRegistry()
// is called.
void ZelvoPalette::captureSystemColors(const QPalette& desktop) {
    entries.clear();
    for (const Slot& slot : kSlots) {
        const QColor c = desktop.color(slot.group, slot.role);
        // Only red, green and blue are kept; a COLORREF has no place for alpha.
        entries.push_back(SystemColorEntry{slot.colorIndex,
                                           RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
                                               static_cast<BYTE>(c.blue())),
                                           slot.name});
    }
}

std::string ZelvoPalette::toSourceText() const {
    std::string text;
    for (const SystemColorEntry& entry : entries) {
        char line[160];
        // The colour is printed as the raw COLORREF, blue first: RGB(10, 36, 106) appears as
        // 0x6A240A. The longest slot name has 25 characters and makes a line of 108 with a
        // six-digit colour, which fits the buffer; a much longer name would be cut off.
        std::snprintf(line, sizeof line, "paletteEntries.push_back(SystemColorEntry(%s,\"%s\",0x%06X));\n",
                      entry.name.c_str(), entry.name.c_str(), static_cast<unsigned>(entry.color));
        text += line;
    }
    return text;
}
