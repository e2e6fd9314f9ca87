#pragma once
// The list of routes in the route list dialog: a check box column that is ticked
// on the active route (a click on it activates that route, or deactivates it when
// it is the active one) and the route's name. Each row carries its index in the
// route list of the last fill.
#include "RouteManager/RouteNavigationState.h"
#include "ZelvoDialog/CListCtrlEx.h"

#include <QRect>

#include <vector>

// Rectangle kinds of a list cell.
enum ListCellRectKind { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3 };

// The rectangle of a list cell in the list's viewport: column 0 is the row's
// rectangle up to the left edge of column 1 (the whole row when there is only
// one column); any other column is that column's part of the row. False when the
// row or column does not exist.
bool getListCellRect(const zelvo::platform::ListViewControl& list, int row, int column, int kind, QRect& rect);

class RouteSetupListCtrl : public CListCtrlEx {
public:
    explicit RouteSetupListCtrl(QWidget* parent = nullptr, unsigned style = 0);

    // Refills the rows from the route manager's route list.
    void fill();
    // Copies of the routes of the selected rows, top to bottom.
    std::vector<RouteEntry> getSelectedRoutes() const;
    const std::vector<RouteEntry>& getRoutes() const { return m_routes; }
    // The route of a row (its item data), or none.
    const RouteEntry* routeOfRow(int row) const;
    // Whether the row's check box is ticked (its route is the active route).
    bool isRowChecked(int row) const;
    // Both columns to the larger of heading and content.
    void sizeColumns();
    // A click at a viewport point: on a check box it activates or deactivates
    // that row's route, on a name it selects the row.
    void handleClick(const QPoint& point);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<RouteEntry> m_routes;
};
