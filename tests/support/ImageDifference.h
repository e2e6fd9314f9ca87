#pragma once
// Where two pictures of one size first differ, for the message of a test that
// compares a drawing with the one it must equal pixel for pixel.
#include <QImage>

#include <cstdio>
#include <string>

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

} // namespace zelvo::test
