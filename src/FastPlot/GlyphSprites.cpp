#include "FastPlot/GlyphSprites.h"

#include "FastPlot/BandPainting.h"
#include "Utility/ParallelTasks.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// A map this full is dropped and built again; the glyphs of a chart's plots in
// their colours and phases stay far below it.
constexpr std::size_t kMaxSprites = 8192;
constexpr std::size_t kMaxSpriteFonts = 32;
// Positions beyond this are drawn by the painter: the phase of a glyph is
// taken from the fraction of its position, which needs a few bits to spare.
constexpr double kMaxPosition = 1 << 20;

// x * a / 255 per channel, rounded as the painter rounds it.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Source-over of premultiplied pixels. A transparent source pixel leaves the
// destination as it is and an opaque one replaces it, as the formula gives.
void blendRowScalar(std::uint32_t* d, const std::uint32_t* s, int n) {
    for (int i = 0; i < n; ++i)
        if (s[i] != 0) d[i] = s[i] + byteMul(d[i], 255 - (s[i] >> 24));
}

#ifdef __SSE2__
// The same four pixels at a time, each channel rounded as byteMul rounds it.
void blendRowSse2(std::uint32_t* d, const std::uint32_t* s, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i full = _mm_set1_epi32(0xff);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xffff) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i rest = _mm_xor_si128(_mm_srli_epi32(src, 24), full);
        rest = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(rest, rest));
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(rest, rest));
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), src));
    }
    blendRowScalar(d + i, s + i, n - i);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZELVO_GLYPH_BLEND_AVX2 1
// Eight pixels at a time where the processor has the instructions (the
// unpacking and packing keep to each half, so the pixels keep their order).
__attribute__((target("avx2"))) void blendRowAvx2(std::uint32_t* d, const std::uint32_t* s, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i full = _mm256_set1_epi32(0xff);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(src, src)) continue;
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i rest = _mm256_xor_si256(_mm256_srli_epi32(src, 24), full);
        rest = _mm256_or_si256(rest, _mm256_slli_epi32(rest, 16));
        __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_unpacklo_epi32(rest, rest));
        __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_unpackhi_epi32(rest, rest));
        lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), half), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), half), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi8(_mm256_packus_epi16(lo, hi), src));
    }
    blendRowSse2(d + i, s + i, n - i);
}
#endif

using BlendRow = void (*)(std::uint32_t*, const std::uint32_t*, int);

BlendRow chooseBlendRow() {
#ifdef ZELVO_GLYPH_BLEND_AVX2
    if (__builtin_cpu_supports("avx2")) return blendRowAvx2;
#endif
#ifdef __SSE2__
    return blendRowSse2;
#else
    return blendRowScalar;
#endif
}

void blendRow(std::uint32_t* d, const std::uint32_t* s, int n) {
    static const BlendRow chosen = chooseBlendRow();
    chosen(d, s, n);
}

} // namespace

// A glyph in one colour and phase, as the painter puts it, cut to its
// coverage. Its pixels stand at left/top from the whole pixel where the
// glyph's position falls.
struct GlyphPicture {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool usable = false;
};

// The glyphs kept back for one image, blended at the next flush.
struct GlyphSprites::Deferral::State {
    struct Blit {
        const GlyphPicture* sprite = nullptr;
        int x = 0;
        int y = 0;
    };
    unsigned char* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;
    int bands = 1;
    std::vector<Blit> blits;
    // Called and emptied before the first flush.
    std::function<void()> settle;
};

