/*
 * Draws a triangulated surface in three passes: walls, wire frame, filled triangles. Setters store
 * their value and drop the display list; at the next render, prepare() uploads the map picture and
 * draw() issues the passes. The passes share OpenGL state, such as the polygon mode, so each sets
 * the mode it needs. Point, normal and triangle arrays are flat: point i starts at element 3 * i,
 * and its normal at the same place.
 */
#include "OGLObject/GL.h"
#include "OGLObject/OGLTriangleMesh.h"

#include "OGLObject/GLMaterial.h"

void OGLTriangleMesh::setTriangulationData(const TriangulationData& data) {
    triangulationData = data;
    dropDisplayList();
}

void OGLTriangleMesh::setSurfaceColor(COLORREF color) {
    surfaceColor = color;
    dropDisplayList();
}

void OGLTriangleMesh::setShowMapOverlay(bool on) {
    showMapOverlay = on;
    dropDisplayList();
}

void OGLTriangleMesh::setShowMesh(bool on) {
    showMesh = on;
    dropDisplayList();
}

void OGLTriangleMesh::setMapTexture(const QImage* bitmap, const RECT& rect) {
    // The rectangle enters the texture coordinates, and whether the picture is empty decides if a
    // bind is recorded. Both are fixed in a compiled list, so it must go even though the texture
    // object is kept.
    textureRect = rect;
    if (mapTexture)
        mapTexture->copyBitmapPixels(bitmap);
    else
        mapTexture = std::make_unique<OGLTexture2D>("mapTexture", MapTextureSize, MapTextureSize, bitmap);
    dropDisplayList();
}

void OGLTriangleMesh::prepare() {
    if (mapTexture) mapTexture->upload();
}

void OGLTriangleMesh::draw(const ChartView*) {
    const auto w = static_cast<float>(textureRect.right - textureRect.left);
    const auto h = static_cast<float>(textureRect.bottom - textureRect.top);
    // Moves the rectangle's origin to its centre: for (0, 0, 800, 600), w is 800, h is 600, x0 is
    // -400 and y0 is -300.
    const float x0 = static_cast<float>(textureRect.left) - w * 0.5f;
    const float y0 = static_cast<float>(textureRect.top) - h * 0.5f;
    // The map texture has alpha 127, which blending could turn into a see-through surface.
    // Blending is switched on again after the passes.
    glDisable(GL_BLEND);
    drawWalls();
    drawWireFrame();
    drawSurface(x0, y0, w, h);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
}

void OGLTriangleMesh::drawWalls() {
    const TriangleMesh& mesh = triangulationData.getMesh();
    const std::vector<float>& p = mesh.getPoints();
    const std::vector<int>& segments = mesh.getSegments();
    if (p.empty()) return;
    const auto minZ = static_cast<float>(triangulationData.minZ);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    // Segments are pairs of point indices; a leftover single index is skipped. The indices are not
    // checked here, so they must lie within the points.
    for (std::size_t s = 0; s + 1 < segments.size(); s += 2) {
        const float* a = &p[static_cast<std::size_t>(segments[s]) * 3];
        const float* b = &p[static_cast<std::size_t>(segments[s + 1]) * 3];
        // (B - A) x (0, 0, minZ - A.z): horizontal, out of the wall.
        const float dz = minZ - a[2];
        // For A = (0, 0, 5), B = (10, 0, 5) and minZ = -5, dz is -10 and the normal is (0, 100,
        // 0). Swapping the ends of the segment turns it round.
        const float nx = (b[1] - a[1]) * dz;
        const float ny = -(b[0] - a[0]) * dz;
        // Down at A, along the bottom, up at B: GL_QUADS needs the corners in order around the
        // edge.
        const float corners[4][3] = {{a[0], a[1], a[2]}, {a[0], a[1], minZ}, {b[0], b[1], minZ}, {b[0], b[1], b[2]}};
        for (const auto& c : corners) {
            glNormal3f(nx, ny, 0.0f);
            glColor4ub(63, 63, 63, 255);
            glVertex3f(c[0], c[1], c[2]);
        }
    }
    glEnd();
}

void OGLTriangleMesh::drawWireFrame() {
    const TriangleMesh& mesh = triangulationData.getMesh();
    const std::vector<float>& p = mesh.getPoints();
    const std::vector<float>& n = mesh.getNormals();
    const std::vector<int>& t = mesh.getTriangles();
    if (!showMesh || p.empty() || n.empty() || t.empty()) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // Negative offsets pull the lines towards the viewer, so that with depth testing the surface
    // drawn later does not cover them.
    glPolygonOffset(-10.0f, -10.0f);
    glBegin(GL_TRIANGLES);
    for (const int i : t) {
        const std::size_t k = static_cast<std::size_t>(i) * 3;
        glNormal3fv(&n[k]);
        // The default mesh colour has red 200, which gives 200 / 256 = 0.78125.
        glColor4f(colorByteToFloat(GetRValue(meshColor)), colorByteToFloat(GetGValue(meshColor)),
                  colorByteToFloat(GetBValue(meshColor)), 1.0f);
        glVertex3fv(&p[k]);
    }
    glEnd();
    glDisable(GL_POLYGON_OFFSET_LINE);
}

void OGLTriangleMesh::drawSurface(float x0, float y0, float w, float h) {
    const TriangleMesh& mesh = triangulationData.getMesh();
    const std::vector<float>& p = mesh.getPoints();
    const std::vector<float>& n = mesh.getNormals();
    const std::vector<int>& t = mesh.getTriangles();
    if (p.empty() || n.empty() || t.empty()) return;
    // False for an empty texture too, and then the plain surface colour is used.
    const bool textured = showMapOverlay && mapTexture && mapTexture->activate();
    if (textured) mapTexture->bind();
    GLMaterial material;
    material.ambient = {0.0f, 0.05f, 0.0f, 1.0f};
    material.diffuse = {0.4f, 0.5f, 0.04f, 1.0f};
    material.specular = {0.04f, 0.7f, 0.04f, 1.0f};
    material.shininess = 0.078125f;
    material.apply();
    // From here glColor sets the ambient and diffuse material, replacing the values above;
    // specular and shininess stay. The tracked parameters are chosen before tracking is enabled,
    // so that no other ones are overwritten.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // The wire frame pass leaves the mode at GL_LINE.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    const float red = colorByteToFloat(GetRValue(surfaceColor));
    const float green = colorByteToFloat(GetGValue(surfaceColor));
    const float blue = colorByteToFloat(GetBValue(surfaceColor));
    // A texture rectangle of no width or height cannot place the picture.
    const float sw = w != 0.0f ? w : 1.0f;
    const float sh = h != 0.0f ? h : 1.0f;
    glBegin(GL_TRIANGLES);
    for (const int i : t) {
        const std::size_t k = static_cast<std::size_t>(i) * 3;
        glNormal3fv(&n[k]);
        if (textured) {
            // With the 800 x 600 rectangle, point (200, -150) gets (600 / 800, 150 / 600) = (0.75,
            // 0.25). White leaves the picture's colours unchanged when the texture is modulated.
            glTexCoord2f((p[k] - x0) / sw, (p[k + 1] - y0) / sh);
            glColor3f(1.0f, 1.0f, 1.0f);
        } else {
            glColor3f(red, green, blue);
        }
        glVertex3fv(&p[k]);
    }
    glEnd();
    if (textured) mapTexture->unbind();
}
