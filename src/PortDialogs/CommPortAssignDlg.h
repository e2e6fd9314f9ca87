#pragma once
// The port assignment: a matrix of radio buttons with one row per instrument input
// and one column for none, each of COM1-COM16 and the simulated port. It reads the
// assignment from the instruments' registry keys, lets the user pick at most one
// port per row, and writeToRegistry (called by the kernel after OK) stores each
// row's port number and the list of ports to open, "Open Comm Ports".
//
// The caller enables the rows and the columns of the serial ports it found
// available before it calls readFromRegistry and runs the dialog; the columns of
// the ports listed in "Open Comm Ports", none and the simulated port are always
// selectable.
#include "platform/dialogs/Dialog.h"

#include <array>
#include <string>
#include <vector>

class CommPortAssignDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 237;
    static constexpr int RowCount = 11;
    static constexpr int ColumnCount = 18;
    // Column 0 is none, 1-16 are COM1-COM16, 17 the simulated port.
    static constexpr int NoneColumn = 0;
    static constexpr int SimulatedPortColumn = 17;
    // The label of row r is IDC_LABEL_FIRST + r; the radio button of row r and
    // column c is IDC_RADIO_FIRST + r * ColumnCount + c.
    static constexpr int IDC_LABEL_FIRST = 1100;
    static constexpr int IDC_LABEL_NONE = 1111;
    static constexpr int IDC_RADIO_FIRST = 1200;
    // Where the list of ports to open is kept.
    static constexpr char OpenCommPortsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\COMM Ports\\";
    static constexpr char OpenCommPortsValue[] = "Open Comm Ports";

    // Rows of the matrix.
    enum Row {
        RowPrimaryGPS,
        RowSecondaryGPS,
        RowARPA,
        RowAIS,
        RowGyro,
        RowEchoSounder,
        RowAutoPilot,
        RowWeatherStation,
        RowPISensor,
        RowRelayTo,
        RowRUVEK,
    };

    struct Cell {
        int row = 0;
        int column = 0;
        int resId = 0;
        bool selected = false;
        bool rowEnabled = false;
        bool columnEnabled = false;
    };

    explicit CommPortAssignDlg(QWidget* parent = nullptr);

    static const zelvo::platform::DialogResource& dialogTemplate();

    void enableInstrumentRow(int row, bool on);
    void enablePortColumn(int column, bool on);
    // Marks the row's cell in the column of the port number.
    void selectPortNo(int row, int portNo);
    // Reads "com port no" (or "com port2 no") under the row's key and marks it.
    void readInstrumentPort(int row, bool secondPort);
    // The rows' port numbers and the ports named in "Open Comm Ports". Throws a
    // ZelvoCException for a stored port number outside -1..16.
    void readFromRegistry();
    // Stores every row's port number and "Open Comm Ports".
    void writeToRegistry();
    // Some row has the column selected (after OK).
    bool isPortUsed(int column) const;

    // -1 (none) gives column 0, 1-16 columns 1-16, 0 (simulated) column 17; throws
    // a ZelvoCException "could not find comm port" for anything else.
    static int portNoToCommPort(int portNo);
    static int commPortToPortNo(int column);
    // The registry key path of a row; throws "could not find instrument" for a row
    // outside 0..10.
    static std::string getInstrumentRegId(int row);
    // "com port2 no" for the AIS row, "com port no" for every other row.
    static std::string getInstrumentValueName(int row);
    static int radioId(int row, int column) { return IDC_RADIO_FIRST + row * ColumnCount + column; }

    const std::vector<Cell>& getCells() const { return cells; }
    // The column chosen in each row at OK (0 until then).
    int getSelectedColumn(int row) const { return selectedColumns.at(static_cast<std::size_t>(row)); }

protected:
    // A dialog on another template (tests of a template that lacks a button).
    CommPortAssignDlg(const zelvo::platform::DialogResource& dialogTemplate, QWidget* parent);

    bool onInitDialog() override;
    void onOK() override;
    // Enables and marks every radio button from its cell; throws a ZelvoCException
    // for a button the template lacks.
    void initializeButtons();

private:
    void buildCells();
    Cell& cell(int row, int column);

    std::vector<Cell> cells;
    std::array<int, RowCount> selectedColumns {};
};
