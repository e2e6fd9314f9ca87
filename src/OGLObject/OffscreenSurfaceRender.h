#pragma once
// What the chart window's two off-screen pictures of the depth surface share:
// a picture of the chart window's client size (DIBSection), an OpenGL context
// drawing into it, and the orthographic set-up that puts a surface point
// (x, y, z) at picture column x + width / 2, row y + height / 2 (y up) and at
// eye z = z. Each operation makes the context current and releases it.
#include "OGLObject/DIBSection.h"

#include <cstdint>
#include <memory>

class OffscreenGLContext;
class QPainter;
class TriangleAPI;

class OffscreenSurfaceRender {
public:
    OffscreenSurfaceRender();
    virtual ~OffscreenSurfaceRender();
    OffscreenSurfaceRender(const OffscreenSurfaceRender&) = delete;
    OffscreenSurfaceRender& operator=(const OffscreenSurfaceRender&) = delete;

    // Clears the picture and draws the triangulation into it (none: only the
    // clearing). 0 when the render is not set up or its context cannot be made
    // current.
    virtual int render(TriangleAPI* triangulation);
    // The picture at (0, 0) of the painter's device.
    virtual void drawToWindow(QPainter& painter) const;

    bool isInitialized() const { return initialized; }
    const DIBSection& getSection() const { return section; }

protected:
    // The common part of setup: the picture and the context for the size,
    // then, with the context current, the viewport and an orthographic
    // projection over the picture with the eye-z range near..far. Width or
    // height 0 changes nothing.
    void setupProjection(int width, int height, double nearPlane, double farPlane);
    // The state of a new context; false when no context could be made.
    bool initGL();
    // Lighting of the shaded picture (the depth picture is unlit).
    virtual void initLighting() {}
    // The colour (red, green, blue) of a corner of height z.
    virtual void cornerColor(float z, std::uint8_t* rgb) const = 0;
    // False to clear the picture without drawing the triangulation.
    virtual bool drawsCorners() const { return true; }

    std::unique_ptr<OffscreenGLContext> renderContext;
    bool initialized = false;
    DIBSection section;
};
