/*
 * Keeps the target list in two layers: records of finished texts in m_rows, and the visible items,
 * tied to them by the target id in the item data. loadTargets and updateTarget fill the records,
 * and applyChangedRows copies the changed ones to the items. The delegate asks paintCell about
 * each cell, which looks at the kernel's live targets for alarms, tracking and line style. Mouse
 * events end in OnClick, which acts through the kernel. The kernel must be set before targets are
 * loaded.
 */
#include "TargetWindows/ArpaTargetListCtrl.h"

#include "AISReceiver/ArpaTarget.h"
#include "GuiUtility/APIUtility.h"
#include "TargetWindows/TargetTexts.h"
#include "ZelvoDialog/CachedTextDelegate.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "TargetWindows/TargetWindowsKernel.h"
#include "Utility/StringUtility.h"
#include "platform/dialogs/Dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstdio>
#include <cstdlib>

using zelvo::platform::RGB;

namespace {

// Indexed by column number, so the order must match the Col constants and the array of texts in
// showRow.
const char* const kHeaderKeys[ArpaTargetListCtrl::ColumnCount] = {
    "str_ARPADLG_HDR_TGTNO",      "str_ARPADLG_HDR_HOME",       "str_ARPADLG_HDR_ACTIVE",
    "str_ARPADLG_HDR_TRACKTYPE",  "str_ARPADLG_HDR_TGTNAME",    "str_ARPADLG_HDR_TGTBEARING",
    "str_ARPADLG_HDR_TGTDIST",    "str_ARPADLG_HDR_TGTCOG",     "str_ARPADLG_HDR_TGTSOG",
    "str_ARPADLG_HDR_TGTCPA",     "str_ARPADLG_HDR_TGTTCPA",
};

const QColor kAlarmRed(255, 0, 0);

// Draws the cells of the drawn columns and the red alarm cells; the rest is
// drawn as usual.
class ArpaCellDelegate : public CachedTextDelegate {
public:
    explicit ArpaCellDelegate(ArpaTargetListCtrl* list) : CachedTextDelegate(list), m_list(list) {}

    // A cell goes one of three ways: paintCell draws it whole, it is text on alarm red, or it is
    // ordinary text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        bool red = false;
        if (m_list->paintCell(*painter, option.rect, index.row(), index.column(), red)) return;
        if (!red) return CachedTextDelegate::paint(painter, option, index);
        painter->fillRect(option.rect, kAlarmRed);
        QStyleOptionViewItem white(option);
        // Without the selected state the selection colour cannot cover the red, and the text takes
        // the white set below.
        white.state &= ~QStyle::State_Selected;
        white.palette.setColor(QPalette::Text, Qt::white);
        CachedTextDelegate::paint(painter, white, index);
    }

private:
    ArpaTargetListCtrl* m_list;
};

// Copes with the padding of the number column: leading blanks are skipped and leading zeros do not
// change the value. Text without a number gives 0.
int numberOf(const std::string& text) { return std::atoi(text.c_str()); }

qreal pixelRatioOf(const QPainter& painter) { return painter.device() ? painter.device()->devicePixelRatioF() : 1.0; }

Qt::PenStyle penStyleOf(int style) {
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

} // namespace

// Compares the texts as shown, so a movement too small to alter a rounded figure does not count as
// a change. The changed flag is left out because buildRow sets it in every fresh row.
bool ArpaTargetListRow::differs(const ArpaTargetListRow& o) const {
    return distanceText != o.distanceText || bearingText != o.bearingText || speedText != o.speedText ||
           courseText != o.courseText || cpaText != o.cpaText || tcpaText != o.tcpaText ||
           trackStyleText != o.trackStyleText || trackingText != o.trackingText || nameText != o.nameText ||
           sequenceText != o.sequenceText || id != o.id || watchAlarm != o.watchAlarm ||
           collisionAlarm != o.collisionAlarm;
}

