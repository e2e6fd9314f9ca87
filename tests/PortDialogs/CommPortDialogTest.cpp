// The port settings dialog, driven by control id inside scripted modal runs.
#include "PortDialogs/CommPortDialog.h"

#include "PortDialogs/IPAddressCtrl.h"
#include "PortDialogs/ListViewCheckBoxes.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/ListViewControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace zelvo::platform;
using D = CommPortDialog;

namespace {

// Sets just the fields the tests vary. The rest stay at their defaults, which the dialog shows as
// 8 bits, no parity, 1 stop bit, socket port 34000 and relay off.
ComPortSettings settingsOf(int portNo, std::uint32_t baud, bool socket = false) {
    ComPortSettings s;
    s.setPortNo(portNo);
    s.setBaudRate(baud);
    s.setSocketConnection(socket);
    return s;
}

// Runs the dialog with the action inside its modal loop; returns the result.
int run(CommPortDialog& dialog, const std::function<void(CommPortDialog&)>& action) {
    // The script must be filled before doModal, which does not return until the action has ended
    // the dialog. Results are read from the dialog object afterwards, through getComPortSettings.
    ScriptedDialogs script;
    script.push(D::IDD, [&](Dialog&) { action(dialog); });
    const int result = dialog.doModal();
    EXPECT_EQ(script.pending(), 0u);
    for (const auto& r : script.runs()) EXPECT_FALSE(r.timedOut);
    return result;
}

// Goes through the button itself, so a box toggles with each call and the dialog reacts as to the
// mouse. Calling it twice on the same box therefore undoes the tick.
void click(Dialog& d, int id) {
    auto* button = d.itemAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Takes the full text of an entry, such as "Port 9", so that "1" cannot select "1.5" among the
// stop bits.
void choose(Dialog& d, int listId, const std::string& text) {
    QWidget* list = d.item(listId);
    ASSERT_TRUE(lists::setCurSel(list, lists::findStringExact(list, -1, text))) << text;
}

std::vector<std::string> entries(const Dialog& d, int listId) {
    std::vector<std::string> texts;
    const QWidget* list = d.item(listId);
    for (int i = 0; i < lists::count(list); ++i) texts.push_back(lists::itemText(list, i));
    return texts;
}

ListViewControl* relayList(const Dialog& d) { return d.itemAs<ListViewControl>(D::IDC_LIST_RELAY); }

// The ids are read in the order the rows are shown, which is what the test of the sorting
// compares.
std::vector<std::string> relayIds(const Dialog& d) {
    std::vector<std::string> ids;
    const ListViewControl* list = relayList(d);
    for (int row = 0; row < list->getItemCount(); ++row) ids.push_back(list->getItemText(row, 0));
    return ids;
}

// Keeps the order of the rows and not the order of ticking, the same order in which the mask is
// expected back after OK.
std::vector<std::string> tickedIds(const Dialog& d) {
    std::vector<std::string> ids;
    const ListViewControl* list = relayList(d);
    for (int row = 0; row < list->getItemCount(); ++row)
        if (isListItemChecked(list, row)) ids.push_back(list->getItemText(row, 0));
    return ids;
}

// Ticks the box of the id the way a click does.
void tick(Dialog& d, const std::string& id, bool on = true) {
    ListViewControl* list = relayList(d);
    for (int row = 0; row < list->getItemCount(); ++row)
        if (list->getItemText(row, 0) == id) {
            list->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
            return;
        }
    // An id without a row fails loudly; otherwise a mistyped id would leave the list unticked and
    // the test would go on with the wrong state.
    FAIL() << id;
}

// The four line parameters, which are enabled and disabled together. The port and the device are
// left out because they follow rules of their own: the port can be fixed, and the device outlives
// the NMEA defaults.
const int LineLists[] = {D::IDC_COMBO_BAUD_RATE, D::IDC_COMBO_BYTE_SIZE, D::IDC_COMBO_PARITY, D::IDC_COMBO_STOP_BITS};

} // namespace

TEST(CommPortDialogTest, ListsOfferTheirEntriesInOrder) {
    CommPortDialog dialog(ComPortSettings(), true);
    run(dialog, [](CommPortDialog& d) {
        const std::vector<std::string> ports = entries(d, D::IDC_COMBO_PORT);
        // Asserted, not merely expected, since front() and back() on an empty vector are
        // undefined. The simulated port 0 has no entry among the 16.
        ASSERT_EQ(ports.size(), 16u);
        EXPECT_EQ(ports.front(), "Port 1");
        EXPECT_EQ(ports.back(), "Port 16");
        EXPECT_EQ(entries(d, D::IDC_COMBO_BAUD_RATE),
                  (std::vector<std::string> {"110 bps", "300 bps", "600 bps", "1200 bps", "2400 bps", "4800 bps",
                                             "9600 bps", "14400 bps", "19200 bps", "38400 bps", "56000 bps",
                                             "57600 bps", "115200 bps", "128000 bps", "256000 bps"}));
        EXPECT_EQ(entries(d, D::IDC_COMBO_BYTE_SIZE),
                  (std::vector<std::string> {"4 bits", "5 bits", "6 bits", "7 bits", "8 bits"}));
        // For parity and stop bits the settings hold the position in the list: "mark" is stored as
        // 3 and "1.5" as 1. Changing the order of the entries would change the meaning of stored
        // settings. The byte size is stored as the number of bits itself.
        EXPECT_EQ(entries(d, D::IDC_COMBO_PARITY), (std::vector<std::string> {"none", "odd", "even", "mark", "space"}));
        EXPECT_EQ(entries(d, D::IDC_COMBO_STOP_BITS), (std::vector<std::string> {"1", "1.5", "2"}));
        // Inserted in their own order, shown sorted.
        EXPECT_EQ(relayIds(d), (std::vector<std::string> {"DBK", "DBS", "DBT", "DPT", "GGA", "GLL", "HDT", "RMC",
                                                           "RSD", "RTA", "TTM", "VDM", "VDO", "VHW", "VTG"}));
        EXPECT_EQ(d.caption(), "Comm Port Setup");
        EXPECT_EQ(d.itemText(D::IDC_CHECK_NMEA_DEFAULTS), "NMEA 0183 v 2.20");
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(CommPortDialogTest, OpensWithTheSettingsShownAndThePortFixed) {
    // The second argument fixes the port: its number is shown but cannot be changed.
    CommPortDialog dialog(settingsOf(5, 9600), true);
    run(dialog, [](CommPortDialog& d) {
        // Which controls are enabled is settled in the idle update, so it is run by hand before
        // the states are checked.
        d.kickIdle();
        EXPECT_EQ(d.itemText(D::IDC_COMBO_PORT), "Port 5");
        EXPECT_FALSE(d.isItemEnabled(D::IDC_COMBO_PORT));
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BAUD_RATE), "9600 bps");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BYTE_SIZE), "8 bits");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_PARITY), "none");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_STOP_BITS), "1");
        EXPECT_EQ(d.buttonCheck(D::IDC_RADIO_RS232), 1);
        EXPECT_EQ(d.buttonCheck(D::IDC_RADIO_TCPIP), 0);
        EXPECT_EQ(d.buttonCheck(D::IDC_CHECK_NMEA_DEFAULTS), 0);
        EXPECT_FALSE(d.isItemEnabled(D::IDC_IPADDRESS));
        EXPECT_FALSE(d.isItemEnabled(D::IDC_EDIT_SOCKET_PORT));
        // The default socket port is shown even while the field is disabled for a serial line.
        EXPECT_EQ(d.itemText(D::IDC_EDIT_SOCKET_PORT), "34000");
        for (const int id : LineLists) EXPECT_TRUE(d.isItemEnabled(id)) << id;
        EXPECT_FALSE(d.isItemEnabled(D::IDC_LIST_RELAY)) << "relay off";
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
}

