/*
 * Turns window depth back into surface height. setup() fixes the height range and a projection
 * slightly larger than it, the inherited renderer draws the surface, and getDepthAt() inverts the
 * projection for one pixel. The colour code is a separate path that uses the bare range without
 * the margin.
 */
#include "OGLObject/OGLZBuffer.h"

#include "OGLObject/GL.h"
#include "OGLObject/OffscreenGLContext.h"
#include "Utility/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

void OGLZBuffer::setup(int width, int height, float lowest, float highest) {
    zmin = lowest;
    zmax = highest;
    if (zmax < zmin) std::swap(zmin, zmax);
    if (isNearlyEqual(zmin, zmax)) zmax += 1e-6f;
    range = zmax - zmin;
    // The margin covers the rounding of the surface's single-precision corners
    // as well as a flat surface.
    const double margin = range / 64.0 + (std::max(std::fabs(zmin), std::fabs(zmax)) + 1.0) * 1e-6;
    // Heights 0 to 64 give a margin of about 1, so top is about 65 and span about 66.
    top = static_cast<double>(zmax) + margin;
    span = static_cast<double>(range) + 2.0 * margin;
    // Eye z runs from top (window depth 0) down to top - span (depth 1).
    setupProjection(width, height, -top, span - top);
}

std::uint32_t OGLZBuffer::encodeHeight(float z) const {
    if (isNearlyZero(range)) return 0;
    const float v = (z - zmin) / range * 16777215.0f;
    // Clamped before the cast, as converting a negative float to unsigned is undefined. In 0 to
    // 64, height 32 gives 8388607, stored by cornerColor() as 255, 255, 127.
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 16777215.0f));
}

void OGLZBuffer::cornerColor(float z, std::uint8_t* rgb) const {
    const std::uint32_t v = encodeHeight(z);
    rgb[0] = static_cast<std::uint8_t>(v & 255u);
    rgb[1] = static_cast<std::uint8_t>((v >> 8) & 255u);
    rgb[2] = static_cast<std::uint8_t>((v >> 16) & 255u);
}

bool OGLZBuffer::drawsCorners() const { return !isNearlyZero(range); }

std::optional<float> OGLZBuffer::getDepthAt(int x, int y) {
    if (!initialized || !renderContext || x < 0 || y < 0 || x >= static_cast<int>(section.getWidth()) ||
        y >= static_cast<int>(section.getHeight()))
        return std::nullopt;
    const GLContextScope current(*renderContext);
    if (!current) return std::nullopt;
    const double depth = renderContext->readDepth(x, y);
    // Cleared depth, or a failed read.
    if (depth >= 1.0) return std::nullopt;
    // With top 65 and span 66, depth 0.5 gives 32.
    return static_cast<float>(top - depth * span);
}
