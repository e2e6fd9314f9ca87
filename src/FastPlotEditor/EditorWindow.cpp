/*
 * Forwards the editors' calls to the chart window, and asks its presentation library for the
 * view's rectangle, visibility test and centre, with a fallback for each while the window has no
 * library.
 */
#include "FastPlotEditor/EditorWindow.h"

#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"

void MCWEditorWindow::attachFastPlotEditor(FastPlotEditor* editor) { window.attachFastPlotEditor(editor); }
void MCWEditorWindow::detachFastPlotEditor(FastPlotEditor* editor) { window.detachFastPlotEditor(editor); }
QPoint MCWEditorWindow::geo2Client(const GeoPos& position) const { return window.geo2Client(position); }
QRect MCWEditorWindow::getClientRect() const {
    const PresLib* library = window.getPresLib();
    // Without a library the whole widget area stands in for the chart area.
    return library ? library->getClientRect() : window.rect();
}
bool MCWEditorWindow::intersectsView(const GeoPosRect& rect) const {
    const PresLib* library = window.getPresLib();
    // Without a library nothing counts as visible.
    return library && library->intersectsView(rect);
}
void MCWEditorWindow::paintImmediately(const FastPoint& point) { window.paintImmediately(point); }
void MCWEditorWindow::paintImmediately(const FastLine& line) { window.paintImmediately(line); }
void MCWEditorWindow::paintImmediately(const FastBitmap& bitmap) { window.paintImmediately(bitmap); }
void MCWEditorWindow::forceRepaintOfAllObjects() { window.forceRepaintOfAllObjects(); }
GeoPos MCWEditorWindow::getMapCentre() const {
    const PresLib* library = window.getPresLib();
    // A default-constructed position does not mean a real centre; callers cannot tell the two
    // apart.
    return library ? library->getMapCentre() : GeoPos();
}
