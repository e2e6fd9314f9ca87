/*
 * Works out the Qt platform from the variables handed in and the command line, and changes nothing
 * itself. A platform already named stands, a session without Wayland is left to Qt, and XWayland
 * is taken when DISPLAY has a value. The answer is needed before the application object is made,
 * as Qt picks its platform then.
 */
#include "app/DisplayPlatform.h"

#include <string_view>

namespace {

constexpr char CannotPlace[] =
    "the program's windows run on native Wayland, where it cannot place them or keep the ALARM above the chart; "
    "a new alarm shows the ALARM anew, as far as the compositor brings it forward";

// An unset variable and one set to nothing both come back empty, so the caller tests for one case.
std::string_view valueOf(const std::function<const char*(const char*)>& variable, const char* name) {
    const char* value = variable(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

DisplayPlatformChoice chooseDisplayPlatform(const std::function<const char*(const char*)>& variable,
                                            bool platformOnCommandLine) {
    const std::string_view named = valueOf(variable, "QT_QPA_PLATFORM");
    if (platformOnCommandLine || !named.empty()) {
        // Asked for by the one who started it.
        if (named.substr(0, 7) == "wayland") return {{}, CannotPlace};
        return {};
    }
    const bool waylandSession = !valueOf(variable, "WAYLAND_DISPLAY").empty() ||
                                valueOf(variable, "XDG_SESSION_TYPE") == "wayland";
    if (!waylandSession) return {};
    const std::string_view x11 = valueOf(variable, "DISPLAY");
    if (x11.empty()) return {{}, std::string("a Wayland session without XWayland: ") + CannotPlace};
    return {"xcb", "a Wayland session: the program's windows run through XWayland (display " + std::string(x11) +
                       "), where it places them and keeps the ALARM in sight"};
}
