#pragma once
// What an editor needs of the chart window it works in: the projection, the
// list of editors the window paints, painting a stored object into the chart
// image at once and the full repaint after an edit. MCWEditorWindow gives the
// real chart window this face; tests give doubles.
#include <QPoint>

class FastBitmap;
class FastLine;
class FastPlotEditor;
class FastPoint;
class GeoPos;
class MCW;

class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    virtual void attachFastPlotEditor(FastPlotEditor* editor) = 0;
    virtual void detachFastPlotEditor(FastPlotEditor* editor) = 0;
    virtual QPoint geo2Client(const GeoPos& position) const = 0;
    virtual void paintImmediately(const FastPoint& point) = 0;
    virtual void paintImmediately(const FastLine& line) = 0;
    virtual void paintImmediately(const FastBitmap& bitmap) = 0;
    virtual void forceRepaintOfAllObjects() = 0;
};

// The chart window itself behind the editors' face.
class MCWEditorWindow : public EditorWindow {
public:
    explicit MCWEditorWindow(MCW& window) : window(window) {}
    void attachFastPlotEditor(FastPlotEditor* editor) override;
    void detachFastPlotEditor(FastPlotEditor* editor) override;
    QPoint geo2Client(const GeoPos& position) const override;
    void paintImmediately(const FastPoint& point) override;
    void paintImmediately(const FastLine& line) override;
    void paintImmediately(const FastBitmap& bitmap) override;
    void forceRepaintOfAllObjects() override;
    MCW& getMCW() const { return window; }

private:
    MCW& window;
};
