// The scene objects drawn into an in-memory context and looked at from above or
// from the side, unlit, so that their plain colours show.
#include "GLTestSupport.h"
#include "OGLObject/OGLShapes.h"
#include "OGLObject/OGLTriangleMesh.h"

#include <QPainter>

using namespace ogltest;

namespace {

class OGLSceneObjectsTest : public GLTest {
protected:
    QuadricHost host;
    const QColor white{255, 255, 255};
};

TEST_F(OGLSceneObjectsTest, BoxIsTwoRectanglesWithoutUprightEdges) {
    OGLBox box;
    box.setColor({0, 0, 255, 255});
    // Edges through pixel centres.
    box.setBounds(-39.5f, 39.5f, -19.5f, 19.5f, -9.5f, 9.5f);
    box.render();
    EXPECT_EQ(pixelAt(-39.5f, 0), QColor(0, 0, 255)) << "left edge from above";
    EXPECT_EQ(pixelAt(0, 19.5f), QColor(0, 0, 255)) << "far edge from above";
    EXPECT_EQ(pixelAt(0, 0), white);

    lookFromTheSide();
    box.render();
    // From the side the two rectangles are the lines z = 9.5 and z = -9.5.
    EXPECT_EQ(pixelAt(0, 9.5f), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(0, -9.5f), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(-39.5f, 0), white) << "no upright edge";
    EXPECT_EQ(pixelAt(39.5f, 0), white) << "no upright edge";
}

TEST_F(OGLSceneObjectsTest, ConeWidensFromItsApexToItsRim) {
    OGLCylinder cone;
    cone.setHost(&host);
    cone.setColor(0, 63, 255, 255);
    cone.setPosition(0, 0, -30);
    cone.setBaseRadius(0);
    cone.setTopRadius(40);
    cone.setHeight(30);
    lookFromTheSide();
    cone.render();
    EXPECT_EQ(pixelAt(0, -28), QColor(0, 63, 255)) << "near the apex, on the axis";
    EXPECT_EQ(pixelAt(30, -28), white) << "near the apex, off the axis";
    EXPECT_EQ(pixelAt(30, -2), QColor(0, 63, 255)) << "near the rim";
    EXPECT_EQ(pixelAt(0, 5), white) << "nothing above the rim";
}

TEST_F(OGLSceneObjectsTest, ObjectsWithoutAHostDrawNothing) {
    OGLCylinder cylinder;
    cylinder.setHeight(30);
    OGLSphere sphere;
    sphere.setRadius(30);
    cylinder.render();
    sphere.render();
    EXPECT_EQ(context.toImage().pixelColor(W / 2, H / 2), white);
}

TEST_F(OGLSceneObjectsTest, InsideSphereShowsItsTextureAroundItsCentre) {
    // The sky dome as the 3D view has it, seen from its centre towards the
    // horizon (away from the poles and the seam, where the clamped texture
    // fades into its border).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(W) / H, 1.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-80.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    QImage sky(64, 64, QImage::Format_RGB888);
    sky.fill(QColor(0, 128, 255));
    OGLSphere dome;
    dome.setHost(&host);
    dome.setRadius(2333.3333f);
    dome.setInside(true);
    dome.setTexture(&sky);
    dome.setTextured(true);
    dome.render();
    const QImage image = context.toImage();
    for (const QPoint p : {QPoint(W / 2, H / 2), QPoint(W / 4, H / 4), QPoint(W * 3 / 4, H * 3 / 4)})
        EXPECT_TRUE(near(image.pixelColor(p), QColor(0, 127, 254), 3)) << image.pixelColor(p).name().toStdString();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "the texture is unbound after drawing";
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CCW);

