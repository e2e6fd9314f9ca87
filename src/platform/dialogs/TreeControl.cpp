/*
 * Wraps QTreeWidget so that a dialog handles nodes as plain pointers and hears of the user's
 * selection changes. One connection turns currentItemChanged into a dialog notification; the
 * methods that insert, clear or select block the tree's signals while they work, which keeps
 * program changes out of it. Handles point to items the tree owns.
 */
#include "platform/dialogs/TreeControl.h"

#include "platform/dialogs/Controls.h"
#include "platform/dialogs/StandardControls.h"

namespace zelvo::platform {

namespace {
constexpr int kDataRole = Qt::UserRole;
}

TreeControl::TreeControl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setReportsOwnChanges(this);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { notifyParent(this, Notify::SelChange); });
}

TreeControl::Handle TreeControl::insertItem(const std::string& text, Handle parent) {
    const QSignalBlocker quiet(this);
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, QString::fromStdString(text));
    node->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    return node;
}

void TreeControl::deleteAllItems() {
    // Clearing moves the current item, which would otherwise be reported as a selection change.
    // Handles given out earlier are invalid afterwards.
    const QSignalBlocker quiet(this);
    clear();
}

int TreeControl::getCount() const {
    int count = 0;
    // The iterator wants a non-const tree; counting changes nothing. Nodes of all levels count,
    // collapsed ones too.
    for (QTreeWidgetItemIterator it(const_cast<TreeControl*>(this)); *it; ++it) ++count;
    return count;
}

std::string TreeControl::getItemText(Handle item) const { return item ? item->text(0).toStdString() : std::string(); }

TreeControl::ItemData TreeControl::getItemData(Handle item) const {
    return item ? static_cast<ItemData>(item->data(0, kDataRole).toLongLong()) : 0;
}

bool TreeControl::setItemData(Handle item, ItemData data) {
    if (item == nullptr) return false;
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

TreeControl::Handle TreeControl::getParentItem(Handle item) const { return item ? item->parent() : nullptr; }

std::vector<TreeControl::Handle> TreeControl::getChildItems(Handle parent) const {
    std::vector<Handle> children;
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) children.push_back(parent ? parent->child(i) : topLevelItem(i));
    return children;
}

TreeControl::Handle TreeControl::getSelectedItem() const { return currentItem(); }

bool TreeControl::selectItem(Handle item) {
    const QSignalBlocker quiet(this);
    setCurrentItem(item);
    if (item != nullptr) item->setSelected(true);
    return true;
}

TreeControl::Handle TreeControl::getFirstVisibleItem() const {
    // Nothing lies at the corner of an empty tree; topLevelItem(0) is then null as well.
    QTreeWidgetItem* top = itemAt(0, 0);
    return top != nullptr ? top : topLevelItem(0);
}

void TreeControl::setRedraw(bool on) {
    setUpdatesEnabled(on);
    // Asks for a repaint of what changed while updates were off.
    if (on) viewport()->update();
}

} // namespace zelvo::platform
