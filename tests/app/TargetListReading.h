#pragma once
// What the screen shows of the target list ("ARPA / AIS"): its heading strip
// with the dividers between its columns, and the text drawn in a part of it.
#include "PlotterProcess.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::test::targetlist {

constexpr int ColumnCount = 11;
constexpr int BearingColumn = 5;
constexpr int CpaColumn = 9;
constexpr int TcpaColumn = 10;

int luminance(std::uint32_t rgb);

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

// The heading strip of the list and the dividers between its columns.
struct ListHeader {
    Box strip;
    // The x of each column's divider at its right, left to right.
    std::vector<int> dividers;
    Box heading(int column) const {
        const int left = column == 0 ? strip.left : dividers[static_cast<std::size_t>(column) - 1] + 1;
        return {left, strip.top, dividers[static_cast<std::size_t>(column)], strip.bottom};
    }
    // The column below the heading, rows deep.
    Box cells(int column, int depth) const {
        const Box h = heading(column);
        return {h.left, strip.bottom + 1, h.right, strip.bottom + 1 + depth};
    }
};

// The heading strip of the list window: the light rows below the list's top
// frame, down to the line under them; a divider is a column of pixels darker
// than both its neighbours all the way down the strip. None before all the
// columns show.
std::optional<ListHeader> findHeader(const Screenshot& shot, const XWindow& list);

// The text drawn in a part of the screen: the pixels that stand out from the
// commonest colour of their row (dark text on a light row, white text on a red
// one), where they reach, and whether they end in an ellipsis (three dots side
// by side on one line, as a shortened text shows).
struct Ink {
    std::size_t pixels = 0;
    int left = 0, right = -1;  // right included
    int lines = 0;             // separate bands of rows that hold ink
    bool ellipsis = false;
};

Ink inkIn(const Screenshot& shot, const Box& box);
std::string describe(const Ink& ink);

} // namespace zelvo::test::targetlist
