#pragma once
// A shape of the chart drawing (a trail disc, a symbol's outline) painted once
// into a small premultiplied picture of its own and blended over the chart
// wherever the same shape comes again, moved by whole pixels. Blending that
// picture is what the painter does with the shape's coverage (source-over of
// the colour times the coverage), so the pixels are the painter's where it
// blends each pixel of the shape once. A checked picture is blended over a
// varied background and compared with the painter's own pixels there, and
// not used when they differ. Painting a thousand small antialiased shapes
// costs the painter far more than blending their pictures.
//
// GUI thread only, as all painting (paintAside paints pictures on another
// thread while the GUI thread waits for them).
#include <QImage>
#include <QRect>

#include <functional>
#include <string>

class QPainter;

class ShapeSprite {
public:
    ShapeSprite() = default;

    enum class Check {
        // The caller stands for the pixels.
        None,
        // This picture is checked.
        Each,
        // The first picture of the kind is checked, and its verdict holds for
        // every later one: the painter blends a kind of shape (a polygon's
        // fill, its pen) in a colour the same way wherever it lies and however
        // it is turned.
        FirstOfKind,
    };

    // What draw puts in the bounds (image pixels; draw is given a painter in
    // those coordinates, with nothing set), kept. A picture that its check
    // refuses is not usable. kind: what FirstOfKind goes by.
    static ShapeSprite paint(const QRect& bounds, const std::function<void(QPainter&)>& draw, Check check,
                             const std::string& kind = {});

    // Whether the picture stands in for the shape: made, and not refused by
    // its check.
    bool isUsable() const { return usable; }
    // Blends the picture moved by the offset with the painter, which paints
    // plainly on a premultiplied image (canBlendOn); nothing when not usable.
    void blend(QPainter& painter, const QPoint& offset) const;

    // Runs the painting of pictures (calls of paint) where the painter paints
    // them fastest, and returns when it is done. The painter hands the
    // blending of a shape of more than a few dozen spans to the threads of
    // Qt's global pool and waits for them, which costs several times what
    // blending a small picture does; on a thread of that pool it blends by
    // itself. So the painting runs on such a thread while the caller waits,
    // when one is free, else here. What it throws is thrown here.
    static void paintAside(const std::function<void()>& painting);

    // Whether pictures blended with the painter give the painter's own pixels:
    // it paints plainly (unclipped, untransformed, source-over, full opacity)
    // on a premultiplied image of its own.
    static bool canBlendOn(QPainter& painter);

private:
    QImage picture;
    QRect bounds;
    bool usable = false;
};
