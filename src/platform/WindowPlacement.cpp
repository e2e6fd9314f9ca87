#include "platform/WindowPlacement.h"

#include "platform/OwnerWindow.h"
#include "platform/X11WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::platform {

namespace {

const PlacementGuide* g_guide = nullptr;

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

bool isFrameless(const QWidget* window) { return window->windowFlags().testFlag(Qt::FramelessWindowHint); }

// The chart's rectangle on the screen: the guide's, else the main window's
// central widget (the chart window once it exists).
std::optional<QRect> chartRectangle() {
    if (const std::optional<QRect> area = g_guide ? g_guide->chartArea() : std::nullopt) return area;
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

// The part of the screen the desktop leaves to windows (the screen less its
// bars); where the chart reaches beyond it (a main window larger than the
// screen) the windows laid against the chart keep their places on it.
QRect workAreaAround(const QRect& outer) {
    QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : outer;
    const std::optional<QRect> chart = chartRectangle();
    return chart ? area.united(*chart) : area;
}

// The place nearest the rectangle that lies inside the area (its top-left
// corner when it is larger).
QRect insideArea(const QRect& outer, const QRect& area) {
    const int x = std::max(area.left(), std::min(outer.left(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.top() + area.height() - outer.height()));
    return QRect(QPoint(x, y), outer.size());
}

// --- whether a place still suits a window placed in the chart ----------------------------

// The band's rectangle cut to the rectangle's (Sutherland-Hodgman), and its area.
double bandAreaInside(const ClearBand& band, const QRectF& rect) {
    const QPointF d = band.to - band.from;
    const double length = std::hypot(d.x(), d.y());
    if (!std::isfinite(length) || !(band.halfWidth > 0.0)) return 0.0;
    const QPointF along = length > 0.0 ? d / length : QPointF(1.0, 0.0);
    const QPointF across(-along.y() * band.halfWidth, along.x() * band.halfWidth);
    const QPointF start = band.from - along * band.halfWidth, end = band.to + along * band.halfWidth;
    std::vector<QPointF> polygon = {start + across, end + across, end - across, start - across};
    // Each edge of the rectangle as: which coordinate, its value, and the side kept.
    const std::array<std::tuple<bool, double, bool>, 4> edges = {
        std::tuple{true, rect.left(), true}, std::tuple{true, rect.right(), false},
        std::tuple{false, rect.top(), true}, std::tuple{false, rect.bottom(), false}};
    for (const auto& [isX, value, above] : edges) {
        const auto inside = [&](const QPointF& p) { return ((isX ? p.x() : p.y()) >= value) == above; };
        const auto crossing = [&](const QPointF& a, const QPointF& b) {
            const double t = ((isX ? a.x() : a.y()) - value) / ((isX ? a.x() - b.x() : a.y() - b.y()));
            return a + (b - a) * t;
        };
        std::vector<QPointF> kept;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const QPointF& a = polygon[i];
            const QPointF& b = polygon[(i + 1) % polygon.size()];
            if (inside(a)) kept.push_back(a);
            if (inside(a) != inside(b)) kept.push_back(crossing(a, b));
        }
        polygon = std::move(kept);
        if (polygon.empty()) return 0.0;
    }
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2.0;
}

// How much of what a window keeps clear the place covers: the own ship's and
// the next legs' bands and the other windows (the rest of the route aside),
// counted together as the clear place counts them.
double watchedAreaCovered(const QRect& place, const KeepClear& keep, const std::vector<QRect>& others) {
    double covered = 0.0;
    for (const ClearBand& band : keep)
        if (band.kind != ClearBand::Route) covered += bandAreaInside(band, QRectF(place));
    for (const QRect& other : others) {
        const QRect shared = place.intersected(other);
        covered += static_cast<double>(shared.width()) * shared.height();
    }
    return covered;
}

// --- the manager's type of owned windows ---------------------------------------------------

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

bool keptAbove(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// --- the rules -------------------------------------------------------------------------

// The program's windows on the desktop, each by its record (PlacedWindow), and
// what follows from the records: a window goes to its place once its frame is
// known and with the chart, is kept above through each manager that takes it
// up, and takes the type the manager that runs gives owned windows.
class WindowKeeper : public QObject, public DesktopListener {
public:
    explicit WindowKeeper(QObject* application) : QObject(application), m_desktop(*DesktopWatch::instance()) {
        setObjectName(Name);
        m_overdue.setSingleShot(true);
        m_overdue.setInterval(SafetyNet);
        connect(&m_overdue, &QTimer::timeout, this, [this] { answersOverdue(); });
    }
    ~WindowKeeper() override {
        if (m_watching) m_desktop.stopListening(*this);
    }

    // The application's keeper, made on first use.
    static WindowKeeper* instance() {
        QCoreApplication* application = QCoreApplication::instance();
        if (!qobject_cast<QApplication*>(application)) return nullptr;
        QObject* named = application->findChild<QObject*>(Name, Qt::FindDirectChildrenOnly);
        if (auto* keeper = dynamic_cast<WindowKeeper*>(named)) return keeper;
        return new WindowKeeper(application);
    }

    // From now on the keeper follows the windows' events and the desktop's record.
    void watch() {
        if (m_watching) return;
        m_watching = true;
        m_desktop.listen(*this);
        m_normalPlaceOwed = !desktop().managerRuns();
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool watching() const { return m_watching; }

    // --- the program places a window

    bool placeInChart(QWidget* window) {
        PlacedWindow& state = stateOf(window);
        const std::optional<QRect> area = g_guide ? g_guide->chartArea() : std::nullopt;
        state.waitsForTheChart = !area || area->isEmpty();
        if (state.waitsForTheChart) return false;
        const QRect outer = clearPlace(window, window->size().grownBy(frameOf(window)), *area, {});
        state.place(Placed::InChart, outer, *area);
        putAtItsPlace(window, {});
        return true;
    }

    void place(QWidget* window, Placed how, const std::optional<QPoint>& outerTopLeft) {
        QRect outer = window->geometry().marginsAdded(frameOf(window));
        if (outerTopLeft) outer.moveTopLeft(*outerTopLeft);
        stateOf(window).place(how, outer, chartRectangle().value_or(QRect()));
        putAtItsPlace(window, {});
    }

    // The chart has taken its size (what it shows is laid out for it): the
    // windows follow it.
    void chartTookItsSize() {
        m_desktop.catchUp();
        const QWidget* main = applicationMainWindow();
        m_chartSize = {chartRectangle().value_or(QRect()).size(), main ? main->size() : QSize()};
        followTheChart();
        managerChangeOver();
    }
    // Whether the chart stands at the size it took last: the main window, whose
    // new size reaches the chart later, has kept its size too.
    bool chartKeepsItsSize() const {
        const QWidget* main = applicationMainWindow();
        const std::optional<QRect> chart = chartRectangle();
        return chart && main && std::pair(chart->size(), main->size()) == m_chartSize;
    }

    void placeWindowsWaitingForTheChart() {
        for (QWidget* window : shownWindows())
            if (stateOf(window).waitsForTheChart) placeInChart(window);
    }

    // The chart moved or took a new size: the windows placed against it go with it.
    void followTheChart() {
        std::vector<QWidget*> following;
        for (const Placed by : {Placed::AgainstChartEdges, Placed::InChart})
            for (QWidget* window : shownWindows())
                if (stateOf(window).placed == by) following.push_back(window);
        // Each is judged against the others where they go with the chart, not
        // where they stood at its size before.
        const QRect chart = chartRectangle().value_or(QRect());
        std::map<QWidget*, QRect> goingTo;
        for (QWidget* window : following)
            goingTo[window] = stateOf(window).target(chart, window->size().grownBy(frameOf(window))).outer;
        for (QWidget* window : following) {
            putAtItsPlace(window, goingTo);
            goingTo[window] = stateOf(window).outer;
        }
        // The main window's place is where it stood as its windows went along,
        // still to come while a manager takes it up.
        if (QWidget* main = applicationMainWindow(); main && m_watching)
            m_desktop.tellThePlace(x11WindowOf(*main), main->geometry(), !chartSettled());
    }

    // --- what the desktop's record tells

    void desktopChanged(const DesktopRecord::Change& change) override {
        using Change = DesktopRecord::Change;
        switch (change.what) {
        case Change::Turn: anotherManager(desktop().managerRuns()); break;
        case Change::Leaving:
            // The chart the manager leaving leaves behind is no chart to place
            // the windows in anew: they keep their places against its edges.
            managersChange();
            m_managerLeaving = true;
            break;
        case Change::Named: managerNamed(); break;
        case Change::SomebodyElses:
            // Where somebody else moved a window the program placed, it stays.
            // (The main window's place is told as its windows go along with it.)
            if (PlacedWindow* state = desktop().window(change.window);
                state && state->placed != Placed::None && !m_managerChanging) {
                state->placed = Placed::None;
                if (QWidget* window = windowOf(change.window)) tellThePlace(window);
            }
            break;
        case Change::TakenUp:
        case Change::FrameChanged:
        case Change::Answered:
        case Change::LetGo: {
            // Acted on once Qt has taken in what came with it.
            QMetaObject::invokeMethod(this, [this, change] { act(change); }, Qt::QueuedConnection);
            break;
        }
        default: break;
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::PlatformSurface && watched->isWindowType() &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            // Qt made a window's native window anew: its record goes over to it.
            for (const auto& [widget, id] : std::map<QWidget*, XId>(m_ids))
                if (widget->windowHandle() == watched) stateOf(widget);
            return false;
        }
        if (!watched->isWidgetType() || (type != QEvent::Show && type != QEvent::Move)) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Show) {
            // Show reaches the widget before its window is mapped.
            if (!isOwnedWindow(widget) && widget != applicationMainWindow()) return false;
            stateOf(widget);
            if (widget == applicationMainWindow()) return false;
            // Read at each window: the manager may have come up after the
            // program, or been replaced.
            setToolbar(widget, windowManagerIconifiesTheOwner(desktop().managerName()));
            if (!widget->testAttribute(Qt::WA_Moved)) placeInChart(widget);
            return false;
        }
        if (isChartOrItsFrame(widget)) {
            // The chart tells its new sizes itself, once it has taken them;
            // the main window's own asks are no move of the chart until answered.
            // A move of the chart at the size it has taken: the windows go along.
            if (type == QEvent::Move && chartKeepsItsSize()) {
                m_desktop.catchUp();
                followTheChart();
            }
            return false;
        }
        // Another part of the program put the window somewhere else (its
        // layout, a stored place): that place holds. (The placement's own
        // move of a hidden window is told when it shows.)
        if (type == QEvent::Move && widget->isWindow() && isOwnedWindow(widget) && !event->spontaneous() &&
            widget != m_placing) {
            PlacedWindow& state = stateOf(widget);
            // Qt asked the manager for the place: its answer is to come, also
            // where the manager has yet to take the window up (it then moves it
            // there once it holds it, or takes it up there).
            if (widget->isVisible() && managerRuns()) {
                state.asked(widget->geometry(), std::nullopt);
                if (!m_overdue.isActive()) m_overdue.start();
            }
            if (state.placed != Placed::None && state.sentTo != widget->geometry().topLeft() &&
                widget->geometry().marginsAdded(frameOf(widget)).topLeft() != state.outer.topLeft())
                state.placed = Placed::None;
            tellThePlace(widget);
        }
        return false;
    }

private:
    static constexpr char Name[] = "zelvo-window-keeper";
    // How long the window system may keep the program waiting for what it
    // asked (an answer to a move, a manager's taking up of the windows, a
    // withdrawal) before the program goes on without it.
    static constexpr int SafetyNet = 5000;

    DesktopRecord& desktop() { return m_desktop.record(); }
    bool managerRuns() { return m_watching && desktop().managerRuns(); }

    PlacedWindow& stateOf(QWidget* window) {
        const XId id = x11WindowOf(*window);
        const auto known = m_ids.find(window);
        if (known == m_ids.end()) {
            connect(window, &QObject::destroyed, this, [this, window] {
                desktop().forget(m_ids[window]);
                m_ids.erase(window);
            });
        } else if (known->second != id) {
            // Qt made the window's native window anew (its flags changed).
            const PlacedWindow before = *desktop().window(known->second);
            desktop().forget(known->second);
            m_desktop.follow(id, isFrameless(window)).takeTheProgramsPart(before);
        }
        m_ids[window] = id;
        return m_desktop.follow(id, isFrameless(window));
    }

    // The program's shown windows with a record: the main window and the owned ones.
    std::vector<QWidget*> shownWindows() {
        std::vector<QWidget*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && m_ids.count(top) && (isOwnedWindow(top) || top == applicationMainWindow()))
                shown.push_back(top);
        return shown;
    }

    QWidget* windowOf(XId id) {
        for (const auto& [widget, known] : m_ids)
            if (known == id) return widget;
        return nullptr;
    }

    // Another manager takes the desktop, or none holds it: until it has taken
    // up every window of the program's on the screen, the windows keep their
    // places against the chart's edges, wherever the chart goes meanwhile (a
    // manager that gives the desktop up may restore the main window to its
    // normal size for a moment), rather than being placed anew.
    void anotherManager(bool runs) {
        managersChange();
        m_managerLeaving = false;
        m_normalPlaceOwed = m_normalPlaceOwed || !runs;
        QMetaObject::invokeMethod(this, [this] { act({DesktopRecord::Change::Turn, 0}); }, Qt::QueuedConnection);
    }

    // A window manager reads a window's type when it maps the window: each
    // owned window whose type its rule changes is mapped anew, once the
    // manager has taken up every window of the program's on the screen (a
    // window withdrawn while the manager still takes up the windows it found
    // can make it let go of it and take it up again without end: metacity
    // does), and once the manager has let it go (a window mapped again before
    // its withdrawal is over can be lost); not a modal one, which hiding would
    // answer.
    void managerNamed() {
        const bool toolbars = windowManagerIconifiesTheOwner(desktop().managerName());
        bool any = false;
        for (QWidget* top : shownWindows())
            if (top->windowModality() == Qt::NonModal && isOwnedWindow(top) && isToolbar(top) != toolbars) {
                stateOf(top).remap = PlacedWindow::Remap::ToBeMappedAnew;
                any = true;
            }
        if (any) awaitTheWindowSystem(m_remapSince);
        QMetaObject::invokeMethod(this, [this] { act({DesktopRecord::Change::Named, 0}); }, Qt::QueuedConnection);
    }

    // The frame round the window: the one its manager told, else the one a
    // manager will put round it: that of another of the program's windows,
    // these being decorated alike.
    std::optional<QMargins> knownFrame(QWidget* window) {
        if (m_watching) {
            if (!desktop().managerRuns() || isFrameless(window)) return QMargins();
            const PlacedWindow& state = stateOf(window);
            if (state.takeUp != TakeUp::TakenUp) return std::nullopt;
            return state.margins(desktop().extentsListed());
        }
        if (isFrameless(window)) return QMargins();
        // Not watching the window system (no X): the frame Qt works out.
        const QWindow* handle = window->windowHandle();
        return handle && handle->isVisible() ? reportedFrame(*handle) : std::nullopt;
    }
    QMargins frameOf(QWidget* window) {
        if (const std::optional<QMargins> frame = knownFrame(window)) return *frame;
        const QWidget* main = applicationMainWindow();
        for (QWidget* other : shownWindows())
            if (other != window && other != main && !isFrameless(other))
                if (const std::optional<QMargins> frame = knownFrame(other); frame && !frame->isNull()) return *frame;
        // Else the frame Qt reports on the main window, or on a window shown
        // without one (a chart window alone).
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top == main || (!main && top != window && top->isVisible()))
                if (const QWindow* handle = top->windowHandle())
                    if (const std::optional<QMargins> frame = reportedFrame(*handle)) return *frame;
        return QMargins();
    }

    // The program's other windows on the screen, where they stand, or where
    // the program puts them though the window system may not have them there yet.
    std::vector<QRect> othersBeside(QWidget* window, const std::map<QWidget*, QRect>& goingTo) {
        std::vector<QRect> others;
        const QWidget* main = applicationMainWindow();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window && top != main && top->isVisible() && isOwnedWindow(top)) {
                const QRect outer = top->geometry().marginsAdded(frameOf(top));
                const auto going = goingTo.find(top);
                const PlacedWindow& state = stateOf(top);
                others.push_back(going != goingTo.end()          ? going->second
                                 : state.placed != Placed::None ? QRect(state.outer.topLeft(), outer.size())
                                                                : outer);
            }
        return others;
    }

