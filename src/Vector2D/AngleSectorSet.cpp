#include "Vector2D/AngleSectorSet.h"

#include "Utility/NumericHelpers.h"

#include <algorithm>
#include <cmath>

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
    double a = positiveModulo(from, 360.0);
    double b = positiveModulo(to, 360.0);
    if (widen) {
        // The clockwise width: a wide sector is never mistaken for a narrow one.
        const double w = positiveModulo(b - a, 360.0);
        if (w < minimumWidth) {
            a = positiveModulo(a + w / 2.0 - halfWidenedWidth, 360.0);
            b = positiveModulo(b - w / 2.0 + halfWidenedWidth, 360.0);
        }
    }
    if (b < a) {
        mergeInterval(a, 360.0);
        mergeInterval(0.0, b);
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
