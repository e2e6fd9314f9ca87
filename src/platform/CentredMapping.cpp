/*
 * Brackets a flipped transform between save and restore, so the painter must outlive the object.
 */
#include "platform/CentredMapping.h"

#include <QPainter>
#include <QTransform>

namespace zelvo::platform {

CentredMapping::CentredMapping(QPainter& painter, int originX, int originY) : m_painter(painter) {
    m_painter.save();
    // Replaces any earlier transform, not combining with it: logical (3, 5) lands at (originX + 3,
    // originY - 5).
    m_painter.setTransform(QTransform(1.0, 0.0, 0.0, -1.0, originX, originY));
}

CentredMapping::~CentredMapping() { m_painter.restore(); }

} // namespace zelvo::platform