    QRect clearPlace(QWidget* window, const QSize& outer, const QRect& area, const std::map<QWidget*, QRect>& goingTo) {
        return g_guide->placeSearch().clearPlace(outer, area, g_guide->keepClear(), othersBeside(window, goingTo));
    }

    // The place in the chart the window goes to: the one it had, while that
    // still suits it; else the clear place, where that is better.
    QRect judgedInChart(QWidget* window, const QRect& place, const std::map<QWidget*, QRect>& goingTo) {
        const std::optional<QRect> area = g_guide ? g_guide->chartArea() : std::nullopt;
        if (!area || area->isEmpty()) return place;
        const KeepClear keep = g_guide->keepClear();
        const std::vector<QRect> others = othersBeside(window, goingTo);
        const bool inside = area->contains(place);
        const double covered = watchedAreaCovered(place, keep, others);
        if (inside && covered == 0.0) return place;
        const QRect clear = g_guide->placeSearch().clearPlace(place.size(), *area, keep, others);
        return !inside || watchedAreaCovered(clear, keep, others) < covered ? clear : place;
    }

    // Puts the window at its place against the chart as it is now, once its
    // frame is known (or before the window is mapped, with the frame expected).
    void putAtItsPlace(QWidget* window, const std::map<QWidget*, QRect>& goingTo) {
        PlacedWindow& state = stateOf(window);
        const std::optional<QMargins> known = knownFrame(window);
        // A window on the screen waits for its manager to take it up, and for
        // the chart to stand where a manager that takes the desktop over puts
        // it; one withdrawn to be mapped anew is mapped where it stood.
        if ((window->isVisible() && (!known || !chartSettled())) || state.remap == PlacedWindow::Remap::Withdrawn) {
            tellThePlace(window, true);
            return;
        }
        const QMargins frame = known.value_or(frameOf(window));
        const QRect chart = chartRectangle().value_or(state.chart);
        const QSize size = window->size().grownBy(frame);
        const PlacedWindow::Target target = state.target(chart, size);
        QRect outer = target.outer;
        if (state.placed == Placed::InChart && !m_managerChanging &&
            (target.candidate || chart.size() != state.chart.size() || size != state.outer.size()))
            outer = judgedInChart(window, outer, goingTo);
        if (known) outer = insideArea(outer, workAreaAround(outer));
        state.moveTo(outer, chart);
        // One ask at a time: a manager answers them in turn, and an answer to
        // an older one come after a newer ask would tell nothing.
        state.putWhenAnswered = state.ask.has_value();
        if (!state.putWhenAnswered) sendThePlace(window, frame);
        tellThePlace(window);
    }

