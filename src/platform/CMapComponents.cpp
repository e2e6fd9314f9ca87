/*
 * Holds the parts of the chart component interface that need more than a declaration: identifiers
 * read from text, the parameter lookup, the whole-world region and the choice of components.
 */
#include "platform/CMapComponents.h"

#include <cctype>

namespace cmap {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

Guid guidFromText(const char* text) {
    Guid guid{};
    std::size_t byte = 0;
    int high = -1;
    // Braces and dashes are skipped and digits pair up high first, so "{4C0D" gives 0x4C, 0x0D.
    // Bytes without digits stay zero.
    for (const char* p = text; *p != '\0' && byte < guid.size(); ++p) {
        const int digit = hexDigit(*p);
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            guid[byte++] = static_cast<std::uint8_t>(high * 16 + digit);
            high = -1;
        }
    }
    return guid;
}

Guid chartDatabaseKind() {
    static const Guid kind = guidFromText("{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
    return kind;
}

const Variant* DisplayParameters::find(int key) const {
    // The first match wins, and a key without a value counts as absent.
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        if (keys[i] == key) return &values[i];
    return nullptr;
}

// Latitude ends at 2^30, which is 90 degrees; longitude stops one unit short of 180, as 2^31 does
// not fit.
Region Region::world() { return Region{-2147483647, -1073741824, 2147483647, 1073741824}; }

Components& installedComponents() {
    static NoComponents none;
    return ScopedComponents::installedOr(none);
}

} // namespace cmap
