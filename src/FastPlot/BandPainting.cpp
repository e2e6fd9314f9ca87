/*
 * Splits one batch of painting into horizontal bands when the painter's target allows it.
 * bandsFor() proposes a band count, and paint() checks the target again before it hands the rows
 * to runTasksInParallel(); when the check fails, the callback runs once on the caller's own
 * painter. plainImageTarget() decides for both.
 */
#include "FastPlot/BandPainting.h"

#include "Utility/ParallelTasks.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Bands thinner than this cost more in threads than they save.
constexpr int kMinBandRows = 64;
constexpr int kMaxBands = 8;

} // namespace

QImage* plainImageTarget(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    // A shared image has to be refused: bits() on it would detach a copy, and the bands would then
    // fill other pixels than the painter's.
    if ((image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) ||
        !image->isDetached() || image->devicePixelRatio() != 1.0)
        return nullptr;
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
    if (painter.hasClipping() || painter.deviceTransform().type() != QTransform::TxNone) return nullptr;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0) return nullptr;
    return image;
}

void fillBlendProbe(QImage& probe) {
    std::uint32_t state = 0x2545f491u;
    for (int y = 0; y < probe.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(probe.scanLine(y));
        for (int x = 0; x < probe.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const std::uint32_t r = state >> 8;
            const int kind = static_cast<int>(state >> 28);
            // The top four bits give 0 to 15: 0 makes a clear pixel, 1 and 2 a translucent one
            // with alpha 40 to 239, the other thirteen an opaque one.
            const int alpha = kind == 0 ? 0 : kind < 3 ? 40 + static_cast<int>(r % 200) : 255;
            line[x] = qPremultiply(qRgba(static_cast<int>(r & 0xff), static_cast<int>((r >> 8) & 0xff),
                                         static_cast<int>((r >> 16) & 0xff), alpha));
        }
    }
}

int BandPainting::bandsFor(QPainter& painter) {
    const QImage* image = plainImageTarget(painter);
    if (!image) return 1;
    const int processors = availableProcessors();
    // An image 200 rows high gives 200 / 64 = 3 bands at most; one of 50 rows gives 0, which the
    // clamp raises to 1.
    return std::clamp(std::min(processors, image->height() / kMinBandRows), 1, kMaxBands);
}

void BandPainting::paint(QPainter& painter, int bands, const std::function<void(QPainter&, const QRect&)>& paint) {
    QImage* image = bands > 1 ? plainImageTarget(painter) : nullptr;
    if (!image) {
        // Half the int range on each side keeps the rectangle's width, 2 * kFar + 1, just within
        // int.
        constexpr int kFar = std::numeric_limits<int>::max() / 2;
        paint(painter, QRect(QPoint(-kFar, -kFar), QPoint(kFar, kFar)));
        return;
    }
    // No more bands than rows, so no band is empty.
    bands = std::min(bands, image->height());
    // Each band has an image object of its own over the same pixels: a paint
    // device takes one painter at a time.
    uchar* const pixels = image->bits();
    const int width = image->width();
    const int height = image->height();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const QImage::Format format = image->format();
    // Taken before the threads start: the painter itself is not touched by them.
    const QPainter::RenderHints hints = painter.renderHints();
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    const QBrush background = painter.background();
    const Qt::BGMode backgroundMode = painter.backgroundMode();
    runTasksInParallel(bands, [&](int band) {
        // This constructor wraps the buffer without copying or owning it, so the image has to
        // outlive the views.
        QImage view(pixels, width, height, bytesPerLine, format);
        QPainter bandPainter(&view);
        bandPainter.setRenderHints(hints);
        bandPainter.setPen(pen);
        bandPainter.setBrush(brush);
        bandPainter.setBackground(background);
        bandPainter.setBackgroundMode(backgroundMode);
        // Each bottom is the next band's top, so rows are neither missed nor painted twice: 1000
        // rows in 3 bands split at 333 and 666.
        const int top = height * band / bands;
        const int bottom = height * (band + 1) / bands;
        const QRect rows(0, top, width, bottom - top);
        bandPainter.setClipRect(rows);
        paint(bandPainter, rows);
    });
}
