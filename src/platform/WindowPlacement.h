#pragma once
// Where a window opens that has no place of its own (nothing stored, nobody
// moved it): inside the chart, clear of the own ship, of the water it sails into
// and of the route still to sail, then of the program's other windows, so that
// an alarm, a list or a question never hides the ship it is about, nor what
// comes at it, nor each other. Rectangles are outer window rectangles in screen
// pixels.
#include <QMargins>
#include <QPointF>
#include <QRect>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class QWindow;

namespace zelvo::platform {

// A stretch of the chart a window keeps clear of, in screen pixels: the
// rectangle that runs along the segment from `from` to `to` and reaches
// halfWidth to either side of it and past either end (a square round a point
// when both ends are one).
struct ClearBand {
    QPointF from;
    QPointF to;
    double halfWidth = 0.0;
};
// What the navigator watches on the chart: the own ship, the water ahead of it,
// the legs of the route still to sail.
using KeepClear = std::vector<ClearBand>;

// The rule. Of the window's places inside the area (its corners first, then
// beside each other window, beside each band and on an even grid) the one
// that covers least of the keep-clear bands (the area of each band covered,
// summed), then least of the other windows, then whose centre lies farthest
// from the nearest band (from the area's centre when there is none), the
// earlier one on a tie. A window larger than the area is put at the area's top
// left.
QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others);

// clearPlace with its working memory kept from one search to the next: with a
// long route that is megabytes, which the system would hand out afresh, page
// by page, at every window.
class PlaceSearch {
public:
    // Beside a long route most of the search is a sweep down the chart's rows,
    // which goes in stretches side by side, on threads of their own, from so
    // many edge rows on.
    static constexpr std::size_t SideBySideWork = 65536;

    explicit PlaceSearch(std::size_t sideBySideWork = SideBySideWork);
    ~PlaceSearch();
    PlaceSearch(PlaceSearch&&) noexcept;
    PlaceSearch& operator=(PlaceSearch&&) noexcept;

    QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear,
                     const std::vector<QRect>& others);

    struct Memory;

private:
    std::unique_ptr<Memory> memory;
};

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

// For the whole run of the application: a window owned by another one (a
// panel, a list, a dialog, a question) stays owned as an ordinary transient
// window, which every window manager frames, lets close and keeps above its
// owner; under openbox, which iconifies the owner and every window it owns
// along with a minimised dialog or tool window, it is a toolbar too, which
// openbox does not minimise. When another manager takes the desktop, each
// owned window on the screen gets the type the new one's rule gives it. A
// window that opens without a place opens where placeInChart puts it; a window
// the program placed lies inside the work area (the screen less the desktop's
// bars) once its frame is known.
void installOwnedWindowRules();

} // namespace zelvo::platform
