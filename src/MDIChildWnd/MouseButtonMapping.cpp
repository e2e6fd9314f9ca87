/*
 * Keeps the button mapping in the registry as words instead of numbers. Reading and writing share
 * one subkey and one table of names.
 */
#include "MDIChildWnd/MouseButtonMapping.h"

#include "Registry/Registry.h"

#include <array>

namespace {

// The position is the logical button number, so the order must not change.
const std::array<const char*, 3> kButtonNames{"left", "middle", "right"};

std::string mappingKey(const std::string& windowKey) { return windowKey + "\\Mouse Button Mapping"; }

// A missing or unknown text leaves the field alone, so a default survives; "middle" gives 1.
void readButton(const std::string& key, const char* valueName, int& field) {
    std::string text;
    if (!readRegistryString(key, valueName, text)) return;
    for (std::size_t i = 0; i < kButtonNames.size(); ++i)
        if (text == kButtonNames[i]) field = static_cast<int>(i);
}

// The range check also guards the table index. For a field outside it, the text already stored
// stays.
void writeButton(const std::string& key, const char* valueName, int field) {
    if (field >= 0 && field <= 2) writeRegistryString(key, valueName, kButtonNames[static_cast<std::size_t>(field)]);
}

} // namespace

void MouseButtonMapping::readFromRegistry(const std::string& windowKey) {
    const std::string key = mappingKey(windowKey);
    readButton(key, "left button", left);
    readButton(key, "middle button", middle);
    readButton(key, "right button", right);
}

void MouseButtonMapping::writeToRegistry(const std::string& windowKey) const {
    const std::string key = mappingKey(windowKey);
    writeButton(key, "left button", left);
    writeButton(key, "middle button", middle);
    writeButton(key, "right button", right);
}
