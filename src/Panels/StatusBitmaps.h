#pragma once
// The pictures of the instrument panels' status strip: balls for the age of an
// input and the position source of the GPS. They are the program's own
// drawings, 16 x 16 pixels on pure blue, which is drawn see-through, and are
// registered as the bitmap resources 207 to 211.
#include "platform/WinTypes.h"

#include <QImage>

#include <utility>
#include <vector>

class QPainter;

namespace panels {

enum StatusBitmap {
    GreenBallBitmap = 207,     // input status 2: ok
    YellowBallBitmap = 208,    // 1: old
    RedBallBitmap = 209,       // anything else: none
    SatelliteBitmap = 210,     // position from a position sentence
    DeadReckoningBitmap = 211, // position by dead reckoning
};

inline constexpr int StatusStripWidth = 16;
inline constexpr int StatusBitmapSize = 16;
// Pure blue, the see-through colour of the status pictures.
inline constexpr COLORREF StatusBitmapKey = RGB(0, 0, 255);

// The drawing of one of the five pictures; a null image for another id.
QImage drawStatusBitmap(int id);
// Registers the five pictures with the bitmap resources (once).
void registerStatusBitmaps();
// The ball of an input status.
int statusBallBitmap(int inputStatus);

// Paints the strip at the panel's left edge: 16 x height in the panel's
// background colour with each picture (bitmap id, y) drawn see-through at x 0.
void paintStatusStrip(QPainter& painter, int height, COLORREF bkColor, const std::vector<std::pair<int, int>>& pictures);

} // namespace panels
