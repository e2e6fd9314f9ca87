#pragma once
// The 3D view: the depth or terrain surface of the chart view in perspective,
// with the chart picture draped over it, a transparent sea surface at height
// 0, a sky dome, an ocean cone below the sea, an optional box frame and wire
// frame, the own ship and the targets, and a vertical line at the chart
// cursor. The mouse turns and moves the camera; three combo boxes choose the
// vertical exaggeration, the depth-cell resolution and four display options;
// a slider sets the light strength.
//
// Scene coordinates are the chart window's client pixels from its centre (x
// right, y up) and z in metres times the z factor (vertical zoom / metres per
// chart pixel).
//
// The view draws into an in-memory OpenGL context of its client size and
// paints that picture, so the same drawing runs on screen and headless. Its
// context is current only inside its own handlers.
//
// Life: the kernel constructs it, creates and shows the window (no parent),
// attaches it to the chart window's depth layers and sets the chart cursor and
// own ship from its step. The close box asks the kernel (OGLDialogHost), which
// hands the view to deleteLater: the window goes and the view is deleted once
// the close event has been handled.
#include "MDIChildWnd/ClickDragTracker.h"
#include "MDIChildWnd/OGLViewLink.h"
#include "OGLObject/OGLObject.h"
#include "OGLObject/OGLShapes.h"
#include "OGLObject/OGLTriangleMesh.h"
#include "TriangleAPI/TriangulationData.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/Vector3D.h"
#include "ZelvoDialog/ZelvoDialog.h"
#include "platform/WinTypes.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class ArpaTarget;
class OffscreenGLContext;
class Vessel;

// What the 3D view needs of the kernel.
class OGLDialogHost {
public:
    virtual ~OGLDialogHost() = default;
    // The close box: the kernel closes the view (OGLDialog::deleteLater).
    virtual void oglDialogCloses() = 0;
    // The chart window drops its triangulation and repaints, which hands the
    // view a new surface.
    virtual void resetTriangleAPI() = 0;
    // The own vessel; null when there is none.
    virtual Vessel* getVessel() = 0;
    // The ARPA and AIS targets; false without the instrument.
    virtual bool getArpaTargets(std::vector<ArpaTarget*>& targets) = 0;
};

class OGLDialog : public ZelvoDialog, public OGLHost, public OGLViewLink {
public:
    static constexpr int IDD = 197;
    static constexpr int IDC_VERTICAL_ZOOM = 1527, IDC_DEPTHCELL_RESOLUTION = 1514, IDC_VIEW_SETTINGS = 1515,
                         IDC_LIGHT = 1585;
    static constexpr char RegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\OpenGL View";
    // The radius of the sky dome, the depth of the ocean cone and half the
    // length of the axes and the cursor line.
    static constexpr float WorldRadius = 2333.3333f;
    static constexpr int SkyPictureId = 273;
    static constexpr int MoveCursorId = 132;
    static constexpr int ZoomCursorId = 133;
    static const zelvo::platform::DialogResource& dialogTemplate();

    struct VerticalZoomChoice {
        float value;
        std::string label;
    };
    // The latitude/longitude camera (view mode 1), degrees and scene units.
    struct LatLonCamera {
        float twist = 0.0f;
        float elevation = 45.0f;
        float azimuth = 0.0f;
        float distance = 1000.0f;
        float verticalOffset = 0.0f;
    };

    explicit OGLDialog(OGLDialogHost* kernel, QWidget* parent = nullptr);
    ~OGLDialog() override;

    // Hides the view's window at once; the window is destroyed (its settings
    // written) and the view deleted when the event loop next runs, so a view
    // can be closed from inside its own handlers.
    static void deleteLater(std::unique_ptr<OGLDialog> view);

    // --- OGLHost ------------------------------------------------------------------
    GLUquadric* getInsideQuadric() const override { return insideQuadric; }
    GLUquadric* getOutsideQuadric() const override { return outsideQuadric; }

    // --- OGLViewLink ----------------------------------------------------------------
    bool hasViewWindow() const override { return hasWindow(); }
    void setTriangulationData(const TriangulationData& data) override;
    void setMapTexture(const QImage* bitmap, const RECT& clientRect) override;
    void invalidateView() override;
    void repaintView() override;
    void chartWindowAttached(MCW& window, MCWDepthLayers& layers) override;
    void chartWindowGone() override;
    MCW* getChartWindow() const { return chartWindow; }

    // --- from the kernel -------------------------------------------------------------
    void setShowMapOverlay(bool on);
    void setShowMesh(bool on);
    // Stored at once ("triangle surface color").
    void setTriangleSurfaceColor(COLORREF color);
    COLORREF getTriangleSurfaceColor() const { return triangleSurfaceColor; }
    // The own ship: x and y in scene pixels, z 0.
    void setOwnShipHeading(double heading) { ownShipHeading = heading; }
    void setOwnShipPosition(double x, double y, double z);
    // The chart cursor in chart-window client pixels (y down).
    void setChartCursor(int x, int y);
    void resetTriangleAPI();

