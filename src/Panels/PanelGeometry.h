#pragma once
// The arithmetic of floating panels, kept free of windows so that every drag and
// every layout passes through the same rules: snapping a moved panel to the
// others, the 10-pixel sizing grid, the transparency alpha and the bands of a
// display cell. Rectangles are outer window rectangles in screen pixels.
#include "GuiUtility/WinGeometry.h"

#include <vector>

class QSizeF;
class QRectF;

namespace panels {

// A panel within this many pixels of another one snaps to its edge.
inline constexpr int SnapDistance = 10;
inline constexpr int SizingGrid = 10;

// The proposed rectangle moved (never resized) so that its edges meet the edges
// of the other panels near it, tested panel after panel in list order with the
// rectangle as snapped so far.
RECT snapToOtherPanels(RECT proposed, const std::vector<RECT>& others);

// The frame edge or corner being dragged while a panel is sized.
enum class SizingEdge { Left = 1, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

// The dragged edges rounded to multiples of 10 toward zero (437 gives 430, -15
// gives -10); the other edges stay.
RECT snapSizingToGrid(RECT proposed, SizingEdge edge);

// The window alpha of a transparency percent: 255 - percent x 255 / 100 in
// integers (25 gives 192, 75 gives 64, 0 gives 255).
int transparencyAlpha(int percent);
// A stored or chosen percent above 75 counts as 75.
int clampTransparencyPercent(int percent);

// The caption font height of a cell: two thirds of the value font height,
// truncated toward zero (-16 gives -10, 24 gives 16).
int captionFontHeight(int valueFontHeight);

// The bands of a display cell's lines (caption first) in a client area of the
// given size: stacked with heights in proportion to the measured heights when
// they fit the height, else side by side with widths in proportion to the
// measured widths. Without a value line the lines keep their measured sizes at
// the origin.
std::vector<QRectF> shareCellBands(const std::vector<QSizeF>& measured, double width, double height,
                                   bool hasValueLines);

} // namespace panels
