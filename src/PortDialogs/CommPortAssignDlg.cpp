/*
 * Lets the user pick one port per instrument row and keeps the choice in the registry. The work
 * runs through the cells vector: the enable calls and readFromRegistry set flags in it,
 * onInitDialog copies those flags to the radio buttons, and onOK copies the marks back and
 * condenses them to one column per row in selectedColumns. Flags set after initialisation
 * therefore do not reach the buttons by themselves. writeToRegistry works from selectedColumns, so
 * it belongs after OK; before that it would store each row as none, -1.
 */
#include "PortDialogs/CommPortAssignDlg.h"

#include "Exceptions/ZelvoCException.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"

#include <cstdlib>

using namespace zelvo::platform;

namespace {

struct RowInfo {
    const char* key;        // below the product key
    const char* labelKey;   // language key of the row's label
    const char* labelText;  // the label before the language text is set
};

// The order must follow the Row enum, because a row number indexes this table. ARPA and AIS share
// one registry key and are told apart by the value name from getInstrumentValueName.
constexpr RowInfo Rows[CommPortAssignDlg::RowCount] = {
    {"Primary GPS", "str_COMMPORTASSIGNDLG_PGPS", "GPS 1"},
    {"Secondary GPS", "str_COMMPORTASSIGNDLG_SGPS", "GPS 2"},
    {"ARPA", "str_COMMPORTASSIGNDLG_ARPA", "ARPA"},
    {"ARPA", "str_COMMPORTASSIGNDLG_AIS", "AIS"},
    {"Gyro", "str_COMMPORTASSIGNDLG_GYRO", "Gyro"},
    {"EchoSounder", "str_COMMPORTASSIGNDLG_ECHOSNDR", "Echo sounder"},
    {"AutoPilot", "str_COMMPORTASSIGNDLG_AUTOPILOT", "Autopilot"},
    {"Weather Station", "str_COMMPORTASSIGNDLG_WEATHERSTATION", "Weather station"},
    {"PI Sensor", "str_COMMPORTASSIGNDLG_PISENSOR", "PI sensor"},
    {"RelayTo", "str_COMMPORTASSIGNDLG_RELAYTO", "Relay to"},
    {"RUVEK", "str_COMMPORTASSIGNDLG_RUVEK", "RUVEK"},
};

constexpr char ProductKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\";

// Layout in dialog units: labels at the left, the radio buttons of a row 12 units
// apart to their right, rows 12 units apart below a line of column headers.
constexpr int LabelX = 7;
constexpr int LabelWidth = 62;
constexpr int FirstColumnX = 72;
// The last column starts at 72 + 17 * 12 = 276 and its button ends at 286, just inside the
// dialog's width of 292.
constexpr int Spacing = 12;
constexpr int HeaderY = 7;
constexpr int FirstRowY = 20;

DialogResource makeTemplate() {
    using D = CommPortAssignDlg;
    DialogResource r;
    r.id = D::IDD;
    r.caption = "Comm Port Assignment";
    r.cx = 292;
    r.cy = 174;
    // The None header ends over its radio buttons and reaches left over the
    // labels' column, where the header line is free: a word of any language
    // fits there; the numbers stand centred over theirs, clear of it.
    r.controls.push_back({D::IDC_LABEL_NONE, ControlKind::Static, LabelX, HeaderY, FirstColumnX + 8 - LabelX, 8, "None",
                          ControlStyle::Right});
    for (int c = 1; c < D::ColumnCount; ++c)
        r.controls.push_back({IDC_STATIC, ControlKind::Static, FirstColumnX + c * Spacing - 1, HeaderY, 12, 8,
                              c == D::SimulatedPortColumn ? "X" : std::to_string(c), ControlStyle::Center});
    for (int row = 0; row < D::RowCount; ++row) {
        const int y = FirstRowY + row * Spacing;
        // The label starts the row's radio group: one mark per row.
        r.controls.push_back(
            {D::IDC_LABEL_FIRST + row, ControlKind::Static, LabelX, y + 1, LabelWidth, 8, Rows[row].labelText,
             ControlStyle::Group});
        for (int c = 0; c < D::ColumnCount; ++c)
            r.controls.push_back({D::radioId(row, c), ControlKind::RadioButton, FirstColumnX + c * Spacing, y, 10, 10,
                                  "", c == 0 ? ControlStyle::TabStop : 0u});
    }
    // With 11 rows this is 20 + 132 + 8 = 160, and the buttons, 14 units high, end at 174, the
    // full height of the dialog. A further row needs a larger r.cy and another IDC_LABEL_NONE,
    // since 1111 directly follows the row labels 1100 to 1110.
    const int buttonsY = FirstRowY + D::RowCount * Spacing + 8;
    // Group on OK ends the radio group of the last row.
    r.controls.push_back({IDOK, ControlKind::DefPushButton, 176, buttonsY, 50, 14, "OK",
                          ControlStyle::Group | ControlStyle::TabStop});
    r.controls.push_back({IDCANCEL, ControlKind::PushButton, 235, buttonsY, 50, 14, "Cancel", ControlStyle::TabStop});
    return r;
}

} // namespace

