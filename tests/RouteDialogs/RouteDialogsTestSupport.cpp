/*
 * Drives dialogs through their real modal loop by queueing scripted actions under a template id
 * before doModal starts. The dialog under test comes first and the dialogs it opens take their
 * answers from the same queue.
 */
#include "RouteDialogsTestSupport.h"

#include "ZelvoDialog/SimpleInputDialog.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace route_test {

// Leaves the vessel null, so getVessel returns null and a dialog has no speed to work with.
TestKernel::TestKernel() = default;

TestKernel::TestKernel(double speed)
    : vessel(std::make_unique<Vessel>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    vessel->notifySpeedMadeGood(speed);
}

int runDialog(Dialog& dialog, const std::function<void()>& action, std::vector<ScriptedDialogs::Action> nested) {
    ScriptedDialogs script;
    script.push(dialog.templateId(), [&](Dialog&) { action(); });
    for (auto& n : nested) script.push(std::move(n));
    const int result = dialog.doModal();
    EXPECT_EQ(script.pending(), 0u) << "every scripted answer was used";
    for (const auto& run : script.runs()) EXPECT_FALSE(run.timedOut);
    return result;
}

ScriptedDialogs::Action inputAnswer(const char* text, std::string* shownValue, int* maxLength) {
    // The pointers are captured by value and used when the dialog opens, so their targets must
    // outlive the runDialog call.
    return [text, shownValue, maxLength](Dialog& input) {
        EXPECT_EQ(input.templateId(), SimpleInputDialog::IDD);
        if (shownValue) *shownValue = input.itemText(SimpleInputDialog::IDC_VALUE);
        if (maxLength) {
            // If the item is not a line edit, maxLength keeps the caller's value.
            if (auto* edit = input.itemAs<QLineEdit>(SimpleInputDialog::IDC_VALUE)) *maxLength = edit->maxLength();
        }
        if (!text) {
            input.sendCommand(IDCANCEL, Notify::Clicked);
            return;
        }
        input.setItemText(SimpleInputDialog::IDC_VALUE, text);
        input.sendCommand(IDOK, Notify::Clicked);
    };
}

} // namespace route_test
