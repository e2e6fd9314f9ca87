/*
 * Records what painting code draws without producing any pixels, as a list of marks that each pair
 * a device box with a hash of the call and the painter state it ran under. QPainter sends state
 * changes to the engine's updateState, which turns them into keys, and later draw calls mix those
 * keys into their marks in note. Text that is laid out elsewhere reaches the same list through
 * noteText, which reads its state straight from the painter. The order of marks is the order of
 * painting, and fingerprint folds them into one number in that order.
 */
#include "GuiUtility/PaintProbe.h"

#include <QBrush>
#include <QFont>
#include <QGradient>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Pixels beyond a shape's own edge that smoothing and rounding to whole pixels
// may still touch.
constexpr double kSmoothingReach = 2.0;
// Images up to this size are told apart by their pixels; larger ones by the
// key Qt renews at every change of their pixels.
constexpr qsizetype kHashedImageBytes = 256 * 1024;

// Each step can be undone (a shift with xor, a multiplication by an odd number), so two different
// inputs never give the same output. Zero maps to zero, which is why Hasher adds a constant before
// it calls this.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// An order-dependent running hash: adding a then b gives another value than b then a. The helpers
// below start from different seeds, so a pen and a brush with similar fields do not start from the
// same state. add returns the hasher itself, so a chain begun on a temporary is valid only until
// the end of the full expression.
class Hasher {
public:
    explicit Hasher(std::uint64_t seed = 0) : h(mix(seed + 0x9e3779b97f4a7c15ULL)) {}
    Hasher& add(std::uint64_t v) {
        h = mix(h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)));
        return *this;
    }
    Hasher& add(double d) {
        if (d == 0.0) d = 0.0;  // -0 and +0 draw alike
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return add(bits);
    }
    // Goes through a signed 64-bit value, so -1 becomes all one bits whatever the width of int.
    Hasher& add(int v) { return add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    Hasher& add(const QPointF& p) { return add(p.x()).add(p.y()); }
    Hasher& add(const QRectF& r) { return add(r.x()).add(r.y()).add(r.width()).add(r.height()); }
    Hasher& add(const QString& text) { return addBytes(text.utf16(), static_cast<std::size_t>(text.size()) * 2); }
    // Takes eight bytes at a time, then one last word that starts with the size and shifts in the
    // bytes left over. For 11 bytes that is one full word, then 11 followed by the last three
    // bytes. The last word is added even when nothing is left, so an empty string still changes
    // the hash. Words are read in the machine's byte order, so values should not be compared
    // between machines.
    Hasher& addBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            add(word);
        }
        std::uint64_t tail = size;
        for (; i < size; ++i) tail = (tail << 8) | bytes[i];
        return add(tail);
    }
    std::uint64_t value() const { return h; }

private:
    std::uint64_t h;
};

std::uint64_t colourKey(const QColor& colour) { return colour.rgba64(); }

std::uint64_t transformHash(const QTransform& t) {
    return Hasher()
        .add(t.m11()).add(t.m12()).add(t.m13())
        .add(t.m21()).add(t.m22()).add(t.m23())
        .add(t.m31()).add(t.m32()).add(t.m33())
        .value();
}

