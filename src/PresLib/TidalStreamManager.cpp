#include "PresLib/TidalStreamManager.h"

#include "Registry/Registry.h"

namespace {
constexpr char kKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\POL Hydro Manager";

// A missing value gives 1; 0 and 2 stay, anything else becomes 1.
int readChoice(const char* name) {
    int value = 1;
    readRegistryInt(kKey, name, value);
    return value == 0 || value == 2 ? value : 1;
}
} // namespace

NoTidalStreams::NoTidalStreams() : gridDensity(readChoice("grid density")), arrowLength(readChoice("arrow length")) {}

NoTidalStreams::~NoTidalStreams() {
    writeRegistryInt(kKey, "grid density", gridDensity);
    writeRegistryInt(kKey, "arrow length", arrowLength);
}
