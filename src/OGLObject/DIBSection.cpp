/*
 * Keeps an RGBA buffer stored bottom row first and reads it back with y counted from the top.
 * After create has sized and blacked it, a renderer fills it through bits(), and draw paints what
 * toImage copies out.
 */
#include "OGLObject/DIBSection.h"

#include <QPainter>

void DIBSection::create(unsigned w, unsigned h, int bits) {
    release();
    width = w;
    height = h;
    bitCount = bits;
    // Rounds the width up to a multiple of 4: 5 gives 71 >> 3 = 8, while 4 gives 63 >> 3 = 7,
    // masked to 4. The 64-bit product keeps large widths from wrapping.
    stride = static_cast<int>(((static_cast<unsigned long long>(w) * 8u + 31u) >> 3) & ~3ull);
    const std::size_t bytes = static_cast<std::size_t>(stride) * h * 4u;
    pixels.assign(bytes, 0);
}

void DIBSection::release() {
    pixels.clear();
    pixels.shrink_to_fit();
    width = 0;
    height = 0;
    stride = 0;
    bitCount = 0;
}

bool DIBSection::getPixel(unsigned x, unsigned y, std::array<std::uint8_t, 4>& pixel) const {
    if (x >= width || y >= height || pixels.empty()) return false;
    // With height 3 and stride 8, pixel (1, 0) lies at (2 * 8 + 1) * 4 = 68.
    const std::size_t offset = (static_cast<std::size_t>(height - y - 1) * static_cast<std::size_t>(stride) + x) * 4u;
    pixel = {pixels[offset], pixels[offset + 1], pixels[offset + 2], 0};
    return true;
}

QImage DIBSection::toImage() const {
    if (pixels.empty() || width == 0 || height == 0) return QImage();
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (unsigned y = 0; y < height; ++y) {
        // Stepping by stride, not width, skips the padding pixels.
        const std::uint8_t* in = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride * 4u;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < width; ++x, in += 4) out[x] = qRgb(in[0], in[1], in[2]);
    }
    return image;
}

void DIBSection::draw(QPainter& painter, int sourceX, int sourceY) const {
    const QImage picture = toImage();
    if (picture.isNull()) return;
    painter.drawImage(QPoint(0, 0), picture, QRect(sourceX, sourceY, picture.width(), picture.height()));
}
