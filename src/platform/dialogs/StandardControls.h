#pragma once
// The widget classes the dialog layer makes for its control kinds where Qt's own
// widgets behave differently: static texts with '&' prefixes and end ellipsis,
// owner-drawn buttons and drop-down lists that ask their dialog to draw them.
#include "platform/dialogs/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>

class QPainter;

namespace zelvo::platform {

class OwnerDrawDelegate;

// State bits of an owner-drawn item.
inline constexpr unsigned ODS_SELECTED = 0x0001;
inline constexpr unsigned ODS_DISABLED = 0x0004;
inline constexpr unsigned ODS_FOCUS = 0x0010;
inline constexpr unsigned ODS_COMBOBOXEDIT = 0x1000;  // the closed face of a drop-down list

// One owner-draw request: the control, the item (-1: the closed face of a list
// without a selection, or a button), its state, the painter and rectangle.
struct DrawItemInfo {
    int controlId = 0;
    int itemId = -1;
    unsigned state = 0;
    QPainter* painter = nullptr;
    QRect rect;
    std::intptr_t itemData = 0;
    QWidget* control = nullptr;
};

// Sends an owner-draw request to the dialog that holds the control (Dialog::onDrawItem).
void requestDrawItem(QWidget* control, DrawItemInfo& info);
// Reports a notification of a control to its dialog, as a control's WM_COMMAND does.
void notifyParent(QWidget* control, Notify code);

class StaticText : public QLabel, public ControlAccess {
public:
    StaticText(QWidget* parent, unsigned style);
    std::optional<std::string> accessText() const override { return m_text; }
    bool accessSetText(const std::string& text) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    std::string m_text;
    unsigned m_style;
};

// A three-state check box whose clicks run unchecked -> checked -> indeterminate.
class ThreeStateCheckBox : public QCheckBox {
public:
    explicit ThreeStateCheckBox(QWidget* parent);

protected:
    void nextCheckState() override;
};

// A static control the dialog draws (Dialog::onDrawItem), over its whole rectangle.
class OwnerDrawStatic : public QWidget {
public:
    explicit OwnerDrawStatic(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

class OwnerDrawButton : public QPushButton {
public:
    explicit OwnerDrawButton(QWidget* parent) : QPushButton(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A drop-down list whose items and closed face the dialog draws.
class OwnerDrawComboBox : public QComboBox {
public:
    explicit OwnerDrawComboBox(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A list box whose items the dialog draws, all of one height.
class OwnerDrawListBox : public QListWidget {
public:
    explicit OwnerDrawListBox(QWidget* parent);
    void setItemHeight(int height);

private:
    OwnerDrawDelegate* m_delegate;
};

} // namespace zelvo::platform
