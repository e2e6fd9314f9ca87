// The port assignment matrix: read from and written to the instruments' keys and
// "Open Comm Ports", driven by control id inside scripted modal runs.
#include "PortDialogs/CommPortAssignDlg.h"

#include "Exceptions/ZelvoCException.h"
#include "Instrument/Gyro.h"
#include "LanguageManager/LanguageManager.h"
#include "PortDialogsTestSupport.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogTesting.h"

#include <QAbstractButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace portdialogstest;
using namespace zelvo::platform;
using A = CommPortAssignDlg;

namespace {

// The prefix ends in a backslash, so key("Gyro") gives the full path with nothing between. The
// store is emptied one level higher, at "SOFTWARE\\Zelvo", which takes these keys along.
constexpr char Product[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\";

std::string key(const std::string& name) { return std::string(Product) + name; }

// doModal blocks until the dialog ends, so the action is queued before it and has to end the
// dialog itself, by OK, Cancel or endDialog. The checks afterwards prove that the action was used
// up and that no run was ended by the time limit. The action gets the caller's own dialog, which
// spares it a cast from Dialog.
int runAssign(CommPortAssignDlg& dialog, const std::function<void(CommPortAssignDlg&)>& action) {
    ScriptedDialogs script;
    script.push(A::IDD, [&](Dialog&) { action(dialog); });
    const int result = dialog.doModal();
    EXPECT_EQ(script.pending(), 0u);
    for (const auto& r : script.runs()) EXPECT_FALSE(r.timedOut);
    return result;
}

// The kernel's preparation: every row enabled, the given serial ports available.
void prepare(CommPortAssignDlg& dialog, const std::vector<int>& availablePorts) {
    // A port left out here can still become selectable, because readFromRegistry also enables the
    // ports named in the stored open list.
    for (int row = 0; row < A::RowCount; ++row) dialog.enableInstrumentRow(row, true);
    for (const int port : availablePorts) dialog.enablePortColumn(port, true);
    dialog.readFromRegistry();
}

// Qt ignores click() on a disabled button, so the enabled state is asserted first; otherwise a
// wrong preparation would look like a mark that got lost. The ASSERT leaves this helper and not
// the test that called it.
void mark(Dialog& d, int row, int column) {
    auto* button = d.itemAs<QAbstractButton>(A::radioId(row, column));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << row << "/" << column;
    button->click();
}

// The marked columns of a row.
std::vector<int> marked(const Dialog& d, int row) {
    // The whole row is scanned instead of stopping at the first mark, so two marks in one row show
    // up as two entries and an unmarked row as an empty list.
    std::vector<int> columns;
    for (int c = 0; c < A::ColumnCount; ++c)
        if (d.buttonCheck(A::radioId(row, c)) == 1) columns.push_back(c);
    return columns;
}

// 99 stands for "no value stored". It lies outside the valid numbers -1 to 16, so a row never
// written can be told from one stored as none, which is -1.
int storedPort(int row) {
    int value = 99;
    if (!readRegistryInt(A::getInstrumentRegId(row), A::getInstrumentValueName(row), value)) return 99;
    return value;
}

// The start text tells a missing value from an empty list, which is a legitimate result when no
// row has a port. It depends on a failed read leaving the text alone.
std::string openCommPorts() {
    std::string text = "<missing>";
    readRegistryString(A::OpenCommPortsKey, A::OpenCommPortsValue, text);
    return text;
}

// The simulated port is left out on purpose: its column 17 can be clicked in the tests without
// being made available here.
std::vector<int> allSerialPorts() {
    std::vector<int> ports;
    for (int n = 1; n <= 16; ++n) ports.push_back(n);
    return ports;
}

class CommPortAssignDlgTest : public testing::Test {
protected:
    // The settings store is one instance shared by the tests of the process, so assignments left
    // by an earlier test would otherwise be read by the next one.
    void SetUp() override { SettingsStore::instance().deleteKey("SOFTWARE\\Zelvo"); }
};

} // namespace

TEST_F(CommPortAssignDlgTest, RowKeysColumnsAndPortNumbersCorrespond) {
    // The position in the table is the row number. Rows 2 and 3 share the key "ARPA" and differ in
    // the value name alone, so key and value name must be looked up together.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Primary GPS", "com port no"}, {"Secondary GPS", "com port no"}, {"ARPA", "com port no"},
        {"ARPA", "com port2 no"},       {"Gyro", "com port no"},          {"EchoSounder", "com port no"},
        {"AutoPilot", "com port no"},   {"Weather Station", "com port no"}, {"PI Sensor", "com port no"},
        {"RelayTo", "com port no"},     {"RUVEK", "com port no"},
    };
    for (int row = 0; row < A::RowCount; ++row) {
        EXPECT_EQ(A::getInstrumentRegId(row), key(rows[static_cast<std::size_t>(row)].first)) << row;
        EXPECT_EQ(A::getInstrumentValueName(row), rows[static_cast<std::size_t>(row)].second) << row;
    }
    // Port numbers and columns agree from 1 to 16 but not at the ends: none is port -1 in column
    // 0, and the simulated port 0 sits behind the others in column 17.
    const std::vector<std::pair<int, int>> portAndColumn = {{-1, 0}, {1, 1}, {9, 9}, {16, 16}, {0, 17}};
    for (const auto& [port, column] : portAndColumn) {
        EXPECT_EQ(A::portNoToCommPort(port), column);
        EXPECT_EQ(A::commPortToPortNo(column), port);
    }