std::uint64_t imageHash(const QImage& image) {
    Hasher h(1);
    h.add(image.width()).add(image.height()).add(static_cast<int>(image.format())).add(image.devicePixelRatio());
    if (image.isNull()) return h.value();
    // The limit is 262144 bytes, so a 256 by 256 image at 32 bits per pixel is still hashed by its
    // pixels and one more row makes it go by its key.
    if (image.sizeInBytes() > kHashedImageBytes) return h.add(static_cast<std::uint64_t>(image.cacheKey())).value();
    // Counts only the bytes that hold pixels, rounded up: 3 pixels of 24 bits give 9, though the
    // scan line takes 12. The padding after them may hold anything and would make equal images
    // differ.
    const std::size_t lineBytes = (static_cast<std::size_t>(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y) h.addBytes(image.constScanLine(y), lineBytes);
    // Indexed images hold only indices in their lines, so the same lines with another colour table
    // are another picture.
    for (const QRgb entry : image.colorTable()) h.add(static_cast<std::uint64_t>(entry));
    return h.value();
}

// Goes by the cache key and does not read pixels. Copies of one pixmap share the key, but two
// pixmaps built separately with equal pixels count as different, which can only report too much
// change.
std::uint64_t pixmapHash(const QPixmap& pixmap) {
    return Hasher(2)
        .add(pixmap.width())
        .add(pixmap.height())
        .add(pixmap.devicePixelRatio())
        .add(static_cast<std::uint64_t>(pixmap.cacheKey()))
        .value();
}

std::uint64_t gradientHash(const QGradient& gradient) {
    Hasher h(3);
    h.add(static_cast<int>(gradient.type()))
        .add(static_cast<int>(gradient.spread()))
        .add(static_cast<int>(gradient.coordinateMode()))
        .add(static_cast<int>(gradient.interpolationMode()));
    for (const QGradientStop& stop : gradient.stops()) h.add(stop.first).add(colourKey(stop.second));
    // The type decides which subclass the cast may use, so the cases must match the gradient's
    // real class. A new kind of gradient needs its own case here, or its geometry stays out of the
    // hash.
    switch (gradient.type()) {
    case QGradient::LinearGradient: {
        const auto& g = static_cast<const QLinearGradient&>(gradient);
        h.add(g.start()).add(g.finalStop());
        break;
    }
    case QGradient::RadialGradient: {
        const auto& g = static_cast<const QRadialGradient&>(gradient);
        h.add(g.center()).add(g.focalPoint()).add(g.centerRadius()).add(g.focalRadius());
        break;
    }
    case QGradient::ConicalGradient: {
        const auto& g = static_cast<const QConicalGradient&>(gradient);
        h.add(g.center()).add(g.angle());
        break;
    }
    default: break;
    }
    return h.value();
}

std::uint64_t brushHash(const QBrush& brush) {
    Hasher h(4);
    h.add(static_cast<int>(brush.style())).add(colourKey(brush.color())).add(transformHash(brush.transform()));
    if (const QGradient* gradient = brush.gradient()) h.add(gradientHash(*gradient));
    if (brush.style() == Qt::TexturePattern) {
        // A texture that gives an image is compared as imageHash does, so small textures with
        // equal pixels are alike even if built anew for each run.
        const QImage texture = brush.textureImage();
        h.add(texture.isNull() ? pixmapHash(brush.texture()) : imageHash(texture));
    }
    return h.value();
}

std::uint64_t penHash(const QPen& pen) {
    Hasher h(5);
    h.add(static_cast<int>(pen.style()))
        .add(pen.widthF())
        .add(static_cast<int>(pen.capStyle()))
        .add(static_cast<int>(pen.joinStyle()))
        .add(pen.miterLimit())
        .add(static_cast<int>(pen.isCosmetic()))
        .add(pen.dashOffset())
        .add(brushHash(pen.brush()));
    // The built-in dash styles are fully told by the style hashed above; only a custom pattern
    // needs its lengths.
    if (pen.style() == Qt::CustomDashLine)
        for (const qreal dash : pen.dashPattern()) h.add(dash);
    return h.value();
}

// Hashes the elements as they were built, so two paths with the same outline but other starting
// points or element order count as different.
std::uint64_t pathHash(const QPainterPath& path) {
    Hasher h(6);
    h.add(static_cast<int>(path.fillRule()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        h.add(static_cast<int>(e.type)).add(e.x).add(e.y);
    }
    return h.value();
}

std::uint64_t regionHash(const QRegion& region) {
    Hasher h(7);
    for (const QRect& r : region) h.add(QRectF(r));
    return h.value();
}

// Glyphs reach past the box of their advances and line height (italics,
// bearings, smoothing).
QRectF glyphReach(const QRectF& line) {
    const double side = line.height() / 2.0 + kSmoothingReach;
    const double above = line.height() / 4.0 + kSmoothingReach;
    return line.adjusted(-side, -above, side, above);
}

// The larger of the transform's two axis scales: how wide a pen of width 1
// comes out on the device.
double axisScale(const QTransform& t) {
    // Each root is the length a unit step along one axis has on the device. A pure rotation
    // therefore gives 1, and scaling by 2 and 3 gives 3.
    return std::sqrt(std::max(t.m11() * t.m11() + t.m12() * t.m12(), t.m21() * t.m21() + t.m22() * t.m22()));
}

} // namespace

// --- the engine ------------------------------------------------------------------

class PaintProbeEngine final : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating any of them, so calls arrive in logical
    // coordinates with the transform still to be applied, which note does.
    explicit PaintProbeEngine(PaintProbe& owner) : QPaintEngine(QPaintEngine::AllFeatures), probe(owner) {}

    // Resets only the state, not the probe's marks: several painters used one after another on the
    // same probe add to one list.
    bool begin(QPaintDevice*) override {
        // A new painter starts from a painter's defaults; it tells the changes
        // it makes through updateState.
        pen = QPen();
        penKey = penHash(pen);
        brushKey = brushHash(QBrush());
        brushNone = true;
        transform = QTransform();
        transformKey = transformHash(transform);
        // Zero stands for state the painter has not told of yet. A clip left from an earlier
        // painter would otherwise go into the marks of this one.
        clipKey = backgroundKey = brushOriginKey = otherKey = 0;
        clipOn = false;
        hints = composition = 0;
        opacity = 1.0;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts whose flags are set are read; the other keys keep their values from earlier
    // calls. Hashing happens here, once per change, so that note has only finished keys to
    // combine.
    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen) {
            pen = state.pen();
            penKey = penHash(pen);
        }
        if (flags & DirtyBrush) {
            brushNone = state.brush().style() == Qt::NoBrush;
            brushKey = brushHash(state.brush());
        }
        if (flags & DirtyBrushOrigin) brushOriginKey = Hasher(8).add(state.brushOrigin()).value();
        if (flags & (DirtyBackground | DirtyBackgroundMode))
            backgroundKey = Hasher(9).add(brushHash(state.backgroundBrush())).add(static_cast<int>(state.backgroundMode())).value();
        // Must come before the clip, whose key takes in the transform it was set under.
        if (flags & DirtyTransform) {
            transform = state.transform();
            transformKey = transformHash(transform);
        }
        // A clip is given in the coordinates current when it is set, so the same rectangle under
        // another transform is another clip. Replacing starts the key afresh, while intersecting
        // chains on the old key: clip A followed by B gives a key that depends on both and on
        // their order. The clip affects only the hash; boxes are not cut down to it.
        if (flags & (DirtyClipRegion | DirtyClipPath)) {
            const Qt::ClipOperation operation = state.clipOperation();
            Hasher h(11);
            h.add(static_cast<int>(operation)).add(transformKey);
            h.add((flags & DirtyClipRegion) ? regionHash(state.clipRegion()) : pathHash(state.clipPath()));
            if (operation == Qt::NoClip) clipKey = 0;
            else if (operation == Qt::ReplaceClip) clipKey = h.value();
            else clipKey = Hasher(clipKey).add(h.value()).value();
        }
        if (flags & DirtyClipEnabled) clipOn = state.isClipEnabled();
        // The three values share one key but may change one at a time, so each is kept in a field
        // and the key is rebuilt from all three.
        if (flags & (DirtyHints | DirtyCompositionMode | DirtyOpacity)) {
            if (flags & DirtyHints) hints = static_cast<int>(state.renderHints());
            if (flags & DirtyCompositionMode) composition = static_cast<int>(state.compositionMode());
            if (flags & DirtyOpacity) opacity = state.opacity();
            otherKey = Hasher(12).add(hints).add(composition).add(opacity).value();
        }
    }

    void drawRects(const QRectF* rects, int count) override {
        // One mark per rectangle, so a change to one of many drawn in a single call does not mark
        // the others' boxes. The integer version below uses the same seed and converts first, so
        // equal rectangles hash alike either way.
        for (int i = 0; i < count; ++i) note(Hasher(20).add(rects[i]), rects[i], true, true);
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) note(Hasher(20).add(QRectF(rects[i])), QRectF(rects[i]), true, true);
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            note(Hasher(21).add(lines[i].p1()).add(lines[i].p2()), QRectF(lines[i].p1(), lines[i].p2()).normalized(),
                 true, false);
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            note(Hasher(21).add(line.p1()).add(line.p2()), QRectF(line.p1(), line.p2()).normalized(), true, false);
        }
    }
    void drawEllipse(const QRectF& r) override { note(Hasher(22).add(r), r, true, true); }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPath(const QPainterPath& path) override {
        // The rectangle round the control points encloses the curves too and is cheaper to get
        // than their exact bounds.
        note(Hasher(23).add(pathHash(path)), path.controlPointRect(), true, true);
    }
    void drawPoints(const QPointF* points, int count) override {
        if (count <= 0) return;
        Hasher h(24);
        QRectF bounds(points[0], QSizeF(0, 0));
        for (int i = 0; i < count; ++i) {
            h.add(points[i]);
            bounds |= QRectF(points[i], QSizeF(0, 0));
        }
        note(h, bounds, true, false);
    }
    void drawPoints(const QPoint* points, int count) override {
        std::vector<QPointF> converted(points, points + std::max(count, 0));
        drawPoints(converted.data(), count);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count <= 0) return;
        Hasher h(25);
        h.add(static_cast<int>(mode));
        double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 0; i < count; ++i) {
            h.add(points[i]);
            left = std::min(left, points[i].x());
            right = std::max(right, points[i].x());
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        // A polyline is stroked but never filled, so without a pen it leaves no mark even when a
        // brush is set.
        note(h, QRectF(QPointF(left, top), QPointF(right, bottom)), true, mode != PolylineMode);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        // A negative count would make the end pointer precede the start; taken as zero it gives an
        // empty vector, and the call below returns before it reads a point.
        std::vector<QPointF> converted(points, points + std::max(count, 0));
        drawPolygon(converted.data(), count, mode);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
        // Neither stroked nor filled, so note keeps the mark even with no pen and no brush set.
        note(Hasher(26).add(r).add(source).add(pixmapHash(pixmap)), r, false, false);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override {
        note(Hasher(27).add(r).add(offset).add(pixmapHash(pixmap)), r, false, false);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override {
        note(Hasher(28).add(r).add(source).add(static_cast<int>(flags)).add(imageHash(image)), r, false, false);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // Glyph runs come without their text and places: their outlines tell
        // where they draw (the engine's own way of drawing text as shapes).
        if (item.text().isEmpty()) {
            QPaintEngine::drawTextItem(p, item);
            return;
        }
        // The point is on the baseline, so the box starts one ascent above it: baseline 30, ascent
        // 12 and descent 4 give a box from 18 to 34. The width also goes into the hash, as the
        // same text may be laid out wider or narrower.
        const QRectF line(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        note(Hasher(29).add(p).add(item.text()).add(static_cast<std::uint64_t>(item.renderFlags()))
                 .add(probe.fontHash(item.font()))
                 .add(item.width()),
             glyphReach(line), false, false);
    }

private:
    // How far past the shape's outline its stroke reaches on the device.
    double strokeReach() const {
        if (pen.style() == Qt::NoPen) return 0.0;
        const double width = pen.widthF();
        // Cosmetic pens and width 0 ignore the transform and count as at least one pixel. A plain
        // pen of width 3 under a scale of 2 is 6 wide on the device; with a round join the reach
        // is 6 / 2 * 1.414, about 4.24.
        const double device = width <= 0.0 || pen.isCosmetic() ? std::max(width, 1.0) : width * axisScale(transform);
        const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
        // Square caps reach half the width out along the diagonal.
        const double factor = std::max(mitred ? std::max(pen.miterLimit(), 1.0) : 1.0, std::sqrt(2.0));
        return device / 2.0 * factor;
    }

    // One mark: the logical rectangle the call covers (before its stroke) onto
    // the device, grown by what the pen and smoothing add; nothing when it
    // misses the device.
    void note(Hasher& h, const QRectF& logical, bool stroked, bool filled) {
        const bool shape = stroked || filled;
        // A shape leaves a mark only if a pen strokes it or a brush fills it. Images and text pass
        // both flags as false and skip this test.
        if (shape && !(stroked && pen.style() != Qt::NoPen) && !(filled && !brushNone)) return;
        const double reach = (stroked ? strokeReach() : 0.0) + kSmoothingReach;
        // The transform comes first because the reach is in device pixels. A filled rectangle at
        // 10, 10 of size 20 by 20, without pen or transform, becomes 8, 8 of size 24 by 24. Under
        // a rotation the box is the upright rectangle round the turned one.
        const QRectF device = transform.mapRect(logical).adjusted(-reach, -reach, reach, reach);
        const QRect box = device.toAlignedRect() & QRect(0, 0, probe.metrics.width, probe.metrics.height);
        if (box.isEmpty()) return;
        // Every key goes in, even one the call may not use, such as the brush for a line. This can
        // report a change where none shows, but never hides one in the state tracked here.
        h.add(penKey).add(brushKey).add(brushOriginKey).add(backgroundKey).add(transformKey).add(clipKey)
            .add(static_cast<int>(clipOn)).add(otherKey);
        probe.noted.push_back(PaintMark{box, h.value()});
    }
    void note(Hasher&& h, const QRectF& logical, bool stroked, bool filled) { note(h, logical, stroked, filled); }

    PaintProbe& probe;
    QPen pen;
    QTransform transform;
    bool brushNone = true;
    bool clipOn = false;
    int hints = 0;
    int composition = 0;
    double opacity = 1.0;
    std::uint64_t penKey = 0, brushKey = 0, brushOriginKey = 0, backgroundKey = 0, transformKey = 0,
                  clipKey = 0, otherKey = 0;
};

// --- the device ----------------------------------------------------------------------

PaintProbe::PaintProbe(const QPaintDevice& like)
    : metrics{like.width(),        like.height(),       like.widthMM(),     like.heightMM(),
              like.depth(),        like.logicalDpiX(),  like.logicalDpiY(), like.physicalDpiX(),
              like.physicalDpiY(), like.devicePixelRatio()},
      engine(std::make_unique<PaintProbeEngine>(*this)) {}

PaintProbe::~PaintProbe() = default;

QPaintEngine* PaintProbe::paintEngine() const { return engine.get(); }

// The swap leaves the probe's list empty, so the next painting is recorded on its own. Take the
// fingerprint first if both are needed, as it reads the same list.
std::vector<PaintMark> PaintProbe::takeMarks() {
    std::vector<PaintMark> taken;
    taken.swap(noted);
    return taken;
}

// Leaves the marks in place. The size is included, so empty paintings on devices of different
// sizes still differ.
std::uint64_t PaintProbe::fingerprint() const {
    Hasher h(13);
    h.add(metrics.width).add(metrics.height);
    for (const PaintMark& mark : noted) h.add(mark.hash).add(QRectF(mark.box));
    return h.value();
}

// Adds a mark directly, without the engine, so its place in the order is the moment of this call.
// The box is in the painter's logical coordinates, and what is known of the layout is only the
// box, text and font.
void PaintProbe::noteText(const QPainter& painter, const QRectF& box, const QString& text, const QFont& font) {
    const QTransform transform = painter.combinedTransform();
    const QRect device = transform.mapRect(glyphReach(box)).toAlignedRect() & QRect(0, 0, metrics.width, metrics.height);
    if (device.isEmpty()) return;
    Hasher h(30);
    h.add(box).add(text).add(fontHash(font)).add(penHash(painter.pen()))
        .add(transformHash(transform)).add(painter.opacity()).add(static_cast<int>(painter.compositionMode()))
        .add(static_cast<int>(painter.renderHints().toInt()));
    // The clip region is in logical coordinates, which is enough because the transform is already
    // in the hash.
    if (painter.hasClipping()) h.add(regionHash(painter.clipRegion()));
    noted.push_back(PaintMark{device, h.value()});
}

// Remembers only the last font, so a run of texts in one font builds its key once, while two fonts
// used in turn rebuild it each time.
std::uint64_t PaintProbe::fontHash(const QFont& font) {
    if (!lastFont || !(*lastFont == font)) {
        lastFont = font;
        lastFontHash = Hasher(10).add(font.key()).value();
    }
    return lastFontHash;
}

int PaintProbe::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth: return metrics.width;
    case PdmHeight: return metrics.height;
    case PdmWidthMM: return metrics.widthMM;
    case PdmHeightMM: return metrics.heightMM;
    // Widgets know no colour count; nothing here depends on it.
    case PdmNumColors: return std::numeric_limits<int>::max();
    case PdmDepth: return metrics.depth;
    case PdmDpiX: return metrics.dpiX;
    case PdmDpiY: return metrics.dpiY;
    case PdmPhysicalDpiX: return metrics.physicalDpiX;
    case PdmPhysicalDpiY: return metrics.physicalDpiY;
    // Drops the fraction: a ratio of 1.5 gives 1 here. The scaled metric below carries it, as 1.5
    // * 65536 = 98304.
    case PdmDevicePixelRatio: return static_cast<int>(metrics.pixelRatio);
    case PdmDevicePixelRatioScaled: return static_cast<int>(metrics.pixelRatio * devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}

// A painter with no device gives null, which the cast passes on, so the answer is false.
bool paintsOnProbe(const QPainter& painter) { return dynamic_cast<const PaintProbe*>(painter.device()) != nullptr; }

// True means the painter's device is a probe, even if the text fell outside it and left no mark.
// On false nothing was done.
bool noteLaidOutText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font) {
    auto* probe = dynamic_cast<PaintProbe*>(painter.device());
    if (probe == nullptr) return false;
    probe->noteText(painter, box, text, font);
    return true;
}

// Runs the widget's real paint code, with whatever side effects that has. The empty flags leave
// out the window background and the children, so a change in a child alone does not alter the
// result.
std::uint64_t paintFingerprint(QWidget& widget) {
    PaintProbe probe(widget);
    widget.render(&probe, QPoint(), QRegion(), QWidget::RenderFlags());
    return probe.fingerprint();
}
