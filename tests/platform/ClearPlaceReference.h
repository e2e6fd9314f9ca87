#pragma once
// The first way clearPlace chose a place, kept as the reference of its choices:
// every candidate place tested against every band, slow with many bands but
// plain to read. The places it picks are the ones the program has always
// picked.
#include "platform/WindowPlacement.h"

#include <vector>

namespace zelvo::platform::reference {

QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others);

} // namespace zelvo::platform::reference
