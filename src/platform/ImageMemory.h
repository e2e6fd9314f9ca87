#pragma once
// Pixel memory that an image keeps across its sizes. A window that changes
// size draws at once into several images of its size; memory new to the
// process costs the kernel a fault for each page first written, which on a
// virtual machine adds tens of milliseconds for each window-sized image while
// the navigator waits. Memory kept from the sizes before is written without
// faults. It is reserved for the primary screen's size at least, so that a
// window growing within the screen keeps it too; pages never written take no
// memory.
#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

namespace zelvo::platform {

class ImageMemory {
public:
    // Gives `image` this size and format, its pixels undefined (the caller
    // fills them). The image lies on the memory kept from before when that is
    // large enough and no other image shares it (a copy made elsewhere keeps
    // the memory alive and unchanged), else on new memory. An empty size or
    // an invalid format leaves `image` null.
    void reshape(QImage& image, QSize size, QImage::Format format);

private:
    std::shared_ptr<uchar[]> memory;
    std::size_t capacity = 0;
};

} // namespace zelvo::platform
