#pragma once
// The depth or terrain surface of the 3D view: the triangles of a
// triangulation with walls hanging from its rim (its convex hull) down to its
// lowest height, an optional wire frame, and the chart picture draped over it
// or a plain surface colour.
//
// Coordinates are those of the triangulation: chart-window pixels from the
// client centre (x right, y up) and z in metres. The texture rectangle is the
// chart window's client rectangle the picture was taken of; with it a point
// shows the chart pixel it stands on.
#include "GuiUtility/WinGeometry.h"
#include "OGLObject/OGLObject.h"
#include "OGLObject/OGLTexture.h"
#include "TriangleAPI/TriangulationData.h"
#include "platform/WinTypes.h"

#include <memory>

class OGLTriangleMesh : public OGLObject {
public:
    static constexpr int MapTextureSize = 1024;

    void setTriangulationData(const TriangulationData& data);
    const TriangulationData& getTriangulationData() const { return triangulationData; }
    void setSurfaceColor(COLORREF color);
    COLORREF getSurfaceColor() const { return surfaceColor; }
    void setShowMapOverlay(bool on);
    bool getShowMapOverlay() const { return showMapOverlay; }
    void setShowMesh(bool on);
    bool getShowMesh() const { return showMesh; }
    // The picture goes into the 1024 x 1024 map texture (made on first use);
    // none leaves an empty texture, which draws the surface colour.
    void setMapTexture(const QImage* bitmap, const RECT& rect);
    const OGLTexture* getMapTexture() const { return mapTexture.get(); }

protected:
    void draw(const ChartView* context) override;
    void prepare() override;

private:
    void drawWalls();
    void drawWireFrame();
    void drawSurface(float x0, float y0, float w, float h);

    TriangulationData triangulationData;
    bool showMapOverlay = false;
    std::unique_ptr<OGLTexture> mapTexture;
    RECT textureRect{0, 0, 0, 0};
    bool showMesh = false;
    COLORREF meshColor = RGB(200, 0, 0);
    COLORREF surfaceColor = RGB(31, 127, 63);
};