    // The bad arguments sit mostly just past the ends of the ranges. 17 is a valid column but no
    // port number, 18 is one past the last column and 11 one past the last row.
    struct Failure {
        std::function<void()> call;
        const char* function;
        const char* message;
    } failures[] = {
        {[] { A::portNoToCommPort(17); }, "CommPortAssignDlg::portNoToCommPort", "could not find comm port"},
        {[] { A::portNoToCommPort(-2); }, "CommPortAssignDlg::portNoToCommPort", "could not find comm port"},
        {[] { A::commPortToPortNo(18); }, "CommPortAssignDlg::commPortToPortNo", "could not find comm port"},
        {[] { A::commPortToPortNo(-1); }, "CommPortAssignDlg::commPortToPortNo", "could not find comm port"},
        {[] { A::getInstrumentRegId(11); }, "CommPortAssignDlg::getInstrumentRegId", "could not find instrument"},
        {[] { A::getInstrumentRegId(-1); }, "CommPortAssignDlg::getInstrumentRegId", "could not find instrument"},
    };
    for (const Failure& f : failures) {
        // Caught by hand because the function, message and file carried by the exception are
        // checked, not merely its type.
        try {
            f.call();
            ADD_FAILURE() << f.function << " did not throw";
        } catch (const ZelvoCException& e) {
            EXPECT_EQ(e.getFunction(), f.function);
            EXPECT_EQ(e.getMessage(), f.message);
            EXPECT_NE(e.getFile().find("CommPortAssignDlg"), std::string::npos);
        }
    }
}

