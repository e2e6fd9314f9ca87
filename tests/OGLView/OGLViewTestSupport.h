#pragma once
// Every test starts from empty settings, a fresh light table and no light file.
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/OGLLightManager.h"
#include "support/FreshState.h"
#include "support/RunDialog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelvo::test {

inline const bool oglViewReset = resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    OGLLightManager::destroyInstance();
    std::filesystem::remove(OGLLightManager::filePath());
});

} // namespace zelvo::test
