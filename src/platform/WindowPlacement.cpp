#include "platform/WindowPlacement.h"

#include "platform/OwnerWindow.h"
#include "platform/X11WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <sched.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <latch>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zelvo::platform {

namespace {

const PlacementGuide* g_guide = nullptr;
// Set on a window that opened before there was a chart to open in.
constexpr char WaitsForTheChart[] = "zelvo_waitsForTheChart";

long long overlapArea(const QRect& a, const QRect& b) {
    // Two proper rectangles, as a place and a window are, in line: it is
    // asked for every place tried beside a long route.
    if (a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0) {
        const long long width = std::min(0LL + a.left() + a.width(), 0LL + b.left() + b.width()) -
                                std::max(a.left(), b.left());
        const long long height = std::min(0LL + a.top() + a.height(), 0LL + b.top() + b.height()) -
                                 std::max(a.top(), b.top());
        return width > 0 && height > 0 ? width * height : 0;
    }
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

double centreDistanceSq(const QRect& a, const QPointF& point) {
    const QPointF d = QRectF(a).center() - point;
    return d.x() * d.x() + d.y() * d.y();
}

std::optional<QMargins> knownFrame(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return QMargins();
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isVisible()) return std::nullopt;
    return reportedFrame(*handle);
}

// The frame a window manager will put round a window that has none yet: that of
// another of the program's windows, these being decorated alike.
QMargins expectedFrame(const QWidget* window) {
    const QWidget* main = applicationMainWindow();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top != main && top->isVisible() && top->parentWidget())
            if (const std::optional<QMargins> frame = knownFrame(top); frame && !frame->isNull()) return *frame;
    const QWindow* mainHandle = main ? main->windowHandle() : nullptr;
    return mainHandle ? reportedFrame(*mainHandle).value_or(QMargins()) : QMargins();
}

bool isOwnedWindow(const QWidget* widget) {
    if (!widget->isWindow() || !widget->parentWidget()) return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow: return false;
    default: return true;
    }
}

// --- where the program put a window ------------------------------------------------

// How the program put a window where it stands, kept on the window so that the
// place can be put right once the frame is known and be kept when the chart
// moves, until somebody else moves the window.
enum class PlacedBy { InChart = 1, AgainstChartEdges, Elsewhere };

struct ProgramPlace {
    PlacedBy by = PlacedBy::Elsewhere;
    // The outer rectangle the program gave the window (with the frame it
    // expected), and the chart's rectangle then.
    QRect outer;
    QRect chart;
    // The frame was not known yet: the place is put right once it is.
    bool frameGuessed = false;
    // The corners (outer and client) the program has asked the window system
    // for since: while a window manager takes a window up it reports places the
    // program asked for before, and these are no move of anybody else's.
    QVariantList asked;
};

constexpr char ProgramPlaceProperty[] = "zelvo_programPlace";

std::optional<ProgramPlace> programPlaceOf(const QWidget* window) {
    const QVariantList fields = window->property(ProgramPlaceProperty).toList();
    if (fields.size() != 5) return std::nullopt;
    return ProgramPlace{static_cast<PlacedBy>(fields[0].toInt()), fields[1].toRect(), fields[2].toRect(),
                        fields[3].toBool(), fields[4].toList()};
}

void forgetProgramPlace(QWidget* window) { window->setProperty(ProgramPlaceProperty, QVariant()); }

void rememberProgramPlace(QWidget* window, const ProgramPlace& place) {
    window->setProperty(ProgramPlaceProperty, QVariantList{static_cast<int>(place.by), place.outer, place.chart,
                                                           place.frameGuessed, place.asked});
}

// The chart's rectangle on the screen: the main window's central widget, which
// the chart window is once it exists.
std::optional<QRect> chartRectangle() {
    const auto* main = qobject_cast<const QMainWindow*>(applicationMainWindow());
    if (!main) return std::nullopt;
    const QWidget* area = main->centralWidget() ? main->centralWidget() : main;
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
}

bool isChartOrItsFrame(const QWidget* widget) {
    if (qobject_cast<const QMainWindow*>(widget)) return true;
    const auto* main = qobject_cast<const QMainWindow*>(widget->parentWidget());
    return main && main->centralWidget() == widget;
}

// The window's outer rectangle as it stands: the client with the frame round it.
// (Not Qt's frame geometry: a window manager that takes a window's frame away
// can leave the frame's extents on it, mutter does, and Qt then still counts
// them; a frameless window is its own outer rectangle.)
QRect outerRectangle(const QWidget* window, const QMargins& frame) {
    return window->geometry().marginsAdded(frame);
}

QRect outerRectangle(const QWidget* window) { return outerRectangle(window, knownFrame(window).value_or(QMargins())); }

// Puts the window's outer top-left corner at the point: its client there plus
// the frame, when the frame is known; else as a move of a top-level window does.
void moveOuterTo(QWidget* window, const QPoint& topLeft) {
    if (const std::optional<QMargins> frame = knownFrame(window))
        window->setGeometry(QRect(topLeft + QPoint(frame->left(), frame->top()), window->size()));
    else
        window->move(topLeft);
}

// Moves the window's outer corner to the point and notes the place as the
// program's, before the move: the move's own events find it there.
void movePlaced(QWidget* window, ProgramPlace place, const QPoint& topLeft) {
    place.outer.moveTopLeft(topLeft);
    const QMargins frame = knownFrame(window).value_or(QMargins());
    place.asked.append(topLeft);
    place.asked.append(topLeft + QPoint(frame.left(), frame.top()));
    rememberProgramPlace(window, place);
    moveOuterTo(window, topLeft);
}

// Whether the window stands at a place the program asked for: its outer corner
// there, or its client's corner (a window manager may take the place asked for
// a window whose frame it has not made yet as the client's).
bool standsWherePlaced(const QWidget* window, const ProgramPlace& place) {
    const QPoint outer = outerRectangle(window).topLeft(), client = window->geometry().topLeft();
    if (outer == place.outer.topLeft() || client == place.outer.topLeft()) return true;
    return std::any_of(place.asked.begin(), place.asked.end(), [&](const QVariant& asked) {
        return asked.toPoint() == outer || asked.toPoint() == client;
    });
}

// The part of the screen the desktop leaves to windows (the screen less its bars).
std::optional<QRect> workAreaAround(const QRect& outer) {
    QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    // Where the chart reaches beyond it (a main window larger than the screen)
    // the windows laid against the chart keep their places on it.
    const std::optional<QRect> chart = chartRectangle();
    return chart ? screen->availableGeometry().united(*chart) : screen->availableGeometry();
}

