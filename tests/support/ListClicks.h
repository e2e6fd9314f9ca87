#pragma once
// A left click (press and release) at the centre of a cell of a report list, as
// the user gives it.
#include "ZelvoDialog/ListCellRect.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace zelvo::test {

inline void clickListCell(zelvo::platform::ListViewControl& list, int row, int column) {
    QRect cell;
    ASSERT_TRUE(getListCellRect(list, row, column, LVIR_BOUNDS, cell));
    const QPointF at = QRectF(cell).center();
    const QPointF global = QPointF(list.viewport()->mapToGlobal(at.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
}

} // namespace zelvo::test
