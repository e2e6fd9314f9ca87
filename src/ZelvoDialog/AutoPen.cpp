/*
 * Swaps a pen into a painter and restores the old one in the destructor, so nested pens must end
 * in reverse order of creation.
 */
#include "ZelvoDialog/AutoPen.h"

#include <QPainter>

namespace {
Qt::PenStyle toQtStyle(int style) {
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    // PS_SOLID and unknown styles both draw solid.
    default: return Qt::SolidLine;
    }
}
} // namespace

AutoPen::AutoPen(QPainter& painter, int penStyle, int width, COLORREF color)
    : m_pen(QBrush(QColor(GetRValue(color), GetGValue(color), GetBValue(color))), width, toQtStyle(penStyle),
            Qt::RoundCap, Qt::RoundJoin),
      m_previous(painter.pen()), m_painter(painter) {
    m_painter.setPen(m_pen);
}

AutoPen::~AutoPen() { m_painter.setPen(m_previous); }
