/*
 * Shows the waypoints of one route as a table with course, length and arrival time, and lets the
 * user rename a waypoint or copy the table as text. Opening the dialog builds the columns, fills
 * the rows and starts a timer; fillTable rebuilds all rows, while each timer tick only rewrites
 * the course, distance and time cells. The route line is not kept between calls but fetched from
 * RouteManager by m_routeId, where -1 means no route. Each row carries its zero-based waypoint
 * index as item data, which ties it to its waypoint when the rows have been sorted.
 */
#include "RouteDialogs/RouteEditorDlg.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "RouteDialogs/RouteDialogKernel.h"
#include "RouteManager/RouteManager.h"
#include "Utility/JulianDate.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/Units.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/dialogs/BitmapResources.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

using namespace zelvo::platform;

namespace {

constexpr int kLatLonPrecision = 8;

} // namespace

// Draws two overlapping sheets as the copy icon. The second rectangle is filled white and so hides
// the corner of the first beneath it; the three text lines, at y = 7, 9 and 11, come last to lie
// on top.
QImage makeRouteEditorCopyBitmap() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(1, 1, 8, 10);
    painter.drawRect(6, 4, 8, 10);
    painter.setPen(QColor(90, 90, 160));
    for (int y = 7; y <= 11; y += 2) painter.drawLine(8, y, 12, y);
    return image;
}

const DialogResource& RouteEditorDlg::dialogTemplate() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Rute Editor";
        r.cx = 360;
        r.cy = 222;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_NAME_STATIC, ControlKind::Static, 7, 9, 44, 8, "Rute navn:"},
            {IDC_NAME, ControlKind::Edit, 52, 7, 130, 12, "", ControlStyle::Border | ControlStyle::ReadOnly | ControlStyle::AutoHScroll},
            {IDC_TOTAL_LENGTH_STATIC, ControlKind::Static, 192, 9, 56, 8, "Samlet længde:"},
            {IDC_TOTAL_LENGTH, ControlKind::Edit, 250, 7, 60, 12, "", ControlStyle::Border | ControlStyle::ReadOnly | ControlStyle::AutoHScroll},
            {IDC_UNIT_STATIC, ControlKind::Static, 314, 9, 39, 8, "[nm]"},
            {IDC_WP_LIST_STATIC, ControlKind::Static, 7, 26, 346, 8, "Waypoint liste:"},
            {IDC_WP_LIST, ControlKind::ListView, 7, 36, 346, 156, "", ControlStyle::Border | ControlStyle::TabStop},
            {IDC_COPY, ControlKind::PushButton, 7, 199, 20, 16, "Button1"},
            {IDOK, ControlKind::DefPushButton, 249, 201, 50, 14, "OK"},
            {IDCANCEL, ControlKind::PushButton, 303, 201, 50, 14, "Cancel"},
        };
        return r;
    }();
    return resource;
}

RouteEditorDlg::RouteEditorDlg(QWidget* parent, const RouteDialogKernel* kernel)
    : CResizingDialog(dialogTemplate(), parent), m_kernel(kernel) {
    // The list is made a CListCtrlEx before anything calls list(), which looks the control up as
    // that type.
    subclassControl<CListCtrlEx>(IDC_WP_LIST);
    anchorControl(IDC_WP_LIST_STATIC, GrowWidth);
    anchorControl(IDC_WP_LIST, GrowWidth | GrowHeight);
    anchorControl(IDC_COPY, MoveDown);
    anchorControl(IDOK, MoveDown);
    anchorControl(IDCANCEL, MoveDown);
    connectCommand(IDC_COPY, Notify::Clicked, [this] { copyTableToClipboard(); });
}

CListCtrlEx* RouteEditorDlg::list() const { return itemAs<CListCtrlEx>(IDC_WP_LIST); }

