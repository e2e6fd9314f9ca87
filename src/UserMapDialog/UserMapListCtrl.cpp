/*
 * Fills a list with the user maps of the active folder and turns clicks on its check boxes into
 * changes of the map store. rePopulate copies the store's state into m_rows and gives each list
 * item its row's index as item data; painting, selection and clicks go from item to row through
 * that index. A click runs from mouseReleaseEvent through handleClick to handleCell, which writes
 * to FastPlotDB, reads the flags back, repaints and tells the host. initColumns comes first,
 * because it sets the registry key under which scroll positions are read and later saved.
 */
#include "UserMapDialog/UserMapListCtrl.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/ListCellRect.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Dialog.h"

#include <QDialog>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <strings.h>

using zelvo::platform::ListViewControl;

namespace {

// Draws the rows in their state colours, the three check-box columns as check
// boxes and the name with a little indent.
class UserMapRowDelegate : public QStyledItemDelegate {
public:
    explicit UserMapRowDelegate(UserMapListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // An item whose data leads to no row gets Qt's default painting instead of state colours
        // and boxes.
        const UserMapRow* row = m_list->rowOfItem(index.row());
        if (!row) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette& palette = option.palette;
        // Paired with the restore at the end, so that the pen set for one cell does not carry over
        // to the next.
        painter->save();
        painter->fillRect(option.rect, selected ? palette.color(QPalette::Highlight) : m_list->rowColor(*row));
        const int column = index.column();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        if (column <= UserMapListCtrl::ColArpa) {
            const bool checked = column == UserMapListCtrl::ColShow     ? row->shown
                                 : column == UserMapListCtrl::ColActive ? row->active
                                                                        : row->arpa;
            // Affects the drawing only: in select-only mode all three boxes look disabled,
            // otherwise just the Show box of a map that is marked active or ARPA.
            const bool inactive = m_list->isSelectOnly() ||
                                  (column == UserMapListCtrl::ColShow && (row->active || row->arpa));
            QStyleOptionButton box;
            // At most 13 pixels, less in low rows: a cell 100 wide and 20 high gets a 13 pixel box
            // at offset 43, 3, while a row 12 high gets a 10 pixel box.
            const int size = std::min(option.rect.height() - 2, 13);
            box.rect = QRect(option.rect.x() + (option.rect.width() - size) / 2,
                             option.rect.y() + (option.rect.height() - size) / 2, size, size);
            box.state = (inactive ? QStyle::State_None : QStyle::State_Enabled) |
                        (checked ? QStyle::State_On : QStyle::State_Off);
            box.palette = palette;
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        } else {
            QString text = column == UserMapListCtrl::ColName ? QStringLiteral("  ") + QString::fromStdString(row->name)
                                                               : index.data().toString();
            const QRect area = option.rect.adjusted(2, 0, -2, 0);
            text = option.fontMetrics.elidedText(text, Qt::ElideRight, area.width());
            painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            const Qt::Alignment align = column == UserMapListCtrl::ColSize ? Qt::AlignRight : Qt::AlignLeft;
            painter->drawText(area, (align | Qt::AlignVCenter).toInt(), text);
        }
        painter->restore();
    }

private:
    UserMapListCtrl* m_list;
};

std::set<std::string> shownMapSet() {
    std::vector<std::string> shown;
    FastPlotDB::getShowMaps(shown);
    return {shown.begin(), shown.end()};
}

// A failed lookup and an unset map both come back as an empty name, so callers need only one test
// for "none".
std::string storedActiveMap(bool arpa) {
    std::string name;
    if (!(arpa ? FastPlotDB::getARPAMap(name) : FastPlotDB::getActiveMap(name))) name.clear();
    return name;
}

} // namespace

UserMapListCtrl::UserMapListCtrl(UserMapListCtrlHost& host, QWidget* parent, unsigned style)
    : ListViewControl(parent, style), m_host(host) {
    // Grid lines and full-row selection.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // A view does not own its delegate; the delegate's parent, this list, deletes it.
    setItemDelegate(new UserMapRowDelegate(this));
}

void UserMapListCtrl::initColumns(const std::string& registryKey, bool selectOnly) {
    m_registryKey = registryKey;
    m_selectOnly = selectOnly;
    // The order must match enum Column, since the loop index serves as both header index and
    // column number.
    static const char* const headers[] = {
        "str_USERMAPDLG_UM_COL_SHOW",  "str_USERMAPDLG_UM_COL_ACTIVE_USERMAP", "str_USERMAPDLG_UM_COL_ACTIVE_ARPAMAP",
        "str_USERMAPDLG_UM_COL_NAME",  "str_USERMAPDLG_UM_COL_DESCR",          "str_USERMAPDLG_UM_COL_FILESIZE"};
    for (int c = 0; c < 6; ++c)
        insertColumn(c, LanguageManager::getStr(headers[c]), 100, c == ColSize ? Qt::AlignRight : Qt::AlignLeft);
    readTopIndexes();
}

