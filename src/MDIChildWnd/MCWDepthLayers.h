#pragma once
// The chart window's depth layers: from the triangulated depths in view
// (PresLib::getTriangleAPI) they draw the triangle mesh, the contour lines and
// the contour colour bands onto a transparent picture that every paint lays
// over the chart; they keep an off-screen depth picture from which the depth
// under the pointer is read; and they hand the surface and a chart picture to
// the attached 3D view.
//
// The kernel makes one per chart window and sets it on the window
// (MCW::setDepthViews), which calls it from its paint pipeline and input.
// Everything costly waits while the left button drags the chart.
#include "ColorGrades/ColorGradeParams.h"
#include "MDIChildWnd/ChartWindowServices.h"
#include "TriangleAPI/TriangleContourCalculator.h"

#include <QImage>

#include <memory>

class OGLContourRender;
class OGLViewLink;
class OGLZBuffer;
class TriangleAPI;

class MCWDepthLayers : public ChartDepthViews {
public:
    explicit MCWDepthLayers(MCW& window);
    ~MCWDepthLayers() override;
    MCWDepthLayers(const MCWDepthLayers&) = delete;
    MCWDepthLayers& operator=(const MCWDepthLayers&) = delete;

    // --- ChartDepthViews ---------------------------------------------------------
    // The mesh picture, the contour result, the contour and depth renders go.
    void dropRenders() override;
    // The depth picture, the contour bands and lines, the triangle mesh.
    void update3DBuffers(MCW& window) override;
    // The surface and the chart picture to the 3D view, which repaints at once.
    void updateOGLDialog(MCW& window) override;
    bool hasOGLDialog() const override { return view != nullptr; }
    // The chart picture the 3D settings choose, to the 3D view.
    void updateOGLTexture(MCW& window) override;
    // The surface height under the client point (the depth picture is made when
    // there is none); false where there is no surface.
    bool depthAt(MCW& window, const QPoint& clientPoint, double& height) override;
    // The mesh picture over the client picture.
    void paintMeshOverlay(const ChartCanvas& canvas, MCW& window) override;
    void forgetMCW() override;

    // --- the 3D view -----------------------------------------------------------------
    // Shows the view this window's surface (none: detaches the view attached).
    void attachOGLDialog(OGLViewLink* dialog);
    void detachOGLDialog(OGLViewLink* dialog);
    OGLViewLink* getOGLDialog() const { return view; }

    // --- the layers ------------------------------------------------------------------
    // The triangulation dropped, the buffers rebuilt.
    void resetTriangleAPI(MCW& window);
    void ensureTriangleMeshBitmapIsCreated(MCW& window);
    // With "show 3d grid": every triangle's edges, red at alpha 200.
    void paintTriangleMesh(MCW& window);
    // The contour lines at the "contours" levels in client pixels; none without
    // a triangulation or levels. Kept until the next call.
    TriangleContourCalculator::TriangleContourCalculationResult* getContours(MCW& window);
    // The contour bands ("show contour colors") and lines ("show contour lines")
    // drawn onto the picture.
    void fastContours(QImage& target, MCW& window);
    // The bands and lines with the contour transparency onto the mesh picture.
    void paintContourAreas(MCW& window);
    // With "Map Cursor Show Depth": the depth picture of the surface.
    void recalculateZBuffer(MCW& window);
    ColorGradeParams getAutoContourColorGradeParams(MCW& window);

    // Null before the first layer was painted.
    const QImage& getTriangleMeshBitmap() const { return triangleMeshBitmap; }
    OGLZBuffer* getZBuffer() const { return zBuffer.get(); }
    OGLContourRender* getContourRender() const { return contourRender.get(); }

private:
    MCW* window;
    OGLViewLink* view = nullptr;
    QImage triangleMeshBitmap;
    std::unique_ptr<TriangleContourCalculator::TriangleContourCalculationResult> contours;
    std::unique_ptr<OGLContourRender> contourRender;
    std::unique_ptr<OGLZBuffer> zBuffer;
};

// The kernel's chart-window service of the depth filter: the depth range asked
// with DepthDBFilterDlg.
class DepthDBFilterDlgService : public DepthDBFilterDialog {
public:
    bool askLimits(QWidget* parent, double& upperLimit, double& lowerLimit) override;
};
