#pragma once
// The hull drawn to the object's real length and width around its antenna
// position; when the hull spans fewer pixels than the minimum size, the fixed
// outline draws instead.
#include "Vessel/FixedOutline.h"

#include <memory>

class ScalableOutline : public MovingObjectSymbol {
public:
    // hull: in metres, bow towards +x, antenna at the origin; symbolOutline: the
    // fixed outline in pixels for the fallback.
    ScalableOutline(MovingObject* owner, const MovingObjectSettings& settings, const Polygon2D& hull,
                    const Polygon2D& symbolOutline, int minimumSize);

    void paint(QPainter& painter, const ChartView& view) override;

    // Whether the hull spans fewer pixels than the minimum size in this view.
    bool isTooSmall(const ChartView& view) const;
    double getHullExtent() const { return hullExtent; }
    // Metres, y negated.
    const Polygon2D& getHull() const { return hull; }
    FixedOutline& getFallback() { return *fallback; }

protected:
    void draw(const ChartView* view) override;

private:
    int minimumSize;
    double hullExtent = 0.0;
    Polygon2D hull;
    std::unique_ptr<FixedOutline> fallback;
};
