#pragma once
// The depth picture of the chart window: the height of the depth surface under
// every pixel, for the depth under the mouse cursor without a search of the
// triangles. The height is read back from the depth buffer, which an
// orthographic projection fills linearly in z: exact inside every triangle,
// and a pixel the surface does not cover has no height.
//
// The colour picture beside it encodes each corner's height as the 24-bit
// value (z - zmin) / range x 16777215 (red the low byte), blended across the
// triangles.
#include "OGLObject/OffscreenSurfaceRender.h"

#include <optional>

class OGLZBuffer : public OffscreenSurfaceRender {
public:
    // zmin and zmax in either order; nearly equal ones get zmax raised by 1e-6.
    // The picture holds every height from zmin to zmax, whatever their sign.
    void setup(int width, int height, float zmin, float zmax);

    // The surface height at the client pixel (y from the top); none outside the
    // picture, before a render, or where the surface does not reach.
    std::optional<float> getDepthAt(int x, int y);

    float getZMin() const { return zmin; }
    float getZMax() const { return zmax; }
    float getRange() const { return range; }
    // The colour code of a height (clamped to 0..16777215).
    std::uint32_t encodeHeight(float z) const;

protected:
    void cornerColor(float z, std::uint8_t* rgb) const override;
    bool drawsCorners() const override;

private:
    float zmin = 0.0f;
    float zmax = 0.0f;
    float range = 0.0f;
    // The eye-z interval of the projection: the heights plus a margin, so that
    // the surface never lies on the far plane, which marks "no surface".
    double top = 0.0;
    double span = 1.0;
};
