#include "Vessel/TargetLabel.h"

#include "FastPlot/PlotTextLayouts.h"
#include "GuiUtility/PaintProbe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr Qt::Alignment kDrawn = Qt::AlignHCenter | Qt::AlignTop;

// Whether a kept layout places the text as drawText does: line breaks are
// what drawText itself turns into lines; each line as a kept one-line layout
// places it, but for the mark between a text's length variants, which
// drawText cuts the text at.
bool layoutKeepsPlacement(const QString& text) {
    for (const QStringView line : QStringView(text).split(u'\n'))
        if (!PlotTextLayouts::keepsPlacement(line) || line.contains(QChar(0x9C))) return false;
    return true;
}

bool keepsLayoutsOf(const QFont& font) {
    return font.pixelSize() > 0 && !font.underline() && !font.strikeOut() && !font.overline();
}

QSizeF measured(const QFont& font, const QString& text) {
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

} // namespace

void TargetLabel::setText(const QFont& newFont, const QString& newText) {
    if (set && newText == text && newFont == font) return;
    font = newFont;
    text = newText;
    set = true;
    lines.clear();
    kept = false;
    size = measured(font, text);
    if (text.isEmpty() || !keepsLayoutsOf(font) || !layoutKeepsPlacement(text)) return;

    // The layout drawText makes of a text in a box: line breaks as line
    // separators, no wrapping, each line on the next whole pixel below the
    // one before (with the font's leading between), the alignment left to
    // the drawing.
    QString separated = text;
    separated.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(separated, font);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font).leading();
    double height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0.0, height));
        // Ascent and descent, without the rounding up QTextLine::height adds.
        height += line.ascent() + line.descent();
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back(Line{line.glyphRuns(), line.horizontalAdvance()});
    }
    kept = true;
}

void TargetLabel::draw(QPainter& painter, const QRectF& box, const QColor& colour, unsigned hints) const {
    painter.save();
    painter.setRenderHints(QPainter::RenderHints::fromInt(static_cast<int>(hints)), true);
    painter.setPen(colour);
    // The lines centred in the box, from its top.
    const QRectF laidOut(box.x() + (box.width() - size.width()) / 2.0, box.y(), size.width(), size.height());
    if (noteLaidOutText(painter, laidOut | box, text, font)) {
        painter.restore();
        return;
    }
    if (kept) {
        for (const Line& line : lines) {
            // drawText starts each line at its point cut to the 64ths of a
            // pixel its layout counts in, towards zero, and adds the glyphs'
            // places to that.
            const QPointF at(std::trunc((box.x() + (box.width() - line.advance) / 2.0) * 64.0) / 64.0,
                             std::trunc(box.y() * 64.0) / 64.0);
            for (const QGlyphRun& run : line.glyphs) painter.drawGlyphRun(at, run);
        }
    } else {
        painter.setFont(font);
        painter.drawText(box, kDrawn, text);
    }
    painter.restore();
}
