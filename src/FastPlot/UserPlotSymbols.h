#pragma once
// The user-point symbols: symbol code n (the character U+F000 + n of the symbol
// font) as a filled outline in the unit square (0..1 both ways, y downwards).
//
// The shapes are this program's own: 32 base figures (code % 32), each in eight
// renderings (code / 32): 0 filled, 1 outlined, 2 outlined with a centre dot,
// 3 small and filled, 4 filled inside a ring, 5 outlined with a cross, 6 outlined
// with the left half filled, 7 small and outlined. Each path carries the fill
// rule it is to be filled with.
#include <QPainterPath>

inline constexpr int kSymbolCount = 256;

// The cached outline of a symbol code (only the low 8 bits count).
const QPainterPath& userPlotSymbolPath(int code);
