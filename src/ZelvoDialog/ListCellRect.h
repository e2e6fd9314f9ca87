#pragma once
// Where a cell of a report list lies, for lists that draw or hit-test their own cells.
#include "platform/dialogs/ListViewControl.h"

#include <QRect>

// Rectangle kinds of a list cell.
enum ListCellRectKind { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3 };

// The rectangle of a list cell in the list's viewport: column 0 is the row's
// rectangle up to the left edge of column 1 (the whole row when there is only
// one column); any other column is that column's part of the row. False when the
// row or column does not exist.
bool getListCellRect(const zelvo::platform::ListViewControl& list, int row, int column, int kind, QRect& rect);
