/*
 * Loads and saves the attributes for new user points as single values below a subkey of the key
 * the caller passes. Reading starts from the defaults and replaces them with the values found,
 * while writing tries all values and reports whether every one was stored. Each colour has a
 * subkey of its own with an rgb and an alpha value, handled by the two colour helpers. Value names
 * must stay the same in both directions.
 */
#include "FastPlot/UserPlotSettingsAttributes.h"

#include "Registry/Registry.h"

#include <algorithm>

namespace {

std::string attributesKey(const std::string& key) { return key + "\\UserPlotSettingsAttributes"; }

// The two parts are read independently: if only one of them is stored, the other keeps the value
// the colour had on entry.
void readColor(const std::string& key, const char* name, ColorRGBA& color) {
    const std::string colorKey = key + "\\" + name;
    DWORD value = 0;
    if (readRegistryDword(colorKey, "rgb", value)) color.setColorRef(value);
    // Limited before the narrowing to a byte, so a stored 300 becomes 255 and does not wrap round
    // to 44.
    if (readRegistryDword(colorKey, "alpha", value)) color.alpha = static_cast<std::uint8_t>(std::min<DWORD>(value, 255));
}

bool writeColor(const std::string& key, const char* name, const ColorRGBA& color) {
    const std::string colorKey = key + "\\" + name;
    const bool ok = writeRegistryDword(colorKey, "rgb", color.getColorRef());
    // The write comes before "&& ok" so that alpha is stored even if rgb failed.
    return writeRegistryDword(colorKey, "alpha", color.alpha) && ok;
}

} // namespace

void UserPlotSettingsAttributes::readFromRegistry(const std::string& key) {
    // Must come first: the reads below leave a member alone when its value is missing, and without
    // the reset it would keep what the object held before.
    setDefaults();
    const std::string k = attributesKey(key);
    DWORD value = 0;
    readRegistryBool(k, "current symbol active", symbolActive);
    if (readRegistryDword(k, "current symbol", value)) symbol = static_cast<std::uint8_t>(value & 0xFF);
    readColor(k, "current symbol color", symbolColor);
    readRegistryBool(k, "current text active", textActive);
    readRegistryString(k, "current text", text);
    readRegistryInt(k, "current text size", textSize);
    readRegistryInt(k, "current text horisontal align", textHorizontalAlign);
    readRegistryInt(k, "current text vertical align", textVerticalAlign);
    readColor(k, "current text color", textColor);
    readRegistryBool(k, "current depth active", depthActive);
    readRegistryString(k, "current depth", depth);
    readColor(k, "current depth color", depthColor);
}

bool UserPlotSettingsAttributes::writeToRegistry(const std::string& key) const {
    // As in writeColor, each later write precedes "&& ok", so one failure does not stop the rest.
    const std::string k = attributesKey(key);
    bool ok = writeRegistryBool(k, "current symbol active", symbolActive);
    ok = writeRegistryDword(k, "current symbol", symbol) && ok;
    ok = writeColor(k, "current symbol color", symbolColor) && ok;
    ok = writeRegistryBool(k, "current text active", textActive) && ok;
    ok = writeRegistryString(k, "current text", text) && ok;
    ok = writeRegistryInt(k, "current text size", textSize) && ok;
    ok = writeRegistryInt(k, "current text horisontal align", textHorizontalAlign) && ok;
    ok = writeRegistryInt(k, "current text vertical align", textVerticalAlign) && ok;
    ok = writeColor(k, "current text color", textColor) && ok;
    ok = writeRegistryBool(k, "current depth active", depthActive) && ok;
    ok = writeRegistryString(k, "current depth", depth) && ok;
    ok = writeColor(k, "current depth color", depthColor) && ok;
    return ok;
}