TEST(CommPortDialogTest, IdleUpdateFollowsTheConnectionKindAndTheRelayBox) {
    CommPortDialog dialog(settingsOf(2, 4800), false);
    run(dialog, [](CommPortDialog& d) {
        d.kickIdle();
        EXPECT_TRUE(d.isItemEnabled(D::IDC_COMBO_PORT)) << "not fixed";
        EXPECT_TRUE(d.isItemEnabled(D::IDC_CHECK_NMEA_DEFAULTS));

        // The click alone is not relied upon for the enabled states; each change in this test is
        // followed by an idle update before the checks.
        click(d, D::IDC_RADIO_TCPIP);
        d.kickIdle();
        EXPECT_FALSE(d.isItemEnabled(D::IDC_COMBO_PORT));
        for (const int id : LineLists) EXPECT_FALSE(d.isItemEnabled(id)) << id;
        EXPECT_FALSE(d.isItemEnabled(D::IDC_CHECK_NMEA_DEFAULTS));
        EXPECT_TRUE(d.isItemEnabled(D::IDC_IPADDRESS));
        EXPECT_TRUE(d.isItemEnabled(D::IDC_EDIT_SOCKET_PORT));

        // The relay list depends on its box and not on the kind of connection, so it can be used
        // under TCP/IP too.
        click(d, D::IDC_CHECK_RELAY);
        d.kickIdle();
        EXPECT_TRUE(d.isItemEnabled(D::IDC_LIST_RELAY));

        click(d, D::IDC_RADIO_RS232);
        d.kickIdle();
        EXPECT_TRUE(d.isItemEnabled(D::IDC_COMBO_PORT));
        for (const int id : LineLists) EXPECT_TRUE(d.isItemEnabled(id)) << id;
        EXPECT_FALSE(d.isItemEnabled(D::IDC_IPADDRESS));
        d.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_FALSE(dialog.getComPortSettings().getSocketConnection());
    // The relay flag comes from the box alone: this test ticks no id in the list, and the flag is
    // set all the same.
    EXPECT_TRUE(dialog.getComPortSettings().getIsRelay());
}

TEST(CommPortDialogTest, NmeaDefaultsSetTheLineAndClearChecksumAndRelay) {
    ComPortSettings settings = settingsOf(6, 19200);
    // Baud rate, byte size, parity and stop bits in that order, all different from the defaults
    // 4800, 8, 0 and 0, so a value the reset forgot would be noticed.
    settings.setReducedDCB({19200, 7, 2, 2});
    settings.setCheckSumEvaluation(true);
    settings.setIsRelay(true);
    settings.setRelayMask("GGA,RMC");
    settings.setSocketAddress("10.1.2.3");
    settings.setSocketPort(2000);
    CommPortDialog dialog(settings, false);
    const int result = run(dialog, [](CommPortDialog& d) {
        // Chosen before the defaults are ticked, and different from the 6 in the settings, to show
        // that the defaults use the port on screen and not the one the dialog was opened with.
        choose(d, D::IDC_COMBO_PORT, "Port 9");
        click(d, D::IDC_CHECK_NMEA_DEFAULTS);
        EXPECT_EQ(d.itemText(D::IDC_COMBO_PORT), "Port 9") << "the chosen port stays";
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BAUD_RATE), "4800 bps");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BYTE_SIZE), "8 bits");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_PARITY), "none");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_STOP_BITS), "1");
        // Checked without an idle update in between: ticking the box disables the lists at once.
        for (const int id : LineLists) EXPECT_FALSE(d.isItemEnabled(id)) << id;
        EXPECT_EQ(d.buttonCheck(D::IDC_CHECK_CHECKSUM), 0);
        EXPECT_EQ(d.buttonCheck(D::IDC_CHECK_RELAY), 0);
        EXPECT_TRUE(tickedIds(d).empty());
        EXPECT_EQ(d.buttonCheck(D::IDC_RADIO_RS232), 1);
        EXPECT_EQ(d.itemText(D::IDC_EDIT_SOCKET_PORT), "34000");
        EXPECT_EQ(d.itemText(D::IDC_IPADDRESS), "10.1.2.3") << "an empty address leaves the control";
        d.kickIdle();
        // The idle update has its own view of the enabled states and must agree with the click. If
        // it ignored the defaults box, the lists would become usable again right after being
        // locked.
        EXPECT_FALSE(d.isItemEnabled(D::IDC_COMBO_PORT));
        for (const int id : LineLists) EXPECT_FALSE(d.isItemEnabled(id)) << id;

        // Unticking unlocks the lists but does not bring back the former values; 19200 is gone and
        // 4800 can be edited from here on.
        click(d, D::IDC_CHECK_NMEA_DEFAULTS);
        for (const int id : LineLists) EXPECT_TRUE(d.isItemEnabled(id)) << id;
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BAUD_RATE), "4800 bps") << "unticking keeps the values shown";
        d.kickIdle();
        EXPECT_TRUE(d.isItemEnabled(D::IDC_COMBO_PORT));
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_EQ(result, IDOK);
    const ComPortSettings edited = dialog.getComPortSettings();
    EXPECT_EQ(edited.getPortNo(), 9);
    EXPECT_EQ(edited.getReducedDCB(), (ReducedDCB {4800, 8, 0, 0}));
    EXPECT_FALSE(edited.getCheckSumEvaluation());
    EXPECT_FALSE(edited.getIsRelay());
    // The mask is made from the ticked rows at OK, so clearing the ticks also discards the stored
    // "GGA,RMC".
    EXPECT_EQ(edited.getRelayMask(), "");
    EXPECT_EQ(edited.getSocketPort(), 34000);
    // RS-232 is chosen at OK, and then the stored address is kept as it was.
    EXPECT_EQ(edited.getSocketAddress(), "10.1.2.3");
}

