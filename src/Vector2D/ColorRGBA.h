#pragma once
// A colour of four bytes in the order red, green, blue, alpha. Its stream form is
// those four bytes in that order.
#include <cstdint>

class BinaryInStream;
class BinaryOutStream;

class ColorRGBA {
public:
    ColorRGBA() = default;
    ColorRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}
    ColorRGBA(const ColorRGBA&) = default;
    ColorRGBA& operator=(const ColorRGBA&) = default;
    virtual ~ColorRGBA() = default;

    virtual void write(BinaryOutStream& out) const;
    // Any exception while reading becomes KDTReadException "error reading ColorRGBA";
    // a short read leaves the stream failed for the caller to check.
    virtual void read(BinaryInStream& in);

    // The Windows colour value: red in the low byte, then green, then blue.
    std::uint32_t getColorRef() const;
    // Red, green and blue from the three low bytes of a Windows colour value.
    void setColorRef(std::uint32_t colorRef);

    bool operator==(const ColorRGBA& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }

    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};
