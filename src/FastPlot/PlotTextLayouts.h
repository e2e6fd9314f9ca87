#pragma once
// The texts of the user plots (symbols, point texts, depth figures), laid out
// once per font and drawn from the kept glyphs. A user map is painted again at
// every chart rebuild, and laying a text out costs several times what drawing
// it does; the kept glyphs put exactly the pixels that drawing the text anew
// would. Texts that a one-line layout could place differently (control
// characters, right-to-left scripts) are drawn anew every time.
//
// GUI thread only, as all painting.
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

class PlotTextLayouts {
public:
    // The text's advance in the font (QFontMetricsF::horizontalAdvance).
    static double width(const QFont& font, const QString& text);
    // The font's line height (QFontMetricsF::height).
    static double height(const QFont& font);
    // Draws the text on one line in the font and the painter's pen with the top
    // of its line at the point: what drawText puts at (x, y + ascent).
    static void drawTopLeft(QPainter& painter, const QFont& font, const QPointF& topLeft, const QString& text);
    // Forgets every layout (UserPlotSettings::releaseAll).
    static void forget();
};
