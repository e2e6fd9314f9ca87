#pragma once
// Ellipses alike but for their place, drawn by copying a picture of one: the
// boxes of a long route's waypoint numbers, hundreds of them. Drawn afresh,
// each antialiased fill and frame has the raster engine hand its rows to
// helper threads and wait for them, which on a busy machine costs more than
// the drawing; the copy of a small picture it does alone. The picture is
// drawn by a painter with the same hints at the same pixel phase, so a copy
// differs from the ellipse drawn afresh only by the rounding of blending the
// frame over the fill before both reach the image (a level or two of a
// colour). A painter that is transformed, does not paint raster pixels, or
// does not paint plain source-over at full opacity draws the ellipses itself.
#include <QBrush>
#include <QImage>
#include <QPen>
#include <QPoint>

#include <vector>

class QPainter;
class QPointF;

class EllipseStamps {
public:
    // Ellipses of this pen and brush on the painter, which must outlive this.
    EllipseStamps(QPainter& painter, const QPen& pen, const QBrush& brush);
    // As painter.drawEllipse(centre, rx, ry) with the pen and brush; the
    // painter's own pen and brush are left as they were when stamping.
    void draw(const QPointF& centre, double rx, double ry);

private:
    struct Stamp {
        double rx = 0.0;
        double ry = 0.0;
        double phaseX = 0.0;
        double phaseY = 0.0;
        // The ellipse's centre pixel in the picture.
        QPoint origin;
        QImage picture;
    };
    const Stamp& stampFor(double rx, double ry, double phaseX, double phaseY);

    QPainter& painter;
    QPen pen;
    QBrush brush;
    bool stamping = false;
    std::vector<Stamp> stamps;
};
