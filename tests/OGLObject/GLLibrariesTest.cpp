/*
 * Checks how the OpenGL entry points are taken from libOSMesa and libGLU at run time. The first
 * tests compare the loaded function pointers with what the dynamic linker finds in the libraries,
 * and make sure that GL calls made by libGLU arrive in the program. The others load with absent or
 * unsuitable libraries and check that the functions can still be called without effect. Lists of
 * functions come from the ZELVO macros, so a new entry there is tested without a change here.
 */
#include "GLTestSupport.h"

#include "OGLObject/GL.h"

#include <dlfcn.h>

#include <string>

using namespace ogltest;

namespace {

// The library's own definition of the name, null when it has none.
void* definitionIn(const char* library, const char* name) {
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the test cannot pass by
    // loading it itself.
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

// The start of the loaded object (program or library) that holds the address.
const void* objectHolding(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// Null is checked separately because a name missing on both sides would compare equal.
template <typename Function>
void expectOwn(Function entry, const char* library, const char* name) {
    EXPECT_NE(reinterpret_cast<void*>(entry), nullptr) << name;
    EXPECT_EQ(reinterpret_cast<void*>(entry), definitionIn(library, name)) << name;
}

TEST(GLLibrariesTest, EveryFunctionIsTheLibrarysOwn) {
    ASSERT_TRUE(openGLAvailable()) << openGLError();
    EXPECT_EQ(openGLError(), "");
    const GLLibraries& gl = openGL();
// The pasted underscore gives the member name, the quoted name the symbol to look up. The GL
// functions that libGLU calls are expected in libOSMesa, not in libGLU.
#define EXPECT_OSMESA_OWN(name) expectOwn(gl.functions.name##_, "libOSMesa.so.8", #name);
#define EXPECT_GLU_OWN(name) expectOwn(gl.functions.name##_, "libGLU.so.1", #name);
#define EXPECT_CALL_TARGET_OWN(result, name, parameters, arguments) \
    expectOwn(gl.gluCalls.name##_, "libOSMesa.so.8", #name);
    ZELVO_OSMESA_FUNCTIONS(EXPECT_OSMESA_OWN)
    ZELVO_GLU_FUNCTIONS(EXPECT_GLU_OWN)
    ZELVO_GLU_CALLS(EXPECT_CALL_TARGET_OWN)
#undef EXPECT_OSMESA_OWN
#undef EXPECT_GLU_OWN
#undef EXPECT_CALL_TARGET_OWN
}

TEST(GLLibrariesTest, LibGLUCallsReachTheProgramFirst) {
    ASSERT_TRUE(openGLAvailable()) << openGLError();
    // A function known to be part of the program serves to find where the program is loaded.
    const void* program = objectHolding(reinterpret_cast<const void*>(&loadGLLibraries));
    ASSERT_NE(program, nullptr);
// RTLD_DEFAULT searches in the linker's normal order, so the definition found is the one a
// library's call to that name would bind to.
#define EXPECT_PROGRAM_ANSWERS(result, name, parameters, arguments) \
    EXPECT_EQ(objectHolding(dlsym(RTLD_DEFAULT, #name)), program) << #name;
    ZELVO_GLU_CALLS(EXPECT_PROGRAM_ANSWERS)
#undef EXPECT_PROGRAM_ANSWERS
}

class GLUDrawingTest : public GLTest {};

TEST_F(GLUDrawingTest, ADiskDrawnByLibGLUReachesThePicture) {
    QuadricHost host;
    glColor3f(0.0f, 0.0f, 1.0f);
    // The disk has radius 20, so the centre must be blue and 35 must still show the background.
    gluDisk(host.getOutsideQuadric(), 0.0, 20.0, 24, 1);
    EXPECT_EQ(pixelAt(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(35, 0), QColor(255, 255, 255));
}

struct MissingLibraryCase {
    const char* osmesa;
    const char* glu;
    const char* named;  // what the error must name
};

class GLLibrariesMissingTest : public ::testing::TestWithParam<MissingLibraryCase> {};

TEST_P(GLLibrariesMissingTest, EveryFunctionDoesNothingAndTheErrorSaysWhy) {
    // One unusable library is enough to disable both: the second case has a working libOSMesa, yet
    // its functions must do nothing too.
    const GLLibraries missing = loadGLLibraries(GetParam().osmesa, GetParam().glu);
    EXPECT_NE(missing.error.find(GetParam().named), std::string::npos) << missing.error;
// Callers do not test the pointers before a call, so none may be null even after a failed load.
#define EXPECT_STAND_IN(name) EXPECT_NE(reinterpret_cast<void*>(missing.functions.name##_), nullptr) << #name;
#define EXPECT_CALL_STAND_IN(result, name, parameters, arguments) \
    EXPECT_NE(reinterpret_cast<void*>(missing.gluCalls.name##_), nullptr) << #name;
    ZELVO_OSMESA_FUNCTIONS(EXPECT_STAND_IN)
    ZELVO_GLU_FUNCTIONS(EXPECT_STAND_IN)
    ZELVO_GLU_CALLS(EXPECT_CALL_STAND_IN)
#undef EXPECT_STAND_IN
#undef EXPECT_CALL_STAND_IN
    EXPECT_EQ(missing.functions.OSMesaCreateContextExt_(OSMESA_RGBA, 24, 8, 0, nullptr), nullptr);
    EXPECT_EQ(missing.functions.glGenLists_(1), 0u);
    EXPECT_EQ(missing.gluCalls.glGetString_(GL_VERSION), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GLLibrariesMissingTest,
    ::testing::Values(MissingLibraryCase{"libZelvoNoSuchOSMesa.so.8", "libGLU.so.1", "libZelvoNoSuchOSMesa.so.8"},
                      MissingLibraryCase{"libOSMesa.so.8", "libZelvoNoSuchGLU.so.1", "libZelvoNoSuchGLU.so.1"},
                      // A library without the functions.
                      MissingLibraryCase{"libm.so.6", "libm.so.6", "OSMesaCreateContextExt"}));

TEST(GLLibrariesMissingContextTest, WithoutTheLibrariesNoContextIsMadeAndNothingBreaks) {
    const GLLibraries missing = loadGLLibraries("libZelvoNoSuchOSMesa.so.8", "libZelvoNoSuchGLU.so.1");
    // Puts the failed set in place for the rest of the test, so it has to come before the context
    // is made.
    const ScopedGLLibraries inPlace(missing);
    EXPECT_FALSE(openGLAvailable());
    EXPECT_EQ(openGLError(), missing.error);
    OffscreenGLContext context(20, 10);
    EXPECT_FALSE(context.isValid());
    {
        const GLContextScope current(context);
        EXPECT_FALSE(current);
        EXPECT_FALSE(hasCurrentGLContext());
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(glGenLists(1), 0u);
    }
    // Without a context there is no depth buffer to read, and the answer is 1.0, the far end of
    // the depth range. The image keeps the requested size, so callers need no special case.
    EXPECT_EQ(context.readDepth(1, 1), 1.0);
    EXPECT_EQ(context.toImage().size(), QSize(20, 10));
}

} // namespace
