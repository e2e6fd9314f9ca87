/*
 * Turns one menu item into painted pixels and turns a left mouse release into a click on the host.
 * A paint first lets the panel refresh the cell values, then reads the item type, command id and
 * command flags and draws from them. The move and leave events only maintain the hover flag, which
 * the next paint reads for the background. A release is resolved by screen position, so the cell
 * that receives the event may pass the click to a sibling. Without a host a cell paints as type 3
 * and takes no clicks.
 */
#include "Panels/MenuDisplayCell.h"

#include "Panels/DisplayCellDialog.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Utility/StringUtility.h"
#include "platform/dialogs/Dialog.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionButton>

using zelvo::platform::runGuarded;

MenuDisplayCell::MenuDisplayCell(DisplayCellDialog* owner) : DisplayCell(owner) {}

MenuDisplayCell::~MenuDisplayCell() = default;

void MenuDisplayCell::detachFromPanel() {
    // Once the host pointer is cleared, a late paint falls back to type 3 and a late release finds
    // no host to call.
    DisplayCell::detachFromPanel();
    host = nullptr;
}

COLORREF MenuDisplayCell::fadedTextColor(COLORREF text, COLORREF background) {
    // The division truncates the signed difference: text 0 on background 200 gives 200 + (-200 /
    // 3) = 200 - 66 = 134. The result lies between the two channels, so it fits a BYTE.
    const auto blend = [](int t, int b) { return static_cast<BYTE>(b + (t - b) / 3); };
    return RGB(blend(GetRValue(text), GetRValue(background)), blend(GetGValue(text), GetGValue(background)),
               blend(GetBValue(text), GetBValue(background)));
}

void MenuDisplayCell::paintButton(QPainter& painter) {
    const int type = host ? host->getMenuItemType(this) : 3;
    const bool submenu = type == 1;
    const bool separator = type == 2;
    const int commandId = type == 0 && host ? host->getMenuItemCommandId(this) : -1;
    bool checked = false;
    bool enabled = true;
    bool hasCheckBox = false;
    // The defaults set above stand when there is no panel or panel host: enabled, unchecked and
    // without a check box.
    if (panel && panel->getHost()) panel->getHost()->getCommandCheckAndEnableFlags(commandId, checked, enabled, hasCheckBox);

    // A QFont sized in points reports a pixel size of -1, so the point size stands in as the unit
    // for the check box and arrow.
    const double m = getValueFont().pixelSize() > 0 ? getValueFont().pixelSize() : getValueFont().pointSizeF();
    const double w = width();
    const double h = height();
    const QRectF whole(0, 0, w, h);
    const QRectF box(0, 0, h, h);
    // The three areas tile the button: with w 200, h 40 and m 16 the box spans 0 to 40, the label
    // 40 to 184 and the arrow 184 to 200.
    const QRectF label(h, 0, w - h - m, h);
    const QRectF arrow(w - m, 0, m, h);

    if (separator) {
        painter.fillRect(whole, colorFromColorRef(bkColor));
        painter.fillRect(label, colorFromColorRef(textColor));
        return;
    }
    const COLORREF text = enabled ? textColor : fadedTextColor(textColor, bkColor);
    const QColor background = colorFromColorRef(hover ? HoverColor : bkColor);
    painter.fillRect(box, background);
    if (hasCheckBox) {
        const double centre = (0 + h) / 2;
        const int left = static_cast<int>(centre - m / 2);
        const int top = static_cast<int>(centre - m / 2);
        const int right = static_cast<int>(centre + m / 2);
        const int bottom = static_cast<int>(centre + m / 2);
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = QRect(left, top, right - left, bottom - top);
        // Replaces the state that initFrom took from the widget, so the indicator shows only
        // checked or unchecked, whatever the hover.
        option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    }
    painter.fillRect(label, background);
    const QString labelText = QString::fromStdWString(toWideString(getValue()));
    const QFontMetricsF metrics(getValueFont());
    painter.setFont(getValueFont());
    painter.setPen(colorFromColorRef(text));
    painter.save();
    painter.setClipRect(label);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                     metrics.elidedText(labelText, Qt::ElideRight, label.width()));
    painter.restore();
    painter.fillRect(arrow, background);
    if (submenu) {
        // With w 200, h 40 and m 16 the head starts at x 188, has its tip at 196 and reaches from
        // y 16 to 24.
        const double x0 = w - m + m / 4;
        const double c = (0 + h) / 2;
        const QPolygonF head({QPointF(x0, c - m / 4), QPointF(x0 + m / 2, c), QPointF(x0, c + m / 4)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorFromColorRef(text));
        painter.drawPolygon(head);
    }
}

void MenuDisplayCell::paintCell(QPainter& painter) {
    if (panel) panel->prepareCellValues();
    paintButton(painter);
}

void MenuDisplayCell::mouseMoveEvent(QMouseEvent* event) {
    runGuarded([&] {
        const QPoint point = event->position().toPoint();
        const bool over = rect().contains(point);
        // Repaints only when the pointer crosses the edge. Qt keeps sending moves to the pressed
        // widget, so the position can lie outside the cell.
        if (over != hover) {
            hover = over;
            update();
        }
        dragTest(point, event->globalPosition().toPoint());
    });
}

MenuDisplayCell* MenuDisplayCell::buttonAt(const QPoint& globalPoint) {
    QWidget* top = window();
    if (!top) return nullptr;
    // The cast gives null both for no child at the point and for a child of another type.
    return dynamic_cast<MenuDisplayCell*>(top->childAt(top->mapFromGlobal(globalPoint)));
}

void MenuDisplayCell::mouseReleaseEvent(QMouseEvent* event) {
    runGuarded([&] {
        dragArmed = false;
        // The drag is disarmed before this test, so releasing another button ends it too.
        if (event->button() != Qt::LeftButton) return;
        // A release that ends a move or resize of the panel must not also count as a click.
        if (panel && panel->isMovingOrSizing()) {
            panel->endMoveOrSize();
            return;
        }
        MenuDisplayCell* target = buttonAt(event->globalPosition().toPoint());
        if (!target || !target->host) return;
        // The host may close or rebuild the panel in here: its buttons then go
        // only when the event loop is back, and nothing is touched afterwards.
        target->host->cellClicked(target);
    });
}

void MenuDisplayCell::leaveEvent(QEvent*) {
    hover = false;
    dragArmed = false;
    update();
}
