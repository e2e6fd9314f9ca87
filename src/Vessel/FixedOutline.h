#pragma once
// The object's own outline in a fixed pixel size, turned to the direction it
// moves in; a target adds its status marks and collision alarm.
#include "Vessel/MovingObjectSymbol.h"
#include "Vessel/ShapeSprite.h"

#include <memory>

class FixedOutline : public MovingObjectSymbol {
public:
    // outline: in pixels, bow towards +x.
    FixedOutline(MovingObject* owner, const MovingObjectSettings& settings, const Polygon2D& outline);

    void paint(QPainter& painter, const ChartView& view) override;
    const Polygon2D& getOutline() const { return outline; }

protected:
    void draw(const ChartView* view) override;

private:
    // The outline turned by the angle and moved to P, in window pixels.
    struct Placed {
        double angle = 0.0;
        QPointF at;
        QPolygonF shape;
        // The size of a target's marks: the diagonal of the shape's box, 30
        // when it has no points.
        int markSize = 30;
        // The farthest point of the shape from P.
        double reach = 0.0;
    };
    Placed place(double angle, const QPointF& at) const;
    void paintShape(QPainter& painter, const Placed& placed);

    Polygon2D outline;
    // The fill and the pen of the outline as last drawn, kept while the angle
    // stays: a target moves on the chart far more often than it turns.
    struct Kept {
        Placed placed;
        ShapeSprite fill;
        ShapeSprite pen;
    };
    std::unique_ptr<Kept> kept;
};

// The closed wall (quad strip from zTop down to zBottom, each edge with the normal
// (4 dy, -4 dx, 0)), the top polygon and the bottom polygon of a flat outline
// given in 3D-view coordinates.
void paintOutlineSolidGL(const Polygon2D& outline, double zTop, double zBottom, COLORREF pen, COLORREF brush);