    // Tells on the window where the program wants its client now, and whether
    // that is still to come (an ask unanswered, or a place it cannot yet give):
    // whoever watches the program's windows knows by it when they stand where
    // it put them. A window it holds no place of tells none.
    void tellThePlace(QWidget* window, bool stillToCome = false) {
        const PlacedWindow& state = stateOf(window);
        if (state.placed == Placed::None) {
            m_desktop.tellThePlace(state.client, std::nullopt, false);
            return;
        }
        const QMargins frame = frameOf(window);
        m_desktop.tellThePlace(state.client,
                               QRect(state.outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()),
                               stillToCome || state.ask.has_value() || state.putWhenAnswered);
    }

    // Asks for the window's place: of the manager that holds it on the
    // screen, else of Qt, which maps it there.
    void sendThePlace(QWidget* window, const QMargins& frame) {
        PlacedWindow& state = stateOf(window);
        const QRect client(state.outer.topLeft() + QPoint(frame.left(), frame.top()), window->size());
        state.sentTo = client.topLeft();
        // Placed, as Qt's own moves mark it: a dialog shown again is not centred anew.
        window->setAttribute(Qt::WA_Moved);
        if (window->isVisible() && managerRuns()) {
            if (state.onScreen.topLeft() != client.topLeft()) {
                m_desktop.askPlace(state.client, client);
                if (!m_overdue.isActive()) m_overdue.start();
            }
            if (!state.ask || m_desktop.onX()) return;
        }
        if (window->geometry().topLeft() == client.topLeft()) return;
        m_placing = window;
        window->setGeometry(client);
        m_placing = nullptr;
    }