// The place nearest the rectangle that lies inside the area (its top-left
// corner when it is larger).
QPoint insideArea(const QRect& outer, const QRect& area) {
    const int x = std::max(area.left(), std::min(outer.left(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.top() + area.height() - outer.height()));
    return QPoint(x, y);
}

// The rectangle of that size that keeps, to the new chart, the distances the
// old one had to the nearer of the old chart's edges on each axis.
QRect againstChartEdges(const QRect& old, const QSize& size, const QRect& oldChart, const QRect& chart) {
    const auto along = [](int start, int length, int chartStart, int chartLength, int newStart, int newLength,
                          int newSize) {
        const int before = start - chartStart;
        const int after = (chartStart + chartLength) - (start + length);
        return before <= after ? newStart + before : newStart + newLength - after - newSize;
    };
    return QRect(along(old.left(), old.width(), oldChart.left(), oldChart.width(), chart.left(), chart.width(),
                       size.width()),
                 along(old.top(), old.height(), oldChart.top(), oldChart.height(), chart.top(), chart.height(),
                       size.height()),
                 size.width(), size.height());
}

// Puts the program's place of the window, whose frame is known, inside the work
// area where it reaches out.
void keepPlaceInsideWorkArea(QWidget* window, const ProgramPlace& place, const QRect& outer) {
    const std::optional<QRect> area = workAreaAround(outer);
    if (area && !area->contains(outer)) movePlaced(window, place, insideArea(outer, *area));
}

// Notes that the program put the window where it stands; with the frame known
// already, the window goes inside the work area at once.
void rememberPlacement(QWidget* window, PlacedBy by, const QRect& outer, bool frameGuessed) {
    const ProgramPlace place{by, outer, chartRectangle().value_or(QRect()), frameGuessed,
                             QVariantList{outer.topLeft(), window->geometry().topLeft()}};
    rememberProgramPlace(window, place);
    if (!frameGuessed) keepPlaceInsideWorkArea(window, place, outerRectangle(window));
}

// Puts the window's outer corner where the program wants it; with the frame
// known already, the window lies inside the work area at once.
void placeByTheProgram(QWidget* window, PlacedBy by, const QRect& outer, bool frameGuessed) {
    movePlaced(window, ProgramPlace{by, outer, chartRectangle().value_or(QRect()), frameGuessed, {}}, outer.topLeft());
    if (!frameGuessed)
        if (const std::optional<ProgramPlace> place = programPlaceOf(window))
            keepPlaceInsideWorkArea(window, *place, outerRectangle(window));
}

// The window's frame has become known: the place the program gave it with the
// frame it expected is put right, wherever the window manager put it meanwhile.
void placeWithTheKnownFrame(QWidget* window, ProgramPlace place, const QMargins& frame) {
    place.frameGuessed = false;
    QRect outer(place.outer.topLeft(), window->size().grownBy(frame));
    switch (place.by) {
    case PlacedBy::InChart:
        // With a frame other than the one expected the window may reach over
        // what it was placed clear of (a panel at the chart's edge, the own
        // ship): its place is sought again with the frame it has.
        if (g_guide && g_guide->chartArea() &&
            (outer.size() != place.outer.size() || !g_guide->chartArea()->contains(outer))) {
            rememberProgramPlace(window, place);
            placeInChart(window);
            return;
        }
        break;
    case PlacedBy::AgainstChartEdges:
        if (!place.chart.isEmpty()) outer = againstChartEdges(place.outer, outer.size(), place.chart, place.chart);
        break;
    case PlacedBy::Elsewhere: break;
    }
    if (const std::optional<QRect> area = workAreaAround(outer); area && !area->contains(outer))
        outer.moveTopLeft(insideArea(outer, *area));
    place.outer.setSize(outer.size());
    movePlaced(window, place, outer.topLeft());
}

// The chart has moved or changed its size: the windows the program placed in
// it or against its edges, and that nobody moved since, go with it.
void followTheChart() {
    const std::optional<QRect> chart = chartRectangle();
    if (!chart || chart->isEmpty()) return;
    // Those laid against the edges first: a window placed in the chart keeps
    // clear of them where they stand now.
    for (const PlacedBy by : {PlacedBy::AgainstChartEdges, PlacedBy::InChart})
        for (QWidget* top : QApplication::topLevelWidgets()) {
            std::optional<ProgramPlace> place = programPlaceOf(top);
            if (!place || place->by != by || !top->isVisible() || place->chart == *chart) continue;
            if (!place->frameGuessed && !standsWherePlaced(top, *place)) {
                // Someone else has put it somewhere: that place holds.
                forgetProgramPlace(top);
                continue;
            }
            if (by == PlacedBy::InChart) {
                placeInChart(top);
                continue;
            }
            const QRect moved = againstChartEdges(place->outer, place->outer.size(), place->chart, *chart);
            place->chart = *chart;
            movePlaced(top, *place, moved.topLeft());
        }
}

// The window's frame may be known now: a place the program gave it with the
// frame it expected is put right.
void frameMayBeKnown(QWidget* window) {
    if (const std::optional<ProgramPlace> place = programPlaceOf(window); place && place->frameGuessed)
        if (const std::optional<QMargins> frame = knownFrame(window)) placeWithTheKnownFrame(window, *place, *frame);
}

// --- the window manager's treatment of owned windows -------------------------------------

// Qt's X11 window takes extra types from this property whenever its flags are
// applied; a window manager reads a window's type when the window is mapped.
constexpr char X11WindowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int X11ToolbarType = 0x000008;

// Openbox iconifies the owner, and every window it owns, along with an owned
// dialog or tool window that is minimised; a toolbar it does not minimise.
// The other window managers frame a toolbar scantily (no frame, no close box,
// no focus) or hide it while another program is active: there an owned window
// keeps the type its kind gives it.
bool windowManagerIconifiesTheOwner(const std::string& windowManager) { return windowManager == "Openbox"; }

bool isToolbar(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && handle->property(X11WindowTypeProperty).isValid();
}

// Gives the window the toolbar type, or takes it away again.
void setToolbar(QWidget* window, bool toolbar) {
    QWindow* handle = window->windowHandle();
    if (!handle || isToolbar(window) == toolbar) return;
    handle->setProperty(X11WindowTypeProperty, toolbar ? QVariant(X11ToolbarType) : QVariant());
    // The flags applied anew write the window's types: the toolbar first, or
    // those of its kind alone.
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags ^ Qt::WindowDoesNotAcceptFocus);
    handle->setFlags(flags);
}

class OwnedWindowRules : public QObject {
public:
    explicit OwnedWindowRules(QObject* parent)
        : QObject(parent), m_frames([](WId framed) {
              for (QWidget* top : QApplication::topLevelWidgets())
                  if (top->internalWinId() == framed) frameMayBeKnown(top);
          }),
          m_managerChanges([] { followTheWindowManager(); }) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType() || (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type != QEvent::Show) {
            if (isChartOrItsFrame(widget)) {
                followTheChart();
            } else if (widget->isWindow()) {
                // The program itself has put the window somewhere else (its
                // layout, a stored place): that place holds. (A move the
                // window system reports may be an old one the manager had
                // still to answer, or the navigator's.)
                if (const std::optional<ProgramPlace> place = programPlaceOf(widget);
                    place && type == QEvent::Move && !event->spontaneous() && !standsWherePlaced(widget, *place))
                    forgetProgramPlace(widget);
                frameMayBeKnown(widget);
            }
            return false;
        }
        // Show reaches the widget before its window is mapped.
        if (!isOwnedWindow(widget)) return false;
        // Read at each window: the manager may have come up after the program,
        // or been replaced.
        setToolbar(widget, windowManagerIconifiesTheOwner(x11WindowManagerName()));
        if (!widget->testAttribute(Qt::WA_Moved)) placeInChart(widget);
        return false;
    }

private:
    // Another manager took the desktop: the owned windows on the screen get
    // the type its rule gives them. A manager reads a window's type when it
    // maps the window, so each whose type changes is mapped anew; not a modal
    // one, which hiding would answer.
    static void followTheWindowManager() {
        const std::string manager = x11WindowManagerName();
        // None names itself while one gives the desktop up to the next.
        if (manager.empty()) return;
        const bool toolbars = windowManagerIconifiesTheOwner(manager);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowModality() == Qt::NonModal && isOwnedWindow(top) &&
                isToolbar(top) != toolbars) {
                top->hide();
                top->show();
            }
    }

    FrameExtentsWatch m_frames;
    WindowManagerChangeWatch m_managerChanges;
};

// The unit vector along a band (across the screen for a band round a point) and
// the length of its segment.
std::pair<QPointF, double> axisOf(const ClearBand& band) {
    const QPointF d = band.to - band.from;
    const double length = std::hypot(d.x(), d.y());
    return {length > 0.0 ? d / length : QPointF(1.0, 0.0), length};
}

using Corners = std::array<QPointF, 4>;

// A band's corners, in order round it.
Corners cornersOf(const ClearBand& band) {
    const QPointF along = axisOf(band).first;
    const QPointF ahead = along * band.halfWidth, aside = QPointF(-along.y(), along.x()) * band.halfWidth;
    return {band.from - ahead - aside, band.to + ahead - aside, band.to + ahead + aside, band.from - ahead + aside};
}

// The area of the convex polygon that lies inside the rectangle: the polygon cut
// by each of the rectangle's sides in turn.
double areaInside(const Corners& polygon, const QRectF& rect) {
    // Each cut at most doubles the corners (two for an edge it crosses), so
    // four cuts of four corners fit; a place is scored against many bands, and
    // this stays off the heap and writes no more than the corners it makes.
    constexpr std::size_t MostCorners = 4 << 4;
    struct Point {
        double x, y;
    };
    std::array<Point, MostCorners> first, second;
    for (std::size_t i = 0; i < polygon.size(); ++i) first[i] = {polygon[i].x(), polygon[i].y()};
    Point* shape = first.data();
    Point* kept = second.data();
    std::size_t size = polygon.size();
    // Keeps what lies on the inner side of the line where the coordinate (x:
    // 0, y: 1) has the value, towards larger values when `above`.
    const auto cut = [&](int coordinate, double value, bool above) {
        const auto at = [coordinate](const Point& p) { return coordinate == 0 ? p.x : p.y; };
        const auto inside = [&](const Point& p) { return above ? at(p) >= value : at(p) <= value; };
        std::size_t count = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const Point& a = shape[i];
            const Point& b = shape[(i + 1) % size];
            if (inside(a)) kept[count++] = a;
            if (inside(a) != inside(b)) {
                const double t = (value - at(a)) / (at(b) - at(a));
                kept[count++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            }
        }
        std::swap(shape, kept);
        size = count;
    };
    cut(0, rect.left(), true);
    cut(0, rect.left() + rect.width(), false);
    cut(1, rect.top(), true);
    cut(1, rect.top() + rect.height(), false);
    double twice = 0.0;
    for (std::size_t i = 0; i < size; ++i) {
        const Point& a = shape[i];
        const Point& b = shape[(i + 1) % size];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

// A band as the search for a place sees it: its corners and the rectangle
// round them, and its axis.
struct BandShape {
    Corners corners;
    double minX, maxX, minY, maxY;
    QPointF from, along;
    double length, halfWidth;
};

BandShape shapeOf(const ClearBand& band) {
    const Corners corners = cornersOf(band);
    const auto [minX, maxX] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x(), corners[3].x()});
    const auto [minY, maxY] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y(), corners[3].y()});
    const auto [along, length] = axisOf(band);
    return {corners, minX, maxX, minY, maxY, band.from, along, length, band.halfWidth};
}

