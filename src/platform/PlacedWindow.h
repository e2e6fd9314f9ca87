#pragma once
// What the program knows of one of its top-level windows on the desktop, as
// a window manager keeps one record per client: the facts the X server told
// of it (its frame, whether a manager has taken it up, where it stands, its
// place in the stacking) and the program's own part (its ask in flight, the
// place it chose, the chart it chose it in).
//
// Taking up. A manager takes a window up from its first act on it (putting it
// into a frame, or writing its WM_STATE) until it has written WM_STATE, mapped
// the window and, where it put it into a frame, told it where it stands (a
// ConfigureNotify of the client, which every manager sends as it frames a
// window): where it puts the window meanwhile is its own placing, however far
// from where the program mapped it (i3 puts a frame's corner where the
// client's was).
//
// Reports. Once taken up, a ConfigureNotify of the client, or of its frame,
// that puts the window elsewhere than it stood is a report of a move. With an
// ask of the program's in flight (the program's configure request, by its
// sequence number), the first move the X server told after it had the ask is
// the manager's answer, wherever it puts the window (a manager keeps a window
// off its panel, sway centres it): the window goes on from there. An earlier
// one cannot be told from the answer to an ask made before, and neither can a
// move of a window that does not show (the manager hides it or lets it go): it
// is nobody's. With no ask in flight, a move is somebody else's: the
// navigator's drag, a pager's move, a key binding's. A manager that turns the
// ask down leaves the window where it stood: the ask stays in flight, and a
// move that comes next is taken as the manager's.
#include <QMargins>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo::platform {

using XId = std::uint32_t;

enum class TakeUp { None, TakingUp, TakenUp };
enum class Placed { None, InChart, AgainstChartEdges, Elsewhere };
// What a report told of the window.
enum class Report { Nothing, ManagersPlacing, Answer, CannotTell, SomebodyElses };

// The rectangle of that size that keeps, to the new chart, the distances the
// old one had to the nearer of the old chart's edges on each axis.
QRect againstChartEdges(const QRect& old, const QSize& size, const QRect& oldChart, const QRect& chart);
// How far the frame's outer rectangle reaches beyond the client's on each
// side; nothing on a side where it does not.
QMargins frameAround(const QRect& frameOuter, const QRect& client);

// The program's part of a window's record: where it placed the window, and
// what goes over to the window Qt makes anew in its place.
struct ProgramsPart {
    Placed placed = Placed::None;
    QRect outer, chart;  // the outer rectangle it gives the window now, and the chart then
    bool waitsForTheChart = false;
    bool aboveTheProgramsWindows = false;  // asked above the program's other windows whenever one comes over it

protected:
    QRect laidOut, laidOutChart;
    std::optional<std::pair<QRect, QRect>> held;  // the outer place and the chart then
    // In the chart: the place (from the chart's top left) it had at each size of the chart lately.
    std::vector<std::pair<QSize, QRect>> placeAtSize;
};

struct PlacedWindow : ProgramsPart {
    // --- the X server's facts
    XId client = 0;
    // The root's child that holds the client: the manager's frame, or the client itself.
    XId topLevel = 0;
    QRect onScreen;    // the client's rectangle on the screen
    QRect frameOuter;  // the top-level's, with its border
    int frameBorder = 0;
    XId parent = 0;    // the window the client stands in (the frame or a window in it; 0: the root)
    std::optional<QMargins> extents;  // _NET_FRAME_EXTENTS as the manager told it
    bool stateWritten = false;        // WM_STATE normal or iconic
    bool told = false;                // told where it stands since the manager began taking it up
    bool keptAbove = false;           // _NET_WM_STATE lists ABOVE
    bool mapped = false;              // the client itself
    bool frameless = false;           // the program asks for no frame
    TakeUp takeUp = TakeUp::None;
    struct Ask {
        QRect client;
        // None: made through Qt's own connection (another part of the
        // program moved the window), whose requests' numbers are Qt's.
        std::optional<std::uint32_t> sequence;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<Ask> ask;  // the program's ask in flight
    // The stacking the program last asked a restack in (OwnedAbove: once per stacking the manager made).
    std::uint64_t restackAskedIn = 0;
    bool stackedAboveOwner = false;   // the manager has stacked it above its owner since it was shown
    std::optional<std::uint32_t> raiseAsked;  // a raise asked (the ALARM at a new alarm), by its sequence
    enum class Remap { No, ToBeMappedAnew, Withdrawn } remap = Remap::No;

    // --- the program's asks of this native window
    std::optional<QPoint> sentTo;  // the client corner the placement sent last
    // The client's place the program tells on the window, and whether it is still to come.
    std::optional<std::pair<QRect, bool>> toldPlace;
    bool putWhenAnswered = false;

    // --- facts in; each tells whether the window's take-up ends or a report was made
    // The manager put the client into a window of a frame (the root's child
    // holding it) or back on the root (parent and top-level 0).
    void reparented(XId into, XId frame, const QRect& onScreenNow, std::uint32_t sequence);
    bool stateTold(bool managed, bool managerRuns, std::uint32_t sequence);
    bool extentsTold(std::optional<QMargins> told);
    // The client's rectangle on the screen, told by the X server or the manager;
    // or its frame's, the client going with it.
    Report clientTold(const QRect& rect, std::uint32_t sequence, bool canTell);
    Report frameTold(const QRect& rect, int border, std::uint32_t sequence, bool canTell);
    // Another manager's turn, or none; no manager's window. A manager that
    // lets the window go after it had the program's ask answers it no more.
    void letGo(std::uint32_t sequence);
    void asked(const QRect& client, std::optional<std::uint32_t> sequence);
    // The take-up ends once the frame is known too, where the manager lists
    // extents, and the window shows (its top-level mapped).
    bool takeUpEnds(bool extentsListed, bool shows);
    // Whether the manager has turned to the raise asked: it told the window where it stands since.
    bool raiseAnswered(std::uint32_t sequence);

    // The frame round the client: none while not known.
    std::optional<QMargins> margins(bool extentsListed) const;

    // --- the program's place
    void place(Placed how, const QRect& outerPlace, const QRect& chartThen);
    // Where the window goes at the chart, its outer size being this:
    // against the chart's edges from where it was laid out; in the chart at
    // the place it had at a chart of that size, else where it was against the
    // chart's nearer edges (candidate: still to be judged); elsewhere where it
    // was put.
    struct Target {
        QRect outer;
        bool candidate = false;
    };
    Target target(const QRect& chartNow, const QSize& outerSize) const;
    void moveTo(const QRect& outerPlace, const QRect& chartNow);
    // While managers change, the chart may take passing sizes (one giving the
    // desktop up restores the main window for a moment): a window placed in
    // the chart goes with each from the place it had before, as a place
    // carried through a smaller chart could end against the other edge.
    void holdThroughManagerChange();
    void managerChangeOver() { held.reset(); }
    // The manager answered the ask with the window there: it goes on with the chart from there.
    void answeredAt(const QRect& outerThere);
    // The window is another of the X server's now (Qt made its native window
    // anew): what the program gave the one before goes over to it.
    void takeTheProgramsPart(const PlacedWindow& before) { static_cast<ProgramsPart&>(*this) = before; }

private:
    Report report(const QRect& rect, std::uint32_t sequence, bool canTell);
};

} // namespace zelvo::platform
