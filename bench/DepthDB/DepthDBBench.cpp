// Speeds of the depth database on synthetic soundings: along ship tracks (dense,
// mostly inside one index leaf) and in uniform scatter over a sea area, at
// 100,000 and 1,000,000 records, and at 10,000,000 when ZELVO_BENCH_LARGE=1.
//
//   cold rebuild of the index from depths.dat and the import of as many records
//   into an empty database, each beside reading the records and sorting them by a
//   spatial key; writing and reading depths.qtc, addDepth latency, the import of
//   100,000 records into a database of each size, and the depth grid of a
//   zoomed-in chart view (N = 32 and 128) inside the densest leaf, the first one
//   after a start from the cache (which learns the leaf's positions) and the
//   following ones.
//
// Everything lives in a temporary folder (settings store, program folder, depth
// files) that is removed at exit.
#include "DepthDB/DepthDB.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/GeoPosRect.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void setUpEnvironment() {
    zelvo::bench::benchFolder();
    DepthDB::setDebugOutput([](const std::string&) {});
}

enum class Layout { Tracks, Scatter };

const char* layoutName(Layout layout) { return layout == Layout::Tracks ? "tracks" : "scatter"; }

// The densest place of each layout: the view of the zoomed-in benchmark sits there.
constexpr double TrackCentreLat = 55.6, TrackCentreLon = 12.6;

std::vector<DepthRecord> makeSoundings(Layout layout, std::size_t count, unsigned seed) {
    std::vector<DepthRecord> out;
    out.reserve(count);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (layout == Layout::Scatter) {
        for (std::size_t i = 0; i < count; ++i)
            out.emplace_back(54.0 + 4.0 * unit(random), 8.0 + 8.0 * unit(random), 2.0 + 150.0 * unit(random));
        return out;
    }
    // Ship tracks: a sounding every 10 m, the course wandering, legs of 5 to 50 km
    // starting near the harbour area, kept inside the leaf 54.84..56.25 N, 11.25..14.06 E.
    std::normal_distribution<double> turn(0.0, 0.02);
    while (out.size() < count) {
        double lat = TrackCentreLat + 0.3 * (unit(random) - 0.5);
        double lon = TrackCentreLon + 0.6 * (unit(random) - 0.5);
        double course = unit(random) * 2.0 * M_PI;
        double depth = 5.0 + 60.0 * unit(random);
        const std::size_t leg = 500 + static_cast<std::size_t>(unit(random) * 4500.0);
        for (std::size_t i = 0; i < leg && out.size() < count; ++i) {
            course += turn(random);
            lat += 0.0000899 * std::cos(course);
            lon += 0.0000899 * std::sin(course) / std::cos(lat * M_PI / 180.0);
            if (lat < 55.0 || lat > 56.2 || lon < 11.4 || lon > 13.9) course += M_PI;
            depth = std::clamp(depth + 0.2 * (unit(random) - 0.5), 1.0, 120.0);
            out.emplace_back(lat, lon, depth);
        }
    }
    return out;
}