// How far the point lies outside the band along it and across it; 0 inside.
std::pair<double, double> offsetsFrom(const BandShape& band, const QPointF& point) {
    const QPointF p = point - band.from;
    const double t = p.x() * band.along.x() + p.y() * band.along.y();
    const double n = p.y() * band.along.x() - p.x() * band.along.y();
    const double beyond = std::max({0.0, -band.halfWidth - t, t - band.length - band.halfWidth});
    return {beyond, std::max(0.0, std::abs(n) - band.halfWidth)};
}

// Whether the rectangle lies beyond one of the band's sides by more than the
// margin: its clipped area is then nothing. (The rectangle round a long band
// aslant meets most places; the band itself few.)
bool plainlyApart(const BandShape& band, const QRectF& rect, double margin) {
    double lowT = std::numeric_limits<double>::infinity(), highT = -lowT, lowN = lowT, highN = -lowT;
    for (const QPointF& corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const QPointF p = corner - band.from;
        const double t = p.x() * band.along.x() + p.y() * band.along.y();
        const double n = p.y() * band.along.x() - p.x() * band.along.y();
        lowT = std::min(lowT, t);
        highT = std::max(highT, t);
        lowN = std::min(lowN, n);
        highN = std::max(highN, n);
    }
    const double reach = band.halfWidth + margin;
    return lowN > reach || highN < -reach || highT < -reach || lowT > band.length + reach;
}

// How far the point lies outside the band; 0 inside.
double distanceFrom(const BandShape& band, const QPointF& point) {
    const auto [beyond, aside] = offsetsFrom(band, point);
    return std::hypot(beyond, aside);
}

// A place by its indices into the rows and columns of places, and the bands'
// area summed over it.
struct CoverPlace {
    std::uint32_t row, column;
    double area;
};

// A piece of a band's edge, down the screen, and the rows of pixels it crosses.
struct CoverEdge {
    QPointF upper, lower;  // upper.y() < lower.y()
    double sign;
    int firstRow, endRow;
    // Across the screen per row down it, and sign / 2 |run|.
    double run = 0.0, bend = 0.0;
};

// An aslant piece of a band's edge over whole rows of pixels: in each it runs
// from x = base + run * row at the row's top (from the area's left) to that
// plus run at its bottom. Most of a turned route's edges are these, crossing
// hundreds of rows each, so a row takes from them only what it needs.
struct SlantEdge {
    double base, run;
    // sign / 2 |run|: the sign is its own. (What a row needs besides is made
    // from these three: hundreds of edges are read at every row.)
    double bend;
    int firstRow, endRow;
};

// The processors the program may run on: fewer than the machine has where it
// is kept to some of them.
int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

// What the sweep down a stretch of the rows keeps from one window to the next.
struct StretchMemory {
    // The places of its rows whose tops lie in it, and of those whose tops an
    // earlier stretch has.
    std::vector<CoverPlace> own, straddlingKept;
    // The sums across of the rows of places whose bottoms are still to come.
    std::vector<double> pending;
    // The rows of places whose tops an earlier stretch has, and their sums
    // across on their bottoms from this stretch's corners.
    std::vector<std::uint32_t> straddling;
    std::vector<double> straddlingSums;
    // The aslant edges crossing the row, by the most columns they have between
    // their ends in a row (the last: any number).
    std::array<std::vector<SlantEdge>, 8> slanted;
};

} // namespace

// The search's memory that grows with the route: what it keeps of the rows of
// places and the places themselves, and the bands' edges.
struct PlaceSearch::Memory {
    std::size_t sideBySideWork = PlaceSearch::SideBySideWork;
    std::vector<CoverPlace> places;
    std::vector<CoverEdge> edges, sortedEdges;
    std::vector<SlantEdge> slants, sortedSlants;
    // One for each stretch of rows swept side by side.
    std::vector<StretchMemory> stretches;
};

namespace {

// The bands' area summed over each candidate place at once: with many bands
// over each other (a search pattern at a small scale) clipping each band to
// each place costs seconds. The area of the bands left of each pixel corner and
// between the area's top and it is made row by row from the bands' edges (the
// area of a polygon left of x = X in a row is the sum over its edges of the
// integral of min(x, X) dy along them); a place's sum is that at its four
// corners. Only the rows its places' tops and bottoms lie on are kept, and of
// those only the differences across a place's width, while a place below may
// still want them: a whole table would be megabytes written afresh at every
// window. Rounding makes a sum differ from the sum of the clipped areas by far
// less than Slack. What is kept of the places is those whose sum may round to
// the least of all. Beside a long route the rows go in stretches, each on a
// thread of its own: a window waits for the longest stretch, not for them all.
class CoverTable {
public:
    static constexpr double Slack = 0.25;

    using Place = CoverPlace;

