/*
 * Draws a triangulated surface with OpenGL straight into the memory of a bitmap, which can then be
 * painted without any OpenGL. setupProjection has to run first: it creates the bitmap, has initGL
 * build a context over its bits and sets the projection. render then shifts the mesh points to
 * picture coordinates, has the derived class colour them by height, and draws them as one indexed
 * array. The context holds the address of the bitmap's bits, so each new bitmap is followed by a
 * new context.
 */
#include "OGLObject/OffscreenSurfaceRender.h"

#include "OGLObject/GL.h"
#include "OGLObject/GLMaterial.h"
#include "OGLObject/OffscreenGLContext.h"
#include "TriangleAPI/TriangleAPI.h"

OffscreenSurfaceRender::OffscreenSurfaceRender() = default;

OffscreenSurfaceRender::~OffscreenSurfaceRender() {
    // The context draws into the section's memory, so it goes before that memory is released.
    renderContext.reset();
    section.release();
}

bool OffscreenSurfaceRender::initGL() {
    renderContext.reset();
    if (section.bits() == nullptr) return false;
    renderContext = std::make_unique<OffscreenGLContext>(section.bits(), section.getStride(),
                                                         static_cast<int>(section.getHeight()));
    if (!renderContext->isValid()) {
        renderContext.reset();
        return false;
    }
    const GLContextScope current(*renderContext);
    if (!current) return true;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    GLMaterial material;
    material.diffuse = {0.1f, 0.5f, 0.8f, 1.0f};
    material.shininess = 100.0f;
    material.apply();
    initLighting();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

void OffscreenSurfaceRender::setupProjection(int width, int height, double nearPlane, double farPlane) {
    // Negative sizes must stop here as well, since the casts below would turn them into huge
    // unsigned values.
    if (width <= 0 || height <= 0) return;
    const auto w = static_cast<unsigned>(width);
    const auto h = static_cast<unsigned>(height);
    // A failed first set-up leaves initialized false, so the next call tries again. In the later
    // branches it stays true even if no context could be made, which is why renderContext is
    // tested separately.
    if (!initialized) {
        section.create(w, h, 24);
        initialized = initGL();
    } else if (section.bits() == nullptr) {
        section.create(w, h, 24);
        initGL();
    } else if (section.getWidth() != w || section.getHeight() != h) {
        section.create(w, h, 24);
        initGL();
    }
    if (!renderContext) return;
    const GLContextScope current(*renderContext);
    if (!current) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so render has to move the centred
    // mesh by half the size.
    glOrtho(0.0, width, 0.0, height, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    // Until the first render the picture is empty: black, with no surface.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

int OffscreenSurfaceRender::render(TriangleAPI* triangulation) {
    if (!initialized || section.bits() == nullptr || !renderContext) return 0;
    const GLContextScope current(*renderContext);
    if (!current) return 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    if (triangulation != nullptr && drawsCorners()) {
        // The shift drops an odd half: in a picture 801 wide, x = 0 lands at column 400.
        const float halfWidth = static_cast<float>(section.getWidth() >> 1);
        const float halfHeight = static_cast<float>(section.getHeight() >> 1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        const TriangleMesh& mesh = triangulation->getTriangleMesh();
        const std::vector<float>& points = mesh.getPoints();
        const std::vector<int>& triangles = mesh.getTriangles();
        // Every corner of a point has the point's place, normal and colour:
        // one array entry per point serves all its triangles.
        std::vector<float> vertices(points.size());
        std::vector<std::uint8_t> colours(points.size());
        // Testing k + 2 skips an incomplete last point: with 7 floats only k = 0 and k = 3 are
        // handled.
        for (std::size_t k = 0; k + 2 < points.size(); k += 3) {
            vertices[k] = points[k] + halfWidth;
            vertices[k + 1] = points[k + 1] + halfHeight;
            vertices[k + 2] = points[k + 2];
            cornerColor(points[k + 2], &colours[k]);
        }
        if (!triangles.empty()) {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, vertices.data());
            // OpenGL reads the normals with the same indices as the vertices, so the mesh must
            // hold three floats of normal for each point used.
            glNormalPointer(GL_FLOAT, 0, mesh.getNormals().data());
            glColorPointer(3, GL_UNSIGNED_BYTE, 0, colours.data());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), GL_UNSIGNED_INT, triangles.data());
            // The arrays are switched off before the local vectors they point to are destroyed.
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
    }
    // The picture is read without the context: let the drawing reach it.
    glFinish();
    glPopMatrix();
    return 1;
}

void OffscreenSurfaceRender::drawToWindow(QPainter& painter) const { section.draw(painter, 0, 0); }