TEST(CommPortDialogTest, RelayMaskComesBackInAlphabeticalOrderWithUnknownIdsDropped) {
    ComPortSettings settings = settingsOf(1, 4800);
    settings.setIsRelay(true);
    // XDR has no row in the list, so it cannot be shown as ticked and is missing when the mask is
    // put together again. GGA and VTG are ticked whatever their order in the text.
    settings.setRelayMask("VTG,XDR,GGA");
    CommPortDialog dialog(settings, true);
    run(dialog, [](CommPortDialog& d) {
        EXPECT_EQ(tickedIds(d), (std::vector<std::string> {"GGA", "VTG"}));
        tick(d, "RMC");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    // RMC was ticked last but stands in the middle, because the rows are collected from top to
    // bottom.
    EXPECT_EQ(dialog.getComPortSettings().getRelayMask(), "GGA,RMC,VTG");
    EXPECT_TRUE(dialog.getComPortSettings().getIsRelay());

    // The mask is tested by substring: a stored text that merely contains an id ticks it.
    settings.setRelayMask("XGGAX");
    CommPortDialog again(settings, true);
    run(again, [](CommPortDialog& d) {
        EXPECT_EQ(tickedIds(d), (std::vector<std::string> {"GGA"}));
        // Removing the one tick leaves an empty mask; the surrounding X characters of the stored
        // text do not survive either.
        tick(d, "GGA", false);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(again.getComPortSettings().getRelayMask(), "");
}

TEST(CommPortDialogTest, SocketAddressIsShownByItsFourPieces) {
    // An address needs exactly four pieces. With three or five the control stays blank, shown as
    // "...", and a blank control is written as 0.0.0.0. Each piece is cut to its low byte, so 300
    // becomes 300 - 256 = 44. A name with four pieces passes the count and reads 0 in each.
    struct Case {
        const char* stored;
        const char* shown;    // the control's text
        const char* written;  // the address after OK
    } cases[] = {
        {"192.168.1.20", "192.168.1.20", "192.168.1.20"},
        {"10.0.0.300", "10.0.0.44", "10.0.0.44"},
        {"10.0.0", "...", "0.0.0.0"},
        {"", "...", "0.0.0.0"},
        {"1.2.3.4.5", "...", "0.0.0.0"},
        // Not a number reads 0, "-1" has the low byte 255, an empty piece reads 0.
        {"a.1.-1.9", "0.1.255.9", "0.1.255.9"},
        {"1..2.3", "1.0.2.3", "1.0.2.3"},
        {"1.2.3.4.", "1.2.3.4", "1.2.3.4"}, // an empty tail is no piece
        {"host.example.org.x", "0.0.0.0", "0.0.0.0"},
    };
    for (const Case& c : cases) {
        // TCP/IP has to be chosen for these cases, because OK with a serial line would keep the
        // stored text and not write what the control shows.
        ComPortSettings settings = settingsOf(3, 4800, true);
        settings.setSocketAddress(c.stored);
        CommPortDialog dialog(settings, true);
        run(dialog, [&](CommPortDialog& d) {
            EXPECT_EQ(d.itemText(D::IDC_IPADDRESS), c.shown) << c.stored;
            d.sendCommand(IDOK, Notify::Clicked);
        });
        EXPECT_EQ(dialog.getComPortSettings().getSocketAddress(), c.written) << c.stored;
    }
}

TEST(CommPortDialogTest, OkWritesEveryControlIntoTheSettings) {
    // The port is not fixed here, so that it can be changed along with the other controls.
    CommPortDialog dialog(settingsOf(1, 4800), false);
    const int result = run(dialog, [](CommPortDialog& d) {
        choose(d, D::IDC_COMBO_PORT, "Port 12");
        choose(d, D::IDC_COMBO_BAUD_RATE, "115200 bps");
        choose(d, D::IDC_COMBO_BYTE_SIZE, "5 bits");
        choose(d, D::IDC_COMBO_PARITY, "mark");
        choose(d, D::IDC_COMBO_STOP_BITS, "1.5");
        click(d, D::IDC_CHECK_CHECKSUM);
        click(d, D::IDC_RADIO_TCPIP);
        // Lets the address and socket port fields become enabled before they are filled, as they
        // would be for a user. The line lists are disabled by the same update, which is why they
        // were set earlier.
        d.kickIdle();
        d.itemAs<IPAddressCtrl>(D::IDC_IPADDRESS)->setAddress(127, 0, 0, 1);
        d.setItemText(D::IDC_EDIT_SOCKET_PORT, "10110");
        click(d, D::IDC_CHECK_RELAY);
        // Ticked against the alphabet on purpose; the mask still has to come out as "DPT,VDM".
        tick(d, "VDM");
        tick(d, "DPT");
        click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    const ComPortSettings s = dialog.getComPortSettings();
    EXPECT_EQ(s.getPortNo(), 12);
    // The name is expected to follow the chosen port number, although the dialog has no control
    // for it.
    EXPECT_EQ(s.getName(), "Comm Port No 12");
    // The line parameters are stored even though TCP/IP is chosen and their lists are disabled: 5
    // bits as 5, "mark" as position 3 and "1.5" as position 1.
    EXPECT_EQ(s.getReducedDCB(), (ReducedDCB {115200, 5, 3, 1}));
    EXPECT_TRUE(s.getCheckSumEvaluation());
    EXPECT_TRUE(s.getSocketConnection());
    EXPECT_EQ(s.getSocketAddress(), "127.0.0.1");
    EXPECT_EQ(s.getSocketPort(), 10110);
    EXPECT_TRUE(s.getIsRelay());
    EXPECT_EQ(s.getRelayMask(), "DPT,VDM");
}

TEST(CommPortDialogTest, AnEmptySocketPortFieldGivesZero) {
    CommPortDialog dialog(settingsOf(1, 4800, true), true);
    run(dialog, [](CommPortDialog& d) {
        // An emptied field reads as 0; neither the former value nor the default 34000 is put back.
        d.setItemText(D::IDC_EDIT_SOCKET_PORT, "");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(dialog.getComPortSettings().getSocketPort(), 0);
}

TEST(CommPortDialogTest, ValuesNoEntryCarriesAreKeptAtOk) {
    // The simulated port and a rate the list does not offer: nothing selected,
    // and OK keeps what the settings held.
    ComPortSettings settings = settingsOf(0, 4000);
    settings.setStopBits(7);
    CommPortDialog dialog(settings, true);
    run(dialog, [](CommPortDialog& d) {
        EXPECT_EQ(d.itemText(D::IDC_COMBO_PORT), "");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BAUD_RATE), "");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_STOP_BITS), "");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BYTE_SIZE), "8 bits");
        // The defaults take the port from the settings when no port is selected.
        click(d, D::IDC_CHECK_NMEA_DEFAULTS);
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BAUD_RATE), "4800 bps");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_PORT), "");
        // Ticked and unticked again, so that the lists are free for the next choice while the
        // values filled in by the defaults remain.
        click(d, D::IDC_CHECK_NMEA_DEFAULTS);
        choose(d, D::IDC_COMBO_BAUD_RATE, "600 bps");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    const ComPortSettings s = dialog.getComPortSettings();
    // Nothing was selected in the port list, so the 0 of the settings survives. Writing an
    // unselected list blindly would have replaced it.
    EXPECT_EQ(s.getPortNo(), 0);
    EXPECT_EQ(s.getBaudRate(), 600u);
    EXPECT_EQ(s.getStopBits(), 0) << "the defaults filled the stop bits list";
}

