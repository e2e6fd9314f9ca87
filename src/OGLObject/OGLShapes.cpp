/*
 * Draws a box frame, a cylinder and a sphere with immediate-mode OpenGL and GLU. The setters store
 * a value and drop the display list, because the old numbers are recorded in it; the next render()
 * then calls draw() again. The sphere also uploads its texture in prepare(), which runs before the
 * list is opened, so that draw() has only to bind it.
 */
#include "OGLObject/OGLShapes.h"

#include "OGLObject/GL.h"

// --- OGLBox ------------------------------------------------------------------------

void OGLBox::setBounds(float x0, float x1, float y0, float y1, float z0, float z1) {
    minX = x0;
    maxX = x1;
    minY = y0;
    maxY = y1;
    minZ = z0;
    maxZ = z1;
    dropDisplayList();
}

void OGLBox::setColor(const RGBAColor& value) {
    color = value;
    dropDisplayList();
}

void OGLBox::draw(const ChartView*) {
    glColor4ub(color.red, color.green, color.blue, color.alpha);
    // GL_LINE_LOOP joins the fourth corner to the first, so four vertices close a rectangle.
    for (const float z : {maxZ, minZ}) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(minX, minY, z);
        glVertex3f(maxX, minY, z);
        glVertex3f(maxX, maxY, z);
        glVertex3f(minX, maxY, z);
        glEnd();
    }
}

// --- OGLCylinder ----------------------------------------------------------------------

void OGLCylinder::setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    color = RGBAColor{red, green, blue, alpha};
    dropDisplayList();
}

void OGLCylinder::setPosition(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    dropDisplayList();
}

void OGLCylinder::setBaseRadius(float radius) {
    baseRadius = radius;
    dropDisplayList();
}

void OGLCylinder::setTopRadius(float radius) {
    topRadius = radius;
    dropDisplayList();
}

void OGLCylinder::setHeight(float value) {
    height = value;
    dropDisplayList();
}

void OGLCylinder::draw(const ChartView*) {
    GLUquadric* quadric = getHost() != nullptr ? getHost()->getOutsideQuadric() : nullptr;
    // Leaving before glPushMatrix keeps the matrix stack balanced.
    if (quadric == nullptr) return;
    glPushMatrix();
    glTranslated(x, y, z);
    glColor4ub(color.red, color.green, color.blue, color.alpha);
    gluCylinder(quadric, baseRadius, topRadius, height, slices, stacks);
    glPopMatrix();
}

// --- OGLSphere -------------------------------------------------------------------------

void OGLSphere::setPosition(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    dropDisplayList();
}

void OGLSphere::setRadius(float value) {
    radius = value;
    dropDisplayList();
}

void OGLSphere::setTextured(bool on) {
    textured = on;
    dropDisplayList();
}

void OGLSphere::setInside(bool on) {
    inside = on;
    dropDisplayList();
}

void OGLSphere::setTexture(const QImage* bitmap) {
    texture.reset();
    // A new texture object brings its own OpenGL name, while a recorded list still binds the old
    // one; hence the list is dropped below.
    if (bitmap != nullptr && !bitmap->isNull())
        texture = std::make_unique<OGLTexture2D>("texture", bitmap->width(), bitmap->height(), bitmap);
    dropDisplayList();
}

void OGLSphere::prepare() {
    // Runs at every render, but upload() returns early unless the pixels or the context changed.
    if (texture) texture->upload();
}

void OGLSphere::draw(const ChartView*) {
    if (getHost() == nullptr) return;
    GLUquadric* quadric = inside ? getHost()->getInsideQuadric() : getHost()->getOutsideQuadric();
    if (quadric == nullptr) return;
    glPushMatrix();
    glTranslatef(x, y, z);
    // Kept in a variable so that the clean-up below matches what was switched on here.
    const bool bound = textured && texture && texture->activate();
    if (bound) {
        gluQuadricTexture(quadric, GL_TRUE);
        texture->bind();
    }
    glColor4ub(color.red, color.green, color.blue, color.alpha);
    // Seen from inside, the faces wind the other way round, so clockwise ones must count as front.
    // Afterwards the OpenGL default, counter-clockwise, is set.
    if (inside) glFrontFace(GL_CW);
    gluSphere(quadric, radius, slices, stacks);
    if (inside) glFrontFace(GL_CCW);
    if (bound) {
        texture->unbind();
        // The quadric is the host's and serves other objects too, so its texture coordinates are
        // switched off again.
        gluQuadricTexture(quadric, GL_FALSE);
    }
    glPopMatrix();
}
