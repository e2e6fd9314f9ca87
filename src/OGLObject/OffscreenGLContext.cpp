#include "OGLObject/OffscreenGLContext.h"

#include <GL/osmesa.h>

#include <algorithm>

struct OffscreenGLContext::Context {
    OSMesaContext handle;
};

OffscreenGLContext::OffscreenGLContext(int width, int height)
    : w(width > 0 ? width : 1), h(height > 0 ? height : 1),
      buffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, 0) {
    OSMesaContext handle = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    if (handle != nullptr) context = new Context{handle};
}

OffscreenGLContext::~OffscreenGLContext() {
    if (context != nullptr) OSMesaDestroyContext(context->handle);
    delete context;
}

bool OffscreenGLContext::makeCurrent() {
    if (context == nullptr) return false;
    return OSMesaMakeCurrent(context->handle, buffer.data(), GL_UNSIGNED_BYTE, w, h) == GL_TRUE;
}

QImage OffscreenGLContext::toImage() const {
    if (context != nullptr) glFinish();
    // OSMesa's rows run bottom-up.
    QImage image(w, h, QImage::Format_RGBA8888);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4u;
    for (int y = 0; y < h; ++y)
        std::copy_n(buffer.data() + static_cast<std::size_t>(h - 1 - y) * rowBytes, rowBytes, image.scanLine(y));
    return image;
}
