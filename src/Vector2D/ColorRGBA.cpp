#include "Vector2D/ColorRGBA.h"

#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Exceptions/KDTReadException.h"

void ColorRGBA::write(BinaryOutStream& out) const {
    out.write(red);
    out.write(green);
    out.write(blue);
    out.write(alpha);
}

void ColorRGBA::read(BinaryInStream& in) {
    try {
        in.read(red);
        in.read(green);
        in.read(blue);
        in.read(alpha);
    } catch (...) {
        // The report names the source the way every other reader of the plot files does,
        // not the path of the machine that built the program.
        throw KDTReadException("ZelvoCLibrary/FastPlot/ColorRGBA", "ColorRGBA::read", __LINE__, "error reading ColorRGBA");
    }
}

std::uint32_t ColorRGBA::getColorRef() const {
    return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(blue) << 16);
}

void ColorRGBA::setColorRef(std::uint32_t colorRef) {
    red = static_cast<std::uint8_t>(colorRef & 0xFF);
    green = static_cast<std::uint8_t>((colorRef >> 8) & 0xFF);
    blue = static_cast<std::uint8_t>((colorRef >> 16) & 0xFF);
}
