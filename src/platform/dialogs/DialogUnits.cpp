/*
 * Scales dialog layouts to pixels: a face name and point size give a font, the font's measured
 * metrics give base units, and these convert each rectangle. Units should therefore come from the
 * font the dialog really uses. One rounding helper serves both font size and rectangles.
 */
#include "platform/dialogs/DialogUnits.h"

#include <QFontMetrics>
#include <algorithm>
#include <cctype>
#include <cstdint>

namespace zelvo::platform {

std::string mapFontFace(const std::string& face) {
    std::string lower(face);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr const char* sansFaces[] = {"ms sans serif", "microsoft sans serif", "ms shell dlg", "ms shell dlg 2",
                                                "arial", "tahoma", "system", ""};
    for (const char* name : sansFaces)
        if (lower == name) return "Liberation Sans";
    return face;
}

QFont dialogFont(const std::string& face, int pointSize) {
    QFont font(QString::fromStdString(mapFontFace(face)));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, mulDiv(pointSize > 0 ? pointSize : 8, 96, 72)));
    return font;
}

BaseUnits baseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits units;
    // Rounds the average over 52 letters in two integer steps: a width of 291 gives 11, then (11 +
    // 1) / 2 = 6.
    units.x = std::max(1, (width / 26 + 1) / 2);
    units.y = std::max(1, metrics.height());
    return units;
}

int mulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    // Half the divisor is added to the magnitude and the sign goes back last, since integer
    // division truncates: -7 * 6 / 4 takes (42 + 2) / 4 = 11 and gives -11.
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect dialogUnitsToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
    return QRect(mulDiv(x, units.x, 4), mulDiv(y, units.y, 8), mulDiv(cx, units.x, 4), mulDiv(cy, units.y, 8));
}

} // namespace zelvo::platform
