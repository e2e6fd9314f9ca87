/*
 * Splits a stretch at the point farthest from its chord until the points between lie within the
 * tolerance; open stretches wait in a vector, so a long line does not deepen the call stack.
 */
#include "FastPlot/PolylineThinning.h"

#include <utility>

namespace {

double squaredDistanceToSegment(const QPoint& p, const QPoint& a, const QPoint& b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double px = p.x() - a.x();
    const double py = p.y() - a.y();
    const double length = dx * dx + dy * dy;
    double along = length > 0.0 ? (px * dx + py * dy) / length : 0.0;
    // Clamped to the segment: for a (0,0), b (10,0) and p (13,4), along 1.3 becomes 1, and the
    // result is 9 + 16 = 25, not 16.
    along = along < 0.0 ? 0.0 : along > 1.0 ? 1.0 : along;
    const double ex = px - along * dx;
    const double ey = py - along * dy;
    return ex * ex + ey * ey;
}

} // namespace

void markKeptPoints(const std::vector<QPoint>& vertices, std::size_t first, std::size_t last, double tolerance,
                    std::vector<char>& keep) {
    if (last < first || last >= vertices.size()) return;
    keep[first] = 1;
    keep[last] = 1;
    const double most = tolerance * tolerance;
    std::vector<std::pair<std::size_t, std::size_t>> stretches{{first, last}};
    while (!stretches.empty()) {
        const auto [a, b] = stretches.back();
        stretches.pop_back();
        // Below any distance: a stretch with no points between ends at the test below even with
        // tolerance 0.
        double farthest = -1.0;
        std::size_t split = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            keep[i] = 0;
            const double d = squaredDistanceToSegment(vertices[i], vertices[a], vertices[b]);
            if (d > farthest) {
                farthest = d;
                split = i;
            }
        }
        if (farthest <= most) continue;
        keep[split] = 1;
        stretches.emplace_back(a, split);
        stretches.emplace_back(split, b);
    }
}
