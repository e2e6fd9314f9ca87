#pragma once
// The chart window of map view 2: an MCW whose library draws the CM93 charts.
#include "MDIChildWnd/MCW.h"

class PresLibHost;

class CM93e2MCW : public MCW {
public:
    explicit CM93e2MCW(std::string registryKey, QWidget* parent = nullptr);

    // Builds the library from the CM93 folders of the settings and gives it to
    // the window. When the engine cannot be set up the navigator is asked
    // whether to fix the problems: Yes shows the problem (with the folder
    // setup where folders can help), stores the folders and tries again; No
    // keeps the library as it is, drawing and finding nothing.
    void createPresLib(PresLibHost* kernel, int screenWidthMm, int screenHeightMm);
};
