#pragma once
// The contour-colour picture of the chart window: the depth surface coloured
// by the "contours" colour grade at each corner's depth, blended across each
// triangle and shaded by one white light from above, so slopes show. Only
// depths between the grade's ends are drawn; the rest stays black.
#include "OGLObject/OffscreenSurfaceRender.h"

class OGLContourRender : public OffscreenSurfaceRender {
public:
    // The picture for the chart window's client size, drawing the depths
    // from nearDepth to farDepth (metres, the grade's ends).
    void setup(int width, int height, float nearDepth, float farDepth);

protected:
    void initLighting() override;
    void cornerColor(float z, std::uint8_t* rgb) const override;
};
