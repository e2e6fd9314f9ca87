// The kernel's ports and instruments: opening the listed ports, attaching the
// instruments to them, the two GPS, re-creating everything after the port
// assignment, a port's settings and its monitor window.
#include "ZelvoKernal/ZelvoKernal.h"

#include "AISReceiver/Arpa.h"
#include "ComPort/ComPort.h"
#include "DepthLogging/DepthDBLogSink.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "Instrument/AutoPilot.h"
#include "Instrument/DepthDBSensor.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "Panels/CursorDialog.h"
#include "Panels/EchoSounderDialog.h"
#include "Panels/GPSDialog.h"
#include "Panels/GyroDialog.h"
#include "Panels/InstrumentStatusPanels.h"
#include "Panels/WeatherStationDlg.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "PortDialogs/CommPortDialog.h"
#include "PortDialogs/DebugCommPort.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TargetWindows/ARPADialog.h"
#include "Utility/StringUtility.h"
#include "Vessel/Vessel.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

#include <QDialog>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace zelvo::platform;

namespace {

constexpr char SecondaryGpsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Secondary GPS";
constexpr char ArpaKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA";

int portNumberOf(const ComPort* port) { return port->getComPortSettings().getPortNo(); }

std::string openFailureText(int portNo, const ComPort& port) {
    char head[64];
    std::snprintf(head, sizeof head, "An error occurred when opening COMM%02d:\n", portNo);
    return head + port.getLastErrorText();
}

// A port that did not open: logged, and shown in a box when the caller asks.
void reportOpenFailure(const char* where, int portNo, const ComPort& port, bool showBox) {
    const std::string text = openFailureText(portNo, port);
    ZELVO_LOG(where, "error: " + text);
    if (showBox) messageBox(text, "error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

} // namespace

// --- ports ------------------------------------------------------------------------------

// An instrument server that is down (or slow to answer) holds nothing up: its
// port is kept and connects at its I/O passes, as after a connection lost later,
// and the failure is logged once instead of stopping the start with a box.
ComPort* ZelvoKernal::openComPort(int portNo, bool showErrors) {
    closeCommPort(portNo);
    auto port = std::make_unique<ComPort>(portNo, ComPort::SocketReconnectWaitMs);
    if (!port->isOpen()) {
        if (!port->isConnecting()) {
            reportOpenFailure("ZelvoKernal::openComPort", portNo, *port, showErrors);
            return nullptr;
        }
        ZELVO_LOG("ZelvoKernal::openComPort",
                  "error: " + openFailureText(portNo, *port) + "\nconnecting again at every pass");
    }
    openComPorts.push_back(port.get());
    return port.release();
}

void ZelvoKernal::closeCommPort(int portNo) {
    const auto found = findOpenCommPort(portNo);
    if (found == openComPorts.end()) return;
    ComPort* port = *found;
    openComPorts.erase(found);
    port->closePort();
    delete port;
}

void ZelvoKernal::cmCloseCommPort(int portNo) { closeCommPort(portNo); }

void ZelvoKernal::closeAllCommPorts() {
    while (!openComPorts.empty()) closeCommPort(portNumberOf(openComPorts.front()));
}

std::vector<ComPort*>::const_iterator ZelvoKernal::findOpenCommPort(int portNo) const {
    return std::find_if(openComPorts.begin(), openComPorts.end(),
                        [portNo](const ComPort* port) { return portNumberOf(port) == portNo; });
}

std::vector<ComPort*>::iterator ZelvoKernal::findOpenCommPort(int portNo) {
    return openComPorts.begin() + (std::as_const(*this).findOpenCommPort(portNo) - openComPorts.cbegin());
}

// A port that is not open is tried: opened without boxes and closed again at
// once. The connects of TCP ports run side by side, so that servers that do not
// answer hold the GUI up for one connect wait in all, not one each. An open port
// is not touched; a line that another port holds is busy (its lock), and its line
// settings are left alone.
std::vector<int> ZelvoKernal::availableCommPorts() {
    const WaitCursor wait;
    std::vector<int> available;
    std::vector<std::unique_ptr<ComPort>> connecting;
    for (int portNo = 1; portNo <= ComPortSettings::MaxPortNo; ++portNo) {
        if (findOpenCommPort(portNo) != openComPorts.end()) {
            available.push_back(portNo);
            continue;
        }
        auto trial = std::make_unique<ComPort>(portNo, 0);
        if (trial->isConnecting()) {
            connecting.push_back(std::move(trial));
            continue;
        }
        if (trial->isOpen()) available.push_back(portNo);
        trial->closePort();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ComPort::SocketConnectWaitMs);
    for (const auto& trial : connecting) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (trial->awaitConnection(static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0))))
            available.push_back(portNumberOf(trial.get()));
        trial->closePort();
    }
    std::sort(available.begin(), available.end());
    return available;
}

