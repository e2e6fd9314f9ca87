#pragma once
// The chart window of map view 5: an MCW whose library draws the NT/MAX charts.
#include "MDIChildWnd/MCW.h"

class PresLibHost;

class CMNTMaxMCW : public MCW {
public:
    explicit CMNTMaxMCW(std::string registryKey, QWidget* parent = nullptr);

    // Makes the NT/MAX library and gives it to the window.
    void createPresLib(PresLibHost* kernel, int screenWidthMm, int screenHeightMm);
};
