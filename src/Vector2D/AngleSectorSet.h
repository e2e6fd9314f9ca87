#pragma once
// Sets of direction sectors reduced to their union: overlapping or touching sectors
// become one, sectors across north are split at 360 and joined again at the end,
// and sectors narrower than a minimum width are widened about their middle.
//
// A sector (from, to) runs clockwise from `from` to `to`, degrees from north. A
// merged pair with from > to runs through north; a pair with to - from == 360 is
// the full circle; a sector that ends exactly at north is kept as (from, 360).
// sectorSweep gives the clockwise extent to draw.
#include <utility>
#include <vector>

using AngleSector = std::pair<double, double>;

// The clockwise extent of a merged pair in degrees, 0..360 (360 for the full circle).
double sectorSweep(const AngleSector& sector);

class AngleSectorSet {
public:
    AngleSectorSet(bool widenNarrowSectors, double minimumWidth, double halfWidenedWidth);

    // Adds one sector; a sector spanning 360 degrees or more is the full circle.
    void addSector(double from, double to);
    // Merges the interval from <= to into the stored pairs (used by addSector).
    void mergeInterval(double from, double to);
    // Joins the piece ending at 360 with the piece starting at 0 (never a pair with
    // itself, so the full circle stays) and returns the pairs.
    const std::vector<AngleSector>& joinWrappedSector();

    const std::vector<AngleSector>& getSectors() const { return sectors; }

private:
    bool widen;
    double minimumWidth;
    double halfWidenedWidth;
    std::vector<AngleSector> sectors;
};

// The danger sectors of a chart object: raw pairs as the chart reports them, merged
// on demand with widening on, 5 degrees minimum and 2.5 degrees half width.
class MergedSectorList {
public:
    // Appends the pair as given and marks the list unmerged.
    void addSector(double from, double to);
    // The merged pairs; merges first when needed.
    const std::vector<AngleSector>& getMergedSectors();
    void rebuild();

    bool isMerged() const { return merged; }

private:
    std::vector<AngleSector> sectors;
    bool merged = false;
};