// Reads back the comma-separated list that saveSettings writes, one entry per folder. Missing
// entries keep their value, surplus ones are ignored, and text that is no number becomes 0, which
// restoreScrollPosition takes as "do not scroll".
void UserMapListCtrl::readTopIndexes() {
    std::string text;
    if (!readRegistryString(m_registryKey, "top indexes", text)) return;
    std::vector<std::string> pieces;
    splitString(text, ',', pieces);
    for (std::size_t i = 0; i < pieces.size() && i < m_topIndexes.size(); ++i)
        m_topIndexes[i] = static_cast<std::int32_t>(std::atoi(pieces[i].c_str()));
}

// Widths follow the headings alone, plus 16 pixels; longer cell texts are elided by the delegate.
void UserMapListCtrl::autoSizeColumns() {
    for (int c = 0; c < getColumnCount(); ++c) {
        const int heading = header()->fontMetrics().horizontalAdvance(QString::fromStdString(columnHeading(c))) + 16;
        setColumnWidthPx(c, heading);
    }
}

// Rounds down above the minimum: 0 and 2047 bytes both give "1 KB", 2048 gives "2 KB".
std::string UserMapListCtrl::sizeTextOf(std::uint64_t bytes) {
    const std::uint64_t kilobytes = bytes < 1024 ? 1 : bytes / 1024;
    return std::to_string(kilobytes) + " KB";
}

bool UserMapListCtrl::compareNamesNoCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void UserMapListCtrl::rePopulate(bool forceDetails) {
    WaitCursor wait;
    // Keeps the list from painting while items and m_rows are out of step.
    setUpdatesEnabled(false);
    deleteAllItems();
    const int folder = KernalSettings::getInstance()->getActiveKDTMapFolder();
    const std::string arpaMap = storedActiveMap(true);
    const std::string activeMap = storedActiveMap(false);
    std::vector<std::string> names = FastPlotDB::getMapNames(folder);
    const std::set<std::string> shown = shownMapSet();
    // The sort is stable, so names that differ only in case keep the order the store gave them.
    std::stable_sort(names.begin(), names.end(), compareNamesNoCase);

    m_rows.clear();
    m_rows.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        FastPlotMapDetails details;
        bool ok = forceDetails ? FastPlotDB::getRealMapDetails(name, details)
                               : FastPlotDB::getMapDetails(name, details, false);
        // A map without details still gets a row, with default details, so that it can be shown,
        // marked or selected.
        if (!ok) {
            ZELVO_LOG("UserMapListCtrl::rePopulate", "error, could not get map details for map: " + name);
            details = FastPlotMapDetails{};
        }
        UserMapRow row;
        row.name = name;
        row.shown = shown.count(name) > 0;
        row.active = name == activeMap;
        row.arpa = name == arpaMap;
        row.description = details.description;
        row.sizeText = sizeTextOf(details.fileSize);
        // The check-box columns hold placeholder text only; the delegate draws them from the row's
        // flags.
        const int item = insertItem(getItemCount(), "dummy");
        setItemText(item, ColActive, "dummy");
        setItemText(item, ColArpa, "dummy");
        setItemText(item, ColName, name);
        setItemText(item, ColDescription, row.description);
        setItemText(item, ColSize, row.sizeText);
        // The index equals the position the row takes in m_rows by the push_back below, so each
        // name must add exactly one row, even after a failure.
        setItemData(item, static_cast<ItemData>(i));
        m_rows.push_back(std::move(row));
    }
    setUpdatesEnabled(true);
    restoreScrollPosition();
}

// Changes the rows in place, so items, selection and pointers from rowOfItem stay valid. It does
// not repaint; handleCell does that afterwards.
void UserMapListCtrl::refreshFlags() {
    const std::string arpaMap = storedActiveMap(true);
    const std::string activeMap = storedActiveMap(false);
    const std::set<std::string> shown = shownMapSet();
    for (UserMapRow& row : m_rows) {
        row.shown = shown.count(row.name) > 0;
        row.active = row.name == activeMap;
        row.arpa = row.name == arpaMap;
    }
}

// The pointer refers into m_rows and is valid only until rePopulate rebuilds them.
const UserMapRow* UserMapListCtrl::rowOfItem(int item) const {
    if (item < 0 || item >= getItemCount()) return nullptr;
    const ItemData index = getItemData(item);
    if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) return nullptr;
    return &m_rows[static_cast<std::size_t>(index)];
}

// The first match wins: a map that is both active and ARPA gets the active colour, and since
// marking a map also shows it, the shown colour comes last.
QColor UserMapListCtrl::rowColor(const UserMapRow& row) const {
    if (row.active) return QColor(255, 128, 128);
    if (row.arpa) return QColor(128, 255, 128);
    if (row.shown) return QColor(255, 255, 128);
    return palette().color(QPalette::Base);
}

std::vector<std::string> UserMapListCtrl::getSelectedMaps() const {
    std::vector<std::string> names;
    for (const int index : getSelectedIndexes()) names.push_back(getMapName(index));
    return names;
}

