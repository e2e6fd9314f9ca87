/*
 * Computes rectangles, font heights, alpha values and cell bands from plain numbers, holding no
 * state between calls. A moved panel goes through snapToOtherPanels, which treats the two axes
 * independently and keeps the size, while a resized one goes through snapSizingToGrid, which
 * changes only the dragged edges. shareCellBands divides a client area among text lines that the
 * caller has already measured.
 */
#include "Panels/PanelGeometry.h"

#include <QRectF>
#include <QSizeF>

#include <cstdlib>

namespace panels {

namespace {

// The comparisons are strict, so rectangles that merely touch do not intersect.
bool intersects(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Also strict: a gap of 9 pixels snaps, a gap of 10 does not.
bool near(int a, int b) { return std::abs(a - b) < SnapDistance; }

// Integer division drops the remainder on either side of zero, so 9 and -9 both give 0.
int towardZeroToGrid(int value) { return value / SizingGrid * SizingGrid; }

// The new low edge of a span [low, low + size) near the other span [otherLow,
// otherHigh): the first rule that holds wins, the low edge onto the other's
// high edge, the high edge onto its low edge, then low onto low and high onto high.
int snapSpan(int low, int size, int otherLow, int otherHigh) {
    const int high = low + size;
    // A span of 100 at 205 beside another ending at 200 moves to 200. One at 95 beside another
    // starting at 200 has its high edge at 195 and moves to 100.
    if (near(low, otherHigh)) return otherHigh;
    if (near(high, otherLow)) return otherLow - size;
    if (near(low, otherLow)) return otherLow;
    if (near(high, otherHigh)) return otherHigh - size;
    return low;
}

} // namespace

RECT snapToOtherPanels(RECT proposed, const std::vector<RECT>& others) {
    const int width = proposed.right - proposed.left;
    const int height = proposed.bottom - proposed.top;
    for (const RECT& other : others) {
        // Rebuilt for each panel because an earlier snap may have moved the rectangle. The test
        // keeps a distant panel from attracting the rectangle merely because its edges line up on
        // one axis.
        const RECT inflated{proposed.left - SnapDistance, proposed.top - SnapDistance, proposed.right + SnapDistance,
                            proposed.bottom + SnapDistance};
        if (!intersects(inflated, other)) continue;
        proposed.left = snapSpan(proposed.left, width, other.left, other.right);
        proposed.right = proposed.left + width;
        proposed.top = snapSpan(proposed.top, height, other.top, other.bottom);
        proposed.bottom = proposed.top + height;
    }
    return proposed;
}

RECT snapSizingToGrid(RECT proposed, SizingEdge edge) {
    switch (edge) {
    case SizingEdge::Left:
    case SizingEdge::TopLeft:
    case SizingEdge::BottomLeft: proposed.left = towardZeroToGrid(proposed.left); break;
    case SizingEdge::Right:
    case SizingEdge::TopRight:
    case SizingEdge::BottomRight: proposed.right = towardZeroToGrid(proposed.right); break;
    default: break;
    }
    // A second switch, because a corner drags one edge on each axis: TopLeft with left 437 and top
    // 128 gives 430 and 120.
    switch (edge) {
    case SizingEdge::Top:
    case SizingEdge::TopLeft:
    case SizingEdge::TopRight: proposed.top = towardZeroToGrid(proposed.top); break;
    case SizingEdge::Bottom:
    case SizingEdge::BottomLeft:
    case SizingEdge::BottomRight: proposed.bottom = towardZeroToGrid(proposed.bottom); break;
    default: break;
    }
    return proposed;
}

// The product comes before the division to keep the precision: 50 gives 12750 / 100 = 127, so
// alpha 128. Above 100 percent the result would be negative.
int transparencyAlpha(int percent) { return 255 - (percent * 255) / 100; }

int clampTransparencyPercent(int percent) { return percent > 75 ? 75 : percent; }

int captionFontHeight(int valueFontHeight) {
    return static_cast<int>(static_cast<double>(valueFontHeight) * 0.6666666666666666);
}

std::vector<QRectF> shareCellBands(const std::vector<QSizeF>& measured, double width, double height,
                                   bool hasValueLines) {
    std::vector<QRectF> bands;
    bands.reserve(measured.size());
    if (!hasValueLines) {
        for (const QSizeF& size : measured) bands.emplace_back(QPointF(0, 0), size);
        return bands;
    }
    double sumHeights = 0.0;
    double sumWidths = 0.0;
    for (const QSizeF& size : measured) {
        sumHeights += size.height();
        sumWidths += size.width();
    }
    double offset = 0.0;
    // An exact fit still stacks. Heights 10 and 20 in a height of 60 become bands of 20 and 40,
    // the second starting at 20.
    if (sumHeights <= height) {
        for (const QSizeF& size : measured) {
            const double share = sumHeights > 0.0 ? size.height() * height / sumHeights : 0.0;
            bands.emplace_back(0.0, offset, width, share);
            offset += share;
        }
    } else {
        for (const QSizeF& size : measured) {
            // Heights 10 and 20 do not fit a height of 20, so measured widths 40 and 60 in a width
            // of 200 become 80 and 120. A zero sum yields zero shares instead of a division by
            // zero.
            const double share = sumWidths > 0.0 ? size.width() * width / sumWidths : 0.0;
            bands.emplace_back(offset, 0.0, share, height);
            offset += share;
        }
    }
    return bands;
}

} // namespace panels