    // The places are every pairing of the rows and columns (in increasing
    // order, inside the area) with the size.
    CoverTable(const std::vector<BandShape>& bands, const QRect& area, const std::vector<int>& rowValues,
               const std::vector<int>& columnValues, const QSize& size, PlaceSearch::Memory& memory)
        : left(area.left()), top(area.top()), columns(area.width() + 1), kept_(memory.places) {
        kept_.clear();
        const int rows = area.height();
        const int width = size.width(), height = size.height();
        // Which candidate row has its top, which its bottom, on a row of corners.
        std::vector<int> upperOf(static_cast<std::size_t>(rows) + 1, -1), lowerOf(upperOf.size(), -1);
        for (std::size_t u = 0; u < rowValues.size(); ++u) {
            upperOf[static_cast<std::size_t>(rowValues[u] - top)] = static_cast<int>(u);
            lowerOf[static_cast<std::size_t>(rowValues[u] + height - top)] = static_cast<int>(u);
        }
        int lastKept = 0;
        for (std::size_t j = 0; j < upperOf.size(); ++j)
            if (upperOf[j] >= 0 || lowerOf[j] >= 0) lastKept = static_cast<int>(j);
        // The rows whose tops have been passed and bottoms not yet: at most
        // those with tops within a place's height of each other.
        std::size_t inFlight = 1;
        for (std::size_t u = 0, first = 0; u < rowValues.size(); ++u) {
            while (rowValues[first] < rowValues[u] - height) ++first;
            inFlight = std::max(inFlight, u - first + 1);
        }
        const std::size_t placesInRow = columnValues.size();

        std::vector<CoverEdge>& edges = memory.edges;
        edges.clear();
        std::vector<SlantEdge>& slants = memory.slants;
        slants.clear();
        // The columns an edge's piece of a row between `low` and `high` acts on.
        struct Columns {
            int leftEnd, firstRight;
        };
        // (Clamped first, an edge reaching millions of pixels off the chart, and
        // made whole by a cast of a positive value: faster than the library's
        // rounding in this loop over every edge in every row. Where a rounding
        // puts a column a hair's breadth to the other side of an end, what it
        // gets differs by as little: the three parts meet at the ends.)
        const double shift = columns + 2.0;
        const int wholeShift = columns + 2;
        const auto columnsOf = [&, shift](double low, double high) {
            const double right = std::clamp(high - left, -1.0, double(columns));
            const double leftOf = std::clamp(low - left, -1.0, double(columns));
            const int firstRight = std::max(static_cast<int>(shift) - static_cast<int>(shift - right), 0);
            const int lastLeft = std::min(static_cast<int>(leftOf + 2.0) - 2, columns - 1);
            return Columns{std::min(lastLeft, firstRight - 1), firstRight};
        };
        // From the row on, each row adds `slope` and `constant` at the columns.
        struct Rate {
            int row;
            Columns at;
            double slope, constant;
        };
        std::vector<Rate> rates;
        // What the pieces of edges wholly right of the area's columns add to
        // each whole row (to the slope of the last column), as differences
        // over the rows: a turned route has thousands of long aslant edges,
        // most of each off the chart's sides. (Those wholly left of them add
        // the same to every column, which no place's sum across its width
        // sees: they are left out.)
        std::vector<double> rightSlope(static_cast<std::size_t>(rows) + 1, 0.0);
        const double firstColumn = left, lastColumn = left + columns - 1.0;
        const auto addAslant = [&](const QPointF& upper, const QPointF& lower, double sign, const auto& add) {
            const double run = (lower.x() - upper.x()) / (lower.y() - upper.y());
            const auto yAt = [&](double x) { return upper.y() + (x - upper.x()) / run; };
            std::array<double, 4> cuts{upper.y(), lower.y(), lower.y(), lower.y()};
            std::size_t count = 1;
            for (const double x : {firstColumn, lastColumn}) {
                const double y = yAt(x);
                if (y > upper.y() && y < lower.y()) cuts[count++] = y;
            }
            if (count == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
            cuts[count] = lower.y();
            const auto xAt = [&](double y) { return upper.x() + run * (y - upper.y()); };
            for (std::size_t k = 0; k < count; ++k) {
                const double y0 = cuts[k], y1 = cuts[k + 1];
                if (!(y1 > y0)) continue;
                const QPointF a = k == 0 ? upper : QPointF(xAt(y0), y0);
                const QPointF b = k + 1 == count ? lower : QPointF(xAt(y1), y1);
                const double middle = (a.x() + b.x()) / 2.0;
                const bool leftOff = std::max(a.x(), b.x()) <= firstColumn && middle < firstColumn;
                const bool rightOff = std::min(a.x(), b.x()) >= lastColumn && middle > lastColumn;
                const double firstWhole = std::ceil(y0), endWhole = std::floor(y1);
                if (!(firstWhole < endWhole)) {
                    add(a, b);
                    continue;
                }
                add(a, QPointF(xAt(firstWhole), firstWhole));
                add(QPointF(xAt(endWhole), endWhole), b);
                const int from = static_cast<int>(std::clamp(firstWhole - top, 0.0, double(rows)));
                const int to = static_cast<int>(std::clamp(endWhole - top, 0.0, double(rows)));
                if (from >= to) continue;
                if (!(leftOff || rightOff)) {
                    slants.push_back({upper.x() + run * (top - upper.y()) - left, run, sign / (2.0 * std::abs(run)), from, to});
                } else if (rightOff) {
                    rightSlope[static_cast<std::size_t>(from)] += sign;
                    rightSlope[static_cast<std::size_t>(to)] -= sign;
                }
            }
        };
        for (const BandShape& band : bands) {
            const Corners& c = band.corners;
            double twice = 0.0;
            for (std::size_t i = 0; i < c.size(); ++i)
                twice += c[i].x() * c[(i + 1) % c.size()].y() - c[(i + 1) % c.size()].x() * c[i].y();
            if (!(twice != 0.0) || band.maxY <= top || band.minY >= top + rows) continue;
            const double orientation = twice > 0.0 ? 1.0 : -1.0;
            for (std::size_t i = 0; i < c.size(); ++i) {
                const QPointF& a = c[i];
                const QPointF& b = c[(i + 1) % c.size()];
                if (!(a.y() != b.y())) continue;
                const CoverEdge whole = a.y() < b.y() ? CoverEdge{a, b, orientation, 0, 0} : CoverEdge{b, a, -orientation, 0, 0};
                const auto add = [&](const QPointF& upper, const QPointF& lower) {
                    CoverEdge edge{upper, lower, whole.sign, 0, 0};
                    edge.run = (lower.x() - upper.x()) / (lower.y() - upper.y());
                    edge.bend = edge.run != 0.0 ? whole.sign / (2.0 * std::abs(edge.run)) : 0.0;
                    edge.firstRow = static_cast<int>(std::clamp(std::floor(upper.y()) - top, 0.0, double(rows)));
                    edge.endRow = static_cast<int>(std::clamp(std::ceil(lower.y()) - top, 0.0, double(rows)));
                    if (edge.firstRow < edge.endRow) edges.push_back(edge);
                };
                const double firstWhole = std::ceil(whole.upper.y()), endWhole = std::floor(whole.lower.y());
                if (whole.upper.x() != whole.lower.x()) {
                    addAslant(whole.upper, whole.lower, whole.sign, add);
                    continue;
                }
                if (!(firstWhole < endWhole)) {
                    add(whole.upper, whole.lower);
                    continue;
                }
                // A vertical edge adds the same to each whole row it crosses:
                // that goes in at once, as a rate over those rows.
                const double x = whole.upper.x();
                add(whole.upper, QPointF(x, firstWhole));
                add(QPointF(x, endWhole), whole.lower);
                const int from = static_cast<int>(std::clamp(firstWhole - top, 0.0, double(rows)));
                const int to = static_cast<int>(std::clamp(endWhole - top, 0.0, double(rows)));
                if (from >= to) continue;
                const Columns at = columnsOf(x, x);
                rates.push_back({from, at, whole.sign, whole.sign * x});
                rates.push_back({to, at, -whole.sign, -whole.sign * x});
            }
        }
        // By the row they start on, counted out: thousands of edges, few rows.
        std::vector<std::size_t> startingAt(static_cast<std::size_t>(rows) + 2);
        const auto byFirstRow = [&startingAt](auto& items, auto& sorted) {
            std::fill(startingAt.begin(), startingAt.end(), 0);
            for (const auto& item : items) ++startingAt[static_cast<std::size_t>(item.firstRow) + 1];
            std::partial_sum(startingAt.begin(), startingAt.end(), startingAt.begin());
            sorted.resize(items.size());
            for (const auto& item : items) sorted[startingAt[static_cast<std::size_t>(item.firstRow)]++] = item;
            items.swap(sorted);
        };
        byFirstRow(edges, memory.sortedEdges);
        byFirstRow(slants, memory.sortedSlants);
        std::sort(rates.begin(), rates.end(), [](const Rate& a, const Rate& b) { return a.row < b.row; });

        // What the edges add over the rows so far: a slope for the columns
        // at and left of a column, a constant for those at and right of it,
        // single values in between. A kept row of the table is made from
        // them. (Padded to whole blocks of the pass that makes a row.)
        const int blockLength = (columns + 3) / 4, padded = blockLength * 4;
        // What a sweep down a stretch of rows holds. A stretch's sums start
        // from nothing: what the rows above it add to a row of corners is the
        // row above it, the same for every row, and falls out of a place's sum
        // when its top lies in the stretch too.
        struct Kept {
            std::vector<Place>& places;
            double leastSum = std::numeric_limits<double>::infinity();
            std::size_t afterDrop = 0;
        };
        struct Sweep {
            Sweep(StretchMemory& m, int padded, int columns, std::size_t pendingSize)
                : m(m), own{m.own}, straddled{m.straddlingKept}, corners(padded, 0.0), slopeAt(padded, 0.0),
                  constantAt(padded, 0.0),
                  // (Past the padding: a row may add nothing to as many
                  // columns after the last as an edge has columns between
                  // its ends at most.)
                  between(static_cast<std::size_t>(padded) + m.slanted.size(), 0.0), slopePerRow(columns, 0.0),
                  constantPerRow(columns, 0.0), hasRate(columns, 0) {
                m.own.clear();
                m.straddlingKept.clear();
                m.straddling.clear();
                m.straddlingSums.clear();
                // (Written before it is read.)
                if (m.pending.size() < pendingSize) m.pending.resize(pendingSize);
                for (std::vector<SlantEdge>& bin : m.slanted) bin.clear();
            }
            StretchMemory& m;
            // The places of the rows whose tops lie in the stretch, and of
            // those whose tops an earlier stretch has.
            Kept own, straddled;
            std::vector<double> sums, corners, slopeAt, constantAt, between;
            // The rates, added to those two at each kept row for the rows since
            // the last: only a few columns have any (vertical edges).
            std::vector<double> slopePerRow, constantPerRow;
            std::vector<char> hasRate;
            std::vector<int> rateColumns;
            std::vector<const CoverEdge*> active;
        };
        // The places of a row whose sums across at the bottom are `place` and
        // at the top `upper`: those that may round to the least are kept.
        const auto settle = [&](Kept& kept, std::uint32_t row, double* place, const double* upper) {
            // (Four least ones side by side, not waiting for each other.)
            double least0 = std::numeric_limits<double>::infinity(), least1 = least0, least2 = least0, least3 = least0;
            std::size_t k = 0;
            for (; k + 4 <= placesInRow; k += 4) {
                place[k] -= upper[k];
                place[k + 1] -= upper[k + 1];
                place[k + 2] -= upper[k + 2];
                place[k + 3] -= upper[k + 3];
                least0 = std::min(least0, place[k]);
                least1 = std::min(least1, place[k + 1]);
                least2 = std::min(least2, place[k + 2]);
                least3 = std::min(least3, place[k + 3]);
            }
            for (; k < placesInRow; ++k) {
                place[k] -= upper[k];
                least0 = std::min(least0, place[k]);
            }
            const double rowLeast = std::min(std::min(least0, least1), std::min(least2, least3));
            if (rowLeast < kept.leastSum) {
                kept.leastSum = rowLeast;
                const double loses = losingFor(kept.leastSum);
                // Places kept on an earlier, larger least go once they are many.
                if (kept.places.size() > 4096 + 2 * kept.afterDrop) {
                    std::erase_if(kept.places, [loses](const Place& other) { return other.area - Slack >= loses; });
                    kept.afterDrop = kept.places.size();
                }
            }
            const double loses = losingFor(kept.leastSum);
            for (k = 0; k < placesInRow; ++k)
                if (place[k] - Slack < loses) kept.places.push_back({row, static_cast<std::uint32_t>(k), place[k]});
        };
        // The sums across the places' widths on a row of corners.
        const auto sumsAcross = [&](const std::vector<double>& corners, std::vector<double>& sums) {
            sums.resize(placesInRow);
            for (std::size_t k = 0; k < placesInRow; ++k) {
                const std::size_t x = static_cast<std::size_t>(columnValues[k] - left);
                sums[k] = corners[x + static_cast<std::size_t>(width)] - corners[x];
            }
        };
        // At its top a row of places keeps its sums across; at its bottom they
        // make the places' sums. Tops on rows up to `tops` are another sweep's.
        const auto keep = [&](Sweep& s, int kept, int tops) {
            const std::size_t j = static_cast<std::size_t>(kept);
            if (upperOf[j] < 0 && lowerOf[j] < 0) return;
            sumsAcross(s.corners, s.sums);
            if (upperOf[j] >= 0)
                std::copy(s.sums.begin(), s.sums.end(),
                          s.m.pending.data() + static_cast<std::size_t>(upperOf[j]) % inFlight * placesInRow);
            if (lowerOf[j] < 0) return;
            const std::uint32_t row = static_cast<std::uint32_t>(lowerOf[j]);
            if (kept - height <= tops) {
                s.m.straddling.push_back(row);
                s.m.straddlingSums.insert(s.m.straddlingSums.end(), s.sums.begin(), s.sums.end());
                return;
            }
            settle(s.own, row, s.sums.data(), s.m.pending.data() + row % inFlight * placesInRow);
        };
        // Makes the rows of corners from `fromRow` + 1 to `toRow`, and keeps
        // those rows' places. Its corners are left at row `toRow`.
        const auto sweepRows = [&](Sweep& s, int fromRow, int toRow, int tops) {
            std::vector<double>& slopeAt = s.slopeAt;
            std::vector<double>& constantAt = s.constantAt;
            std::vector<double>& between = s.between;
            std::vector<double>& corners = s.corners;
            std::vector<double>& slopePerRow = s.slopePerRow;
            std::vector<double>& constantPerRow = s.constantPerRow;
            std::vector<int>& rateColumns = s.rateColumns;
            std::vector<const CoverEdge*>& active = s.active;
            const auto noteRate = [&](int column) {
                if (column < 0 || column >= columns || s.hasRate[column]) return;
                s.hasRate[column] = 1;
                rateColumns.push_back(column);
            };
            // A rate that started above the stretch counts from its top.
            double rowsApplied = fromRow;
            std::size_t nextRate = 0;
            std::size_t next = 0, nextSlant = 0;
            double rightRun = std::accumulate(rightSlope.begin(), rightSlope.begin() + fromRow, 0.0);
            for (int j = fromRow; j < toRow; ++j) {
                rightRun += rightSlope[static_cast<std::size_t>(j)];
                slopeAt[static_cast<std::size_t>(columns - 1)] += rightRun;
                while (next < edges.size() && edges[next].firstRow <= j) active.push_back(&edges[next++]);
                std::erase_if(active, [j](const CoverEdge* edge) { return edge->endRow <= j; });
                const double rowTop = top + j, rowBottom = rowTop + 1.0;
                for (const CoverEdge* edge : active) {
                    const double from = std::max(edge->upper.y(), rowTop), to = std::min(edge->lower.y(), rowBottom);
                    if (!(to > from)) continue;
                    const double run = edge->run;
                    const double x0 = edge->upper.x() + run * (from - edge->upper.y());
                    const double x1 = edge->upper.x() + run * (to - edge->upper.y());
                    const double dy = edge->sign * (to - from);
                    const double low = std::min(x0, x1), high = std::max(x0, x1);
                    // Columns at or right of `high` get the whole integral of x dy,
                    // those left of `low` X dy.
                    const auto [leftEnd, firstRight] = columnsOf(low, high);
                    if (firstRight < columns) constantAt[firstRight] += dy * (x0 + x1) / 2.0;
                    if (leftEnd >= 0) slopeAt[leftEnd] += dy;
                    // A column X in between gets dy (X - (X - low)^2 / 2 (high - low)),
                    // the piece's dy / 2 (high - low) being the edge's bend.
                    const double bend = edge->bend;
                    for (int i = std::max(leftEnd + 1, 0); i < firstRight; ++i) {
                        const double X = left + i, past = X - low;
                        between[i] += dy * X - bend * past * past;
                    }
                }
                // The same for the aslant edges over whole rows, with nothing to
                // cut at the row's top and bottom.
                // A piece with `run` across has fewer than |run| + 1 columns
                // between its ends, at most |run| rounded up; a row passes that
                // many of each edge, adding nothing past the last, so the loop
                // does not guess how many each has. Where |run| is near a whole
                // number nearly every row has the same count: there the loop
                // goes as far as the edge's own (the last group).
                for (; nextSlant < slants.size() && slants[nextSlant].firstRow <= j; ++nextSlant) {
                    const double run = std::abs(slants[nextSlant].run), most = std::ceil(run);
                    const std::size_t last = s.m.slanted.size() - 1;
                    const std::size_t bin = most - run < 0.1 || most - run > 0.9
                                                ? last
                                                : std::min(static_cast<std::size_t>(most) - 1, last);
                    s.m.slanted[bin].push_back(slants[nextSlant]);
                }
                const double row = j;
                // Most: the columns to pass between an edge's ends, 0 for as many
                // as it has.
                const auto sweep = [&]<int Most>(std::vector<SlantEdge>& slanted, std::integral_constant<int, Most>) {
                    double* const slopes = slopeAt.data();
                    double* const constants = constantAt.data();
                    double* const inBetween = between.data();
                    const int columnCount = columns;
                    const double leftX = left;
                    for (std::size_t k = 0; k < slanted.size();) {
                        // A copy: the writes to the sums below cannot then change it.
                        const SlantEdge edge = slanted[k];
                        if (edge.endRow <= j) {
                            slanted[k] = slanted.back();
                            slanted.pop_back();
                            continue;
                        }
                        ++k;
                        const double x0 = edge.base + edge.run * row;
                        // The least and the most x of the row's piece, without a
                        // choice (the edges of either way mix in a row).
                        const double across = std::abs(edge.run);
                        const double low = x0 + (edge.run - across) / 2.0, high = x0 + (edge.run + across) / 2.0;
                        const double sign = std::copysign(1.0, edge.bend);
                        // As columnsOf, unclamped: the piece lies between the
                        // first and the last column (to a rounding), and the
                        // columns found are kept to the row all the same.
                        const int firstRight = std::clamp(wholeShift - static_cast<int>(shift - high), 0, columnCount);
                        const int leftEnd = std::min(static_cast<int>(low + 2.0) - 2, firstRight - 1);
                        if (firstRight < columnCount) constants[firstRight] += sign * (x0 + (leftX + edge.run / 2.0));
                        if (leftEnd >= 0) slopes[leftEnd] += sign;
                        const int first = std::max(leftEnd + 1, 0);
                        if constexpr (Most == 0) {
                            for (int i = first; i < firstRight; ++i) {
                                const double X = leftX + i, past = i - low;
                                inBetween[i] += sign * X - edge.bend * past * past;
                            }
                        } else {
                            for (int n = 0; n < Most; ++n) {
                                const int i = first + n;
                                const double X = leftX + i, past = i - low;
                                // (Multiplied, not chosen: a choice would be a guess again.)
                                const double inside = std::clamp(static_cast<double>(firstRight - i), 0.0, 1.0);
                                inBetween[i] += inside * (sign * X - edge.bend * past * past);
                            }
                        }
                    }
                };
                std::array<std::vector<SlantEdge>, 8>& bins = s.m.slanted;
                sweep(bins[0], std::integral_constant<int, 1>());
                sweep(bins[1], std::integral_constant<int, 2>());
                sweep(bins[2], std::integral_constant<int, 3>());
                sweep(bins[3], std::integral_constant<int, 4>());
                for (std::size_t bin = 4; bin < bins.size(); ++bin) sweep(bins[bin], std::integral_constant<int, 0>());
                // (The stretch's last row is made all the same: the stretch below starts from it.)
                if (upperOf[static_cast<std::size_t>(j) + 1] < 0 && lowerOf[static_cast<std::size_t>(j) + 1] < 0 &&
                    j + 1 != toRow)
                    continue;
                // The rates so far: what a rate from row r adds up to this one is
                // rate * (rows so far - r), put in as rate * (rows applied - r)
                // when it starts and rate * the rows since at each kept row.
                const double rowsSoFar = j + 1.0;
                for (; nextRate < rates.size() && rates[nextRate].row <= j + 1; ++nextRate) {
                    const Rate& rate = rates[nextRate];
                    const double before = rowsApplied - std::max<double>(rate.row, fromRow);
                    if (rate.at.leftEnd >= 0) {
                        noteRate(rate.at.leftEnd);
                        slopePerRow[rate.at.leftEnd] += rate.slope;
                        slopeAt[rate.at.leftEnd] += rate.slope * before;
                    }
                    if (rate.at.firstRight < columns) {
                        noteRate(rate.at.firstRight);
                        constantPerRow[rate.at.firstRight] += rate.constant;
                        constantAt[rate.at.firstRight] += rate.constant * before;
                    }
                }
                const double since = rowsSoFar - rowsApplied;
                for (const int column : rateColumns) {
                    slopeAt[column] += since * slopePerRow[column];
                    constantAt[column] += since * constantPerRow[column];
                }
                rowsApplied = rowsSoFar;
                // The slope of a column is that of all columns less that of those
                // left of it, its constant that of the columns up to it: running
                // sums, made in four blocks side by side that do not wait for each
                // other, each from the sums of the blocks after or before it.
                const double* slopes = slopeAt.data();
                const double* constants = constantAt.data();
                const double* inBetween = between.data();
                double* made = corners.data();
                const int L = blockLength;
                double slope0 = 0.0, slope1 = 0.0, slope2 = 0.0, slope3 = 0.0;
                double constant0 = 0.0, constant1 = 0.0, constant2 = 0.0, constant3 = 0.0;
                for (int t = 0; t < L; ++t) {
                    slope0 += slopes[t];
                    slope1 += slopes[L + t];
                    slope2 += slopes[2 * L + t];
                    slope3 += slopes[3 * L + t];
                    constant0 += constants[t];
                    constant1 += constants[L + t];
                    constant2 += constants[2 * L + t];
                }
                slope2 += slope3;
                slope1 += slope2;
                slope0 += slope1;
                constant3 = constant0 + constant1 + constant2;
                constant2 = constant0 + constant1;
                constant1 = constant0;
                constant0 = 0.0;
                double at0 = left, at1 = left + L, at2 = left + 2.0 * L, at3 = left + 3.0 * L;
                for (int t = 0; t < L; ++t) {
                    constant0 += constants[t];
                    constant1 += constants[L + t];
                    constant2 += constants[2 * L + t];
                    constant3 += constants[3 * L + t];
                    made[t] = slope0 * at0 + (constant0 + inBetween[t]);
                    made[L + t] = slope1 * at1 + (constant1 + inBetween[L + t]);
                    made[2 * L + t] = slope2 * at2 + (constant2 + inBetween[2 * L + t]);
                    made[3 * L + t] = slope3 * at3 + (constant3 + inBetween[3 * L + t]);
                    slope0 -= slopes[t];
                    slope1 -= slopes[L + t];
                    slope2 -= slopes[2 * L + t];
                    slope3 -= slopes[3 * L + t];
                    at0 += 1.0;
                    at1 += 1.0;
                    at2 += 1.0;
                    at3 += 1.0;
                }
                keep(s, j + 1, tops);
            }
        };
        // Beside a long route sweeping the edges is most of the work: then the
        // rows go in stretches side by side, split where each has about as
        // much of it.
        std::size_t work = edges.size();
        for (const SlantEdge& slant : slants) work += static_cast<std::size_t>(slant.endRow - slant.firstRow);
        const int processors = usableProcessors();
        const int count =
            work >= memory.sideBySideWork ? std::min(std::clamp(processors, 2, MaxStretches), lastKept / 2) : 1;
        // Stretch k makes the rows after bounds[k] up to bounds[k + 1].
        std::vector<int> bounds{0};
        if (count > 1) {
            std::vector<long long> starting(static_cast<std::size_t>(rows) + 1, 0);
            const auto countCrossing = [&starting](const auto& items) {
                for (const auto& item : items) {
                    ++starting[static_cast<std::size_t>(item.firstRow)];
                    --starting[static_cast<std::size_t>(item.endRow)];
                }
            };
            countCrossing(edges);
            countCrossing(slants);
            // A row costs its edges and the making of its corners.
            const long long rowCost = columns / 8;
            std::vector<long long> costs(static_cast<std::size_t>(lastKept));
            long long crossing = 0, total = 0;
            for (int j = 0; j < lastKept; ++j) {
                crossing += starting[static_cast<std::size_t>(j)];
                costs[static_cast<std::size_t>(j)] = crossing + rowCost;
                total += crossing + rowCost;
            }
            long long sofar = 0;
            int row = 0;
            for (int k = 1; k < count; ++k) {
                while (row < lastKept && sofar * count < total * k) sofar += costs[static_cast<std::size_t>(row++)];
                bounds.push_back(std::clamp(row, bounds.back() + 1, lastKept - (count - k)));
            }
        }
        bounds.push_back(lastKept);
        if (memory.stretches.size() < static_cast<std::size_t>(count))
            memory.stretches.resize(static_cast<std::size_t>(count));
        std::deque<Sweep> sweeps;
        for (int k = 0; k < count; ++k)
            sweeps.emplace_back(memory.stretches[static_cast<std::size_t>(k)], padded, columns, inFlight * placesInRow);
        // The places of stretch k whose tops an earlier stretch has, once
        // those are swept: a stretch's corners start from nothing, what lies
        // above them being the last rows of corners of the stretches before it
        // added up.
        std::deque<std::latch> swept;
        for (int k = 0; k < count; ++k) swept.emplace_back(1);
        const auto settleStraddling = [&](int k) {
            for (int m = 0; m < k; ++m) swept[static_cast<std::size_t>(m)].wait();
            // What the stretches above add across each place, on the first
            // row of each stretch up to this one.
            std::vector<std::vector<double>> acrossAbove(static_cast<std::size_t>(k) + 1);
            std::vector<double> above(static_cast<std::size_t>(padded), 0.0), place(placesInRow);
            acrossAbove[0].assign(placesInRow, 0.0);
            for (int m = 1; m <= k; ++m) {
                const std::vector<double>& last = sweeps[m - 1].corners;
                for (std::size_t c = 0; c < above.size(); ++c) above[c] += last[c];
                sumsAcross(above, acrossAbove[static_cast<std::size_t>(m)]);
            }
            Sweep& s = sweeps[k];
            const std::vector<double>& mine = acrossAbove[static_cast<std::size_t>(k)];
            for (std::size_t r = 0; r < s.m.straddling.size(); ++r) {
                const std::uint32_t row = s.m.straddling[r];
                // The stretch the top lies in (a stretch's last row is its own).
                const int topRow = rowValues[row] - top;
                int m = 0;
                while (m + 1 < k && bounds[static_cast<std::size_t>(m) + 1] < topRow) ++m;
                const std::vector<double>& theirs = acrossAbove[static_cast<std::size_t>(m)];
                const double* own = s.m.straddlingSums.data() + r * placesInRow;
                for (std::size_t p = 0; p < placesInRow; ++p) place[p] = (mine[p] - theirs[p]) + own[p];
                settle(s.straddled, row, place.data(), sweeps[m].m.pending.data() + row % inFlight * placesInRow);
            }
        };
        const auto sweepStretch = [&](int k) {
            sweepRows(sweeps[k], bounds[static_cast<std::size_t>(k)], bounds[static_cast<std::size_t>(k) + 1],
                      k == 0 ? -1 : bounds[static_cast<std::size_t>(k)]);
            swept[static_cast<std::size_t>(k)].count_down();
            settleStraddling(k);
        };
        keep(sweeps[0], 0, -1);
        {
            std::vector<char> started(static_cast<std::size_t>(count), 0);
            std::vector<std::jthread> workers;
            if (processors > 1)
                for (int k = 1; k < count; ++k) try {
                        workers.emplace_back(sweepStretch, k);
                        started[static_cast<std::size_t>(k)] = 1;
                    } catch (const std::system_error&) {
                        // No thread to be had: swept here after the first.
                    }
            sweepStretch(0);
            for (int k = 1; k < count; ++k)
                if (!started[static_cast<std::size_t>(k)]) sweepStretch(k);
        }
        // By row: each stretch's rows follow the stretch before, and the
        // places whose tops lie above a stretch come first in it.
        kept_.clear();
        for (Sweep& s : sweeps) {
            kept_.insert(kept_.end(), s.straddled.places.begin(), s.straddled.places.end());
            kept_.insert(kept_.end(), s.own.places.begin(), s.own.places.end());
            leastSum = std::min({leastSum, s.own.leastSum, s.straddled.leastSum});
        }
        const double loses = losingSum();
        std::erase_if(kept_, [loses](const Place& place) { return place.area - Slack >= loses; });
    }

    // The least sum of any place.
    double least() const { return leastSum; }
    // A sum from this on rounds, with the bands' areas summed exactly, above
    // the least place's.
    double losingSum() const { return losingFor(leastSum); }
    // The places whose sums do not show them losing to the least, by row then
    // column.
    const std::vector<Place>& places() const { return kept_; }

private:
    int left, top, columns;
    double leastSum = std::numeric_limits<double>::infinity();
    std::vector<Place>& kept_;

    // At most so many stretches of rows are swept side by side.
    static constexpr int MaxStretches = 4;
    // A sum from this on rounds above a least sum of `least`.
    static double losingFor(double least) { return static_cast<double>(std::llround(least + Slack)) + 0.5; }
};

// A band farther than this from a place has none of its area in it: the cut
// of areaInside leaves nothing, whatever its rounding.
constexpr double FarApart = 2.0;

// One coordinate of the candidate places: its value and the index it was first
// made at, which orders the places on a tie.
struct Candidate {
    int value;
    std::size_t rank;
};

// The distinct values within [low, high], in increasing order, each with the
// rank of its first occurrence.
std::vector<Candidate> candidatesBetween(const std::vector<int>& values, int low, int high) {
    std::vector<Candidate> kept;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] >= low && values[i] <= high) kept.push_back({values[i], i});
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.value < b.value; });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const Candidate& a, const Candidate& b) { return a.value == b.value; }),
               kept.end());
    return kept;
}

