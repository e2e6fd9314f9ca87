// Triangulation of 1,000,000 soundings into the full mesh (points, triangles,
// edges, hull, normals) beside CGAL's plain Delaunay insertion of the same
// points, which is the floor of any mesh built on it; and the contour lines of
// that mesh at 10 levels.
//
// The soundings are scattered uniformly over a 4000 x 4000 pixel area with a
// smooth seabed of hills and hollows, so the contours are long winding lines.
#include "TriangleAPI/TriangleAPI.h"
#include "TriangleAPI/TriangleContourCalculator.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::size_t SoundingCount = 1000000;

const std::vector<Point3D>& soundings() {
    static const std::vector<Point3D> points = [] {
        std::vector<Point3D> out;
        out.reserve(SoundingCount);
        std::mt19937_64 random(25);
        std::uniform_real_distribution<double> coordinate(-2000.0, 2000.0);
        for (std::size_t i = 0; i < SoundingCount; ++i) {
            const double x = coordinate(random), y = coordinate(random);
            out.emplace_back(x, y, -40.0 + 15.0 * std::sin(x / 300.0) * std::cos(y / 450.0) + 5.0 * std::sin(y / 90.0));
        }
        return out;
    }();
    return points;
}

void BM_CgalRawDelaunay(benchmark::State& state) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<Kernel::Point_2> planar;
    planar.reserve(SoundingCount);
    for (const Point3D& p : soundings()) planar.emplace_back(p.x, p.y);
    for (auto _ : state) {
        CGAL::Delaunay_triangulation_2<Kernel> dt;
        dt.insert(planar.begin(), planar.end());
        benchmark::DoNotOptimize(dt.number_of_faces());
    }
}
BENCHMARK(BM_CgalRawDelaunay)->Unit(benchmark::kMillisecond)->Iterations(3);

// The input is handed over outside the timing, as the raw run's points are
// made outside it: both time the triangulation of points already in memory.
void BM_DelaunayFullMesh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Delaunay>();
        d->setInputPoints(soundings());
        state.ResumeTiming();
        benchmark::DoNotOptimize(d->getTriangleMesh().getNumberOfTriangles());
        d.reset();
    }
}
BENCHMARK(BM_DelaunayFullMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TraceContours10Levels(benchmark::State& state) {
    Delaunay d;
    d.setInputPoints(soundings());
    const TriangleMesh& mesh = d.getTriangleMesh();
    std::vector<double> levels;
    for (int k = 0; k < 10; ++k) levels.push_back(-60.0 + 4.0 * k);
    std::size_t segments = 0;
    for (auto _ : state) {
        const auto result = traceContours(mesh, levels);
        segments = result->segments.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["triangles"] = mesh.getNumberOfTriangles();
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_TraceContours10Levels)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
