#pragma once
// The line handling shared by the menu-file readers of submenus and commands.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace zelvo::menu {

// The longest line the menu file may hold, line end not counted.
inline constexpr std::size_t MaxMenuFileLineLength = 4095;
// A line longer than this (no menu line comes near it) is no menu text at all:
// the rest of the file is ignored. /dev/zero or a file of zeros ends here.
inline constexpr std::size_t LongestMenuFileLine = 65536;
// The deepest submenu read: a menu nested deeper is more than a person can
// use, and each level costs the reader stack. A deeper block is skipped whole.
inline constexpr int MaxMenuDepth = 16;
// The largest menu file read, and the most items (submenus, commands and
// separators) taken from it: the shipped menu is some 70 KB of some 500 items.
// A file beyond either is no menu a person could use; a larger file is not
// read, and reading ends at the item past the bound.
inline constexpr std::uintmax_t MaxMenuFileBytes = 4u * 1024 * 1024;
inline constexpr std::size_t MaxMenuItems = 10000;

// A line as the block readers test it: without leading white space, and split
// at its first "=" into a trimmed key and value (both empty, and keyed false,
// without one).
struct MenuFileLine {
    std::string text;
    std::string key;
    std::string value;
    bool keyed = false;
};

// The next line without its line end (LF or CR LF), prepared. A longer line
// keeps its first MaxMenuFileLineLength characters; the rest of it is skipped
// and logged under `function`. False at the end of the stream, after a read
// error and after a line longer than LongestMenuFileLine, each logged once and
// ending the reading of every open block.
bool readMenuFileLine(std::istream& in, MenuFileLine& line, const char* function);

// The five texts of an item in the menu-file grammar: "<prefix>  <code>=<text>"
// for each language code in file order.
std::string menuFileTextLines(const std::string& prefix, const std::string& text);

} // namespace zelvo::menu
