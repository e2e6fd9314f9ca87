#include "OGLObject/OffscreenSurfaceRender.h"

#include "OGLObject/OffscreenGLContext.h"
#include "TriangleAPI/TriangleAPI.h"

#include <GL/gl.h>

OffscreenSurfaceRender::OffscreenSurfaceRender() = default;

OffscreenSurfaceRender::~OffscreenSurfaceRender() {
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
    const GLfloat ambient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat diffuse[] = {0.1f, 0.5f, 0.8f, 1.0f};
    const GLfloat specular[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat emission[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 100.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    initLighting();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

void OffscreenSurfaceRender::setupProjection(int width, int height, double nearPlane, double farPlane) {
    if (width <= 0 || height <= 0) return;
    const auto w = static_cast<unsigned>(width);
    const auto h = static_cast<unsigned>(height);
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
        const float halfWidth = static_cast<float>(section.getWidth() >> 1);
        const float halfHeight = static_cast<float>(section.getHeight() >> 1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        const TriangleMesh& mesh = triangulation->getTriangleMesh();
        const std::vector<float>& points = mesh.getPoints();
        const std::vector<float>& normals = mesh.getNormals();
        glBegin(GL_TRIANGLES);
        for (const int i : mesh.getTriangles()) {
            const std::size_t k = static_cast<std::size_t>(i) * 3;
            glNormal3fv(&normals[k]);
            setCornerColor(points[k + 2]);
            glVertex3f(points[k] + halfWidth, points[k + 1] + halfHeight, points[k + 2]);
        }
        glEnd();
    }
    // The picture is read without the context: let the drawing reach it.
    glFinish();
    glPopMatrix();
    return 1;
}

void OffscreenSurfaceRender::drawToWindow(QPainter& painter) const { section.draw(painter, 0, 0); }
