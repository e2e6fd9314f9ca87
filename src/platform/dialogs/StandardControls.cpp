/*
 * Gives the dialog layer's controls their drawing, text and click behaviour. Owner-drawn controls
 * fill a DrawItemInfo with their id, state, rectangle and a live painter, and requestDrawItem
 * hands it to the dialog found from the widget; the drop-down list and the list box do the same
 * for their rows through one delegate class. The painter in a request belongs to the running
 * paint, so a handler must not keep it. Notifications travel the same way through notifyParent.
 * Static text keeps its source string and derives the shown one from it.
 */
#include "platform/dialogs/StandardControls.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogResource.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace zelvo::platform {

void requestDrawItem(QWidget* control, DrawItemInfo& info) {
    if (Dialog* dialog = Dialog::fromWidget(control)) dialog->drawItem(info);
}

void notifyParent(QWidget* control, Notify code) {
    if (Dialog* dialog = Dialog::fromWidget(control)) dialog->sendCommand(controlId(control), code);
}

// ---------------------------------------------------------------------------

StaticText::StaticText(QWidget* parent, unsigned style) : QLabel(parent), m_style(style) {
    // Plain text keeps Qt from reading a string such as "<b>" as markup.
    setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignTop;
    align |= (style & ControlStyle::Right) ? Qt::AlignRight : (style & ControlStyle::Center) ? Qt::AlignHCenter
                                                                                               : Qt::AlignLeft;
    setAlignment(align);
    // Elision works on one line, so a text with EndEllipsis must not wrap.
    setWordWrap(!(style & ControlStyle::EndEllipsis));
}

bool StaticText::accessSetText(const std::string& text) {
    m_text = text;
    refresh();
    return true;
}

// Starts from m_text, not from the label's current text, so characters elided earlier come back
// when the width grows again. With prefixes on, "&Save && Exit" is shown as "Save & Exit".
void StaticText::refresh() {
    QString shown = QString::fromStdString(m_text);
    if (!(m_style & ControlStyle::NoPrefix)) {
        // '&' marks the mnemonic letter; "&&" is a literal '&'.
        QString plain;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i] == QLatin1Char('&')) {
                if (i + 1 < shown.size() && shown[i + 1] == QLatin1Char('&')) {
                    plain += QLatin1Char('&');
                    ++i;
                }
                continue;
            }
            plain += shown[i];
        }
        shown = plain;
    }
    if (m_style & ControlStyle::EndEllipsis) shown = fontMetrics().elidedText(shown, Qt::ElideRight, width());
    QLabel::setText(shown);
}

void StaticText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The cut depends on width(), so it is made again for the new size.
    if (m_style & ControlStyle::EndEllipsis) refresh();
}

void StaticText::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click counts when the left button is released inside the label; dragging off it before the
    // release reports nothing.
    if ((m_style & ControlStyle::Notify) && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        notifyParent(this, Notify::Clicked);
}

// ---------------------------------------------------------------------------

ThreeStateCheckBox::ThreeStateCheckBox(QWidget* parent) : QCheckBox(parent) { setTristate(true); }

// QCheckBox itself steps through the enum values, which puts the partial state between unchecked
// and checked; the explicit switch gives the other order.
void ThreeStateCheckBox::nextCheckState() {
    switch (checkState()) {
    case Qt::Unchecked:
        setCheckState(Qt::Checked);
        break;
    case Qt::Checked:
        setCheckState(Qt::PartiallyChecked);
        break;
    default:
        setCheckState(Qt::Unchecked);
        break;
    }
}

// ---------------------------------------------------------------------------

void OwnerDrawStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItemInfo info;
    info.controlId = controlId(this);
    info.painter = &painter;
    info.rect = rect();
    info.control = this;
    requestDrawItem(this, info);
}

void OwnerDrawButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItemInfo info;
    info.controlId = controlId(this);
    info.itemId = -1;
    // A pressed button with the focus gives 0x0001 | 0x0010 = 0x0011. QPushButton's own painting
    // is not called, so face and label are both the dialog's to draw.
    info.state = (isDown() ? ODS_SELECTED : 0u) | (isEnabled() ? 0u : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0u);
    info.painter = &painter;
    info.rect = rect();
    info.control = this;
    requestDrawItem(this, info);
}

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // itemHeight 0: a line of the control's font.
    OwnerDrawDelegate(QWidget* control, int itemHeight)
        : QStyledItemDelegate(control), m_control(control), m_itemHeight(itemHeight) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        DrawItemInfo info;
        info.controlId = controlId(m_control);
        info.itemId = index.row();
        info.state = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0u) |
                     ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0u) |
                     ((option.state & QStyle::State_Enabled) ? 0u : ODS_DISABLED);
        info.painter = painter;
        info.rect = option.rect;
        info.itemData = static_cast<std::intptr_t>(index.data(Qt::UserRole).toLongLong());
        info.control = m_control;
        // The view goes on to paint other rows with this painter, so a pen, font or clip the
        // dialog sets must not leak out.
        painter->save();
        requestDrawItem(m_control, info);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), m_itemHeight > 0 ? m_itemHeight : option.fontMetrics.height() + 4);
    }

    void setItemHeight(int height) { m_itemHeight = height; }

private:
    QWidget* m_control;
    int m_itemHeight;
};

OwnerDrawComboBox::OwnerDrawComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new OwnerDrawDelegate(this, 0));
}

void OwnerDrawComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and the arrow; text and icon are cleared because the dialog draws
    // the contents.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    DrawItemInfo info;
    info.controlId = controlId(this);
    info.itemId = currentIndex();
    // An enabled list with the focus gives 0x1000 | 0x0001 | 0x0010 = 0x1011.
    info.state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0u) | (isEnabled() ? 0u : ODS_DISABLED);
    info.painter = &painter;
    info.rect = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    info.itemData = currentIndex() >= 0 ? static_cast<std::intptr_t>(itemData(currentIndex(), Qt::UserRole).toLongLong()) : 0;
    info.control = this;
    painter.save();
    requestDrawItem(this, info);
    painter.restore();
}

OwnerDrawListBox::OwnerDrawListBox(QWidget* parent) : QListWidget(parent), m_delegate(new OwnerDrawDelegate(this, 0)) {
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
}

void OwnerDrawListBox::setItemHeight(int height) {
    m_delegate->setItemHeight(height);
    // The view keeps the row positions it has worked out, so a new height shows once the items are
    // laid out again.
    doItemsLayout();
}

} // namespace zelvo::platform