namespace {

using Sprite = GlyphPicture;
using DeferralState = GlyphSprites::Deferral::State;

// Blends the picture with its top left at (x, y), in the rows firstRow up to
// endRow of the image only.
void blendPicture(unsigned char* bits, qsizetype bytesPerLine, int imageWidth, int firstRow, int endRow, int x, int y,
                  const Sprite& sprite) {
    const int left = std::max(x, 0);
    const int right = std::min(x + sprite.width, imageWidth);
    const int top = std::max(y, firstRow);
    const int bottom = std::min(y + sprite.height, endRow);
    if (left >= right || top >= bottom) return;
    // The rows lie a whole image line apart, too far for the processor to
    // fetch them ahead by itself: asked for all at once, they arrive together
    // instead of one after the other.
    for (int row = top; row < bottom; ++row) {
        const unsigned char* line = bits + row * bytesPerLine;
        __builtin_prefetch(line + left * 4, 1);
        __builtin_prefetch(line + right * 4 - 1, 1);
    }
    for (int row = top; row < bottom; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(bits + row * bytesPerLine) + left;
        const std::uint32_t* s = sprite.pixels.data() + static_cast<std::size_t>(row - y) * sprite.width + (left - x);
        blendRow(d, s, right - left);
    }
}

void blendPicture(QImage& image, int x, int y, const Sprite& sprite) {
    blendPicture(image.bits(), image.bytesPerLine(), image.width(), 0, image.height(), x, y, sprite);
}

struct SpriteKey {
    std::uint64_t phaseX = 0;
    std::uint64_t phaseY = 0;
    std::uint64_t colour = 0;
    std::uint32_t glyph = 0;
    std::uint32_t fontAndHints = 0;
    bool operator==(const SpriteKey&) const = default;
};

struct SpriteKeyHash {
    std::size_t operator()(const SpriteKey& k) const {
        std::uint64_t h = k.phaseX * 0x9e3779b97f4a7c15ull;
        h = (h ^ (h >> 29) ^ k.phaseY) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 31) ^ k.colour) * 0x94d049bb133111ebull;
        h = (h ^ (h >> 29) ^ (static_cast<std::uint64_t>(k.glyph) << 32 | k.fontAndHints)) * 0x9e3779b97f4a7c15ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

struct SpriteCache {
    std::vector<QRawFont> fonts;
    std::unordered_map<SpriteKey, Sprite, SpriteKeyHash> sprites;
    // Counts the times the pictures were dropped, which ends every recall.
    std::uint64_t generation = 1;
    // The run being drawn, kept to spare allocations per run.
    std::vector<double> positions;
    std::vector<double> phases;
    std::vector<int> wholes;
    std::vector<const Sprite*> found;
};

void dropAll(SpriteCache& c) {
    c.sprites.clear();
    c.fonts.clear();
    ++c.generation;
}

SpriteCache& spriteCache() {
    // Never destroyed: the kept pictures are forgotten at exit through
    // PlotTextLayouts, when a static made after that was registered is gone.
    static auto* const kept = new SpriteCache;
    return *kept;
}

// The deferral this thread's glyphs go to, if any.
thread_local DeferralState* t_deferral = nullptr;

void settleDeferral(DeferralState& d) {
    if (!d.settle) return;
    const std::function<void()> settle = std::move(d.settle);
    d.settle = nullptr;
    settle();
}

void flushDeferral(DeferralState& d) {
    settleDeferral(d);
    if (d.blits.empty()) return;
    // Each band blends every kept glyph over its own rows, in the order they
    // came: every pixel sees the same blends in the same order as before.
    runTasksInParallel(d.bands, [&d](int band) {
        const int top = static_cast<int>(static_cast<long long>(d.height) * band / d.bands);
        const int bottom = static_cast<int>(static_cast<long long>(d.height) * (band + 1) / d.bands);
        for (const DeferralState::Blit& blit : d.blits)
            if (blit.y < bottom && blit.y + blit.sprite->height > top)
                blendPicture(d.bits, d.bytesPerLine, d.width, top, bottom, blit.x, blit.y, *blit.sprite);
    });
    d.blits.clear();
}

std::uint32_t fontIndex(SpriteCache& c, const QRawFont& font) {
    for (std::size_t i = 0; i < c.fonts.size(); ++i)
        if (c.fonts[i] == font) return static_cast<std::uint32_t>(i);
    c.fonts.push_back(font);
    return static_cast<std::uint32_t>(c.fonts.size() - 1);
}

// The image the painter draws on, when its glyphs can be blended by hand there
// with the pixels the painter would put: a premultiplied one painted plainly.
QImage* blendTarget(QPainter& painter) {
    QImage* image = plainImageTarget(painter);
    return image && image->format() == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
}

QGlyphRun singleGlyph(const QRawFont& font, std::uint32_t glyph) {
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0.0, 0.0)});
    return run;
}

