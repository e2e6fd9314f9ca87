/*
 * Default drawing of a depth label: one decimal, so 12.34 reads 12.3, with the text's baseline
 * starting at the point and the painter's state restored afterwards.
 */
#include "DepthDB/DepthChartView.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <cstdio>

void DepthChartView::paintDepthLabel(QPainter& painter, const QPointF& point, double depth, int alpha,
                                     COLORREF color, const QFont& font, int /*size*/) const {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", depth);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color), alpha));
    painter.drawText(point, QString::fromUtf8(text));
    painter.restore();
}
