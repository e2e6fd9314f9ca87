#pragma once
// What the program knows of one of its top-level windows on the desktop: how
// far the window manager has got with it, as the window system's events tell
// it, and the place the program gave it, which goes with the chart until
// somebody else moves the window.
//
// The manager's part:
//   No            no manager holds the window (it is not mapped, or none runs)
//   BeingTakenUp  a manager has begun to take it up (put it into a frame of
//                 its own), and not yet said it manages it (WM_STATE) or
//                 told the frame
//   Framed        managed by a manager, in a frame whose extents it told, or
//                 without a frame (a frameless window; one that mutter and
//                 metacity leave on the root, as metacity does a toolbar)
//   LetGo         the manager that held it let it go while it showed (it gave
//                 the desktop up or ended): the next one will take it up
// The program's part:
//   None               no place of the program's (the navigator's, or stored)
//   InChart            placed in the chart, clear of what the navigator watches
//   AgainstChartEdges  laid out at distances from the chart's nearer edges
//   Elsewhere          put somewhere by the program (centred, say), kept inside
//                      the work area
// The program's asks to move the window and the window system's reports of
// where it stands: the program has one ask out at a time, and the first report
// after the window system had it answers it (where the window stood when the
// program asked only when the manager that holds it on the root sent it: the
// ask turned down); one from before, or while a manager takes the window up, is no move
// of anybody's; any other, at another place than the one asked last, is
// somebody else's move, and the window's place is then where they left it.
#include <QMargins>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo::platform {

enum class Managed { No, BeingTakenUp, Framed, LetGo };
enum class Placed { None, InChart, AgainstChartEdges, Elsewhere };

// The rectangle of that size that keeps, to the new chart, the distances the
// old one had to the nearer of the old chart's edges on each axis.
QRect againstChartEdges(const QRect& old, const QSize& size, const QRect& oldChart, const QRect& chart);

class PlacedWindow {
public:
    // --- the manager's part, moved by the window system's events
    Managed managed() const { return m_managed; }
    // Whether the window asks for no frame: a manager may take it up without
    // one or in one of its own, and tell no extents for it (kwin, metacity).
    void setFrameless(bool frameless);
    // The manager put the window into its frame, or back on the root.
    void reparented(bool intoFrame, bool shown);
    // The manager wrote the window's WM_STATE: it manages the window or no
    // longer does (the withdrawal the program asked for is over).
    void managerState(bool managed);
    void frameTold(std::optional<QMargins> frame);
    // Another manager took the desktop (it takes the window up anew), or
    // none holds it any more.
    void managerChanged(bool runs);
    // The frame round the window: none while a manager that runs has not told
    // it; no frame at all where none runs.
    std::optional<QMargins> frame(bool managerRuns) const;
    // Since when the manager has taken the window up and told its frame; true
    // once after that (the place is then put right with the frame).
    bool newlyFramed();

    // --- the program's asks and the window system's reports
    // The program asked for the window's client rectangle; the window system
    // has handled the ask once it reports with the sequence number or a later one.
    void asked(const QRect& client, const QPoint& outer, std::uint32_t sequence);
    // The program moved the window while it was not on the screen: it is
    // mapped there (no answer is due).
    void movedWhileHidden(const QPoint& client) { m_stood = client; }
    enum class Report {
        Answer,             // at the place asked last
        Earlier,            // sent before the window system or the manager had the ask
        AnsweredElsewhere,  // the answer, at another place than asked
        Declined,           // the answer: the manager left the window where it stood
        TakingUp,           // while a manager takes the window up (or none runs)
        TakenUpElsewhere,   // taken up with its frame where the client stood
        SomebodyElses,      // the navigator's move, or a manager's own
    };
    // The window system reports the window's client rectangle, having
    // handled the program's requests up to the sequence number; the window
    // has or expects the frame; sent by the manager, or by the X server.
    Report reported(const QRect& client, const QMargins& frame, std::uint32_t sequence, bool managerRuns, bool sent);
    bool awaitsAnswer() const { return !m_answered; }
    // Since when the program awaits the answer.
    std::chrono::steady_clock::time_point askedAt() const { return m_askedAt; }
    // The answer is overdue: the manager put the window where it stands.
    void answerOverdue() { m_answered = true; }

    // --- the program's place
    Placed placed() const { return m_placed; }
    // The outer rectangle the program gives the window now, and the chart then.
    const QRect& outer() const { return m_outer; }
    const QRect& chart() const { return m_chart; }
    // The program put the window's outer rectangle there (with the frame the
    // window has or expects), the chart being where it is.
    void place(Placed how, const QRect& outer, const QRect& chart);
    void forget() { m_placed = Placed::None; }
    // The program's placement sent the window's client corner there: a move
    // of the window there is its own, though Qt tells it later (a move of a
    // hidden window reaches it when it shows again).
    void sentTo(const QPoint& client) { m_sent = client; }
    bool sentThere(const QPoint& client) const { return m_sent == client; }
    // The window opened while there was no chart to place it in: it is
    // placed in the chart once there is one, wherever it stands meanwhile.
    bool waitsForTheChart = false;
    // The window is to be put at its place once the program's ask is answered.
    bool putWhenAnswered = false;
    // Where the window goes when the chart is there, the outer size being
    // this: against the chart's edges from where it was laid out; in the
    // chart at the place it had at a chart of that size, else where it was
    // against the chart's nearer edges (candidate: the place is still to be
    // judged); elsewhere where it was put.
    struct Target {
        QRect outer;
        bool candidate = false;
    };
    Target target(const QRect& chart, const QSize& outerSize) const;
    // The window goes to the outer rectangle in the chart; its place there.
    void moveTo(const QRect& outer, const QRect& chart);

private:
    void takenUpFurther();

    Managed m_managed = Managed::No;
    bool m_frameless = false, m_inFrame = false, m_stateWritten = false, m_newlyFramed = false;
    std::optional<QMargins> m_frame;

    QRect m_askedClient;
    QPoint m_askedOuter;
    std::uint32_t m_askSequence = 0;
    std::chrono::steady_clock::time_point m_askedAt;
    bool m_answered = true;
    // Where the client stood as last told (reported, or moved while hidden),
    // and where it stood when the program asked last.
    std::optional<QPoint> m_stood, m_stoodAtTheAsk;
    // Where the client stood when the manager had taken the window up, until
    // the program asks or somebody moves it.
    std::optional<QPoint> m_takenUpAt;

    Placed m_placed = Placed::None;
    QRect m_outer, m_chart;
    std::optional<QPoint> m_sent;
    // Laid out against the chart's edges: where, and the chart then.
    QRect m_laidOut, m_laidOutChart;
    // In the chart: the place (from the chart's top left) it had at each size
    // of the chart it has been in lately.
    std::vector<std::pair<QSize, QRect>> m_placeAtSize;
};

} // namespace zelvo::platform
