// Speeds of the 3D view and of the chart window's depth picture on the
// in-memory OpenGL renderer:
//  - a 3D frame of a seabed of about 100,000 triangles with the chart picture
//    draped over it, the view's lights, sky, ocean and sea surface, at
//    1024 x 768 with display lists on (the frame as painted, picture included);
//  - the floor beside it: the same triangles unlit and untextured from one
//    vertex array (glDrawArrays) into a context of the same size;
//  - the depth picture of such a seabed at 1920 x 1080.
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/GL.h"
#include "OGLObject/OGLZBuffer.h"
#include "OGLObject/OffscreenGLContext.h"
#include "OGLView/OGLDialog.h"
#include "TriangleAPI/TriangleAPI.h"
#include "support/BenchEnv.h"

#include <QDialog>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int ViewWidth = 1024;
constexpr int ViewHeight = 768;

void startApplication() {
    zelvo::bench::startOffscreenApplication("OGLViewBench", true);
    KernalSettings::getInstance()->setUseOpenGLDisplayLists(true);
}

// Soundings scattered over a window of the size, about two triangles each,
// over a seabed of hills and hollows 20 to 60 m deep.
std::unique_ptr<Delaunay> seabed(int width, int height, std::size_t soundings) {
    std::mt19937_64 random(30);
    std::uniform_real_distribution<double> x(-width / 2.0, width / 2.0), y(-height / 2.0, height / 2.0);
    std::vector<Point3D> points;
    points.reserve(soundings);
    for (std::size_t i = 0; i < soundings; ++i) {
        const double px = x(random), py = y(random);
        points.emplace_back(px, py, -40.0 + 15.0 * std::sin(px / 90.0) * std::cos(py / 130.0) + 5.0 * std::sin(py / 40.0));
    }
    auto d = std::make_unique<Delaunay>();
    d->setInputPoints(points);
    d->getTriangleMesh();
    return d;
}

QImage chartPicture() {
    QImage chart(ViewWidth, ViewHeight, QImage::Format_RGB32);
    chart.fill(QColor(200, 220, 240));
    QPainter painter(&chart);
    for (int i = 0; i < 40; ++i) {
        painter.setPen(QColor(20 * (i % 12), 90, 140));
        painter.drawEllipse(QPoint(ViewWidth / 2, ViewHeight / 2), 12 * i, 9 * i);
    }
    return chart;
}

struct NoKernel : OGLDialogHost {
    void oglDialogCloses() override {}
    void resetTriangleAPI() override {}
    Vessel* getVessel() override { return nullptr; }
    bool getArpaTargets(std::vector<ArpaTarget*>&) override { return false; }
};

void BM_3DFrame(benchmark::State& state) {
    startApplication();
    auto depths = seabed(ViewWidth, ViewHeight, 50050);
    NoKernel kernel;
    OGLDialog view(&kernel);
    if (!view.create(nullptr)) std::abort();
    view.window()->resize(ViewWidth, ViewHeight);
    view.window()->show();
    view.setTriangulationData(depths->getTriangulationData());
    const QImage chart = chartPicture();
    view.setMapTexture(&chart, RECT{0, 0, ViewWidth, ViewHeight});
    view.setShowMapOverlay(true);
    view.renderPicture();  // compiles the display lists
    for (auto _ : state) benchmark::DoNotOptimize(view.renderPicture().constBits());
    state.counters["triangles"] = depths->getTriangleMesh().getNumberOfTriangles();
    view.destroyWindow();
}
BENCHMARK(BM_3DFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_3DFrameFloorUnlitDrawArrays(benchmark::State& state) {
    auto depths = seabed(ViewWidth, ViewHeight, 50050);
    const TriangleMesh& mesh = depths->getTriangleMesh();
    std::vector<float> vertices;
    vertices.reserve(mesh.getTriangles().size() * 3);
    for (const int i : mesh.getTriangles())
        for (int k = 0; k < 3; ++k) vertices.push_back(mesh.getPoints()[static_cast<std::size_t>(i) * 3 + k]);
    OffscreenGLContext context(ViewWidth, ViewHeight);
    const GLContextScope current(context);
    if (!current) std::abort();
    glViewport(0, 0, ViewWidth, ViewHeight);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, double(ViewWidth) / ViewHeight, 1.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glTranslated(0.0, 0.0, -1000.0);
    glRotated(-45.0, 1.0, 0.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glColor3f(0.5f, 0.6f, 0.7f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 3));
        glFinish();
        benchmark::DoNotOptimize(context.bits());
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
BENCHMARK(BM_3DFrameFloorUnlitDrawArrays)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DepthPicture1920x1080(benchmark::State& state) {
    auto depths = seabed(1920, 1080, 50050);
    OGLZBuffer buffer;
    buffer.setup(1920, 1080, static_cast<float>(depths->getMinZ()), static_cast<float>(depths->getMaxZ()));
    for (auto _ : state) benchmark::DoNotOptimize(buffer.render(depths.get()));
    state.counters["triangles"] = depths->getTriangleMesh().getNumberOfTriangles();
}
BENCHMARK(BM_DepthPicture1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
