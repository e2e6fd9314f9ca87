/*
 * Shows a tree of named nodes and, below it, the text of the selected one. Filling walks the nodes
 * depth first, appends each value to a flat list and stores its index in the tree entry. A
 * selection change runs from the tree's signal through the dialog's command dispatch to the lookup
 * of that index. The tree is filled during initialisation, so the info has to be set before the
 * dialog is run.
 */
#include "MDIChildWnd/MapObjectInfoDlg.h"

#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"

#include <QDialog>
#include <QTreeWidget>

using namespace zelvo::platform;

namespace {

// The entry's index into the value list.
constexpr int kValueIndexRole = Qt::UserRole;

} // namespace

// The template is built on the first call and shared by later ones.
const DialogResource& MapObjectInfoDialog::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Map Object Info";
        r.cx = 202;
        r.cy = 263;
        r.fontName = "MS Shell Dlg";
        r.fontPointSize = 8;
        r.style = DialogStyle::Resizable | DialogStyle::ToolWindow;
        r.controls = {
            {IDC_TREE, ControlKind::Custom, 6, 6, 192, 126, "", ControlStyle::Border | ControlStyle::TabStop},
            {IDC_TEXT, ControlKind::Edit, 6, 138, 192, 120, "",
             ControlStyle::Multiline | ControlStyle::ReadOnly | ControlStyle::AutoVScroll | ControlStyle::VScroll |
                 ControlStyle::Border | ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

MapObjectInfoDialog::MapObjectInfoDialog(QWidget* parent) : Dialog(dialogTemplate(), parent) {
    // The template lists the tree as a custom control, so the widget itself is made here.
    setControlFactory(IDC_TREE, [this](QWidget* owner, const ControlResource&) -> QWidget* {
        auto* view = new QTreeWidget(owner);
        view->setHeaderHidden(true);
        view->setColumnCount(1);
        view->setRootIsDecorated(true);
        view->setItemsExpandable(true);
        // With the view as context object the connection ends with the view, so the captured
        // dialog is not called for a destroyed tree.
        QObject::connect(view, &QTreeWidget::currentItemChanged, view,
                         [this] { sendCommand(IDC_TREE, Notify::SelChange); });
        return view;
    });
    connectCommand(IDC_TREE, Notify::SelChange, [this] { showSelectedValue(); });
}

QTreeWidget* MapObjectInfoDialog::tree() const { return itemAs<QTreeWidget>(IDC_TREE); }

bool MapObjectInfoDialog::onInitDialog() {
    // The base goes first: fillTree needs the tree control and does nothing without it.
    Dialog::onInitDialog();
    APIUtility::restoreWindowPlacement(window(), PlacementKey, true, true);
    fillTree();
    LanguageManager::getInstance();
    setCaption(LanguageManager::getStr("str_CM93E2MAPOBJECTINFODLG_TITLE"));
    return true;
}

void MapObjectInfoDialog::onDestroy() {
    Dialog::onDestroy();
    if (window()) APIUtility::saveWindowPlacement(window(), PlacementKey);
}

// The 18 pixels are three gaps of 6: above, between and below. At height 263 each half is 122, so
// the text starts at 134 and ends at 256.
void MapObjectInfoDialog::onSize(SizeType, int width, int height) {
    QWidget* view = item(IDC_TREE);
    QWidget* text = item(IDC_TEXT);
    if (view == nullptr || text == nullptr) return;
    const int half = (height - 18) / 2;
    view->setGeometry(6, 6, width - 12, half);
    text->setGeometry(6, 12 + half, width - 12, half);
    view->update();
    text->update();
}

void MapObjectInfoDialog::fillTree() {
    QTreeWidget* view = tree();
    if (view == nullptr) return;
    view->clear();
    // Cleared together with the entries, whose stored indices point into this list.
    values.clear();
    addNode(nullptr, root);
    QTreeWidgetItem* top = view->topLevelItem(view->topLevelItemCount() - 1);
    if (top == nullptr) return;
    // Making the root current fires the selection change that fills the text, so the values must
    // be complete by now.
    view->setCurrentItem(top);
    view->expandAll();
}

// The value is pushed before the recursion, so size - 1 is this node's own index. A root with
// children A (which has a child C) and B gets root 0, A 1, C 2, B 3.
void MapObjectInfoDialog::addNode(QTreeWidgetItem* parent, const MapObjectInfoNode& node) {
    values.push_back(node.getValue());
    auto* entry = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree());
    entry->setText(0, QString::fromStdString(node.getName()));
    entry->setData(0, kValueIndexRole, static_cast<int>(values.size() - 1));
    for (const MapObjectInfoNode& child : node.getChildren()) addNode(entry, child);
}

void MapObjectInfoDialog::showSelectedValue() {
    const QTreeWidget* view = tree();
    const QTreeWidgetItem* selected = view != nullptr ? view->currentItem() : nullptr;
    if (selected == nullptr) return;
    bool ok = false;
    const int index = selected->data(0, kValueIndexRole).toInt(&ok);
    // An entry without a usable index leaves the text as it is.
    if (ok && index >= 0 && static_cast<std::size_t>(index) < values.size())
        setItemText(IDC_TEXT, values[static_cast<std::size_t>(index)]);
}

void MapObjectInfoDialogPresenter::showMapObjectInfo(const MapObjectInfoNode& info, QWidget* parent) {
    MapObjectInfoDialog dialog(parent != nullptr ? parent->window() : nullptr);
    dialog.setInfo(info);
    dialog.doModal();
}