ArpaTargetListCtrl::ArpaTargetListCtrl(QWidget* parent, unsigned style) : CListCtrlEx(parent, style) {
    setRootIsDecorated(false);
    setItemDelegate(new ArpaCellDelegate(this));
    setMouseTracking(true);
}

void ArpaTargetListCtrl::insertColumns() {
    for (int c = 0; c < ColumnCount; ++c) insertColumn(c, languageText(kHeaderKeys[c]));
    // The arrows from the start: the columns are sized to headings that leave
    // room for them.
    refreshHeaderArrows();
}

// Makes a complete record from the target's present state without touching the list. A value that
// is not known becomes a fixed text, so each column always has something to show.
ArpaTargetListRow ArpaTargetListCtrl::buildRow(ArpaTarget& target) const {
    ArpaTargetListRow row;
    row.id = target.getId();
    // AIS numbers are filled with zeros and others with blanks: 1234567 becomes "001234567" or "
    // 1234567". The equal length also lets a comparison of texts follow the numbers.
    row.numberText = formatInt(row.id, 9, target.targetType == ArpaTarget::AISTarget ? '0' : ' ');
    row.trackingText = m_kernel && m_kernel->findArpaTargetTracker(row.id) ? "active" : "inactive";
    row.trackStyleText = target.getTrackLineSettings().getLineAttributes().getIdText();
    row.nameText = target.getName();
    // Before the own ship has a position of this run an AIS target lies at no
    // known distance: figures from where the ship starts would mislead.
    const bool measured = target.hasBearingAndRange();
    row.bearingText = measured ? formatTargetBearing(target.getBearing()) : NotAvailableText;
    row.distanceText = measured ? formatTargetDistance(target.getRange()) : NotAvailableText;
    row.courseText = target.hasCourse() ? formatTargetCourse(target.getCourse()) : NotAvailableText;
    row.speedText = target.hasSpeed() ? formatTargetSpeed(target.getSpeedMadeGood()) : NotAvailableText;
    row.cpaText = measured ? formatCpaText(target.getCPA()) : NotAvailableText;
    row.tcpaText = formatTcpaText(target.getTCPA(), target.isTCPAValid());
    char sequence[16];
    // Blanks in front make the texts sort like numbers: 9 comes before 10, whereas unpadded "10"
    // would come before "9". The longest int needs 11 characters and the terminator, which fits in
    // 16.
    std::snprintf(sequence, sizeof sequence, "% 10d", static_cast<int>(target.sequenceNumber));
    row.sequenceText = sequence;
    row.watchAlarm = target.aisWatchState != 0;
    row.collisionAlarm = target.collisionAlarm;
    row.changed = true;
    return row;
}

// Refills the records only. They reach the visible list with the next applyChangedRows, as every
// new record is marked changed.
void ArpaTargetListCtrl::loadTargets() {
    m_rows.clear();
    std::vector<ArpaTarget*> targets;
    if (!m_kernel || !m_kernel->getArpaTargets(targets)) return;
    for (ArpaTarget* target : targets)
        if (target) m_rows.push_back(buildRow(*target));
}

void ArpaTargetListCtrl::updateTarget(ArpaTarget* target) {
    if (!target || !m_kernel) return;
    ArpaTargetListRow fresh = buildRow(*target);
    for (ArpaTargetListRow& row : m_rows) {
        if (row.id != fresh.id) continue;
        // When nothing differs the old record stays along with its flag, so a change still waiting
        // to be shown is not lost.
        if (row.differs(fresh)) row = std::move(fresh);
        return;
    }
    // An id not met before becomes a new record; showRow adds its item later.
    m_rows.push_back(std::move(fresh));
}

// buildRow reads the whole target, so this must be called while the target still exists.
void ArpaTargetListCtrl::removeTarget(ArpaTarget* target) {
    if (!target || !m_kernel) return;
    const ArpaTargetListRow gone = buildRow(*target);
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        if (it->numberText == gone.numberText) {
            m_rows.erase(it);
            break;
        }
    if (const int item = findItemById(gone.id); item >= 0) deleteItem(item);
}

