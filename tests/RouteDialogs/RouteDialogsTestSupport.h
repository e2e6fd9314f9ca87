#pragma once
// Shared pieces of the route dialog tests: a kernel with an own vessel of a given
// speed, and a way to run a dialog with actions inside its modal loop.
#include "RouteDialogs/RouteDialogKernel.h"
#include "Vessel/Vessel.h"
#include "platform/dialogs/DialogTesting.h"

#include <functional>
#include <memory>
#include <vector>

namespace route_test {

class TestKernel : public RouteDialogKernel {
public:
    TestKernel();
    explicit TestKernel(double speed);
    const Vessel* getVessel() const override { return vessel.get(); }
    std::unique_ptr<Vessel> vessel;
};

// Runs the dialog modally; `action` runs inside its loop (it normally ends the
// dialog). `nested` answer the dialogs the action opens, in order. Returns the
// dialog's result; every scripted action must have been used.
int runDialog(zelvo::platform::Dialog& dialog, const std::function<void()>& action,
              std::vector<zelvo::platform::ScriptedDialogs::Action> nested = {});

// An answer for the one-value input dialog: the text entered, then OK; with a
// null text Cancel. shownValue receives the text the dialog offered.
zelvo::platform::ScriptedDialogs::Action inputAnswer(const char* text, std::string* shownValue = nullptr,
                                                     int* maxLength = nullptr);

} // namespace route_test
