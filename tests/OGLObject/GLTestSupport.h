#pragma once
// A current in-memory OpenGL context per test, a host with the two quadrics,
// triangulations of given points, and fresh kernel settings for every test.
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/GL.h"
#include "OGLObject/OGLLightManager.h"
#include "OGLObject/OGLObject.h"
#include "OGLObject/OffscreenGLContext.h"
#include "TriangleAPI/TriangleAPI.h"
#include "support/FreshState.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ogltest {

inline const bool freshState = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    OGLLightManager::destroyInstance();
});

class QuadricHost : public OGLHost {
public:
    QuadricHost() : inside(gluNewQuadric()), outside(gluNewQuadric()) {
        gluQuadricNormals(inside, GLU_SMOOTH);
        gluQuadricOrientation(inside, GLU_INSIDE);
        gluQuadricNormals(outside, GLU_SMOOTH);
    }
    ~QuadricHost() override {
        gluDeleteQuadric(inside);
        gluDeleteQuadric(outside);
    }
    GLUquadric* getInsideQuadric() const override { return inside; }
    GLUquadric* getOutsideQuadric() const override { return outside; }

private:
    GLUquadric* inside;
    GLUquadric* outside;
};

// A context current for the test's length, cleared to white, unlit, looking
// down at x -w/2..w/2, y -h/2..h/2 (one unit a pixel), z -1000..1000.
class GLTest : public ::testing::Test {
protected:
    static constexpr int W = 100;
    static constexpr int H = 80;

    void SetUp() override {
        ASSERT_TRUE(context.isValid());
        ASSERT_TRUE(current);
        lookDown();
    }
    void lookDown() {
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-W / 2.0, W / 2.0, -H / 2.0, H / 2.0, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Looking along +y: x to the right, z up.
    void lookFromTheSide() {
        lookDown();
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    }
    // The picture pixel of scene point (x, y) seen from above.
    QColor pixelAt(float x, float y) {
        const QImage image = context.toImage();
        return image.pixelColor(static_cast<int>(x + W / 2.0f), static_cast<int>(H / 2.0f - y));
    }

    OffscreenGLContext context{W, H};
    GLContextScope current{context};
};

inline std::unique_ptr<Delaunay> triangulation(const std::vector<Point3D>& points) {
    auto d = std::make_unique<Delaunay>();
    d->setInputPoints(points);
    return d;
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace ogltest
