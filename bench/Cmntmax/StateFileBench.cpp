// Speed of reading the supplementary-section state file "MAXProSuppStates.dat":
// a file of 300 sections (what a chart set has) and the largest file read,
// some 210,000 sections (1 MB).
#include "Cmntmax/CMNTMaxPresLib.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string stateFile(std::size_t sections) {
    const std::filesystem::path path = zelvo::bench::benchFolder() / ("states-" + std::to_string(sections) + ".dat");
    // The library may call the benchmark function several times to settle the iteration count;
    // with the section count in its name, each size is written once and reused.
    if (!std::filesystem::exists(path)) {
        std::string bytes;
        for (std::size_t i = 0; i < sections; ++i) {
            const auto id = static_cast<std::uint32_t>(i);
            // A section takes five bytes: its id, lowest byte first, then 0 or 1. Id 299 gives 2B
            // 01 00 00 01.
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((id >> shift) & 0xFF));
            bytes.push_back(static_cast<char>(i % 2));
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    return path.string();
}

void BM_ReadStateFile(benchmark::State& state) {
    const std::string path = stateFile(static_cast<std::size_t>(state.range(0)));
    std::size_t read = 0;
    for (auto _ : state) {
        // Overwritten on each pass, so the counter shows one file's sections, not a sum.
        read = CMNTMaxPresLib::readSupplementaryDataSectionStates(path).size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["sections"] = static_cast<double>(read);
}
// Dividing by the five bytes of a section rounds down, keeping the larger file within the limit.
BENCHMARK(BM_ReadStateFile)->Arg(300)->Arg(CMNTMaxPresLib::MaxStateFileSize / 5)->Unit(benchmark::kMicrosecond);

} // namespace