void writeDepthFile(const fs::path& path, const std::vector<DepthRecord>& records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::vector<char> buffer(1 << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    const std::int32_t version = 2;
    std::fwrite(&version, 4, 1, file);
    for (const DepthRecord& r : records) r.write(file, 2);
    std::fclose(file);
}

std::map<std::pair<int, std::size_t>, fs::path>& madeDataSets() {
    static std::map<std::pair<int, std::size_t>, fs::path> made;
    return made;
}

// One depth folder per layout and size, written once and reused by every benchmark.
fs::path dataSet(Layout layout, std::size_t count) {
    auto& made = madeDataSets();
    const auto key = std::make_pair(static_cast<int>(layout), count);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    const fs::path folder = zelvo::bench::benchFolder() / (std::string(layoutName(layout)) + "-" + std::to_string(count));
    fs::create_directories(folder);
    writeDepthFile(folder / "depths.dat", makeSoundings(layout, count, 42));
    made[key] = folder;
    return folder;
}

// A benchmark that appended soundings leaves a data set unlike the others: the
// next user writes it anew.
void discardDataSet(Layout layout, std::size_t count) {
    DepthDB::nukeInstance();
    auto& made = madeDataSets();
    const auto found = made.find(std::make_pair(static_cast<int>(layout), count));
    if (found == made.end()) return;
    fs::remove_all(found->second);
    made.erase(found);
}

// Starts the database on the data set; with a fresh index when asked.
DepthDB* openDataSet(Layout layout, std::size_t count, bool rebuild) {
    DepthDB::nukeInstance();
    const fs::path folder = dataSet(layout, count);
    setDepthPath(folder.string() + "/");
    if (rebuild) fs::remove(folder / "depths.qtc");
    return DepthDB::getInstance();
}

// The floor of a rebuild or an import: the records of a depth file read and
// decoded, and sorted by a spatial key (the interleaved bits of their quantised
// latitude and longitude). Milliseconds, the best of three.
std::uint64_t spreadBits(std::uint32_t v) {
    std::uint64_t x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    x = (x | (x << 1)) & 0x5555555555555555ull;
    return x;
}

double readAndSortMilliseconds(const fs::path& file) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        std::int32_t version = 0;
        if (std::fread(&version, 4, 1, f) != 1) std::abort();
        const std::size_t size = DepthRecord::fileSize(version);
        std::vector<std::pair<std::uint64_t, std::int32_t>> keyed;
        keyed.reserve(static_cast<std::size_t>(fs::file_size(file) / size));
        std::vector<unsigned char> buffer((1u << 20) / size * size);
        std::int32_t offset = 4;
        DepthRecord r;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) >= size;) {
            for (std::size_t at = 0; at + size <= n; at += size, offset += static_cast<std::int32_t>(size)) {
                r.decode(buffer.data() + at, version);
                const auto lat = static_cast<std::uint32_t>((r.latitude + 90.0) / 180.0 * 4294967295.0);
                const auto lon = static_cast<std::uint32_t>((r.longitude + 180.0) / 360.0 * 4294967295.0);
                keyed.emplace_back((spreadBits(lat) << 1) | spreadBits(lon), offset);
            }
        }
        std::fclose(f);
        std::sort(keyed.begin(), keyed.end());
        benchmark::DoNotOptimize(keyed.data());
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

GeoPosRect zoomedInView(Layout layout) {
    // About 2 km across.
    const double lat = layout == Layout::Tracks ? TrackCentreLat : 55.6;
    const double lon = layout == Layout::Tracks ? TrackCentreLon : 12.6;
    return GeoPosRect(GeoPos(lat + 0.009, lon - 0.016), GeoPos(lat - 0.009, lon + 0.016));
}

// Beside each, the floor ("floor_ms") and the ratio of the best runs ("x_floor").
void ColdRebuild(benchmark::State& state, Layout layout) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    openDataSet(layout, count, true);
    DepthDB::nukeInstance();
    const double floor = readAndSortMilliseconds(dataSet(layout, count) / "depths.dat");
    double best = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        DepthDB::nukeInstance();
        fs::remove(dataSet(layout, count) / "depths.qtc");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        DepthDB::getInstance(); // reads depths.dat, builds the index, writes depths.qtc
        best = std::min(best, millisecondsSince(start));
    }
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = best / floor;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void CacheWrite(benchmark::State& state, Layout layout) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        openDataSet(layout, count, false);
        fs::remove(dataSet(layout, count) / "depths.qtc");
        state.ResumeTiming();
        DepthDB::nukeInstance(); // writes the settings and depths.qtc
    }
    state.counters["qtc_MB"] = static_cast<double>(fs::file_size(dataSet(layout, count) / "depths.qtc")) / 1e6;
}

void CacheRead(benchmark::State& state, Layout layout) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    openDataSet(layout, count, false);
    for (auto _ : state) {
        state.PauseTiming();
        DepthDB::nukeInstance();
        state.ResumeTiming();
        DepthDB::getInstance(); // reads depths.qtc
    }
}

void AddDepth(benchmark::State& state, Layout layout) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    DepthDB* db = openDataSet(layout, count, false);
    const std::vector<DepthRecord> extra = makeSoundings(layout, 4096, 7);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(db->addDepth(extra[i++ % extra.size()]));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    discardDataSet(layout, count);
}

