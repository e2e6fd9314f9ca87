#pragma once
// The own ship's instruments on one serial line (a pseudo-terminal standing in
// for a USB adapter), written into the settings store before the plotter
// starts: the port opened on the line with checksums checked, the GPS taking
// its position from it, the radar's targets and, where asked, the gyro.
#include "ProgramStoreKeys.h"

#include "ComPort/ComPortSettings.h"
#include "Registry/Registry.h"

#include <string>

namespace zelvo::test {

inline bool writeInstrumentsOnSerialLine(int portNo, const std::string& device, bool withGyro) {
    using namespace storekeys;
    ComPortSettings settings;
    settings.setPortNo(portNo);
    settings.setCheckSumEvaluation(true);
    return settings.writeToRegistry(comPortRegistryKey(portNo)) &&
           writeRegistryString(comPortRegistryKey(portNo), "device path", device) &&
           writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", std::to_string(portNo)) &&
           writeRegistryInt(PrimaryGpsKey, "com port no", portNo) && writeRegistryInt(PrimaryGpsKey, "pos type", 3) &&
           (!withGyro || writeRegistryInt(GyroKey, "com port no", portNo)) &&
           writeRegistryInt(ArpaKey, "com port no", portNo);
}

} // namespace zelvo::test
