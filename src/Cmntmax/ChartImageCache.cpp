/*
 * Keeps one drawn picture together with the inputs it was drawn from, so that a caller can skip
 * drawing while they stay equal: getImage hands out the picture, the caller draws into it and
 * calls markValid, and blitTo copies it to a painter.
 */
#include "Cmntmax/ChartImageCache.h"

#include <QPainter>

QImage* ChartImageCache::getImage(const std::shared_ptr<const cmap::Palette>& wantedPalette,
                                  const cmap::ScreenRect& wantedRect, const cmap::ViewState& wantedState,
                                  bool& current) {
    current = false;
    const int width = wantedRect.x2 - wantedRect.x1;
    const int height = wantedRect.y2 - wantedRect.y1;
    if (width <= 0 || height <= 0) {
        release();
        return nullptr;
    }
    if (valid && !image.isNull() && wantedPalette == palette && wantedRect == rect && wantedState == state) {
        current = true;
        return &image;
    }
    if (image.width() != width || image.height() != height) image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // Stays false until the caller has drawn and called markValid, so a drawing broken off halfway
    // is not taken for a current one. The pixels are not cleared here.
    valid = false;
    rect = wantedRect;
    palette = wantedPalette;
    state = wantedState;
    if (image.isNull()) {
        release();
        return nullptr;
    }
    return &image;
}

void ChartImageCache::blitTo(QPainter& target, int originX, int originY) const {
    if (image.isNull()) return;
    const QPainter::CompositionMode mode = target.compositionMode();
    target.setCompositionMode(QPainter::CompositionMode_Source);
    // The rectangle counts y upward, so its top edge is y2: with y2 = 300 and originY = 300 the
    // picture starts at row 0.
    target.drawImage(QPoint(originX + rect.x1, originY - rect.y2), image);
    target.setCompositionMode(mode);
}

void ChartImageCache::release() {
    image = QImage();
    palette.reset();
    valid = false;
}
