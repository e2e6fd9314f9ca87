#pragma once
// A chart window over a synthetic seabed: the chart library hands out a grid of
// soundings whose depth rises linearly from 10 m at the west edge of the view to
// 30 m at its east edge (the same at every latitude), and the window has its
// depth layers. 1000 x 800 pixels at 1 : 35000 at 56 N 8 E, shown offscreen.
#include "ChartKernelDoubles.h"
#include "DepthDB/DepthRecord.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWDepthLayers.h"
#include "MDIChildWnd/OGLViewLink.h"
#include "PresLib/PresLibTestSupport.h"
#include "TriangleAPI/TriangulationData.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace chartdepthtest {

using ::testing::NiceMock;

class SoundingsMercator : public Mercator {
public:
    using Mercator::Mercator;
    void collectDepthPoints(std::vector<DepthRecord>& points) override {
        ++collections;
        const GeoPos northWest = client2Geo(QPoint(0, 0));
        const GeoPos southEast = client2Geo(QPoint(getClientRECT().right, getClientRECT().bottom));
        for (int i = 0; i <= 60; ++i)
            for (int j = 0; j <= 60; ++j) {
                const double latitude = southEast.getLat() + (northWest.getLat() - southEast.getLat()) * (i + 0.5) / 61;
                const double longitude = northWest.getLon() + (southEast.getLon() - northWest.getLon()) * (j + 0.5) / 61;
                points.emplace_back(latitude, longitude, depthAt(longitude));
            }
    }
    // The seabed's depth at a longitude.
    double depthAt(double longitude) const {
        const double west = client2Geo(QPoint(0, 0)).getLon();
        const double east = client2Geo(QPoint(getClientRECT().right, 0)).getLon();
        return 10.0 + 20.0 * (longitude - west) / (east - west);
    }
    int collections = 0;
};

// The 3D view as the layers see it: records what it is handed. Like the 3D
// view it leaves the layers it is attached to when it goes first.
class ViewLinkDouble : public OGLViewLink {
public:
    ViewLinkDouble() = default;
    ~ViewLinkDouble() override {
        if (layers != nullptr) layers->detachOGLDialog(this);
    }
    ViewLinkDouble(const ViewLinkDouble&) = delete;
    ViewLinkDouble& operator=(const ViewLinkDouble&) = delete;
    bool hasViewWindow() const override { return window; }
    void setTriangulationData(const TriangulationData& d) override {
        data = d;
        ++surfaces;
    }
    void setMapTexture(const QImage* bitmap, const RECT& rect) override {
        texture = bitmap != nullptr ? std::optional<QImage>(bitmap->copy()) : std::nullopt;
        textureRect = rect;
        ++textures;
    }
    void invalidateView() override { ++invalidations; }
    void repaintView() override { ++repaints; }
    void chartWindowAttached(MCW& w, MCWDepthLayers& attachedTo) override {
        chart = &w;
        layers = &attachedTo;
    }
    void chartWindowGone() override {
        chart = nullptr;
        layers = nullptr;
    }

    bool window = true;
    TriangulationData data;
    std::optional<QImage> texture;
    RECT textureRect;
    MCW* chart = nullptr;
    MCWDepthLayers* layers = nullptr;
    int surfaces = 0, textures = 0, invalidations = 0, repaints = 0;
};

class ChartDepthFixture : public ::testing::Test {
protected:
    static constexpr char Key[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

    void SetUp() override {
        KernalSettings* settings = KernalSettings::getInstance();
        settings->setUseCMapIn3d(true);
        settings->setUseDepthDBIn3d(false);
        settings->setAutoContourColors(false);
        settings->setShowContourColors(false);
        settings->setShowContourLines(false);
        settings->setShow3dGrid(false);
        settings->setMapCursorShowDepth(false);
        window = std::make_unique<MCW>(Key);
        window->setKernal(ChartKernel{&host, &input, &commands});
        auto chart = std::make_unique<SoundingsMercator>(Key, &host, preslibtest::kScreenWidthMm,
                                                         preslibtest::kScreenHeightMm);
        chart->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
        library = chart.get();
        window->setPresLib(std::move(chart));
        layers = std::make_unique<MCWDepthLayers>(*window);
        window->setPalette(0);
        window->resize(1000, 800);
        window->show();
    }
    void TearDown() override {
        layers.reset();
        window.reset();
    }

    // The window rebuilt and painted as on screen.
    void paint() {
        window->forceRepaintOfAllObjects();
        window->grab();
    }
    void moveTo(const QPoint& p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(window->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }
    // The seabed's depth under a client pixel's centre.
    double seabedAt(const QPoint& p) const {
        return library->depthAt(library->client2Geo(QPoint(p.x(), p.y())).getLon() +
                                0.5 * (library->client2Geo(QPoint(p.x() + 1, p.y())).getLon() -
                                       library->client2Geo(QPoint(p.x(), p.y())).getLon()));
    }

    zelvo::platform::ScopedClockOverride clock{1000};
    zelvo::platform::ScopedScreenPixelsOverride screen{preslibtest::kScreenWidthPixels,
                                                        preslibtest::kScreenHeightPixels};
    NiceMock<ChartWindowDouble> host;
    NiceMock<MockChartInputHost> input;
    NiceMock<MockChartCommandHost> commands;
    std::unique_ptr<MCW> window;
    SoundingsMercator* library = nullptr;
    std::unique_ptr<MCWDepthLayers> layers;
};

} // namespace chartdepthtest