// A port that does not open is reported once for an assignment, and is noted so
// that its settings stay editable.
void ZelvoKernal::openCommPorts() {
    std::string list;
    if (readRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, list)) {
        std::vector<std::string> pieces;
        splitString(list, ',', pieces);
        for (const std::string& piece : pieces) {
            const int portNo = std::atoi(piece.c_str());
            if (!openComPort(portNo, !portFailureReported(portNo)) && !portFailureReported(portNo))
                reportedPortFailures.push_back(portNo);
        }
    }
    attachInstrumentsToCommPorts();
}

void ZelvoKernal::attachInstrumentsToCommPorts() {
    for (Instrument* instrument : std::initializer_list<Instrument*>{gps, gyro, arpa, autoPilot, weatherStation,
                                                                      piSensor, ruvek, echoSounder})
        if (instrument) attachInstrumentToCommPortFromRegistry(instrument);
}

bool ZelvoKernal::portFailureReported(int portNo) const {
    return std::find(reportedPortFailures.begin(), reportedPortFailures.end(), portNo) != reportedPortFailures.end();
}

void ZelvoKernal::attachInstrumentToCommPortFromRegistry(Instrument* instrument) {
    if (!instrument) return;
    const auto first = findOpenCommPort(instrument->readComPortNo());
    if (first != openComPorts.end()) instrument->setComPort(*first);
    const auto second = findOpenCommPort(instrument->readComPort2No());
    if (second != openComPorts.end()) instrument->setComPort2(*second);
}

// --- instruments ---------------------------------------------------------------------------

// The GPS panel and the cursor panel observe the GPS: they are closed before it
// goes and opened again on the new one; the active destinations are ended and
// started again the same way.
void ZelvoKernal::createActiveGPS(int& kind, bool keepPort) {
    const bool gpsPanelOpen = gpsDialog != nullptr;
    const bool cursorPanelOpen = cursorDialog != nullptr;
    if (gpsPanelOpen) cmOpenGpsDialog();
    if (cursorPanelOpen) cmOpenCursorDialog();
    const std::array<bool, 4> destinations = endActiveDestinations();

    ComPort* oldPort = gps ? gps->getComPort() : nullptr;
    delete depthDBSensor;
    depthDBSensor = nullptr;
    if (vessel) vessel->setGPS(nullptr);
    delete gps;
    gps = nullptr;

    gps = new GPS(kind);
    if (keepPort && oldPort) gps->setComPort(oldPort);
    if (vessel) vessel->setGPS(gps);
    writeRegistryString(ProductRegistryKey, "Active GPS", gps->getGpsRegId());

    if (gpsPanelOpen) cmOpenGpsDialog();
    if (cursorPanelOpen) cmOpenCursorDialog();
    restartDestinations(destinations);
    createDepthDBSensor();
}

// An instrument of the kind is made anew: its panel is closed before and opened
// again after, so that it observes the new one, and the vessel follows it.
template <class Kind>
void ZelvoKernal::recreateInstrument(Kind*& instrument, bool panelOpen, void (ZelvoKernal::*togglePanel)(),
                                     void (Vessel::*attach)(Kind*)) {
    if (panelOpen) (this->*togglePanel)();
    if (vessel) (vessel->*attach)(nullptr);
    delete instrument;
    instrument = new Kind();
    if (vessel) (vessel->*attach)(instrument);
    if (panelOpen) (this->*togglePanel)();
}

void ZelvoKernal::createGyro() {
    recreateInstrument(gyro, gyroDialog != nullptr, &ZelvoKernal::cmOpenGyroDialog, &Vessel::setGyro);
}

