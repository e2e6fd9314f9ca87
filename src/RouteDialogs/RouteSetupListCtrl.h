#pragma once
// The list of routes in the route list dialog: a check box column that is ticked
// on the active route (a click on it activates that route, or deactivates it when
// it is the active one) and the route's name. Each row carries its index in the
// route list of the last fill.
#include "RouteManager/RouteNavigationState.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "ZelvoDialog/ListCellRect.h"

#include <QRect>

#include <vector>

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
