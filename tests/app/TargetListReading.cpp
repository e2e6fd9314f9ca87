/*
 * Reads the target list out of screenshot pixels, judging contrast by brightness alone. findHeader
 * locates the light heading strip of the list window and the dividers in it. The boxes that
 * ListHeader derives from those dividers then go to inkIn, which measures the text drawn in each.
 * No state is kept between calls, so a header fits only a screenshot in which the list stands at
 * the same place with the same columns.
 */
#include "TargetListReading.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace zelvo::test::targetlist {

namespace {

// The median ignores the dark letters and dividers crossing a row, as long as they cover less than
// half of it. The range must not be empty; findHeader makes sure of at least 100 pixels.
int rowMedian(const Screenshot& shot, int y, int left, int right) {
    std::vector<int> values;
    for (int x = left; x < right; ++x) values.push_back(luminance(shot.pixel(x, y)));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

// The weights add up to 1000, so the result stays within 0 to 255: white gives 255, pure red 255 *
// 299 / 1000 = 76.
int luminance(std::uint32_t rgb) {
    return static_cast<int>((((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114) / 1000);
}

std::optional<ListHeader> findHeader(const Screenshot& shot, const XWindow& list) {
    // Keeps one pixel free at either side of the picture, because the divider search reads x - 1
    // and x + 1.
    const int left = std::max(list.x + 2, 1), right = std::min(list.right() - 2, shot.width - 1);
    if (right - left < 100 || list.y < 0 || list.bottom() > shot.height) return std::nullopt;
    constexpr int Light = 215;
    int top = list.y;
    while (top < list.y + 10 && rowMedian(shot, top, left, right) < Light) ++top;
    int bottom = top;
    while (bottom < top + 60 && bottom < shot.height && rowMedian(shot, bottom, left, right) >= Light) ++bottom;
    // A height of 60 means the search stopped at its limit without meeting the line under the
    // strip; a height of 0 means no light row was found near the top.
    if (bottom - top < 10 || bottom - top >= 60) return std::nullopt;
    ListHeader header;
    header.strip = {list.x, top, list.right(), bottom};
    // A divider is a line darker than either side down most of the strip: a
    // sort mark or a wide text may touch it in a few rows; a letter's stroke
    // is shorter than the strip.
    for (int x = left; x < right; ++x) {
        int rows = 0, darker = 0;
        for (int y = top + 2; y < bottom - 2; ++y, ++rows) {
            const int here = luminance(shot.pixel(x, y));
            // Both neighbours must be brighter by more than 12, so a line two equal pixels wide
            // does not count.
            darker += here + 12 < luminance(shot.pixel(x - 1, y)) && here + 12 < luminance(shot.pixel(x + 1, y));
        }
        // Three quarters of the compared rows: a strip of 20 rows compares 16 and needs 12.
        if (rows > 0 && darker * 4 >= rows * 3) header.dividers.push_back(x);
    }
    // The last column may end where the empty rest of the strip begins, a flat
    // colour instead of the columns' shading from top to bottom.
    if (header.dividers.size() == static_cast<std::size_t>(ColumnCount) - 1)
        for (int x = header.dividers.back() + 2; x < right; ++x)
            if (std::abs(luminance(shot.pixel(x, top + 1)) - luminance(shot.pixel(x, bottom - 2))) < 8) {
                header.dividers.push_back(x);
                break;
            }
    if (header.dividers.size() < static_cast<std::size_t>(ColumnCount)) return std::nullopt;
    // Anything beyond the last column is dropped, so heading() and cells() can index every column
    // from 0 to ColumnCount - 1.
    header.dividers.resize(ColumnCount);
    return header;
}

Ink inkIn(const Screenshot& shot, const Box& box) {
    const int width = box.right - box.left, height = box.bottom - box.top;
    std::vector<char> mask(static_cast<std::size_t>(std::max(0, width * height)), 0);
    Ink ink;
    // Without ink, left stays at box.right and right at -1.
    ink.left = box.right;
    bool lastRowInked = false;
    for (int y = 0; y < height; ++y) {
        std::map<std::uint32_t, int> counts;
        for (int x = 0; x < width; ++x) ++counts[shot.pixel(box.left + x, box.top + y)];
        // Taken anew for each row, so light and red rows can share a box. White on pure red
        // differs by 255 - 76 = 179, well over the 60 asked for.
        const std::uint32_t background =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        bool rowInked = false;
        for (int x = 0; x < width; ++x)
            if (std::abs(luminance(shot.pixel(box.left + x, box.top + y)) - luminance(background)) > 60) {
                mask[static_cast<std::size_t>(y * width + x)] = 1;
                ++ink.pixels;
                ink.left = std::min(ink.left, box.left + x);
                ink.right = std::max(ink.right, box.left + x);
                rowInked = true;
            }
        if (rowInked && !lastRowInked) ++ink.lines;
        lastRowInked = rowInked;
    }
    // The blobs of ink, and the three dots of an ellipsis among them.
    struct Blob {
        int left, top, right, bottom;
    };
    std::vector<Blob> dots;
    std::vector<char> seen(mask.size(), 0);
    for (int start = 0; start < width * height; ++start) {
        if (!mask[static_cast<std::size_t>(start)] || seen[static_cast<std::size_t>(start)]) continue;
        Blob blob{width, height, -1, -1};
        std::vector<int> todo = {start};
        // Marked when queued, not when visited, so no pixel enters the list twice.
        seen[static_cast<std::size_t>(start)] = 1;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            const int x = at % width, y = at / width;
            blob = {std::min(blob.left, x), std::min(blob.top, y), std::max(blob.right, x), std::max(blob.bottom, y)};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const auto next = static_cast<std::size_t>(ny * width + nx);
                    if (mask[next] && !seen[next]) {
                        seen[next] = 1;
                        todo.push_back(ny * width + nx);
                    }
                }
        }
        // At most 3 by 3 pixels.
        if (blob.right - blob.left < 3 && blob.bottom - blob.top < 3) dots.push_back(blob);
    }
    std::sort(dots.begin(), dots.end(), [](const Blob& a, const Blob& b) { return a.left < b.left; });
    const auto inRow = [](const Blob& a, const Blob& b) {
        // The clear columns between two dots: one ending at x 5 and the next starting at 8 leave
        // 2.
        const int gap = b.left - a.right - 1;
        return gap >= 1 && gap <= 5 && std::abs(a.bottom - b.bottom) <= 1;
    };
    // Runs of dots side by side: three are an ellipsis, four or five one after a
    // colon or a point (a dotted line has many more).
    std::vector<bool> used(dots.size(), false);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        if (used[i]) continue;
        std::size_t run = 1;
        // Dots that do not fit are passed over, so dots of another text line lying between do not
        // break a run. Those taken are marked used, which keeps the tail of a long dotted line
        // from counting as a short run of its own.
        for (std::size_t last = i, next = i + 1; next < dots.size(); ++next)
            if (!used[next] && inRow(dots[last], dots[next])) {
                used[next] = true;
                last = next;
                ++run;
            }
        if (run >= 3 && run <= 5) ink.ellipsis = true;
    }
    return ink;
}

std::string describe(const Ink& ink) {
    return std::to_string(ink.pixels) + " pixels of ink from x " + std::to_string(ink.left) + " to " +
           std::to_string(ink.right) + " in " + std::to_string(ink.lines) + " lines" +
           (ink.ellipsis ? ", ending in an ellipsis" : "");
}

} // namespace zelvo::test::targetlist
