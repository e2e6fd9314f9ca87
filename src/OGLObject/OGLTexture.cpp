/*
 * Keeps an RGBA copy of a picture in memory and passes it to OpenGL when needed. Filling or
 * clearing the pixels sets the dirty flag, and upload() sends them and resets it. The texture name
 * is tied to a context serial: under another context upload() makes a new name and sends the
 * pixels again. bind() and unbind() refer to the name alone, so they can be recorded in a display
 * list.
 */
#include "OGLObject/OGLTexture.h"

#include "Exceptions/Logger.h"
#include "OGLObject/GL.h"
#include "OGLObject/OffscreenGLContext.h"

#include <utility>

namespace {
constexpr std::uint8_t TextureAlpha = 127;
}

// A size below 1 becomes 1: 0 x 5 gives 1 x 5 pixels, 20 bytes. The buffer is sized from the
// members, which are declared before it and so are set first.
OGLTexture::OGLTexture(std::string textureName_, int w, int h, const QImage* bitmap)
    : name(std::move(textureName_)), width(w > 0 ? w : 1), height(h > 0 ? h : 1),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
    clear();
    copyBitmapPixels(bitmap);
}

OGLTexture::~OGLTexture() = default;

void OGLTexture::clear() {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
        pixels[i + 3] = TextureAlpha;
    }
    // The empty flag is left alone; copyBitmapPixels() decides it.
    dirty = true;
}

void OGLTexture::copyBitmapPixels(const QImage* bitmap) {
    if (bitmap == nullptr || bitmap->isNull()) {
        clear();
        empty = true;
        return;
    }
    empty = false;
    // The copy loop steps three bytes a pixel, so the source must be RGB888; a picture's own alpha
    // is lost here.
    const QImage source = bitmap->format() == QImage::Format_RGB888 ? *bitmap
                                                                     : bitmap->convertToFormat(QImage::Format_RGB888);
    const QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull() || scaled.format() != QImage::Format_RGB888) {
        ZELVO_LOG("OGLTexture::copyBitmapPixels", "failed locking bitmap bits");
        return;
    }
    // Picture rows run top-down, texture rows bottom-up.
    for (int r = 0; r < height; ++r) {
        // Fetched anew for each row, since QImage pads rows to a multiple of four bytes. With
        // height 4, picture row 0 lands in texture row 3.
        const std::uint8_t* in = scaled.constScanLine(r);
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(height - 1 - r) * width * 4u;
        for (int x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = TextureAlpha;
        }
    }
    dirty = true;
}

OGLTexture2D::OGLTexture2D(std::string textureName_, int w, int h, const QImage* bitmap)
    : OGLTexture(std::move(textureName_), w, h, bitmap) {
    // With no context current the name stays 0 and upload() makes it later.
    textureContext = OffscreenGLContext::currentSerial();
    if (textureContext != 0) glGenTextures(1, &textureName);
}

OGLTexture2D::~OGLTexture2D() {
    // In another context the same number may name a different texture.
    if (textureName != 0 && textureContext != 0 && OffscreenGLContext::currentSerial() == textureContext)
        glDeleteTextures(1, &textureName);
}

void OGLTexture2D::upload() {
    const std::uint64_t current = OffscreenGLContext::currentSerial();
    if (current == 0) return;
    if (textureName == 0 || textureContext != current) {
        glGenTextures(1, &textureName);
        textureContext = current;
        // The new name has no image yet, so the pixels must go out even if they did not change.
        dirty = true;
    }
    if (!dirty || empty) return;
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter needs mipmaps, and only level 0 is supplied below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    dirty = false;
}

void OGLTexture2D::bind() {
    if (empty) return;
    glBindTexture(GL_TEXTURE_2D, textureName);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void OGLTexture2D::unbind() {
    if (empty) return;
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
