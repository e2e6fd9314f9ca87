#pragma once
// Where the program's windows open and stay: a window with no place of its own
// in the chart where clearPlace puts it, the windows laid out against the
// chart's edges with the chart, every window the program placed inside the
// work area once its frame is known.
#include "platform/ClearPlace.h"

#include <QMargins>

#include <optional>

class QWidget;
class QWindow;

namespace zelvo::platform {

// What the chart tells the placement: its screen rectangle and what to keep
// clear. The chart window registers itself while it exists.
class PlacementGuide {
public:
    virtual ~PlacementGuide() = default;
    virtual std::optional<QRect> chartArea() const = 0;
    virtual KeepClear keepClear() const = 0;
    // The search the windows placed in this chart share.
    PlaceSearch& placeSearch() const { return search; }

private:
    mutable PlaceSearch search;
};
// Returns the previous guide; null: none.
const PlacementGuide* setPlacementGuide(const PlacementGuide* guide);

// The frame the window system says the window manager has put round the
// window; none while it has not told. Until a manager has set a window's frame
// extents the frame is worked out from the window's parent, which a manager
// can first make a pixel small (kwin does): a frame that reaches into the
// window is none yet.
std::optional<QMargins> reportedFrame(const QWindow& window);

// Moves the top-level window to its clear place among the program's other shown
// windows (the main window aside). False, and the window stays where it is, when
// no chart is there to open in yet: the window then waits for the chart.
bool placeInChart(QWidget* window);
// Places the shown windows that opened while there was no chart to open in (at
// the start, before the chart window): the chart calls it once it is on the screen.
void placeWindowsWaitingForTheChart();

// The program has just laid the window out against the chart's edges (the
// first start's layout), not the navigator: until anyone else moves it, it keeps
// its distances to the chart's nearer edges when the chart moves or changes its
// size (as when a window manager frames the main window after the layout), and
// once its frame is known it stands with its frame where it was laid out and
// inside the work area.
void keepAgainstChartEdges(QWidget* window);
// Lays the window out against the chart's edges with its outer corner at the
// point, then keeps it there as keepAgainstChartEdges does. The frame is the
// reported one (reportedFrame): a widget moved by its own idea of its frame, the
// first one the window system worked out, can stand a frame away from the place.
void placeAgainstChartEdges(QWidget* window, const QPoint& outerTopLeft);
// The program has just put the window where it stands (centred, say), not the
// navigator: once its frame is known it lies inside the work area.
void keepInsideWorkArea(QWidget* window);

// The chart has taken a new size, and draws at it: the windows the program
// placed in it or against its edges go with it (a move of the chart alone the
// rules see themselves). A window placed in the chart keeps its place at a
// size of chart it had one at, else where it stood against the chart's nearer
// edges, while that place still suits it: it is placed anew where it would lie
// over the own ship, the water ahead, the next legs or another window, or
// reach out of the chart.
void followTheChart();

// The main window's place and size out of maximised where a window manager
// runs: a manager gives it back when the navigator un-maximises the window.
// The whole work area would put the manager's frame round it partly off the
// screen, the title bar above the top (nothing left to take it by): the window
// keeps a tenth of the work area free on each side, room for any manager's
// title bar and borders however it counts the place asked for.
QRect mainWindowNormalPlace(const QRect& workArea);

// For the whole run of the application: a window owned by another one (a
// panel, a list, a dialog, a question) stays owned as an ordinary transient
// window, which every window manager frames, lets close and keeps above its
// owner; under openbox, which iconifies the owner and every window it owns
// along with a minimised dialog or tool window, it is a toolbar too, which
// openbox does not minimise. When another manager takes the desktop, each
// owned window on the screen gets the type the new one's rule gives it. A
// window that opens without a place opens where placeInChart puts it; a window
// the program placed lies inside the work area (the screen less the desktop's
// bars) once its frame is known, and goes with the chart until somebody else
// moves it. A maximised main window is mapped anew with its normal place for a
// manager that comes where none ran (after the program, after a crash): a
// manager takes what it finds as the place to give back out of maximised, and
// finds the whole work area. The windows follow what the X server tells, as
// the desktop's record has it (DesktopWatch).
void installOwnedWindowRules();

} // namespace zelvo::platform