// Returns indexes into m_rows, as getMapName expects them, not item positions.
std::vector<int> UserMapListCtrl::getSelectedIndexes() const {
    std::vector<int> indexes;
    for (const int item : selectedRows()) indexes.push_back(static_cast<int>(getItemData(item)));
    return indexes;
}

std::string UserMapListCtrl::getMapName(int rowIndex) const {
    if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= m_rows.size()) return "<error>";
    return m_rows[static_cast<std::size_t>(rowIndex)].name;
}

int UserMapListCtrl::getShownCount() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const UserMapRow& r) { return r.shown; }));
}

// Files the top visible row under the kernel's active folder, so it must run before that folder
// changes. An empty list stores 0.
void UserMapListCtrl::saveScrollPosition() {
    const int folder = KernalSettings::getInstance()->getActiveKDTMapFolder();
    if (folder < 0 || folder >= FolderCount) return;
    const QModelIndex top = indexAt(QPoint(1, 1));
    m_topIndexes[static_cast<std::size_t>(folder)] = top.isValid() ? top.row() : 0;
}

void UserMapListCtrl::restoreScrollPosition() {
    const int folder = KernalSettings::getInstance()->getActiveKDTMapFolder();
    // Scrolls only when the kernel's folder differs from the host's selected tab.
    if (folder == m_host.getCurrentFolder() || folder < 0 || folder >= FolderCount) return;
    const int top = m_topIndexes[static_cast<std::size_t>(folder)];
    // A stored position can lie past the end when the folder now holds fewer maps; the list then
    // stays where it is.
    if (top > 0 && top < getItemCount()) scrollTo(model()->index(top, 0), QAbstractItemView::PositionAtTop);
}

void UserMapListCtrl::saveSettings() {
    // Must come first, so that the current folder's position is among the values written.
    saveScrollPosition();
    std::vector<std::string> values;
    for (const std::int32_t top : m_topIndexes) values.push_back(std::to_string(top));
    writeRegistryString(m_registryKey, "top indexes", joinStrings(values, ','));
    APIUtility::saveListColumnWidths(this, m_registryKey);
}

// Finds the cell by testing the rectangles of all items column by column. The scroll position is
// stored before handleCell can notify the host.
void UserMapListCtrl::handleClick(const QPoint& point) {
    saveScrollPosition();
    QRect cell;
    for (int column = 0; column < getColumnCount(); ++column) {
        for (int item = 0; item < getItemCount(); ++item) {
            if (getListCellRect(*this, item, column, LVIR_BOUNDS, cell) && cell.contains(point)) {
                handleCell(item, column);
                break;
            }
        }
    }
}

void UserMapListCtrl::handleCell(int item, int column) {
    const UserMapRow* row = rowOfItem(item);
    if (!row) return;
    if (m_selectOnly || column > ColArpa) {
        setItemSelected(item, true);
        return;
    }
    // Name and new state are taken before the message box opens; the row is not read after it.
    const std::string name = row->name;
    if (column == ColShow) {
        FastPlotDB::setShowMap(name, !row->shown);
    } else {
        const bool arpa = column == ColArpa;
        const bool newState = !(arpa ? row->arpa : row->active);
        const std::string current = storedActiveMap(arpa);
        // Asks only when the mark would move from another map. With A active, a click on B asks
        // first, while a click on A clears the mark at once. No is the default button, and any
        // answer but Yes leaves the store unchanged.
        if (!current.empty() && current != name) {
            const char* const prefix =
                arpa ? "str_USERMAPLISTCTRL_CHANGE_ACTIVE_ARPA_MAP_" : "str_USERMAPLISTCTRL_CHANGE_ACTIVE_MAP_";
            const std::string key(prefix);
            const std::string text = LanguageManager::getStr(key + "1") + "\n" + LanguageManager::getStr(key + "2") +
                                     " \"" + current + "\"\n\n" + LanguageManager::getStr(key + "3");
            const int answer = zelvo::platform::messageBox(
                text, LanguageManager::getStr("str_USERMAPLISTCTRL_CHANGE_ACTIVE_MAP"),
                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL);
            if (answer != IDYES) return;
        }
        changeMarkedMap(name, newState, arpa);
    }
    // The flags are read back before the host is told, so that its callback sees the new state in
    // rows() and getShownCount.
    refreshFlags();
    viewport()->update();
    m_host.userMapsChanged();
}

// An empty name clears the mark, matching what storedActiveMap returns for "none". The map is set
// to shown in both cases, so one that loses its mark stays on the chart.
void UserMapListCtrl::changeMarkedMap(const std::string& name, bool newState, bool arpa) {
    const std::string target = newState ? name : std::string();
    if (arpa) FastPlotDB::setARPAMap(target);
    else FastPlotDB::setActiveMap(target);
    FastPlotDB::setShowMap(name, true);
}

void UserMapListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so that its own release handling is done before a click can open
    // a message box or change rows.
    ListViewControl::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    zelvo::platform::runGuarded([&] { handleClick(point); });
}
