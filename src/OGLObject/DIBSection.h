#pragma once
// The picture an off-screen render draws into: rows of RGBA pixels, bottom row
// first, each row a whole multiple of 4 pixels wide (a width of 5 makes rows of
// 8), of which the requested width counts. An OpenGL context draws into it
// directly (OffscreenGLContext over bits()).
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;

class DIBSection {
public:
    DIBSection() = default;
    virtual ~DIBSection() = default;
    DIBSection(const DIBSection&) = delete;
    DIBSection& operator=(const DIBSection&) = delete;

    // A black picture of that size (bit count 24: red, green and blue count).
    void create(unsigned width, unsigned height, int bitCount);
    void release();

    // Null when there is no picture.
    std::uint8_t* bits() { return pixels.empty() ? nullptr : pixels.data(); }
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    // Pixels per row.
    int getStride() const { return stride; }
    int getBitCount() const { return bitCount; }

    // Red, green, blue and 0 of pixel (x, y from the top); false (nothing
    // written) outside the requested size.
    bool getPixel(unsigned x, unsigned y, std::array<std::uint8_t, 4>& pixel) const;
    // The requested size from (sourceX, sourceY) onward, drawn at (0, 0).
    void draw(QPainter& painter, int sourceX, int sourceY) const;
    // The requested size as an opaque picture, top row first.
    QImage toImage() const;

private:
    std::vector<std::uint8_t> pixels;
    unsigned width = 0;
    unsigned height = 0;
    int stride = 0;
    int bitCount = 0;
};
