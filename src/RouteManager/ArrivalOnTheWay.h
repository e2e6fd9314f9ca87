#pragma once
// Where a ship that sailed straight from one known position to the next came
// within a waypoint's arrival circle. Between two positions the ship was not
// seen, but it was somewhere on the way between them: a waypoint whose circle
// the way passes through was reached there.
#include "Vector2D/GeoPos.h"

#include <optional>

// The first point of the way from `from` to `to` (0 at from, 1 at to), not
// before `after`, that lies within `radius` nautical miles of `waypoint`, when
// the way passes through that circle and leaves it again before its end; none
// otherwise (the ship still within the circle at `to` is measured there). The
// way is short beside the Earth (an hour's sailing): it is measured on the
// plane that touches the Earth between its ends.
std::optional<double> firstArrivalOnTheWay(const GeoPos& from, const GeoPos& to, const GeoPos& waypoint,
                                           double radius, double after);
