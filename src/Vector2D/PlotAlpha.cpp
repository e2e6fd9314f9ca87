/*
 * Holds one replaceable callback, asked anew for the opacity on each call.
 */
#include "Vector2D/PlotAlpha.h"

#include <utility>

namespace {
// Built on first use, whichever caller comes first.
PlotAlphaSource& source() {
    static PlotAlphaSource s;
    return s;
}
} // namespace

void setPlotAlphaSource(PlotAlphaSource s) { source() = std::move(s); }

std::uint8_t currentPlotAlpha() {
    const PlotAlphaSource& s = source();
    return s ? s() : std::uint8_t{255};
}
