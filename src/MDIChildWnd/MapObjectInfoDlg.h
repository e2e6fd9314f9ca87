#pragma once
// The chart-object information dialog: the objects the presentation library
// found at a position, as a tree of names above the text of the selected
// entry. It shows a copy of the tree it is given; its place and size are kept
// under "Map Object Info Dialog".
//
//   MapObjectInfoDialog dialog(parent);
//   dialog.setInfo(library->getMapObjectInfo(position));
//   dialog.doModal();
#include "MDIChildWnd/ChartWindowServices.h"
#include "PresLib/MapObjectInfoNode.h"
#include "platform/dialogs/Dialog.h"

#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class MapObjectInfoDialog : public zelvo::platform::Dialog {
public:
    enum { IDD = 249, IDC_TREE = 1250, IDC_TEXT = 1258 };
    static constexpr char PlacementKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Map Object Info Dialog";

    explicit MapObjectInfoDialog(QWidget* parent = nullptr);

    static const zelvo::platform::DialogResource& dialogTemplate();

    // Shows a copy of the tree from the next initialisation on.
    void setInfo(const MapObjectInfoNode& info) { root = info; }
    const MapObjectInfoNode& getInfo() const { return root; }
    // The tree control while the window exists.
    QTreeWidget* tree() const;

protected:
    bool onInitDialog() override;
    void onDestroy() override;
    // Both controls the full width less 12 pixels, each half of the height less 18.
    void onSize(zelvo::platform::SizeType type, int width, int height) override;

private:
    void fillTree();
    void addNode(QTreeWidgetItem* parent, const MapObjectInfoNode& node);
    void showSelectedValue();

    MapObjectInfoNode root;
    // The values of the shown nodes in insertion order; an entry's data is its index.
    std::vector<std::string> values;
};

// The chart window's presenter: the dialog, modal, owned by the main window.
class MapObjectInfoDialogPresenter : public MapObjectInfoPresenter {
public:
    void showMapObjectInfo(const MapObjectInfoNode& info, QWidget* parent) override;
};
