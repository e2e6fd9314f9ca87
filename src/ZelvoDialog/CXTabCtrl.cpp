/*
 * Draws the tabs without the style's help: paintEvent visits them in index order, and drawItem
 * fills a tab, places its icon and writes the text in the width the icon left. Geometry, icons and
 * the current index still come from QTabBar. Both text colours are read at each paint, so a new
 * colour shows with the next repaint.
 */
#include "ZelvoDialog/CXTabCtrl.h"

#include <QPainter>

namespace {
COLORREF toColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
constexpr int EdgeHeight = 2;
} // namespace

CXTabCtrl::CXTabCtrl(QWidget* parent)
    : QTabBar(parent), selectedTextColor(toColorRef(palette().color(QPalette::WindowText))),
      textColor(toColorRef(palette().color(QPalette::WindowText))) {}

std::string CXTabCtrl::drawnText(int index) const {
    if (index < 0 || index >= count()) return {};
    // The cut is made before the conversion, so the limit counts UTF-16 units and not UTF-8 bytes.
    return tabText(index).left(MaxTabText).toStdString();
}

void CXTabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) drawItem(painter, i);
}

void CXTabCtrl::drawItem(QPainter& painter, int index) {
    if (index < 0) return;
    QRect rect = tabRect(index);
    const bool selected = index == currentIndex();
    const QString text = QString::fromStdString(drawnText(index));
    painter.save();
    // The top two pixels stay unfilled. A selected tab's text takes them back below, which puts
    // its centre one pixel higher than that of the filled area.
    rect.setTop(rect.top() + EdgeHeight);
    painter.fillRect(rect, palette().color(selected ? QPalette::Base : QPalette::Button));
    const QIcon icon = tabIcon(index);
    if (!icon.isNull()) {
        rect.setLeft(rect.left() + fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        const QSize size = iconSize();
        icon.paint(&painter, QRect(QPoint(rect.left(), rect.top() + (selected ? EdgeHeight : 0)), size));
        rect.setLeft(rect.left() + size.width());
    }
    if (selected) {
        painter.setPen(toQColor(selectedTextColor));
        rect.setTop(rect.top() - EdgeHeight);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    } else {
        painter.setPen(toQColor(textColor));
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
    }
    painter.restore();
}
