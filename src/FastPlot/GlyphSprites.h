#pragma once
// Glyphs of the user plots blended by hand into a premultiplied chart image.
// A user map puts tens of thousands of glyphs on the chart at every rebuild,
// and the painter blends each one pixel by pixel through its glyph cache.
// Here each glyph is drawn once per colour and pixel phase into a small
// premultiplied picture (by the painter itself, so its shape is the painter's),
// and later drawn by blending that picture over the image: source-over of the
// glyph's own picture is exactly what the painter does with the glyph's
// coverage. Each picture is checked against the painter on a varied background
// before it is used; a glyph that fails (another blending, gamma-corrected or
// subpixel text) and every painter this cannot stand in for draw the usual way.
//
// GUI thread only, as all painting.
#include <cstddef>
#include <cstdint>
#include <vector>

class QColor;
class QGlyphRun;
class QPainter;
class QPointF;

struct GlyphPicture;

// The pictures a run was last drawn with, kept beside the run by the caller
// so that drawing it again in the same colour and phases skips looking each
// glyph up.
struct GlyphRecall {
    std::uint64_t generation = 0;
    std::uint64_t colour = 0;
    unsigned hints = 0;
    std::vector<double> phases;
    std::vector<const GlyphPicture*> pictures;
};

class GlyphSprites {
public:
    // Draws the glyphs as QPainter::drawGlyphRun(at, run) does, with the same pixels.
    static void draw(QPainter& painter, const QPointF& at, const QGlyphRun& run, GlyphRecall* recall = nullptr);
    // Blends the glyphs as drawGlyphRun would draw them with a pen of the
    // colour and with the hints, the painter left as it is; false, with
    // nothing drawn, where the painter has to draw them itself.
    static bool blend(QPainter& painter, const QPointF& at, const QGlyphRun& run, const QColor& colour,
                      unsigned hints, GlyphRecall* recall = nullptr);
    // How many glyph pictures are kept and in use.
    static std::size_t kept();
    // Forgets every kept glyph picture.
    static void forget();
};
