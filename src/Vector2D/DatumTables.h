#pragma once
// The built-in tables in their fixed order (internal to the datum code).
#include "Vector2D/Datum.h"

#include <vector>

std::vector<Ellipsoid> makeEllipsoidTable();
std::vector<Datum> makeDatumTable();