Sprite makeSprite(const QRawFont& font, std::uint32_t glyph, double phaseX, double phaseY, const QColor& colour,
                  QPainter::RenderHints hints) {
    Sprite sprite;
    // Room round the glyph's outline for antialiasing and hinting; a picture
    // with coverage on its border may have lost some, and is not used.
    constexpr int margin = 4;
    constexpr int largest = 1024;
    const QRectF bounds = font.boundingRect(glyph);
    if (!(std::fabs(bounds.left()) < largest && std::fabs(bounds.top()) < largest && bounds.width() < largest &&
          bounds.height() < largest))
        return sprite;
    const int left = static_cast<int>(std::floor(bounds.left())) - margin;
    const int top = static_cast<int>(std::floor(bounds.top())) - margin;
    const int width = static_cast<int>(std::ceil(bounds.right())) + margin + 1 - left;
    const int height = static_cast<int>(std::ceil(bounds.bottom())) + margin + 1 - top;
    const QPointF origin(-left + phaseX, -top + phaseY);
    const QGlyphRun run = singleGlyph(font, glyph);

    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QImage probe(width, height, QImage::Format_ARGB32_Premultiplied);
    fillBlendProbe(probe);
    QImage expected = probe.copy();
    for (QImage* image : {&canvas, &expected}) {
        QPainter painter(image);
        // Exactly the hints drawn with: a new painter has some on already.
        painter.setRenderHints(painter.renderHints(), false);
        painter.setRenderHints(hints, true);
        painter.setPen(colour);
        painter.drawGlyphRun(origin, run);
    }

    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(canvas.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (line[x] == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) {
        // Nothing to draw (a space, or a clear pen); the probe still has to
        // agree that nothing is drawn.
        sprite.usable = probe == expected;
        return sprite;
    }
    if (minX == 0 || minY == 0 || maxX == width - 1 || maxY == height - 1) return sprite;

    sprite.left = left + minX;
    sprite.top = top + minY;
    // Clear pixels widen the rows to whole groups of four, which blend in one go.
    const int covered = maxX - minX + 1;
    sprite.width = (covered + 3) / 4 * 4;
    sprite.height = maxY - minY + 1;
    sprite.pixels.assign(static_cast<std::size_t>(sprite.width) * sprite.height, 0u);
    for (int y = 0; y < sprite.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(canvas.constScanLine(minY + y)) + minX;
        std::copy_n(line, covered, sprite.pixels.data() + static_cast<std::size_t>(y) * sprite.width);
    }
    blendPicture(probe, minX, minY, sprite);
    sprite.usable = probe == expected;
    return sprite;
}

const Sprite& spriteFor(SpriteCache& c, const QRawFont& font, std::uint32_t fontIndexValue, std::uint32_t glyph, double phaseX,
                        double phaseY, const QColor& colour, QPainter::RenderHints hints) {
    SpriteKey key;
    key.phaseX = std::bit_cast<std::uint64_t>(phaseX);
    key.phaseY = std::bit_cast<std::uint64_t>(phaseY);
    key.colour = static_cast<std::uint64_t>(colour.rgba64());
    key.glyph = glyph;
    key.fontAndHints = fontIndexValue << 16 | static_cast<std::uint32_t>(hints.toInt() & 0xffff);
    const auto found = c.sprites.find(key);
    if (found != c.sprites.end()) return found->second;
    return c.sprites.emplace(key, makeSprite(font, glyph, phaseX, phaseY, colour, hints)).first->second;
}

} // namespace

void GlyphSprites::draw(QPainter& painter, const QPointF& at, const QGlyphRun& run, GlyphRecall* recall) {
    const QPen& pen = painter.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern ||
        !blend(painter, at, run, pen.color(), painter.renderHints().toInt(), recall)) {
        flushDeferred();
        painter.drawGlyphRun(at, run);
    }
}

GlyphSprites::Deferral::Deferral(QPainter& painter, int bands, std::function<void()> settle) {
    QImage* target = bands > 1 && !t_deferral ? blendTarget(painter) : nullptr;
    if (!target) {
        if (settle) settle();
        return;
    }
    m_state = std::make_unique<DeferralState>();
    m_state->settle = std::move(settle);
    m_state->bits = target->bits();
    m_state->bytesPerLine = target->bytesPerLine();
    m_state->width = target->width();
    m_state->height = target->height();
    m_state->bands = std::min(bands, target->height());
    t_deferral = m_state.get();
}

GlyphSprites::Deferral::~Deferral() {
    if (!m_state) return;
    // What settle throws its owner throws again; the glyphs kept must reach
    // the image all the same, and blending cannot fail.
    try {
        settleDeferral(*m_state);
    } catch (...) {
    }
    flushDeferral(*m_state);
    t_deferral = nullptr;
}