    // --- vertical zoom ------------------------------------------------------------------
    void setVerticalZoom(float zoom);
    // Moves the zoom to the target over half a second of repaints.
    void animateVerticalZoom(float target);
    float getVerticalZoom() const { return verticalZoom; }
    float getZFactor() const { return zFactor; }
    bool isAnimating() const { return animating; }
    static const std::vector<VerticalZoomChoice>& verticalZoomChoices();

    // --- what tests and the status read ------------------------------------------------
    int getViewMode() const { return viewMode; }
    const LatLonCamera& getLatLonCamera() const { return latLon; }
    const Vector3D& getEye() const { return eye; }
    const Vector3D& getLook() const { return look; }
    const Vector3D& getUp() const { return up; }
    bool getShowSeaSurface() const { return showSeaSurface; }
    bool getShowBoxFrame() const { return showBoxFrame; }
    bool getShowMapOverlay() const { return surface.getShowMapOverlay(); }
    bool getShowMesh() const { return surface.getShowMesh(); }
    int getLightSliderPos() const { return lightSliderPos; }
    bool getFog() const { return fog; }
    const OGLTriangleMesh& getSurface() const { return surface; }
    bool hasContext() const;
    // Draws the scene and returns the picture of the client area (null without
    // a context).
    QImage renderPicture();

    // The picture of the sky dome: our own, a 256 x 256 sky.
    static QImage createSkyPicture();

    // The scene's three grey directional lights at a light slider position
    // (0..100): each channel of c = position x 0.2 + 0.5 times a factor,
    // clamped to 0..1.
    struct SceneLight {
        float position[4];
        float ambient;
        float diffuse;
        float specular;
    };
    static std::array<SceneLight, 3> sceneLights(int sliderPosition);

    void readSettingsFromRegistry();
    void writeSettingsToRegistry() const;

protected:
    bool onInitDialog() override;
    // Enter and Escape do not close the view.
    void onOK() override {}
    void onCancel() override {}
    void onDestroy() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onPaint(QPainter& painter) override;

private:
    friend class OGLDialogEvents;

    void initialize();
    void cleanUp();
    void populateVerticalZoomCB();
    void populateDepthCellResolutionCB();
    void populateViewSettingsCB();
    void onVerticalZoomChanged();
    void onDepthCellResolutionChanged();
    void onViewSettingsChanged();

    // Mouse (client pixels of the view).
    void mouseButton(Qt::MouseButton button, bool down, const QPoint& point);
    void mouseMove(const QPoint& point);
    void mouseLeave();
    void lookAtMoveHorizontal(double dx, double dy);
    void lookAtMoveVertical(double d);
    void lookAtRotate(double yaw, double pitch);
    void latLonChangeLatLon(double dx, double dy);
    void latLonMoveVertical(double d);
    void latLonZoom(double d);

    double calculateMetersPrPixel() const;
    void drawScene();
    void setLights();
    void drawAxes();
    void drawDynamic();
    void renderMCWCursor();
    void drawSeaSurface();
    // The client width and height of the chart window (0 without one).
    QSize chartClientSize() const;

    OGLDialogHost* kernel;
    MCW* chartWindow = nullptr;
    MCWDepthLayers* depthLayers = nullptr;
    int chartCursorX = 0;
    int chartCursorY = 0;
    TriangulationData triangulationData;
    std::unique_ptr<OffscreenGLContext> renderContext;
    GLUquadric* insideQuadric = nullptr;
    GLUquadric* outsideQuadric = nullptr;
    float nearPlane = 1.0f;
    float farPlane = 5000.0f;
    float aspect = 1.0f;
    bool fog = false;
    double ownShipHeading = 0.0;
    double ownShipX = 0.0;
    double ownShipY = 0.0;
    bool animating = false;
    ZelvoTimer animationStopwatch;
    float animationRate = 0.0f;
    float animationStart = 0.0f;
    float animationTarget = 0.0f;
    float verticalZoom = 1.0f;
    float zFactor = 1.0f;
    OGLTriangleMesh surface;
    COLORREF triangleMeshColor = 200;
    COLORREF triangleSurfaceColor = 0xA8A8A8;
    bool showBoxFrame = true;
    OGLBox boxFrame;
    OGLSphere skyDome;
    OGLCylinder oceanCone;
    int lightSliderPos = 50;
    bool showSeaSurface = true;
    float movementSpeed = 0.1f;
    int viewMode = 1;
    LatLonCamera latLon;
    Vector3D eye{0, 0, 0};
    Vector3D look{1, 0, 0};
    Vector3D up{0, 0, 1};
    bool mouseTracked = false;
    std::unique_ptr<ClickDragTracker> leftTracker;
    std::unique_ptr<ClickDragTracker> middleTracker;
    std::unique_ptr<ClickDragTracker> rightTracker;
    // The last point of each drag.
    QPoint leftPoint, middlePoint, rightPoint;
    QPointer<QObject> events;
};