void ZelvoKernal::createEchoSounder() {
    const bool panelOpen = echoSounderDialog != nullptr;
    if (panelOpen) cmShowEchoSounderDialog();
    delete depthDBSensor;
    depthDBSensor = nullptr;
    if (vessel) vessel->setEchoSounder(nullptr);
    delete echoSounder;
    echoSounder = new EchoSounder();
    if (vessel) vessel->setEchoSounder(echoSounder);
    if (panelOpen) cmShowEchoSounderDialog();
    createDepthDBSensor();
}

void ZelvoKernal::createAutoPilot() {
    recreateInstrument(autoPilot, autoPilotDialog != nullptr, &ZelvoKernal::cmShowAutoPilotDialog,
                       &Vessel::setAutoPilot);
}

void ZelvoKernal::createWeatherStation() {
    recreateInstrument(weatherStation, weatherStationDialog != nullptr, &ZelvoKernal::cmShowWeatherStationDialog,
                       &Vessel::setWeatherStation);
}

void ZelvoKernal::createPISensor() {
    recreateInstrument(piSensor, piSensorDialog != nullptr, &ZelvoKernal::cmShowPISensorDialog, &Vessel::setPISensor);
}

void ZelvoKernal::createRuVek() {
    recreateInstrument(ruvek, ruvekDialog != nullptr, &ZelvoKernal::cmShowRuVekDialog, &Vessel::setRUVEK);
}

void ZelvoKernal::createArpa() {
    const bool listOpen = arpaDialog != nullptr;
    if (listOpen) cmOpenArpaDialog();
    delete arpa;
    arpa = new Arpa(this, ArpaKey);
    arpa->setVessel(vessel);
    if (listOpen) cmOpenArpaDialog();
}

bool ZelvoKernal::createDepthDBSensor() {
    delete depthDBSensor;
    depthDBSensor = nullptr;
    // The vessel says where the ship is, not the GPS: a sounding goes only
    // with a fix it took. Soundings go into the depth database.
    if (!echoSounder || !vessel) return false;
    depthDBSensor = new DepthDBSensor(echoSounder, vessel, registerDepthDBLogSink());
    return true;
}

// Every panel that observes an instrument, the cursor panel included, is taken
// down before the instruments go and put up again on the new ones.
void ZelvoKernal::recreateCommPortsAndInstruments() {
    auto takeDown = [](auto*& panel) {
        const bool wasOpen = panel != nullptr;
        delete panel;
        panel = nullptr;
        return wasOpen;
    };
    const bool gpsOpen = takeDown(gpsDialog);
    const bool cursorOpen = takeDown(cursorDialog);
    const bool gyroOpen = takeDown(gyroDialog);
    const bool autoPilotOpen = takeDown(autoPilotDialog);
    const bool weatherOpen = takeDown(weatherStationDialog);
    const bool piOpen = takeDown(piSensorDialog);
    const bool ruvekOpen = takeDown(ruvekDialog);
    const bool echoOpen = takeDown(echoSounderDialog);
    const bool listOpen = takeDown(arpaDialog);

    deleteAllInstruments();
    closeAllCommPorts();

    std::string activeGps;
    readRegistryString(ProductRegistryKey, "Active GPS", activeGps);
    int kind = activeGps == SecondaryGpsKey ? 1 : 0;
    createActiveGPS(kind, true);
    createGyro();
    createArpa();
    createEchoSounder();
    createAutoPilot();
    createWeatherStation();
    createPISensor();
    createRuVek();

    openCommPorts();

    if (gpsOpen) cmOpenGpsDialog();
    if (cursorOpen) cmOpenCursorDialog();
    if (gyroOpen) cmOpenGyroDialog();
    if (autoPilotOpen) cmShowAutoPilotDialog();
    if (weatherOpen) cmShowWeatherStationDialog();
    if (piOpen) cmShowPISensorDialog();
    if (ruvekOpen) cmShowRuVekDialog();
    if (echoOpen) cmShowEchoSounderDialog();
    if (listOpen) cmOpenArpaDialog();
}

// --- the port assignment -----------------------------------------------------------------------

void ZelvoKernal::cmChooseCommportAssign() {
    CommPortAssignDlg dialog(mainWindow());
    for (const int portNo : availableCommPorts())
        dialog.enablePortColumn(CommPortAssignDlg::portNoToCommPort(portNo), true);
    for (int row = 0; row < CommPortAssignDlg::RowCount; ++row) dialog.enableInstrumentRow(row, true);
    dialog.readFromRegistry();
    if (dialog.doModal() != IDOK) return;
    try {
        dialog.writeToRegistry();
    } catch (const ZelvoCException& e) {
        messageBox(e.getReport(), "Error", MB_OK | MB_ICONERROR);
    }
    // A new assignment: its ports report their failures again.
    reportedPortFailures.clear();
    recreateCommPortsAndInstruments();
}

