// Terrain drawing: one SRTM tile rendered to its full-size picture (colours,
// hill shading, a lake from its water bodies, the PNG written), and a
// 1920 x 1080 terrain view at 1:500,000 over 18 tiles whose pictures are
// cached, as every repaint after the first draws it. And the reading of a tile
// server's folder page by its size, for a page whose one link holds nothing but
// escaped ampersands ("&amp;"), what a hostile server may send.
//
// The tiles are hills and valleys of sines; the settings store, program and tile
// folders live in a temporary folder that is removed at exit.
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "TerrainBase/TerrainBase.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainDBManager.h"
#include "TerrainBase/TerrainLimit.h"
#include "TerrainBase/TerrainServer.h"
#include "platform/ScreenMetrics.h"
#include "support/BenchEnv.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "TerrainBaseBench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

// Heights 0..1400 m in ridges and valleys; low ground below 20 m is plain.
void writeTile(const fs::path& path, int lat, int lon) {
    std::string bytes;
    bytes.reserve(1201 * 1201 * 2);
    for (int r = 0; r < 1201; ++r)
        for (int c = 0; c < 1201; ++c) {
            const double y = lat + 1 - r / 1200.0, x = lon + c / 1200.0;
            const double h = 700 + 500 * std::sin(x * 9.1) * std::cos(y * 7.3) + 200 * std::sin(x * 41 + y * 23);
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::max(0.0, h)));
            bytes += static_cast<char>(v >> 8);
            bytes += static_cast<char>(v & 0xFF);
        }
    std::ofstream(path, std::ios::binary) << bytes;
}

// A lake of one ring with 200 points, as the water bodies come.
void writeLake(const fs::path& path, int lat, int lon) {
    std::string body;
    auto be32 = [&body](std::int32_t v) {
        for (int s = 24; s >= 0; s -= 8) body += static_cast<char>((v >> s) & 0xFF);
    };
    auto le32 = [&body](std::int32_t v) {
        for (int s = 0; s <= 24; s += 8) body += static_cast<char>((v >> s) & 0xFF);
    };
    auto f64 = [&body](double v) { body.append(reinterpret_cast<const char*>(&v), 8); };
    const int points = 201;
    be32(1);
    be32((44 + 4 + 24 * points + 16) / 2);
    le32(15);
    for (int i = 0; i < 4; ++i) f64(0);
    le32(1);
    le32(points);
    le32(0);
    for (int i = 0; i < points; ++i) {
        const double a = 2 * 3.14159265358979 * i / (points - 1);
        f64(lon + 0.5 + 0.2 * std::cos(a));
        f64(lat + 0.5 + 0.15 * std::sin(a));
    }
    f64(0);
    f64(0);
    for (int i = 0; i < points; ++i) f64(0);
    std::string header;
    auto hbe = [&header](std::int32_t v) {
        for (int s = 24; s >= 0; s -= 8) header += static_cast<char>((v >> s) & 0xFF);
    };
    hbe(9994);
    for (int i = 0; i < 5; ++i) hbe(0);
    hbe(static_cast<std::int32_t>((100 + body.size()) / 2));
    header += std::string("\xE8\x03\0\0\x0F\0\0\0", 8);
    header += std::string(64, '\0');
    std::ofstream(path, std::ios::binary) << header << body;
}

fs::path tileFolder() {
    static const fs::path folder = [] {
        const fs::path f = zelvo::bench::benchFolder() / "srtm";
        fs::create_directories(f);
        for (int lat = 54; lat <= 56; ++lat)
            for (int lon = 6; lon <= 11; ++lon) {
                writeTile(f / TerrainDBManager::hgtName(lat, lon), lat, lon);
                char shp[32];
                std::snprintf(shp, sizeof shp, "e%03dn%02da.shp", lon, lat);
                writeLake(f / shp, lat, lon);
            }
        writeRegistryDword(TerrainBaseRegistryKey, "version", TerrainDBManager::CurrentCacheVersion);
        return f;
    }();
    return folder;
}

void BM_RenderSrtmTileFullSize(benchmark::State& state) {
    application();
    KernalSettings::getInstance()->setTbMaxElevation(1400);
    const fs::path path = tileFolder() / "N55E008.hgt";
    TerrainDB tile(SrtmTileKind, path.string(), 56, 8, 55, 9);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(tile.getCachedImageName(1));
        state.ResumeTiming();
        benchmark::DoNotOptimize(tile.renderToPng(1));
    }
}
BENCHMARK(BM_RenderSrtmTileFullSize)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DrawCachedView1920x1080(benchmark::State& state) {
    application();
    KernalSettings::getInstance()->setTbMaxElevation(1400);
    // A 96 dpi screen of 1920 x 1080 pixels.
    zelvo::platform::ScopedScreenPixelsOverride screen(1920, 1080);
    TerrainBase terrain("Terrain Bench", nullptr, 508, 286);
    terrain.setClientRect(RECT{0, 0, 1920, 1080});
    terrain.setMapCentre(GeoPos(55.5, 8.5));
    terrain.createDBManager(SrtmTileKind, tileFolder().string() + "/");
    terrain.setMapScale(500000);
    QImage chart(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        // The first draw renders and caches the pictures.
        QPainter painter(&chart);
        terrain.draw(painter);
    }
    for (auto _ : state) {
        chart.fill(Qt::white);
        QPainter painter(&chart);
        terrain.draw(painter);
    }
    int inView = 0;
    for (TerrainLimit* tile : terrain.getDBManager()->getTiles()) inView += tile->isUsed();
    state.counters["tiles in view"] = inView;
}
BENCHMARK(BM_DrawCachedView1920x1080)->Unit(benchmark::kMillisecond)->Iterations(30);

// What a folder listing does with the page it received: its links, and the
// server path of each. The page is state.range(0) KiB.
void BM_ReadFolderPageOfEscapedAmpersands(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * 1024;
    const std::string head = "<html><body>\n<a href=\"N55";
    const std::string tail = "E009.hgt.zip\">N55E009.hgt.zip</a>\n</body></html>\n";
    std::string page = head;
    while (page.size() + 5 + tail.size() <= bytes) page += "&amp;";
    page += tail;
    const std::optional<TerrainServer> server = TerrainServer::fromAddress("http://tiles.example");
    const std::string folder = "/srtm/version2/SRTM3/Eurasia";
    std::size_t paths = 0;
    for (auto _ : state) {
        paths = 0;
        for (const std::string& link : pageLinks(page)) paths += !server->serverPathOfEntry(folder, link).empty();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["paths"] = static_cast<double>(paths);
}
BENCHMARK(BM_ReadFolderPageOfEscapedAmpersands)->Unit(benchmark::kMillisecond)->RangeMultiplier(2)->Range(128, 1024);

} // namespace
