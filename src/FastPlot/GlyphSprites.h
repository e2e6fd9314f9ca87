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
// GUI thread only, as all painting; a deferral spreads its blending over
// threads of its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QColor;
class QGlyphRun;
class QPainter;
class QPointF;

struct GlyphPicture;

// The pictures a run was last drawn with, kept beside the run by the caller
// so that drawing it again in the same colour and phases skips looking each
// glyph up. A recall belongs to one run: it also keeps the run's glyph
// positions, read from the run once.
struct GlyphRecall {
    std::uint64_t generation = 0;
    std::uint64_t colour = 0;
    unsigned hints = 0;
    std::vector<double> phases;
    std::vector<const GlyphPicture*> pictures;
    // x and y of each glyph; empty until the run was found fit for blending.
    std::vector<double> positions;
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
    // While one lives on a thread, the glyphs that thread blends into the
    // painter's image are kept back and blended at flush (or the end) in
    // horizontal bands on threads at once, each band over its own rows in the
    // order the glyphs came: the pixels are the same as blending them at once.
    // Whatever else draws on the image meanwhile calls flushDeferred first.
    // One band, a painter this cannot blend for, or another deferral living on
    // the thread: nothing is kept back. What must lie under the glyphs and is
    // not painted yet (the map's lines) is painted by settle, called once
    // before anything of the deferral or flushDeferred reaches the image: at
    // once when nothing is kept back.
    class Deferral {
    public:
        Deferral(QPainter& painter, int bands, std::function<void()> settle = {});
        ~Deferral();
        Deferral(const Deferral&) = delete;
        Deferral& operator=(const Deferral&) = delete;
        void flush();
        struct State;

    private:
        std::unique_ptr<State> m_state;
    };
    // Blends what the thread's deferral keeps back, if one lives.
    static void flushDeferred();
    // How many glyph pictures are kept and in use.
    static std::size_t kept();
    // Forgets every kept glyph picture.
    static void forget();
};
