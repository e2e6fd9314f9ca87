/*
 * Shows one stored line as a table, working on a private copy that onInitDialog loads from
 * FastPlotDB into m_line. The columns are created once for the line's kind, and from then on
 * refresh rebuilds the text fields, the unit list, the area and the rows, in that order, because
 * area and rows both read the selected unit. Changing the unit and pasting points both end in
 * refresh. Each row carries the index of its point as item data, and the selection handler uses it
 * to hand positions to the chart's marks. A line that is not found leaves m_line null, which the
 * handlers check before using it.
 */
#include "PointSettingsDialog/FastLinePointDetailsDlg.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/SystemDatum.h"
#include "Vector2D/Units.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/dialogs/BitmapResources.h"
#include "platform/dialogs/ListViewControl.h"

#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace zelvo::platform;

namespace {

// The logical columns and the line kinds that have them.
struct LogicalColumn {
    const char* key;
    // Receives the value of getLineType(), or -1 when the line was not found; the columns that
    // answer true for everything then still appear.
    bool (*present)(int kind);
};
// The order is a contract with fillRows, which addresses these entries by the indices 0 to 7.
// Absent kinds close the gap: for kind 2 the depth entry (3) is missing, so the time stamp (4)
// lands in visible column 3. An entry added here needs the count of 8 and the indices in fillRows
// changed as well.
const LogicalColumn logicalColumns[] = {
    {"str_FASTLINEPOINTDETAILSDLG_COL_LAT", [](int) { return true; }},
    {"str_FASTLINEPOINTDETAILSDLG_COL_LON", [](int) { return true; }},
    {"str_FASTLINEPOINTDETAILSDLG_COL_SPEED", [](int kind) { return kind >= 1 && kind <= 3; }},
    {"str_FASTLINEPOINTDETAILSDLG_COL_DEPTH", [](int kind) { return kind == 1; }},
    {"str_FASTLINEPOINTDETAILSDLG_COL_TIMESTAMP", [](int) { return true; }},
    {"str_FASTLINEPOINTDETAILSDLG_COL_DIR_TO_NEXT", [](int) { return true; }},
    {"str_FASTLINEPOINTDETAILSDLG_COL_DIST_TO_NEXT", [](int) { return true; }},
    {"str_FASTLINEPOINTDETAILSDLG_COL_TOTAL_DIST", [](int) { return true; }},
};

// A result longer than 63 characters is cut by snprintf instead of overrunning the buffer.
std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

ListViewControl* listOf(const Dialog& dialog) { return dialog.itemAs<ListViewControl>(FastLinePointDetailsDlg::IDC_LIST); }

} // namespace

const DialogResource& FastLinePointDetailsDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Line points";
        r.cx = 380;
        r.cy = 250;
        r.style = DialogStyle::Resizable;
        r.controls = {
            {1444, ControlKind::Static, 7, 9, 50, 8, "Map:", 0},
            {IDC_MAP, ControlKind::Edit, 60, 7, 150, 12, "", ControlStyle::ReadOnly},
            {1441, ControlKind::Static, 216, 9, 40, 8, "Points:", 0},
            {IDC_POINTS, ControlKind::Edit, 258, 7, 40, 12, "", ControlStyle::ReadOnly},
            {1438, ControlKind::Static, 7, 25, 50, 8, "Kind:", 0},
            {IDC_KIND, ControlKind::Edit, 60, 23, 150, 12, "", ControlStyle::ReadOnly},
            {1442, ControlKind::Static, 216, 25, 40, 8, "Area:", 0},
            {IDC_AREA, ControlKind::Edit, 258, 23, 60, 12, "", ControlStyle::ReadOnly},
            {1443, ControlKind::Static, 216, 41, 40, 8, "Unit:", 0},
            {IDC_UNIT, ControlKind::DropDownList, 258, 39, 60, 80, "", 0},
            {1427, ControlKind::Static, 7, 41, 50, 8, "Note:", 0},
            {IDC_NOTE, ControlKind::Edit, 60, 39, 150, 24, "",
             ControlStyle::ReadOnly | ControlStyle::Multiline | ControlStyle::VScroll},
            {IDC_LIST, ControlKind::ListView, 7, 68, 366, 154, "",
             ControlStyle::ExtendedSel | ControlStyle::Border | ControlStyle::NoSortHeader},
            {IDC_COPY, ControlKind::PushButton, 7, 229, 24, 14, "", 0},
            {IDCANCEL, ControlKind::PushButton, 323, 229, 50, 14, "Close", 0},
        };
        return r;
    }();
    return resource;
}

