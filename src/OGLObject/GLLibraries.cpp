// Defines functions named like OpenGL's own, so this file never sees the
// names of OGLObject/GL.h (CMakeLists.txt keeps it out of batched builds).
#include "OGLObject/GLLibraries.h"

#include <dlfcn.h>

#include <utility>

namespace {

constexpr const char* ProcessOSMesaLibrary = "libOSMesa.so.8";
constexpr const char* ProcessGLULibrary = "libGLU.so.1";

// What an entry is when its library could not give it.
template <typename Function>
struct GLStandIn;

template <typename Result, typename... Parameters>
struct GLStandIn<Result (*)(Parameters...)> {
    static Result call(Parameters...) { return Result(); }
};

template <typename Function>
void standInFor(Function& entry) {
    entry = &GLStandIn<Function>::call;
}

GLLibraries standInLibraries(std::string error) {
    GLLibraries libraries;
#define ZELVO_STAND_IN(name) standInFor(libraries.functions.name##_);
#define ZELVO_STAND_IN_CALL(result, name, parameters, arguments) standInFor(libraries.gluCalls.name##_);
    ZELVO_OSMESA_FUNCTIONS(ZELVO_STAND_IN)
    ZELVO_GLU_FUNCTIONS(ZELVO_STAND_IN)
    ZELVO_GLU_CALLS(ZELVO_STAND_IN_CALL)
#undef ZELVO_STAND_IN
#undef ZELVO_STAND_IN_CALL
    libraries.error = std::move(error);
    return libraries;
}

// dlerror's text, or the fallback when it has none.
std::string glLoaderError(const std::string& fallback) {
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : fallback;
}

// The library opened for the process's lifetime, its symbols visible to the
// libraries opened after it; null with error set when it cannot be opened.
void* openGLLibrary(const char* fileName, std::string& error) {
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) error = glLoaderError(std::string("cannot open ") + fileName);
    return handle;
}

template <typename Function>
void findGLFunction(void* library, const char* name, Function& entry, std::string& error) {
    if (!error.empty()) return;
    dlerror();
    entry = reinterpret_cast<Function>(dlsym(library, name));
    if (entry == nullptr) error = glLoaderError(std::string("no function ") + name);
}

const GLLibraries& processGLLibraries() {
    static const GLLibraries libraries = loadGLLibraries(ProcessOSMesaLibrary, ProcessGLULibrary);
    return libraries;
}

} // namespace

GLLibraries loadGLLibraries(const char* osmesaLibrary, const char* gluLibrary) {
    std::string error;
    // OSMesa first, as when both were linked in that order; libGLU's own
    // OpenGL calls reach it through the functions at the end of this file.
    void* osmesa = openGLLibrary(osmesaLibrary, error);
    void* glu = osmesa != nullptr ? openGLLibrary(gluLibrary, error) : nullptr;
    if (glu == nullptr) return standInLibraries(error);
    GLLibraries libraries;
#define ZELVO_FIND_IN_OSMESA(name) findGLFunction(osmesa, #name, libraries.functions.name##_, error);
#define ZELVO_FIND_IN_GLU(name) findGLFunction(glu, #name, libraries.functions.name##_, error);
#define ZELVO_FIND_CALL(result, name, parameters, arguments) \
    findGLFunction(osmesa, #name, libraries.gluCalls.name##_, error);
    ZELVO_OSMESA_FUNCTIONS(ZELVO_FIND_IN_OSMESA)
    ZELVO_GLU_FUNCTIONS(ZELVO_FIND_IN_GLU)
    ZELVO_GLU_CALLS(ZELVO_FIND_CALL)
#undef ZELVO_FIND_IN_OSMESA
#undef ZELVO_FIND_IN_GLU
#undef ZELVO_FIND_CALL
    if (!error.empty()) return standInLibraries(error);
    return libraries;
}

const GLLibraries& openGL() { return ScopedGLLibraries::installedOr(processGLLibraries()); }

bool openGLAvailable() { return openGL().error.empty(); }

const std::string& openGLError() { return openGL().error; }

// libGLU's calls, passed on to the OSMesa of the process. The linker exports
// these (-rdynamic) and the program's own definitions come first in the search
// for a name.
#define ZELVO_PASS_ON(result, name, parameters, arguments) \
    extern "C" result name parameters { return processGLLibraries().gluCalls.name##_ arguments; }
ZELVO_GLU_CALLS(ZELVO_PASS_ON)
#undef ZELVO_PASS_ON