    // The manager answered the ask, wherever it put the window, or told nothing
    // in time: a newer place waited for the answer; else, unless one was
    // asked since, the window goes on from where it stands.
    void goOnFromTheAnswer(QWidget* window, PlacedWindow& state, bool standsThere) {
        const QMargins frame = frameOf(window);
        if (std::exchange(state.putWhenAnswered, false) && state.placed != Placed::None)
            sendThePlace(window, frame);
        else if (standsThere && !state.ask && state.placed != Placed::None)
            state.answeredAt(QRect(state.onScreen.topLeft() - QPoint(frame.left(), frame.top()),
                                   window->size().grownBy(frame)));
        tellThePlace(window);
    }

    // Does what the record's news calls for.
    void act(const DesktopRecord::Change& change) {
        QWidget* main = applicationMainWindow();
        QWidget* window = change.window ? windowOf(change.window) : nullptr;
        PlacedWindow* state = change.window ? desktop().window(change.window) : nullptr;
        if (window && state && change.what != DesktopRecord::Change::LetGo) {
            if (window == main) {
                // (Its moves the chart tells as Qt takes them in.)
                if (change.what == DesktopRecord::Change::TakenUp) giveTheNormalPlace(main);
                if (change.what == DesktopRecord::Change::TakenUp || change.what == DesktopRecord::Change::FrameChanged)
                    followTheChart();
            } else if (change.what == DesktopRecord::Change::Answered && state->placed != Placed::None) {
                // Not where one giving the desktop up leaves it.
                goOnFromTheAnswer(window, *state, !m_managerChanging);
            } else if (window->isVisible()) {
                // Another manager need not keep above what the one before kept.
                if (change.what == DesktopRecord::Change::TakenUp && keptAbove(window)) askToKeepAbove(state->client);
                if (state->placed != Placed::None) putAtItsPlace(window, {});
            }
            if (state->ask && !m_overdue.isActive()) m_overdue.start();
        }
        mapAnew(false);
        managerChangeOver();
    }