// Searches anew each time, because sorting and deleting move the items; an index should not be
// kept across either.
int ArpaTargetListCtrl::findItemById(int id) const {
    for (int r = 0; r < getItemCount(); ++r)
        if (getItemData(r) == id) return r;
    return -1;
}

// Rows written last time may still stand in the wrong place, so m_unsorted asks for one more pass
// even when no record has changed since.
bool ArpaTargetListCtrl::hasChangedRows() const {
    if (m_unsorted) return true;
    for (const ArpaTargetListRow& row : m_rows)
        if (row.changed) return true;
    return false;
}

// Compares neighbouring texts in the sort column; equal neighbours count as ordered in both
// directions. Without a valid sort column the answer is false, which leaves the matter to
// sortItems.
bool ArpaTargetListCtrl::inSortOrder() const {
    const int column = sortColumn();
    if (column < 0 || column >= getColumnCount()) return false;
    for (int r = 1; r < getItemCount(); ++r) {
        const std::string before = getItemText(r - 1, column), after = getItemText(r, column);
        if (sortAscending() ? after < before : before < after) return false;
    }
    return true;
}

// Sorts what the previous call wrote, then writes the new changes. A row changed now can therefore
// stand out of order until the next call, which m_unsorted makes sure of.
void ArpaTargetListCtrl::applyChangedRows() {
    // Sorting rewrites and repaints the whole list: not when it is in order.
    if (!inSortOrder()) sortItems();
    m_unsorted = false;
    for (ArpaTargetListRow& row : m_rows) {
        if (!row.changed) continue;
        showRow(row);
        row.changed = false;
        m_unsorted = true;
    }
}

