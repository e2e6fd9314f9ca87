// Commands whose handlers are not built. Each command named here answers
// disabled and the dispatcher refuses it; the operations below do nothing and
// are reached only through such a command.
#include "ZelvoKernal/ZelvoKernal.h"

#include <string_view>
#include <unordered_set>

namespace {

constexpr std::string_view PendingCommands[] = {
    // The 3D view has no mesh or sea-surface colour that would change what it draws.
    "cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR",
    "cmd_CHOOSE_OGL_SEA_SURFACE_COLOR",
};

} // namespace

bool ZelvoKernal::hasCommandHandler(const std::string& name) const {
    static const std::unordered_set<std::string_view> pending(std::begin(PendingCommands), std::end(PendingCommands));
    return pending.find(name) == pending.end();
}

void ZelvoKernal::cmChooseOGLTriangleMeshColor() {}
void ZelvoKernal::cmChooseOGLSeaSurfaceColor() {}
