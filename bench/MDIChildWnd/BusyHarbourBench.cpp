// The targets of a busy harbour on a 1600 x 1000 chart window (Mercator view):
// 1,000 AIS targets, 70 % class A and 30 % class B, each with a full trail of
// 21 past positions, its speed vector and its label (number and name), as the
// settings show them by default.
//
//   the targets' layer painted once, all of them on the chart or 100 of them
//   (the others lie off the window, with their trails and labels), and with
//   none, a tenth or all of them turned a little since the last paint (the
//   share of targets whose course an AIS report changes in half a second is a
//   few in a hundred), each beside its floor: the same pixels' primitives (the
//   trail discs, the symbol polygon, the vector with its arrowhead, the label
//   text) drawn at their window points with plain QPainter calls, timed in the
//   same run; "ratio" is the layer's time over the floor's;
//   the first paint of the layer, when nothing of the targets is kept yet;
//   a whole frame of the window with the 1,000 targets (the chart copied, every
//   layer painted, the picture shown);
//   what the window shows twice a second while targets move (200 or 1,000 of
//   them on the chart, 2 in 100 moved a few pixels and turned since the last
//   time): the parts that changed composed again and shown, against the whole
//   window composed and shown as every half second before.
//
// Everything lives in a temporary folder (settings store, program folder) that
// is removed at exit.
#include "AISReceiver/ArpaTarget.h"
#include "BenchChartHost.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartKernel.h"
#include "MDIChildWnd/ChartLayers.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/Mercator.h"
#include "Vessel/FixedOutline.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/ScreenMetrics.h"
#include "support/BenchEnv.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr char kKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kTargets = 1000;
constexpr int kTrailPoints = 21;
// Pixels between two trail points: about 8 knots at the view's scale.
constexpr double kTrailStep = 3.0;

class Target : public ArpaTarget {
public:
    // A tenth of a degree, as an AIS report gives the course.
    void turn() {
        courseOverGround.set(std::fmod(courseOverGround.value + 0.1, 360.0));
        heading.set(courseOverGround.value);
    }
    // A new report: somewhere else, its course turned.
    void moveTo(const GeoPos& p) {
        position.set(p);
        turn();
    }

    Target(std::int32_t mmsi, bool classA, const std::vector<GeoPos>& trail, double course)
        : ArpaTarget(mmsi, nullptr) {
        targetType = AISTarget;
        aisStationType = classA ? StationClassA : StationClassB;
        setName((classA ? "SKIB " : "BAAD ") + std::to_string(mmsi % 10000));
        courseOverGround.set(course);
        heading.set(course);
        speedOverGround = 8.0;
        createSymbol(StaticMovingObjectSettings::getInstance()->getArpaTargetSettings());
        // Oldest first: the trail keeps the newest at its front.
        for (const GeoPos& p : trail) {
            position.set(p);
            addPastHistoryPoint();
        }
        // Placed as a report places it: an unplaced target is not drawn.
        placeAt(trail.back(), zelvo::platform::clockMs());
        setStatus(StatusTracking);
    }
};

class HarbourSource : public ChartLayerSource {
public:
    Vessel* getVessel() override { return vessel; }
    bool getArpaTargets(std::vector<ArpaTarget*>& list) override {
        list.clear();
        for (const auto& t : targets) list.push_back(t.get());
        return true;
    }
    ArpaCursor* getArpaCursor() override { return nullptr; }
    SARPattern* getActiveSARPattern() override { return nullptr; }
    void paintActiveTracks(QPainter&, const PresLib&) override {}
    bool getShowGridLines() const override { return false; }
    bool getShowGridValues() const override { return false; }
    UserLineAttributes getGridLineAttributes() const override { return {}; }
    COLORREF getGridValueColor() const override { return RGB(0, 0, 0); }
    LogFont getGridValueFont() const override { return {}; }
    bool getShowUserMapProgress() const override { return false; }

    Vessel* vessel = nullptr;
    std::vector<std::unique_ptr<Target>> targets;
};

double toRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// What the floor draws for one target, in window pixels.
struct TargetPrimitives {
    std::vector<QPoint> trail;
    QPolygonF symbol;
    QPointF at;
    QPointF vectorEnd;
    QPainterPath arrowhead;
    QRectF labelBox;
    QString label;
};

// The window with the ship and the targets: `onScreen` of them inside the
// window, the rest (trails and labels too) beyond its left edge.
struct Harbour {
    explicit Harbour(int onScreen) {
        zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("BusyHarbourBench", true);
        vessel = std::make_unique<Vessel>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        vessel->createSymbol(StaticMovingObjectSettings::getInstance()->getOwnShipSettings());
        vessel->notifyPosition(GeoPos(55.5, 11.25));
        kernel.ownVessel = vessel.get();
        source.vessel = vessel.get();
        window = std::make_unique<MCW>(kKey);
        window->setKernal(ChartKernel{&kernel, nullptr, nullptr, &source});
        window->setCursorPositionSource([] { return QPoint(-100, -100); });
        auto library = std::make_unique<Mercator>(kKey, &kernel, 520, 320);
        library->setMapScaleAndCentre(150000.0, GeoPos(55.5, 11.25));
        window->setPresLib(std::move(library));
        window->resize(kWidth, kHeight);
        window->show();
        window->render(&screen);

        std::mt19937 random(19);
        std::uniform_real_distribution<double> x(40.0, kWidth - 40.0);
        std::uniform_real_distribution<double> offX(-4000.0, -300.0);
        std::uniform_real_distribution<double> y(40.0, kHeight - 40.0);
        std::uniform_real_distribution<double> course(0.0, 360.0);
        for (int i = 0; i < kTargets; ++i) {
            const QPointF at(i < onScreen ? x(random) : offX(random), y(random));
            const double c = course(random);
            const QPointF back(-std::sin(toRadians(c)) * kTrailStep, std::cos(toRadians(c)) * kTrailStep);
            std::vector<GeoPos> trail;
            for (int k = kTrailPoints - 1; k >= 0; --k)
                trail.push_back(window->client2Geo((at + back * k).toPoint()));
            source.targets.push_back(std::make_unique<Target>(219000000 + i, i % 10 < 7, trail, c));
        }
        for (int i = 0; i < onScreen; ++i) floor.push_back(primitivesOf(*source.targets[i]));
    }

    const PresLib& library() const { return *window->getPresLib(); }