const DialogResource& CommPortAssignDlg::dialogTemplate() {
    static const DialogResource resource = makeTemplate();
    return resource;
}

CommPortAssignDlg::CommPortAssignDlg(QWidget* parent) : CommPortAssignDlg(dialogTemplate(), parent) {}

CommPortAssignDlg::CommPortAssignDlg(const DialogResource& resource, QWidget* parent) : Dialog(resource, parent) {
    buildCells();
}

// cell() computes its index from this row by row order. The cells start disabled, which leaves
// just the None column selectable until rows and columns are enabled.
void CommPortAssignDlg::buildCells() {
    cells.clear();
    cells.reserve(RowCount * ColumnCount);
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < ColumnCount; ++column) {
            Cell c;
            c.row = row;
            c.column = column;
            c.resId = radioId(row, column);
            cells.push_back(c);
        }
}

// Row 2, column 5 is index 2 * 18 + 5 = 41. at() throws for an index past the end, but column 18
// of row 0 would silently be column 0 of row 1, so callers must keep the column within 0 to 17.
CommPortAssignDlg::Cell& CommPortAssignDlg::cell(int row, int column) {
    return cells.at(static_cast<std::size_t>(row * ColumnCount + column));
}

int CommPortAssignDlg::portNoToCommPort(int portNo) {
    if (portNo == -1) return NoneColumn;
    if (portNo == 0) return SimulatedPortColumn;
    if (portNo >= 1 && portNo <= 16) return portNo;
    throw ZelvoCException(__FILE__, "CommPortAssignDlg::portNoToCommPort", __LINE__, "could not find comm port");
}

// The inverse of portNoToCommPort. Column 0 is none while port number 0 is the simulated port, so
// a number passed on unconverted would swap their meaning.
int CommPortAssignDlg::commPortToPortNo(int column) {
    if (column == NoneColumn) return -1;
    if (column == SimulatedPortColumn) return 0;
    if (column >= 1 && column <= 16) return column;
    throw ZelvoCException(__FILE__, "CommPortAssignDlg::commPortToPortNo", __LINE__, "could not find comm port");
}

std::string CommPortAssignDlg::getInstrumentRegId(int row) {
    if (row < 0 || row >= RowCount)
        throw ZelvoCException(__FILE__, "CommPortAssignDlg::getInstrumentRegId", __LINE__, "could not find instrument");
    return std::string(ProductKey) + Rows[row].key;
}

std::string CommPortAssignDlg::getInstrumentValueName(int row) {
    return row == RowAIS ? "com port2 no" : "com port no";
}

// A port button needs this flag and its column's flag, so enabling a row alone makes no port
// selectable.
void CommPortAssignDlg::enableInstrumentRow(int row, bool on) {
    for (Cell& c : cells)
        if (c.row == row) c.rowEnabled = on;
}

void CommPortAssignDlg::enablePortColumn(int column, bool on) {
    for (Cell& c : cells)
        if (c.column == column) c.columnEnabled = on;
}

// The conversion comes first, so a bad number throws before a cell is touched. An earlier mark in
// the same row is not cleared.
void CommPortAssignDlg::selectPortNo(int row, int portNo) {
    const int column = portNoToCommPort(portNo);
    for (Cell& c : cells)
        if (c.row == row && c.column == column) c.selected = true;
}

