#include "platform/ImageMemory.h"

#include "platform/ScreenMetrics.h"

#include <algorithm>

namespace zelvo::platform {

namespace {

std::size_t bytesPerLine(int width, int bitsPerPixel) {
    // Lines of 32-bit multiples, as QImage lays them out.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

// Each image on the memory holds a share of it, given up when the last copy
// of that image goes.
void releaseShare(void* share) { delete static_cast<std::shared_ptr<uchar[]>*>(share); }

} // namespace

void ImageMemory::reshape(QImage& image, QSize size, QImage::Format format) {
    // Let go of the old pixels first: held by `image` alone, the memory is free again.
    image = QImage();
    if (size.isEmpty() || format == QImage::Format_Invalid) return;
    const int bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const std::size_t line = bytesPerLine(size.width(), bitsPerPixel);
    const std::size_t needed = line * static_cast<std::size_t>(size.height());
    if (!memory || memory.use_count() > 1 || capacity < needed) {
        const ScreenPixels screen = primaryScreenPixels();
        capacity = std::max(needed, bytesPerLine(std::max(screen.width, 0), bitsPerPixel) *
                                        static_cast<std::size_t>(std::max(screen.height, 0)));
        // Left unwritten: the pages come into memory as the images write them.
        memory = std::make_shared_for_overwrite<uchar[]>(capacity);
    }
    auto share = std::make_unique<std::shared_ptr<uchar[]>>(memory);
    image = QImage(memory.get(), size.width(), size.height(), static_cast<qsizetype>(line), format, releaseShare,
                   share.get());
    // A size the image refuses leaves it null, and the share with us.
    if (!image.isNull()) static_cast<void>(share.release());
}

} // namespace zelvo::platform