TEST(CommPortDialogTest, CancelLeavesTheSettingsAsTheyCameIn) {
    ComPortSettings settings = settingsOf(4, 38400);
    settings.setRelayMask("HDT");
    settings.setSocketAddress("10.9.8.7");
    CommPortDialog dialog(settings, false);
    const int result = run(dialog, [](CommPortDialog& d) {
        // Changes of several kinds, in lists, boxes and the relay rows, so that a control which
        // wrote into the settings before OK would be caught.
        choose(d, D::IDC_COMBO_PORT, "Port 2");
        click(d, D::IDC_CHECK_NMEA_DEFAULTS);
        click(d, D::IDC_RADIO_TCPIP);
        tick(d, "GLL");
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Compares the whole settings object, so the mask and the address set above are covered as
    // well.
    EXPECT_EQ(dialog.getComPortSettings(), settings);
}

// COMn leads to the device its settings name: the list offers the machine's
// serial devices, a path can be typed, and the port's own default is stored as
// no device, so that it keeps following the port number.
TEST(CommPortDialogTest, DeviceIsChosenFromTheMachinesSerialDevicesOrTyped) {
    // Handed to the constructor below, so the expected entries do not depend on the devices of the
    // machine that runs the test.
    const std::vector<std::string> devices = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-Example_GPS-port0"};
    const struct {
        const char* stored;  // the settings' device
        const char* shown;   // what the dialog opens with
        const char* entered; // chosen or typed; null: left as shown
        const char* kept;    // the device of the settings after OK
    } cases[] = {
        {"", "/dev/ttyS2", nullptr, ""},
        {"", "/dev/ttyS2", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-Example_GPS-port0",
         "/dev/serial/by-id/usb-Example_GPS-port0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "  /dev/pts/7 ", "/dev/pts/7"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyS2", ""},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "", ""},
    };
    // The settings use port 3, whose own default is /dev/ttyS2, one below the port number.
    // Entering exactly that path, or clearing the field, stores an empty device. Other entries are
    // stored without the blanks around them, so "  /dev/pts/7 " becomes "/dev/pts/7".
    for (const auto& c : cases) {
        ComPortSettings settings = settingsOf(3, 4800);
        settings.setDevicePath(c.stored);
        CommPortDialog dialog(settings, true, nullptr, devices);
        run(dialog, [&](CommPortDialog& d) {
            EXPECT_EQ(entries(d, D::IDC_COMBO_DEVICE), devices);
            // The text shown need not be one of the entries: /dev/ttyS2 is not in the list and
            // still appears.
            EXPECT_EQ(d.itemText(D::IDC_COMBO_DEVICE), c.shown) << c.stored;
            d.kickIdle();
            EXPECT_TRUE(d.isItemEnabled(D::IDC_COMBO_DEVICE));
            // A null entry leaves the field as it opened, while "" really empties it; the two
            // cases are expected to behave differently in the dialog.
            if (c.entered) d.setItemText(D::IDC_COMBO_DEVICE, c.entered);
            d.sendCommand(IDOK, Notify::Clicked);
        });
        EXPECT_EQ(dialog.getComPortSettings().getDevicePath(), c.kept) << c.stored << " -> " << (c.entered ? c.entered : "");
    }
}

// The device belongs to the serial line: TCP/IP disables it, and the NMEA
// defaults, which reset the line parameters, leave it as chosen.
TEST(CommPortDialogTest, DeviceFollowsTheLineKindAndSurvivesTheNmeaDefaults) {
    ComPortSettings settings = settingsOf(2, 9600);
    settings.setDevicePath("/dev/ttyACM0");
    CommPortDialog dialog(settings, true, nullptr, {"/dev/ttyACM0"});
    run(dialog, [](CommPortDialog& d) {
        // A path that is not among the offered devices, so a reset that went back to the list or
        // to the stored device would show.
        d.setItemText(D::IDC_COMBO_DEVICE, "/dev/ttyUSB3");
        click(d, D::IDC_CHECK_NMEA_DEFAULTS);
        EXPECT_EQ(d.itemText(D::IDC_COMBO_BAUD_RATE), "4800 bps");
        EXPECT_EQ(d.itemText(D::IDC_COMBO_DEVICE), "/dev/ttyUSB3");
        d.kickIdle();
        EXPECT_TRUE(d.isItemEnabled(D::IDC_COMBO_DEVICE));
        click(d, D::IDC_RADIO_TCPIP);
        d.kickIdle();
        EXPECT_FALSE(d.isItemEnabled(D::IDC_COMBO_DEVICE));
        // Back to the serial line before OK, so that the device is stored from a dialog in which
        // it applies. Switching to TCP/IP and back must not lose the typed path.
        click(d, D::IDC_RADIO_RS232);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(dialog.getComPortSettings().getDevicePath(), "/dev/ttyUSB3");
}

// The address belongs to TCP/IP: OK with RS-232 chosen keeps the one stored,
// whether the control showed it or was blank.
TEST(CommPortDialogTest, SerialOkKeepsTheStoredAddress) {
    for (const char* stored : {"", "10.1.2.3", "gateway.local"}) {
        ComPortSettings settings = settingsOf(2, 4800);
        settings.setSocketAddress(stored);
        CommPortDialog dialog(settings, true);
        run(dialog, [](CommPortDialog& d) { click(d, IDOK); });
        EXPECT_EQ(dialog.getComPortSettings().getSocketAddress(), stored);
        EXPECT_FALSE(dialog.getComPortSettings().getSocketConnection());
    }
}

// The navigator clicks into the address and types it: what is stored is what was
// typed, and what the dialog shows the next time.
TEST(CommPortDialogTest, AnAddressTypedIntoTheDialogIsTheAddressStoredAndShown) {
    // Three ways the fields can start: zeros, blank, and another address. In each the typed digits
    // have to replace what was there and not be added to it.
    for (const char* stored : {"0.0.0.0", "", "192.168.1.20"}) {
        SCOPED_TRACE(stored);
        ComPortSettings settings = settingsOf(3, 4800, true);
        settings.setSocketAddress(stored);
        CommPortDialog dialog(settings, true);
        run(dialog, [](CommPortDialog& d) {
            d.kickIdle();
            // Keyboard focus needs an active window; without the wait QApplication::focusWidget()
            // could still be null when the typing starts.
            ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
            QLineEdit* first = d.itemAs<IPAddressCtrl>(D::IDC_IPADDRESS)->field(0);
            // Clicked near the left edge, where a user may well hit the field, so the cursor
            // position is decided by the click and not by the test.
            QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(2, first->height() / 2));
            // The focused widget is asked for again before each key, because the focus moves from
            // one address field to the next while typing. Sending all keys to the first field
            // would not test that.
            for (const char key : std::string("127.0.0.1")) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(key)));
            click(d, IDOK);
        });
        ASSERT_EQ(dialog.getComPortSettings().getSocketAddress(), "127.0.0.1");
        // A second dialog opened from the stored settings closes the circle: the address must
        // survive being stored and split into its pieces again.
        CommPortDialog again(dialog.getComPortSettings(), true);
        run(again, [](CommPortDialog& d) {
            EXPECT_EQ(d.itemText(D::IDC_IPADDRESS), "127.0.0.1");
            click(d, IDCANCEL);
        });
    }
}
