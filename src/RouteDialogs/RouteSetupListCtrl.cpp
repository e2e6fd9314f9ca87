/*
 * Lists the routes and lets a click on the first column switch the active one. fill copies the
 * manager's routes into m_routes and gives each row its index there; selection, painting and
 * clicks go back from row to route through routeOfRow. The tick is not stored in the row: the
 * delegate asks isRowChecked at each painting, which compares with the manager's navigation state,
 * so a repaint is enough after a change.
 */
#include "RouteDialogs/RouteSetupListCtrl.h"

#include "RouteManager/RouteManager.h"
#include "platform/dialogs/Dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

namespace {

// Draws a check box frame in place of the text of column 0.
class CheckBoxColumnDelegate : public QStyledItemDelegate {
public:
    explicit CheckBoxColumnDelegate(RouteSetupListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell is first drawn as usual but with its text removed, so the selection colour
        // stays and the "*" that fill puts there is not seen under the box.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

        QStyleOptionButton box;
        // The box is at most 13 pixels and leaves room in low rows: a row 17 high gives 13, one 12
        // high gives 10. In a cell 40 wide and 17 high it starts 13 pixels from the left and 2
        // from the top.
        const int size = std::min(option.rect.height() - 2, 13);
        box.rect = QRect(option.rect.x() + (option.rect.width() - size) / 2, option.rect.y() + (option.rect.height() - size) / 2,
                         size, size);
        box.state = QStyle::State_Enabled | (m_list->isRowChecked(index.row()) ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    }

private:
    RouteSetupListCtrl* m_list;
};

} // namespace

RouteSetupListCtrl::RouteSetupListCtrl(QWidget* parent, unsigned style) : CListCtrlEx(parent, style) {
    // Full-row selection.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // setItemDelegate does not take ownership; the delegate is deleted with the list because the
    // list is its parent.
    setItemDelegate(new CheckBoxColumnDelegate(this));
}

void RouteSetupListCtrl::fill() {
    // The rows go before m_routes is replaced, so no row is left with an index into the old list.
    deleteAllItems();
    m_routes = RouteManager::getInstance()->getRoutes();
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        const int row = insertItem(getItemCount(), "*");
        setItemText(row, 1, m_routes[i].routeName);
        // The row returned by insertItem is used, and the index is kept as item data, so the link
        // to the route does not depend on where the row stands.
        setItemData(row, static_cast<ItemData>(i));
    }
    sizeColumns();
}

// The pointer leads into m_routes and is good only until the next fill. Null comes back for a row
// outside the list or an index outside m_routes.
const RouteEntry* RouteSetupListCtrl::routeOfRow(int row) const {
    if (row < 0 || row >= getItemCount()) return nullptr;
    const ItemData index = getItemData(row);
    if (index < 0 || static_cast<std::size_t>(index) >= m_routes.size()) return nullptr;
    return &m_routes[static_cast<std::size_t>(index)];
}

std::vector<RouteEntry> RouteSetupListCtrl::getSelectedRoutes() const {
    std::vector<RouteEntry> selected;
    for (const int row : selectedRows())
        if (const RouteEntry* route = routeOfRow(row)) selected.push_back(*route);
    return selected;
}

bool RouteSetupListCtrl::isRowChecked(int row) const {
    const RouteEntry* route = routeOfRow(row);
    // The id -1 stands for no route, and activeRoute is -1 when none is active. Without the first
    // test an entry with that id would then be ticked.
    return route && route->routeId != -1 && route->routeId == RouteManager::getInstance()->getNavigationState().activeRoute;
}

void RouteSetupListCtrl::sizeColumns() { autoSizeColumns(); }

void RouteSetupListCtrl::handleClick(const QPoint& point) {
    QRect cell;
    for (int row = 0; row < getItemCount(); ++row) {
        // The check box column is searched in all rows first. A hit there ends the click, so it
        // never goes on to the name column.
        if (getListCellRect(*this, row, 0, LVIR_BOUNDS, cell) && cell.contains(point)) {
            const RouteEntry* route = routeOfRow(row);
            if (!route) return;
            RouteManager* manager = RouteManager::getInstance();
            manager->setActiveRoute(manager->getActiveRoute() == route->routeId ? -1 : route->routeId);
            // The tick may move from one row to another, so the whole viewport is repainted; the
            // rows themselves need no refill.
            viewport()->update();
            return;
        }
    }
    for (int row = 0; row < getItemCount(); ++row) {
        if (getListCellRect(*this, row, 1, LVIR_BOUNDS, cell) && cell.contains(point)) {
            setItemSelected(row, true);
            return;
        }
    }
}

void RouteSetupListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling of the release first, so the selection made in
    // handleClick comes after it and is not undone by it.
    CListCtrlEx::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    zelvo::platform::runGuarded([&] { handleClick(point); });
}
