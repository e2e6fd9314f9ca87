/*
 * Implements the host dialog that embeds child dialogs on placeholders, the child dialog itself,
 * and a dialog that rearranges its controls when resized. A host takes over each embedded child in
 * m_subDialogs and keeps it until its own destructor. The resizing dialog works by differences:
 * anchors say which controls follow, onSize compares the new size with the last one, and onDestroy
 * clears the sizes for the next window.
 */
#include "ZelvoDialog/ZelvoDialog.h"

#include "ZelvoDialog/CResizingDialog.h"
#include "ZelvoDialog/ZelvoSubDialog.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QSizeGrip>
#include <QStyle>

using namespace zelvo::platform;

ZelvoDialog::ZelvoDialog(const DialogResource& dialogTemplate, QWidget* parent) : Dialog(dialogTemplate, parent) {}

// Each window is destroyed while its sub-dialog object still exists; only then is the object
// deleted.
ZelvoDialog::~ZelvoDialog() {
    for (auto& [id, subDialog] : m_subDialogs) {
        if (subDialog && subDialog->hasWindow()) subDialog->destroyWindow();
        subDialog.reset();
    }
    m_subDialogs.clear();
}

// Ownership moves only at the end, so after any false return the caller still holds the
// sub-dialog.
bool ZelvoDialog::embedSubDialog(std::unique_ptr<ZelvoSubDialog>& subDialog, int placeholderId) {
    QWidget* placeholder = item(placeholderId);
    if (!placeholder || !subDialog || !window()) return false;
    const QRect rect = placeholder->geometry();

    // The focusable control before the placeholder: the sub-dialog's controls
    // follow it in the tab order.
    QWidget* before = nullptr;
    // Walks the controls up to the placeholder and keeps the last one that can take the focus;
    // those with Qt::NoFocus are passed over.
    for (const auto& control : controls()) {
        if (control == placeholder) break;
        if (control && control->focusPolicy() != Qt::NoFocus) before = control;
    }
    // The neighbour after the insertion point is looked up before the sub-dialog's window is
    // created. It stays null when `before` is the last in the order; without a `before`, the
    // sub-dialog goes ahead of the first control.
    const std::vector<QWidget*> order = tabOrder();
    QWidget* after = nullptr;
    if (before) {
        for (std::size_t i = 0; i + 1 < order.size(); ++i)
            if (order[i] == before) after = order[i + 1];
    } else if (!order.empty()) {
        after = order.front();
    }

    if (!subDialog->create(window())) return false;
    if (QDialog* child = subDialog->window()) {
        child->setGeometry(rect);
        child->stackUnder(placeholder);
        std::vector<QWidget*> chain;
        if (before) chain.push_back(before);
        for (QWidget* control : subDialog->tabOrder()) chain.push_back(control);
        // The chain runs from `before` through the sub-dialog's controls to `after`. An `after`
        // inside the sub-dialog is left out, since the loop above covers that dialog's controls.
        if (after && !subDialog->window()->isAncestorOf(after)) chain.push_back(after);
        setTabOrder(chain);
    }
    placeholder->hide();
    // Without a focus policy the placeholder is also skipped when a later embedding searches for
    // its `before`.
    placeholder->setFocusPolicy(Qt::NoFocus);
    m_subDialogs.emplace_back(placeholderId, std::move(subDialog));
    return true;
}

ZelvoSubDialog* ZelvoDialog::findSubDialog(int placeholderId) const {
    for (const auto& [id, subDialog] : m_subDialogs)
        if (id == placeholderId) return subDialog.get();
    return nullptr;
}

bool ZelvoDialog::onInitDialog() { return Dialog::onInitDialog(); }

// ---------------------------------------------------------------------------

ZelvoSubDialog::ZelvoSubDialog(const DialogResource& dialogTemplate, QWidget* parent)
    : ZelvoDialog(dialogTemplate, parent) {}

