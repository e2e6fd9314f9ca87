#include "FastPlot/BandPainting.h"

#include "Utility/ParallelTasks.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Bands thinner than this cost more in threads than they save.
constexpr int kMinBandRows = 64;
constexpr int kMaxBands = 8;

} // namespace

QImage* plainImageTarget(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if ((image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) ||
        !image->isDetached() || image->devicePixelRatio() != 1.0)
        return nullptr;
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
    if (painter.hasClipping() || painter.deviceTransform().type() != QTransform::TxNone) return nullptr;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0) return nullptr;
    return image;
}

int BandPainting::bandsFor(QPainter& painter) {
    const QImage* image = plainImageTarget(painter);
    if (!image) return 1;
    const int processors = availableProcessors();
    return std::clamp(std::min(processors, image->height() / kMinBandRows), 1, kMaxBands);
}

namespace {

// What each band's painter is made of: the pixels of the image and the state
// of the painter it stands in for, taken on the painter's thread before the
// bands start (the painter itself is not touched by them).
class BandSetup {
public:
    BandSetup(QPainter& painter, QImage& image, int bands, std::function<void(QPainter&, const QRect&)> paint)
        : m_pixels(image.bits()),
          m_width(image.width()),
          m_height(image.height()),
          m_bytesPerLine(image.bytesPerLine()),
          m_format(image.format()),
          m_bands(bands),
          m_hints(painter.renderHints()),
          m_pen(painter.pen()),
          m_brush(painter.brush()),
          m_background(painter.background()),
          m_backgroundMode(painter.backgroundMode()),
          m_paint(std::move(paint)) {}

    void paintBand(int band) const {
        // Each band has an image object of its own over the same pixels: a
        // paint device takes one painter at a time.
        QImage view(m_pixels, m_width, m_height, m_bytesPerLine, m_format);
        QPainter bandPainter(&view);
        bandPainter.setRenderHints(m_hints);
        bandPainter.setPen(m_pen);
        bandPainter.setBrush(m_brush);
        bandPainter.setBackground(m_background);
        bandPainter.setBackgroundMode(m_backgroundMode);
        const int top = m_height * band / m_bands;
        const int bottom = m_height * (band + 1) / m_bands;
        const QRect rows(0, top, m_width, bottom - top);
        bandPainter.setClipRect(rows);
        m_paint(bandPainter, rows);
    }

private:
    uchar* m_pixels;
    int m_width;
    int m_height;
    qsizetype m_bytesPerLine;
    QImage::Format m_format;
    int m_bands;
    QPainter::RenderHints m_hints;
    QPen m_pen;
    QBrush m_brush;
    QBrush m_background;
    Qt::BGMode m_backgroundMode;
    std::function<void(QPainter&, const QRect&)> m_paint;
};

} // namespace

void BandPainting::paint(QPainter& painter, int bands, const std::function<void(QPainter&, const QRect&)>& paint) {
    start(painter, bands, paint).wait();
}

StartedTasks BandPainting::start(QPainter& painter, int bands, std::function<void(QPainter&, const QRect&)> paint) {
    QImage* image = bands > 1 ? plainImageTarget(painter) : nullptr;
    if (!image) {
        constexpr int kFar = std::numeric_limits<int>::max() / 2;
        paint(painter, QRect(QPoint(-kFar, -kFar), QPoint(kFar, kFar)));
        return {};
    }
    bands = std::min(bands, image->height());
    auto setup = std::make_shared<const BandSetup>(painter, *image, bands, std::move(paint));
    return StartedTasks(bands, [setup](int band) { setup->paintBand(band); });
}
