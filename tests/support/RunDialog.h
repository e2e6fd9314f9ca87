#pragma once
// Runs a dialog modally with an action inside its modal loop (the window is
// shown and initialised by then), answering the dialogs the action opens with
// the nested actions in order. Expects every answer used and no dialog left
// open by its script.
#include "platform/dialogs/DialogTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zelvo::test {

inline int runDialog(zelvo::platform::Dialog& dialog, const std::function<void()>& action,
                     std::vector<zelvo::platform::ScriptedDialogs::Action> nested = {}) {
    zelvo::platform::ScriptedDialogs script;
    script.push(dialog.templateId(), [&](zelvo::platform::Dialog&) { action(); });
    for (auto& n : nested) script.push(std::move(n));
    const int result = dialog.doModal();
    EXPECT_EQ(script.pending(), 0u) << "every scripted answer was used";
    for (const auto& run : script.runs()) EXPECT_FALSE(run.timedOut);
    return result;
}

} // namespace zelvo::test
