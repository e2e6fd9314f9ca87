#pragma once
// Where two pictures of one size first differ, for the message of a test that
// compares a drawing with the one it must equal pixel for pixel; and how far
// apart what they draw lies, and in what colours, for one that must only come
// near it.
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelvo::test {

inline std::string firstDifference(const QImage& drawn, const QImage& expected) {
    if (drawn.size() != expected.size()) return "pictures of different sizes";
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): #%08x instead of #%08x", x, y, drawn.pixel(x, y),
                              expected.pixel(x, y));
                return text;
            }
    return "none";
}

// How far apart what two pictures draw on the same blank lies: the pixels one
// of them draws and the other does not, and the farthest of those from a
// pixel the other draws (in pixels, each way, up to 99); and of the pixels
// both draw, those drawn in another colour, the first of them described.
struct DrawnApart {
    int drawnByOneOnly = 0;
    int drawnByExpected = 0;
    int farthest = 0;
    int inOtherColours = 0;
    std::string firstInOtherColour = "none";
};

// How far a pixel lies from the blank, over its three channels.
inline int awayFrom(QRgb pixel, QRgb background) {
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
           std::abs(qBlue(pixel) - qBlue(background));
}

// A pixel is drawn when it stands out from the blank: a faint edge of
// antialiasing is not.
inline bool standsOut(QRgb pixel, QRgb background) { return awayFrom(pixel, background) > 96; }

// How far apart the colours two pixels are drawn in lie, however much of
// each the drawing covers: each channel's share of how far the pixel lies
// from the blank, told apart channel by channel (0 for one colour, up to 2).
// An antialiased edge, or a line drawn over twice, is the colour mixed with
// the blank in the colour's shares; a colour of another hue has shares of
// its own. (A lighter or darker shade lying on the way from the blank to a
// colour, as light and dark blue on a bluish white, has nearly that
// colour's shares: there the shape alone is judged.)
inline double coloursApart(QRgb a, QRgb b, QRgb background) {
    const double awayA = awayFrom(a, background);
    const double awayB = awayFrom(b, background);
    if (awayA == 0.0 || awayB == 0.0) return awayA == awayB ? 0.0 : 2.0;
    const auto share = [&](int channelA, int channelB, int blank) {
        return std::abs((channelA - blank) / awayA - (channelB - blank) / awayB);
    };
    return share(qRed(a), qRed(b), qRed(background)) + share(qGreen(a), qGreen(b), qGreen(background)) +
           share(qBlue(a), qBlue(b), qBlue(background));
}

// The largest step between neighbouring shades of a colour scale, as
// coloursApart measures it: a value held to a little less than it was given
// may be drawn in the next shade.
inline double shadeStep(const std::vector<QRgb>& shades, QRgb background) {
    double step = 0.0;
    for (std::size_t i = 1; i < shades.size(); ++i)
        step = std::max(step, coloursApart(shades[i - 1], shades[i], background));
    return step;
}

// Whether two pixels both drawn are of one colour, to within the tolerance
// (as coloursApart measures it) and the rounding of each pixel's channels to
// whole levels: a level in each channel moves a pixel's shares by up to 6
// divided by how far it lies from the blank.
inline bool sameColour(QRgb a, QRgb b, QRgb background, double tolerance) {
    const double rounding = 6.0 / awayFrom(a, background) + 6.0 / awayFrom(b, background);
    return coloursApart(a, b, background) <= tolerance + rounding;
}

// The chessboard distance of every pixel to the nearest one drawn.
inline std::vector<int> distancesToDrawn(const QImage& image, QRgb background) {
    const int w = image.width();
    const int h = image.height();
    std::vector<int> d(static_cast<std::size_t>(w * h), 99);
    const auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y * w + x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (standsOut(image.pixel(x, y), background)) at(x, y) = 0;
            for (int dx = -1; dx <= 1; ++dx)
                if (y > 0 && x + dx >= 0 && x + dx < w) at(x, y) = std::min(at(x, y), at(x + dx, y - 1) + 1);
            if (x > 0) at(x, y) = std::min(at(x, y), at(x - 1, y) + 1);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            for (int dx = -1; dx <= 1; ++dx)
                if (y + 1 < h && x + dx >= 0 && x + dx < w) at(x, y) = std::min(at(x, y), at(x + dx, y + 1) + 1);
            if (x + 1 < w) at(x, y) = std::min(at(x, y), at(x + 1, y) + 1);
        }
    return d;
}

// colourTolerance: how far apart (as coloursApart measures it) the colours
// of a pixel both draw may lie beyond the rounding of their channels; a
// drawing in a colour scale may be a shade off (shadeStep).
inline DrawnApart drawnApart(const QImage& drawn, const QImage& expected, QRgb background,
                             double colourTolerance = 0.0) {
    const std::vector<int> toDrawn = distancesToDrawn(drawn, background);
    const std::vector<int> toExpected = distancesToDrawn(expected, background);
    DrawnApart apart;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y * drawn.width() + x);
            const bool inDrawn = toDrawn[i] == 0;
            const bool inExpected = toExpected[i] == 0;
            if (inExpected) ++apart.drawnByExpected;
            if (inDrawn && inExpected && !sameColour(drawn.pixel(x, y), expected.pixel(x, y), background, colourTolerance)) {
                if (apart.inOtherColours++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d, %d): #%08x instead of #%08x", x, y, drawn.pixel(x, y),
                                  expected.pixel(x, y));
                    apart.firstInOtherColour = text;
                }
            }
            if (inDrawn == inExpected) continue;
            ++apart.drawnByOneOnly;
            apart.farthest = std::max(apart.farthest, inDrawn ? toExpected[i] : toDrawn[i]);
        }
    return apart;
}

} // namespace zelvo::test
