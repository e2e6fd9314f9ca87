#pragma once
// The OpenGL libraries (OSMesa and GLU), opened when the 3D code first needs
// them instead of at every process start: linking them in pulls a compiler
// back end with them whose start-up work every process would pay for, though
// most never draw in 3D. Sources call OpenGL through OGLObject/GL.h; this
// header is the loader behind it and holds no names of the libraries' own.
#include "platform/InstalledService.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <string>

// The functions of libOSMesa the program calls.
#define ZELVO_OSMESA_FUNCTIONS(X)                                                                                 \
    X(OSMesaCreateContextExt) X(OSMesaDestroyContext) X(OSMesaGetCurrentContext) X(OSMesaMakeCurrent)          \
    X(glBegin) X(glBindTexture) X(glBlendFunc) X(glCallList) X(glClear) X(glClearColor) X(glClearDepth)           \
    X(glClearIndex) X(glColor3f) X(glColor4f) X(glColor4fv) X(glColor4ub) X(glColorMaterial) X(glColorPointer)    \
    X(glDeleteLists) X(glDeleteTextures) X(glDepthFunc) X(glDepthMask) X(glDisable) X(glDisableClientState)       \
    X(glDrawArrays) X(glDrawElements) X(glEnable) X(glEnableClientState) X(glEnd) X(glEndList) X(glFinish)        \
    X(glFogf) X(glFogfv) X(glFogi) X(glFrontFace) X(glGenLists) X(glGenTextures) X(glGetBooleanv)                 \
    X(glGetIntegerv) X(glGetLightfv) X(glHint) X(glIsEnabled) X(glIsList) X(glLightModelfv) X(glLightModeli)      \
    X(glLightfv) X(glLineWidth) X(glLoadIdentity) X(glMaterialf) X(glMaterialfv) X(glMatrixMode) X(glNewList)     \
    X(glNormal3d) X(glNormal3f) X(glNormal3fv) X(glNormalPointer) X(glOrtho) X(glPolygonMode) X(glPolygonOffset)  \
    X(glPopAttrib) X(glPopMatrix) X(glPushAttrib) X(glPushMatrix) X(glReadPixels) X(glRotated) X(glRotatef)       \
    X(glScaled) X(glShadeModel) X(glTexCoord2f) X(glTexEnvi) X(glTexImage2D) X(glTexParameteri) X(glTranslated)  \
    X(glTranslatef) X(glVertex2d) X(glVertex3d) X(glVertex3f) X(glVertex3fv) X(glVertexPointer) X(glViewport)

// The functions of libGLU the program calls.
#define ZELVO_GLU_FUNCTIONS(X)                                                                                    \
    X(gluCylinder) X(gluDeleteQuadric) X(gluDisk) X(gluLookAt) X(gluNewQuadric) X(gluPerspective)                 \
    X(gluQuadricDrawStyle) X(gluQuadricNormals) X(gluQuadricOrientation) X(gluQuadricTexture) X(gluSphere)

