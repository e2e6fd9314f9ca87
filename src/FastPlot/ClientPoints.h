#pragma once
// Client pixels as the chart view hands them out (QPoint) and as the pixel
// geometry helpers take them (POINT, RECT with the right and bottom edges
// outside).
#include "GuiUtility/WinGeometry.h"

#include <QPoint>
#include <QRect>

inline POINT toPOINT(const QPoint& p) { return POINT{p.x(), p.y()}; }
inline QPoint toQPoint(const POINT& p) { return QPoint(p.x, p.y); }
inline RECT toRECT(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

inline constexpr int kMaxDistanceSq = 2147483647;
