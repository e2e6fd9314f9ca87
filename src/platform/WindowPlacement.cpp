#include "platform/WindowPlacement.h"

#include "platform/OwnerWindow.h"
#include "platform/X11WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelvo::platform {

namespace {

const PlacementGuide* g_guide = nullptr;
// Set on a window that opened before there was a chart to open in.
constexpr char WaitsForTheChart[] = "zelvo_waitsForTheChart";

std::optional<QMargins> knownFrame(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return QMargins();
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isVisible()) return std::nullopt;
    // What the manager says of the frame it holds the window in, before what
    // Qt works out from the frame window: that can reach past what shows of
    // the frame (mutter's invisible borders), and a place kept through a
    // change of manager stood ten pixels off under mutter.
    if (const std::optional<QMargins> extents = x11FrameExtents(*handle); extents && !extents->isNull())
        return extents;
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
    // Another window manager is to frame the window (it takes the desktop, or
    // the window is mapped anew for it): the frame known so far is no guide
    // until that manager reports its own, and until the change is over the
    // window keeps the place it had against the chart's edges then (the outer
    // rectangle and the chart above), wherever the chart goes meanwhile (a
    // manager that gives the desktop up may restore the main window to its
    // normal size for a moment), rather than being placed anew.
    bool reframed = false;
    // The corners (outer and client) the program has asked the window system
    // for since: while a window manager takes a window up it reports places the
    // program asked for before, and these are no move of anybody else's.
    QVariantList asked;
};

constexpr char ProgramPlaceProperty[] = "zelvo_programPlace";

std::optional<ProgramPlace> programPlaceOf(const QWidget* window) {
    const QVariantList fields = window->property(ProgramPlaceProperty).toList();
    if (fields.size() != 6) return std::nullopt;
    return ProgramPlace{static_cast<PlacedBy>(fields[0].toInt()), fields[1].toRect(), fields[2].toRect(),
                        fields[3].toBool(), fields[4].toBool(), fields[5].toList()};
}

void forgetProgramPlace(QWidget* window) { window->setProperty(ProgramPlaceProperty, QVariant()); }

