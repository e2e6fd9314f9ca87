/*
 * Holds the dash style, width code and colour of a line, turns them into a pen and carries them
 * through the registry and the binary streams. The constructor and both ways of reading pass style
 * and width through the setters, so values from outside are normalised before they are stored. The
 * write and read of each form must keep the same names or field order.
 */
#include "Vector2D/UserLineAttributes.h"

#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Exceptions/KDTReadException.h"
#include "Registry/Registry.h"
#include "Vector2D/PlotAlpha.h"

#include <QColor>
#include <QPen>

#include <cstdio>

UserLineAttributes::UserLineAttributes(std::int32_t lineStyle, std::int32_t code, const ColorRGBA& c) : colour(c) {
    setLineStyle(lineStyle);
    setWidthCode(code);
}

void UserLineAttributes::setLineStyle(std::int32_t s) { style = (s >= 1 && s <= 4) ? s : Solid; }

std::int32_t UserLineAttributes::getLineStyle() const { return (style >= 1 && style <= 4) ? style : Solid; }

// The fallback is Medium, although a default-constructed object starts as Thin.
void UserLineAttributes::setWidthCode(std::int32_t code) { widthCode = (code == Thin || code == Thick) ? code : Medium; }

int UserLineAttributes::getPixelWidth() const {
    if (widthCode == Thin) return 1;
    if (widthCode == Thick) return 5;
    return 3;
}

QPen UserLineAttributes::createPen() const {
    // The alpha comes from currentPlotAlpha; the alpha stored in the colour is saved and compared
    // but has no effect on the pen.
    QPen pen(QColor(colour.red, colour.green, colour.blue, currentPlotAlpha()));
    pen.setWidthF(getPixelWidth());
    // The dash styles keep their order: solid, dash, dot, dash-dot, dash-dot-dot.
    pen.setStyle(static_cast<Qt::PenStyle>(static_cast<int>(Qt::SolidLine) + getLineStyle()));
    // Flat caps end each dash at its own length; a square or round cap would add half the pen
    // width at both ends and narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

bool UserLineAttributes::writeToRegistry(const std::string& keyPath, const std::string& name) const {
    const std::string key = keyPath + "\\" + name;
    bool ok = writeRegistryInt(key, "width", widthCode);
    // The call stands before "&& ok" so that a failed write doesn't keep the remaining values from
    // being written.
    ok = writeRegistryInt(key, "style", style) && ok;
    ok = writeRegistryDword(key, "color", colour.getColorRef()) && ok;
    ok = writeRegistryDword(key, "alpha", colour.alpha) && ok;
    return ok;
}

void UserLineAttributes::readFromRegistry(const std::string& keyPath, const std::string& name) {
    const std::string key = keyPath + "\\" + name;
    int value = 0;
    if (readRegistryInt(key, "width", value)) setWidthCode(value);
    if (readRegistryInt(key, "style", value)) setLineStyle(value);
    DWORD colorRef = 0;
    DWORD alpha = 0;
    // Both values go to locals first, so a missing alpha can't leave a new colour with the old
    // alpha.
    if (readRegistryDword(key, "color", colorRef) && readRegistryDword(key, "alpha", alpha)) {
        colour.setColorRef(colorRef);
        colour.alpha = static_cast<std::uint8_t>(alpha & 0xFF);
    }
}

std::string UserLineAttributes::getIdText() const {
    char text[64];
    std::snprintf(text, sizeof text, "%08X-%08X-%02X-%08X", static_cast<unsigned>(style),
                  static_cast<unsigned>(widthCode), static_cast<unsigned>(colour.alpha),
                  static_cast<unsigned>(colour.getColorRef()));
    return text;
}

void UserLineAttributes::write(BinaryOutStream& out) const {
    out.write(style);
    out.write(widthCode);
    colour.write(out);
}

void UserLineAttributes::read(BinaryInStream& in) {
    try {
        std::int32_t s = 0;
        std::int32_t w = 0;
        in.read(s);
        // Applied at once: if a later read throws, the style has already changed.
        setLineStyle(s);
        in.read(w);
        setWidthCode(w);
        colour.read(in);
    } catch (const KDTReadException&) {
        // Must come before the catch-all, which would replace the original error with the general
        // one.
        throw;
    } catch (...) {
        throw KDTReadException("ZelvoCLibrary/FastPlot/UserLineAttributes", "UserLineAttributes::read", 147,
                               "error reading UserLineAttributes");
    }
}

std::pair<std::int32_t, std::int32_t> lineCodeToAttributes(int lineCode) {
    using A = UserLineAttributes;
    // Higher bits are dropped, so 464 (0x1D0) is treated as 208 and gives a thick dotted line.
    // Codes without a case become a thin solid line.
    switch (lineCode & 0xFF) {
    case 208: case 209: case 220: return {A::Dot, A::Thick};
    case 219: return {A::Dash, A::Thick};
    case 222: case 223: return {A::Solid, A::Thick};
    case 221: case 240: case 242: case 252: case 253: return {A::Solid, A::Medium};
    case 239: case 243: return {A::DashDot, A::Medium};
    case 241: case 246: return {A::Dash, A::Medium};
    case 244: case 248: return {A::DashDotDot, A::Medium};
    case 245: case 247: case 249: case 250: case 251: case 254: return {A::Dot, A::Medium};
    default: return {A::Solid, A::Thin};
    }
}
