/*
 * Paints a progress bar as a row of blocks, each coloured by the gradient at the value its left
 * edge stands for. A value change that alters the number of lit blocks repaints at once, and
 * paintEvent stores the number it has just painted for the next comparison. The comparison and the
 * drawing both start from filledWidth, so they agree on which blocks are lit.
 */
#include "ZelvoDialog/CGradientProgressCtrl.h"

#include <QPainter>

#include <algorithm>

namespace {
QColor gradientQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
} // namespace

CGradientProgressCtrl::CGradientProgressCtrl(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    // The bar's own paint leaves Qt's record of the painted value unset, so
    // Qt's rule for repainting a new value no longer holds: a value that lights
    // another block repaints at once.
    connect(this, &QProgressBar::valueChanged, this, [this] {
        if (litBlocks() != m_paintedLitBlocks) repaint();
    });
}

void CGradientProgressCtrl::setColorStop(COLORREF color, float value) { m_gradient.setColorStop(ColorStop(color, value)); }

void CGradientProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBar(painter);
    m_paintedLitBlocks = litBlocks();
}

int CGradientProgressCtrl::filledWidth() const {
    const int width = rect().width() == 0 ? 1 : rect().width();
    // The product below is taken in 64 bits: 2000 pixels times an offset of 2000000 would overflow
    // an int.
    const int span = maximum() - minimum();
    // An empty range shows a full bar (nothing to wait for).
    return span == 0 ? width : static_cast<int>(static_cast<long long>(width) * (value() - minimum()) / span);
}

int CGradientProgressCtrl::litBlocks() const {
    const int blocks = (rect().width() + BlockWidth - 1) / BlockWidth;
    // Rounded up, as paintBar lights a block once its left edge is inside the filled width: 200
    // pixels over 0..100 at value 51 fill 102 pixels, so 11 blocks are lit.
    return std::clamp((filledWidth() + BlockWidth - 1) / BlockWidth, 0, blocks);
}

void CGradientProgressCtrl::paintBar(QPainter& painter) {
    const QRect client = rect();
    const int width = client.width() == 0 ? 1 : client.width();
    const int lower = minimum();
    const int span = maximum() - lower;
    const int filled = filledWidth();
    const QColor frame = palette().color(QPalette::WindowText);
    for (int x = client.left(); x < client.right() + 1; x += BlockWidth) {
        const QRect block(x, client.top(), BlockWidth, client.height());
        // The bar value at the block's left edge: x = 50 of 200 pixels over 0..100 gives 25.
        const double at = static_cast<double>(x - client.left()) / width * span + lower;
        const COLORREF c = m_gradient.getColor(static_cast<float>(at));
        const QColor colour = gradientQColor(c);
        const QColor dim(GetRValue(c) / 3, GetGValue(c) / 3, GetBValue(c) / 3);
        painter.fillRect(block, dim);
        painter.setPen(frame);
        // The outline of a rectangle drawn with a pen reaches one pixel further right and down,
        // hence the -1.
        painter.drawRect(block.adjusted(0, 0, -1, -1));
        if (x < filled) {
            const QRect inner = block.adjusted(2, 2, -2, -2);
            painter.fillRect(inner, colour);
            painter.setPen(dim);
            painter.drawPoint(inner.topLeft());
            painter.drawPoint(inner.topRight());
            painter.drawPoint(inner.bottomLeft());
            painter.drawPoint(inner.bottomRight());
            painter.fillRect(QRect(QPoint(x + 3, client.top() + 5), QPoint(x + 6, client.top() + 6)), QColor(240, 240, 240));
        }
    }
}
