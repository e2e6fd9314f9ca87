/*
 * Adapts a QTreeWidget to a flat, index-addressed table with movable texts, per-row integers and
 * header clicks. Column edits shift the texts of the heading and of each row by hand, because Qt
 * only adds or drops columns at the end. Row methods go through row(), which turns a bad index
 * into null, and each caller maps that to a neutral result. Header clicks reach onHeaderItemClick
 * by two paths: the header's own signal for the left button, the event filter for the others.
 */
#include "platform/dialogs/ListViewControl.h"
#include "platform/dialogs/TextFitting.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogResource.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelvo::platform {

ListViewControl::ListViewControl(QWidget* parent, unsigned style) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setColumnCount(0);
    setSelectionMode((style & ControlStyle::SingleSel) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    // A column is as wide as the program, the stored settings or a drag make
    // it, down to nothing: the header's own least width follows the widest
    // glyph of its font, which some fonts make wider than a narrow column.
    header()->setMinimumSectionSize(0);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(!(style & ControlStyle::NoSortHeader));
    // A left click is what the header itself calls one: pressed and released on
    // the same clickable item, no divider dragged between. Other buttons are
    // followed here.
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded([&] { onHeaderItemClick(column, 0); }); });
    // Mouse events of a header arrive at its viewport, so the filter has to sit there and not on
    // the header itself.
    header()->viewport()->installEventFilter(this);
}

// An index outside 0 to the column count appends. Otherwise a column is added at the end and the
// contents move right to make room. Returns the index actually used.
int ListViewControl::insertColumn(int column, const std::string& heading, int width, Qt::Alignment align) {
    const int n = getColumnCount();
    if (column < 0 || column > n) column = n;
    // Widths are read before the column count changes and set again at the end, since the new
    // column takes a place among them.
    std::vector<int> widths;
    for (int c = 0; c < n; ++c) widths.push_back(columnWidth(c));
    setColumnCount(n + 1);
    QTreeWidgetItem* head = headerItem();
    // Runs from the right so that no text is overwritten before it is copied: inserting at 1 into
    // three columns copies 2 to 3, then 1 to 2.
    for (int c = n; c > column; --c) {
        head->setText(c, head->text(c - 1));
        head->setTextAlignment(c, Qt::Alignment(head->textAlignment(c - 1)));
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = topLevelItem(r);
            item->setText(c, item->text(c - 1));
            item->setTextAlignment(c, Qt::Alignment(item->textAlignment(c - 1)));
        }
    }
    head->setText(column, QString::fromStdString(heading));
    head->setTextAlignment(column, align | Qt::AlignVCenter);
    // After the shift this column still holds the texts that were copied to its right, so its
    // cells are blanked.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        topLevelItem(r)->setText(column, QString());
        topLevelItem(r)->setTextAlignment(column, align | Qt::AlignVCenter);
    }
    widths.insert(widths.begin() + column, width);
    for (int c = 0; c <= n; ++c) setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    return column;
}

bool ListViewControl::deleteColumn(int column) {
    const int n = getColumnCount();
    if (column < 0 || column >= n) return false;
    std::vector<int> widths;
    for (int c = 0; c < n; ++c)
        if (c != column) widths.push_back(columnWidth(c));
    QTreeWidgetItem* head = headerItem();
    // Runs from the left, the reverse of insertion: deleting column 1 of four copies 2 to 1 and 3
    // to 2, after which the last column is dropped.
    for (int c = column; c + 1 < n; ++c) {
        head->setText(c, head->text(c + 1));
        for (int r = 0; r < topLevelItemCount(); ++r) topLevelItem(r)->setText(c, topLevelItem(r)->text(c + 1));
    }
    setColumnCount(n - 1);
    for (int c = 0; c < n - 1; ++c) setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    return true;
}

int ListViewControl::getColumnCount() const { return QTreeWidget::columnCount(); }

int ListViewControl::getColumnWidth(int column) const {
    return (column >= 0 && column < getColumnCount()) ? columnWidth(column) : 0;
}

bool ListViewControl::setColumnWidthPx(int column, int width) {
    if (column < 0 || column >= getColumnCount()) return false;
    // A negative width counts as 0, which leaves the column in place but with no visible width.
    setColumnWidth(column, std::max(0, width));
    return true;
}

std::string ListViewControl::columnHeading(int column) const {
    return (column >= 0 && column < getColumnCount()) ? headerItem()->text(column).toStdString() : std::string();
}

void ListViewControl::autoSizeColumnsToContents() {
    // Before the list is first shown its heading has neither its font nor its
    // style yet, and measures narrower than it shows.
    ensurePolished();
    header()->ensurePolished();
    for (int c = 0; c < getColumnCount(); ++c) {
        resizeColumnToContents(c);
        // The view leaves the heading out while the list is not on the screen.
        const int heading = header()->sectionSizeHint(c);
        if (columnWidth(c) < heading) setColumnWidth(c, heading);
    }
}

// Uses the control's current font, so a later font change is not taken into account; call it again
// after one.
void ListViewControl::fitColumnToText(int column, const std::string& text) {
    if (column < 0 || column >= getColumnCount()) return;
    const QFontMetricsF metrics(font());
    // The margins the item delegate gives a text on each side.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // Rounded up so that a fraction of a pixel cannot cut the text: an advance of 40.2 with
    // margins of 6 needs 47. A column of 45 grows to 47, one of 60 stays.
    const int needed =
        static_cast<int>(std::ceil(metrics.horizontalAdvance(withWidestFigures(QString::fromStdString(text), metrics)))) +
        margins;
    if (needed > columnWidth(column)) setColumnWidth(column, needed);
}

