/*
 * Gives a chart window its NT/MAX library, built from the window's registry key and the screen
 * size in millimetres.
 */
#include "Cmntmax/CMNTMaxMCW.h"

#include "Cmntmax/CMNTMaxPresLib.h"

CMNTMaxMCW::CMNTMaxMCW(std::string registryKey, QWidget* parent) : MCW(std::move(registryKey), parent) {}

void CMNTMaxMCW::createPresLib(PresLibHost* kernel, int screenWidthMm, int screenHeightMm) {
    setPresLib(std::make_unique<CMNTMaxPresLib>(getRegistryKey(), kernel, screenWidthMm, screenHeightMm));
}
