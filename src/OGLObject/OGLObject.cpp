#include "OGLObject/OGLObject.h"

#include "KernalSettings/KernalSettings.h"
#include "OGLObject/GL.h"
#include "OGLObject/OffscreenGLContext.h"

OGLObject::OGLObject() : useDisplayList(KernalSettings::getInstance()->getUseOpenGLDisplayLists()) {}

OGLObject::~OGLObject() { dropDisplayList(); }

void OGLObject::dropDisplayList() {
    // A list of another context (or of none) is left alone: its name may stand
    // for something else where we are now.
    if (useDisplayList && displayList != 0 && listContext != 0 &&
        OffscreenGLContext::currentSerial() == listContext && glIsList(displayList))
        glDeleteLists(displayList, 1);
    displayList = 0;
    listContext = 0;
}

void OGLObject::compile(const ChartView* context) {
    dropDisplayList();
    if (useDisplayList) {
        displayList = glGenLists(1);
        if (displayList == 0) return;
        listContext = OffscreenGLContext::currentSerial();
        glNewList(displayList, GL_COMPILE);
    }
    draw(context);
    if (useDisplayList) glEndList();
}

void OGLObject::render(const ChartView* context) {
    const bool setting = KernalSettings::getInstance()->getUseOpenGLDisplayLists();
    if (setting != useDisplayList) {
        dropDisplayList();
        useDisplayList = setting;
    }
    prepare();
    // A list of another context cannot be replayed here: compile anew.
    if (displayList != 0 && listContext != OffscreenGLContext::currentSerial()) {
        displayList = 0;
        listContext = 0;
    }
    if (displayList == 0) compile(context);
    if (useDisplayList && displayList != 0 && glIsList(displayList)) glCallList(displayList);
}