    // The new manager has taken up every window, and the chart has taken the
    // size it gives it: from now on a window whose place no longer suits the
    // chart is placed anew.
    void managerChangeOver() {
        const auto over = [this] {
            return m_managerChanging && !m_managerLeaving && chartKeepsItsSize() && everyShownWindowTakenUp();
        };
        // Once each window taken up has been put at its place.
        if (over()) QMetaObject::invokeMethod(this, [this, over] {
            if (!over()) return;
            m_managerChanging = false;
            for (const auto& [widget, id] : m_ids) stateOf(widget).managerChangeOver();
        }, Qt::QueuedConnection);
    }
    // Managers change: each window keeps the place it had until the change is over.
    void managersChange() {
        m_managerChanging = true;
        for (const auto& [widget, id] : m_ids) stateOf(widget).holdThroughManagerChange();
    }

    // A manager that takes up the main window maximised where none ran finds
    // it as large as the work area, and would give that back out of maximised:
    // the main window's normal place is told it.
    void giveTheNormalPlace(QWidget* main) {
        const QScreen* screen = main->screen();
        if (!m_normalPlaceOwed || !managerRuns() || !screen || !main->isVisible() || !main->isMaximized()) return;
        m_normalPlaceOwed = false;
        askToRestoreTo(x11WindowOf(*main), mainWindowNormalPlace(screen->availableGeometry()));
    }