    dome.setTextured(false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    dome.render();
    EXPECT_EQ(context.toImage().pixelColor(W / 2, H / 2), white) << "untextured it has its plain colour";
}

// A rectangle of the surface, x -hx..hx, y -hy..hy, sloping from z = -5 at
// x = -50 to z = -35 at x = 50. The whole chart window is 50 x 40.
std::unique_ptr<Delaunay> slopedSquare(float hx = 50, float hy = 40) {
    const auto z = [](float x) { return -20.0f - 0.3f * x; };
    return triangulation({{-hx, -hy, z(-hx)}, {hx, -hy, z(hx)}, {hx, hy, z(hx)}, {-hx, hy, z(-hx)}});
}

TEST_F(OGLSceneObjectsTest, SurfaceWithoutPictureHasItsSurfaceColour) {
    auto d = slopedSquare();
    OGLTriangleMesh mesh;
    mesh.setTriangulationData(d->getTriangulationData());
    mesh.setSurfaceColor(RGB(31, 127, 63));
    mesh.render();
    // Colour bytes become byte / 256 in OpenGL and so come back one lower.
    EXPECT_TRUE(near(pixelAt(-25, 10), QColor(31, 127, 63), 1));
    EXPECT_TRUE(near(pixelAt(30, -30), QColor(31, 127, 63), 1));
}

TEST_F(OGLSceneObjectsTest, DrapedChartPixelIsWhereTheMeshMapsIt) {
    // The chart picture in four quarters; the texture rectangle is the chart
    // window's client rectangle, so each chart pixel lands on the surface
    // point drawn at that pixel.
    QImage chart(W, H, QImage::Format_RGB32);
    {
        QPainter painter(&chart);
        painter.fillRect(0, 0, W / 2, H / 2, QColor(255, 0, 0));
        painter.fillRect(W / 2, 0, W / 2, H / 2, QColor(0, 255, 0));
        painter.fillRect(0, H / 2, W / 2, H / 2, QColor(0, 0, 255));
        painter.fillRect(W / 2, H / 2, W / 2, H / 2, QColor(255, 255, 0));
    }
    auto d = slopedSquare();
    OGLTriangleMesh mesh;
    mesh.setTriangulationData(d->getTriangulationData());
    mesh.setShowMapOverlay(true);
    mesh.setMapTexture(&chart, RECT{0, 0, W, H});
    mesh.render();
    const QImage drawn = context.toImage();
    const struct {
        int x, y;
    } pixels[] = {{10, 10}, {80, 15}, {20, 70}, {90, 60}, {45, 35}, {55, 45}};
    for (const auto& p : pixels)
        EXPECT_TRUE(near(drawn.pixelColor(p.x, p.y), chart.pixelColor(p.x, p.y), 3))
            << p.x << "," << p.y << ": " << drawn.pixelColor(p.x, p.y).name().toStdString();

    // A later picture of another size refills the same texture.
    const OGLTexture* texture = mesh.getMapTexture();
    QImage plain(37, 11, QImage::Format_ARGB32);
    plain.fill(QColor(10, 20, 30));
    mesh.setMapTexture(&plain, RECT{0, 0, W, H});
    EXPECT_EQ(mesh.getMapTexture(), texture);
    EXPECT_EQ(texture->getWidth(), 1024);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesh.render();
    EXPECT_TRUE(near(pixelAt(0, 0), QColor(10, 20, 30), 1));
}

TEST_F(OGLSceneObjectsTest, TexturePixelsAreBottomUpWithAlpha127) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));
    picture.setPixelColor(1, 0, QColor(0, 255, 0));
    picture.setPixelColor(0, 1, QColor(0, 0, 255));
    picture.setPixelColor(1, 1, QColor(9, 9, 9));
    OGLTexture2D texture("t", 2, 2, &picture);
    const std::vector<std::uint8_t> expected = {0, 0, 255, 127, 9, 9, 9, 127, 255, 0, 0, 127, 0, 255, 0, 127};
    EXPECT_EQ(texture.getPixels(), expected);
    EXPECT_TRUE(texture.activate());
    texture.copyBitmapPixels(nullptr);
    EXPECT_FALSE(texture.activate());
    for (std::size_t i = 0; i < 16; i += 4) EXPECT_EQ(texture.getPixels()[i + 3], 127);
}

TEST_F(OGLSceneObjectsTest, WallsHangFromTheRimToTheLowestHeight) {
    auto d = slopedSquare();
    OGLTriangleMesh mesh;
    mesh.setTriangulationData(d->getTriangulationData());
    lookFromTheSide();
    mesh.render();
    // Seen from the front (y = -40 is the nearest rim), the wall runs from the
    // sloping rim (z = -8 at x = -40, -32 at x = 40) down to z = -35.
    EXPECT_TRUE(near(pixelAt(-40, -20), QColor(63, 63, 63), 0)) << "below the rim at the left";
    EXPECT_TRUE(near(pixelAt(40, -34), QColor(63, 63, 63), 0)) << "just above the lowest height";
    EXPECT_EQ(pixelAt(-40, -3), white) << "above the rim";
    EXPECT_EQ(pixelAt(0, -37), white) << "below the lowest height";
}

TEST_F(OGLSceneObjectsTest, MeshWithoutTrianglesDrawsNeitherWallsNorSurface) {
    auto line = triangulation({{-40, 0, -10}, {0, 0, -20}, {40, 0, -30}});
    OGLTriangleMesh mesh;
    mesh.setTriangulationData(line->getTriangulationData());
    mesh.setShowMesh(true);
    mesh.render();
    lookFromTheSide();
    mesh.render();
    const QImage image = context.toImage();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(image.pixelColor(x, y), white) << x << "," << y;
}

TEST_F(OGLSceneObjectsTest, WireFrameLiesOnTheSurfaceInTheMeshColour) {
    auto d = slopedSquare(40, 30);
    OGLTriangleMesh mesh;
    mesh.setTriangulationData(d->getTriangulationData());
    mesh.render();
    const QColor surface = pixelAt(-25, 15);
    mesh.setShowMesh(true);
    EXPECT_EQ(mesh.getDisplayListId(), 0u) << "the setter dropped the list";
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesh.render();
    const QImage image = context.toImage();
    // The outline is part of the wire frame: its edge y = 30 (row 10) is red.
    bool red = false;
    for (int row = 8; row <= 11; ++row) red = red || near(image.pixelColor(W / 2, row), QColor(199, 0, 0), 1);
    EXPECT_TRUE(red);
    EXPECT_EQ(pixelAt(-25, 15), surface) << "inside a triangle the surface shows";
}

} // namespace
