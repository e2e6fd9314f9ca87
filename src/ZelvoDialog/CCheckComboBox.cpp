/*
 * Turns a combo box into a list of check boxes by taking over how a row is drawn, how the closed
 * field is drawn, and what the open list does with clicks and keys. The event filter sends a click
 * or the space bar to toggleItem, which flips the item's data through setItemData. That asks for a
 * repaint, in which the item painter reads the same data back.
 */
#include "ZelvoDialog/CCheckComboBox.h"

#include "platform/dialogs/BitmapResources.h"
#include "platform/dialogs/StandardControls.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

class CheckItemDelegate : public QStyledItemDelegate {
public:
    explicit CheckItemDelegate(CCheckComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        const bool checked = m_combo->getItemData(row) != 0;
        painter->save();
        QRect square = option.rect;
        // QRect::right() is the last pixel inside, hence the - 1 here and the + 1 below: with a
        // check box 22 wide at left 0, the square ends at 21 and the text area starts at 22.
        square.setRight(option.rect.left() + m_combo->checkBoxWidth() - 1);
        square.adjust(0, 1, 0, -1);
        QStyleOptionButton box;
        box.rect = square;
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        m_combo->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_combo);
        QRect textArea = option.rect;
        textArea.setLeft(square.right() + 1);
        const QImage picture = zelvo::platform::loadBitmapResource(m_combo->itemBitmap(row));
        const bool selected = option.state & QStyle::State_Selected;
        // A bitmap that fails to load falls back to the item's text.
        if (m_combo->itemBitmap(row) != 0 && !picture.isNull()) {
            painter->drawImage(textArea.topLeft(), picture);
        } else {
            const QPalette& palette = m_combo->palette();
            painter->fillRect(textArea, palette.color(selected ? QPalette::Highlight : QPalette::Base));
            painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            const QString text = QStringLiteral(" ") + m_combo->itemText(row);
            painter->drawText(textArea, Qt::AlignVCenter | Qt::TextSingleLine,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, textArea.width()));
        }
        if (selected && (option.state & QStyle::State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.rect = textArea;
            m_combo->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_combo);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(option.rect.width(), m_combo->itemHeight(index.row()));
    }

private:
    CCheckComboBox* m_combo;
};

} // namespace

CCheckComboBox::CCheckComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setItemDelegate(new CheckItemDelegate(this));
    // Mouse events arrive at the viewport and key presses at the list itself, so the filter has to
    // sit on both.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
}

int CCheckComboBox::setItemData(int index, std::intptr_t data) {
    if (index < 0 || index >= count()) return -1;
    // Kept as a 64-bit integer, which getItemData reads back with toLongLong. The closed field and
    // the open list are separate widgets, so each needs its own repaint.
    QComboBox::setItemData(index, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)), Qt::UserRole);
    update();
    view()->viewport()->update();
    return 0;
}

void CCheckComboBox::setSelectionText(const std::string& text) {
    m_selectionText = text;
    update();
}

std::intptr_t CCheckComboBox::getItemData(int index) const {
    if (index < 0 || index >= count()) return 0;
    // An item whose data was never set reads as 0, so it starts unchecked.
    return static_cast<std::intptr_t>(itemData(index, Qt::UserRole).toLongLong());
}

void CCheckComboBox::setItemBitmap(int index, int bitmapResourceId) { m_bitmaps[index] = bitmapResourceId; }

int CCheckComboBox::itemBitmap(int index) const {
    const auto found = m_bitmaps.find(index);
    return found == m_bitmaps.end() ? 0 : found->second;
}

int CCheckComboBox::checkBoxWidth() const { return fontMetrics().height() + 6; }

int CCheckComboBox::itemHeight(int index) const {
    int height = fontMetrics().height();
    // The taller of text and bitmap counts, plus 2: a font height of 16 gives 18, and with a
    // bitmap 24 high 26.
    if (const int id = itemBitmap(index)) height = std::max(height, zelvo::platform::loadBitmapResource(id).height());
    return height + 2;
}

// The range check also catches row -1, which a list without a current item gives. The data is
// stored before the dialog is told, so a handler that reads getItemData sees the new state.
void CCheckComboBox::toggleItem(int index) {
    if (index < 0 || index >= count()) return;
    setItemData(index, getItemData(index) == 0 ? 1 : 0);
    zelvo::platform::notifyParent(this, zelvo::platform::Notify::SelChange);
}

void CCheckComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // initStyleOption fills in the current item's text and icon; both are replaced, so the closed
    // field shows the owner's caption alone.
    option.currentText = QString::fromStdString(m_selectionText);
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool CCheckComboBox::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* list = view();
    if (watched == list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The list stays open and takes no selection over.
            return true;
        case QEvent::MouseButtonPress: {
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = list->indexAt(point);
            if (index.isValid() && list->visualRect(index).contains(point)) toggleItem(index.row());
            // The press is passed on, so the list can still make this row the current one, on
            // which the space bar then acts.
            return false;
        }
        default:
            return false;
        }
    }
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            toggleItem(list->currentIndex().row());
            return true;
        }
        // Enter only closes the list; taking the key here keeps the combo box from choosing the
        // current item.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