    // Where each primitive of the target lies on the picture, found once, so that
    // the benchmark times the painting alone.
    TargetPrimitives primitivesOf(const Target& t) const {
        TargetPrimitives made;
        for (const GeoPos& p : t.getPastHistory()) made.trail.push_back(library().geo2Client(p));
        const QPoint at = library().geo2Client(t.getPosition());
        made.at = QPointF(at);
        const auto* outline = dynamic_cast<const FixedOutline*>(t.getSymbol());
        const double theta = t.getHeadingOrCourse() - library().getUpDir() - 90.0;
        if (outline) made.symbol = rotatedPolygon(outline->getOutline(), theta, made.at);
        StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
        const GeoPos end = t.getPosition().greatCircleDestination(
            t.getCourse(), s->getVectorLength() / 60.0 * t.getSpeedMadeGood());
        made.vectorEnd = QPointF(library().geo2Client(end));
        const QPointF d = made.vectorEnd - made.at;
        const double length = std::hypot(d.x(), d.y());
        if (length > 0.0) {
            const QPointF along = d / length;
            const QPointF across(-along.y(), along.x());
            made.arrowhead.moveTo(made.vectorEnd - along * 4.0 + across * 2.0);
            made.arrowhead.lineTo(made.vectorEnd);
            made.arrowhead.lineTo(made.vectorEnd - along * 4.0 - across * 2.0);
        }
        made.label = QString::fromStdString(std::to_string(t.getId()) + "\n" + t.getName());
        const QSizeF box = QFontMetricsF(*s->getTgtInfoGdiFont())
                               .boundingRect(QRectF(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, made.label)
                               .size();
        // Placement 2 puts the label astern (north-based: below the target).
        const double reach = box.height() / 2.0 + s->getArpaTargetSettings().minimumPixelSize / 2.0;
        made.labelBox = QRectF(made.at.x() - box.width() / 2.0, made.at.y() + reach - box.height() / 2.0,
                               box.width(), box.height());
        return made;
    }

    // The floor: the same primitives with plain QPainter calls, each kind in one
    // run of the painter's state.
    void paintFloor(QImage& target) const {
        StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
        const MovingObjectSettings& settings = s->getArpaTargetSettings();
        const int symbolAlpha = MovingObjectSymbol::alphaByte(settings.alphaPercent);
        const int alpha = symbolAlpha > 64 ? std::max(64, symbolAlpha / 2) : symbolAlpha;
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(GetRValue(settings.penColor), GetGValue(settings.penColor),
                                   GetBValue(settings.penColor), alpha), 1));
        painter.setBrush(QColor(GetRValue(settings.brushColor), GetGValue(settings.brushColor),
                                GetBValue(settings.brushColor), alpha));
        for (const TargetPrimitives& t : floor) {
            const std::size_t n = t.trail.size();
            for (std::size_t i = 0; i < n; ++i) {
                const int r = std::max(2, 6 - static_cast<int>(4 * i / n));
                painter.drawEllipse(QRectF(t.trail[i].x() - r, t.trail[i].y() - r, 2.0 * r, 2.0 * r));
            }
        }
        painter.setPen(QPen(QColor(GetRValue(settings.penColor), GetGValue(settings.penColor),
                                   GetBValue(settings.penColor), symbolAlpha), 3));
        painter.setBrush(QColor(GetRValue(settings.brushColor), GetGValue(settings.brushColor),
                                GetBValue(settings.brushColor), symbolAlpha));
        for (const TargetPrimitives& t : floor) painter.drawPolygon(t.symbol);
        QPen vector = settings.vectorAttributes.createPen();
        vector.setJoinStyle(Qt::RoundJoin);
        painter.setBrush(Qt::NoBrush);
        for (const TargetPrimitives& t : floor) {
            painter.setPen(vector);
            painter.drawLine(t.at, t.vectorEnd);
            painter.strokePath(t.arrowhead, vector);
        }
        painter.setFont(*s->getTgtInfoGdiFont());
        painter.setPen(QColor(GetRValue(s->getTgtInfoTxtColor()), GetGValue(s->getTgtInfoTxtColor()),
                              GetBValue(s->getTgtInfoTxtColor()), 200));
        for (const TargetPrimitives& t : floor) painter.drawText(t.labelBox, Qt::AlignHCenter | Qt::AlignTop, t.label);
    }

    zelvo::platform::ScopedScreenPixelsOverride pixels{kWidth, kHeight};
    BenchChartHost kernel;
    HarbourSource source;
    std::unique_ptr<Vessel> vessel;
    std::unique_ptr<MCW> window;
    std::vector<TargetPrimitives> floor;
    QImage screen{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

Harbour& harbour(int onScreen) {
    // One harbour per count of targets on the chart, kept for the whole run.
    static std::map<int, Harbour*> made;
    Harbour*& one = made[onScreen];
    if (one == nullptr) one = new Harbour(onScreen);
    return *one;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The targets' layer painted over the chart picture (arguments: targets on
// the chart, percent of them turned before each paint); its floor timed beside
// it on the same picture.
void BM_TargetsLayer(benchmark::State& state) {
    Harbour& h = harbour(static_cast<int>(state.range(0)));
    const int turning = static_cast<int>(state.range(1));
    QImage chart(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    chart.fill(QColor(200, 220, 240));
    QImage picture = chart.copy();
    const auto paintLayer = [&] {
        h.window->getLayers().paint(ChartLayerSlot::ArpaTargets, ChartLayerSlot::ArpaTargets, picture, *h.window);
    };
    paintLayer();
    double layerSeconds = 0.0;
    double floorSeconds = 0.0;
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        picture = chart.copy();
        for (int i = 0; i < kTargets * turning / 100; ++i, next = (next + 1) % kTargets) h.source.targets[next]->turn();
        state.ResumeTiming();
        layerSeconds += secondsOf(paintLayer);
        state.PauseTiming();
        picture = chart.copy();
        floorSeconds += secondsOf([&] { h.paintFloor(picture); });
        state.ResumeTiming();
    }
    state.counters["on_screen"] = static_cast<double>(h.floor.size());
    state.counters["layer_ms"] = 1000.0 * layerSeconds / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1000.0 * floorSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = floorSeconds > 0.0 ? layerSeconds / floorSeconds : 0.0;
}
BENCHMARK(BM_TargetsLayer)
    ->Args({kTargets, 0})
    ->Args({kTargets, 10})
    ->Args({kTargets, 100})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond);

// The first paint of the layer with the 1,000 targets on the chart: nothing of
// them kept (new targets, each with its symbol made anew).
void BM_TargetsLayerFirstPaint(benchmark::State& state) {
    Harbour& h = harbour(kTargets);
    const MovingObjectSettings settings = StaticMovingObjectSettings::getInstance()->getArpaTargetSettings();
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        picture.fill(QColor(200, 220, 240));
        for (auto& t : h.source.targets) t->createSymbol(settings);
        state.ResumeTiming();
        h.window->getLayers().paint(ChartLayerSlot::ArpaTargets, ChartLayerSlot::ArpaTargets, picture, *h.window);
    }
}
BENCHMARK(BM_TargetsLayerFirstPaint)->Unit(benchmark::kMillisecond);

