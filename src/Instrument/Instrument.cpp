/*
 * Ties an instrument to up to two ports and reads the fields of its sentences. Both port setters
 * run through setSlot with the slots swapped, so the attachments and the stored port numbers
 * change together. The destructor only detaches, which leaves the stored numbers for the next
 * start.
 */
#include "Instrument/Instrument.h"

#include "ComPort/ComPort.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/StringUtility.h"

#include <cmath>

namespace {
// A port hands an instrument its sentences once, however many of the
// instrument's slots hold it: both slots on one port (the radar's and the AIS
// input on one multiplexer) would have every sentence handled twice.
void setSlot(Instrument* self, ComPort*& slot, const ComPort* otherSlot, ComPort* port, const std::string& regID,
             const char* valueName) {
    // With both slots on COM3, moving the second to COM4 must not detach COM3, or the first slot
    // would get no more sentences.
    if (slot != nullptr && slot != otherSlot) slot->detachInstrument(self);
    slot = port;
    if (port != nullptr) {
        if (port != otherSlot) port->attachInstrument(self);
        writeRegistryInt(regID, valueName, port->getComPortSettings().getPortNo());
    } else {
        writeRegistryInt(regID, valueName, -1);
    }
}

int readPortNo(const std::string& regID, const char* valueName) {
    int portNo = -1;
    if (!readRegistryInt(regID, valueName, portNo)) return -1;
    return portNo;
}
} // namespace

std::string instrumentRegistryKey(const std::string& keyName) { return std::string(ProductRegistryKey) + keyName; }

std::string_view nmeaField(const std::vector<std::string>& fields, std::size_t index) {
    // The result points into fields and must not outlive it.
    if (index >= fields.size()) return {};
    std::string_view field = fields[index];
    while (!field.empty() && (field.back() == '\r' || field.back() == '\n')) field.remove_suffix(1);
    return field;
}

bool nmeaFieldToDouble(const std::vector<std::string>& fields, std::size_t index, double& value) {
    // Converted into a local first, so value keeps the caller's default on failure.
    double converted = 0.0;
    if (!stringToDouble(std::string(nmeaField(fields, index)), converted) || !std::isfinite(converted)) return false;
    value = converted;
    return true;
}

Instrument::Instrument(const std::string& regID) : regID(regID) {}

Instrument::~Instrument() {
    if (comPort != nullptr) comPort->detachInstrument(this);
    // A port in both slots was attached once and is detached once.
    if (comPort2 != nullptr && comPort2 != comPort) comPort2->detachInstrument(this);
}

int Instrument::readComPortNo() const { return readPortNo(regID, "com port no"); }

int Instrument::readComPort2No() const { return readPortNo(regID, "com port2 no"); }

void Instrument::setComPort(ComPort* port) { setSlot(this, comPort, comPort2, port, regID, "com port no"); }

void Instrument::setComPort2(ComPort* port) { setSlot(this, comPort2, comPort, port, regID, "com port2 no"); }

void Instrument::comPortClosing(ComPort* port) {
    // Both slots are checked, as one port may fill both; a pointer left behind would be used by
    // the destructor after the port is gone.
    if (comPort == port) comPort = nullptr;
    if (comPort2 == port) comPort2 = nullptr;
}
