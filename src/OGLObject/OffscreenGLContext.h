#pragma once
// An OpenGL context that renders into memory (OSMesa): the 3D view's drawing
// surface, and what tests draw 3D objects into. While the object lives and after
// makeCurrent(), OpenGL calls of this thread go to its picture.
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class OffscreenGLContext {
public:
    // An RGBA picture of that size with a 24-bit depth buffer; isValid() tells
    // whether the context could be made.
    OffscreenGLContext(int width, int height);
    ~OffscreenGLContext();
    OffscreenGLContext(const OffscreenGLContext&) = delete;
    OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

    bool isValid() const { return context != nullptr; }
    bool makeCurrent();
    int width() const { return w; }
    int height() const { return h; }
    // The picture drawn so far, top row first (after glFinish).
    QImage toImage() const;

private:
    struct Context;
    int w;
    int h;
    std::vector<std::uint8_t> buffer;
    Context* context = nullptr;
};
