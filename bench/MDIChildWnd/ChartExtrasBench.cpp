// Speeds of the chart extras on a 1920 x 1080 chart window (Mercator view):
//
//   the upload picture of the window at resize 100 composed and written as
//   mp.png with the table beside it (the whole of one upload-starting step);
//   the depth-database layer of a view with 40,000 editable soundings (the list
//   built and the crosses painted);
//   a dense tidal grid (10 x 6 arrows) with speed and level texts, one frame.
//
// Everything lives in a temporary folder (settings store, program folder,
// depth files, cache folder) that is removed at exit.
#include "DepthDB/DepthDB.h"
#include "KernalSettings/KernalSettings.h"
#include "BenchChartHost.h"
#include "MDIChildWnd/ChartKernel.h"
#include "MDIChildWnd/ChartLayers.h"
#include "MDIChildWnd/ChartUploader.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWDepthDBLayers.h"
#include "MDIChildWnd/MCWTidalLayers.h"
#include "PresLib/Mercator.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SealedSecret.h"
#include "platform/ScreenMetrics.h"
#include "support/BenchEnv.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr char kKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Streams everywhere, of a speed that varies over the grid.
class EverywhereStreams : public TidalStreamManager {
public:
    void setDateTimeToNow() override {}
    bool needsRecompute() const override { return false; }
    void computeGrid(std::vector<TidalStreamGridPoint>& grid) override {
        int i = 0;
        for (TidalStreamGridPoint& point : grid) {
            point.valid = 1;
            point.speed = 0.2 + 0.05 * (i % 40);
            point.direction = (i * 37) % 360;
            point.waterLevel = -1.5 + 0.1 * (i % 30);
            ++i;
        }
    }
    int getGridDensity() const override { return 2; }
    void setGridDensity(int) override {}
    int getArrowLength() const override { return 2; }
    void setArrowLength(int) override {}
    int addArea(const std::string&, const std::string&, const std::string&) override { return 1; }
    std::vector<std::pair<GeoPosRect, std::string>> getCoverageRects() override { return {}; }
};

struct TidalArrowSwitches : TidalLayerSwitches {
    explicit TidalArrowSwitches(bool texts) : texts(texts) {}
    bool getShowPOLHydroTidalCoverage() const override { return false; }
    bool getShowPOLHydroTidalVector() const override { return true; }
    bool getShowPOLHydroTidalVectorText() const override { return texts; }
    bool texts;
};

// A chart-like picture: sea, land patches, depth lines and texts.
QImage syntheticChart() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(5);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(200, 220, 240));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor(230, 210, 150));
        painter.setPen(QPen(QColor(90, 80, 60), 1));
        painter.drawEllipse(QPoint(random() % kWidth, random() % kHeight), 20 + random() % 120, 15 + random() % 90);
    }
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 300; ++i) {
        painter.setPen(QPen(QColor(60, 100, 160), 1));
        painter.drawLine(random() % kWidth, random() % kHeight, random() % kWidth, random() % kHeight);
    }
    painter.setPen(Qt::black);
    for (int i = 0; i < 400; ++i)
        painter.drawText(random() % kWidth, random() % kHeight, QString::number(random() % 120));
    painter.end();
    return image;
}

// The synthetic chart as the first layer of every frame.
class ChartPictureLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW&) override {
        CanvasPainter painter(target);
        painter.drawImage(0, 0, picture);
    }

private:
    QImage picture = syntheticChart();
};

struct Session {
    Session() {
        const auto& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("ChartExtrasBench", true);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setDepthPath((root / "Depths").string() + "/");

        window = std::make_unique<MCW>(kKey);
        window->setKernal(ChartKernel{&kernel, nullptr, nullptr});
        auto library = std::make_unique<Mercator>(kKey, &kernel, 520, 320, std::make_unique<EverywhereStreams>());
        library->setMapScaleAndCentre(50000.0, GeoPos(57.0, 12.0));
        window->setPresLib(std::move(library));
        window->getLayers().set(ChartLayerSlot::LightSectors, std::make_unique<ChartPictureLayer>());
        window->resize(kWidth, kHeight);
        window->show();
        window->render(&screen);
    }
    PresLib& lib() { return *window->getPresLib(); }

    zelvo::platform::ScopedScreenPixelsOverride pixels{kWidth, kHeight};
    BenchChartHost kernel;
    std::unique_ptr<MCW> window;
    QImage screen{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

Session& session() {
    static Session* made = new Session;
    return *made;
}

// One check that starts an upload: the picture composed at resize 100, written
// as mp.png, the table written, the transfer queued (nothing is sent).
void BM_UploadPictureAndTable(benchmark::State& state) {
    Session& s = session();
    writeRegistryBool(FtpUploadRegistryKey, "active", true);
    writeRegistryString(FtpUploadRegistryKey, "server", "127.0.0.1:9");
    writeRegistryString(FtpUploadRegistryKey, "file name", "mp.png");
    writeRegistryString(FtpUploadRegistryKey, "table file name", "table.html");
    writeRegistryString(FtpUploadRegistryKey, "password", *zelvo::platform::sealSecret("bench"));
    writeRegistryDword(FtpUploadRegistryKey, "resize", 100);
    ChartUploader uploader(nullptr);
    for (auto _ : state) {
        uploader.resetFTPUploadSettings();
        uploader.checkMapUpload(*s.window);
        if (!uploader.isUploading()) state.SkipWithError("no upload started");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UploadPictureAndTable)->Unit(benchmark::kMillisecond);

// The depth-database layer in edit mode over 40,000 soundings in view: the list
// of editable soundings built for the view and a cross painted on each.
void BM_DepthLayerWith40000EditableSoundings(benchmark::State& state) {
    Session& s = session();
    const GeoPos centre = s.lib().getMapCentre();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(-0.5, 0.5);
    std::vector<DepthRecord> soundings;
    for (int i = 0; i < 40000; ++i)
        soundings.emplace_back(centre.getLat() + 0.06 * unit(random), centre.getLon() + 0.18 * unit(random),
                               5.0 + 30.0 * (unit(random) + 0.5));
    DepthDB* database = DepthDB::getInstance();
    if (!database->addDepths(soundings)) state.SkipWithError("soundings not stored");
    DepthDB::setActive(true);
    DepthDB::setShowCoverage(false);
    DepthDB::setShowDepthCircles(false);
    DepthDB::setShowDepthMarks(false);
    DepthDB::setShowDepthValues(false);
    DepthDB::setEditDepthDB(true);
    DepthDBLayer layer;
    QImage chart = s.window->getLibraryBitmap().copy();
    for (auto _ : state) {
        s.lib().resetTriangulation();
        layer.paint(chart, *s.window);
    }
    if (s.lib().getDepthDBEditInfos().size() != 40000) state.SkipWithError("not every sounding listed");
    DepthDB::setEditDepthDB(false);
    DepthDB::setActive(false);
    state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(BM_DepthLayerWith40000EditableSoundings)->Unit(benchmark::kMillisecond);

// A frame of the dense tidal grid (10 x 6 long arrows) with their texts (the
// argument 1) or without; the grid itself is kept from frame to frame.
void BM_DenseTidalGrid(benchmark::State& state) {
    Session& s = session();
    const TidalArrowSwitches switches(state.range(0) != 0);
    TidalInformationLayer layer(switches);
    QImage frame = s.window->getClientBitmap().copy();
    for (auto _ : state) layer.paint(frame, *s.window);
    state.counters["arrows"] = static_cast<double>(s.lib().getTidalStreamGrid().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DenseTidalGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
