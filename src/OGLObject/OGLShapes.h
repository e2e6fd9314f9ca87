#pragma once
// The simple objects of the 3D view: a box frame, a cylinder or cone and a
// sphere (the sky dome, seen from inside). The cylinder and the sphere draw
// with their host's quadrics and draw nothing without a host.
#include "OGLObject/OGLObject.h"
#include "OGLObject/OGLTexture.h"

#include <cstdint>
#include <memory>

struct RGBAColor {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    std::uint8_t alpha = 255;
};

// Two rectangles, at the top and at the bottom of the bounds; no upright edges.
class OGLBox : public OGLObject {
public:
    void setBounds(float minX, float maxX, float minY, float maxY, float minZ, float maxZ);
    void setColor(const RGBAColor& value);

protected:
    void draw(const ChartView* context) override;

private:
    RGBAColor color;
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};

// A GLU cylinder along the local z axis from the base (z = 0) to the top
// (z = height), placed at its position; a base radius of 0 makes a cone.
class OGLCylinder : public OGLObject {
public:
    void setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    void setPosition(float x, float y, float z);
    void setBaseRadius(float radius);
    void setTopRadius(float radius);
    void setHeight(float value);

protected:
    void draw(const ChartView* context) override;

private:
    int slices = 20;
    int stacks = 20;
    RGBAColor color;
    float baseRadius = 100;
    float topRadius = 100;
    float height = 0;
    float x = 0, y = 0, z = 0;
};

// A GLU sphere around its position, optionally with a texture and seen from inside.
class OGLSphere : public OGLObject {
public:
    void setPosition(float x, float y, float z);
    void setRadius(float value);
    void setTextured(bool on);
    void setInside(bool on);
    // A texture "texture" of the picture's own size; none removes the texture.
    void setTexture(const QImage* bitmap);
    const OGLTexture* getTexture() const { return texture.get(); }

protected:
    void draw(const ChartView* context) override;
    void prepare() override;

private:
    int slices = 20;
    int stacks = 20;
    RGBAColor color;
    float radius = 100;
    float x = 0, y = 0, z = 0;
    bool inside = false;
    bool textured = false;
    std::unique_ptr<OGLTexture> texture;
};
