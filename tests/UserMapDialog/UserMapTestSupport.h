#pragma once
// Shared pieces of the user-map dialog tests: a fresh store with named folders,
// and a dialog run with actions inside its modal loop.
#include "FastPlot/FreshStore.h"
#include "KernalSettings/KernalSettings.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/dialogs/DialogTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace usermap_test {

// A fresh store with the folders "Havn", "Fjord", "Hav" and folder 0 current.
inline std::filesystem::path freshStoreWithFolders(int folders = 3) {
    const std::filesystem::path base = fastplot_test::restartStore();
    KernalSettings* settings = KernalSettings::getInstance();
    const char* names[] = {"Havn", "Fjord", "Hav", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"};
    for (int i = 0; i < folders; ++i) settings->setKDTMapFolderName(names[i], i);
    settings->setActiveKDTMapFolder(0);
    return base;
}

// Runs the dialog modally; `action` runs inside its loop and normally ends it.
// `nested` answer the dialogs the action opens, in order.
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

// The one-value input dialog answered with `text` and OK (null: Cancel).
inline zelvo::platform::ScriptedDialogs::Action inputAnswer(const char* text, std::string* shown = nullptr) {
    return [text, shown](zelvo::platform::Dialog& input) {
        EXPECT_EQ(input.templateId(), SimpleInputDialog::IDD);
        if (shown) *shown = input.itemText(SimpleInputDialog::IDC_VALUE);
        if (!text) {
            input.sendCommand(IDCANCEL, zelvo::platform::Notify::Clicked);
            return;
        }
        input.setItemText(SimpleInputDialog::IDC_VALUE, text);
        input.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
    };
}

} // namespace usermap_test