// Stores its arguments and wires the controls; the line itself is not read before onInitDialog.
// The marks pointer is not owned and may be null, but when set it must outlive the dialog, because
// the destructor still calls it.
FastLinePointDetailsDlg::FastLinePointDetailsDlg(std::int32_t lineId, int initialPointIndex, const std::string& mapName,
                                                 LinePointMarks* marks, QWidget* parent)
    : CResizingDialog(dialogTemplate(), parent),
      keyboardModifiers([] { return QGuiApplication::queryKeyboardModifiers(); }), m_lineId(lineId),
      m_initialPointIndex(initialPointIndex), m_mapName(mapName), m_marks(marks) {
    anchorControl(IDC_MAP, GrowWidth);
    anchorControl(IDC_KIND, GrowWidth);
    anchorControl(IDC_NOTE, GrowWidth);
    anchorControl(IDC_LIST, GrowWidth | GrowHeight);
    anchorControl(IDC_COPY, MoveDown);
    anchorControl(IDCANCEL, MoveRight | MoveDown);
    connectCommand(IDC_LIST, Notify::SelChange, [this] { onSelectionChanged(); });
    connectCommand(IDC_UNIT, Notify::SelChange, [this] { onUnitChanged(); });
    connectCommand(IDC_COPY, Notify::Clicked, [this] { onCopy(); });
}

// The marks are kept outside the dialog, so they would stay on the chart if they were not cleared
// here.
FastLinePointDetailsDlg::~FastLinePointDetailsDlg() {
    if (m_marks) m_marks->clearSelectionMarks();
}

bool FastLinePointDetailsDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    setLanguageTexts(*this, "str_FASTLINEPOINTDETAILSDLG_CAPTION",
                     {{1444, "str_FASTLINEPOINTDETAILSDLG_MAPNAME"},
                      {1441, "str_FASTLINEPOINTDETAILSDLG_POINTS"},
                      {1438, "str_FASTLINEPOINTDETAILSDLG_TYPE"},
                      {1442, "str_FASTLINEPOINTDETAILSDLG_AREA"},
                      {1443, "str_FASTLINEPOINTDETAILSDLG_UNIT"},
                      {1427, "str_FASTLINEPOINTDETAILSDLG_NOTE"},
                      {IDCANCEL, "str_FASTLINEPOINTDETAILSDLG_CLOSE"}});
    const QImage copyImage = loadBitmapResource(IDB_COPY);
    if (auto* button = itemAs<QPushButton>(IDC_COPY)) {
        // Without the bitmap the button shows a character, so that it does not end up blank.
        if (copyImage.isNull()) button->setText(QStringLiteral("⧉"));
        else button->setIcon(QIcon(QPixmap::fromImage(copyImage)));
    }
    APIUtility::restoreWindowPlacement(window(), RegistryKey, true, false);

    // The kind becomes -1 for a missing line, which matches none of the kind-specific columns and
    // none of the kind names below.
    m_line = FastPlotDB::getFastLine(m_mapName, m_lineId);
    const int kind = m_line ? m_line->getLineType() : -1;
    if (ListViewControl* list = listOf(*this)) {
        // The position advances for present columns only. fillRows counts in the same way, and the
        // two must agree or texts land under the wrong heading.
        int position = 0;
        for (const LogicalColumn& column : logicalColumns)
            if (column.present(kind)) list->insertColumn(position++, LanguageManager::getStr(column.key));
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
    setItemText(IDC_MAP, m_mapName);
    static const char* const kindKeys[] = {"str_USERPOLYLINEINFODLG_LINETYPE_LINE", "str_USERPOLYLINEINFODLG_LINETYPE_TRACK",
                                           "str_USERPOLYLINEINFODLG_LINETYPE_ARPA_TRACK",
                                           "str_USERPOLYLINEINFODLG_LINETYPE_AIS_TRACK"};
    // The range test guards the index into kindKeys; a kind above 3 leaves the field as it is.
    if (!m_line) setItemText(IDC_KIND, "unknown");
    else if (kind >= 0 && kind <= 3) setItemText(IDC_KIND, LanguageManager::getStr(kindKeys[kind]));
    // Comes after the columns have been inserted, since refresh adds rows and cell texts but no
    // columns.
    refresh();
    return true;
}

void FastLinePointDetailsDlg::onDestroy() {
    APIUtility::saveWindowPlacement(window(), RegistryKey);
    CResizingDialog::onDestroy();
}

// Returns the unit number stored with the selected entry, or -1 when nothing is selected; callers
// have to handle the -1.
int FastLinePointDetailsDlg::selectedUnit() const {
    const QWidget* units = item(IDC_UNIT);
    const int index = lists::curSel(units);
    return index < 0 ? -1 : static_cast<int>(lists::itemData(units, index));
}

