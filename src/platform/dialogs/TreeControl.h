#pragma once
// A tree of text nodes, each with an integer of the program's own (item data).
// Nodes are addressed by handle (null: none, or the root as a parent). A
// selection the user makes reports Notify::SelChange to the dialog; changes
// made here report nothing. A dialog makes it for a Custom control:
//   subclassControl<zelvo::platform::TreeControl>(IDC_TREE);
#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::platform {

class TreeControl : public QTreeWidget {
public:
    using Handle = QTreeWidgetItem*;
    using ItemData = std::intptr_t;

    explicit TreeControl(QWidget* parent);

    // Appends a node as the last child of the parent (null: a root node).
    Handle insertItem(const std::string& text, Handle parent = nullptr);
    void deleteAllItems();
    int getCount() const;

    std::string getItemText(Handle item) const;
    ItemData getItemData(Handle item) const;  // 0 for none
    bool setItemData(Handle item, ItemData data);
    Handle getParentItem(Handle item) const;
    std::vector<Handle> getChildItems(Handle parent) const;  // null: the roots

    Handle getSelectedItem() const;
    // Selects the node (null: none), without notification.
    bool selectItem(Handle item);
    // The first node shown at the top of the control.
    Handle getFirstVisibleItem() const;

    // Off: the tree stops repainting until switched on again.
    void setRedraw(bool on);
};

} // namespace zelvo::platform