// --- a port's settings ----------------------------------------------------------------------------

// A port that is not open is opened for the dialog only. One that does not open
// is set up all the same, after the box that says why, so that its device or
// server can be put right; a port of the assignment that opens then stays open
// for its instruments.
void ZelvoKernal::cmSetupCommPort(int portNo) {
    const auto found = findOpenCommPort(portNo);
    if (found != openComPorts.end()) {
        openSetupCommPortDialog(*found);
        return;
    }
    auto port = std::make_unique<ComPort>(portNo, ComPort::SocketReconnectWaitMs);
    if (!port->isOpen()) reportOpenFailure("ZelvoKernal::cmSetupCommPort", portNo, *port, true);
    openSetupCommPortDialog(port.get());
    if (port->isOpen() && portFailureReported(portNo)) {
        std::erase(reportedPortFailures, portNo);
        openComPorts.push_back(port.release());
        attachInstrumentsToCommPorts();
    }
}

void ZelvoKernal::openSetupCommPortDialog(ComPort* port) {
    if (!port) return;
    ComPortSettings settings = port->getComPortSettings();
    const int portNo = settings.getPortNo();
    if (portNo == 0) {
        messageBox("Can not change settings for the virtual comm port", "Information", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (portNo < 0 || portNo > 16) {
        messageBox("Can not open settings for COMM with number: " + std::to_string(portNo), "ERROR",
                   MB_OK | MB_ICONERROR);
        return;
    }
    for (;;) {
        CommPortDialog dialog(settings, true, mainWindow());
        if (dialog.doModal() != IDOK) return;
        const ComPortSettings earlier = settings;
        if (port->openPort(dialog.getComPortSettings()) == 0) return;
        const std::string text =
            "An error occurred opening the comm port.\nError message:\n" + port->getLastErrorText();
        ZELVO_LOG("ZelvoKernal::openSetupCommPortDialog", "error: " + text);
        const int answer = messageBox(text, "error", MB_RETRYCANCEL | MB_ICONERROR | MB_TASKMODAL);
        port->openPort(earlier);
        if (answer != IDRETRY) return;
    }
}

// --- port monitors ------------------------------------------------------------------------------------

void ZelvoKernal::cmDebugCommPort(int portNo) {
    const auto found = findOpenCommPort(portNo);
    if (found != openComPorts.end()) toggleDebugCommPort(*found);
}

void ZelvoKernal::toggleDebugCommPort(ComPort* port) {
    const auto open = findOpenDebugCommPortWindow(port);
    if (open != debugCommPortWindows.end()) {
        DebugCommPort* monitor = *open;
        debugCommPortWindows.erase(open);
        port->detachDebugCommPort();
        delete monitor;
        return;
    }
    auto monitor = std::make_unique<DebugCommPort>(this, port);
    if (!monitor->create())
        throw ZelvoCException(__FILE__, "ZelvoKernal::toggleDebugCommPort", __LINE__,
                              "could not create the port monitor");
    monitor->window()->show();
    port->attachDebugCommPort(monitor.get());
    debugCommPortWindows.push_back(monitor.release());
}

std::vector<DebugCommPort*>::iterator ZelvoKernal::findOpenDebugCommPortWindow(ComPort* port) {
    return std::find_if(debugCommPortWindows.begin(), debugCommPortWindows.end(),
                        [port](const DebugCommPort* monitor) { return monitor->getComPort() == port; });
}

void ZelvoKernal::debugCommPortCloses(DebugCommPort* monitor) { std::erase(debugCommPortWindows, monitor); }

void ZelvoKernal::getEnableAndCheckForDebugCommPort(int portNo, bool& open, bool& debugWindowOpen) const {
    const auto found = findOpenCommPort(portNo);
    open = found != openComPorts.end();
    debugWindowOpen = open && std::any_of(debugCommPortWindows.begin(), debugCommPortWindows.end(),
                                          [port = *found](const DebugCommPort* monitor) {
                                              return monitor->getComPort() == port;
                                          });
}