// How good a place is: what it covers of the bands (the summed area rounded),
// of the other windows, how far its centre lies from the nearest band, and
// where it came in the order of the candidates.
struct PlaceScore {
    long long onBands;
    long long onWindows;
    double clearance;
    std::pair<std::size_t, std::size_t> rank;  // row, then column
};

bool isBetter(const PlaceScore& a, const PlaceScore& b) {
    if (a.onBands != b.onBands) return a.onBands < b.onBands;
    if (a.onWindows != b.onWindows) return a.onWindows < b.onWindows;
    if (a.clearance > b.clearance) return true;
    if (a.clearance < b.clearance) return false;
    return a.rank < b.rank;
}

} // namespace

// Every candidate place scored against every band costs the cube of the legs
// of a long route. Each distinct place is tried once instead, row by row from
// left to right, against only the bands near its row; a place is dropped as
// soon as one band shows that it loses to the best so far, and its neighbours
// with it as far as that band keeps them losing (a band's area in a place
// shrinks by at most its height in the row for each pixel the place moves, the
// distance of the centre from a band by at most a pixel). With many bands the
// table of their summed area settles most places at once. Whatever decides
// the choice is computed as a full search computes it (areas summed in the
// bands' order, ties to the earlier candidate), so the choice is the same.
PlaceSearch::PlaceSearch(std::size_t sideBySideWork) : memory(std::make_unique<Memory>()) {
    memory->sideBySideWork = sideBySideWork;
}
PlaceSearch::~PlaceSearch() = default;
PlaceSearch::PlaceSearch(PlaceSearch&&) noexcept = default;
PlaceSearch& PlaceSearch::operator=(PlaceSearch&&) noexcept = default;

QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others) {
    return PlaceSearch().clearPlace(size, area, keepClear, others);
}

QRect PlaceSearch::clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear,
                              const std::vector<QRect>& others) {
    const int width = size.width(), height = size.height();
    if (width > area.width() || height > area.height()) return QRect(area.topLeft(), size);
    const int left = area.left(), top = area.top();
    const int right = area.left() + area.width() - width, bottom = area.top() + area.height() - height;
    std::vector<int> xs = {left, right}, ys = {top, bottom};
    for (const QRect& other : others) {
        xs.push_back(other.left() + other.width());
        xs.push_back(other.left() - width);
        ys.push_back(other.top() + other.height());
        ys.push_back(other.top() - height);
    }
    std::vector<BandShape> bands;
    bands.reserve(keepClear.size());
    for (const ClearBand& band : keepClear) {
        const BandShape& shape = bands.emplace_back(shapeOf(band));
        // A band may reach far off the chart (a long leg at a large scale).
        const auto inX = [&area](double x) { return std::clamp(x, area.left() - 1.0, area.right() + 1.0); };
        const auto inY = [&area](double y) { return std::clamp(y, area.top() - 1.0, area.bottom() + 1.0); };
        xs.push_back(static_cast<int>(std::ceil(inX(shape.maxX))));
        xs.push_back(static_cast<int>(std::floor(inX(shape.minX))) - width);
        ys.push_back(static_cast<int>(std::ceil(inY(shape.maxY))));
        ys.push_back(static_cast<int>(std::floor(inY(shape.minY))) - height);
    }
    // A band across the chart leaves free places that no edge above leads to.
    constexpr int GridSteps = 8;
    for (int step = 1; step < GridSteps; ++step) {
        xs.push_back(left + (right - left) * step / GridSteps);
        ys.push_back(top + (bottom - top) * step / GridSteps);
    }
    const std::vector<Candidate> columns = candidatesBetween(xs, left, right);
    const std::vector<Candidate> rowsByValue = candidatesBetween(ys, top, bottom);
    std::vector<Candidate> rows = rowsByValue;
    // The rows in the order they were made: the corners first, which often win
    // and then cut the search short.
    std::sort(rows.begin(), rows.end(), [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });

    // Many bands meeting the area: the table's sums drop the places that lose
    // to the least any place covers, and the best so far, before any clipping.
    constexpr std::size_t ManyBands = 32;
    std::optional<CoverTable> cover;
    double coverLoses = std::numeric_limits<double>::infinity();
    const auto meetsArea = [&area](const BandShape& band) {
        return band.maxX >= area.left() - FarApart && band.minX <= area.left() + area.width() + FarApart &&
               band.maxY >= area.top() - FarApart && band.minY <= area.top() + area.height() + FarApart;
    };
    // The places of each row (by value) that are tried: with the table those
    // it leaves, else all.
    std::vector<std::size_t> placesFrom;
    std::vector<CoverTable::Place> allColumns;
    if (static_cast<std::size_t>(std::count_if(bands.begin(), bands.end(), meetsArea)) > ManyBands) {
        std::vector<int> rowValues, columnValues;
        for (const Candidate& row : rowsByValue) rowValues.push_back(row.value);
        for (const Candidate& column : columns) columnValues.push_back(column.value);
        cover.emplace(bands, area, rowValues, columnValues, size, *memory);
        // The best place's rounded area is at most that of the least.
        coverLoses = cover->losingSum();
        placesFrom.assign(rowsByValue.size() + 1, 0);
        for (const CoverTable::Place& place : cover->places()) ++placesFrom[place.row + 1];
        std::partial_sum(placesFrom.begin(), placesFrom.end(), placesFrom.begin());
    } else {
        for (std::size_t k = 0; k < columns.size(); ++k) allColumns.push_back({0, static_cast<std::uint32_t>(k), 0.0});
    }

    // Rounding aside: a place is dropped on a band's evidence only when that
    // holds with room to spare.
    constexpr double AreaSlack = 1.0, DistanceSlack = 1e-6;
    std::optional<QRect> best;
    PlaceScore bestScore{};
    // The bands that last showed a place losing, on its area and on its
    // clearance: the same band mostly shows the next place losing too.
    std::size_t lastCovering = 0, lastNearest = 0;
    // The bands near the row of places being tried, made when first asked
    // for: beside a long route most rows are settled without them.
    std::vector<std::size_t> rowBands;
    const std::vector<std::size_t> noBands;
    int rowBandsOf = 0;
    bool rowBandsMade = false;
    const auto bandsOfRow = [&]() -> const std::vector<std::size_t>& {
        if (rowBandsMade) return rowBands;
        rowBands.clear();
        const int y = rowBandsOf;
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (bands[i].maxY >= y - FarApart && bands[i].minY <= y + height + FarApart) rowBands.push_back(i);
        rowBandsMade = true;
        return rowBands;
    };
    // How far the place's centre lies from the nearest band (from the area's
    // centre when there is none); none when `againstTheBest` and it lies
    // nearer than the best's: it then loses.
    const auto clearanceOf = [&](const QRect& place, const QPointF& centre, bool againstTheBest) -> std::optional<double> {
        double clearance = keepClear.empty() ? std::sqrt(centreDistanceSq(place, QRectF(area).center()))
                                             : std::numeric_limits<double>::infinity();
        bool nearer = false;
        std::size_t nearest = lastNearest;
        // The band that was nearest last time first, then those of the row
        // round the centre (a place often has its centre on a band), then
        // all; the minimum does not depend on the order.
        bool settled = false;
        const auto measure = [&](std::size_t i) {
            // Squares settle most bands: one plainly farther than the
            // nearest so far is not measured to the last bit.
            const auto [beyond, aside] = offsetsFrom(bands[i], centre);
            const double reach = clearance * (1.0 + 1e-9) + DistanceSlack;
            if (beyond * beyond + aside * aside > reach * reach) return;
            // (Inside, as the centres of most places on a long route are.)
            const double distance = beyond == 0.0 && aside == 0.0 ? 0.0 : std::hypot(beyond, aside);
            if (distance < clearance) {
                clearance = distance;
                nearest = i;
            }
            if (againstTheBest && clearance < bestScore.clearance) nearer = true;
            // No band can come nearer than inside.
            settled = nearer || clearance <= 0.0;
        };
        if (!keepClear.empty()) measure(lastNearest);
        // Then its neighbours on the route, which lie next to it on the chart.
        for (std::size_t step = 1; step <= 8 && !settled; ++step) {
            if (lastNearest >= step) measure(lastNearest - step);
            if (!settled && lastNearest + step < bands.size()) measure(lastNearest + step);
        }
        if (settled) {
            lastNearest = nearest;
            return nearer ? std::nullopt : std::optional<double>(clearance);
        }
        const std::vector<std::size_t>& near = bandsOfRow();
        // From the last nearest on: the legs next to it on the route lie
        // next to it on the chart, and the centre, a pixel on, mostly in
        // one of them.
        const std::size_t from = static_cast<std::size_t>(
            std::lower_bound(near.begin(), near.end(), lastNearest) - near.begin());
        for (std::size_t n = 0; n < near.size() && !settled; ++n) {
            const std::size_t k = from + n < near.size() ? from + n : from + n - near.size();
            const BandShape& band = bands[near[k]];
            if (band.minX <= centre.x() && centre.x() <= band.maxX && band.minY <= centre.y() &&
                centre.y() <= band.maxY)
                measure(near[k]);
        }
        // A band lies no nearer than the rectangle round it: one farther
        // than the nearest so far is passed by without measuring.
        for (std::size_t i = 0; i < bands.size() && !settled; ++i) {
            const BandShape& band = bands[i];
            const double outX = std::max({0.0, band.minX - centre.x(), centre.x() - band.maxX});
            const double outY = std::max({0.0, band.minY - centre.y(), centre.y() - band.maxY});
            const double bound = clearance + DistanceSlack;
            if (outX > bound || outY > bound || outX * outX + outY * outY > bound * bound) continue;
            measure(i);
        }
        lastNearest = nearest;
        if (nearer) return std::nullopt;
        return clearance;
    };
    for (const Candidate& row : rows) {
        const int y = row.value;
        std::span<const CoverTable::Place> tries(allColumns);
        if (cover) {
            const auto byValue = static_cast<std::size_t>(
                std::lower_bound(rowsByValue.begin(), rowsByValue.end(), y,
                                 [](const Candidate& a, int value) { return a.value < value; }) -
                rowsByValue.begin());
            tries = std::span(cover->places()).subspan(placesFrom[byValue], placesFrom[byValue + 1] - placesFrom[byValue]);
        }
        if (tries.empty()) continue;
        rowBandsOf = y;
        rowBandsMade = false;
        for (std::size_t next = 0; next < tries.size();) {
            const std::size_t column = tries[next].column;
            const int x = columns[column].value;
            const QRect place(x, y, width, height);
            const QRectF placeF(place);
            const QPointF centre = placeF.center();
            const double approximate = tries[next].area;
            ++next;
            // Skips the places after this one to the right while they lose as
            // long as `losing` says so of their distance from this one.
            const auto skipWhile = [&](const auto& losing) {
                while (next < tries.size() && losing(static_cast<double>(columns[tries[next].column].value - x))) ++next;
            };
            // The rounded area on the bands, when the table's sum settles it.
            std::optional<long long> knownOnBands;
            if (cover) {
                const double losing = best ? std::min(coverLoses, bestScore.onBands + 0.5) : coverLoses;
                if (approximate - CoverTable::Slack >= losing) continue;
                const double whole = std::round(approximate);
                if (std::abs(approximate - whole) < 0.5 - CoverTable::Slack) knownOnBands = std::llround(whole);
                // Its area rounds to the best's at the least: when it would
                // lose even so, on the windows, the clearance or its order,
                // clipping the bands to it cannot change that. (Many places
                // beside a long route cover as much as the best to a pixel.)
                if (!knownOnBands && best && std::llround(approximate - CoverTable::Slack) >= bestScore.onBands) {
                    long long onWindows = 0;
                    for (const QRect& other : others) onWindows += overlapArea(place, other);
                    if (onWindows > bestScore.onWindows) continue;
                    if (onWindows == bestScore.onWindows) {
                        const std::optional<double> clearance = clearanceOf(place, centre, true);
                        if (!clearance) continue;
                        const PlaceScore tie{bestScore.onBands, onWindows, *clearance, {row.rank, columns[column].rank}};
                        if (!isBetter(tie, bestScore)) continue;
                    }
                }
            }
            const bool bestIsClear = best && bestScore.onBands == 0 && bestScore.onWindows == 0;
            if (bestIsClear && !bands.empty()) {
                const double distance = distanceFrom(bands[lastNearest], centre);
                const auto nearer = [&](double shift) {
                    return distance + shift + DistanceSlack < bestScore.clearance;
                };
                if (nearer(0.0)) {
                    skipWhile(nearer);
                    continue;
                }
            }
            // A sum of areas reaching this rounds above the best's.
            const double losingArea = static_cast<double>(bestScore.onBands) + 0.5;
            // A band loses at most this much of its area in the row's places for
            // each pixel they move sideways.
            const auto shrinkOf = [&](const BandShape& band) {
                return std::max(0.0, std::min(band.maxY, y + static_cast<double>(height)) - std::max(band.minY, double(y)));
            };
            if (best && !bands.empty() && !cover) {
                const double covered = areaInside(bands[lastCovering].corners, placeF);
                if (covered >= losingArea) {
                    const double shrink = shrinkOf(bands[lastCovering]);
                    skipWhile([&](double shift) { return covered - shrink * shift - AreaSlack >= losingArea; });
                    continue;
                }
            }
            double onBands = 0.0, largest = -1.0, shrink = 0.0;
            std::size_t largestBand = 0;
            bool loses = false;
            const std::vector<std::size_t>& near = knownOnBands ? noBands : bandsOfRow();
            for (std::size_t k = 0; k < near.size(); ++k) {
                const std::size_t i = near[k];
                const BandShape& band = bands[i];
                if (band.maxX < x - FarApart || band.minX > x + width + FarApart) continue;
                if (plainlyApart(band, placeF, FarApart)) continue;
                const double covered = areaInside(band.corners, placeF);
                onBands += covered;
                if (covered > 0.0) shrink += shrinkOf(band);
                if (covered > largest) {
                    largest = covered;
                    largestBand = i;
                }
                if (best && std::llround(onBands) > bestScore.onBands) {
                    loses = true;
                    break;
                }
            }
            if (loses) {
                lastCovering = largestBand;
                skipWhile([&](double shift) { return onBands - shrink * shift - AreaSlack >= losingArea; });
                continue;
            }
            long long onWindows = 0;
            for (const QRect& other : others) onWindows += overlapArea(place, other);
            const long long roundedBands = knownOnBands ? *knownOnBands : std::llround(onBands);
            if (best && (roundedBands > bestScore.onBands ||
                         (roundedBands == bestScore.onBands && onWindows > bestScore.onWindows)))
                continue;
            const bool onlyClearanceDecides =
                best && roundedBands == bestScore.onBands && onWindows == bestScore.onWindows;
            const std::optional<double> clearance = clearanceOf(place, centre, onlyClearanceDecides);
            if (!clearance) continue;
            const PlaceScore score{roundedBands, onWindows, *clearance, {row.rank, columns[column].rank}};
            if (!best || isBetter(score, bestScore)) {
                best = place;
                bestScore = score;
            }
        }
    }
    return best.value_or(QRect(area.topLeft(), size));
}