// A whole frame of the window with the 1,000 targets on it, as the screen gets it.
void BM_FrameWithBusyHarbour(benchmark::State& state) {
    Harbour& h = harbour(kTargets);
    for (auto _ : state) {
        h.window->invalidate();
        h.window->render(&h.screen);
    }
    state.counters["targets"] = kTargets;
}
BENCHMARK(BM_FrameWithBusyHarbour)->Unit(benchmark::kMillisecond);

// Half a second of the harbour: 2 targets in 100 on the chart report anew, a
// few pixels from where they were, turned a little; then the window shows it,
// in the parts that changed (argument 1) or whole (0), and the shown part is
// copied to the picture the screen gets. Arguments: targets on the chart, and
// whether only what changed is repainted.
void BM_HalfSecondOfTheHarbour(benchmark::State& state) {
    const int onScreen = static_cast<int>(state.range(0));
    const bool partial = state.range(1) != 0;
    Harbour& h = harbour(onScreen);
    h.window->invalidate();
    h.window->composeChanges();
    const int step = 50;
    int first = 0;
    int flip = 1;
    double shown = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = first; i < onScreen; i += step) {
            Target& t = *h.source.targets[static_cast<std::size_t>(i)];
            const QPoint at = h.library().geo2Client(t.getPosition());
            t.moveTo(h.window->client2Geo(at + QPoint(3 * flip, 2 * flip)));
        }
        first = (first + 1) % step;
        if (first == 0) flip = -flip;
        if (!partial) h.window->invalidate();
        state.ResumeTiming();
        const QRegion part = h.window->composeChanges(partial);
        QPainter painter(&h.screen);
        for (const QRect& r : part) painter.drawImage(r.topLeft(), h.window->getClientBitmap(), r);
        painter.end();
        for (const QRect& r : part) shown += static_cast<double>(r.width()) * r.height();
    }
    state.counters["targets"] = onScreen;
    state.counters["shown_share"] =
        shown / (static_cast<double>(state.iterations()) * static_cast<double>(kWidth) * kHeight);
}
BENCHMARK(BM_HalfSecondOfTheHarbour)
    ->ArgsProduct({{200, kTargets}, {0, 1}})
    ->ArgNames({"on_chart", "partial"})
    ->Unit(benchmark::kMillisecond);

} // namespace
