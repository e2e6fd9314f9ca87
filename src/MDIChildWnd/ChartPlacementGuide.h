#pragma once
// What the chart window tells the placement of windows that open without a
// place of their own: the chart's screen rectangle and the own ship in it. It is
// the placement's guide from its making until its end, or until a newer chart
// window's guide takes over.
#include "platform/WindowPlacement.h"

class MCW;

class ChartPlacementGuide : public zelvo::platform::PlacementGuide {
public:
    // The own ship's symbol, its heading line's start and the mark of a lost
    // position lie within this many pixels of its position.
    static constexpr int OwnShipReach = 64;

    explicit ChartPlacementGuide(const MCW& chart);
    ~ChartPlacementGuide() override;
    ChartPlacementGuide(const ChartPlacementGuide&) = delete;
    ChartPlacementGuide& operator=(const ChartPlacementGuide&) = delete;

    std::optional<QRect> chartArea() const override;
    // The own ship's square while it lies on the chart; none otherwise.
    std::optional<QRect> keepClearArea() const override;

private:
    const MCW& chart;
};
