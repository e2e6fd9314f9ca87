/*
 * Describes a two-colour hatch fill and turns it into a brush. A style number from 0 to 52 selects
 * an 8 by 8 pattern, which createBrush paints into a small image that the brush repeats. In a
 * pattern each byte is a row from the top and bit 0x80 is the leftmost pixel. The style and both
 * colours are also kept in the registry and the binary streams, and every route that sets the
 * style goes through setFillStyle.
 */
#include "Vector2D/UserLineBrushAttributes.h"

#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Exceptions/KDTReadException.h"
#include "Registry/Registry.h"

#include <QBrush>
#include <QColor>
#include <QImage>

namespace {

using Pattern = std::array<std::uint8_t, 8>;

// Bits pushed out on the right come back on the left: 0xE0 by 6 gives 0x83. That wrap lets a
// slanted line run on across the edge of the tile.
std::uint8_t rotateRight(std::uint8_t v, int n) {
    n &= 7;
    // For n = 0 the second shift would be 8; the mask makes it 0 and the value stays as it is. The
    // cast drops bits shifted beyond the byte.
    return static_cast<std::uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}

// Mirror of rotateRight: 0x07 by 6 gives 0xC1.
std::uint8_t rotateLeft(std::uint8_t v, int n) {
    n &= 7;
    return static_cast<std::uint8_t>((v << n) | (v >> ((8 - n) & 7)));
}

// Percentage fills set the pixels of an ordered-dither matrix below a count, so
// every density is evenly spread and 50 percent is a checkerboard.
Pattern percentPattern(int percent) {
    // Holds each number from 0 to 63 once, so exactly count pixels are set, and a denser fill
    // contains all pixels of a lighter one.
    static const int kDither[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    // Rounds to the nearest of 64 pixels: 25 percent gives 16, 5 percent gives 3 and 90 percent
    // gives 58.
    const int count = (percent * 64 + 50) / 100;
    Pattern p{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (kDither[y][x] < count) p[y] |= static_cast<std::uint8_t>(0x80 >> x);
    return p;
}

// Builds a pattern by calling f with each row number, 0 at the top.
template <class F>
Pattern rows(F f) {
    Pattern p{};
    for (int i = 0; i < 8; ++i) p[i] = f(i);
    return p;
}

} // namespace

// An out-of-range style draws as 17, the 90 percent fill, so callers get a usable pattern for any
// int.
int toHatchStyle(int style) { return (style >= 0 && style <= 52) ? style : 17; }

std::array<std::uint8_t, 8> hatchPattern(int hatchStyle) {
    // Normalising first bounds the switch to 0..52, which is why the last style can sit in the
    // default label.
    switch (toHatchStyle(hatchStyle)) {
    case 0: return {0xFF, 0, 0, 0, 0, 0, 0, 0};                                  // horizontal
    case 1: return rows([](int) { return std::uint8_t{0x80}; });                // vertical
    // The set pixel moves one to the right per row; the next tile takes up the line at its corner.
    case 2: return rows([](int i) { return static_cast<std::uint8_t>(0x80 >> i); }); // forward diagonal
    case 3: return rows([](int i) { return static_cast<std::uint8_t>(0x01 << i); }); // backward diagonal
    case 4: return {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};             // cross
    // The two diagonals above combined by OR.
    case 5: return rows([](int i) { return static_cast<std::uint8_t>((0x80 >> i) | (0x01 << i)); }); // diagonal cross
    case 6: return percentPattern(5);
    case 7: return percentPattern(10);
    case 8: return percentPattern(20);
    case 9: return percentPattern(25);
    case 10: return percentPattern(30);
    case 11: return percentPattern(40);
    case 12: return percentPattern(50);
    case 13: return percentPattern(60);
    case 14: return percentPattern(70);
    case 15: return percentPattern(75);
    case 16: return percentPattern(80);
    case 17: return percentPattern(90);
    // 0x88 has two pixels four apart, so the tile carries two parallel lines; each row turns them
    // one pixel further right.
    case 18: return rows([](int i) { return rotateRight(0x88, i); });  // light downward diagonal
    case 19: return rows([](int i) { return rotateLeft(0x11, i); });   // light upward diagonal
    // The same slant as 18 with lines two pixels wide.
    case 20: return rows([](int i) { return rotateRight(0xCC, i); });  // dark downward diagonal
    case 21: return rows([](int i) { return rotateLeft(0x33, i); });   // dark upward diagonal
    // One line three pixels wide per tile, so its period is 8 pixels instead of 4.
    case 22: return rows([](int i) { return rotateRight(0xE0, i); });  // wide downward diagonal
    case 23: return rows([](int i) { return rotateLeft(0x07, i); });   // wide upward diagonal
    case 24: return rows([](int) { return std::uint8_t{0x88}; });      // light vertical
    case 25: return {0xFF, 0, 0, 0, 0xFF, 0, 0, 0};                    // light horizontal
    case 26: return rows([](int) { return std::uint8_t{0xAA}; });      // narrow vertical
    case 27: return {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};              // narrow horizontal
    case 28: return rows([](int) { return std::uint8_t{0xCC}; });      // dark vertical
    case 29: return {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};              // dark horizontal
    case 30: return {0x88, 0x44, 0x22, 0x11, 0, 0, 0, 0};              // dashed downward diagonal
    case 31: return {0x11, 0x22, 0x44, 0x88, 0, 0, 0, 0};              // dashed upward diagonal
    case 32: return {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};                    // dashed horizontal
    case 33: return {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08};  // dashed vertical
    case 34: return {0x80, 0x04, 0x40, 0x02, 0x20, 0x01, 0x10, 0x08};  // small confetti
    case 35: return {0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D};  // large confetti
    case 36: return {0x81, 0x42, 0x24, 0x18, 0, 0, 0, 0};              // zigzag
    case 37: return {0x18, 0x25, 0xC0, 0, 0x18, 0x25, 0xC0, 0};        // wave
    case 38: return {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81};  // diagonal brick
    case 39: return {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};  // horizontal brick
    case 40: return {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51};  // weave
    case 41: return {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0};  // plaid
    case 42: return {0, 0x10, 0x08, 0x10, 0, 0x01, 0x80, 0x01};        // divot
    case 43: return {0xAA, 0, 0x80, 0, 0x80, 0, 0x80, 0};              // dotted grid
    case 44: return {0x80, 0, 0x22, 0, 0x08, 0, 0x22, 0};              // dotted diamond
    case 45: return {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01};  // shingle
    case 46: return {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99};  // trellis
    case 47: return {0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8};  // sphere
    case 48: return {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88};  // small grid
    case 49: return {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33};  // small checkerboard
    case 50: return {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};  // large checkerboard
    case 51: return {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41, 0x80};  // outlined diamond
    default: return {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0};     // solid diamond (52)
    }
}

UserLineBrushAttributes::UserLineBrushAttributes(std::int32_t style, const ColorRGBA& fore, const ColorRGBA& back)
    : foreColour(fore), backColour(back) {
    // Set in the body and not in the initialiser list so that the range test applies here too.
    setFillStyle(style);
}

// Out-of-range values are stored as NoFill, not as the substitute 17 that toHatchStyle uses for
// drawing.
void UserLineBrushAttributes::setFillStyle(std::int32_t style) { fillStyle = (style >= 0 && style <= 52) ? style : NoFill; }

// The style to draw with, which can differ from the stored one because of the substitute in
// toHatchStyle.
int UserLineBrushAttributes::getHatchStyle() const { return toHatchStyle(fillStyle); }

QBrush UserLineBrushAttributes::createBrush() const {
    const Pattern p = hatchPattern(getHatchStyle());
    // This format keeps an alpha per pixel, so foreground and background can be transparent
    // independently.
    QImage image(8, 8, QImage::Format_ARGB32);
    const QRgb fore = qRgba(foreColour.red, foreColour.green, foreColour.blue, foreColour.alpha);
    const QRgb back = qRgba(backColour.red, backColour.green, backColour.blue, backColour.alpha);
    // A new QImage has undefined contents, so the loop has to set all 64 pixels, background
    // included.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, (p[y] & (0x80 >> x)) ? fore : back);
    // As a texture the image repeats over the filled area, so a pattern has to join up with itself
    // at its edges.
    return QBrush(image);
}

bool UserLineBrushAttributes::writeToRegistry(const std::string& keyPath, const std::string& name) const {
    const std::string key = keyPath + "\\" + name;
    bool ok = writeRegistryInt(key, "style", fillStyle);
    // Each write runs even after an earlier one failed; the result is true only if all five
    // succeeded.
    ok = writeRegistryDword(key, "fg color", foreColour.getColorRef()) && ok;
    ok = writeRegistryDword(key, "fg alpha", foreColour.alpha) && ok;
    ok = writeRegistryDword(key, "bg color", backColour.getColorRef()) && ok;
    ok = writeRegistryDword(key, "bg alpha", backColour.alpha) && ok;
    return ok;
}

namespace {
// Changes the colour only when both its values could be read; otherwise it keeps what it had.
// Reading into locals first prevents a mix of old and new parts.
void readColour(const std::string& key, const char* colorName, const char* alphaName, ColorRGBA& colour) {
    DWORD alpha = 0;
    DWORD colorRef = 0;
    if (readRegistryDword(key, alphaName, alpha) && readRegistryDword(key, colorName, colorRef)) {
        colour.setColorRef(colorRef);
        // Only the low byte counts: a stored 0x1FF becomes 255.
        colour.alpha = static_cast<std::uint8_t>(alpha & 0xFF);
    }
}
} // namespace

void UserLineBrushAttributes::readFromRegistry(const std::string& keyPath, const std::string& name) {
    const std::string key = keyPath + "\\" + name;
    int style = 0;
    // A missing style leaves the current one, while a stored number outside the range becomes
    // NoFill.
    if (readRegistryInt(key, "style", style)) setFillStyle(style);
    // The two colours are independent: one can be restored while the other keeps its value.
    readColour(key, "fg color", "fg alpha", foreColour);
    readColour(key, "bg color", "bg alpha", backColour);
}

void UserLineBrushAttributes::write(BinaryOutStream& out) const {
    // Style, foreground, background: read takes them in this order, and the form carries no names
    // or tags to detect a swap.
    out.write(fillStyle);
    foreColour.write(out);
    backColour.write(out);
}

void UserLineBrushAttributes::read(BinaryInStream& in) {
    try {
        std::int32_t style = 0;
        in.read(style);
        // Takes effect before the colours are read, so a failure further on leaves the object
        // partly updated.
        setFillStyle(style);
        foreColour.read(in);
        backColour.read(in);
    } catch (const KDTReadException&) {
        // Passes an error that already has the right type on unchanged, with its own place and
        // text; anything else is wrapped below.
        throw;
    } catch (...) {
        throw KDTReadException("ZelvoCLibrary/FastPlot/UserLineBrushAttributes", "UserLineBrushAttributes::read", 112,
                               "error reading UserLineBrushAttributes");
    }
}
