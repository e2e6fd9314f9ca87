/*
 * Wraps OSMesa contexts and tracks which one is current on each thread. makeCurrent() and
 * doneCurrent() keep currentContext in step with OSMesa, and currentSerial() turns it into the
 * number by which lists and textures recognise their context. GLContextScope builds on these to
 * nest contexts.
 */
#include "OGLObject/OffscreenGLContext.h"

#include "OGLObject/GL.h"

#include <algorithm>
#include <atomic>

namespace {

thread_local OffscreenGLContext* currentContext = nullptr;
// Incremented before use, so the first context gets 1 and 0 can mean "none".
std::atomic<std::uint64_t> lastSerial{0};
std::atomic<bool> refusing{false};

// Null, as on a machine without OpenGL, when the libraries cannot be opened.
OSMesaContext createHandle() {
    if (refusing || !openGLAvailable()) return nullptr;
    // 24 depth bits, 8 stencil bits, no accumulation buffer. The null share list means that lists
    // and textures are not shared between contexts.
    return OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
}

int atLeastOne(int value) { return value > 0 ? value : 1; }

} // namespace

struct OffscreenGLContext::Context {
    OSMesaContext handle;
};

OffscreenGLContext::OffscreenGLContext(int width, int height)
    : w(atLeastOne(width)), h(atLeastOne(height)),
      ownBuffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, 0), pixels(ownBuffer.data()),
      serialNumber(++lastSerial) {
    OSMesaContext handle = createHandle();
    if (handle != nullptr) context = new Context{handle};
}

OffscreenGLContext::OffscreenGLContext(std::uint8_t* externalBuffer, int width, int height)
    : w(atLeastOne(width)), h(atLeastOne(height)), pixels(externalBuffer), serialNumber(++lastSerial) {
    // Without a buffer there is nothing to draw into, so the object stays invalid.
    if (pixels == nullptr) return;
    OSMesaContext handle = createHandle();
    if (handle != nullptr) context = new Context{handle};
}

OffscreenGLContext::~OffscreenGLContext() {
    // Released first, or currentContext would point to a destroyed object.
    if (currentContext == this) doneCurrent();
    if (context != nullptr) OSMesaDestroyContext(context->handle);
    delete context;
}

void OffscreenGLContext::refuseNewContexts(bool refuse) { refusing = refuse; }

bool OffscreenGLContext::makeCurrent() {
    if (context == nullptr) return false;
    // A failed switch clears currentContext, so currentSerial() gives 0. An invalid context
    // returns earlier and leaves the current one in place.
    const bool made = OSMesaMakeCurrent(context->handle, pixels, GL_UNSIGNED_BYTE, w, h) == GL_TRUE;
    currentContext = made ? this : nullptr;
    return made;
}

void OffscreenGLContext::doneCurrent() {
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    currentContext = nullptr;
}

bool OffscreenGLContext::isCurrent() const {
    // OSMesa is asked as well, since a direct OSMesa call could have changed the context behind
    // currentContext.
    return context != nullptr && currentContext == this && OSMesaGetCurrentContext() == context->handle;
}

OffscreenGLContext* OffscreenGLContext::current() { return currentContext; }

std::uint64_t OffscreenGLContext::currentSerial() {
    return currentContext != nullptr && currentContext->isCurrent() ? currentContext->serialNumber : 0;
}

void OffscreenGLContext::resize(int width, int height) {
    const bool wasCurrent = isCurrent();
    w = atLeastOne(width);
    h = atLeastOne(height);
    // May free the old memory. A context on a caller's buffer also moves to its own buffer here.
    ownBuffer.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, 0);
    pixels = ownBuffer.data();
    // The context still points at the old buffer: point it at the new one.
    if (wasCurrent) makeCurrent();
}

QImage OffscreenGLContext::toImage() const {
    // Pending drawing must reach the buffer before it is copied.
    if (isCurrent()) glFinish();
    QImage image(w, h, QImage::Format_RGBA8888);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4u;
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels + static_cast<std::size_t>(h - 1 - y) * rowBytes, rowBytes, image.scanLine(y));
    return image;
}

double OffscreenGLContext::readDepth(int x, int y) const {
    if (!isCurrent() || x < 0 || y < 0 || x >= w || y >= h) return 1.0;
    // A float holds the 24 stored bits; the cleared depth reads as 1 exactly.
    GLfloat value = 1.0f;
    // OpenGL counts rows from the bottom: with h = 600, y = 0 reads row 599.
    glReadPixels(x, h - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &value);
    return value;
}

bool hasCurrentGLContext() { return OSMesaGetCurrentContext() != nullptr; }

// previous is declared before ok, so it is read before makeCurrent() changes it.
GLContextScope::GLContextScope(OffscreenGLContext& context)
    : previous(OffscreenGLContext::current()), ok(context.makeCurrent()) {}

GLContextScope::~GLContextScope() {
    // The previous context must still exist here, so it has to outlive the scope.
    if (previous != nullptr && previous->makeCurrent()) return;
    OffscreenGLContext::doneCurrent();
}
