/*
 * Loads and saves one colour-grade set as four separate values under a registry key of its own.
 */
#include "ColorGrades/ColorGradeParams.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

std::string colorGradeRegistryKey(const std::string& setName) {
    return std::string(ProductRegistryKey) + "color grades param\\" + setName;
}

bool ColorGradeParams::readFromRegistry(const std::string& setName) {
    const std::string key = colorGradeRegistryKey(setName);
    bool complete = readRegistryFloat(key, "min", min);
    // The read stands before && so that it runs even after an earlier miss, and the values that
    // are present still get loaded.
    complete = readRegistryFloat(key, "max", max) && complete;
    complete = readRegistryFloat(key, "step", step) && complete;
    int storedTheme = 0;
    complete = readRegistryInt(key, "color theme", storedTheme) && complete;
    // A stored 7 becomes 0 but still counts as read, so the result can be true.
    theme = (storedTheme >= 1 && storedTheme <= 5) ? storedTheme : 0;
    return complete;
}

bool ColorGradeParams::writeToRegistry(const std::string& setName) const {
    const std::string key = colorGradeRegistryKey(setName);
    bool ok = writeRegistryFloat(key, "min", min);
    // A failed write does not stop the later ones, so after a false result the set may be partly
    // updated.
    ok = writeRegistryFloat(key, "max", max) && ok;
    ok = writeRegistryFloat(key, "step", step) && ok;
    ok = writeRegistryDword(key, "color theme", static_cast<DWORD>(theme)) && ok;
    return ok;
}
