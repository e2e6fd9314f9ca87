#pragma once
// A pen for the length of one drawing step: made and put into the painter when
// created, the painter's previous pen put back when destroyed.
#include "platform/WinTypes.h"

#include <QPen>

class QPainter;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;

class AutoPen {
public:
    AutoPen(QPainter& painter, int penStyle, int width, COLORREF color);
    virtual ~AutoPen();
    AutoPen(const AutoPen&) = delete;
    AutoPen& operator=(const AutoPen&) = delete;

    const QPen& pen() const { return m_pen; }

private:
    QPen m_pen;
    QPen m_previous;
    QPainter& m_painter;
};