    // Starts the safety net for what the program now awaits since then.
    void awaitTheWindowSystem(std::chrono::steady_clock::time_point& since) {
        since = std::chrono::steady_clock::now();
        if (!m_overdue.isActive()) m_overdue.start();
    }

    // Whether the chart stands where the manager puts it: no manager that
    // runs is taking the main window up or has let it go.
    bool chartSettled() {
        QWidget* main = applicationMainWindow();
        return !main || !managerRuns() || stateOf(main).takeUp == TakeUp::TakenUp;
    }

    // Every window shown taken up, none hidden to be mapped anew.
    bool everyShownWindowTakenUp() {
        return std::all_of(m_ids.begin(), m_ids.end(), [&](const auto& known) {
            const PlacedWindow& state = stateOf(known.first);
            return state.remap == PlacedWindow::Remap::No &&
                   (!known.first->isVisible() || state.takeUp == TakeUp::TakenUp);
        });
    }

    // Withdraws the windows whose type is to change once the manager has
    // taken up every one, and maps each again once its withdrawal is over.
    void mapAnew(bool overdue) {
        bool toWithdraw = false, withdrawn = false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            PlacedWindow* state = m_ids.count(top) ? &stateOf(top) : nullptr;
            if (!state) continue;
            if (state->remap == PlacedWindow::Remap::Withdrawn && (overdue || state->takeUp == TakeUp::None)) {
                state->remap = PlacedWindow::Remap::No;
                // Mapped anew as it stood: the keys stay where the navigator types.
                const bool activating = !top->testAttribute(Qt::WA_ShowWithoutActivating);
                top->setAttribute(Qt::WA_ShowWithoutActivating);
                // The move Qt tells as it shows the window again is where the
                // window stood while withdrawn (a manager letting it go may
                // put it back where it found it): no place of anybody's.
                m_placing = top;
                top->show();
                m_placing = nullptr;
                top->setAttribute(Qt::WA_ShowWithoutActivating, !activating);
            }
            toWithdraw = toWithdraw || state->remap == PlacedWindow::Remap::ToBeMappedAnew;
        }
        if (!toWithdraw || !(overdue || everyShownWindowTakenUpButTheRemapped())) return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            PlacedWindow* state = m_ids.count(top) ? &stateOf(top) : nullptr;
            if (!state || state->remap != PlacedWindow::Remap::ToBeMappedAnew) continue;
            state->remap = top->isVisible() ? PlacedWindow::Remap::Withdrawn : PlacedWindow::Remap::No;
            if (!top->isVisible()) continue;
            withdrawn = true;
            top->hide();
        }
        if (withdrawn) awaitTheWindowSystem(m_remapSince);
    }
    bool everyShownWindowTakenUpButTheRemapped() {
        const std::vector<QWidget*> shown = shownWindows();
        return std::all_of(shown.begin(), shown.end(),
                           [&](QWidget* top) { return stateOf(top).takeUp == TakeUp::TakenUp; });
    }

    // The window system has kept the program waiting too long: it goes on
    // without the answers.
    void answersOverdue() {
        const auto now = std::chrono::steady_clock::now();
        const auto overdue = [&](std::chrono::steady_clock::time_point since) {
            const bool late = now - since >= std::chrono::milliseconds(SafetyNet);
            if (!late) m_overdue.start();
            return late;
        };
        for (QWidget* window : shownWindows()) {
            PlacedWindow& state = stateOf(window);
            if (!state.ask || !overdue(state.ask->at)) continue;
            // The manager grants nothing or tells nothing of it (one that takes
            // the client's place asked for its frame's leaves the window
            // where it stands).
            state.ask.reset();
            goOnFromTheAnswer(window, state, true);
        }
        const auto remapping = [&] {
            const std::vector<QWidget*> shown = shownWindows();
            return std::any_of(shown.begin(), shown.end(), [&](QWidget* top) {
                return stateOf(top).remap != PlacedWindow::Remap::No;
            });
        };
        if (remapping() && overdue(m_remapSince)) mapAnew(true);
    }

    DesktopWatch& m_desktop;
    // The native window of each of the program's windows with a record.
    std::map<QWidget*, XId> m_ids;
    bool m_watching = false;
    // The size the chart has taken last, and the main window's then: until
    // the chart has taken a new one, where the own ship lies follows from it.
    std::pair<QSize, QSize> m_chartSize;
    bool m_managerChanging = false, m_managerLeaving = false;
    // No manager has given the main window its normal place since none ran.
    bool m_normalPlaceOwed = false;
    // The window the placement itself moves.
    QWidget* m_placing = nullptr;
    // The one timer: a safety net; since when the mapping anew awaits the manager.
    QTimer m_overdue;
    std::chrono::steady_clock::time_point m_remapSince;
};

} // namespace

