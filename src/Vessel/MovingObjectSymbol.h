#pragma once
// The drawn symbol of a moving object, made from a copy of a presentation record.
// Each symbol draws itself in the chart window (QPainter) and in the 3D view
// (OpenGL, through its display list).
//
// Screen geometry shared by the symbols: P is the window pixel of the owner's
// position, h its heading-or-course, r the chart's up direction and
// theta = h - r - 90 degrees; R(theta) turns a shape's +x axis into the direction
// h on the screen (window pixels, y downwards).
#include "OGLObject/OGLObject.h"
#include "Vector2D/Polygon2D.h"
#include "Vessel/MovingObjectSettings.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <cstdint>

class ChartView;
class MovingObject;
class QPainter;
class QPainterPath;
struct TargetPresentation;

class MovingObjectSymbol : public OGLObject {
public:
    // Display lists as the kernel settings say.
    MovingObjectSymbol(MovingObject* owner, const MovingObjectSettings& settings);
    ~MovingObjectSymbol() override;

    // The chart drawing.
    virtual void paint(QPainter& painter, const ChartView& view) = 0;
    // Deletes the display list and draws the symbol again through render().
    void paintGL(const ChartView& view);
    // The OpenGL drawing straight away, inside whatever list is being compiled.
    void paintGLDirect(const ChartView& view);

    const MovingObjectSettings& getSettings() const { return settings; }
    MovingObject* getOwner() const { return owner; }

    // The alpha byte of "alpha percent": 0 below 0, floor(percent x 256 / 100)
    // for 0..99, 255 from 100 on.
    static std::uint8_t alphaByte(int alphaPercent);
    std::uint8_t getAlpha() const { return alphaByte(settings.alphaPercent); }
    QColor getPenColor() const;
    QColor getBrushColor() const;

protected:
    // theta in degrees for the owner in this view.
    double screenAngle(const ChartView& view) const;
    // P as a window pixel.
    QPointF screenPoint(const ChartView& view) const;
    // The 3D view's point of P: pixels from the window centre, y upwards.
    QPointF glPoint(const ChartView& view) const;

    // The status decoration of a target symbol of size s at p (acquiring: corner
    // brackets; lost: a line across the course), added to the path.
    void addTargetStatusDecoration(QPainterPath& path, const TargetPresentation& info, int size, const QPointF& p,
                                   const ChartView& view) const;
    // The red disc of a raised collision alarm, diameter d, centred on p.
    static void paintCollisionAlarm(QPainter& painter, const QPointF& p, double diameter);

    MovingObject* owner;
    MovingObjectSettings settings;
};

// R(degrees) applied to v: (x cos - y sin, x sin + y cos).
QPointF rotatePoint(const QPointF& v, double degrees);
// The polygon rotated by R(degrees) and moved by offset, as window points.
QPolygonF rotatedPolygon(const Polygon2D& polygon, double degrees, const QPointF& offset, double scale = 1.0);

// The window pixels the painter can change, in the coordinates it is given:
// its device's rectangle mapped back through its transformation (everywhere
// when that cannot be done, or the device has a pixel ratio). Whatever lies wholly outside is drawn for nothing.
QRectF paintableRect(const QPainter& painter);

// The material of moving objects in the 3D view, on front and back faces, with
// the colour tracking ambient and diffuse, filled polygons and smooth shading.
void setMovingObjectMaterial();
