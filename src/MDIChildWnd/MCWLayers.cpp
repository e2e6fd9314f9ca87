/*
 * Fills a chart layer table with newly made layers, one per slot, and hands each over by
 * unique_ptr. Some layers keep state between paints, such as route pictures or target boxes, so
 * every call makes its own instances and no two tables share them.
 */
#include "MDIChildWnd/MCWLayers.h"

#include <memory>

void installNavigationLayers(ChartLayerTable& table) {
    // Registers picture 298 only if it does not load yet, so a repeat call for a further window
    // changes nothing.
    registerChartBitmaps();
    // Without an argument, the Ctrl test falls back to Qt's last known keyboard modifiers.
    table.set(ChartLayerSlot::LightSectors, std::make_unique<LightSectorsLayer>());
    table.set(ChartLayerSlot::Grid, std::make_unique<GridLayer>());
    table.set(ChartLayerSlot::ActiveRoute, std::make_unique<ActiveRouteLayer>());
    table.set(ChartLayerSlot::SelectionMarks, std::make_unique<SelectionMarksLayer>());
    table.set(ChartLayerSlot::DestinationMarkers, std::make_unique<DestinationMarkersLayer>());
    table.set(ChartLayerSlot::RubberRulers, std::make_unique<RubberRulersLayer>());
    table.set(ChartLayerSlot::AreaSelectors, std::make_unique<AreaSelectorsLayer>());
    table.set(ChartLayerSlot::Vessels, std::make_unique<VesselsLayer>());
    table.set(ChartLayerSlot::RouteInfo, std::make_unique<RouteInfoLayer>());
    table.set(ChartLayerSlot::ArpaCursor, std::make_unique<ArpaCursorLayer>());
    // A probe paint fills this object's boxes and the partial paint after it reads them, so both
    // must reach the same instance.
    table.set(ChartLayerSlot::ArpaTargets, std::make_unique<ArpaTargetsLayer>());
    table.set(ChartLayerSlot::ActiveTracks, std::make_unique<ActiveTracksLayer>());
    table.set(ChartLayerSlot::ActiveFastObjects, std::make_unique<ActiveFastObjectsLayer>());
    table.set(ChartLayerSlot::ActiveSARPattern, std::make_unique<ActiveSARPatternLayer>());
    table.set(ChartLayerSlot::HoverInformation, std::make_unique<HoverInformationLayer>());
    // Cross or EBL/VRM is chosen at each paint, so a changed setting needs no new layer.
    table.set(ChartLayerSlot::Cursor, std::make_unique<CursorLinesLayer>());
    table.set(ChartLayerSlot::ZoomBox, std::make_unique<ZoomBoxLayer>());
    table.set(ChartLayerSlot::TaskProgress, std::make_unique<TaskProgressLayer>());
    table.set(ChartLayerSlot::SafetyNavInfo, std::make_unique<SafetyNavInfoLayer>());
}