// Rebuilds everything shown from m_line and the area unit setting. The unit list must be filled
// and selected before the area and the rows, because both ask selectedUnit.
void FastLinePointDetailsDlg::refresh() {
    // fillRows appends at the end of the list, so rows left here would appear twice.
    if (ListViewControl* list = listOf(*this)) list->deleteAllItems();
    if (m_line) {
        setItemText(IDC_POINTS, std::to_string(m_line->getNumberOfPoints()));
        std::string note;
        if (!FastPlotDB::getNote(m_mapName, m_line->getNoteId(), note)) note.clear();
        setItemText(IDC_NOTE, note);
    } else {
        setItemText(IDC_POINTS, "-");
        setItemText(IDC_NOTE, "-");
    }
    QWidget* units = item(IDC_UNIT);
    lists::resetContent(units);
    // The selection comes from the setting and not from what was chosen in the list before, which
    // the reset has dropped.
    const int areaUnit = KernalSettings::getInstance()->getAreaUnit();
    for (int unit = 0; unit <= 5; ++unit) {
        const int index = lists::addString(units, distanceUnitText(unit));
        lists::setItemData(units, index, unit);
        if (unit == areaUnit) lists::setCurSel(units, index);
    }
    if (m_line) {
        // The sign of the area is dropped. The conversion function handles lengths, so the area is
        // converted through the side of a square of equal size: 4,000,000 square metres give a
        // side of 2000 m, which in a unit of 1000 m is 2, and squared again 4. Unit 0 and a
        // missing selection keep the value unconverted.
        double area = std::fabs(m_line->getArea());
        const int unit = selectedUnit();
        if (unit > 0) {
            const double side = distanceFromMetres(std::sqrt(area), unit);
            area = side * side;
        }
        setItemText(IDC_AREA, formatDistance(area, 0, 0, -1));
    } else {
        setItemText(IDC_AREA, "-");
    }
    fillRows();
    // Widths depend on the cell texts, so this follows the filling of the rows.
    if (ListViewControl* list = listOf(*this)) list->autoSizeColumnsToContents();
}

// Appends one row per point and expects an emptied list with its columns in place.
void FastLinePointDetailsDlg::fillRows() {
    ListViewControl* list = listOf(*this);
    if (!list || !m_line) return;
    const int kind = m_line->getLineType();
    // Maps each logical column to its visible position; -1 marks a column this kind lacks, and the
    // set helper below skips it.
    std::vector<int> position(8, -1);
    int next = 0;
    for (int c = 0; c < 8; ++c)
        if (logicalColumns[c].present(kind)) position[static_cast<std::size_t>(c)] = next++;
    // Unit 4 is also the unit the legs are converted from below, so without a selection the
    // distances stay in it.
    const int unit = selectedUnit() < 0 ? 4 : selectedUnit();
    const int n = m_line->getNumberOfPoints();
    // Sums the unrounded legs, and rounding happens in the text alone. Two legs of 1.04 each show
    // as 1.0, while the total after them shows as 2.1.
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const FastLinePointData& point = m_line->getPointData(i);
        // The datum shift affects the displayed coordinates only; course and distance are computed
        // from the line's own positions.
        const GeoPos shown = SystemDatum::fromWGS84(point.getPos());
        // The latitude is the text of the new row itself, so logical column 0 has to remain the
        // first visible one.
        const int row = list->insertItem(list->getItemCount(), formatLatitude(shown.getLat(), 8, 'N', 'S'));
        auto set = [&](int logical, const std::string& text) {
            if (position[static_cast<std::size_t>(logical)] >= 0)
                list->setItemText(row, position[static_cast<std::size_t>(logical)], text);
        };
        set(1, formatLongitude(shown.getLon(), 8, 'E', 'W'));
        double leg = 0.0;
        // The last point has no successor: its direction and distance cells stay empty and its leg
        // counts as 0.
        if (i + 1 < n) {
            double course = 0.0;
            m_line->getPointPos(i).rhumbCourseDistanceTo(m_line->getPointPos(i + 1), course, leg);
            leg = convertDistance(leg, 4, unit);
            set(5, formatBearing(course, 1));
            set(6, fixed(leg, 1));
        }
        // Written before the current leg is added, so a row shows the distance run up to its own
        // point. Legs of 2.0 and 3.0 give an empty cell, 2.0 and 5.0.
        if (i > 0) set(7, fixed(total, 1));
        total += leg;
        // onSelectionChanged finds the point again through this index.
        list->setItemData(row, i);
        if (kind == 1) {
            set(3, fixed(point.getDepth(), 2));
            set(2, fixed(point.getSpeed(), 1));
        } else if (kind == 2 || kind == 3) {
            set(2, fixed(point.getSpeed(), 1));
        }
        set(4, formatTimeStamp(point.time));
    }
    // Rows are inserted in point order, so the point index serves as row number here. This runs on
    // each refresh, so the initial point is selected again after a unit change or a paste. A
    // negative index selects nothing.
    if (m_initialPointIndex >= 0 && m_initialPointIndex < list->getItemCount()) {
        list->setItemSelected(m_initialPointIndex, true);
        list->ensureVisible(m_initialPointIndex);
    }
}

