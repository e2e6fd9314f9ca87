#pragma once
// The user-point symbol font: a TrueType font whose glyph at U+F000 + n is the
// symbol of code n (drawn by userPlotSymbolPath). The font file ships in the
// program folder and is built from the same drawings, so the two never differ
// (a test compares them).
#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kSymbolFontFamily[] = "Zelvo Symbols";
inline constexpr char kSymbolFontFileName[] = "ZelvoSymbols.ttf";
// The face name settings hold for the symbol font (the program's default symbol
// font carries it); once the font is installed that name draws with it.
inline constexpr char kStoredSymbolFontFace[] = "Zelvo+";

// The complete font file. Its em square is the symbol box: 1024 units, ascent
// 1024, descent 0, every glyph 1024 wide.
std::vector<std::uint8_t> buildSymbolFontFile();

// Makes the font known to the application's font database (once): the file in
// the program folder, or the same font built in memory when the file is missing;
// the stored face name kStoredSymbolFontFace is made to stand for it. The family
// name; empty without a GUI application.
std::string installSymbolFont();