TEST_F(CommPortAssignDlgTest, OpensWithTheStoredPortMarkedAndTheListedPortsSelectable) {
    // Port 3 is both the gyro's port and in the open list. The list is what makes column 3
    // selectable here, since no port column is enabled by the test.
    ASSERT_TRUE(writeRegistryInt(key("Gyro"), "com port no", 3));
    ASSERT_TRUE(writeRegistryString(A::OpenCommPortsKey, A::OpenCommPortsValue, "1,3"));
    CommPortAssignDlg dialog;
    // The kernel found no serial port available (ports 1 and 3 busy) and left the modem row off.
    for (int row = 0; row < A::RowCount; ++row) dialog.enableInstrumentRow(row, row != A::RowRUVEK);
    dialog.readFromRegistry();

    runAssign(dialog, [](CommPortAssignDlg& d) {
        EXPECT_EQ(d.caption(), "Comm Port Assignment");
        EXPECT_EQ(d.itemText(A::IDC_LABEL_FIRST + A::RowGyro), "Gyro");
        EXPECT_EQ(d.itemText(A::IDC_LABEL_FIRST + A::RowPrimaryGPS), "GPS 1");
        EXPECT_EQ(d.itemText(A::IDC_LABEL_FIRST + A::RowRUVEK), "RUVEK");
        EXPECT_EQ(d.itemText(A::IDC_LABEL_NONE), "None");

        for (int row = 0; row < A::RowCount; ++row) {
            // The gyro row is expected to show its stored 3. The others have no stored value and
            // open without a mark, not with none marked.
            EXPECT_EQ(marked(d, row), row == A::RowGyro ? std::vector<int> {3} : std::vector<int> {}) << row;
            // A port button needs both its row and its column enabled: column 1 follows the row,
            // column 2 stays off even in an enabled row. Column 0 ignores the row, so none can be
            // chosen for RUVEK too, while column 17 needs just the row.
            const bool on = row != A::RowRUVEK;
            EXPECT_TRUE(d.isItemEnabled(A::radioId(row, 0))) << "none is always selectable";
            EXPECT_EQ(d.isItemEnabled(A::radioId(row, 1)), on) << row;
            EXPECT_FALSE(d.isItemEnabled(A::radioId(row, 2))) << row;
            EXPECT_EQ(d.isItemEnabled(A::radioId(row, 3)), on) << row;
            EXPECT_FALSE(d.isItemEnabled(A::radioId(row, 16))) << row;
            EXPECT_EQ(d.isItemEnabled(A::radioId(row, 17)), on) << "the simulated port";
        }
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

// The None header shows whole in every shipped language and stays clear of the
// column numbers beside it.
TEST_F(CommPortAssignDlgTest, TheNoneHeaderShowsWholeBesideTheColumnNumbers) {
    for (const std::string& code : LanguageManager::languageCodes()) {
        SCOPED_TRACE(code);
        // Declared before the dialog, so the language is in force while the dialog is built and is
        // given back after the dialog is destroyed.
        const LanguageManager::LanguageOverride language(code);
        CommPortAssignDlg dialog;
        runAssign(dialog, [](CommPortAssignDlg& d) {
            QWidget* none = d.item(A::IDC_LABEL_NONE);
            ASSERT_TRUE(none);
            const QString text = QString::fromStdString(d.itemText(A::IDC_LABEL_NONE));
            // The text is measured in the widget's own font, so a translation wider than the label
            // fails here instead of being cut off on screen.
            EXPECT_LE(none->fontMetrics().horizontalAdvance(text), none->width()) << text.toStdString();
            // The column headers are found by position: whatever visible widget starts at the same
            // height as the None label counts as one. Moving that label to another height would
            // leave nothing to compare.
            for (QWidget* header : d.window()->findChildren<QWidget*>()) {
                if (header == none || !header->isVisible() || header->geometry().top() != none->geometry().top())
                    continue;
                EXPECT_FALSE(header->geometry().intersects(none->geometry()))
                    << d.itemText(A::IDC_LABEL_NONE) << " runs into a column header";
            }
            d.endDialog(IDCANCEL);
        });
    }
}

TEST_F(CommPortAssignDlgTest, ChoicesAreStoredWithTheListOfPortsToOpen) {
    // The list of ports to open comes out ascending, without duplicates and in port numbers, not
    // columns. Column 17 is therefore stored as 0 and comes first, as in "0,4".
    struct Case {
        std::map<int, std::vector<int>> clicks;  // row -> columns clicked in turn
        std::map<int, int> stored;                // row -> port number (others -1)
        const char* open;
    } cases[] = {
        {{{A::RowAIS, {2}}}, {{A::RowAIS, 2}}, "2"},
        {{{A::RowPrimaryGPS, {17}}, {A::RowAutoPilot, {4}}}, {{A::RowPrimaryGPS, 0}, {A::RowAutoPilot, 4}}, "0,4"},
        {{{A::RowRUVEK, {5}}}, {{A::RowRUVEK, 5}}, "5"},
        // One port for several rows is listed once; the last click of a row wins.
        {{{A::RowGyro, {3}}, {A::RowSecondaryGPS, {7, 3}}, {A::RowRelayTo, {16}}},
         {{A::RowGyro, 3}, {A::RowSecondaryGPS, 3}, {A::RowRelayTo, 16}},
         "3,16"},
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so each case has to clear what the case before it
        // stored.
        SettingsStore::instance().deleteKey("SOFTWARE\\Zelvo");
        CommPortAssignDlg dialog;
        prepare(dialog, allSerialPorts());
        ASSERT_EQ(runAssign(dialog,
                      [&](CommPortAssignDlg& d) {
                          // The map hands out rows in ascending order, whatever order the case
                          // lists them in; the clicks within one row keep their order, so {7, 3}
                          // ends on 3.
                          for (const auto& [row, columns] : c.clicks)
                              for (const int column : columns) mark(d, row, column);
                          // A second pass after all clicks, so that a click which disturbed the
                          // mark of another row would be noticed.
                          for (const auto& [row, columns] : c.clicks)
                              EXPECT_EQ(marked(d, row), std::vector<int> {columns.back()}) << "one mark per row";
                          d.sendCommand(IDOK, Notify::Clicked);
                      }),
                  IDOK);
        // OK does not store anything by itself; the dialog object keeps the choices after its
        // window has closed, and this call writes them.
        dialog.writeToRegistry();
        for (int row = 0; row < A::RowCount; ++row) {
            const auto stored = c.stored.find(row);
            // Rows nobody clicked must be stored as -1. A value that was not written at all would
            // read 99 and fail.
            EXPECT_EQ(storedPort(row), stored == c.stored.end() ? -1 : stored->second) << c.open << " row " << row;
        }
        EXPECT_EQ(openCommPorts(), c.open);
    }
}

TEST_F(CommPortAssignDlgTest, RowsWithoutAValueOpenUnmarkedAndNoneStoresMinusOne) {
    ASSERT_TRUE(writeRegistryInt(key("EchoSounder"), "com port no", 6));
    // 0 is the simulated port, and "com port2 no" belongs to the AIS row, so this opens with
    // column 17 marked in that row.
    ASSERT_TRUE(writeRegistryInt(key("ARPA"), "com port2 no", 0));
    ASSERT_TRUE(writeRegistryInt(key("RUVEK"), "com port no", 9));
    CommPortAssignDlg dialog;
    prepare(dialog, {6, 9});
    runAssign(dialog, [](CommPortAssignDlg& d) {
        EXPECT_TRUE(marked(d, A::RowPrimaryGPS).empty());
        EXPECT_EQ(marked(d, A::RowEchoSounder), std::vector<int> {6});
        EXPECT_EQ(marked(d, A::RowAIS), std::vector<int> {17});
        EXPECT_TRUE(marked(d, A::RowARPA).empty()) << "the radar is the other value of the same key";
        EXPECT_EQ(marked(d, A::RowRUVEK), std::vector<int> {9});
        // Marking none replaces the mark on 6. No other row uses port 6, so it has to vanish from
        // the open list as well.
        mark(d, A::RowEchoSounder, 0);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(dialog.getSelectedColumn(A::RowAIS), 17);
    dialog.writeToRegistry();
    EXPECT_EQ(storedPort(A::RowPrimaryGPS), -1);
    EXPECT_EQ(storedPort(A::RowEchoSounder), -1);
    EXPECT_EQ(storedPort(A::RowAIS), 0);
    EXPECT_EQ(storedPort(A::RowARPA), -1);
    EXPECT_EQ(storedPort(A::RowRUVEK), 9);
    // AIS contributes 0 and RUVEK 9; the rows stored as -1 add nothing to the list.
    EXPECT_EQ(openCommPorts(), "0,9");
    // The argument is a column and not a port number: 17 asks for the simulated port.
    EXPECT_TRUE(dialog.isPortUsed(17));
    EXPECT_FALSE(dialog.isPortUsed(6));
}

TEST_F(CommPortAssignDlgTest, CancelWritesNothing) {
    ASSERT_TRUE(writeRegistryInt(key("Gyro"), "com port no", 2));
    CommPortAssignDlg dialog;
    prepare(dialog, allSerialPorts());
    EXPECT_EQ(runAssign(dialog,
                  [](CommPortAssignDlg& d) {
                      mark(d, A::RowGyro, 5);
                      d.sendCommand(IDCANCEL, Notify::Clicked);
                  }),
              IDCANCEL);
    // Neither preparing the dialog nor clicking touches the store. The gyro keeps 2 although 5 was
    // marked, and rows without a value do not gain one.
    EXPECT_EQ(storedPort(A::RowGyro), 2);
    EXPECT_EQ(storedPort(A::RowPrimaryGPS), 99) << "not written";
    EXPECT_EQ(openCommPorts(), "<missing>");
}

TEST_F(CommPortAssignDlgTest, StoredNumbersOutsideThePortsAreRefused) {
    // The first three cases hold a bad instrument number: 17 is a column but no port, -5 lies
    // below none and 40 above the last port. In the last the gyro's 1 is valid, so the refusal
    // must come from the 25 in the open list.
    struct Case {
        const char* keyName;
        const char* value;
        int number;
        const char* open;
    } cases[] = {
        {"Gyro", "com port no", 17, nullptr},
        {"ARPA", "com port2 no", -5, nullptr},
        {"RUVEK", "com port no", 40, nullptr},
        {"Gyro", "com port no", 1, "1,25"},
    };
    for (const Case& c : cases) {
        SettingsStore::instance().deleteKey("SOFTWARE\\Zelvo");
        ASSERT_TRUE(writeRegistryInt(key(c.keyName), c.value, c.number));
        if (c.open) {
            ASSERT_TRUE(writeRegistryString(A::OpenCommPortsKey, A::OpenCommPortsValue, c.open));
        }
        CommPortAssignDlg dialog;
        try {
            // The refusal comes while reading, before a window exists, so the caller has to be
            // ready for it ahead of doModal.
            dialog.readFromRegistry();
            ADD_FAILURE() << c.keyName << " " << c.number;
        } catch (const ZelvoCException& e) {
            EXPECT_EQ(e.getMessage(), "could not find comm port");
        }
    }
}

TEST_F(CommPortAssignDlgTest, PiecesOfTheOpenListThatAreNoNumberCountAsTheSimulatedPort) {
    ASSERT_TRUE(writeRegistryString(A::OpenCommPortsKey, A::OpenCommPortsValue, "x,12,"));
    CommPortAssignDlg dialog;
    prepare(dialog, {});
    // The cells can be examined without showing the dialog. Column 0 is not flagged as enabled
    // here although its buttons are always selectable, so that permission does not come from this
    // flag.
    for (const A::Cell& cell : dialog.getCells()) {
        const bool expected = cell.column == 12 || cell.column == 17;
        EXPECT_EQ(cell.columnEnabled, expected) << cell.column;
        EXPECT_TRUE(cell.rowEnabled);
        EXPECT_FALSE(cell.selected);
    }
    // 11 rows times 18 columns, the columns being none, the ports 1 to 16 and the simulated port.
    EXPECT_EQ(dialog.getCells().size(), 198u);
}

namespace {

// The assignment dialog on a template without the button of row 0, column 5.
class TemplateWithoutAButton : public CommPortAssignDlg {
public:
    TemplateWithoutAButton() : CommPortAssignDlg(trimmed(), nullptr) {}

private:
    // Static because it runs to supply the base class constructor's argument, when the object does
    // not exist yet.
    static DialogResource trimmed() {
        DialogResource r = dialogTemplate();
        // Removing by id leaves the remaining controls and their ids as they were, so exactly one
        // lookup can fail.
        std::erase_if(r.controls, [](const ControlResource& c) { return c.id == radioId(0, 5); });
        return r;
    }
};

} // namespace

TEST_F(CommPortAssignDlgTest, AButtonMissingFromTheTemplateIsReportedWhileTheDialogOpens) {
    std::vector<std::string> reported;
    // The exception does not come out of create(); it arrives here as an exception_ptr and has to
    // be rethrown to get at its function and message.
    const UiExceptionReporter previous = setUiExceptionReporter([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const ZelvoCException& e) {
            reported.push_back(e.getFunction() + ": " + e.getMessage());
        }
    });
    TemplateWithoutAButton dialog;
    dialog.create();
    // Put back before the assertions, because a failing ASSERT leaves the test at once and the
    // reporter refers to the local list above.
    setUiExceptionReporter(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "CommPortAssignDlg::initializeButtons: resId not found: resId = " +
                               std::to_string(A::radioId(0, 5)));
}

TEST_F(CommPortAssignDlgTest, InstrumentsMadeAgainFromTheStoredAssignmentReadTheirPorts) {
    PtyPair gyroLine;
    ASSERT_TRUE(gyroLine.ok());
    // The mapping must be in place before port 4 is opened further down; it leads that number to
    // the pseudo terminal instead of a real device.
    ASSERT_TRUE(mapPort(4, gyroLine.slaveName));

    CommPortAssignDlg dialog;
    prepare(dialog, {4});
    runAssign(dialog, [](CommPortAssignDlg& d) {
        mark(d, A::RowGyro, 4);
        // A second port makes the later matching meaningful: with "0,4" in the list the gyro must
        // pick the second port, not simply the first.
        mark(d, A::RowPrimaryGPS, 17);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    dialog.writeToRegistry();
    ASSERT_EQ(openCommPorts(), "0,4");

    // What the kernel does next: open the listed ports, make the instruments and
    // attach each to the open port its value names.
    ScopedClockOverride clock(0);
    // Declared before the gyro, which keeps a bare pointer to one of these ports. Locals are
    // destroyed in reverse order, so the gyro goes first.
    std::vector<std::unique_ptr<ComPort>> ports;
    std::vector<std::string> listed;
    splitString(openCommPorts(), ',', listed);
    for (const std::string& n : listed) {
        ports.push_back(std::make_unique<ComPort>(std::stoi(n)));
        ASSERT_TRUE(ports.back()->isOpen()) << n;
    }
    Gyro gyro;
    // The gyro reads its number from the store, so this joins what the dialog wrote with the ports
    // opened from the list.
    for (const auto& port : ports) {
        if (port->getComPortSettings().getPortNo() == gyro.readComPortNo()) gyro.setComPort(port.get());
    }
    ASSERT_NE(gyro.getComPort(), nullptr);
    ASSERT_EQ(gyro.getComPort()->getComPortSettings().getPortNo(), 4);

    gyroLine.send(sentence("$HEHDT,271.5,T"));
    // 271.5 has an exact binary form, so comparing with == is reliable. The expectation that
    // follows gives the verdict, since the outcome of the wait is not looked at.
    stepUntil(clock, *gyro.getComPort(), [&] { return gyro.getHeading() == 271.5; });
    EXPECT_DOUBLE_EQ(gyro.getHeading(), 271.5);
}
