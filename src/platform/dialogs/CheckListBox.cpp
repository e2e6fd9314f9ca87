/*
 * A list widget that gives each row a check box as the model reports it inserted, and reads or
 * sets the checks by row index, where a row that does not exist gives a null item.
 */
#include "platform/dialogs/CheckListBox.h"

#include <QAbstractItemModel>

namespace zelvo::platform {

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent) {
    // Every item, however it was added, gets its check box (unchecked).
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            if (QListWidgetItem* entry = item(row)) {
                entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
                // An item that arrives with a check state keeps it.
                if (!entry->data(Qt::CheckStateRole).isValid()) entry->setCheckState(Qt::Unchecked);
            }
    });
}

int CheckListBox::getCheck(int index) const {
    const QListWidgetItem* entry = item(index);
    if (entry == nullptr) return -1;
    return entry->checkState() == Qt::Checked ? 1 : 0;
}

bool CheckListBox::setCheck(int index, bool checked) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr) return false;
    // Holds back itemChanged; the model's own signals still reach the view.
    const QSignalBlocker quiet(this);
    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

} // namespace zelvo::platform
