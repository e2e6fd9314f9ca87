#pragma once
// The object's own outline in a fixed pixel size, turned to the direction it
// moves in; a target adds its status marks and collision alarm.
#include "Vessel/MovingObjectSymbol.h"

class FixedOutline : public MovingObjectSymbol {
public:
    // outline: in pixels, bow towards +x.
    FixedOutline(MovingObject* owner, const MovingObjectSettings& settings, const Polygon2D& outline);

    void paint(QPainter& painter, const ChartView& view) override;
    const Polygon2D& getOutline() const { return outline; }

protected:
    void draw(const ChartView* view) override;

private:
    Polygon2D outline;
};

// The closed wall (quad strip from zTop down to zBottom, each edge with the normal
// (4 dy, -4 dx, 0)), the top polygon and the bottom polygon of a flat outline
// given in 3D-view coordinates.
void paintOutlineSolidGL(const Polygon2D& outline, double zTop, double zBottom, COLORREF pen, COLORREF brush);
