#pragma once
// The kernel's tidal-stream display switches as the chart window's tidal
// layers read them.
#include "MDIChildWnd/MCWTidalLayers.h"

class ZelvoKernal;

class KernelTidalSwitches : public TidalLayerSwitches {
public:
    explicit KernelTidalSwitches(const ZelvoKernal& kernel) : kernel(kernel) {}
    bool getShowPOLHydroTidalCoverage() const override;
    bool getShowPOLHydroTidalVector() const override;
    bool getShowPOLHydroTidalVectorText() const override;

private:
    const ZelvoKernal& kernel;
};
