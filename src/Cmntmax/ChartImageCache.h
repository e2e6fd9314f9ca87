#pragma once
// The picture of the last NT/MAX drawing with what it was drawn for (palette,
// rectangle, view state). Repainting an unchanged view copies it instead of
// drawing the chart again.
#include "platform/CMapComponents.h"

#include <QImage>

#include <memory>

class QPainter;

class ChartImageCache {
public:
    // The image for the rectangle (about the client centre, y up), the palette
    // and the view state; `current` tells that it still holds that drawing.
    // Null for an empty rectangle.
    // The palette is held, so that a new palette can never take the address of
    // the one the picture was drawn with.
    QImage* getImage(const std::shared_ptr<const cmap::Palette>& palette, const cmap::ScreenRect& rect,
                     const cmap::ViewState& state, bool& current);
    void markValid() { valid = true; }
    void invalidate() { valid = false; }
    bool isValid() const { return valid; }
    // Copies the image into the target, whose point (originX, originY) is the
    // client centre.
    void blitTo(QPainter& target, int originX, int originY) const;
    void release();

private:
    QImage image;
    cmap::ScreenRect rect;
    std::shared_ptr<const cmap::Palette> palette;
    cmap::ViewState state;
    bool valid = false;
};
