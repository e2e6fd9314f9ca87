/*
 * Reads and writes single settings as typed values on top of one shared SettingsStore. Whole
 * numbers, characters and flags pass through the 32-bit functions, while floating-point values
 * travel as decimal text through the string functions. A font is spread over a subkey of its own,
 * one value per field. The readers return false for a missing or unfit value and, apart from
 * readRegistryFont, then leave the caller's variable as it was, so a default can be set
 * beforehand.
 */
#include "Registry/Registry.h"

#include "platform/ScreenMetrics.h"
#include "platform/SettingsStore.h"
#include "Utility/CLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using zelvo::platform::SettingsStore;
using zelvo::platform::ValueKind;

namespace {
SettingsStore& store() { return SettingsStore::instance(); }

// "%f" in the C locale. The text is as long as it needs to be: a fixed buffer
// would cut (or overrun with) huge magnitudes, which then could not be read back.
std::string formatFixed(double value) {
    // Doubles are stored and read with '.' whatever locale the process runs in.
    CLocaleScope scope;
    char buffer[64];
    // snprintf returns the full length without the terminator even when the buffer is too small.
    // The largest double needs 316 characters (309 digits, the point and six decimals), so it
    // takes the second branch, which formats again into a string of the right size.
    const int n = std::snprintf(buffer, sizeof buffer, "%f", value);
    std::string text;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(text.data(), text.size(), "%f", value);
        // Drops the extra place that was needed only for the terminator.
        text.resize(static_cast<std::size_t>(n));
    }
    return text;
}

// atof in the C locale: leading blanks skipped, the longest number prefix
// converted, 0.0 when there is none.
double parseDouble(const std::string& text) { return ::strtod_l(text.c_str(), nullptr, cLocale()); }

bool writeFontField(const std::string& key, const char* name, DWORD value) {
    return writeRegistryDword(key, name, value);
}
} // namespace

// --- reads ------------------------------------------------------------------

bool readRegistryDword(const std::string& keyPath, const std::string& valueName, DWORD& value) {
    const auto stored = store().readDword(keyPath, valueName);
    if (!stored) return false;
    value = *stored;
    return true;
}

bool readRegistryInt(const std::string& keyPath, const std::string& valueName, int& value) {
    DWORD bits = 0;
    if (!readRegistryDword(keyPath, valueName, bits)) return false;
    // Undoes the cast in writeRegistryInt: -5 is stored as 0xFFFFFFFB and comes back as -5.
    value = static_cast<int>(bits);
    return true;
}

bool readRegistryChar(const std::string& keyPath, const std::string& valueName, char& value) {
    DWORD bits = 0;
    if (!readRegistryDword(keyPath, valueName, bits)) return false;
    // Only the low byte counts, so the sign extension done by writeRegistryChar falls away:
    // 0xFFFFFFFF gives the byte 0xFF.
    value = static_cast<char>(bits & 0xFFu);
    return true;
}

// Goes through the plain char reader; the cast back keeps the bit pattern, so a stored 200 is read
// as 200 even where char is signed.
bool readRegistryChar(const std::string& keyPath, const std::string& valueName, unsigned char& value) {
    char c = 0;
    if (!readRegistryChar(keyPath, valueName, c)) return false;
    value = static_cast<unsigned char>(c);
    return true;
}

bool readRegistryBool(const std::string& keyPath, const std::string& valueName, bool& value) {
    DWORD bits = 0;
    if (!readRegistryDword(keyPath, valueName, bits)) return false;
    // Any value other than zero counts as true, not just the 1 that writeRegistryBool stores.
    value = bits != 0;
    return true;
}

bool readRegistryString(const std::string& keyPath, const std::string& valueName, std::string& value) {
    const auto stored = store().readValue(keyPath, valueName);
    if (!stored) return false;
    // An expandable text comes back as stored; of a list of texts the first one.
    if (stored->kind != ValueKind::String && stored->kind != ValueKind::ExpandString &&
        stored->kind != ValueKind::MultiString)
        return false;
    // The size includes the terminator, so an empty text is one zero byte and passes the check
    // below.
    const auto& data = stored->data;
    // No data at all, not even the terminator, counts as missing like any other
    // unterminated text.
    if (data.empty() || data.size() > RegistryStringReadLimit || data.back() != 0) return false;
    const char* text = reinterpret_cast<const char*>(data.data());
    value.assign(text, ::strnlen(text, data.size()));
    return true;
}

// The value must be stored as text; one stored as a number is refused by readRegistryString. Text
// without a leading number still succeeds and gives 0.0.
bool readRegistryDouble(const std::string& keyPath, const std::string& valueName, double& value) {
    std::string text;
    if (!readRegistryString(keyPath, valueName, text)) return false;
    value = parseDouble(text);
    return true;
}

bool readRegistryFloat(const std::string& keyPath, const std::string& valueName, float& value) {
    double wide = 0.0;
    if (!readRegistryDouble(keyPath, valueName, wide)) return false;
    value = static_cast<float>(wide);
    return true;
}

// Reader and writer both build the key here, so they agree on it: key A with value B gives
// A\B\font, and an empty value name gives A\font.
std::string registryFontKeyPath(const std::string& keyPath, const std::string& valueName) {
    std::string path = keyPath;
    if (!valueName.empty()) path += "\\" + valueName;
    return path + "\\font";
}