void Import(benchmark::State& state, Layout layout) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const fs::path source = zelvo::bench::benchFolder() / (std::string("import-") + layoutName(layout) + ".pdt");
    constexpr std::size_t ImportCount = 100000;
    if (!fs::exists(source)) writeDepthFile(source, makeSoundings(layout, ImportCount, 9));
    DepthDB* db = openDataSet(layout, count, false);
    for (auto _ : state) benchmark::DoNotOptimize(db->importDepths(source.string(), "import"));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ImportCount));
    discardDataSet(layout, count);
}

// Every record of a depth exchange file of the data set's size imported into an
// empty database.
void ImportAll(benchmark::State& state, Layout layout) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const fs::path source = zelvo::bench::benchFolder() / (std::string("all-") + layoutName(layout) + ".pdt");
    fs::copy_file(dataSet(layout, count) / "depths.dat", source, fs::copy_options::overwrite_existing);
    const double floor = readAndSortMilliseconds(source);
    const fs::path folder = zelvo::bench::benchFolder() / "import-target";
    double best = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        DepthDB::nukeInstance();
        fs::remove_all(folder);
        fs::create_directories(folder);
        setDepthPath(folder.string() + "/");
        DepthDB* db = DepthDB::getInstance();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!db->importDepths(source.string(), "import")) std::abort();
        best = std::min(best, millisecondsSince(start));
    }
    DepthDB::nukeInstance();
    fs::remove_all(folder);
    fs::remove(source);
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = best / floor;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void ZoomedInGrid(benchmark::State& state, Layout layout, bool firstAfterStart) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const int bins = static_cast<int>(state.range(1));
    DepthDB* db = openDataSet(layout, count, false);
    const GeoPosRect view = zoomedInView(layout);
    std::size_t soundings = 0;
    for (auto _ : state) {
        if (firstAfterStart) {
            state.PauseTiming();
            db = openDataSet(layout, count, false); // the index from the cache, positions unknown
            state.ResumeTiming();
        }
        auto grid = db->createDepthCell(bins, view);
        state.PauseTiming();
        soundings = 0;
        for (int b = 0; b < grid->binCount; ++b) soundings += static_cast<std::size_t>(grid->getBin(b).count);
        state.ResumeTiming();
    }
    state.counters["soundings_in_view"] = static_cast<double>(soundings);
}

void registerAll() {
    setUpEnvironment();
    const bool large = std::getenv("ZELVO_BENCH_LARGE") && std::string(std::getenv("ZELVO_BENCH_LARGE")) == "1";
    std::vector<int64_t> sizes = {100000, 1000000};
    if (large) sizes.push_back(10000000);
    for (Layout layout : {Layout::Tracks, Layout::Scatter}) {
        const std::string suffix = std::string("/") + layoutName(layout);
        for (int64_t n : sizes) {
            const int64_t iterations = n >= 10000000 ? 2 : (n >= 1000000 ? 3 : 10);
            benchmark::RegisterBenchmark(("ColdRebuild" + suffix).c_str(), ColdRebuild, layout)
                ->Arg(n)->Iterations(iterations)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("CacheWrite" + suffix).c_str(), CacheWrite, layout)
                ->Arg(n)->Iterations(iterations)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("CacheRead" + suffix).c_str(), CacheRead, layout)
                ->Arg(n)->Iterations(iterations)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ImportAll" + suffix).c_str(), ImportAll, layout)
                ->Arg(n)->Iterations(iterations)->Unit(benchmark::kMillisecond);
            for (int bins : {32, 128}) {
                benchmark::RegisterBenchmark(("ZoomedInGridFirstAfterStart" + suffix).c_str(), ZoomedInGrid, layout, true)
                    ->Args({n, bins})->Iterations(iterations)->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("ZoomedInGrid" + suffix).c_str(), ZoomedInGrid, layout, false)
                    ->Args({n, bins})->Unit(benchmark::kMillisecond);
            }
            // These two change the data set; they run last for each size.
            benchmark::RegisterBenchmark(("AddDepth" + suffix).c_str(), AddDepth, layout)
                ->Arg(n)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("Import" + suffix).c_str(), Import, layout)
                ->Arg(n)->Iterations(3)->Unit(benchmark::kMillisecond);
        }
    }
}

const int registered = (registerAll(), 0);

} // namespace
