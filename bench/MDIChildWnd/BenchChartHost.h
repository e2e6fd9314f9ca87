#pragma once
// The kernel a benchmarked chart window talks to: it answers every question
// without work, so only the window's own painting is timed.
#include "MDIChildWnd/ChartKernel.h"

class BenchChartHost : public ChartWindowHost {
public:
    const MovingObject* getOwnVessel() const override { return ownVessel; }
    void mapScaleChanged(double) override {}
    bool isScreenPtBehindAWindow(const QPoint&) const override { return false; }
    COLORREF getChartWindowBkColor() const override { return RGB(200, 220, 240); }
    int getActiveGPSPosType() const override { return 2; }
    void setActiveGPSPosition(const GeoPos&) override {}
    DestinationMarker* getDestinationMarker(int) override { return nullptr; }
    ArpaTarget* findNearestArpaTarget(const GeoPos&) override { return nullptr; }

    const MovingObject* ownVessel = nullptr;
};
