/*
 * Moves the track settings between memory and a registry key the caller names; load and save must
 * spell the value names alike, or saved settings would not be found again.
 */
#include "Vessel/TrackLineSettings.h"

#include "Registry/Registry.h"

TrackLineSettings::TrackLineSettings()
    : lineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127)) {}

void TrackLineSettings::load(const std::string& keyPath) {
    int value = 0;
    // Read into a local first, so the field changes only after a successful read.
    if (readRegistryInt(keyPath, "seconds", value)) seconds = value;
    if (readRegistryInt(keyPath, "fathoms", value)) fathoms = value;
    lineAttributes.readFromRegistry(keyPath, "line settings");
}

void TrackLineSettings::save(const std::string& keyPath) const {
    writeRegistryInt(keyPath, "seconds", seconds);
    writeRegistryInt(keyPath, "fathoms", fathoms);
    lineAttributes.writeToRegistry(keyPath, "line settings");
}
