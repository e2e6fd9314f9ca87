#pragma once
// How the program draws a line the navigator can restyle (user-plot lines, tracks,
// routes, the grid, rulers): dash style, width and colour. Kept in the registry
// under its owner's key and carried in the binary stream forms.
#include "Vector2D/ColorRGBA.h"

#include <cstdint>
#include <string>
#include <utility>

class QPen;

class UserLineAttributes {
public:
    enum Style { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };
    enum Width { Thin = 0, Medium = 1, Thick = 2 };

    UserLineAttributes() = default;
    UserLineAttributes(std::int32_t style, std::int32_t widthCode, const ColorRGBA& colour);
    UserLineAttributes(const UserLineAttributes&) = default;
    UserLineAttributes& operator=(const UserLineAttributes&) = default;
    virtual ~UserLineAttributes() = default;

    // Style, width code (4 bytes each, little-endian) and the colour's four bytes.
    virtual void write(BinaryOutStream& out) const;
    // Reads that form, normalising as the setters do. A KDTReadException passes
    // through; any other failure becomes KDTReadException "error reading
    // UserLineAttributes". A short read leaves the stream failed.
    virtual void read(BinaryInStream& in);

    // 1..4 are kept, anything else becomes solid.
    void setLineStyle(std::int32_t style);
    std::int32_t getLineStyle() const;
    // 0 thin, 2 thick, anything else medium.
    void setWidthCode(std::int32_t code);
    std::int32_t getWidthCode() const { return widthCode; }
    // 1, 3 or 5 pixels.
    int getPixelWidth() const;
    void setColour(const ColorRGBA& c) { colour = c; }
    const ColorRGBA& getColour() const { return colour; }

    // A pen of the attribute's red, green and blue, the user plots' common alpha,
    // getPixelWidth in world units and the dash style.
    QPen createPen() const;

    // Writes "width", "style", "color", "alpha" below keyPath + "\" + name.
    bool writeToRegistry(const std::string& keyPath, const std::string& name) const;
    // Reads them back; missing values keep the fields, and the colour changes only
    // when both "color" and "alpha" are there.
    void readFromRegistry(const std::string& keyPath, const std::string& name);

    // "%08X-%08X-%02X-%08X" of style, width code, alpha and the colour value: equal
    // attributes give equal texts.
    std::string getIdText() const;

    bool operator==(const UserLineAttributes& other) const {
        return style == other.style && widthCode == other.widthCode && colour == other.colour;
    }

private:
    std::int32_t style = Solid;
    std::int32_t widthCode = Thin;
    ColorRGBA colour;
};

// The (style, width code) of a line-type code of the imported KLW plot files (only
// the low byte counts).
std::pair<std::int32_t, std::int32_t> lineCodeToAttributes(int lineCode);
