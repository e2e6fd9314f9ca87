#pragma once
// What clearPlace's choice is judged by, worked out the plain way: each of its
// candidate places, each band clipped to it exactly.
#include "platform/ClearPlace.h"

#include <vector>

namespace zelvo::platform::reference {

// The places clearPlace chooses among: every cell from the area's top left,
// against its right and bottom edges and beside each other window, inside
// the area.
std::vector<QRect> candidates(const QSize& size, const QRect& area, const std::vector<QRect>& others);

// The area of the bands inside the place, summed band by band; the bands that
// are not numbers or have no width left out.
double coveredArea(const QRect& place, const KeepClear& keepClear);

// The same with each band's area weighed as the rule weighs its cells: a leg
// of the route by 1 / (legsBeyond + 1), the others by 1.
double weighedArea(const QRect& place, const KeepClear& keepClear);

// The bands of the kind.
KeepClear bandsOf(const KeepClear& keepClear, ClearBand::Kind kind);

// The own ship's positions the place covers: the points of the own ship's
// bands of no length inside it.
int shipPositionsUnder(const QRect& place, const KeepClear& keepClear);

// The cells of clearPlace's grid on the area that the place reaches into, as
// one rectangle.
QRect cellsUnder(const QRect& place, const QRect& area);

// The same with every band and the place grown by one cell of the grid (the
// bands by its diagonal to either side): a cell a band reaches into lies in
// the band so grown.
double coveredWithinACell(const QRect& place, const KeepClear& keepClear);
// And weighed as weighedArea does.
double weighedWithinACell(const QRect& place, const KeepClear& keepClear);

// The cells of clearPlace's grid on the area, as one rectangle.
QRect gridOf(const QRect& area);

// How far the point lies from the nearest part of a band inside the
// rectangle; infinite when none lies inside it.
double distanceFromBands(const QPointF& point, const KeepClear& keepClear, const QRect& within);

// The pixels of the other windows the place covers, summed window by window.
long long coveredWindows(const QRect& place, const std::vector<QRect>& others);

} // namespace zelvo::platform::reference