std::optional<QMargins> reportedFrame(const QWindow& window) {
    const QMargins frame = window.frameMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

const PlacementGuide* setPlacementGuide(const PlacementGuide* guide) {
    const PlacementGuide* previous = g_guide;
    g_guide = guide;
    return previous;
}

bool placeInChart(QWidget* window) {
    if (!window || !window->isWindow()) return false;
    const std::optional<QRect> area = g_guide ? g_guide->chartArea() : std::nullopt;
    if (!area || area->isEmpty()) {
        window->setProperty(WaitsForTheChart, true);
        return false;
    }
    window->setProperty(WaitsForTheChart, QVariant());
    std::vector<QRect> others;
    const QWidget* main = applicationMainWindow();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top != main && top->isVisible() && isOwnedWindow(top))
            others.push_back(outerRectangle(top, knownFrame(top).value_or(QMargins())));
    const std::optional<QMargins> frame = knownFrame(window);
    const QSize outer = window->size().grownBy(frame ? *frame : expectedFrame(window));
    const QRect place = g_guide->placeSearch().clearPlace(outer, *area, g_guide->keepClear(), others);
    placeByTheProgram(window, PlacedBy::InChart, place, !frame);
    return true;
}

void keepAgainstChartEdges(QWidget* window) {
    if (!window || !window->isWindow()) return;
    rememberPlacement(window, PlacedBy::AgainstChartEdges, outerRectangle(window), !knownFrame(window));
}

void placeAgainstChartEdges(QWidget* window, const QPoint& outerTopLeft) {
    if (!window || !window->isWindow()) return;
    const std::optional<QMargins> frame = knownFrame(window);
    placeByTheProgram(window, PlacedBy::AgainstChartEdges,
                      QRect(outerTopLeft, window->size().grownBy(frame.value_or(QMargins()))), !frame);
}

void keepInsideWorkArea(QWidget* window) {
    if (!window || !window->isWindow()) return;
    rememberPlacement(window, PlacedBy::Elsewhere, outerRectangle(window), !knownFrame(window));
}

void placeWindowsWaitingForTheChart() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->property(WaitsForTheChart).toBool() && top->isVisible()) placeInChart(top);
}

void installOwnedWindowRules() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) return;
    application->installEventFilter(new OwnedWindowRules(application));
}

} // namespace zelvo::platform