LogFont defaultRegistryFont() {
    // The minus sign asks for a character height instead of a cell height. At 96 dots per inch the
    // sum is 120 * 96 / 720 = 16, so the height becomes -16.
    LogFont font;
    // 12 points (120 tenths) at the screen's resolution, as a character height.
    font.lfHeight = -((120 * zelvo::platform::screenLogicalDpiY()) / 720);
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

bool readRegistryFont(const std::string& keyPath, const std::string& valueName, LogFont& font) {
    const std::string key = registryFontKeyPath(keyPath, valueName);
    // Filled field by field and copied to the caller only at the end, so a half-read font never
    // gets out.
    LogFont local;
    LONG* longs[] = {&local.lfHeight, &local.lfWidth, &local.lfEscapement, &local.lfOrientation, &local.lfWeight};
    const char* longNames[] = {"lfHeight", "lfWidth", "lfEscapement", "lfOrientation", "lfWeight"};
    BYTE* bytes[] = {&local.lfItalic,        &local.lfUnderline,   &local.lfStrikeOut, &local.lfCharSet,
                     &local.lfOutPrecision,  &local.lfClipPrecision, &local.lfQuality, &local.lfPitchAndFamily};
    const char* byteNames[] = {"lfItalic",       "lfUnderline",     "lfStrikeOut", "lfCharSet",
                               "lfOutPrecision", "lfClipPrecision", "lfQuality",   "lfPitchAndFamily"};
    // The first missing number ends both loops, and the caller then gets the default font together
    // with false.
    bool complete = true;
    for (int i = 0; complete && i < 5; ++i) {
        DWORD bits = 0;
        complete = readRegistryDword(key, longNames[i], bits);
        *longs[i] = static_cast<LONG>(bits);
    }
    for (int i = 0; complete && i < 8; ++i) {
        unsigned char c = 0;
        complete = readRegistryChar(key, byteNames[i], c);
        *bytes[i] = c;
    }
    if (!complete) {
        font = defaultRegistryFont();
        return false;
    }
    std::string face;
    // The name must leave room for its terminator in lfFaceName. A missing or too long name
    // returns false with the caller's font untouched, unlike a missing number.
    if (!readRegistryString(key, "lfFaceName", face) || face.size() >= static_cast<std::size_t>(LF_FACESIZE))
        return false;
    // The extra byte copies the terminator as well.
    std::memcpy(local.lfFaceName, face.c_str(), face.size() + 1);
    font = local;
    return true;
}

// --- writes -----------------------------------------------------------------

bool writeRegistryDword(const std::string& keyPath, const std::string& valueName, DWORD value) {
    return store().writeDword(keyPath, valueName, value);
}

bool writeRegistryInt(const std::string& keyPath, const std::string& valueName, int value) {
    return writeRegistryDword(keyPath, valueName, static_cast<DWORD>(value));
}

bool writeRegistryChar(const std::string& keyPath, const std::string& valueName, char value) {
    // Sign-extended: -1 is stored as 0xFFFFFFFF.
    return writeRegistryDword(keyPath, valueName, static_cast<DWORD>(static_cast<int>(static_cast<signed char>(value))));
}

// Not sign-extended, unlike writeRegistryChar: 200 is stored as 200.
bool writeRegistryUChar(const std::string& keyPath, const std::string& valueName, unsigned char value) {
    return writeRegistryDword(keyPath, valueName, static_cast<DWORD>(value));
}

bool writeRegistryBool(const std::string& keyPath, const std::string& valueName, bool value) {
    return writeRegistryDword(keyPath, valueName, value ? 1u : 0u);
}

bool writeRegistryString(const std::string& keyPath, const std::string& valueName, const std::string& value) {
    // The stored text ends at the first zero, as a C text would.
    return store().writeString(keyPath, valueName, std::string_view(value.c_str()));
}

// The text has six decimals, so smaller parts are lost: 0.0000004 is stored as 0.000000 and reads
// back as 0.
bool writeRegistryDouble(const std::string& keyPath, const std::string& valueName, double value) {
    return writeRegistryString(keyPath, valueName, formatFixed(value));
}

bool writeRegistryFloat(const std::string& keyPath, const std::string& valueName, float value) {
    return writeRegistryDouble(keyPath, valueName, static_cast<double>(value));
}

// Writes the numbers first and the face name last, under the names readRegistryFont looks for; a
// field renamed here must be renamed there too.
bool writeRegistryFont(const std::string& keyPath, const std::string& valueName, const LogFont& font) {
    const std::string key = registryFontKeyPath(keyPath, valueName);
    const struct {
        const char* name;
        DWORD value;
    } fields[] = {
        {"lfHeight", static_cast<DWORD>(font.lfHeight)},
        {"lfWidth", static_cast<DWORD>(font.lfWidth)},
        {"lfEscapement", static_cast<DWORD>(font.lfEscapement)},
        {"lfOrientation", static_cast<DWORD>(font.lfOrientation)},
        {"lfWeight", static_cast<DWORD>(font.lfWeight)},
        {"lfItalic", font.lfItalic},
        {"lfUnderline", font.lfUnderline},
        {"lfStrikeOut", font.lfStrikeOut},
        {"lfCharSet", font.lfCharSet},
        {"lfOutPrecision", font.lfOutPrecision},
        {"lfClipPrecision", font.lfClipPrecision},
        {"lfQuality", font.lfQuality},
        {"lfPitchAndFamily", font.lfPitchAndFamily},
    };
    // Stops at the first failure; fields written before it stay in the store.
    for (const auto& field : fields)
        if (!writeFontField(key, field.name, field.value)) return false;
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    const std::string face(font.lfFaceName, ::strnlen(font.lfFaceName, sizeof font.lfFaceName));
    return writeRegistryString(key, "lfFaceName", face);
}
