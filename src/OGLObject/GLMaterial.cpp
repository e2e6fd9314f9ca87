/*
 * Hands a material's four colours and its shininess to OpenGL's lighting state, where they stay
 * until other calls replace them.
 */
#include "OGLObject/GLMaterial.h"

#include "OGLObject/GL.h"

void GLMaterial::apply() const {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular.data());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission.data());
}