void rememberProgramPlace(QWidget* window, const ProgramPlace& place) {
    window->setProperty(ProgramPlaceProperty, QVariantList{static_cast<int>(place.by), place.outer, place.chart,
                                                           place.frameGuessed, place.reframed, place.asked});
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

// The corners (outer and client) the program has lately asked the window
// system to put the window at, whichever part of the program asked (the
// placement, the window's own code, the showing). A window manager answers
// the asks in turn, and until it has answered the last one the window is
// reported at places asked for before it, on a loaded desktop well after a
// newer place was asked for: such a report is no move of anybody else's.
constexpr char LatelyAskedProperty[] = "zelvo_latelyAsked";
constexpr qsizetype LatelyAskedKept = 16;

void noteAskedPlace(QWidget* window) {
    QVariantList asked = window->property(LatelyAskedProperty).toList();
    asked.append(outerRectangle(window).topLeft());
    asked.append(window->geometry().topLeft());
    while (asked.size() > LatelyAskedKept) asked.removeFirst();
    window->setProperty(LatelyAskedProperty, asked);
}

bool standsWhereLatelyAsked(const QWidget* window) {
    const QVariantList asked = window->property(LatelyAskedProperty).toList();
    const QPoint outer = outerRectangle(window).topLeft(), client = window->geometry().topLeft();
    return std::any_of(asked.begin(), asked.end(), [&](const QVariant& corner) {
        return corner.toPoint() == outer || corner.toPoint() == client;
    });
}

// Set on a window while the placement itself moves it.
constexpr char BeingPlacedProperty[] = "zelvo_beingPlaced";

// Asks the window system to put the window's outer corner at the point, noting
// the place as the program's before the move (the move's own events find it
// there), and then the corners the window stands at (the move may have gone by
// another idea of the frame than the one the corner was worked out with).
void askForPlace(QWidget* window, ProgramPlace place, const QPoint& topLeft) {
    const QMargins frame = knownFrame(window).value_or(QMargins());
    place.asked.append(topLeft);
    place.asked.append(topLeft + QPoint(frame.left(), frame.top()));
    rememberProgramPlace(window, place);
    window->setProperty(BeingPlacedProperty, true);
    moveOuterTo(window, topLeft);
    window->setProperty(BeingPlacedProperty, QVariant());
    if (std::optional<ProgramPlace> moved = programPlaceOf(window)) {
        moved->asked.append(outerRectangle(window).topLeft());
        moved->asked.append(window->geometry().topLeft());
        while (moved->asked.size() > 2 * LatelyAskedKept) moved->asked.removeFirst();
        rememberProgramPlace(window, *moved);
    }
    // A hidden window gets no move event for it.
    noteAskedPlace(window);
}

// Moves the window's outer corner to the point, which becomes its place.
void movePlaced(QWidget* window, ProgramPlace place, const QPoint& topLeft) {
    place.outer.moveTopLeft(topLeft);
    askForPlace(window, place, topLeft);
}

// Moves the window's outer corner to the point, through a change of manager:
// the place it keeps stays as it was.
void moveKeepingThePlace(QWidget* window, const ProgramPlace& place, const QPoint& topLeft) {
    askForPlace(window, place, topLeft);
}

// Whether the window stands at its place: its outer corner there, or its
// client's corner (a window manager may take the place asked for a window
// whose frame it has not made yet as the client's).
bool standsAtItsPlace(const QWidget* window, const ProgramPlace& place) {
    return outerRectangle(window).topLeft() == place.outer.topLeft() ||
           window->geometry().topLeft() == place.outer.topLeft();
}

// Whether the window stands at its place or another the program asked for since
// it gave the window that place.
bool standsWherePlaced(const QWidget* window, const ProgramPlace& place) {
    if (standsAtItsPlace(window, place)) return true;
    const QPoint outer = outerRectangle(window).topLeft(), client = window->geometry().topLeft();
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
    const ProgramPlace place{by, outer, chartRectangle().value_or(QRect()), frameGuessed, false,
                             QVariantList{outer.topLeft(), window->geometry().topLeft()}};
    rememberProgramPlace(window, place);
    if (!frameGuessed) keepPlaceInsideWorkArea(window, place, outerRectangle(window));
}

// Puts the window's outer corner where the program wants it; with the frame
// known already, the window lies inside the work area at once.
void placeByTheProgram(QWidget* window, PlacedBy by, const QRect& outer, bool frameGuessed) {
    movePlaced(window, ProgramPlace{by, outer, chartRectangle().value_or(QRect()), frameGuessed, false, {}},
               outer.topLeft());
    if (!frameGuessed)
        if (const std::optional<ProgramPlace> place = programPlaceOf(window))
            keepPlaceInsideWorkArea(window, *place, outerRectangle(window));
}

// The window's frame has become known: the place the program gave it with the
// frame it expected is put right, wherever the window manager put it meanwhile.
void placeWithTheKnownFrame(QWidget* window, ProgramPlace place, const QMargins& frame) {
    place.frameGuessed = false;
    QRect outer(place.outer.topLeft(), window->size().grownBy(frame));
    if (place.reframed) {
        // Another manager's frame: the place kept through the change, against
        // the chart where it stands now.
        if (place.by != PlacedBy::Elsewhere && !place.chart.isEmpty())
            outer = againstChartEdges(place.outer, outer.size(), place.chart, chartRectangle().value_or(place.chart));
        if (const std::optional<QRect> area = workAreaAround(outer); area && !area->contains(outer))
            outer.moveTopLeft(insideArea(outer, *area));
        moveKeepingThePlace(window, place, outer.topLeft());
        return;
    }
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

// The place a window placed in the chart had before the chart began to change,
// kept until the chart has been still a while (forgetPlacesBeforeTheChartChanged).
constexpr char PlaceBeforeTheChartChangedProperty[] = "zelvo_placeBeforeTheChartChanged";

// The chart has moved or changed its size: the windows the program placed in
// it or against its edges, and that nobody moved since, go with it. True: a
// window placed in the chart was placed anew, its place before kept.
bool followTheChart() {
    const std::optional<QRect> chart = chartRectangle();
    if (!chart || chart->isEmpty()) return false;
    bool placedAnew = false;
    // Those laid against the edges first: a window placed in the chart keeps
    // clear of them where they stand now.
    for (const PlacedBy by : {PlacedBy::AgainstChartEdges, PlacedBy::InChart})
        for (QWidget* top : QApplication::topLevelWidgets()) {
            std::optional<ProgramPlace> place = programPlaceOf(top);
            if (!place || place->by != by || !top->isVisible()) continue;
            if (place->reframed) {
                // Through a change of manager: against the chart from the place kept.
                const std::optional<QMargins> frame = place->frameGuessed ? std::nullopt : knownFrame(top);
                const QSize size = frame ? top->size().grownBy(*frame) : place->outer.size();
                moveKeepingThePlace(top, *place, againstChartEdges(place->outer, size, place->chart, *chart).topLeft());
                continue;
            }
            if (place->chart == *chart) continue;
            if (!place->frameGuessed && !standsWherePlaced(top, *place) && !standsWhereLatelyAsked(top)) {
                // Someone else has put it somewhere: that place holds.
                forgetProgramPlace(top);
                continue;
            }
            if (by == PlacedBy::InChart) {
                if (!top->property(PlaceBeforeTheChartChangedProperty).isValid())
                    top->setProperty(PlaceBeforeTheChartChangedProperty, QVariantList{place->outer, place->chart});
                placedAnew = true;
                placeInChart(top);
                continue;
            }
            const QRect moved = againstChartEdges(place->outer, place->outer.size(), place->chart, *chart);
            place->chart = *chart;
            movePlaced(top, *place, moved.topLeft());
        }
    return placedAnew;
}

// The chart has been still a while: its changes were no manager's giving the
// desktop up.
void forgetPlacesBeforeTheChartChanged() {
    for (QWidget* top : QApplication::topLevelWidgets())
        top->setProperty(PlaceBeforeTheChartChangedProperty, QVariant());
}

// Set on a window the window system reported at a place the program asked for
// before its last: a window manager answering an older ask after the newer one
// (metacity does, taking up a window the program moved as it started). Once
// the reports are over, the window is asked to its place again.
constexpr char ReportedAtAnOlderAskProperty[] = "zelvo_reportedAtAnOlderAsk";
// How often a window is asked to the same place again: a manager that keeps
// it elsewhere has its way.
constexpr char AskedAgainProperty[] = "zelvo_askedAgain";
constexpr int MostAsksAgain = 2;

// Frameless windows only (the panels): of a framed one the corners the program
// worked out with one idea of the frame can be reported by another, while the
// manager's report of the frame is still to come.
bool standsAtAnOlderAsk(const QWidget* window) {
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) return false;
    const std::optional<ProgramPlace> place = programPlaceOf(window);
    return place && !place->frameGuessed && !place->reframed && window->isVisible() &&
           !standsAtItsPlace(window, *place) && (standsWherePlaced(window, *place) || standsWhereLatelyAsked(window));
}

void askToPlacesAgain() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->property(ReportedAtAnOlderAskProperty).toBool()) continue;
        top->setProperty(ReportedAtAnOlderAskProperty, QVariant());
        if (!standsAtAnOlderAsk(top)) continue;
        const ProgramPlace place = *programPlaceOf(top);
        const QVariantList asked = top->property(AskedAgainProperty).toList();
        const int times = asked.size() == 2 && asked[0].toPoint() == place.outer.topLeft() ? asked[1].toInt() : 0;
        if (times >= MostAsksAgain) continue;
        top->setProperty(AskedAgainProperty, QVariantList{place.outer.topLeft(), times + 1});
        movePlaced(top, place, place.outer.topLeft());
    }
}

