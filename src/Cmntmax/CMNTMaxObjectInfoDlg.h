#pragma once
// "Object info" of the NT/MAX chart: a tree of the chart and mariner objects
// within 5 pixels of a double click, each related object once, and for the
// object selected in the tree its attributes with their values.
#include "platform/CMapComponents.h"
#include "GuiUtility/WinGeometry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/TreeControl.h"

#include <QPoint>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMNTMaxObjectInfoDlg;

// The library that fills the dialog.
class ICMNTMaxObjectInfoDialogHolder {
public:
    virtual ~ICMNTMaxObjectInfoDialogHolder() = default;
    virtual void fillObjectInfoDialog(const RECT& clientRect, const QPoint& point, CMNTMaxObjectInfoDlg& dialog) = 0;
};

class CMNTMaxObjectInfoDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 337;
    static constexpr int IDC_TREE = 1591, IDC_ATTRIBUTES = 1592;
    static const zelvo::platform::DialogResource& dialogTemplate();

    CMNTMaxObjectInfoDlg(ICMNTMaxObjectInfoDialogHolder* holder, const RECT& clientRect, const QPoint& point,
                         QWidget* parent = nullptr);
    ~CMNTMaxObjectInfoDlg() override;

    // Tree, list and references emptied.
    void clearContents();
    // The objects as root nodes with their related objects below them; the
    // first node is selected and its attributes shown.
    void addObjects(const std::vector<cmap::Guid>& ids);
    // The attributes of the node's object into the list.
    void showAttributes(zelvo::platform::TreeControl::Handle node);

    // An attribute's value as the list shows it.
    static std::string formatAttributeValue(const cmap::Variant& value, int attributeCode,
                                            cmap::Dictionary* dictionary, cmap::AttributeFormatter* formatter);
    // "dd.MM.yyyy HH:mm" of an automation date whose milliseconds mark unknown parts.
    static std::string formatDate(double automationDate);

    zelvo::platform::TreeControl* tree() const;
    // The object ids held for the tree's nodes, in the order they were added.
    std::vector<cmap::Guid> heldIds() const;

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;

private:
    bool addObjectNode(zelvo::platform::TreeControl::Handle parent, const cmap::Guid& id,
                       const std::shared_ptr<cmap::SystemObject>& system, cmap::AttributeFormatter* formatter);
    bool isHeld(const cmap::Guid& id) const;

    ICMNTMaxObjectInfoDialogHolder* holder;
    RECT clientRect;
    QPoint point;
    // The object of each node (the node's item data is its index).
    std::vector<std::pair<cmap::Guid, std::shared_ptr<cmap::SystemObject>>> references;
};