// The OpenGL functions libGLU calls itself (its undefined dynamic symbols), as
// (result, name, parameters, arguments). libGLU asks for them by name from the
// process, where the GUI library's own OpenGL dispatcher is loaded from the
// start and would answer first: OSMesa never sees those calls and a sphere
// draws nothing. The program therefore exports functions of these names that
// pass each call on to OSMesa (GLLibraries.cpp).
#define ZELVO_GLU_CALLS(X)                                                                                        \
    X(void, glBegin, (GLenum mode), (mode))                                                                       \
    X(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))                                              \
    X(void, glDisable, (GLenum cap), (cap))                                                                       \
    X(void, glEnable, (GLenum cap), (cap))                                                                        \
    X(void, glEnd, (), ())                                                                                        \
    X(void, glEvalCoord1f, (GLfloat u), (u))                                                                      \
    X(void, glEvalCoord2f, (GLfloat u, GLfloat v), (u, v))                                                        \
    X(void, glEvalMesh1, (GLenum mode, GLint i1, GLint i2), (mode, i1, i2))                                       \
    X(void, glEvalMesh2, (GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2), (mode, i1, i2, j1, j2))           \
    X(void, glEvalPoint1, (GLint i), (i))                                                                         \
    X(void, glEvalPoint2, (GLint i, GLint j), (i, j))                                                             \
    X(void, glGetFloatv, (GLenum pname, GLfloat * params), (pname, params))                                       \
    X(void, glGetIntegerv, (GLenum pname, GLint * params), (pname, params))                                       \
    X(const GLubyte*, glGetString, (GLenum name), (name))                                                         \
    X(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint * params),                 \
      (target, level, pname, params))                                                                             \
    X(void, glMap1f, (GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat* points),   \
      (target, u1, u2, stride, order, points))                                                                    \
    X(void, glMap2f,                                                                                              \
      (GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2, GLint vstride, \
       GLint vorder, const GLfloat* points),                                                                      \
      (target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points))                                         \
    X(void, glMapGrid1f, (GLint un, GLfloat u1, GLfloat u2), (un, u1, u2))                                        \
    X(void, glMapGrid2d, (GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2),                \
      (un, u1, u2, vn, v1, v2))                                                                                   \
    X(void, glMapGrid2f, (GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2),                    \
      (un, u1, u2, vn, v1, v2))                                                                                   \
    X(void, glMultMatrixd, (const GLdouble* m), (m))                                                              \
    X(void, glMultMatrixf, (const GLfloat* m), (m))                                                               \
    X(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                             \
    X(void, glNormal3fv, (const GLfloat* v), (v))                                                                 \
    X(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f)) \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                                           \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))                                              \
    X(void, glPopAttrib, (), ())                                                                                  \
    X(void, glPushAttrib, (GLbitfield mask), (mask))                                                              \
    X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                               \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))                                                         \
    X(void, glTexImage1D,                                                                                         \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border, GLenum format, GLenum type,  \
       const GLvoid* pixels),                                                                                     \
      (target, level, internalFormat, width, border, format, type, pixels))                                       \
    X(void, glTexImage2D,                                                                                         \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,              \
       GLenum format, GLenum type, const GLvoid* pixels),                                                         \
      (target, level, internalFormat, width, height, border, format, type, pixels))                               \
    X(void, glTexImage3D,                                                                                         \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLsizei depth,             \
       GLint border, GLenum format, GLenum type, const GLvoid* pixels),                                           \
      (target, level, internalFormat, width, height, depth, border, format, type, pixels))                        \
    X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                        \
    X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                           \
    X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                                           \
    X(void, glVertex2fv, (const GLfloat* v), (v))                                                                 \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                             \
    X(void, glVertex3fv, (const GLfloat* v), (v))

#define ZELVO_GL_ENTRY(name) decltype(&::name) name##_ = nullptr;
#define ZELVO_GLU_CALL_ENTRY(result, name, parameters, arguments) decltype(&::name) name##_ = nullptr;

// The program's OpenGL functions, an entry a name (the name with "_" after it).
struct GLFunctions {
    ZELVO_OSMESA_FUNCTIONS(ZELVO_GL_ENTRY)
    ZELVO_GLU_FUNCTIONS(ZELVO_GL_ENTRY)
};

// Where the exported functions of ZELVO_GLU_CALLS pass libGLU's calls on to.
struct GLUCallTargets {
    ZELVO_GLU_CALLS(ZELVO_GLU_CALL_ENTRY)
};

#undef ZELVO_GL_ENTRY
#undef ZELVO_GLU_CALL_ENTRY

// What opening the libraries gave. When a library or a function was missing,
// error says which and every entry is a stand-in that does nothing and
// answers zero (so no context can be made), else error is empty.
struct GLLibraries {
    GLFunctions functions;
    GLUCallTargets gluCalls;
    std::string error;
};

// The process's libraries: libOSMesa.so.8, then libGLU.so.1, opened on the
// first call from any thread, once.
const GLLibraries& openGL();
// Whether openGL() has every function; opens the libraries.
bool openGLAvailable();
// Why the libraries are not available; empty when they are.
const std::string& openGLError();

// Opens the two libraries by file name (library search rules) and finds every
// function. The libraries stay loaded for the process's lifetime.
GLLibraries loadGLLibraries(const char* osmesaLibrary, const char* gluLibrary);

// Puts other libraries in place of the process's for its lifetime (tests of a
// machine without them).
using ScopedGLLibraries = zelvo::platform::ScopedInstall<const GLLibraries>;