bool RouteEditorDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    setCaption(languageText("str_ROUTEEDITORDLG_TITLE"));
    setItemText(IDC_NAME_STATIC, languageText("str_ROUTEEDITORDLG_NAME_STATIC"));
    setItemText(IDC_WP_LIST_STATIC, languageText("str_ROUTEEDITORDLG_WP_LIST_STATIC"));
    setItemText(IDC_TOTAL_LENGTH_STATIC, languageText("str_ROUTEEDITORDLG_TOTAL_LENGTH_STATIC"));

    QImage copyImage = loadBitmapResource(IDB_COPY);
    // The drawn icon is registered only when no bitmap is found under this id, so one that is
    // already registered takes precedence.
    if (copyImage.isNull()) {
        registerBitmapResource(IDB_COPY, makeRouteEditorCopyBitmap());
        copyImage = loadBitmapResource(IDB_COPY);
    }
    if (auto* button = itemAs<QPushButton>(IDC_COPY)) {
        // Removes the placeholder text from the template so that only the icon shows.
        button->setText(QString());
        button->setIcon(QIcon(QPixmap::fromImage(copyImage)));
    }

    if (CListCtrlEx* table = list()) {
        // Grid lines and full-row selection.
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; }"));
        const std::string unit = distanceUnitText(KernalSettings::getInstance()->getMapCursorDistanceUnit());
        // The order must match the Col constants: the loop index is compared with ColDist, and the
        // rows are written by those constants. A new column also needs the loop bound raised.
        const char* headers[] = {"str_ROUTEEDITORDLG_COL_WP_NO", "str_ROUTEEDITORDLG_COL_WP_NAME", "str_ROUTEEDITORDLG_COL_LAT",
                                 "str_ROUTEEDITORDLG_COL_LON",   "str_ROUTEEDITORDLG_COL_DIR",     "str_ROUTEEDITORDLG_COL_DIST",
                                 "str_ROUTEEDITORDLG_COL_ETA"};
        for (int c = 0; c < 7; ++c) {
            std::string heading = languageText(headers[c]);
            if (c == ColDist) heading += " [" + unit + "]";
            table->insertColumn(c, heading);
        }
        // The window is the context object, so the connection ends with it and the handler cannot
        // run on a closed window's table. The clicked item is turned into its current row, which
        // sorting may have changed.
        QObject::connect(table, &QTreeWidget::itemDoubleClicked, window(), [this, table](QTreeWidgetItem* item, int column) {
            runGuarded([&] { onListDoubleClicked(table->indexOfTopLevelItem(item), column); });
        });
    }
    // The columns must exist before the rows are filled, and the widths are fitted afterwards so
    // that they take the cell texts into account.
    fillTable();
    if (CListCtrlEx* table = list()) table->autoSizeColumns();
    setTimer(RefreshTimer, 1000);
    return true;
}

void RouteEditorDlg::onTimer(int id) {
    // Qt timers do not pile up while a handler runs, so there is nothing queued
    // to remove before the refresh.
    if (id == RefreshTimer) refresh();
}

void RouteEditorDlg::setRouteId(std::int32_t routeId) {
    m_routeId = routeId;
    // Before the window exists only the id is kept; onInitDialog then does the first fill.
    if (hasWindow()) fillTable();
}

double RouteEditorDlg::currentJulianDay() const { return JulianDate().getJulianDay(); }

double RouteEditorDlg::vesselSpeed() const {
    const Vessel* vessel = m_kernel ? m_kernel->getVessel() : nullptr;
    // The sign is dropped so that a negative speed still gives a time ahead. Without a kernel or a
    // vessel the speed is 0, which etaText shows as "-".
    return vessel ? std::fabs(vessel->getSpeedMadeGood()) : 0.0;
}

std::string RouteEditorDlg::etaText(double distance) const {
    const double speed = vesselSpeed();
    // Guards the division below: a vessel lying still has no arrival time.
    if (isNearlyZero(speed)) return "-";
    const double now = currentJulianDay();
    // Distance over speed gives hours, and 24 turns them into days. With 30 nautical miles at 10
    // knots the trip takes 0.125 day: from 100.5 the arrival is 100.625, the same day, shown as
    // 0.625 * 24 = 15 hours. From 100.9 it is 101.025, another day number, so the full time stamp
    // is shown instead.
    const double arrival = now + distance / speed / 24.0;
    if (std::floor(arrival) != std::floor(now)) return formatTimeStamp(TimeStamp(JulianDate(arrival)));
    return formatHoursMinutes((arrival - std::floor(arrival)) * 24.0);
}