// A missing value leaves the row unmarked, which onOK turns into none unless the user picks a
// port.
void CommPortAssignDlg::readInstrumentPort(int row, bool secondPort) {
    int portNo = 0;
    if (readRegistryInt(getInstrumentRegId(row), secondPort ? "com port2 no" : "com port no", portNo))
        selectPortNo(row, portNo);
}

void CommPortAssignDlg::readFromRegistry() {
    // The loop stops before the last row, RUVEK, which readInstrumentPort reads after it.
    for (int row = 0; row < RowCount - 1; ++row) {
        int portNo = 0;
        if (readRegistryInt(getInstrumentRegId(row), getInstrumentValueName(row), portNo)) selectPortNo(row, portNo);
    }
    readInstrumentPort(RowRUVEK, false);

    std::string openPorts;
    // The list adds to the columns already enabled and disables none: "0,3,5" enables columns 17,
    // 3 and 5.
    if (readRegistryString(OpenCommPortsKey, OpenCommPortsValue, openPorts)) {
        std::vector<std::string> pieces;
        splitString(openPorts, ',', pieces);
        // A piece that is not a number counts as 0, the simulated port.
        for (const std::string& piece : pieces)
            enablePortColumn(portNoToCommPort(static_cast<int>(std::strtol(piece.c_str(), nullptr, 10))), true);
    }
    enablePortColumn(SimulatedPortColumn, true);
}

void CommPortAssignDlg::writeToRegistry() {
    for (int row = 0; row < RowCount; ++row)
        writeRegistryInt(getInstrumentRegId(row), getInstrumentValueName(row),
                         commPortToPortNo(selectedColumns[static_cast<std::size_t>(row)]));

    // The ports are collected in ascending order, and a port shared by two rows is listed once:
    // COM3 and the simulated port give "0,3". None has the number -1 and lies outside the loop.
    std::vector<std::string> used;
    for (int portNo = 0; portNo <= 16; ++portNo)
        if (isPortUsed(portNoToCommPort(portNo))) used.push_back(std::to_string(portNo));
    writeRegistryString(OpenCommPortsKey, OpenCommPortsValue, joinStrings(used, ','));
}

// Takes a column, not a port number: 17 asks for the simulated port, 0 for none.
bool CommPortAssignDlg::isPortUsed(int column) const {
    for (const int selected : selectedColumns)
        if (selected == column) return true;
    return false;
}

bool CommPortAssignDlg::onInitDialog() {
    Dialog::onInitDialog();
    initializeButtons();
    LanguageManager::getInstance();
    setCaption(LanguageManager::getStr("str_COMMPORTASSIGNDLG_TITLE"));
    // A template may lack labels, but not radio buttons: initializeButtons has already thrown for
    // a missing one.
    for (int row = 0; row < RowCount; ++row)
        if (item(IDC_LABEL_FIRST + row)) setItemText(IDC_LABEL_FIRST + row, LanguageManager::getStr(Rows[row].labelKey));
    if (item(IDC_LABEL_NONE)) setItemText(IDC_LABEL_NONE, LanguageManager::getStr("str_COMMPORTASSIGNDLG_NONE"));
    return true;
}

void CommPortAssignDlg::initializeButtons() {
    for (const Cell& c : cells) {
        QWidget* button = item(c.resId);
        if (!button)
            throw ZelvoCException(__FILE__, "CommPortAssignDlg::initializeButtons", __LINE__,
                                  "resId not found: resId = " + std::to_string(c.resId));
        // None stays selectable in a disabled row, so that the user can clear it. The mark is set
        // whether or not the button is enabled, so a stored port that is unavailable now still
        // shows.
        enableItem(c.resId, c.column == NoneColumn || (c.rowEnabled && c.columnEnabled));
        setButtonCheck(c.resId, c.selected ? 1 : 0);
    }
}

void CommPortAssignDlg::onOK() {
    for (Cell& c : cells) c.selected = buttonCheck(c.resId) == 1;
    for (int row = 0; row < RowCount; ++row) {
        // A row without a mark counts as none; with several marks the lowest column wins.
        int chosen = NoneColumn;
        for (int column = 0; column < ColumnCount; ++column)
            if (cell(row, column).selected) {
                chosen = column;
                break;
            }
        selectedColumns[static_cast<std::size_t>(row)] = chosen;
    }
    // The base call ends the dialog, so selectedColumns has to be complete before it.
    Dialog::onOK();
}