int ListViewControl::widthForAllColumns() const {
    // The scroll bar's width is counted whether or not the bar is showing, so the result does not
    // depend on the number of rows.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < getColumnCount(); ++c) width += columnWidth(c);
    return width;
}

// The range check for the row methods: callers test for null instead of checking the index
// themselves.
QTreeWidgetItem* ListViewControl::row(int index) const {
    return (index >= 0 && index < topLevelItemCount()) ? topLevelItem(index) : nullptr;
}

int ListViewControl::insertItem(int rowIndex, const std::string& text) {
    const int n = topLevelItemCount();
    if (rowIndex < 0 || rowIndex > n) rowIndex = n;
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(text));
    // The program's integer lives under Qt::UserRole of column 0, where getItemData and
    // setItemData look for it. It starts at 0.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(0));
    QTreeWidgetItem* head = headerItem();
    // Cells do not take their alignment from the heading by themselves, so a new row copies it
    // column by column.
    for (int c = 0; c < getColumnCount(); ++c) item->setTextAlignment(c, Qt::Alignment(head->textAlignment(c)));
    // Keeps the control's own signals quiet while the program changes the rows, so its handlers do
    // not take the change for a user's action.
    const QSignalBlocker blocker(this);
    insertTopLevelItem(rowIndex, item);
    return rowIndex;
}

bool ListViewControl::deleteItem(int rowIndex) {
    if (!row(rowIndex)) return false;
    const QSignalBlocker blocker(this);
    // takeTopLevelItem only detaches the item and hands over its ownership, so it must be deleted
    // here.
    delete takeTopLevelItem(rowIndex);
    return true;
}

void ListViewControl::deleteAllItems() {
    const QSignalBlocker blocker(this);
    clear();
}

int ListViewControl::getItemCount() const { return topLevelItemCount(); }

std::string ListViewControl::getItemText(int rowIndex, int column) const {
    QTreeWidgetItem* item = row(rowIndex);
    return (item && column >= 0) ? item->text(column).toStdString() : std::string();
}

bool ListViewControl::setItemText(int rowIndex, int column, const std::string& text) {
    QTreeWidgetItem* item = row(rowIndex);
    // Column 0 is accepted even while there are no columns, matching insertItem, which sets its
    // text there in any case.
    if (!item || column < 0 || column >= std::max(1, getColumnCount())) return false;
    item->setText(column, QString::fromStdString(text));
    return true;
}

ListViewControl::ItemData ListViewControl::getItemData(int rowIndex) const {
    QTreeWidgetItem* item = row(rowIndex);
    // A missing row gives 0, the same as a row whose data was never set; check the index first
    // where the difference matters.
    return item ? static_cast<ItemData>(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

bool ListViewControl::setItemData(int rowIndex, ItemData data) {
    QTreeWidgetItem* item = row(rowIndex);
    if (!item) return false;
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
    return true;
}

bool ListViewControl::isItemSelected(int rowIndex) const {
    QTreeWidgetItem* item = row(rowIndex);
    return item && item->isSelected();
}

bool ListViewControl::setItemSelected(int rowIndex, bool selected) {
    QTreeWidgetItem* item = row(rowIndex);
    if (!item) return false;
    const QSignalBlocker blocker(this);
    item->setSelected(selected);
    return true;
}

std::vector<int> ListViewControl::selectedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < topLevelItemCount(); ++r)
        if (topLevelItem(r)->isSelected()) rows.push_back(r);
    return rows;
}

int ListViewControl::focusedRow() const {
    // The current row is separate from the selection: it can be a row that is not selected, and -1
    // means there is none.
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ListViewControl::ensureVisible(int rowIndex) {
    if (QTreeWidgetItem* item = row(rowIndex)) scrollToItem(item);
}

void ListViewControl::onHeaderItemClick(int, int) {}

// Builds clicks for the buttons other than the left one. A press stores column and button in
// headerPress; a release counts only if both match. Right pressed and released on column 2 reports
// (2, 1), while a release over column 3 reports nothing. The event is passed on to the base class
// in either case.
bool ListViewControl::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (watched == header()->viewport() && (press || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Left clicks come from the header (sectionClicked).
        if (mouse->button() == Qt::LeftButton) return QTreeWidget::eventFilter(watched, event);
        const int column = header()->logicalIndexAt(mouse->position().toPoint());
        // Taken and cleared in one step, so that one press can serve one release at most. A press
        // of a second button replaces the first, whose release then no longer matches.
        const HeaderPress pressed = std::exchange(headerPress, HeaderPress{});
        if (press) {
            // The column is -1 when the press lands beyond the last heading; the release test on
            // column >= 0 then rules out a click.
            headerPress = {column, mouse->button()};
        } else if (column >= 0 && header()->sectionsClickable() && pressed.column == column &&
                   pressed.button == mouse->button()) {
            const int button = mouse->button() == Qt::RightButton ? 1 : 2;
            runGuarded([&] { onHeaderItemClick(column, button); });
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

} // namespace zelvo::platform
