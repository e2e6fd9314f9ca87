// Speed of the KLW import's reading of its data file, one record a call as the
// user-map dialog drives it: a 64 MB run of zeros (16 million records of no
// kind, the worst a damaged or padded file gives) and a file of 200,000 symbol
// points (2.8 MB) stored into a new map.
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "OldZelvo/OldZelvoCParser.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/Datum.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void setUpStore() {
    static bool made = false;
    if (made) return;
    made = true;
    zelvo::bench::startOffscreenApplication("OldZelvoBench", true);
    setFastPlotPath((zelvo::bench::benchFolder() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    KernalSettings::getInstance()->setActiveKDTMapFolder(0);
}

std::string klwHeader() { return std::string(OldZelvoCParser::kHeaderSize, '\1'); }

std::filesystem::path zeroRunFile() {
    const std::filesystem::path path = zelvo::bench::benchFolder() / "zeros.klw";
    if (!std::filesystem::exists(path)) {
        std::ofstream(path, std::ios::binary) << klwHeader();
        std::filesystem::resize_file(path, OldZelvoCParser::kHeaderSize + 64u * 1024 * 1024);
    }
    return path;
}

std::filesystem::path symbolFile() {
    const std::filesystem::path path = zelvo::bench::benchFolder() / "symbols.klw";
    if (!std::filesystem::exists(path)) {
        std::string bytes = klwHeader();
        for (int i = 0; i < 200000; ++i) {
            const char head[6] = {4, 100, 15, 6, 2, static_cast<char>(i % 200)};
            bytes.append(head, sizeof head);
            const float lat = 55.0f + static_cast<float>(i % 1000) * 0.001f, lon = 10.0f + static_cast<float>(i / 1000) * 0.001f;
            char position[8];
            std::memcpy(position, &lat, 4);
            std::memcpy(position + 4, &lon, 4);
            bytes.append(position, sizeof position);
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }
    return path;
}

// Reads the whole file as the import does; the records of a known kind.
int importWhole(const std::filesystem::path& path) {
    OldZelvoCParser parser(path.string(), defaultWGS84Datum());
    if (!parser.readInfFile()) return -1;
    int known = 0;
    while (!parser.isDone()) known += parser.parse() ? 1 : 0;
    return known;
}

void BM_KlwRunOfZeros64MB(benchmark::State& state) {
    setUpStore();
    const std::filesystem::path path = zeroRunFile();
    for (auto _ : state) benchmark::DoNotOptimize(importWhole(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_KlwRunOfZeros64MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KlwImportOf200000SymbolPoints(benchmark::State& state) {
    setUpStore();
    const std::filesystem::path path = symbolFile();
    for (auto _ : state) benchmark::DoNotOptimize(importWhole(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_KlwImportOf200000SymbolPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
