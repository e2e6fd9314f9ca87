#include "FastPlot/PlotTextLayouts.h"

#include "FastPlot/GlyphSprites.h"
#include "GuiUtility/PaintProbe.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// A map this full is dropped and built again: user texts vary without end,
// the figures and symbols of a chart do not.
constexpr std::size_t kMaxTextsPerFont = 20000;
constexpr std::size_t kMaxFonts = 16;

struct TextLayout {
    // Empty for a text drawn anew each time.
    QList<QGlyphRun> glyphs;
    // The glyph pictures each run was last drawn with.
    std::vector<GlyphRecall> recalls;
    double width = 0.0;
    bool kept = false;
};

// The symbols are the characters U+F000..U+F0FF of the symbol font.
constexpr char16_t kFirstSymbol = 0xF000;
constexpr std::size_t kSymbolLayouts = 256;

struct FontLayouts {
    explicit FontLayouts(const QFont& f) : font(f), metrics(f) {}
    QFont font;
    QFontMetricsF metrics;
    std::unordered_map<QString, TextLayout> texts;
    // Symbols by code, found without hashing.
    std::array<std::unique_ptr<TextLayout>, kSymbolLayouts> symbols;
};

std::vector<std::unique_ptr<FontLayouts>>& fonts() {
    // Never destroyed: UserPlotSettings::releaseAll forgets the layouts at exit,
    // when a static list made after it was registered would be gone already.
    static auto* const kept = new std::vector<std::unique_ptr<FontLayouts>>;
    return *kept;
}

FontLayouts& layoutsOf(const QFont& font) {
    auto& all = fonts();
    for (const auto& entry : all)
        if (entry->font == font) return *entry;
    if (all.size() >= kMaxFonts) all.clear();
    all.push_back(std::make_unique<FontLayouts>(font));
    return *all.back();
}

TextLayout layOut(const FontLayouts& layouts, const QString& text) {
    TextLayout made;
    // A font sized in points depends on the resolution of the device drawn on,
    // which a layout made apart from the painter does not know.
    if (layouts.font.pixelSize() > 0 && PlotTextLayouts::keepsPlacement(text)) {
        QTextLayout layout(text, layouts.font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) line.setPosition(QPointF(0.0, 0.0));
        layout.endLayout();
        if (line.isValid()) {
            made.glyphs = layout.glyphRuns();
            made.recalls.resize(static_cast<std::size_t>(made.glyphs.size()));
            made.width = line.horizontalAdvance();
            made.kept = true;
        }
    }
    if (!made.kept) made.width = layouts.metrics.horizontalAdvance(text);
    return made;
}

TextLayout& layoutOf(FontLayouts& layouts, const QString& text) {
    if (text.size() == 1 && text[0].unicode() >= kFirstSymbol && text[0].unicode() < kFirstSymbol + kSymbolLayouts) {
        std::unique_ptr<TextLayout>& symbol = layouts.symbols[text[0].unicode() - kFirstSymbol];
        if (!symbol) symbol = std::make_unique<TextLayout>(layOut(layouts, text));
        return *symbol;
    }
    const auto found = layouts.texts.find(text);
    if (found != layouts.texts.end()) return found->second;
    if (layouts.texts.size() >= kMaxTextsPerFont) layouts.texts.clear();
    return layouts.texts.emplace(text, layOut(layouts, text)).first->second;
}

} // namespace

PlotTextLayouts::Text PlotTextLayouts::find(const QFont& font, const QString& text) {
    FontLayouts& layouts = layoutsOf(font);
    TextLayout& layout = layoutOf(layouts, text);
    Text found;
    found.font = &font;
    found.text = &text;
    found.advance = layout.width;
    if (layout.kept) {
        found.glyphs = &layout.glyphs;
        found.recalls = layout.recalls.data();
    }
    found.ascent = layouts.metrics.ascent();
    found.height = layouts.metrics.height();
    return found;
}

void PlotTextLayouts::Text::drawTopLeft(QPainter& painter, const QPointF& topLeft) const {
    if (noteLaidOutText(painter, QRectF(topLeft, QSizeF(advance, height)), *text, *font)) return;
    if (glyphs) {
        for (qsizetype i = 0; i < glyphs->size(); ++i) GlyphSprites::draw(painter, topLeft, (*glyphs)[i], recalls + i);
        return;
    }
    GlyphSprites::flushDeferred();
    painter.setFont(*font);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + ascent), *text);
}

void PlotTextLayouts::Text::drawTopLeft(QPainter& painter, const QPointF& topLeft, const QColor& colour,
                                        unsigned hints) const {
    // A probe only notes the text, in the painter's state as it would be drawn.
    if (paintsOnProbe(painter)) {
        painter.save();
        painter.setRenderHints(QPainter::RenderHints::fromInt(hints), true);
        painter.setPen(colour);
        drawTopLeft(painter, topLeft);
        painter.restore();
        return;
    }
    // Kept glyphs are blended without touching the painter where they can be;
    // the painter then draws the runs left, as it would have drawn them all.
    qsizetype blended = 0;
    if (glyphs) {
        const unsigned drawnWith = painter.renderHints().toInt() | hints;
        while (blended < glyphs->size() &&
               GlyphSprites::blend(painter, topLeft, (*glyphs)[blended], colour, drawnWith, recalls + blended))
            ++blended;
        if (blended == glyphs->size()) return;
    }
    GlyphSprites::flushDeferred();
    painter.save();
    painter.setRenderHints(QPainter::RenderHints::fromInt(hints), true);
    painter.setPen(colour);
    if (glyphs) {
        for (qsizetype i = blended; i < glyphs->size(); ++i) painter.drawGlyphRun(topLeft, (*glyphs)[i]);
    } else {
        drawTopLeft(painter, topLeft);
    }
    painter.restore();
}

double PlotTextLayouts::width(const QFont& font, const QString& text) { return layoutOf(layoutsOf(font), text).width; }

double PlotTextLayouts::height(const QFont& font) { return layoutsOf(font).metrics.height(); }

void PlotTextLayouts::drawTopLeft(QPainter& painter, const QFont& font, const QPointF& topLeft, const QString& text) {
    find(font, text).drawTopLeft(painter, topLeft);
}

void PlotTextLayouts::drawTopLeft(QPainter& painter, const QFont& font, const QPointF& topLeft, const QString& text,
                                  const QColor& colour, unsigned hints) {
    find(font, text).drawTopLeft(painter, topLeft, colour, hints);
}

bool PlotTextLayouts::keepsPlacement(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirAN:
            return false;
        default: break;
        }
    }
    return true;
}

void PlotTextLayouts::forget() {
    fonts().clear();
    GlyphSprites::forget();
}
