// Glyphs blended from their kept pictures put exactly the pixels the painter
// puts, on any background, at any phase, across the image's edges; painters
// they cannot stand in for draw as before.
#include "FastPlot/GlyphSprites.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every kind of pixel a chart has under its plots: opaque colours, translucent
// and clear ones.
QImage background(QImage::Format format) {
    // The pixels depend only on the format and the fixed seed, so two images made with the same
    // format start out identical. The comparisons need this: one image is drawn by the painter,
    // the other from the kept pictures.
    QImage image(120, 48, format);
    std::uint32_t state = 12345u;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits, which is well defined. The low bits of such a
            // generator repeat quickly, so the kind and the colours come from higher ones.
            state = state * 1103515245u + 12345u;
            // The top byte modulo 6: 0 gives a clear pixel, 1 a translucent one with alpha 90, and
            // 2 to 5 an opaque one, so about two pixels in three are opaque.
            const int kind = static_cast<int>((state >> 24) % 6);
            const int alpha = kind == 0 ? 0 : kind == 1 ? 90 : 255;
            // Blue must stay within 0 to 255 for a valid colour: the last column, x = 119, gives
            // 238. An image wider than 128 pixels would need another formula.
            image.setPixelColor(x, y, QColor(static_cast<int>(state >> 8) & 0xff, static_cast<int>(state >> 16) & 0xff,
                                             x * 2, alpha));
        }
    }
    return image;
}

// Lays the text out as a single line and returns its glyph runs. There can be several, as when a
// font lacks a character and another supplies it, so callers loop over the runs.
QList<QGlyphRun> runsOf(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // With the line at the origin, the point given when drawing is the top left corner of the
    // text, not its baseline.
    line.setPosition(QPointF(0.0, 0.0));
    layout.endLayout();
    return layout.glyphRuns();
}

// Makes one side of a comparison. The hint and the pen are set before setUp runs, so that setUp
// can override them, as the aliased step and the gradient pen case do.
QImage drawnByQt(QImage::Format format, const QColor& colour, const std::function<void(QPainter&)>& setUp,
             const std::function<void(QPainter&)>& draw) {
    QImage image = background(format);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(colour);
    setUp(painter);
    draw(painter);
    // Painting must be over before the image is handed out, since the painter works on this local
    // image.
    painter.end();
    return image;
}