// The window's frame may be known now: a place the program gave it with the
// frame it expected is put right. reported: the window manager has just
// reported the window's frame (a frame left from the manager before counts
// only then).
void frameMayBeKnown(QWidget* window, bool reported) {
    if (const std::optional<ProgramPlace> place = programPlaceOf(window);
        place && place->frameGuessed && (reported || !place->reframed))
        if (const std::optional<QMargins> frame = knownFrame(window)) placeWithTheKnownFrame(window, *place, *frame);
}

// Another manager is to frame the window: a place the program gave it is put
// right with that manager's frame once it is reported.
void expectAnotherFrame(QWidget* window) {
    std::optional<ProgramPlace> place = programPlaceOf(window);
    // A window manager that gives the desktop up moves and resizes the main
    // window before it lets it go: a window placed anew in that chart keeps
    // the place it had before, through the change.
    const QVariantList before = window->property(PlaceBeforeTheChartChangedProperty).toList();
    window->setProperty(PlaceBeforeTheChartChangedProperty, QVariant());
    if (!place || window->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
    if (before.size() == 2 && !place->reframed) {
        place->outer = before[0].toRect();
        place->chart = before[1].toRect();
    }
    place->frameGuessed = true;
    place->reframed = true;
    rememberProgramPlace(window, *place);
}

// Whether the window waits for the frame of the manager that took the desktop.
bool awaitsAnotherFrame(const QWidget* window) {
    const std::optional<ProgramPlace> place = programPlaceOf(window);
    return place && place->reframed && place->frameGuessed && window->isVisible();
}

// The change of manager is over: the window's place is where it stands now,
// against the chart as it is now, and a window placed in the chart is placed
// anew again when the chart changes.
void changeOfFrameOver(QWidget* window) {
    std::optional<ProgramPlace> place = programPlaceOf(window);
    if (!place || !place->reframed) return;
    place->reframed = false;
    place->outer = outerRectangle(window);
    if (const std::optional<QRect> chart = chartRectangle()) place->chart = *chart;
    rememberProgramPlace(window, *place);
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
                  if (top->internalWinId() == framed) frameMayBeKnown(top, true);
          }),
          m_managerChanges([this] { managerChanged(); }, [this](WId window) { tookUp(window); },
                           [](WId window) { letGo(window); }) {
        m_settling.setSingleShot(true);
        m_settling.setInterval(SettlingTime);
        connect(&m_settling, &QTimer::timeout, this, [this] { followTheWindowManager(); });
        for (QTimer* quiet : {&m_chartStill, &m_reportsOver}) {
            quiet->setSingleShot(true);
            quiet->setInterval(SettlingTime);
        }
        connect(&m_chartStill, &QTimer::timeout, this, [] { forgetPlacesBeforeTheChartChanged(); });
        connect(&m_reportsOver, &QTimer::timeout, this, [] { askToPlacesAgain(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType() || (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type != QEvent::Show) {
            if (isChartOrItsFrame(widget)) {
                if (followTheChart() || m_chartStill.isActive()) m_chartStill.start();
            } else if (widget->isWindow()) {
                // The program itself has put the window somewhere else (its
                // layout, a stored place): that place holds. (A move the
                // window system reports may be an old one the manager had
                // still to answer, or the navigator's.)
                if (const std::optional<ProgramPlace> place = programPlaceOf(widget);
                    place && type == QEvent::Move && !event->spontaneous() && !place->frameGuessed &&
                    !place->reframed && !standsWherePlaced(widget, *place) &&
                    !widget->property(BeingPlacedProperty).toBool())
                    forgetProgramPlace(widget);
                if (type == QEvent::Move && !event->spontaneous()) noteAskedPlace(widget);
                if (type == QEvent::Move && event->spontaneous() && standsAtAnOlderAsk(widget)) {
                    widget->setProperty(ReportedAtAnOlderAskProperty, true);
                    m_reportsOver.start();
                }
                frameMayBeKnown(widget, false);
            }
            return false;
        }
        // Show reaches the widget before its window is mapped.
        if (!isOwnedWindow(widget)) return false;
        noteAskedPlace(widget);
        // Read at each window: the manager may have come up after the program,
        // or been replaced.
        setToolbar(widget, windowManagerIconifiesTheOwner(x11WindowManagerName()));
        if (!widget->testAttribute(Qt::WA_Moved)) placeInChart(widget);
        return false;
    }

private:
    // How long a manager that took the desktop takes up none of the
    // program's windows before it counts as done; how many times that long a
    // window it has not taken up yet is waited for.
    static constexpr int SettlingTime = 250;
    static constexpr int MostWaits = 20;

    void managerChanged() {
        m_takenUp.clear();
        m_waits = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) expectAnotherFrame(top);
        m_settling.start();
    }

    // A manager let the main window go, as one does that gives the desktop
    // up (before the next names itself): the chart moves with the frame gone,
    // and the windows placed against it keep their places there and wait for
    // the next manager's frames.
    static void letGo(WId window) {
        const QWidget* main = applicationMainWindow();
        if (!main || main->internalWinId() != window) return;
        for (QWidget* top : QApplication::topLevelWidgets()) expectAnotherFrame(top);
    }

    void tookUp(WId window) {
        m_takenUp.insert(window);
        if (m_settling.isActive()) m_settling.start();
    }

    // Another manager took the desktop and has taken the program's windows
    // up: the owned windows on the screen get the type its rule gives them. A
    // manager reads a window's type when it maps the window, so each whose
    // type changes is mapped anew, once; not a modal one, which hiding would
    // answer. Not before the manager has taken each of them up and gone
    // quiet: a window withdrawn and mapped again while the manager is still
    // taking up the windows it found can make the manager let go of it and
    // take it up again without end (metacity does, after a second
    // replacement), the window never shown and the screen black.
    void followTheWindowManager() {
        const std::string manager = x11WindowManagerName();
        // None names itself while one gives the desktop up to the next: the
        // next tells when it has taken the desktop.
        if (manager.empty()) return;
        const bool toolbars = windowManagerIconifiesTheOwner(manager);
        std::vector<QWidget*> due;
        bool waiting = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowModality() == Qt::NonModal && isOwnedWindow(top) &&
                isToolbar(top) != toolbars) {
                due.push_back(top);
                waiting = waiting || !m_takenUp.count(top->internalWinId());
            }
        // (A manager that leaves a window alone is not waited for without end.)
        if (waiting && ++m_waits < MostWaits) {
            m_settling.start();
            return;
        }
        if (!due.empty()) {
            for (QWidget* top : due) {
                expectAnotherFrame(top);
                top->hide();
                top->show();
            }
            m_waits = 0;
            m_settling.start();
            return;
        }
        // The change is over once the manager has told each window's frame.
        const QWidgetList tops = QApplication::topLevelWidgets();
        if (std::any_of(tops.begin(), tops.end(), awaitsAnotherFrame) && ++m_waits < MostWaits) {
            m_settling.start();
            return;
        }
        for (QWidget* top : tops) changeOfFrameOver(top);
    }

    // The program's windows the manager that runs has taken up since it took the desktop.
    std::set<WId> m_takenUp;
    int m_waits = 0;
    QTimer m_settling;
    // The chart has been still, the window system quiet about a window, that long.
    QTimer m_chartStill;
    QTimer m_reportsOver;
    FrameExtentsWatch m_frames;
    WindowManagerChangeWatch m_managerChanges;
};

} // namespace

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
