#pragma once
// How the program fills closed user-plot lines: one of the 53 hatch styles with a
// fore (hatch) and a back colour, or none chosen (-1).
#include "Vector2D/ColorRGBA.h"

#include <array>
#include <cstdint>
#include <string>

class QBrush;

class UserLineBrushAttributes {
public:
    static constexpr std::int32_t NoFill = -1;
    static constexpr int HatchStyleCount = 53;

    UserLineBrushAttributes() = default;
    UserLineBrushAttributes(std::int32_t fillStyle, const ColorRGBA& fore, const ColorRGBA& back);
    UserLineBrushAttributes(const UserLineBrushAttributes&) = default;
    UserLineBrushAttributes& operator=(const UserLineBrushAttributes&) = default;
    virtual ~UserLineBrushAttributes() = default;

    // Fill style (4 bytes, little-endian), fore colour, back colour: 12 bytes.
    virtual void write(BinaryOutStream& out) const;
    // A KDTReadException passes through; any other failure becomes KDTReadException
    // "error reading UserLineBrushAttributes". A short read leaves the stream failed.
    virtual void read(BinaryInStream& in);

    // 0..52 are kept, anything else becomes -1 (none chosen).
    void setFillStyle(std::int32_t style);
    std::int32_t getFillStyle() const { return fillStyle; }
    // toHatchStyle of the fill style.
    int getHatchStyle() const;
    void setForeColour(const ColorRGBA& c) { foreColour = c; }
    void setBackColour(const ColorRGBA& c) { backColour = c; }
    const ColorRGBA& getForeColour() const { return foreColour; }
    const ColorRGBA& getBackColour() const { return backColour; }

    // The hatch brush: the 8x8 pattern of the hatch style in the fore colour on the
    // back colour, each with its own alpha.
    QBrush createBrush() const;

    // Writes "style", "fg color", "fg alpha", "bg color", "bg alpha" below
    // keyPath + "\" + name.
    bool writeToRegistry(const std::string& keyPath, const std::string& name) const;
    // Reads them back; a colour changes only when both its values are there.
    void readFromRegistry(const std::string& keyPath, const std::string& name);

    bool operator==(const UserLineBrushAttributes& other) const {
        return fillStyle == other.fillStyle && foreColour == other.foreColour && backColour == other.backColour;
    }

private:
    std::int32_t fillStyle = NoFill;
    ColorRGBA foreColour;
    ColorRGBA backColour;
};

// 0..52 unchanged; anything else (-1 included) 17, the 90-percent hatch.
int toHatchStyle(int style);

// The 8x8 pattern of a hatch style (after toHatchStyle): one byte per row from the
// top, the most significant bit the leftmost pixel; a set bit is fore colour.
std::array<std::uint8_t, 8> hatchPattern(int hatchStyle);
