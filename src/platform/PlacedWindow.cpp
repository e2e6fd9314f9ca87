#include "platform/PlacedWindow.h"

#include <algorithm>

namespace zelvo::platform {

namespace {

// Of two sequence numbers of the window system, which may wrap round.
bool before(std::uint32_t sequence, std::uint32_t other) { return static_cast<std::int32_t>(sequence - other) < 0; }

// How many sizes of the chart a window placed in it remembers its place at.
constexpr std::size_t SizesKept = 4;

} // namespace

QRect againstChartEdges(const QRect& old, const QSize& size, const QRect& oldChart, const QRect& chart) {
    const auto along = [](int start, int length, int chartStart, int chartLength, int newStart, int newLength,
                          int newSize) {
        const int beforeIt = start - chartStart;
        const int after = (chartStart + chartLength) - (start + length);
        return beforeIt <= after ? newStart + beforeIt : newStart + newLength - after - newSize;
    };
    return QRect(along(old.left(), old.width(), oldChart.left(), oldChart.width(), chart.left(), chart.width(),
                       size.width()),
                 along(old.top(), old.height(), oldChart.top(), oldChart.height(), chart.top(), chart.height(),
                       size.height()),
                 size.width(), size.height());
}

// --- the manager's part ---------------------------------------------------------------

void PlacedWindow::reparented(bool intoFrame, bool shown) {
    m_inFrame = intoFrame;
    if (intoFrame) {
        takenUpFurther();
        return;
    }
    // Back on the root: whatever the manager wrote is no longer its word.
    m_stateWritten = false;
    m_frame.reset();
    m_managed = shown ? Managed::LetGo : Managed::No;
}

void PlacedWindow::managerState(bool managed) {
    m_stateWritten = managed;
    if (managed)
        takenUpFurther();
    else if (!m_inFrame)
        m_managed = Managed::No;
}

void PlacedWindow::frameTold(std::optional<QMargins> frame) {
    const bool changed = frame != m_frame;
    m_frame = frame;
    if (m_managed == Managed::Framed && m_inFrame && changed && frame) m_newlyFramed = true;
    takenUpFurther();
}

void PlacedWindow::setFrameless(bool frameless) {
    if (frameless == m_frameless) return;
    m_frameless = frameless;
    takenUpFurther();
}

void PlacedWindow::managerChanged(bool runs) {
    // What the manager before wrote is not the new one's word; the windows
    // it held in frames it lets go of in turn.
    m_stateWritten = false;
    m_frame.reset();
    if (m_managed == Managed::No) return;
    m_managed = Managed::LetGo;
    // None runs: the window has no frame now.
    if (!runs) {
        m_inFrame = false;
        m_newlyFramed = true;
    }
}

void PlacedWindow::takenUpFurther() {
    if (!m_inFrame && !m_stateWritten) return;
    if (m_stateWritten && (m_frameless || !m_inFrame || m_frame)) {
        if (m_managed != Managed::Framed) {
            m_newlyFramed = true;
            m_takenUpAt = m_stood;
        }
        m_managed = Managed::Framed;
    } else {
        m_managed = Managed::BeingTakenUp;
    }
}

std::optional<QMargins> PlacedWindow::frame(bool managerRuns) const {
    if (!managerRuns) return QMargins();
    if (m_managed != Managed::Framed) return std::nullopt;
    return m_inFrame && !m_frameless ? m_frame : QMargins();
}

bool PlacedWindow::newlyFramed() { return std::exchange(m_newlyFramed, false); }

// --- asks and reports -----------------------------------------------------------------------

void PlacedWindow::asked(const QRect& client, const QPoint& outer, std::uint32_t sequence) {
    m_askedClient = client;
    m_askedOuter = outer;
    m_askSequence = sequence;
    m_askedAt = std::chrono::steady_clock::now();
    m_answered = false;
    m_stoodAtTheAsk = m_stood;
    m_takenUpAt.reset();
}

PlacedWindow::Report PlacedWindow::reported(const QRect& client, const QMargins& frame, std::uint32_t sequence,
                                            bool managerRuns, bool sent) {
    // A manager may take the corner asked for the client as the frame's, or
    // the frame's as the client's (the window's gravity is Qt's to choose).
    const QMargins around = m_inFrame && m_frame ? *m_frame : frame;
    const QPoint reported = client.topLeft(), outer = reported - QPoint(around.left(), around.top());
    m_stood = reported;
    if (reported == m_askedClient.topLeft() || reported == m_askedOuter || outer == m_askedClient.topLeft()) {
        m_answered = true;
        return Report::Answer;
    }
    if (!m_answered) {
        // Where it stood: turned down (ICCCM) if sent by the manager that holds it on the root (of
        // one in its frame it tells its own moves too), else not handled yet; elsewhere: its place.
        const bool declined = sent && managerRuns && m_managed == Managed::Framed && !m_inFrame;
        if (before(sequence, m_askSequence) || (reported == m_stoodAtTheAsk && !declined)) return Report::Earlier;
        m_answered = true;
        return reported == m_stoodAtTheAsk ? Report::Declined : Report::AnsweredElsewhere;
    }
    // Only a manager moves a window of the program's, as it takes it up or as
    // the navigator asks it to.
    if (!managerRuns || m_managed != Managed::Framed) return Report::TakingUp;
    // Having taken the window up, the manager put its frame's corner where
    // the client's stood (i3 does).
    if (m_takenUpAt && outer == *m_takenUpAt && !around.isNull()) return Report::TakenUpElsewhere;
    m_takenUpAt.reset();
    return Report::SomebodyElses;
}

// --- the place ----------------------------------------------------------------------------

void PlacedWindow::place(Placed how, const QRect& outer, const QRect& chart) {
    m_placed = how;
    m_outer = outer;
    m_chart = chart;
    m_laidOut = outer;
    m_laidOutChart = chart;
    m_placeAtSize.clear();
    if (how == Placed::InChart) m_placeAtSize.emplace_back(chart.size(), outer.translated(-chart.topLeft()));
}

PlacedWindow::Target PlacedWindow::target(const QRect& chart, const QSize& outerSize) const {
    switch (m_placed) {
    case Placed::AgainstChartEdges: return {againstChartEdges(m_laidOut, outerSize, m_laidOutChart, chart), false};
    case Placed::InChart: {
        const auto at = std::find_if(m_placeAtSize.begin(), m_placeAtSize.end(),
                                     [&](const auto& place) { return place.first == chart.size(); });
        if (at != m_placeAtSize.end()) {
            const QRect place = at->second.translated(chart.topLeft());
            return {againstChartEdges(place, outerSize, chart, chart), false};
        }
        return {againstChartEdges(m_outer, outerSize, m_chart, chart), true};
    }
    case Placed::Elsewhere:
        // Where it was put, its nearer edges where they were against the chart then.
        if (!m_chart.isEmpty()) return {againstChartEdges(m_outer, outerSize, m_chart, m_chart), false};
        break;
    case Placed::None: break;
    }
    return {QRect(m_outer.topLeft(), outerSize), false};
}

void PlacedWindow::moveTo(const QRect& outer, const QRect& chart) {
    m_outer = outer;
    m_chart = chart;
    if (m_placed != Placed::InChart) return;
    std::erase_if(m_placeAtSize, [&](const auto& place) { return place.first == chart.size(); });
    m_placeAtSize.emplace_back(chart.size(), outer.translated(-chart.topLeft()));
    if (m_placeAtSize.size() > SizesKept) m_placeAtSize.erase(m_placeAtSize.begin());
}

} // namespace zelvo::platform