std::string RouteEditorDlg::distanceText(double nauticalMiles) const {
    KernalSettings* kernal = KernalSettings::getInstance();
    return formatDistance(nauticalMiles, 4, kernal->getMapCursorDistanceUnit(), kernal->getMapCursorDistanceDecimals());
}

// Searches by item data because the row order need not be the waypoint order; -1 means that no row
// stands for the waypoint.
int RouteEditorDlg::rowOfWaypoint(int waypoint) const {
    const CListCtrlEx* table = list();
    if (!table) return -1;
    for (int row = 0; row < table->getItemCount(); ++row)
        if (table->getItemData(row) == waypoint) return row;
    return -1;
}

void RouteEditorDlg::fillTable() {
    CListCtrlEx* table = list();
    // Everything is cleared before the checks, so an unset or unknown route leaves an empty table
    // rather than the rows of the previous one.
    setItemText(IDC_NAME, "");
    setItemText(IDC_TOTAL_LENGTH, "");
    if (table) table->deleteAllItems();
    if (m_routeId == -1 || !table) return;
    RouteManager* manager = RouteManager::getInstance();
    const std::unique_ptr<FastLine> line = manager->getRouteLine(m_routeId);
    if (!line) return;

    std::string name;
    setItemText(IDC_NAME, manager->getRouteName(m_routeId, name) ? name : std::string("-no name-"));
    setItemText(IDC_TOTAL_LENGTH, distanceText(line->getTotalLength()));
    setItemText(IDC_UNIT_STATIC, distanceUnitText(KernalSettings::getInstance()->getMapCursorDistanceUnit()));

    const int n = line->getNumberOfPoints();
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const GeoPos position = line->getPointPos(i);
        // The first column counts from 1 while the item data set at the end of the loop counts
        // from 0. Later cells use the row that insertItem returned.
        const int row = table->insertItem(table->getItemCount(), formatInt(i + 1, 0, ' '));
        table->setItemText(row, ColName, line->getPointName(i));
        table->setItemText(row, ColLat, formatLatitude(position.getLat(), kLatLonPrecision, 'N', 'S'));
        table->setItemText(row, ColLon, formatLongitude(position.getLon(), kLatLonPrecision, 'E', 'W'));
        if (i + 1 < n) {
            double course = 0.0;
            double distance = 0.0;
            // A rhumb line keeps one bearing all the way, so a single course describes the whole
            // leg.
            position.rhumbCourseDistanceTo(line->getPointPos(i + 1), course, distance);
            // The sum already includes the leg that starts in this row, so the time shown is that
            // of reaching the next waypoint. With legs of 5 and 7 miles, row 0 gets the time for
            // 5, row 1 the time for 12, and the last row none.
            sum += distance;
            table->setItemText(row, ColDir, formatBearing(course, 1));
            table->setItemText(row, ColDist, distanceText(distance));
            table->setItemText(row, ColEta, etaText(sum));
        } else {
            table->setItemText(row, ColDir, "-");
            table->setItemText(row, ColDist, "-");
        }
        table->setItemData(row, i);
    }
}