bool ZelvoSubDialog::onInitDialog() {
    if (dialogResource().style & DialogStyle::Child) return ZelvoDialog::onInitDialog();
    messageBox("ZelvoSubDialog is NOT a child!", "FATAL ERROR", MB_ICONHAND | MB_TASKMODAL);
    return false;
}

void ZelvoSubDialog::onOK() {}

void ZelvoSubDialog::onCancel() {}

// ---------------------------------------------------------------------------

CResizingDialog::CResizingDialog(const DialogResource& dialogTemplate, QWidget* parent)
    : ZelvoDialog(dialogTemplate, parent) {}

CResizingDialog::~CResizingDialog() { m_anchors.clear(); }

// Packs the flags into the upper 16 bits and the id into the lower 16: id 1323 (0x052B) with flags
// 2 becomes 0x0002052B. Anchoring the same id twice stores two entries, and onSize applies both.
void CResizingDialog::anchorControl(int id, unsigned flags) {
    if ((flags & 0xFFFFu) == 0) return;
    m_anchors.push_back((static_cast<std::uint32_t>(flags) << 16) | (static_cast<std::uint32_t>(id) & 0xFFFFu));
}

// The size the window has once the base has created it becomes its minimum, so the user can only
// enlarge it from there. The grip belongs to the window as its Qt child.
bool CResizingDialog::onCreate() {
    if (!ZelvoDialog::onCreate()) return false;
    QDialog* w = window();
    m_minWidth = w->width();
    m_minHeight = w->height();
    w->setMinimumSize(m_minWidth, m_minHeight);
    m_gripper = new QSizeGrip(w);
    m_gripper->setObjectName(QStringLiteral("gripper"));
    placeGripper(w->width(), w->height());
    m_gripper->show();
    return true;
}

bool CResizingDialog::onInitDialog() { return ZelvoDialog::onInitDialog(); }

QRect CResizingDialog::gripperRect() const { return m_gripper ? m_gripper->geometry() : QRect(); }

// Keeps a square, as wide as the style's scroll bar, in the lower right corner: at width 300 and
// extent 16 it starts at x 284.
void CResizingDialog::placeGripper(int width, int height) {
    if (!m_gripper) return;
    const int size = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_gripper->setGeometry(width - size, height - size, size, size);
    m_gripper->raise();
}

void CResizingDialog::onSize(SizeType type, int width, int height) {
    ZelvoDialog::onSize(type, width, height);
    // Returning before the last size is updated means the next real size is compared with the one
    // before minimizing.
    if (type == SizeType::Minimized) return;
    const int dx = width - m_lastWidth;
    const int dy = height - m_lastHeight;
    // The first size after creation is only recorded, as there is nothing to compare it with.
    // Later, going from 400 to 450 wide gives dx 50, which widens or shifts each anchored control.
    // Growing takes precedence over moving on each axis.
    if (m_lastWidth != 0) {
        for (const std::uint32_t anchor : m_anchors) {
            const unsigned flags = anchor >> 16;
            // The cast to short restores the sign of the id: -1 was stored as 0xFFFF and comes
            // back as -1.
            QWidget* control = item(static_cast<short>(anchor & 0xFFFFu));
            if (!control || flags == 0) continue;
            QRect rect = control->geometry();
            if (flags & GrowWidth)
                rect.setWidth(rect.width() + dx);
            else if (flags & MoveRight)
                rect.translate(dx, 0);
            if (flags & GrowHeight)
                rect.setHeight(rect.height() + dy);
            else if (flags & MoveDown)
                rect.translate(0, dy);
            control->setGeometry(rect);
            control->update();
        }
    }
    m_lastWidth = width;
    m_lastHeight = height;
    placeGripper(width, height);
    if (window()) window()->update();
}

void CResizingDialog::onDestroy() {
    m_minWidth = m_minHeight = 0;
    // With the last size at zero, a newly created window starts by recording its size instead of
    // shifting its controls by the difference from the old window.
    m_lastWidth = m_lastHeight = 0;
    ZelvoDialog::onDestroy();
}
