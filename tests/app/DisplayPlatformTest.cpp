// Where the plotter's windows run, chosen from the session it starts in: on a
// Wayland session through XWayland where the session has it, since natively
// no window can be placed or kept above the chart; the log says which.
#include "app/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool platformOnCommandLine;
    std::string platform;
    // A word the log's notice holds; empty: no notice.
    std::string noticeSays;
};

DisplayPlatformChoice choose(const Case& c) {
    return chooseDisplayPlatform(
        [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        },
        c.platformOnCommandLine);
}

} // namespace

TEST(DisplayPlatformTest, AWaylandSessionRunsTheWindowsThroughXWaylandWhereItCan) {
    const Case cases[] = {
        {"an X session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, false, "", ""},
        {"a Wayland session with XWayland", {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-1"}}, false, "xcb",
         "XWayland"},
        {"a Wayland session told by its type only",
         {{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}},
         false,
         "xcb",
         ":1"},
        {"a Wayland session without XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, "", "cannot place"},
        {"an empty DISPLAY is none", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, false, "",
         "cannot place"},
        {"native Wayland asked for by name",
         {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"QT_QPA_PLATFORM", "wayland"}},
         false,
         "",
         "cannot place"},
        {"the offscreen platform asked for by name",
         {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"QT_QPA_PLATFORM", "offscreen"}},
         false,
         "",
         ""},
        {"a platform named on the command line",
         {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-1"}},
         true,
         "",
         ""},
        {"no display at all", {}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplayPlatformChoice choice = choose(c);
        EXPECT_EQ(choice.platform, c.platform);
        if (c.noticeSays.empty())
            EXPECT_EQ(choice.notice, "");
        else
            EXPECT_NE(choice.notice.find(c.noticeSays), std::string::npos) << choice.notice;
    }
}
