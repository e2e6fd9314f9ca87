#pragma once
// Runs a dialog with an action inside its modal loop, answering the dialogs the
// action opens in order; every test starts from empty settings, a fresh light
// table and no light file.
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/OGLLightManager.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/FreshState.h"

#include <gtest/gtest.h>

#include <filesystem>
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

inline const bool oglViewReset = resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    OGLLightManager::destroyInstance();
    std::filesystem::remove(OGLLightManager::filePath());
});

} // namespace zelvo::test