// Rewrites cells of existing rows instead of rebuilding the table as fillTable does. Names,
// positions and the total length are therefore left alone until the next fill.
void RouteEditorDlg::refresh() {
    CListCtrlEx* table = list();
    if (m_routeId == -1 || !table) return;
    RouteManager* manager = RouteManager::getInstance();
    const std::unique_ptr<FastLine> line = manager->getRouteLine(m_routeId);
    if (!line) return;
    const int n = line->getNumberOfPoints();
    const RouteNavigationState state = manager->getNavigationState();
    // The navigation state describes the route being sailed; for any other route
    // (or before sailing has found its next waypoint) the times are those of a
    // start from the first waypoint now.
    const bool sailed = state.activeRoute == m_routeId && state.dataValid && state.nextWp >= 0 && state.nextWp < n;

    double sum = 0.0;
    for (int q = 0; q < n; ++q) {
        double course = 0.0;
        double distance = 0.0;
        if (q + 1 < n) {
            line->getPointPos(q).rhumbCourseDistanceTo(line->getPointPos(q + 1), course, distance);
            sum += distance;
        }
        const int row = rowOfWaypoint(q);
        // A waypoint without a row is skipped only after its leg has been added to the sum, so the
        // times of later waypoints stay right.
        if (row == -1) continue;
        if (q + 1 < n) {
            table->setItemText(row, ColDir, formatBearing(course, 1));
            table->setItemText(row, ColDist, distanceText(distance));
        } else {
            table->setItemText(row, ColDir, "-");
            table->setItemText(row, ColDist, "-");
        }
        // With nextWp = 2 and sailing forwards, waypoints 0 and 1 are passed and show "-", and
        // waypoint 3 gets the distance left to 2 plus the length from 2 to 3. Sailing backwards, 3
        // is passed and 1 is measured from 2 to 1, with the larger index given first.
        if (sailed) {
            // The arrival at waypoint q along the route from the next waypoint.
            const bool passed = state.sailBackwards ? q > state.nextWp : q < state.nextWp;
            table->setItemText(row, ColEta,
                               passed ? std::string("-") : etaText(state.distanceToNextWp + line->getLength(state.nextWp, q)));
        } else {
            table->setItemText(row, ColEta, q + 1 < n ? etaText(sum) : std::string());
        }
        table->setItemData(row, q);
    }
}

void RouteEditorDlg::onListDoubleClicked(int row, int column) {
    // Only the name column can be edited. The row is -1 when the item is not a top-level item of
    // the table.
    if (column == ColName && row >= 0) editWPName(row);
}

void RouteEditorDlg::editWPName(int row) {
    CListCtrlEx* table = list();
    if (m_routeId == -1 || !table || row < 0 || row >= table->getItemCount()) return;
    // The line belongs to this call, so a new name reaches the store only through updateFastLine
    // below.
    const std::unique_ptr<FastLine> line = RouteManager::getInstance()->getRouteLine(m_routeId);
    if (!line) return;
    // The row's waypoint: the rows may have been sorted by a column.
    const int waypoint = static_cast<int>(table->getItemData(row));
    // The route is fetched anew and may have fewer points than when the rows were filled, so the
    // stored index is checked against it.
    if (waypoint < 0 || waypoint >= line->getNumberOfPoints()) return;
    SimpleInputDialog input(window());
    input.setTitle(languageText("str_ROUTEEDITORDLG_WPNAME_EDIT_TITLE"));
    input.setPrompt(languageText("str_ROUTEEDITORDLG_WPNAME_EDIT_STATIC"));
    input.setValue(line->getPointName(waypoint));
    // Keeps the typed name within the length a point's name field is declared for.
    input.setMaxLength(static_cast<int>(FastLinePointData::kNameLength));
    // Leaving by anything but OK returns before the line is touched.
    if (input.doModal() != IDOK) return;
    line->setPointName(waypoint, input.getValue());
    // A failed rewrite shows in the refill, which shows what the store holds.
    FastPlotDB::updateFastLine(FastPlotDB::routeMapName, *line);
    fillTable();
}

// Builds the headings and then the rows in their displayed order. A tab follows each cell, the
// last one included, and each line ends in "\r\n", so headings A and B give "A\tB\t\r\n".
std::string RouteEditorDlg::tableText() const {
    const CListCtrlEx* table = list();
    if (!table) return std::string();
    // Cells are read as through a buffer of 1024 characters.
    auto cell = [](std::string text) {
        // 1023 characters are kept, leaving the last place of such a buffer to the terminator.
        if (text.size() > 1023) text.resize(1023);
        return text;
    };
    std::string result;
    const int columns = table->getColumnCount();
    for (int c = 0; c < columns; ++c) result += cell(table->columnHeading(c)) + "\t";
    result += "\r\n";
    for (int row = 0; row < table->getItemCount(); ++row) {
        for (int c = 0; c < columns; ++c) result += cell(table->getItemText(row, c)) + "\t";
        result += "\r\n";
    }
    return result;
}

void RouteEditorDlg::copyTableToClipboard() { copyTextToClipboard(tableText()); }
