// Speed of the MaxSea ASCII import: exports of 10,000, 30,000 and 100,000 objects
// with as many points (every point a depth point, every fourth run of points a
// line), imported into a new user map; beside it the reading of the two files
// alone ("floor_ms") and the ratio of the best runs of the two.
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "FastPlot/FastPlotDB.h"
#include "MaxSeaImporter/MaxSeaASCIIParser.h"
#include "Registry/SettingsPaths.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Export {
    fs::path objects;
    fs::path points;
};

// Objects 1..count with names on every tenth, in shuffled order so that a search
// through the list meets each point's object anywhere; points in runs of one to
// four of the same object.
Export writeExport(int count) {
    const fs::path folder = zelvo::bench::benchFolder() / ("export-" + std::to_string(count));
    fs::create_directories(folder);
    Export e{folder / "Havn.obj", folder / "Havn.pts"};
    std::ofstream objects(e.objects, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        const int id = 1 + static_cast<int>((static_cast<long long>(i) * 7919) % count);
        objects << id << "\t2\t0\t0\t0\t0\t10\t0\t\t" << (id % 10 == 0 ? "Vrag " + std::to_string(id) : "") << "\n";
    }
    std::ofstream points(e.points, std::ios::binary);
    int object = 1;
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0) object = 1 + (object * 31) % count;
        points << object << "\t55\xB0" << (i % 60) << "," << (i % 10000) << " N\t010\xB0" << (i % 60) << ","
               << (i * 7 % 10000) << " E\t" << 5 + i % 40 << ".5\t1-1-05\t00:00:00\t0\t0\t15\n";
    }
    return e;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_MaxSeaASCIIImport(benchmark::State& state) {
    zelvo::bench::benchFolder();
    setFastPlotPath((zelvo::bench::benchFolder() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    const int count = static_cast<int>(state.range(0));
    const Export e = writeExport(count);
    double floor = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        MaxSeaASCIIParser parser;
        parser.readObjects(e.objects.string());
        parser.readPoints(e.points.string());
        benchmark::DoNotOptimize(parser.getPoints().size());
        floor = std::min(floor, millisecondsSince(start));
    }
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MaxSeaASCIIParser parser;
        parser.readObjects(e.objects.string());
        parser.readPoints(e.points.string());
        const std::string map = parser.createFastPlotMap(0);
        best = std::min(best, millisecondsSince(start));
        state.PauseTiming();
        FastPlotDB::deleteMap(map);
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = best / floor;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MaxSeaASCIIImport)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