void GlyphSprites::Deferral::flush() {
    if (m_state) flushDeferral(*m_state);
}

void GlyphSprites::flushDeferred() {
    if (t_deferral) flushDeferral(*t_deferral);
}

bool GlyphSprites::blend(QPainter& painter, const QPointF& at, const QGlyphRun& run, const QColor& colour,
                         unsigned hintBits, GlyphRecall* recall) {
    QImage* target = blendTarget(painter);
    if (!target) return false;
    // What the run itself tells is read once and kept in its recall: the run's
    // data lies far apart in memory, and a user map draws tens of thousands of runs.
    const bool known = recall && !recall->positions.empty();
    if (!known && (run.overline() || run.underline() || run.strikeOut())) return false;
    SpriteCache& c = spriteCache();
    DeferralState* const deferral = t_deferral && t_deferral->bits == target->constBits() ? t_deferral : nullptr;
    // Dropped only here, between runs: the pictures found below stay put. Those
    // kept back are blended first.
    if (c.sprites.size() >= kMaxSprites || c.fonts.size() >= kMaxSpriteFonts) {
        if (t_deferral) flushDeferral(*t_deferral);
        dropAll(c);
    }

    // The position the painter gives each glyph, its whole pixel and phase.
    if (!known) {
        const QList<QPointF> positions = run.positions();
        c.positions.clear();
        for (const QPointF& p : positions) {
            c.positions.push_back(p.x());
            c.positions.push_back(p.y());
        }
        if (recall) recall->positions = c.positions;
    }
    const std::vector<double>& positions = known ? recall->positions : c.positions;
    const std::size_t count = positions.size() / 2;
    c.phases.resize(2 * count);
    c.wholes.resize(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF p = at + QPointF(positions[2 * i], positions[2 * i + 1]);
        if (!(p.x() >= 0.0 && p.y() >= 0.0 && p.x() < kMaxPosition && p.y() < kMaxPosition)) {
            return false;
        }
        const double wholeX = std::floor(p.x());
        const double wholeY = std::floor(p.y());
        c.phases[2 * i] = p.x() - wholeX;
        c.phases[2 * i + 1] = p.y() - wholeY;
        c.wholes[2 * i] = static_cast<int>(wholeX);
        c.wholes[2 * i + 1] = static_cast<int>(wholeY);
    }

    const auto colourKey = static_cast<std::uint64_t>(colour.rgba64());
    const auto hints = QPainter::RenderHints::fromInt(hintBits);
    const bool recalled = recall && recall->generation == c.generation && recall->colour == colourKey &&
                          recall->hints == hints.toInt() && recall->pictures.size() == count && recall->phases == c.phases;
    const std::vector<const Sprite*>* pictures = recalled ? &recall->pictures : &c.found;
    if (!recalled) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (static_cast<std::size_t>(glyphs.size()) != count) {
            return false;
        }
        const QRawFont font = run.rawFont();
        const std::uint32_t index = fontIndex(c, font);
        c.found.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const Sprite& sprite = spriteFor(c, font, index, glyphs[static_cast<qsizetype>(i)], c.phases[2 * i],
                                             c.phases[2 * i + 1], colour, hints);
            if (!sprite.usable) {
                return false;
            }
            c.found.push_back(&sprite);
        }
        if (recall) {
            recall->generation = c.generation;
            recall->colour = colourKey;
            recall->hints = hints.toInt();
            recall->phases = c.phases;
            recall->pictures = c.found;
        }
    }

    unsigned char* bits = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const Sprite& sprite = *(*pictures)[i];
        if (sprite.pixels.empty()) continue;
        if (!bits) bits = target->bits();
        const int x = c.wholes[2 * i] + sprite.left;
        const int y = c.wholes[2 * i + 1] + sprite.top;
        if (deferral)
            deferral->blits.push_back(DeferralState::Blit{&sprite, x, y});
        else
            blendPicture(bits, target->bytesPerLine(), target->width(), 0, target->height(), x, y, sprite);
    }
    return true;
}

std::size_t GlyphSprites::kept() {
    return static_cast<std::size_t>(std::count_if(spriteCache().sprites.begin(), spriteCache().sprites.end(),
                                                  [](const auto& entry) { return entry.second.usable; }));
}

void GlyphSprites::forget() {
    flushDeferred();
    dropAll(spriteCache());
}
