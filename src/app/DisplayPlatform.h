#pragma once
// Where the plotter's windows run. On a Wayland session Qt takes its native
// Wayland platform by itself, and there no program can place its windows,
// restack them or keep the alarm window above the chart: the plotter runs
// through the session's X server (XWayland) wherever the session has one.
#include <functional>
#include <string>

struct DisplayPlatformChoice {
    // The Qt platform to run on; empty: the one Qt takes stands.
    std::string platform;
    // What the log says of the choice; empty: nothing worth saying.
    std::string notice;
};

// The choice for the environment (the value of a variable by name, null when
// unset) and whether the command line names a platform itself (-platform),
// which stands, as a platform named in QT_QPA_PLATFORM does.
DisplayPlatformChoice chooseDisplayPlatform(const std::function<const char*(const char*)>& variable,
                                            bool platformOnCommandLine);
