// Speed of the settings store: the program reads some hundreds of values when
// it starts and writes them all back when it closes.
#include "Registry/Registry.h"
#include "platform/SettingsStore.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
const std::string kKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings";

// One private store file for the whole run, filled once.
void ensureStore() {
    static const bool filled = [] {
        zelvo::bench::benchFolder();
        for (int i = 0; i < 500; ++i) writeRegistryInt(kKey, "value " + std::to_string(i), i);
        writeRegistryDouble(kKey, "double", 12.5);
        return true;
    }();
    (void)filled;
}

void BM_ReadRegistryInt(benchmark::State& state) {
    ensureStore();
    int i = 0, value = 0;
    for (auto _ : state) {
        readRegistryInt(kKey, "value " + std::to_string(i++ % 500), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadRegistryInt);

void BM_ReadRegistryDouble(benchmark::State& state) {
    ensureStore();
    double value = 0;
    for (auto _ : state) {
        readRegistryDouble(kKey, "double", value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadRegistryDouble);

void BM_ReadMissingValue(benchmark::State& state) {
    ensureStore();
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(readRegistryInt(kKey, "not there", value));
}
BENCHMARK(BM_ReadMissingValue);

// Each write is its own transaction.
void BM_WriteRegistryInt(benchmark::State& state) {
    ensureStore();
    int i = 0;
    for (auto _ : state) {
        writeRegistryInt(kKey, "written " + std::to_string(i % 500), i);
        ++i;
    }
}
BENCHMARK(BM_WriteRegistryInt);

// A module writing all its values back in one batch.
void BM_Write100InOneBatch(benchmark::State& state) {
    ensureStore();
    auto& store = zelvo::platform::SettingsStore::instance();
    int n = 0;
    for (auto _ : state) {
        zelvo::platform::SettingsStore::Batch batch(store);
        for (int i = 0; i < 100; ++i) writeRegistryInt(kKey, "batch " + std::to_string(i), n++);
        batch.commit();
    }
}
BENCHMARK(BM_Write100InOneBatch);
} // namespace
