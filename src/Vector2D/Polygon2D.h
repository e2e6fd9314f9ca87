#pragma once
// A list of plane points (a polygon's corners or a polyline) with a lazily computed
// bounding box, transforms, clipping and the even-odd point-in-polygon test.
#include "Vector2D/Matrix3x3.h"
#include "Vector2D/Rect2D.h"
#include "Vector2D/Vector2D.h"

#include <memory>
#include <vector>

class Polygon2D {
public:
    Polygon2D() = default;

    const std::vector<Vector2D>& getPoints() const { return points; }
    std::size_t size() const { return points.size(); }
    bool empty() const { return points.empty(); }
    const Vector2D& operator[](std::size_t i) const { return points[i]; }
    void clear();

    // Skips a point nearly equal (both coordinates) to the last one; a valid box
    // grows to take the new point.
    void addPoint(const Vector2D& p);
    void addPoint(double x, double y) { addPoint(Vector2D(x, y)); }

    // The bounding box; it always contains the origin because it starts from zero.
    void computeBounds();
    Vector2D getMin();
    Vector2D getMax();
    bool isBoundsValid() const { return boundsValid; }

    // Maps every point in place and returns a copy of the result.
    Polygon2D transform(const Matrix3x3& m);
    void flipY();
    // Divides x by the box width and y by the box height.
    void scaleToUnitBox();

    // Mean of the points; (0, 0) for no points.
    Vector2D getCentroid() const;

    // Even-odd test: an edge counts at its lower end, not at its upper end, and
    // horizontal edges never count.
    bool contains(const Vector2D& p) const;

    // This polygon clipped to the rectangle (Sutherland-Hodgman).
    Polygon2D clipToRect(const Rect2D& rect) const;

    // The visible parts of this open polyline (Cohen-Sutherland per segment); each
    // piece is one run of visible segments, any hidden segment breaks a run.
    std::vector<std::unique_ptr<Polygon2D>> clipPolylineToRect(const Rect2D& rect) const;

private:
    std::vector<Vector2D> points;
    bool boundsValid = false;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

// Which sides of the rectangle a point lies beyond (edges inside): 1 above, 2
// below, 4 right, 8 left. Two points with a side in common lie wholly outside.
int clipOutcode(double x, double y, const Rect2D& rect);

// Clips the segment to the rectangle: false when it lies wholly outside, otherwise
// true with the ends moved onto the rectangle.
bool cohenSutherlandClip(double& x1, double& y1, double& x2, double& y2, const Rect2D& rect);