void ArpaTargetListCtrl::showRow(const ArpaTargetListRow& row) {
    int item = findItemById(row.id);
    if (item < 0) {
        // The placeholder is overwritten by the loop below. The id goes in first, since later
        // lookups and painting find the target through it.
        item = insertItem(getItemCount(), "-dummy-");
        setItemData(item, row.id);
        if (QTreeWidgetItem* added = this->row(item)) added->setTextAlignment(ColNumber, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The position in this array is the column number.
    const std::string* texts[ColumnCount] = {&row.numberText,   &row.sequenceText, &row.trackingText, &row.trackStyleText,
                                             &row.nameText,     &row.bearingText,  &row.distanceText, &row.courseText,
                                             &row.speedText,    &row.cpaText,      &row.tcpaText};
    for (int c = 0; c < ColumnCount; ++c) setItemText(item, c, *texts[c]);
    // The red cells and the drawn ones change with no text of theirs.
    if (QTreeWidgetItem* shown = this->row(item))
        for (int c = 0; c < ColumnCount; ++c) update(indexFromItem(shown, c));
}

ArpaTarget* ArpaTargetListCtrl::targetOfItem(int item) const {
    if (!m_kernel || item < 0 || item >= getItemCount()) return nullptr;
    return m_kernel->findArpaTarget(numberOf(getItemText(item, ColNumber)));
}

QRect ArpaTargetListCtrl::cellRect(int item, int column) const {
    QTreeWidgetItem* entry = row(item);
    if (!entry) return {};
    return visualRect(indexFromItem(entry, column));
}

// Returns true when the cell is finished and false when the delegate should draw its text, on red
// if redBackground was set. The alarm state comes from the live target; the alarm flags in the
// record serve to notice a change and have the row repainted.
bool ArpaTargetListCtrl::paintCell(QPainter& painter, const QRect& rect, int item, int column, bool& redBackground) const {
    // Every row carries its target's id; reading it back from the number text
    // would cost a conversion for every cell of every repaint.
    ArpaTarget* target = m_kernel && item >= 0 && item < getItemCount()
                             ? m_kernel->findArpaTarget(static_cast<int>(getItemData(item)))
                             : nullptr;
    switch (column) {
    case ColNumber:
    case ColName:
        redBackground = target && target->aisWatchState != 0;
        return false;
    case ColCpa:
    case ColTcpa:
        redBackground = target && target->collisionAlarm;
        return false;
    case ColHome: {
        // Only the button under the cursor looks pressed. The cursor position is global and has to
        // be mapped, as the cell rectangle is in viewport coordinates.
        const bool pushed = m_pressed && rect.contains(viewport()->mapFromGlobal(QCursor::pos()));
        painter.drawPixmap(rect.topLeft(), cellPicture(ColHome, rect, pixelRatioOf(painter), pushed));
        return true;
    }
    case ColTracking: {
        const bool tracked = target && m_kernel && m_kernel->findArpaTargetTracker(target->getId());
        painter.drawPixmap(rect.topLeft(), cellPicture(ColTracking, rect, pixelRatioOf(painter), tracked));
        return true;
    }
    case ColTrackStyle:
        if (target) {
            const UserLineAttributes& line = target->getTrackLineSettings().getLineAttributes();
            const ColorRGBA& colour = line.getColour();
            QPen pen(QColor(colour.red, colour.green, colour.blue), line.getPixelWidth(), penStyleOf(line.getLineStyle()));
            // The painter goes on to other cells, so the pen must not stay changed.
            painter.save();
            painter.setPen(pen);
            const int y = rect.top() + rect.height() / 2;
            painter.drawLine(rect.left(), y, rect.right(), y);
            painter.restore();
        }
        // True even without a target: the cell then stays empty instead of showing the style's
        // text.
        return true;
    default:
        return false;
    }
}

// Draws each look of a button or box once and reuses it; size, pixel ratio and state are all part
// of the key. The reference belongs to the cache and should be used at once, since a later call
// may empty it.
const QPixmap& ArpaTargetListCtrl::cellPicture(int column, const QRect& cell, qreal pixelRatio, bool state) const {
    // Column widths change by hand now and then; old sizes are not worth keeping.
    if (m_cellPictures.size() >= 32) m_cellPictures.clear();
    auto [entry, added] = m_cellPictures.try_emplace({column, cell.width(), cell.height(), pixelRatio, state});
    if (added) {
        QPixmap& picture = entry->second;
        // Sized in device pixels while drawing stays in cell units: a cell of 20 by 16 at ratio
        // 1.5 gets a picture of 30 by 24.
        picture = QPixmap((QSizeF(cell.size()) * pixelRatio).toSize());
        picture.setDevicePixelRatio(pixelRatio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const QRect area(QPoint(0, 0), cell.size());
        if (column == ColHome) drawCentreButton(painter, area, state);
        else drawTrackingBox(painter, area, state);
    }
    return entry->second;
}

void ArpaTargetListCtrl::drawCentreButton(QPainter& painter, const QRect& rect, bool pushed) const {
    QStyleOptionButton button;
    button.rect = rect;
    button.state = QStyle::State_Enabled;
    button.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);
    const QImage cross = crosshairBitmap();
    const int shift = pushed ? style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal) : 0;
    // White counts as transparent, so the button face shows around the cross. In a cell 20 wide
    // starting at 0 the centre is 9 and the cross begins at 4, plus the style's shift when
    // pressed.
    drawBitmapWithTransparentColor(painter, cross, rect.center().x() - cross.width() / 2 + shift,
                                   rect.center().y() - cross.height() / 2 + shift, RGB(255, 255, 255));
}

void ArpaTargetListCtrl::drawTrackingBox(QPainter& painter, const QRect& rect, bool checked) const {
    QStyleOptionButton box;
    box.rect = rect;
    box.state = QStyle::State_Enabled;
    box.state |= checked ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
}

void ArpaTargetListCtrl::changeEvent(QEvent* event) {
    // The cached pictures were drawn with the old style and colours and would otherwise stay on
    // screen.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) m_cellPictures.clear();
    CListCtrlEx::changeEvent(event);
}

// Drawn without smoothing, so the image holds only black and white; blended greys would not match
// the transparent colour and would leave a fringe.
QImage ArpaTargetListCtrl::crosshairBitmap() {
    QImage cross(10, 10, QImage::Format_RGB32);
    cross.fill(Qt::white);
    QPainter painter(&cross);
    painter.setPen(QColor(0, 0, 0));
    painter.drawLine(5, 0, 5, 9);
    painter.drawLine(0, 5, 9, 5);
    painter.drawEllipse(2, 2, 6, 6);
    return cross;
}

void ArpaTargetListCtrl::OnClick(const QPoint& point) {
    // Cleared before any of the early returns, so the button never stays sunk.
    m_pressed = false;
    std::vector<ArpaTarget*> targets;
    if (!m_kernel) return;
    m_kernel->getArpaTargets(targets);
    const int count = static_cast<int>(targets.size());
    // A list that lags behind the kernel is not acted on: with 5 targets and 4 rows a click is
    // ignored. With 6 rows and 5 targets, only a click on the sixth row is.
    if (getItemCount() < count) return;
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.row() >= count) return;
    const int item = index.row();
    const int number = numberOf(getItemText(item, ColNumber));
    switch (index.column()) {
    case ColHome:
        // A target with no place yet has nowhere to centre on.
        if (ArpaTarget* target = m_kernel->findArpaTarget(number); target && target->hasPlace()) {
            m_kernel->pauseAutoHome();
            m_kernel->setMapCentre(target->getPosition());
        }
        break;
    case ColTracking:
        if (m_kernel->findArpaTargetTracker(number))
            m_kernel->cmStopArpaTargetTrack(number);
        else
            m_kernel->cmStartArpaTargetTrack(number, true);
        // The box is drawn from the kernel's tracker, not from the row's text, so a repaint shows
        // the new state without waiting for a refresh.
        viewport()->update();
        break;
    default:
        setItemSelected(item, true);
        OnItemChanged();
        break;
    }
}

