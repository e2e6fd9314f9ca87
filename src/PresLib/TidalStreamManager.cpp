/*
 * Keeps the tidal display's grid density and arrow length in the registry: NoTidalStreams loads
 * both when constructed and stores them when destroyed.
 */
#include "PresLib/TidalStreamManager.h"

#include "Registry/Registry.h"

namespace {
constexpr char kKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\POL Hydro Manager";
} // namespace

int readTidalDisplayChoice(const char* valueName) {
    // Stays 1 when nothing is stored, since a failed read leaves it untouched.
    int value = 1;
    readRegistryInt(kKey, valueName, value);
    return value == 0 || value == 2 ? value : 1;
}

void writeTidalDisplaySettings(int gridDensity, int arrowLength) {
    writeRegistryInt(kKey, "grid density", gridDensity);
    writeRegistryInt(kKey, "arrow length", arrowLength);
}

NoTidalStreams::NoTidalStreams()
    : gridDensity(readTidalDisplayChoice("grid density")), arrowLength(readTidalDisplayChoice("arrow length")) {}

NoTidalStreams::~NoTidalStreams() { writeTidalDisplaySettings(gridDensity, arrowLength); }
