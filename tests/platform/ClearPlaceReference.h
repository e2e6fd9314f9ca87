#pragma once
// What clearPlace's choice is judged by, worked out the plain way: the rule
// applied to every place at every pixel, each band's pixels and cells found
// one by one by whether the band and the pixel or the cell have some area in
// common.
#include "platform/ClearPlace.h"

#include <vector>

namespace zelvo::platform::reference {

// The place the rule chooses.
QRect bestPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others);

// The pixels of the place that the bands cover, counted band by band; the
// bands that are not numbers or have no width left out.
long long coveredPixels(const QRect& place, const KeepClear& keepClear);

// Whether the band covers any pixel of the place.
bool covers(const QRect& place, const ClearBand& band);

// The pixels of the other windows the place covers, counted window by window.
long long coveredWindows(const QRect& place, const std::vector<QRect>& others);

// The bands of the kind.
KeepClear bandsOf(const KeepClear& keepClear, ClearBand::Kind kind);

// The own ship's positions the place covers: the points of the own ship's
// bands of no length inside it.
int shipPositionsUnder(const QRect& place, const KeepClear& keepClear);

} // namespace zelvo::platform::reference
