#pragma once
// A target's label, laid out once as the painter lays out a text drawn into a
// box (QPainter::drawText with a rectangle: lines on whole pixels, each
// centred across the box) and drawn again from the kept glyphs, which puts
// drawText's pixels. The chart draws every target's label twice a second,
// and laying a text out costs several times what drawing its glyphs does.
// A font sized in points (whose layout depends on the device), decorated
// text and texts that a kept layout could place otherwise (control characters
// other than line breaks, right-to-left scripts) are measured and drawn anew.
//
// GUI thread only, as all painting.
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QSizeF>
#include <QString>

#include <vector>

class QColor;
class QPainter;
class QRectF;

class TargetLabel {
public:
    // Lays the text out in the font, unless that layout is kept already.
    void setText(const QFont& font, const QString& text);
    // The text's box: QFontMetricsF(font).boundingRect(QRectF(0, 0, 100000,
    // 100000), Qt::AlignLeft | Qt::AlignTop, text).size().
    QSizeF getSize() const { return size; }
    // As drawText(box, Qt::AlignHCenter | Qt::AlignTop, text) with the font, a
    // pen of the colour and the render hints (QPainter::RenderHint bits) on,
    // for a box of the text's size (which drawText does not clip to); the
    // painter's state is kept.
    void draw(QPainter& painter, const QRectF& box, const QColor& colour, unsigned hints) const;

private:
    struct Line {
        QList<QGlyphRun> glyphs;
        double advance = 0.0;
    };
    QFont font;
    QString text;
    bool set = false;
    // Empty while the text is drawn anew.
    std::vector<Line> lines;
    bool kept = false;
    QSizeF size;
};
