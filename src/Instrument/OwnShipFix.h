#pragma once
// Where the own ship is, for what is measured at its place. The ship's
// position is decided by the own vessel, above this layer, which alone knows
// whether the GPS's latest fix was taken, held back, replayed or reckoned: a
// sounding is paired only with the fix it says is current.
#include "Vector2D/GeoPos.h"

#include <optional>

class OwnShipFixSource {
public:
    virtual ~OwnShipFixSource() = default;
    // The own ship's position while it is a current fix; none while it is
    // reckoned, held back, replayed, stale or not known in this run.
    virtual std::optional<GeoPos> currentOwnFix() const = 0;
};
