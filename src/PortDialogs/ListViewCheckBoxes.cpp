/*
 * Gives list rows a tick box held in the item's own check state; each row lookup goes through one
 * bounds-checked helper, so a null list or a bad row ends in a failure value.
 */
#include "PortDialogs/ListViewCheckBoxes.h"

#include "platform/dialogs/ListViewControl.h"

#include <QHeaderView>

using zelvo::platform::ListViewControl;

namespace {

QTreeWidgetItem* rowItem(const ListViewControl* list, int row) {
    if (!list || row < 0 || row >= list->getItemCount()) return nullptr;
    return list->topLevelItem(row);
}

} // namespace

int insertCheckItemSorted(ListViewControl* list, const std::string& text) {
    if (!list) return -1;
    // The walk stops at the first greater text, so it relies on rows already in order: with A and
    // C present, B goes to row 1, and so does a second A.
    int row = 0;
    while (row < list->getItemCount() && list->getItemText(row, 0) <= text) ++row;
    row = list->insertItem(row, text);
    if (QTreeWidgetItem* item = rowItem(list, row)) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return row;
}

bool isListItemChecked(const ListViewControl* list, int row) {
    const QTreeWidgetItem* item = rowItem(list, row);
    return item && item->checkState(0) == Qt::Checked;
}

bool setListItemChecked(ListViewControl* list, int row, bool checked) {
    QTreeWidgetItem* item = rowItem(list, row);
    if (!item) return false;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

void setListMode(ListViewControl* list) {
    if (!list) return;
    // Only a list without columns gets one, so a repeated call adds nothing.
    if (list->getColumnCount() == 0) list->insertColumn(0, "");
    list->setHeaderHidden(true);
    list->header()->setStretchLastSection(true);
}
