#include "Vector2D/AngleSectorSet.h"

#include "Utility/NumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// A bearing in [0, 360): the modulo of a value a hair below 0 rounds up to 360
// itself, which would leave an empty piece at north behind.
double bearing(double degrees) {
    const double r = positiveModulo(degrees, 360.0);
    return r >= 360.0 ? 0.0 : r;
}

} // namespace

double sectorSweep(const AngleSector& sector) {
    const double span = sector.second - sector.first;
    if (span >= 0.0) return std::min(span, 360.0);
    return span + 360.0;
}

AngleSectorSet::AngleSectorSet(bool widenNarrowSectors, double minimum, double halfWidened)
    : widen(widenNarrowSectors), minimumWidth(minimum), halfWidenedWidth(halfWidened) {}

void AngleSectorSet::addSector(double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to)) return;
    if (to - from >= 360.0) {
        mergeInterval(0.0, 360.0);
        return;
    }
    double a = bearing(from);
    double b = bearing(to);
    if (widen) {
        // The clockwise width: a wide sector is never mistaken for a narrow one.
        const double w = positiveModulo(b - a, 360.0);
        if (w < minimumWidth) {
            a = bearing(a + w / 2.0 - halfWidenedWidth);
            b = bearing(b - w / 2.0 + halfWidenedWidth);
        }
    }
    if (b < a) {
        mergeInterval(a, 360.0);
        // A sector that ends exactly at north has no piece after it. An empty
        // (0, 0) piece could not always be joined to the piece before north, and
        // merged again it would be widened into a sector that was never reported.
        if (b > 0.0) mergeInterval(0.0, b);
    } else {
        mergeInterval(a, b);
    }
}

void AngleSectorSet::mergeInterval(double from, double to) {
    double start = from;
    double end = to;
    const std::size_t passes = sectors.size();
    for (std::size_t pass = 0; pass < passes; ++pass) {
        auto overlapping = std::find_if(sectors.begin(), sectors.end(), [&](const AngleSector& r) {
            return (r.first <= from && from <= r.second) || (r.first <= to && to <= r.second) ||
                   (from <= r.first && r.second <= to);
        });
        if (overlapping == sectors.end()) break;
        start = std::min(start, overlapping->first);
        end = std::max(end, overlapping->second);
        sectors.erase(overlapping);
    }
    sectors.emplace_back(start, end);
}

const std::vector<AngleSector>& AngleSectorSet::joinWrappedSector() {
    std::size_t startsAtNorth = sectors.size();
    std::size_t endsAtNorth = sectors.size();
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        if (startsAtNorth == sectors.size() && (sectors[i].first == 0.0 || sectors[i].first == 360.0)) startsAtNorth = i;
        if (endsAtNorth == sectors.size() && (sectors[i].second == 360.0 || sectors[i].second == 0.0)) endsAtNorth = i;
    }
    if (startsAtNorth < sectors.size() && endsAtNorth < sectors.size() && startsAtNorth != endsAtNorth) {
        const AngleSector joined(sectors[endsAtNorth].first, sectors[startsAtNorth].second);
        const std::size_t later = std::max(startsAtNorth, endsAtNorth);
        const std::size_t earlier = std::min(startsAtNorth, endsAtNorth);
        sectors[later] = joined;
        sectors.erase(sectors.begin() + static_cast<std::ptrdiff_t>(earlier));
    }
    return sectors;
}

void MergedSectorList::addSector(double from, double to) {
    sectors.emplace_back(from, to);
    merged = false;
}

const std::vector<AngleSector>& MergedSectorList::getMergedSectors() {
    if (!merged) {
        rebuild();
        merged = true;
    }
    return sectors;
}

void MergedSectorList::rebuild() {
    AngleSectorSet set(true, 5.0, 2.5);
    for (const AngleSector& s : sectors) set.addSector(s.first, s.second);
    sectors = set.joinWrappedSector();
}