// The size is in pixels, so it does not depend on the resolution of the device. Where the family
// is not installed, Qt substitutes another, and both sides of a comparison still use the same one.
QFont antialiasedPixelFont(const char* family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The painter drawing everything itself: a clip of the whole image changes no
// pixel.
void clippedToImage(QPainter& painter) { painter.setClipRect(QRect(0, 0, painter.device()->width(), painter.device()->height())); }
void asItIs(QPainter&) {}

class GlyphSpritesTest : public ::testing::Test {
protected:
    // Pictures kept by one test would otherwise count in the next, and the checks on kept() could
    // pass without that test having made any.
    void TearDown() override { GlyphSprites::forget(); }
};

// One text drawn at one point. The fraction of the point is the phase: 3.328125 starts the text
// 21/64 of a pixel into column 3.
struct GlyphCase {
    const char* family;
    int pixels;
    const char* text;
    QPointF at;
    QColor colour;
};

TEST_F(GlyphSpritesTest, BlendedGlyphsMatchThePainter) {
    // The edge cases follow from the 120 x 48 background: a text at (92, 36) has 28 columns and 12
    // rows left and runs over both edges, while one at x = 200 starts 80 columns beyond the image.
    const GlyphCase cases[] = {
        {"Liberation Sans", 16, "Garn 1234", {10.0, 12.0}, QColor(0, 0, 0)},
        {"Liberation Sans", 16, "Garn 1234", {10.5, 12.0}, QColor(200, 30, 90, 180)},
        {"Liberation Sans", 13, "AVAWfi To ff", {3.328125, 7.5}, QColor(20, 20, 200, 255)},
        {"Liberation Sans", 24, "12.5", {0.0, 0.0}, QColor(255, 255, 255, 77)},
        {"Liberation Serif", 21, "Ærø, Øresund", {60.75, 20.0}, QColor(0, 120, 0, 1)},
        {"Liberation Sans", 16, "Garn", {-4.5, 10.0}, QColor(0, 0, 0)},          // over the left edge
        {"Liberation Sans", 16, "Garn", {20.0, -6.25}, QColor(90, 0, 0, 200)},   // over the top edge
        {"Liberation Sans", 16, "Garn 9999", {92.0, 36.0}, QColor(0, 0, 90)},    // over the right and bottom
        {"Liberation Sans", 16, "Garn", {200.0, 10.0}, QColor(0, 0, 0)},         // wholly outside
        {"Liberation Sans", 16, "clear", {10.0, 10.0}, QColor(0, 0, 0, 0)},
    };
    for (const GlyphCase& c : cases) {
        const QList<QGlyphRun> runs = runsOf(antialiasedPixelFont(c.family, c.pixels), QString::fromUtf8(c.text));
        auto draw = [&](QPainter& painter) {
            for (const QGlyphRun& run : runs) GlyphSprites::draw(painter, c.at, run);
        };
        const QImage expected = drawnByQt(QImage::Format_ARGB32_Premultiplied, c.colour, clippedToImage, [&](QPainter& p) {
            for (const QGlyphRun& run : runs) p.drawGlyphRun(c.at, run);
        });
        for (int pass = 0; pass < 2; ++pass) {  // pictures made, then taken from the kept ones
            const QImage actual = drawnByQt(QImage::Format_ARGB32_Premultiplied, c.colour, asItIs, draw);
            EXPECT_TRUE(actual == expected) << c.text << " at " << c.at.x() << ", " << c.at.y() << " pass " << pass;
        }
    }
    // Equal images alone would not show that the pictures were used, as glyphs that all went
    // through the painter would match too.
    EXPECT_GT(GlyphSprites::kept(), 0u);
}

// The solid stems of large glyphs in every translucency of the pen, over
// channels of every value: the blending rounds as the painter rounds.
TEST_F(GlyphSpritesTest, EveryTranslucencyBlendsAsThePainterDoes) {
    const QList<QGlyphRun> runs = runsOf(antialiasedPixelFont("Liberation Sans", 44), QStringLiteral("IIIIIIIII"));
    auto under = [] {
        QImage image(120, 48, QImage::Format_ARGB32_Premultiplied);
        // Each channel steps by its own amounts and wraps at 256, so the three differ at most
        // pixels. At x = 10, y = 20, red is 330 % 256 = 74, green 300 % 256 = 44 and blue 540 %
        // 256 = 28. qRgb makes every pixel opaque.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * 11 + y * 5 + 90) % 256, (x * 3 + y * 17 + 170) % 256));
        return image;
    };
    // Counted rather than checked at each step, so a rounding error gives one failure with the
    // number of translucencies it touches, not up to 256 separate ones.
    int mismatches = 0;
    for (int alpha = 0; alpha < 256; ++alpha) {
        // The colour moves with the translucency, from (255, 0, 200) at alpha 0 to (0, 127, 200)
        // at alpha 255, so no two rounds share a pen.
        const QColor colour(255 - alpha, alpha / 2, 200, alpha);
        QImage expected = under();
        QImage actual = under();
        {
            // The inner block ends the painter before the images are compared below.
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setPen(colour);
            clippedToImage(painter);
            for (const QGlyphRun& run : runs) painter.drawGlyphRun(QPointF(1.0, 0.0), run);
        }
        {
            QPainter painter(&actual);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setPen(colour);
            for (const QGlyphRun& run : runs) GlyphSprites::draw(painter, QPointF(1.0, 0.0), run);
        }
        if (actual != expected) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // Shows that the rounds really went through the pictures; matching images cannot tell that
    // apart from drawing by the painter.
    EXPECT_GT(GlyphSprites::kept(), 200u);
}

// A run drawn again with what it was last drawn with kept beside it: a new
// phase, colour, pen translucency or painter hints takes new pictures, and so
// does a run drawn after the pictures were forgotten.
TEST_F(GlyphSpritesTest, RecalledRunsFollowTheirPhaseColourAndHints) {
    const QList<QGlyphRun> runs = runsOf(antialiasedPixelFont("Liberation Sans", 16), QStringLiteral("Garn 1234"));
    // One recall for each run, living through all the steps, so every step starts from what the
    // previous one left behind. Making them anew inside the loop would leave nothing stale to
    // test.
    std::vector<GlyphRecall> recalls(static_cast<std::size_t>(runs.size()));
    struct Step {
        QPointF at;
        QColor colour;
        bool textAntialiasing;
        bool forgetFirst;
    };
    // The order matters, as each step is judged against the one before. The second moves by whole
    // pixels and keeps its phase; then x phase, y phase, translucency, colour and hint change one
    // at a time. The last step turns the hint back on and also forgets the pictures.
    const Step steps[] = {
        {{10.0, 12.0}, QColor(0, 0, 0), true, false},        {{30.0, 20.0}, QColor(0, 0, 0), true, false},
        {{10.5, 12.0}, QColor(0, 0, 0), true, false},        {{10.5, 12.25}, QColor(0, 0, 0), true, false},
        {{10.5, 12.25}, QColor(0, 0, 0, 128), true, false},  {{10.5, 12.25}, QColor(200, 0, 0, 128), true, false},
        {{10.5, 12.25}, QColor(200, 0, 0, 128), false, false}, {{10.5, 12.25}, QColor(200, 0, 0, 128), true, true},
    };
    for (const Step& step : steps) {
        // The recalls are deliberately left alone here: they still hold what was last drawn with,
        // while the pictures themselves are gone.
        if (step.forgetFirst) GlyphSprites::forget();
        auto hinted = [&](QPainter& p) { p.setRenderHint(QPainter::TextAntialiasing, step.textAntialiasing); };
        const QImage expected = drawnByQt(QImage::Format_ARGB32_Premultiplied, step.colour,
                                      [&](QPainter& p) {
                                          hinted(p);
                                          clippedToImage(p);
                                      },
                                      [&](QPainter& p) {
                                          for (const QGlyphRun& run : runs) p.drawGlyphRun(step.at, run);
                                      });
        const QImage actual = drawnByQt(QImage::Format_ARGB32_Premultiplied, step.colour, hinted, [&](QPainter& p) {
            // Run i must always meet recall i, since the recall describes the run it was last used
            // for.
            for (qsizetype i = 0; i < runs.size(); ++i)
                GlyphSprites::draw(p, step.at, runs[i], &recalls[static_cast<std::size_t>(i)]);
        });
        EXPECT_TRUE(actual == expected) << step.at.x() << ", " << step.at.y() << " " << step.colour.name(QColor::HexArgb).toStdString()
                                        << (step.textAntialiasing ? "" : " aliased") << (step.forgetFirst ? " forgotten" : "");
    }
}

// Glyphs that the kept pictures could not match draw through the painter.
TEST_F(GlyphSpritesTest, PaintersTheyCannotStandInForDrawAsBefore) {
    const QList<QGlyphRun> runs = runsOf(antialiasedPixelFont("Liberation Sans", 16), QStringLiteral("Garn 1234"));
    const QPointF at(7.25, 9.0);
    const QColor colour(160, 20, 40, 190);
    // The same format and setUp go to both sides, so the only difference between the two images is
    // who draws the glyphs.
    struct PainterCase {
        const char* name;
        QImage::Format format;
        std::function<void(QPainter&)> setUp;
    };
    const PainterCase cases[] = {
        {"opaque image", QImage::Format_RGB32, asItIs},
        {"straight alpha", QImage::Format_ARGB32, asItIs},
        {"clipped", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.setClipRect(QRect(20, 0, 30, 40)); }},
        {"scaled", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.scale(1.5, 1.5); }},
        {"moved", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.translate(0.5, 3.0); }},
        {"translucent", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.setOpacity(0.5); }},
        {"multiplied", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"gradient pen", QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) {
             // Runs from red to blue over 100 pixels and replaces the plain pen, so the glyphs
             // have no single colour to be blended in.
             QLinearGradient gradient(0, 0, 100, 0);
             gradient.setColorAt(0, Qt::red);
             gradient.setColorAt(1, Qt::blue);
             p.setPen(QPen(QBrush(gradient), 1));
         }},
        {"no pen", QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.setPen(Qt::NoPen); }},
    };
    for (const PainterCase& c : cases) {
        const QImage expected = drawnByQt(c.format, colour, c.setUp, [&](QPainter& p) {
            for (const QGlyphRun& run : runs) p.drawGlyphRun(at, run);
        });
        const QImage actual = drawnByQt(c.format, colour, c.setUp, [&](QPainter& p) {
            for (const QGlyphRun& run : runs) GlyphSprites::draw(p, at, run);
        });
        EXPECT_TRUE(actual == expected) << c.name;
    }
}

