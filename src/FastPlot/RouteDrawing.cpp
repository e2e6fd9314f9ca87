/*
 * Holds the one registered route source as a bare pointer, null until set, shared by all callers.
 */
#include "FastPlot/RouteDrawing.h"

namespace {
const RouteDrawingSource*& routeSource() {
    static const RouteDrawingSource* source = nullptr;
    return source;
}
} // namespace

void setRouteDrawingSource(const RouteDrawingSource* source) { routeSource() = source; }
const RouteDrawingSource* getRouteDrawingSource() { return routeSource(); }
