#pragma once
// An OpenGL context that renders into memory (OSMesa): the 3D view's drawing
// surface, the off-screen depth renders of the chart window, and what tests
// draw 3D objects into. The picture is RGBA, one byte a channel, bottom row
// first, with a 24-bit depth buffer beside it.
//
// A context is current only for the length of one operation: GLContextScope
// makes it current and, at its end, gives the thread back the context that was
// current before (or none), because several contexts share the GUI thread.
#include <QImage>

#include <cstdint>
#include <vector>

class OffscreenGLContext {
public:
    // A context with a picture of its own of that size (at least 1 x 1).
    OffscreenGLContext(int width, int height);
    // A context that draws into the caller's buffer of width x height RGBA
    // pixels (bottom row first); the buffer must outlive the context.
    OffscreenGLContext(std::uint8_t* externalBuffer, int width, int height);
    ~OffscreenGLContext();
    OffscreenGLContext(const OffscreenGLContext&) = delete;
    OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

    bool isValid() const { return context != nullptr; }
    // While set, new contexts cannot be made (isValid false): what a machine
    // without OpenGL gives. For tests of that road.
    static void refuseNewContexts(bool refuse);
    // Prefer GLContextScope, which releases the context again.
    bool makeCurrent();
    // Leaves the thread without a current context.
    static void doneCurrent();
    bool isCurrent() const;
    // The context made current by this class on this thread, or null.
    static OffscreenGLContext* current();
    // A number no other context of this process has had; display lists and
    // textures remember the context they belong to by it.
    std::uint64_t serial() const { return serialNumber; }
    // The serial of the current context of this class, 0 when there is none.
    static std::uint64_t currentSerial();

    // A picture of its own of the new size, cleared; display lists and textures
    // stay. The viewport is the caller's to set.
    void resize(int width, int height);
    int width() const { return w; }
    int height() const { return h; }
    // The picture drawn so far, top row first (after glFinish when current).
    QImage toImage() const;
    // The RGBA bytes of the picture, bottom row first.
    const std::uint8_t* bits() const { return pixels; }
    // The window depth (0 near .. 1 far) at (x, y from the top); needs the
    // context current. 1 outside the picture.
    double readDepth(int x, int y) const;

private:
    struct Context;
    int w;
    int h;
    std::vector<std::uint8_t> ownBuffer;
    std::uint8_t* pixels;
    Context* context = nullptr;
    std::uint64_t serialNumber;
};

// True when this thread has any current OpenGL context.
bool hasCurrentGLContext();

// Makes the context current for the scope's length; afterwards the context
// that was current before (of this class) is current again, else none.
class GLContextScope {
public:
    explicit GLContextScope(OffscreenGLContext& context);
    ~GLContextScope();
    GLContextScope(const GLContextScope&) = delete;
    GLContextScope& operator=(const GLContextScope&) = delete;

    // False when the context could not be made current: draw nothing.
    explicit operator bool() const { return ok; }

private:
    OffscreenGLContext* previous;
    bool ok;
};
