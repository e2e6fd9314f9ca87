/*
 * Finds the rectangle of a list cell from the visual rectangles of Qt's item view. The kind
 * argument is not used. The output rectangle is left alone when the row or column is out of range.
 */
#include "ZelvoDialog/ListCellRect.h"

bool getListCellRect(const zelvo::platform::ListViewControl& list, int row, int column, int, QRect& rect) {
    if (row < 0 || row >= list.getItemCount() || column < 0 || column >= list.getColumnCount()) return false;
    QTreeWidgetItem* item = list.topLevelItem(row);
    if (!item) return false;
    const QModelIndex first = list.model()->index(row, 0);
    if (column != 0) {
        rect = list.visualRect(first.siblingAtColumn(column));
        return rect.isValid();
    }
    // The row's rectangle, cut at the left edge of column 1.
    QRect rowRect = list.visualRect(first);
    for (int c = 1; c < list.getColumnCount(); ++c) rowRect = rowRect.united(list.visualRect(first.siblingAtColumn(c)));
    if (!rowRect.isValid()) return false;
    if (list.getColumnCount() > 1) {
        const QRect second = list.visualRect(first.siblingAtColumn(1));
        if (!second.isValid()) return false;
        // QRect's right edge is inclusive: with column 1 starting at 120, column 0 ends at 119.
        rowRect.setRight(second.left() - 1);
    }
    rect = rowRect;
    return rect.isValid();
}