QRect mainWindowNormalPlace(const QRect& workArea) {
    const int marginX = workArea.width() / 10, marginY = workArea.height() / 10;
    return workArea.adjusted(marginX, marginY, -marginX, -marginY);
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
    WindowKeeper* keeper = WindowKeeper::instance();
    return keeper && window && window->isWindow() && keeper->placeInChart(window);
}

void keepAgainstChartEdges(QWidget* window) {
    if (WindowKeeper* keeper = WindowKeeper::instance(); keeper && window && window->isWindow())
        keeper->place(window, Placed::AgainstChartEdges, std::nullopt);
}

void placeAgainstChartEdges(QWidget* window, const QPoint& outerTopLeft) {
    if (WindowKeeper* keeper = WindowKeeper::instance(); keeper && window && window->isWindow())
        keeper->place(window, Placed::AgainstChartEdges, outerTopLeft);
}

void keepInsideWorkArea(QWidget* window) {
    if (WindowKeeper* keeper = WindowKeeper::instance(); keeper && window && window->isWindow())
        keeper->place(window, Placed::Elsewhere, std::nullopt);
}

void placeWindowsWaitingForTheChart() {
    if (WindowKeeper* keeper = WindowKeeper::instance()) keeper->placeWindowsWaitingForTheChart();
}

void followTheChart() {
    if (WindowKeeper* keeper = WindowKeeper::instance(); keeper && keeper->watching()) keeper->chartTookItsSize();
}

void installOwnedWindowRules() {
    if (WindowKeeper* keeper = WindowKeeper::instance()) keeper->watch();
}

} // namespace zelvo::platform
