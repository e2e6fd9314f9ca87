#include "OGLObject/OGLObject.h"

#include <GL/gl.h>

OGLObject::OGLObject(bool useDisplayLists) : useDisplayList(useDisplayLists) {}

OGLObject::~OGLObject() { deleteDisplayList(); }

void OGLObject::deleteDisplayList() {
    if (useDisplayList && displayListId != 0) glDeleteLists(displayListId, 1);
    displayListId = 0;
}

void OGLObject::render() {
    if (!useDisplayList) {
        paintGLObject();
        return;
    }
    if (displayListId == 0) {
        displayListId = glGenLists(1);
        // No list could be made (no context, out of names): draw directly.
        if (displayListId == 0) {
            paintGLObject();
            return;
        }
        glNewList(displayListId, GL_COMPILE);
        paintGLObject();
        glEndList();
    }
    glCallList(displayListId);
}