// Copies the selection into the targets, clearing the flag on unselected ones as well. Code that
// changes the selection itself calls this afterwards.
void ArpaTargetListCtrl::OnItemChanged() {
    if (!m_kernel) return;
    for (int r = 0; r < getItemCount(); ++r)
        if (ArpaTarget* target = m_kernel->findArpaTarget(static_cast<int>(getItemData(r))))
            target->highlighted = isItemSelected(r);
}

void ArpaTargetListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_doubleClickPress = false;
    }
    CListCtrlEx::mousePressEvent(event);
}

// A double click arrives as press, release, double click, release. The first release runs OnClick,
// and the second is swallowed here.
void ArpaTargetListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    CListCtrlEx::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The second press of a double click is the double click, not a second
    // click: a double click on a tracking box starts or stops the track once.
    const bool secondOfDouble = m_doubleClickPress;
    m_doubleClickPress = false;
    if (secondOfDouble) {
        m_pressed = false;
        return;
    }
    const QPoint point = event->position().toPoint();
    zelvo::platform::runGuarded([&] { OnClick(point); });
}

void ArpaTargetListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Noted before the base call, during which the dialog may already be told of the double click
    // and read the column. Outside the items it is -1, which OnDblClkList ignores.
    m_doubleClickColumn = indexAt(event->position().toPoint()).column();
    CListCtrlEx::mouseDoubleClickEvent(event);
    // Set after the base, which may hand the event on as a press.
    if (event->button() == Qt::LeftButton) m_doubleClickPress = true;
}

void ArpaTargetListCtrl::leaveEvent(QEvent* event) {
    // With the pointer gone, no button should be drawn pressed.
    m_pressed = false;
    CListCtrlEx::leaveEvent(event);
}
