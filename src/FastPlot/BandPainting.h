#pragma once
// A batch of shapes painted on the chart image in horizontal bands at once,
// one thread a band. A full rebuild strokes and fills tens of thousands of
// antialiased segments of the user maps, and the rasterizer works through them
// one scanline after the other; the bands split that work between the
// processors. Each band paints everything with a painter clipped to its rows,
// in the same order and at the same coordinates, so every pixel comes out as
// one painter would put it.
#include <functional>

class QImage;
class QPainter;
class QRect;

// The image the painter paints on, when it paints there plainly: an image of
// its own (premultiplied or opaque 32-bit, device pixel ratio 1) with the
// raster engine, unclipped, untransformed, source-over at full opacity. What
// is drawn on it can then be drawn by hand or split without changing a pixel.
QImage* plainImageTarget(QPainter& painter);

// Fills a premultiplied image with a varied background, on which any blending
// other than plain source-over of a picture shows: opaque colours across the
// range, some translucent and some clear pixels. The same every time.
void fillBlendProbe(QImage& probe);

class BandPainting {
public:
    // How many bands the painter's picture is painted in here: 1 (the painter
    // itself) unless it has a plainImageTarget and there are several processors.
    static int bandsFor(QPainter& painter);
    // Calls paint once for each band with a painter on the image clipped to
    // the band and the band's rectangle (what lies wholly outside it need not
    // be painted), the painter started with the hints, pen and brush of the
    // given one (not its font: a font is not to be shared between threads
    // that draw text); the bands run on threads at once, and this returns when
    // all are done. One band, or a painter that cannot be split, is the
    // painter itself with a rectangle that holds everything. The first
    // exception a band throws is thrown again here once every band has ended.
    // What paint uses besides the painter must bear being used from several
    // threads at once.
    static void paint(QPainter& painter, int bands, const std::function<void(QPainter&, const QRect&)>& paint);
};
