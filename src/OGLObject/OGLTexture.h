#pragma once
// A picture as an RGBA OpenGL texture: scaled to the texture's size, rows
// bottom-up, every pixel with alpha 127. A texture without a picture is empty:
// it is never bound, and its object draws its plain colours.
//
// The pixels reach OpenGL through upload(), outside any display list; bind()
// only selects the texture, so a list that binds it shows later pictures too.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

class OGLTexture {
public:
    // A texture of width x height cleared to (0, 0, 0, 127), then filled from
    // the picture (none: empty).
    OGLTexture(std::string name, int width, int height, const QImage* bitmap);
    virtual ~OGLTexture();
    OGLTexture(const OGLTexture&) = delete;
    OGLTexture& operator=(const OGLTexture&) = delete;

    // True when there is a picture to show.
    virtual bool activate() = 0;
    virtual void bind() = 0;
    virtual void unbind() = 0;
    // Hands changed pixels to OpenGL (needs the owner's context current).
    virtual void upload() = 0;

    // Every pixel (0, 0, 0, 127).
    void clear();
    // The picture scaled (bilinear) into the texture; none clears and empties it.
    void copyBitmapPixels(const QImage* bitmap);

    const std::string& getName() const { return name; }
    bool isEmpty() const { return empty; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // RGBA, bottom row first.
    const std::vector<std::uint8_t>& getPixels() const { return pixels; }

protected:
    std::string name;
    unsigned textureName = 0;
    // The serial of the context the texture name belongs to (OffscreenGLContext).
    std::uint64_t textureContext = 0;
    bool empty = false;
    // The pixels changed since the last upload.
    bool dirty = true;
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
};

// A 2D texture object.
class OGLTexture2D : public OGLTexture {
public:
    OGLTexture2D(std::string name, int width, int height, const QImage* bitmap);
    ~OGLTexture2D() override;

    bool activate() override { return !empty; }
    // Clamped, linearly filtered, modulating the lit colour; nothing when empty.
    void bind() override;
    void unbind() override;
    void upload() override;
};
