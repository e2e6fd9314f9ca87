// Commands and kernel operations whose handlers are not built yet. Each command
// named here answers disabled and the dispatcher refuses it; the operations
// below do nothing and are reached only through such a command or through a
// chart-window call that finds no tool to take it. The source file that builds a
// handler takes its names and its body out of here.
#include "ZelvoKernal/ZelvoKernal.h"

#include <string_view>
#include <unordered_set>

namespace {

constexpr std::string_view PendingCommands[] = {

    // Display settings whose dialogs are still to come.




    // Object editing commands.

    // Event marks, manual depth and user-map commands.

    // Route commands.

    // Depth database commands.



    "cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR",
    "cmd_CHOOSE_OGL_SEA_SURFACE_COLOR",
};

} // namespace

bool ZelvoKernal::hasCommandHandler(const std::string& name) const {
    static const std::unordered_set<std::string_view> pending(std::begin(PendingCommands), std::end(PendingCommands));
    return pending.find(name) == pending.end();
}

// --- view navigation ---


// --- display settings ---


// --- destination markers ---




// --- mouse input and editing state: no editor takes anything; moves and drags
// reach the search pattern ---


// --- drawing commands and the draw toolbox ---


// --- object editing commands ---


// --- event marks, manual depth and user-map commands ---


// --- route commands ---


// --- depth database commands ---


// --- tide commands ---


// --- the 3D view's mesh and sea-surface colours ---

void ZelvoKernal::cmChooseOGLTriangleMeshColor() {}
void ZelvoKernal::cmChooseOGLSeaSurfaceColor() {}
