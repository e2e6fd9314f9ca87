// Texts drawn from kept layouts put exactly the pixels that drawing them anew
// puts, for the point texts, the depth figures and every symbol.
#include "FastPlot/PlotTextLayouts.h"
#include "FastPlot/SymbolFont.h"
#include "FastPlot/UserPlotSettings.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test draws the same text twice through this helper, once with QPainter::drawText and once
// with PlotTextLayouts, and demands equal pictures. The pen is translucent and the background
// tinted, so differences in blending show as well as shifts. Layouts kept by one drawing serve the
// later ones until the fixture forgets them after each test.
QImage drawn(const std::function<void(QPainter&)>& draw) {
    QImage image(160, 70, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(230, 240, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QColor(160, 20, 40, 190));
    draw(painter);
    return image;
}

// Sets the size in pixels, which leaves the font without a point size. The test for fonts sized in
// points builds its font by hand for that reason.
QFont pixelFont(const char* family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// The x values are partly fractions, as 20.25 or 11.7, so positions between whole pixels are
// compared too.
struct TextCase {
    const char* text;
    double x;
};

class PlotTextLayoutsTest : public ::testing::Test {
protected:
    // Drops the kept layouts, so that each test begins by making its own.
    void TearDown() override { PlotTextLayouts::forget(); }
};

TEST_F(PlotTextLayoutsTest, TextsMatchDrawTextAndTheirAdvance) {
    const QFont font = pixelFont("Liberation Sans", 13);
    const QFontMetricsF metrics(font);
    const TextCase cases[] = {
        {"Garn 1234", 10.0},   {"12", 20.25},        {"5", 7.5},           {"AVAWfi To", 11.7},
        {"Tæt ved åen ", 3.0}, {"Ærø, Øresund", 9.5}, {"tab\there", 12.0}, {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", 30.0},
        {"", 5.0},
    };
    for (const TextCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        for (int pass = 0; pass < 2; ++pass) {  // made, then taken from the kept ones
            const QImage expected = drawn([&](QPainter& p) {
                p.setFont(font);
                // drawText takes the baseline while drawTopLeft takes the top of the text, so the
                // ascent is added here to bring both to the same height.
                p.drawText(QPointF(c.x, 20.0 + metrics.ascent()), text);
            });
            const QImage actual = drawn([&](QPainter& p) { PlotTextLayouts::drawTopLeft(p, font, QPointF(c.x, 20.0), text); });
            EXPECT_TRUE(actual == expected) << c.text << " pass " << pass;
            // The advance includes spaces at the end, as in the text that closes with one, and is
            // 0 for the empty text.
            EXPECT_DOUBLE_EQ(PlotTextLayouts::width(font, text), metrics.horizontalAdvance(text)) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(PlotTextLayouts::height(font), metrics.height());
}

TEST_F(PlotTextLayoutsTest, FontsSizedInPointsAreDrawnAnew) {
    QFont font("Liberation Serif");
    font.setPointSize(11);
    const QFontMetricsF metrics(font);
    const QImage expected = drawn([&](QPainter& p) {
        p.setFont(font);
        p.drawText(QPointF(4.5, 10.0 + metrics.ascent()), QStringLiteral("Kattegat"));
    });
    // The top is at 10.0 and the baseline one ascent lower, as above. A font sized in points has
    // to give the same pixels as one sized in pixels would.
    const QImage actual =
        drawn([&](QPainter& p) { PlotTextLayouts::drawTopLeft(p, font, QPointF(4.5, 10.0), QStringLiteral("Kattegat")); });
    EXPECT_TRUE(actual == expected);
}

// Symbols stand centred in their em box, as drawText centres them in it.
TEST_F(PlotTextLayoutsTest, EverySymbolMatchesDrawTextCentredInItsBox) {
    const std::string family = installSymbolFont();
    // Without the family name Qt would quietly substitute another font, and the comparison would
    // say nothing about the symbols.
    ASSERT_FALSE(family.empty());
    int mismatches = 0;
    for (int size : {12, 36, 48}) {
        const QFont font = pixelFont(family.c_str(), size);
        for (int code = 0; code < 256; ++code) {
            const QString glyph(QChar(static_cast<char16_t>(0xF000 + code)));
            // The box starts at column 7 for even codes and 8 for odd ones. Even the largest, 48
            // pixels from row 5, ends well inside the 160 by 70 picture.
            const QRect box(7 + code % 2, 5, size, size);
            const QImage expected = drawn([&](QPainter& p) {
                p.setFont(font);
                p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, glyph);
            });
            const QImage actual = drawn([&](QPainter& p) {
                // Half of the space left over goes before the glyph: one 9 wide in a box of 12 at
                // column 7 starts at 7 + 1.5 = 8.5. For a glyph wider than its box the term is
                // negative and it starts left of the box, which Qt::TextDontClip allows in the
                // reference as well.
                PlotTextLayouts::drawTopLeft(
                    p, font, QPointF(box.x() + (box.width() - PlotTextLayouts::width(font, glyph)) / 2.0, box.y()), glyph);
            });
            // Counted rather than reported one by one, as 3 sizes of 256 codes make 768
            // comparisons.
            if (actual != expected) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