// An image shared with a copy while painted on ends as the painter leaves it,
// and so does the copy.
TEST_F(GlyphSpritesTest, SharedImagesDrawThroughThePainter) {
    const QList<QGlyphRun> runs = runsOf(antialiasedPixelFont("Liberation Sans", 16), QStringLiteral("Garn"));
    auto paintShared = [&](bool sprites) {
        QImage image = background(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Taken after the painter has begun and before the first glyph, so the copy must keep the
        // bare background whatever is drawn afterwards.
        const QImage copy = image;
        painter.setPen(Qt::black);
        for (const QGlyphRun& run : runs) {
            if (sprites) GlyphSprites::draw(painter, QPointF(10.0, 10.0), run);
            else painter.drawGlyphRun(QPointF(10.0, 10.0), run);
        }
        // The pair below copies the image, so painting has to be finished first.
        painter.end();
        return std::make_pair(image, copy);
    };
    const auto expected = paintShared(false);
    const auto actual = paintShared(true);
    EXPECT_TRUE(actual.first == expected.first);
    EXPECT_TRUE(actual.second == expected.second);
}

} // namespace

// Glyphs held back and blended in bands at the end put the pixels blending each
// at once puts, a fill drawn between them (after flushDeferred) included.
TEST(GlyphSpritesDeferral, GlyphsBlendedInBandsLaterMatchGlyphsBlendedAtOnce) {
    const QFont font = antialiasedPixelFont("DejaVu Sans", 15);
    const QList<QGlyphRun> runs = runsOf(font, "Held back 0123");
    // Paints the whole scene with the given number of bands, so that results differing only in
    // that number can be compared.
    const auto paint = [&](int bands) {
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 60, 90, 200));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        GlyphSprites::Deferral deferral(painter, bands);
        // Each text lies only 4.9 pixels below the last, so neighbours overlap, and being
        // translucent they give other pixels if blended in another order. The last starts at
        // (287.7, 191.6) and runs over the edges of the 300 x 200 image. Every blend must also
        // report success.
        for (int i = 0; i < 40; ++i) {
            const QPointF at(3.0 + 7.3 * i, 0.5 + 4.9 * i);
            for (const QGlyphRun& run : runs)
                EXPECT_TRUE(GlyphSprites::blend(painter, at, run, QColor(255, 200 - 4 * i, 0, 180),
                                                QPainter::TextAntialiasing));
            // The fill goes straight onto the image, so the glyphs held so far must be blended
            // first or they would end up on top of it. It covers rows 50 to 109: text 20, at y =
            // 98.5, goes under it and text 21, at 103.4, over it.
            if (i == 20) {
                GlyphSprites::flushDeferred();
                painter.fillRect(QRect(0, 50, 300, 60), QColor(0, 0, 0, 128));
            }
        }
        // Glyphs held since the last flush still need the open painter's image, so this comes
        // before end().
        deferral.flush();
        painter.end();
        return image;
    };
    // One band is the reference that the other band counts must equal pixel for pixel.
    const QImage atOnce = paint(1);
    for (const int bands : {2, 5}) EXPECT_TRUE(paint(bands) == atOnce) << bands << " bands";
}
