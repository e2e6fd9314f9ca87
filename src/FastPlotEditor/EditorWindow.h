#pragma once
// What an editor needs of the chart window it works in: the projection, the
// list of editors the window paints, painting a stored object into the chart
// image at once and the full repaint after an edit. MCWEditorWindow gives the
// real chart window this face; tests give doubles. The window is the view the
// editors project and pick in.
#include "FastPlot/PlotView.h"

class FastBitmap;
class FastLine;
class FastPlotEditor;
class FastPoint;
class MCW;

class EditorWindow : public PlotView {
public:
    virtual void attachFastPlotEditor(FastPlotEditor* editor) = 0;
    virtual void detachFastPlotEditor(FastPlotEditor* editor) = 0;
    virtual void paintImmediately(const FastPoint& point) = 0;
    virtual void paintImmediately(const FastLine& line) = 0;
    virtual void paintImmediately(const FastBitmap& bitmap) = 0;
    virtual void forceRepaintOfAllObjects() = 0;
    // The position at the centre of the view.
    virtual GeoPos getMapCentre() const = 0;
};

// The chart window itself behind the editors' face.
class MCWEditorWindow : public EditorWindow {
public:
    explicit MCWEditorWindow(MCW& window) : window(window) {}
    void attachFastPlotEditor(FastPlotEditor* editor) override;
    void detachFastPlotEditor(FastPlotEditor* editor) override;
    QPoint geo2Client(const GeoPos& position) const override;
    QRect getClientRect() const override;
    bool intersectsView(const GeoPosRect& rect) const override;
    void paintImmediately(const FastPoint& point) override;
    void paintImmediately(const FastLine& line) override;
    void paintImmediately(const FastBitmap& bitmap) override;
    void forceRepaintOfAllObjects() override;
    GeoPos getMapCentre() const override;
    MCW& getMCW() const { return window; }

private:
    MCW& window;
};
