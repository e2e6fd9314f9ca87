#pragma once
// The own ship's last two fixes that its position filter accepted, each with
// the program clock it came at, and whether the position stayed current from
// the one to the other. It tells where the ship stood at a moment between them:
// what the radar measured at that moment is placed from there, not from a fix
// that went stale meanwhile, nor from one the filter held on to while the GPS
// had jumped.
#include "Vector2D/GeoPos.h"

#include <optional>

class FixTrail {
public:
    // A fix counts as current until maxGapMs have passed without the next one.
    explicit FixTrail(long maxGapMs) : maxGapMs(maxGapMs) {}

    // A fix the filter accepted, at the program clock (ms) it came.
    void accepted(const GeoPos& fix, long clockMs);
    // A fix the filter refused: the position the ship holds is no longer the
    // latest the GPS gave.
    void refused() { refusedSinceLatest = true; }
    // A position that is no fix (the one the GPS kept from its last run) took the
    // place of the fixes.
    void forget();

    // The latest fix is the position the ship holds: none refused since.
    bool holdsLatest() const { return latest.has_value() && !refusedSinceLatest; }
    // Program clock (ms) of the latest fix; meaningful only with holdsLatest.
    long latestClockMs() const { return latest ? latest->clockMs : 0; }
    // Where the ship stood at the moment, between the last two fixes along the
    // great circle, when the second followed the first within the gap with none
    // refused between; none at any other moment.
    std::optional<GeoPos> positionAt(long clockMs) const;

private:
    struct Fix {
        GeoPos position;
        long clockMs = 0;
    };

    long maxGapMs;
    std::optional<Fix> latest;
    // The fix before the latest, only while the position stayed current from it
    // to the latest.
    std::optional<Fix> previous;
    bool refusedSinceLatest = false;
};
