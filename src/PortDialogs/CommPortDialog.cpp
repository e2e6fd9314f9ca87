/*
 * Edits the settings of one port: its serial line or TCP/IP connection, checksum evaluation and
 * the sentences it relays. The dialog works on its own copy of the settings: onInitDialog shows
 * them through setControls, and onOK reads the controls back into the copy, so the caller's object
 * stays unchanged. The NMEA check box runs setControls again with a temporary settings object,
 * which makes that method the common path from settings to controls. Which controls are enabled is
 * worked out anew in onKickIdle from the state of the buttons.
 */
#include "PortDialogs/CommPortDialog.h"

#include "PortDialogs/IPAddressCtrl.h"
#include "PortDialogs/ListViewCheckBoxes.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "ZelvoDialog/DlgItemHelpers.h"

#include <cstdio>
#include <cstdlib>

using namespace zelvo::platform;

namespace {

const DialogResource& dialogTemplate() {
    using D = CommPortDialog;
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = D::IDD;
        r.caption = "Comm Port Setup";
        r.cx = 412;
        r.cy = 168;
        // Shared by the drop-down lists. The device box adds AutoHScroll because it is an editable
        // ComboBox, in which a path missing from its list can be typed.
        const unsigned dropDown = ControlStyle::VScroll | ControlStyle::TabStop;
        // RS-232 opens the radio group with Group and TCP/IP carries none, so the two exclude each
        // other; the group box after them opens the next group.
        r.controls = {
            {D::IDC_RADIO_RS232, ControlKind::RadioButton, 7, 6, 60, 10, "RS-232",
             ControlStyle::Group | ControlStyle::TabStop},
            {D::IDC_RADIO_TCPIP, ControlKind::RadioButton, 211, 6, 60, 10, "TCP/IP", 0},
            {IDC_STATIC, ControlKind::GroupBox, 7, 20, 198, 124, "RS-232", ControlStyle::Group},
            {IDC_STATIC, ControlKind::Static, 14, 32, 60, 8, "Port No:", 0},
            {D::IDC_COMBO_PORT, ControlKind::DropDownList, 14, 42, 85, 120, "", dropDown},
            {D::IDC_CHECK_NMEA_DEFAULTS, ControlKind::CheckBox, 108, 43, 92, 10, "NMEA 0183 v 2.20",
             ControlStyle::TabStop},
            {IDC_STATIC, ControlKind::Static, 14, 60, 60, 8, "Baud Rate:", 0},
            {D::IDC_COMBO_BAUD_RATE, ControlKind::DropDownList, 14, 70, 85, 120, "", dropDown},
            {IDC_STATIC, ControlKind::Static, 108, 60, 60, 8, "Byte Size:", 0},
            {D::IDC_COMBO_BYTE_SIZE, ControlKind::DropDownList, 108, 70, 85, 100, "", dropDown},
            {IDC_STATIC, ControlKind::Static, 14, 88, 60, 8, "Parity:", 0},
            {D::IDC_COMBO_PARITY, ControlKind::DropDownList, 14, 98, 85, 100, "", dropDown},
            {IDC_STATIC, ControlKind::Static, 108, 88, 60, 8, "Stop Bits:", 0},
            {D::IDC_COMBO_STOP_BITS, ControlKind::DropDownList, 108, 98, 85, 100, "", dropDown},
            {IDC_STATIC, ControlKind::Static, 14, 116, 60, 8, "Device:", 0},
            {D::IDC_COMBO_DEVICE, ControlKind::ComboBox, 14, 126, 179, 100, "", dropDown | ControlStyle::AutoHScroll},
            {IDC_STATIC, ControlKind::GroupBox, 211, 20, 95, 70, "TCP/IP", 0},
            {IDC_STATIC, ControlKind::Static, 218, 32, 80, 8, "IP:", 0},
            {D::IDC_IPADDRESS, ControlKind::Custom, 218, 42, 80, 13, "", ControlStyle::TabStop},
            {IDC_STATIC, ControlKind::Static, 218, 60, 80, 8, "Port:", 0},
            {D::IDC_EDIT_SOCKET_PORT, ControlKind::Edit, 218, 70, 40, 13, "",
             ControlStyle::Number | ControlStyle::AutoHScroll | ControlStyle::Border | ControlStyle::TabStop},
            {D::IDC_CHECK_CHECKSUM, ControlKind::CheckBox, 211, 96, 95, 10, "CheckSum Evaluation",
             ControlStyle::TabStop},
            {D::IDC_CHECK_RELAY, ControlKind::CheckBox, 314, 6, 91, 10, "Relay from this port", ControlStyle::TabStop},
            {D::IDC_LIST_RELAY, ControlKind::ListView, 314, 20, 91, 124, "",
             ControlStyle::Border | ControlStyle::TabStop | ControlStyle::NoSortHeader},
            {IDOK, ControlKind::DefPushButton, 296, 149, 50, 14, "OK", ControlStyle::Group | ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 355, 149, 50, 14, "Cancel", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

// The number serves as text and as value, so 4800 with " bps" becomes the entry "4800 bps"
// carrying 4800.
std::vector<CommPortDialog::ListEntry> numberedEntries(const std::vector<int>& values, const std::string& unit) {
    std::vector<CommPortDialog::ListEntry> entries;
    for (const int value : values) entries.push_back({std::to_string(value) + unit, value});
    return entries;
}

} // namespace

// The entries start at 1. Port number 0, which onInitDialog sets for a number out of range, has no
// entry and leaves the list without a selection.
const std::vector<CommPortDialog::ListEntry>& CommPortDialog::portEntries() {
    static const std::vector<ListEntry> entries = [] {
        std::vector<ListEntry> list;
        for (int n = 1; n <= ComPortSettings::MaxPortNo; ++n) list.push_back({"Port " + std::to_string(n), n});
        return list;
    }();
    return entries;
}

const std::vector<CommPortDialog::ListEntry>& CommPortDialog::baudRateEntries() {
    static const std::vector<ListEntry> entries = numberedEntries(
        {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000}, " bps");
    return entries;
}

const std::vector<CommPortDialog::ListEntry>& CommPortDialog::byteSizeEntries() {
    static const std::vector<ListEntry> entries = numberedEntries({4, 5, 6, 7, 8}, " bits");
    return entries;
}

// The values are the parity codes of the Win32 DCB, not positions chosen for this list, so they
// must stay as they are if entries are reordered.
const std::vector<CommPortDialog::ListEntry>& CommPortDialog::parityEntries() {
    static const std::vector<ListEntry> entries = {{"none", 0}, {"odd", 1}, {"even", 2}, {"mark", 3}, {"space", 4}};
    return entries;
}

// The values are codes, not counts: 0 stands for one stop bit, 1 for one and a half and 2 for two.
const std::vector<CommPortDialog::ListEntry>& CommPortDialog::stopBitsEntries() {
    static const std::vector<ListEntry> entries = {{"1", 0}, {"1.5", 1}, {"2", 2}};
    return entries;
}

// These IDs limit what can be relayed. An ID in a stored mask that is not listed here gets no row
// in the relay list, and onOK drops it from the mask. The order here does not decide the display,
// as the rows are inserted sorted.
const std::vector<std::string>& CommPortDialog::relayableSentenceIds() {
    static const std::vector<std::string> ids = {"GLL", "GGA", "RMC", "VTG", "HDT", "VHW", "TTM", "RSD",
                                                 "VDO", "VDM", "RTA", "DBT", "DBS", "DBK", "DPT"};
    return ids;
}

// The parameter serialDevices hides the member of the same name and has been moved from once the
// body runs, so code added to the body must use this->serialDevices.
CommPortDialog::CommPortDialog(const ComPortSettings& settings, bool portNoFixed, QWidget* parent,
                               std::vector<std::string> serialDevices)
    : Dialog(dialogTemplate(), parent),
      portNoFixed(portNoFixed),
      comPortSettings(settings),
      serialDevices(std::move(serialDevices)) {
    // Both controls get their classes here, before onInitDialog runs, because setControls looks
    // them up by type and skips them when the lookup gives null.
    subclassControl<IPAddressCtrl>(IDC_IPADDRESS);
    subclassControl<CListCtrlEx>(IDC_LIST_RELAY);
    connectCommand(IDC_CHECK_NMEA_DEFAULTS, Notify::Clicked, [this] { OnBnClickedNmeaDefaults(); });
}

bool CommPortDialog::onInitDialog() {
    Dialog::onInitDialog();
    fillList(IDC_COMBO_PORT, portEntries(), comPortSettings.getPortNo());
    if (portNoFixed) enableItem(IDC_COMBO_PORT, false);
    setListMode(itemAs<ListViewControl>(IDC_LIST_RELAY));
    // A number outside 0 to MaxPortNo becomes 0 before the controls are filled. If the user then
    // picks no port, onOK keeps this 0.
    if (comPortSettings.getPortNo() < 0 || comPortSettings.getPortNo() > ComPortSettings::MaxPortNo)
        comPortSettings.setPortNo(0);
    setControls(comPortSettings);
    return true;
}

// Replaces the whole content, so it can be run again on a filled list. If no entry carries
// selectValue, the selection is -1, which selectedValue later reports as no choice.
void CommPortDialog::fillList(int listId, const std::vector<ListEntry>& entries, int selectValue) {
    QWidget* list = item(listId);
    lists::resetContent(list);
    int selected = -1;
    for (const ListEntry& entry : entries) {
        const int index = lists::addString(list, entry.text);
        // The value is attached at the index addString returned, which stays right even if a list
        // does not append at its end.
        lists::setItemData(list, index, entry.value);
        if (entry.value == selectValue) selected = index;
    }
    lists::setCurSel(list, selected);
}

// On false, value is left untouched. OnBnClickedNmeaDefaults relies on this by presetting the
// value it wants to fall back on.
bool CommPortDialog::selectedValue(int listId, int& value) const {
    const QWidget* list = item(listId);
    const int index = lists::curSel(list);
    if (index < 0 || index >= lists::count(list)) return false;
    value = static_cast<int>(lists::itemData(list, index));
    return true;
}

// Fills the controls from the given settings, not from the member, so that the NMEA defaults can
// be shown without changing comPortSettings before OK.
void CommPortDialog::setControls(const ComPortSettings& settings) {
    fillList(IDC_COMBO_PORT, portEntries(), settings.getPortNo());
    fillList(IDC_COMBO_BAUD_RATE, baudRateEntries(), static_cast<int>(settings.getBaudRate()));
    fillList(IDC_COMBO_BYTE_SIZE, byteSizeEntries(), settings.getByteSize());
    fillList(IDC_COMBO_PARITY, parityEntries(), settings.getParity());
    fillList(IDC_COMBO_STOP_BITS, stopBitsEntries(), settings.getStopBits());
    setDeviceControl(settings);

    std::vector<std::string> pieces;
    splitString(settings.getSocketAddress(), '.', pieces);
    // An address without exactly four pieces leaves the IP control as it is. With four, a piece
    // above 255 is cut to its low byte: 300 becomes 300 - 256 = 44.
    if (pieces.size() == 4) {
        std::uint8_t fields[4];
        // Each piece as a decimal number (what is not a number reads as 0); its low byte.
        for (std::size_t i = 0; i < 4; ++i)
            fields[i] = static_cast<std::uint8_t>(std::strtoll(pieces[i].c_str(), nullptr, 10) & 0xFF);
        if (auto* address = itemAs<IPAddressCtrl>(IDC_IPADDRESS))
            address->setAddress(fields[0], fields[1], fields[2], fields[3]);
    }

    setItemText(IDC_EDIT_SOCKET_PORT, formatInt(settings.getSocketPort(), 0, 0));
    setButtonCheck(IDC_CHECK_CHECKSUM, settings.getCheckSumEvaluation() ? 1 : 0);
    checkRadioButton(IDC_RADIO_RS232, IDC_RADIO_TCPIP, settings.getSocketConnection() ? IDC_RADIO_TCPIP : IDC_RADIO_RS232);
    setButtonCheck(IDC_CHECK_RELAY, settings.getIsRelay() ? 1 : 0);

    auto* relayList = itemAs<ListViewControl>(IDC_LIST_RELAY);
    if (!relayList) return;
    // The list may hold rows from an earlier call, which would otherwise appear twice after a
    // click on the NMEA box.
    relayList->deleteAllItems();
    for (const std::string& id : relayableSentenceIds()) {
        // The row has to be ticked at once, since a later sorted insertion can move it to another
        // index.
        const int row = insertCheckItemSorted(relayList, id);
        // A plain substring search is enough because the IDs are distinct words of three letters
        // separated by commas: the mask "GLL,RMC" ticks these two, in whatever order it names
        // them.
        setListItemChecked(relayList, row, settings.getRelayMask().find(id) != std::string::npos);
    }
}

// A stored device path wins. Without one, a port from 1 to MaxPortNo shows its default path, and
// port 0 shows an empty box.
void CommPortDialog::setDeviceControl(const ComPortSettings& settings) {
    QWidget* list = item(IDC_COMBO_DEVICE);
    lists::resetContent(list);
    for (const std::string& device : serialDevices) lists::addString(list, device);
    const bool comPort = settings.getPortNo() >= 1 && settings.getPortNo() <= ComPortSettings::MaxPortNo;
    const std::string shown = !settings.getDevicePath().empty() ? settings.getDevicePath()
                              : comPort                         ? defaultSerialDevicePath(settings.getPortNo())
                                                                : std::string();
    // The text is set after the selection, so that a path missing from the list, which selects
    // nothing, is still shown in the edit field.
    lists::setCurSel(list, lists::findStringExact(list, -1, shown));
    setItemText(IDC_COMBO_DEVICE, shown);
}

// The device box is left out, as it stays editable while the NMEA defaults fix the line values.
void CommPortDialog::enableLineLists(bool enable) {
    for (const int id : {IDC_COMBO_BAUD_RATE, IDC_COMBO_BYTE_SIZE, IDC_COMBO_PARITY, IDC_COMBO_STOP_BITS})
        enableItem(id, enable);
}

void CommPortDialog::OnBnClickedNmeaDefaults() {
    // Clearing the box just releases the lists; they keep the NMEA values and do not return to the
    // earlier ones.
    if (buttonCheck(IDC_CHECK_NMEA_DEFAULTS) != 1) {
        enableLineLists(true);
        return;
    }
    // NMEA 0183 lines run at 4800 baud, 8 data bits, no parity, one stop bit.
    ComPortSettings defaults;
    defaults.setReducedDCB(ReducedDCB {4800, 8, 0, 0});
    // The number from the settings is the fallback if the port list has no selection.
    int portNo = comPortSettings.getPortNo();
    selectedValue(IDC_COMBO_PORT, portNo);
    // setControls refills the whole dialog, so port number and device must be carried over into
    // defaults first, or the user's choices would be overwritten.
    defaults.setPortNo(portNo);
    // The device is no line setting: it stays as chosen.
    defaults.setDevicePath(itemText(IDC_COMBO_DEVICE));
    setControls(defaults);
    enableLineLists(false);
}

// Because the states are derived from the buttons at idle time, the radio buttons and the relay
// box need no click handlers of their own. An enableItem call elsewhere lasts just until the next
// idle pass, so a new condition belongs here as well.
void CommPortDialog::onKickIdle() {
    Dialog::onKickIdle();
    const bool rs232 = buttonCheck(IDC_RADIO_RS232) == 1;
    const bool nmeaDefaults = buttonCheck(IDC_CHECK_NMEA_DEFAULTS) == 1;
    // The port list needs three conditions at once: a serial connection, a port number the caller
    // has not fixed, and no NMEA defaults.
    enableItem(IDC_COMBO_PORT, rs232 && !portNoFixed && !nmeaDefaults);
    enableLineLists(rs232 && !nmeaDefaults);
    enableItem(IDC_COMBO_DEVICE, rs232);
    enableItem(IDC_CHECK_NMEA_DEFAULTS, rs232);
    enableItem(IDC_IPADDRESS, !rs232);
    enableItem(IDC_EDIT_SOCKET_PORT, !rs232);
    enableItem(IDC_LIST_RELAY, buttonCheck(IDC_CHECK_RELAY) == 1);
}

void CommPortDialog::onOK() {
    // A list without a selected entry (a stored value no entry carries) keeps the
    // value the settings had.
    int value = 0;
    // The port number is stored first because the comparison with the default device below depends
    // on it.
    if (selectedValue(IDC_COMBO_PORT, value)) comPortSettings.setPortNo(value);
    if (selectedValue(IDC_COMBO_BAUD_RATE, value)) comPortSettings.setBaudRate(static_cast<std::uint32_t>(value));
    if (selectedValue(IDC_COMBO_BYTE_SIZE, value)) comPortSettings.setByteSize(static_cast<std::uint8_t>(value));
    if (selectedValue(IDC_COMBO_PARITY, value)) comPortSettings.setParity(static_cast<std::uint8_t>(value));
    if (selectedValue(IDC_COMBO_STOP_BITS, value)) comPortSettings.setStopBits(static_cast<std::uint8_t>(value));
    // The port's default device is stored as no device, so that it keeps
    // following the port number.
    std::string device = trimWhitespace(itemText(IDC_COMBO_DEVICE));
    // An empty path makes setDeviceControl show the default of whatever port is set next time,
    // whereas a stored path would stay with the old port.
    if (device == defaultSerialDevicePath(comPortSettings.getPortNo())) device.clear();
    comPortSettings.setDevicePath(device);

    comPortSettings.setCheckSumEvaluation(buttonCheck(IDC_CHECK_CHECKSUM) == 1);
    const bool socket = buttonCheck(IDC_RADIO_TCPIP) == 1;
    comPortSettings.setSocketConnection(socket);

    // The address belongs to TCP/IP: a serial line keeps the one stored, so that
    // a control left blank never turns it into 0.0.0.0.
    if (socket) {
        // The zeros stand if the control is not found, so the text below is never built from unset
        // values.
        std::uint8_t fields[4] = {0, 0, 0, 0};
        if (const auto* address = itemAs<IPAddressCtrl>(IDC_IPADDRESS))
            address->getAddress(fields[0], fields[1], fields[2], fields[3]);
        char addressText[16];
        std::snprintf(addressText, sizeof addressText, "%d.%d.%d.%d", fields[0], fields[1], fields[2], fields[3]);
        comPortSettings.setSocketAddress(addressText);
    }

    // Unlike the address, the socket port is stored for a serial connection too.
    int socketPort = 0;
    getWindowInt(item(IDC_EDIT_SOCKET_PORT), socketPort);
    comPortSettings.setSocketPort(socketPort);

    comPortSettings.setIsRelay(buttonCheck(IDC_CHECK_RELAY) == 1);
    // The mask is rebuilt from the ticked rows in list order, for example "GGA,RMC", and is empty
    // if nothing is ticked. It is stored even with relaying switched off, so the ticks are back
    // when the dialog is opened with these settings again.
    std::vector<std::string> relayed;
    if (const auto* relayList = itemAs<ListViewControl>(IDC_LIST_RELAY))
        for (int row = 0; row < relayList->getItemCount(); ++row)
            if (isListItemChecked(relayList, row)) relayed.push_back(relayList->getItemText(row, 0));
    comPortSettings.setRelayMask(joinStrings(relayed, ','));

    // Comes last, so that the settings are complete when the dialog closes.
    Dialog::onOK();
}
