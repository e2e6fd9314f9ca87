#pragma once
// A paint device that draws nothing but notes what was drawn on it: for every
// drawing call a mark with the device pixels it may touch (generously: pen
// widths, mitres, smoothing and glyph overhangs included) and a hash of
// everything that decides those pixels (the call, its geometry, and the pen,
// brush, font, transform, clip, hints, opacity and composition in force).
//
// Two runs of the same painting code that leave the same marks in the same
// order paint the same pixels; where they differ, only the marks' boxes can
// differ. A window keeps the marks of what it shows and repaints only the boxes
// of the marks that changed (PaintDamage), or nothing when the hash of all
// marks stayed the same.
//
// The probe takes its size and resolution from the device the painting is
// meant for, so text is laid out exactly as it will be drawn there.
#include <QFont>
#include <QPaintDevice>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QRectF;
class QString;
class QWidget;

struct PaintMark {
    QRect box;
    std::uint64_t hash = 0;
    bool operator==(const PaintMark& other) const { return box == other.box && hash == other.hash; }
};

class PaintProbe : public QPaintDevice {
public:
    // Sized and resolved as the device the painting is meant for.
    explicit PaintProbe(const QPaintDevice& like);
    ~PaintProbe() override;
    PaintProbe(const PaintProbe&) = delete;
    PaintProbe& operator=(const PaintProbe&) = delete;

    QPaintEngine* paintEngine() const override;

    const std::vector<PaintMark>& marks() const { return noted; }
    // Takes the marks out, leaving the probe empty for the next run.
    std::vector<PaintMark> takeMarks();
    void clear() { noted.clear(); }
    // One hash of every mark in order: equal for runs that paint the same.
    std::uint64_t fingerprint() const;
    // The mark of text laid out in the box by the painter's caller (see
    // noteLaidOutText).
    void noteText(const QPainter& painter, const QRectF& box, const QString& text, const QFont& font);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class PaintProbeEngine;
    struct Metrics {
        int width, height, widthMM, heightMM, depth, dpiX, dpiY, physicalDpiX, physicalDpiY;
        qreal pixelRatio;
    };
    // The hash of a font's description. The last font's is kept: text comes
    // in runs of one font, and describing a font takes longer than comparing.
    std::uint64_t fontHash(const QFont& font);

    Metrics metrics;
    std::vector<PaintMark> noted;
    std::optional<QFont> lastFont;
    std::uint64_t lastFontHash = 0;
    std::unique_ptr<QPaintEngine> engine;
};

// Whether the painter paints on a probe.
bool paintsOnProbe(const QPainter& painter);
// On a probe: notes the text as a drawing of it in the box would be noted (its
// characters, font, pen, place and the painter's state) without laying it out
// again, and returns true; on any other device it does nothing and returns
// false. For text its caller lays out and keeps itself: a glyph run reaches a
// probe only as the outlines of its glyphs, slowly.
bool noteLaidOutText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font);

// The hash of what the widget paints itself (its paint event, not its children
// nor its background), as it would paint it now. Equal hashes: its pixels on
// the screen would not change.
std::uint64_t paintFingerprint(QWidget& widget);
