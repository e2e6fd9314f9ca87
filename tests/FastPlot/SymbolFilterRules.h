#pragma once
// A symbol-filter rule in one call, for the tests of filters and their dialogs.
#include "FastPlot/SymbolFilter.h"

#include <cstdint>

namespace fastplot_test {

inline SymbolFilterRule rule(int from, int to, int fromKind = 0, std::uint32_t fromColor = 0xFF, int toKind = 0,
                             std::uint32_t toColor = 0xFF) {
    SymbolFilterRule r;
    r.fromSymbol = static_cast<std::uint8_t>(from);
    r.toSymbol = static_cast<std::uint8_t>(to);
    r.fromColorKind = fromKind;
    r.fromColor = fromColor;
    r.toColorKind = toKind;
    r.toColor = toColor;
    return r;
}

} // namespace fastplot_test
