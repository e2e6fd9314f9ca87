#pragma once
// One of the four light conditions the navigator switches the display between:
// 0 "day", 1 "dark day", 2 "night", 3 "dark night", with a colour for each of
// the 25 system-colour slots. The slots are kept, stored under the palette's
// key with the navigator's overrides, captured from the running desktop and
// dumped as text; only the index changes what is drawn (the chart engines
// switch their colour tables by it).
#include "platform/WinTypes.h"

#include <string>
#include <vector>

class QPalette;

struct SystemColorEntry {
    int colorIndex = 0;  // the system-colour index (COLOR_SCROLLBAR 0 .. COLOR_INFOBK 24)
    COLORREF color = 0;
    std::string name;    // e.g. "COLOR_3DFACE"; also the registry value name
    bool operator==(const SystemColorEntry&) const = default;
};

class ZelvoPalette {
public:
    // Loads the index's defaults, then the overrides stored under its key. An
    // index outside 0..3 loads nothing.
    explicit ZelvoPalette(int paletteIndex);
    // "day", "dark day", "night", "dark night" (exact); any other name gives day.
    explicit ZelvoPalette(const std::string& name);
    virtual ~ZelvoPalette() = default;

    int getIndex() const { return paletteIndex; }
    // "day" for any index but 1, 2 and 3.
    const std::string& getName() const;
    const std::string& getRegistryKey() const { return registryKey; }
    const std::vector<SystemColorEntry>& getEntries() const { return entries; }

    void readFromRegistry();
    void writeToRegistry() const;
    // The 25 slots in table order with the desktop's current colours.
    void captureSystemColors();
    void captureSystemColors(const QPalette& desktop);
    // One "paletteEntries.push_back(SystemColorEntry(...));" line per slot.
    std::string toSourceText() const;

    // The registry key of a palette ("...\palette\" and the name).
    static std::string registryKeyOf(const std::string& name);

private:
    void load();

    int paletteIndex;
    std::string registryKey;
    std::vector<SystemColorEntry> entries;
};
