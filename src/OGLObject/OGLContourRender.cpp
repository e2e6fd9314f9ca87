/*
 * Supplies the light and the corner colours for a surface picture whose projection is set up in
 * the base class. The grade gives the colour and the light only shades it.
 */
#include "OGLObject/GL.h"
#include "OGLObject/OGLContourRender.h"

#include "ColorGrades/ColorGradesManager.h"

void OGLContourRender::setup(int width, int height, float nearDepth, float farDepth) {
    ColorGradesManager::getInstance();
    setupProjection(width, height, nearDepth, farDepth);
}

void OGLContourRender::initLighting() {
    const GLfloat position[] = {1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void OGLContourRender::cornerColor(float z, std::uint8_t* rgb) const {
    // Depth is the negated z: a corner at z = -20 takes the colour for 20.
    const COLORREF color = contoursGradient.getColor(-z);
    rgb[0] = GetRValue(color);
    rgb[1] = GetGValue(color);
    rgb[2] = GetBValue(color);
}
