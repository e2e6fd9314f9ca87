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
#include <QStringView>
#include <QtCore/qcontainerfwd.h>

class QColor;
class QGlyphRun;
struct GlyphRecall;
class QPainter;

class PlotTextLayouts {
public:
    // A text laid out in a font, measured and drawn after one look-up. It holds
    // the font and the text it was found with, and lasts until the next look-up
    // (which may drop kept layouts).
    class Text {
    public:
        // As PlotTextLayouts::width.
        double width() const { return advance; }
        // As PlotTextLayouts::drawTopLeft.
        void drawTopLeft(QPainter& painter, const QPointF& topLeft) const;
        // As drawing it with the painter saved, the render hints (QPainter::RenderHint
        // bits) turned on and a pen of the colour set, then restored.
        void drawTopLeft(QPainter& painter, const QPointF& topLeft, const QColor& colour, unsigned hints) const;

    private:
        friend class PlotTextLayouts;
        const QFont* font = nullptr;
        const QString* text = nullptr;
        // Null for a text drawn anew.
        const QList<QGlyphRun>* glyphs = nullptr;
        // One per glyph run.
        GlyphRecall* recalls = nullptr;
        double advance = 0.0;
        double ascent = 0.0;
        double height = 0.0;
    };
    static Text find(const QFont& font, const QString& text);

    // The text's advance in the font (QFontMetricsF::horizontalAdvance).
    static double width(const QFont& font, const QString& text);
    // The font's line height (QFontMetricsF::height).
    static double height(const QFont& font);
    // Draws the text on one line in the font and the painter's pen with the top
    // of its line at the point: what drawText puts at (x, y + ascent).
    static void drawTopLeft(QPainter& painter, const QFont& font, const QPointF& topLeft, const QString& text);
    // As Text::drawTopLeft in the colour with the hints.
    static void drawTopLeft(QPainter& painter, const QFont& font, const QPointF& topLeft, const QString& text,
                            const QColor& colour, unsigned hints);
    // Forgets every layout (UserPlotSettings::releaseAll).
    static void forget();
    // Whether a layout of the text on one line, made apart from the painter,
    // places it as drawText does: no control characters, no right-to-left
    // scripts.
    static bool keepsPlacement(QStringView text);
};
