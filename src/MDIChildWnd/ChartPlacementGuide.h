#pragma once
// What the chart window tells the placement of windows that open without a
// place of their own: the chart's screen rectangle and what the navigator
// watches in it (the own ship, the water ahead of it, the route still to sail).
// It is the placement's guide from its making until its end, or until a newer
// chart window's guide takes over.
#include "platform/WindowPlacement.h"

class MCW;

class ChartPlacementGuide : public zelvo::platform::PlacementGuide {
public:
    // The own ship's symbol, its heading line's start and the mark of a lost
    // position lie within this many pixels of its position.
    static constexpr int OwnShipReach = 64;
    // The water ahead is kept clear at least this far from the position, so that
    // a ship at rest or at a crawl, whose vector is next to nothing, still has the
    // water off its bow free: about a symbol and a half beyond the symbol.
    static constexpr int MinimumAhead = 3 * OwnShipReach;
    // The waypoints' marks and numbers and the course and distance written beside
    // each leg lie within this many pixels of the route's line.
    static constexpr int RouteReach = 48;

    explicit ChartPlacementGuide(const MCW& chart);
    ~ChartPlacementGuide() override;
    ChartPlacementGuide(const ChartPlacementGuide&) = delete;
    ChartPlacementGuide& operator=(const ChartPlacementGuide&) = delete;

    std::optional<QRect> chartArea() const override;
    // In screen pixels: the own ship's square and the band ahead of it along its
    // course while the ship lies on the chart (the own ship's bands); the legs of
    // the active route from the ship to its next waypoint and on to the route's
    // end in the sailing direction (the whole route in that direction while no
    // next waypoint is chosen; nothing once it has ended): the leg the ship sails
    // and the next one as the next legs, the others counted on from them.
    zelvo::platform::KeepClear keepClear() const override;

private:
    const MCW& chart;
};
