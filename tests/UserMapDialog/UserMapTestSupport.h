#pragma once
// Shared pieces of the user-map dialog tests: a fresh store with named folders,
// and a dialog run with actions inside its modal loop.
#include "FastPlot/FreshStore.h"
#include "KernalSettings/KernalSettings.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "support/RunDialog.h"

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

using zelvo::test::runDialog;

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
