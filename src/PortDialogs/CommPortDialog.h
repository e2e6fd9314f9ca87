#pragma once
// "Comm Port Setup": the modal dialog in which the navigator edits the settings of
// one port: serial line (its device and line parameters) or TCP socket, checksum
// evaluation and relaying. It edits a copy; after OK the caller takes the edited copy with
// getComPortSettings and reopens the port with it, which reports what the system
// refuses.
#include "ComPort/ComPortSettings.h"
#include "ComPort/SerialDevices.h"
#include "platform/dialogs/Dialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CommPortDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 154;
    static constexpr int IDC_COMBO_PORT = 1040;
    static constexpr int IDC_COMBO_BAUD_RATE = 1041;
    static constexpr int IDC_COMBO_BYTE_SIZE = 1042;
    static constexpr int IDC_COMBO_PARITY = 1043;
    static constexpr int IDC_COMBO_STOP_BITS = 1044;
    static constexpr int IDC_CHECK_NMEA_DEFAULTS = 1045;
    static constexpr int IDC_CHECK_CHECKSUM = 1087;
    static constexpr int IDC_CHECK_RELAY = 1530;
    static constexpr int IDC_IPADDRESS = 1587;
    static constexpr int IDC_EDIT_SOCKET_PORT = 1588;
    static constexpr int IDC_RADIO_RS232 = 1589;
    static constexpr int IDC_RADIO_TCPIP = 1590;
    static constexpr int IDC_LIST_RELAY = 1729;
    // The device of the serial line: one of the machine's serial devices, or a
    // typed path.
    static constexpr int IDC_COMBO_DEVICE = 1591;

    // One entry of a drop-down list: its text and the setting value it stands for.
    struct ListEntry {
        std::string text;
        int value;
    };
    static const std::vector<ListEntry>& portEntries();
    static const std::vector<ListEntry>& baudRateEntries();
    static const std::vector<ListEntry>& byteSizeEntries();
    static const std::vector<ListEntry>& parityEntries();
    static const std::vector<ListEntry>& stopBitsEntries();
    // The sentence ids that can be relayed, in the order they are inserted.
    static const std::vector<std::string>& relayableSentenceIds();

    // The settings are copied; with portNoFixed the port list stays disabled.
    // serialDevices: what the device list offers (the machine's serial devices).
    CommPortDialog(const ComPortSettings& settings, bool portNoFixed, QWidget* parent = nullptr,
                   std::vector<std::string> serialDevices = listSerialDevices());

    // The edited settings after OK; the settings as they came in otherwise.
    ComPortSettings getComPortSettings() const { return comPortSettings; }

    // Fills every control from the settings.
    void setControls(const ComPortSettings& settings);

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onOK() override;

private:
    void OnBnClickedNmeaDefaults();
    // The value of the list's selected entry; false (value untouched) when none is selected.
    bool selectedValue(int listId, int& value) const;
    void fillList(int listId, const std::vector<ListEntry>& entries, int selectValue);
    void enableLineLists(bool enable);
    // The device list holds the offered devices and shows the settings' device
    // (the port's default when they name none).
    void setDeviceControl(const ComPortSettings& settings);

    bool portNoFixed;
    ComPortSettings comPortSettings;
    std::vector<std::string> serialDevices;
};