// Replaces the marks as a whole: the old ones are cleared first, then the positions of all
// selected rows are added in one call.
void FastLinePointDetailsDlg::onSelectionChanged() {
    if (!m_marks) return;
    m_marks->clearSelectionMarks();
    const ListViewControl* list = listOf(*this);
    if (!list || !m_line) return;
    std::vector<GeoPos> marks;
    for (const int row : list->selectedRows()) {
        const auto index = list->getItemData(row);
        if (index >= 0 && index < m_line->getNumberOfPoints()) marks.push_back(m_line->getPointPos(static_cast<int>(index)));
    }
    m_marks->addSelectionMarks(marks);
}

// The setting has to be written before refresh, which rebuilds the unit list and selects from the
// setting; otherwise the user's choice would be lost.
void FastLinePointDetailsDlg::onUnitChanged() {
    const int unit = selectedUnit();
    if (unit >= 0) KernalSettings::getInstance()->setAreaUnit(unit);
    refresh();
}

// Every cell, the last of a row included, is followed by a tab, and headings and rows end with CR
// LF. Cell texts are cut to 1023 characters.
std::string FastLinePointDetailsDlg::tableText() const {
    const ListViewControl* list = listOf(*this);
    if (!list) return {};
    std::string text;
    for (int c = 0; c < list->getColumnCount(); ++c) text += list->columnHeading(c) + "\t";
    text += "\r\n";
    for (int row = 0; row < list->getItemCount(); ++row) {
        for (int c = 0; c < list->getColumnCount(); ++c) text += list->getItemText(row, c).substr(0, 1023) + "\t";
        text += "\r\n";
    }
    return text;
}

// The fraction times 100 gives the minutes: 55.3030 becomes 55 + 30.30 / 60 = 55.505. The sign is
// taken off first because floor rounds downwards and would turn -55.3030 into -56 degrees.
double FastLinePointDetailsDlg::degreesOfDegreeMinutes(double value) {
    const double magnitude = std::fabs(value);
    const double degrees = std::floor(magnitude);
    const double result = degrees + (magnitude - degrees) * 100.0 / 60.0;
    return value < 0 ? -result : result;
}

bool FastLinePointDetailsDlg::parsePastedPosition(const std::string& text, GeoPos& position) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double lat = std::strtod(start, &end);
    // An unmoved end pointer is how strtod reports that it found no number; its result of 0 would
    // also be a valid coordinate.
    if (end == start) return false;
    const char* second = end;
    const double lon = std::strtod(second, &end);
    if (end == second) return false;
    const double latitude = degreesOfDegreeMinutes(lat);
    const double longitude = degreesOfDegreeMinutes(lon);
    // The limits apply to the converted degrees, not to the notation as typed.
    if (std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) return false;
    position = GeoPos(latitude, longitude, true, 0.0);
    return true;
}

void FastLinePointDetailsDlg::onCopy() {
    const Qt::KeyboardModifiers held = keyboardModifiers();
    // Both keys must be held for pasting; with one of them or none the button copies the table.
    if (!(held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::ShiftModifier))) {
        copyTextToClipboard(tableText());
        return;
    }
    if (!m_line) return;
    std::vector<std::string> pieces;
    // With CR LF text each piece keeps its CR at the end, which the parser ignores as text after
    // the second number.
    splitString(getClipboardText(), '\n', pieces);
    std::vector<GeoPos> pasted;
    for (const std::string& piece : pieces) {
        GeoPos position;
        // A piece without two numbers (a heading, an empty line) adds no point.
        if (parsePastedPosition(piece, position)) pasted.push_back(position);
    }
    if (pasted.empty()) return;
    // The points go onto the line as the store holds it now.
    std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(m_mapName, m_lineId);
    if (line) {
        for (const GeoPos& position : pasted) line->appendPoint(position);
    }
    // A line gone from the store and a refused update are treated alike. m_line has not been
    // touched so far, so a failure leaves no unsaved points in it.
    if (!line || !FastPlotDB::updateFastLine(m_mapName, *line)) {
        ZELVO_LOG("FastLinePointDetailsDlg::onCopy", "error, could not store the pasted points in map: " + m_mapName);
        showErrorBox(window(), "str_KERNAL_STORE_FAILED");
        // The list shows what the store holds, not points it did not take.
        line = FastPlotDB::getFastLine(m_mapName, m_lineId);
    }
    // If the line cannot be read again either, the previous copy stays on show.
    if (line) m_line = std::move(line);
    refresh();
}
