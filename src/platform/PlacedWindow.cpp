#include "platform/PlacedWindow.h"

#include <algorithm>

namespace zelvo::platform {

namespace {

// Of two sequence numbers of the X server, which may wrap round.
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

QMargins frameAround(const QRect& frameOuter, const QRect& client) {
    return QMargins(std::max(0, client.left() - frameOuter.left()), std::max(0, client.top() - frameOuter.top()),
                    std::max(0, (frameOuter.x() + frameOuter.width()) - (client.x() + client.width())),
                    std::max(0, (frameOuter.y() + frameOuter.height()) - (client.y() + client.height())));
}

// --- the X server's facts ---------------------------------------------------------------

void PlacedWindow::reparented(XId into, XId frame, const QRect& onScreenNow, std::uint32_t sequence) {
    onScreen = onScreenNow;
    if (into == parent && frame == (topLevel == client ? 0 : topLevel)) return;
    parent = into;
    if (frame != 0 && frame != client) {
        // A new frame: the manager takes the window up anew.
        if (frame != topLevel) frameOuter = QRect();
        topLevel = frame;
        takeUp = TakeUp::TakingUp;
        told = false;
        return;
    }
    // Back on the root: what the manager wrote is no longer its word.
    topLevel = client;
    frameOuter = onScreenNow;
    frameBorder = 0;
    letGo(sequence);
}

void PlacedWindow::letGo(std::uint32_t sequence) {
    takeUp = TakeUp::None;
    stateWritten = told = false;
    extents.reset();
    if (ask && (!ask->sequence || !before(sequence, *ask->sequence))) ask.reset();
}

bool PlacedWindow::stateTold(bool managed, bool managerRuns, std::uint32_t sequence) {
    stateWritten = managed && managerRuns;
    if (stateWritten && takeUp == TakeUp::None) {
        // A manager that leaves the window on the root begins with its state.
        takeUp = TakeUp::TakingUp;
        told = false;
    } else if (!managed && topLevel == client) {
        letGo(sequence);
    }
    return stateWritten;
}

bool PlacedWindow::extentsTold(std::optional<QMargins> told) {
    const bool changed = told != extents;
    extents = told;
    return changed;
}

Report PlacedWindow::clientTold(const QRect& rect, std::uint32_t sequence, bool canTell) {
    if (takeUp != TakeUp::TakenUp) {
        onScreen = rect;
        if (topLevel == client) frameOuter = rect;
        told = told || takeUp == TakeUp::TakingUp;
        return takeUp == TakeUp::TakingUp ? Report::ManagersPlacing : Report::Nothing;
    }
    return report(rect, sequence, canTell);
}

Report PlacedWindow::frameTold(const QRect& rect, int border, std::uint32_t sequence, bool canTell) {
    // Where the client stands inside the frame's border.
    const QPoint inFrame = onScreen.topLeft() - frameOuter.topLeft() - QPoint(frameBorder, frameBorder);
    const bool known = !frameOuter.isNull(), resized = rect.size() != frameOuter.size() || border != frameBorder;
    frameOuter = rect;
    frameBorder = border;
    // The client goes with its frame; in a frame made larger or smaller it may
    // stand elsewhere inside it, which its own report then tells.
    if (takeUp != TakeUp::TakenUp || !known || resized) return Report::Nothing;
    return report(QRect(rect.topLeft() + QPoint(border, border) + inFrame, onScreen.size()), sequence, canTell);
}

Report PlacedWindow::report(const QRect& rect, std::uint32_t sequence, bool canTell) {
    const bool moved = rect.topLeft() != onScreen.topLeft();
    onScreen = rect;
    if (topLevel == client) frameOuter = rect;
    if (!moved) return Report::Nothing;
    if (ask && (!ask->sequence || !before(sequence, *ask->sequence))) {
        ask.reset();
        return Report::Answer;
    }
    // Nobody drags a window that does not show: a manager that lets it go
    // or hides it moves it as it does so.
    return canTell && mapped && !ask ? Report::SomebodyElses : Report::CannotTell;
}

void PlacedWindow::asked(const QRect& asked, std::optional<std::uint32_t> sequence) {
    ask = Ask{asked, sequence, std::chrono::steady_clock::now()};
}

bool PlacedWindow::takeUpEnds(bool extentsListed, bool shows) {
    if (takeUp != TakeUp::TakingUp || !stateWritten || !(told || topLevel == client) || !mapped || !shows ||
        !margins(extentsListed))
        return false;
    takeUp = TakeUp::TakenUp;
    // Taken up where the program asked: the manager answered as it took it up.
    if (ask && ask->client.topLeft() == onScreen.topLeft()) ask.reset();
    return true;
}

bool PlacedWindow::raiseAnswered(std::uint32_t sequence) {
    if (!raiseAsked || before(sequence, *raiseAsked)) return false;
    raiseAsked.reset();
    return true;
}

std::optional<QMargins> PlacedWindow::margins(bool extentsListed) const {
    if (frameless || topLevel == client) return QMargins();
    if (extentsListed) return extents;
    if (frameOuter.isNull()) return std::nullopt;
    return frameAround(frameOuter, onScreen);
}

// --- the program's place ----------------------------------------------------------------------

void PlacedWindow::place(Placed how, const QRect& outerPlace, const QRect& chartThen) {
    placed = how;
    outer = laidOut = outerPlace;
    chart = laidOutChart = chartThen;
    placeAtSize.clear();
    held.reset();
    if (how == Placed::InChart) placeAtSize.emplace_back(chartThen.size(), outerPlace.translated(-chartThen.topLeft()));
}

PlacedWindow::Target PlacedWindow::target(const QRect& chartNow, const QSize& outerSize) const {
    switch (placed) {
    case Placed::AgainstChartEdges: return {againstChartEdges(laidOut, outerSize, laidOutChart, chartNow), false};
    case Placed::InChart: {
        if (held) return {againstChartEdges(held->first, outerSize, held->second, chartNow), false};
        const auto at = std::find_if(placeAtSize.begin(), placeAtSize.end(),
                                     [&](const auto& kept) { return kept.first == chartNow.size(); });
        if (at != placeAtSize.end())
            return {againstChartEdges(at->second.translated(chartNow.topLeft()), outerSize, chartNow, chartNow), false};
        return {againstChartEdges(outer, outerSize, chart, chartNow), true};
    }
    case Placed::Elsewhere:
        // Where it was put, its nearer edges where they were against the chart then.
        if (!chart.isEmpty()) return {againstChartEdges(outer, outerSize, chart, chart), false};
        break;
    case Placed::None: break;
    }
    return {QRect(outer.topLeft(), outerSize), false};
}

void PlacedWindow::answeredAt(const QRect& outerThere) {
    if (placed == Placed::AgainstChartEdges) {
        laidOut = outerThere;
        laidOutChart = chart;
    }
    moveTo(outerThere, chart);
}

void PlacedWindow::holdThroughManagerChange() {
    if (!held && placed == Placed::InChart) held = {outer, chart};
}

void PlacedWindow::moveTo(const QRect& outerPlace, const QRect& chartNow) {
    outer = outerPlace;
    chart = chartNow;
    if (placed != Placed::InChart) return;
    std::erase_if(placeAtSize, [&](const auto& kept) { return kept.first == chartNow.size(); });
    placeAtSize.emplace_back(chartNow.size(), outerPlace.translated(-chartNow.topLeft()));
    if (placeAtSize.size() > SizesKept) placeAtSize.erase(placeAtSize.begin());
}

} // namespace zelvo::platform
