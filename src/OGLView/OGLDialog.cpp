/*
 * Shows the depth surface in a resizable 3D window and lets the user move around it with the
 * mouse. Set-up restores the stored settings, makes an off-screen OpenGL context, fills the
 * controls and installs the event filter. Mouse events, controls and the chart window's setters
 * change the camera, the zoom and the scene data; onPaint then has drawScene draw from that state
 * and paints the resulting image. Display lists, textures and quadrics belong to the context, so
 * they are changed with it current and dropped in cleanUp before it is destroyed.
 */
#include "OGLView/OGLDialog.h"

#include "AISReceiver/ArpaTarget.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWDepthLayers.h"
#include "OGLObject/GL.h"
#include "OGLObject/GLMaterial.h"
#include "OGLObject/OffscreenGLContext.h"
#include "Registry/Registry.h"
#include "Utility/NumericHelpers.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/CCheckComboBox.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/BitmapResources.h"
#include "platform/dialogs/CursorResources.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>
#include <optional>

using namespace zelvo::platform;

namespace {

constexpr double AxisLength = 4666.666666666667;

// |v|^1.5 x speed with the sign of v: small moves fine, large ones fast.
double moveOf(double v, double speed) { return std::copysign(std::pow(std::fabs(v), 1.5) * speed, v); }

// cellsPerSide serves as the list's item data and is the value exchanged with KernalSettings, so
// it identifies the entry, not its position.
struct Resolution {
    const char* key;
    int cellsPerSide;
};
constexpr Resolution Resolutions[] = {{"str_OGLDLG_GRID_RES_LOWEST", 16},
                                      {"str_OGLDLG_GRID_RES_VERY_LOW", 32},
                                      {"str_OGLDLG_GRID_RES_LOW", 64},
                                      {"str_OGLDLG_GRID_RES_NORMAL", 128}};

// The order is fixed: populateViewSettingsCB lists the check states in the same order, and
// onViewSettingsChanged reads them back by position (0 overlay, 1 sea surface, 2 box frame, 3
// mesh).
constexpr const char* ViewSettingKeys[] = {"str_OGLDLG_VIEW_SETTINGS_MAP_OVERLAY", "str_OGLDLG_VIEW_SETTINGS_SEA_SURFACE",
                                           "str_OGLDLG_VIEW_SETTINGS_BOX_FRAME", "str_OGLDLG_VIEW_SETTINGS_MESH"};

// The scene's material: blueish, without shine or glow.
void setSceneMaterial() {
    GLMaterial material;
    material.diffuse = {0.1f, 0.5f, 0.8f, 1.0f};
    material.apply();
}

// A new quadric for one drawing: smooth normals, filled, untextured, outside.
struct TemporaryQuadric {
    TemporaryQuadric() : quadric(gluNewQuadric()) {
        gluQuadricNormals(quadric, GLU_SMOOTH);
        gluQuadricDrawStyle(quadric, GLU_FILL);
        gluQuadricTexture(quadric, GL_FALSE);
        gluQuadricOrientation(quadric, GLU_OUTSIDE);
    }
    ~TemporaryQuadric() { gluDeleteQuadric(quadric); }
    // A copy would delete the same quadric a second time.
    TemporaryQuadric(const TemporaryQuadric&) = delete;
    TemporaryQuadric& operator=(const TemporaryQuadric&) = delete;
    GLUquadric* quadric;
};

} // namespace

// The view's own mouse, leave and close events (the controls keep theirs).
class OGLDialogEvents : public QObject {
public:
    // The window is the filter's parent, so Qt deletes the filter with it. The filter keeps a
    // plain reference to the dialog, which therefore has to outlive its window; the destructor
    // sees to that by destroying the window first.
    OGLDialogEvents(OGLDialog& owner, QWidget* window) : QObject(window), view(owner), watched(window) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (object != watched) return false;
        bool handled = false;
        runGuarded([&] { handled = handle(event); });
        return handled;
    }

private:
    bool handle(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            view.mouseButton(mouse->button(), event->type() == QEvent::MouseButtonPress, mouse->position().toPoint());
            // Returning false lets the window handle the event as well; the view only listens in.
            return false;
        }
        case QEvent::MouseMove:
            view.mouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            return false;
        case QEvent::Leave:
            view.mouseLeave();
            return false;
        case QEvent::Close:
            // The close box asks the kernel, which closes the view.
            event->ignore();
            // The event is both ignored and filtered out, so the window stays open until the
            // kernel acts. Without a kernel, the close box has no effect.
            if (view.kernel != nullptr) view.kernel->oglDialogCloses();
            return true;
        default:
            return false;
        }
    }

    OGLDialog& view;
    QObject* watched;
};

// --- the template and construction ----------------------------------------------------

const DialogResource& OGLDialog::dialogTemplate() {
    // Built once, on the first call, and then shared by every dialog of this class.
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "3D";
        r.cx = 360;
        r.cy = 260;
        r.style = DialogStyle::Resizable;
        const unsigned list = ControlStyle::VScroll | ControlStyle::TabStop;
        r.controls = {
            {IDC_VERTICAL_ZOOM, ControlKind::DropDownList, 4, 4, 56, 150, "", list},
            {IDC_DEPTHCELL_RESOLUTION, ControlKind::DropDownList, 64, 4, 70, 100, "", list},
            {IDC_VIEW_SETTINGS, ControlKind::Custom, 138, 4, 100, 100, "", list},
            {IDC_LIGHT, ControlKind::Slider, 242, 3, 80, 14, "", ControlStyle::TabStop},
        };
        return r;
    }();
    return resource;
}

const std::vector<OGLDialog::VerticalZoomChoice>& OGLDialog::verticalZoomChoices() {
    // The zoom list stores indices into this table as item data, and populateVerticalZoomCB looks
    // for the current zoom among these values.
    static const std::vector<VerticalZoomChoice> choices = {
        {0.01f, "1 / 100"}, {0.1f, "1 / 10"}, {1.0f, "1"},     {2.0f, "2"},       {5.0f, "5"},       {10.0f, "10"},
        {20.0f, "20"},      {50.0f, "50"},    {100.0f, "100"}, {200.0f, "200"}, {500.0f, "500"}, {1000.0f, "1000"},
    };
    return choices;
}

OGLDialog::OGLDialog(OGLDialogHost* kernelHost, QWidget* parent)
    : ZelvoDialog(dialogTemplate(), parent), kernel(kernelHost),
      animationStopwatch(PerformanceCounter::millisecondClock()),
      leftTracker(std::make_unique<ClickDragTracker>()), middleTracker(std::make_unique<ClickDragTracker>()),
      rightTracker(std::make_unique<ClickDragTracker>()) {
    // Gives the custom control the type that populateViewSettingsCB and onViewSettingsChanged ask
    // for; both do nothing when they do not find it.
    subclassControl<CCheckComboBox>(IDC_VIEW_SETTINGS);
    setVerticalZoom(1.0f);
    connectCommand(IDC_VERTICAL_ZOOM, Notify::SelChange, [this] { onVerticalZoomChanged(); });
    connectCommand(IDC_DEPTHCELL_RESOLUTION, Notify::SelChange, [this] { onDepthCellResolutionChanged(); });
    connectCommand(IDC_VIEW_SETTINGS, Notify::SelChange, [this] { onViewSettingsChanged(); });
    // A repaint is enough here, as setLights reads the slider's position each time the scene is
    // drawn.
    connectCommand(IDC_LIGHT, Notify::Scroll, [this] { invalidateView(); });
    registerCursorResource(MoveCursorId, QCursor(Qt::SizeAllCursor));
    registerCursorResource(ZoomCursorId, QCursor(Qt::SizeVerCursor));
}

OGLDialog::~OGLDialog() {
    // The window is destroyed first, while the members that its events and its destruction use
    // still exist.
    if (hasWindow()) destroyWindow();
    // onDestroy clears depthLayers after detaching, so this applies only when the view has not
    // been detached there.
    if (depthLayers != nullptr) depthLayers->detachOGLDialog(this);
    cleanUp();
}

// Takes over the view and hides it at once, but deletes it only when control is back in the event
// loop. This allows a view to be closed from within one of its own event handlers, which would
// otherwise return into a deleted object.
void OGLDialog::deleteLater(std::unique_ptr<OGLDialog> view) {
    if (!view) return;
    if (view->hasWindow()) view->window()->hide();
    // Without an application there is no event loop to wait for, so the unique_ptr deletes the
    // view on return.
    if (QCoreApplication::instance() == nullptr) return;
    OGLDialog* going = view.release();
    QTimer::singleShot(0, QCoreApplication::instance(), [going] { delete going; });
}

bool OGLDialog::hasContext() const { return renderContext != nullptr; }

// --- set-up and clean-up -------------------------------------------------------------------

bool OGLDialog::onInitDialog() {
    ZelvoDialog::onInitDialog();
    LanguageManager::getInstance();
    // The settings come before everything that shows them: the lists below select their entries
    // from verticalZoom and the display flags, and the slider takes lightSliderPos.
    readSettingsFromRegistry();
    animating = false;
    initialize();
    populateVerticalZoomCB();
    populateDepthCellResolutionCB();
    populateViewSettingsCB();
    setCaption(LanguageManager::getStr("str_OGLDLG_TITLE"));
    // The range is set before the position, so that the stored position is not measured against a
    // different range.
    setRange(item(IDC_LIGHT), 0, 100);
    setPos(item(IDC_LIGHT), lightSliderPos);
    // Qt reports moves without a pressed button only when tracking is on.
    window()->setMouseTracking(true);
    auto* filter = new OGLDialogEvents(*this, window());
    window()->installEventFilter(filter);
    events = filter;
    return true;
}

void OGLDialog::initialize() {
    // Without a window the context gets a size of 1 x 1, so the scene can be set up all the same;
    // onSize brings in the real size later.
    const QSize client = hasWindow() ? window()->size() : QSize(1, 1);
    renderContext = std::make_unique<OffscreenGLContext>(client.width(), client.height());
    if (!renderContext->isValid()) {
        // A null renderContext is how the other methods recognise that set-up failed. It is
        // cleared before the message appears, so a repaint while the box is open finds no
        // half-made context.
        renderContext.reset();
        messageBox("ChoosePixelFormat failed", "OGL error", MB_OK | MB_ICONSTOP);
        return;
    }
    const GLContextScope current(*renderContext);
    if (!current) {
        renderContext.reset();
        messageBox("SetPixelFormat failed", "OGL error", MB_OK | MB_ICONSTOP);
        return;
    }
    glEnable(GL_LIGHTING);
    // Back faces are lit with reversed normals, so the surface is also shaded when seen from
    // below.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // Fragments of equal depth pass, so of two things drawn at the same place the later one is
    // seen.
    glDepthFunc(GL_LEQUAL);
    // The tracked property is chosen before tracking is enabled. In the other order OpenGL would
    // start with its default, ambient and diffuse together, and the current colour would overwrite
    // the ambient material.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // drawScene stretches z by zFactor, which changes the length of the normals; they have to be
    // brought back to unit length for the lighting to be right.
    glEnable(GL_NORMALIZE);
    glClearIndex(0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    for (const GLenum hint :
         {GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT})
        glHint(hint, GL_NICEST);
    // Holding Ctrl while the view opens fogs it for its whole life.
    fog = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (fog) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_EXP);
        const GLfloat grey[] = {0.5f, 0.5f, 0.5f, 1.0f};
        glFogfv(GL_FOG_COLOR, grey);
        // In GL_EXP mode a fragment keeps exp(-density x distance) of its own colour: at distance
        // 1000 that is exp(-1), about 37 %, and the rest is fog grey.
        glFogf(GL_FOG_DENSITY, 0.001f);
        glHint(GL_FOG_HINT, GL_DONT_CARE);
        glFogf(GL_FOG_START, 1.0f);
        glFogf(GL_FOG_END, 5000.0f);
    }
    // A height of 0 must not be divided by. aspect, nearPlane and farPlane are members because
    // onSize builds the projection again from them.
    aspect = client.height() > 0 ? static_cast<float>(client.width()) / static_cast<float>(client.height()) : 1.0f;
    nearPlane = 1.0f;
    farPlane = 5000.0f;
    glViewport(0, 0, renderContext->width(), renderContext->height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);

    outsideQuadric = gluNewQuadric();
    gluQuadricNormals(outsideQuadric, GLU_SMOOTH);
    // GLU_INSIDE makes the normals point inwards, for bodies that are looked at from within.
    insideQuadric = gluNewQuadric();
    gluQuadricOrientation(insideQuadric, GLU_INSIDE);
    gluQuadricNormals(insideQuadric, GLU_SMOOTH);

    skyDome.setHost(this);
    // The generated picture stands in when the bitmap resource cannot be loaded, so the dome has a
    // texture in either case.
    QImage sky = loadBitmapResource(SkyPictureId);
    if (sky.isNull()) sky = createSkyPicture();
    skyDome.setTexture(&sky);
    skyDome.setTextured(true);
    skyDome.setRadius(WorldRadius);
    skyDome.setPosition(0.0f, 0.0f, 0.0f);
    skyDome.setInside(true);

    // Radius 0 at z = -WorldRadius and radius WorldRadius one height further up make a funnel. Its
    // rim lies at z = 0, on the equator of the sky dome, so the two close off the scene without a
    // gap at the horizon.
    oceanCone.setHost(this);
    oceanCone.setPosition(0.0f, 0.0f, -WorldRadius);
    oceanCone.setHeight(WorldRadius);
    oceanCone.setBaseRadius(0.0f);
    oceanCone.setColor(0, 63, 255, 255);
    oceanCone.setTopRadius(WorldRadius);
}

void OGLDialog::onDestroy() {
    ZelvoDialog::onDestroy();
    // Saved before the clean-up, while the camera, the flags and the surface still hold the user's
    // choices.
    writeSettingsToRegistry();
    if (depthLayers != nullptr) depthLayers->detachOGLDialog(this);
    // Clearing both pointers keeps the destructor from detaching a second time and the drawing
    // code from using a chart window that is no longer tied to this view.
    chartWindow = nullptr;
    depthLayers = nullptr;
    cleanUp();
}

// Releases what lives in the OpenGL context and then the context itself. It may run twice, from
// onDestroy and again from the destructor: the second call finds renderContext null and returns
// early.
void OGLDialog::cleanUp() {
    // mouseButton and mouseMove test the trackers for null because mouse events can still arrive
    // once these are gone.
    leftTracker.reset();
    middleTracker.reset();
    rightTracker.reset();
    if (!renderContext) return;
    {
        // The inner block ends the scope object before the context it refers to is destroyed
        // below.
        const GLContextScope current(*renderContext);
        if (current) {
            // Display lists can be deleted only while the context that made them is current.
            for (OGLObject* object : std::initializer_list<OGLObject*>{&surface, &boxFrame, &skyDome, &oceanCone})
                object->dropDisplayList();
            skyDome.setTexture(nullptr);
            if (insideQuadric != nullptr) gluDeleteQuadric(insideQuadric);
            if (outsideQuadric != nullptr) gluDeleteQuadric(outsideQuadric);
            insideQuadric = outsideQuadric = nullptr;
        }
    }
    renderContext.reset();
}

QImage OGLDialog::createSkyPicture() {
    // A clear sky: pale at the horizon (the middle rows, where the dome meets
    // the sea), deep blue towards the zenith.
    QImage sky(256, 256, QImage::Format_RGB888);
    for (int y = 0; y < 256; ++y) {
        // t is the distance from the middle rows, close to 0 there and 1 at the top and bottom
        // edges. Row 0 gives t = 1 and the colour (50, 110, 210); row 127 gives t = 0.004 and
        // (199, 224, 249). The lower half mirrors the upper one.
        const double t = std::fabs(y - 127.5) / 127.5;
        const QColor colour(static_cast<int>(200 - 150 * t), static_cast<int>(225 - 115 * t),
                            static_cast<int>(250 - 40 * t));
        for (int x = 0; x < 256; ++x) sky.setPixelColor(x, y, colour);
    }
    return sky;
}

// --- settings ---------------------------------------------------------------------------------

void OGLDialog::readSettingsFromRegistry() {
    // The stored placement can be applied only to an existing window; the other settings are read
    // in either case.
    if (hasWindow()) APIUtility::restoreWindowPlacement(window(), RegistryKey, true, true);
    float zoom = 1.0f;
    readRegistryFloat(RegistryKey, "z factor", zoom);
    // A zoom of zero would flatten the surface, so it counts as no stored value.
    if (isNearlyZero(zoom)) zoom = 1.0f;
    setVerticalZoom(zoom);
    const auto readTriple = [](const char* a, const char* b, const char* c, Vector3D& v) {
        double x = 0.0, y = 0.0, z = 0.0;
        // The vector is replaced only when all three parts could be read. Otherwise it keeps its
        // old value, so stored and default parts are not mixed into a direction nobody chose.
        if (readRegistryDouble(RegistryKey, a, x) && readRegistryDouble(RegistryKey, b, y) &&
            readRegistryDouble(RegistryKey, c, z))
            v.set(x, y, z);
    };
    readTriple("eye x", "eye y", "eye z", eye);
    readTriple("look x", "look y", "look z", look);
    readRegistryFloat(RegistryKey, "twist", latLon.twist);
    readRegistryFloat(RegistryKey, "elevation", latLon.elevation);
    readRegistryFloat(RegistryKey, "azimuth", latLon.azimuth);
    readRegistryFloat(RegistryKey, "distance", latLon.distance);
    readRegistryFloat(RegistryKey, "vertical offset", latLon.verticalOffset);
    DWORD mode = 1;
    readRegistryDword(RegistryKey, "view mode", mode);
    // drawScene and mouseMove know only the modes 0 and 1, so any other stored number, such as 7,
    // becomes 1.
    viewMode = mode != 0 ? 1 : 0;
    bool overlay = true;
    bool mesh = false;
    readRegistryBool(RegistryKey, "map overlay", overlay);
    readRegistryBool(RegistryKey, "show mesh", mesh);
    readRegistryBool(RegistryKey, "show box frame", showBoxFrame);
    readRegistryBool(RegistryKey, "show sea surface", showSeaSurface);
    DWORD colour = triangleMeshColor;
    if (readRegistryDword(RegistryKey, "triangle mesh color", colour)) triangleMeshColor = colour;
    colour = triangleSurfaceColor;
    if (readRegistryDword(RegistryKey, "triangle surface color", colour)) triangleSurfaceColor = colour;
    DWORD slider = static_cast<DWORD>(lightSliderPos);
    if (readRegistryDword(RegistryKey, "light slider pos", slider)) lightSliderPos = static_cast<int>(slider);
    // Set on the surface directly, since onInitDialog calls this method before initialize makes
    // the context.
    surface.setShowMapOverlay(overlay);
    surface.setShowMesh(mesh);
    surface.setSurfaceColor(triangleSurfaceColor);
}

void OGLDialog::writeSettingsToRegistry() const {
    if (hasWindow()) APIUtility::saveWindowPlacement(window(), RegistryKey);
    // The entry named z factor holds verticalZoom, the user's choice. The member zFactor also
    // depends on the chart scale and is worked out again by setVerticalZoom, so it is not stored.
    writeRegistryFloat(RegistryKey, "z factor", verticalZoom);
    writeRegistryDouble(RegistryKey, "eye x", eye.getX());
    writeRegistryDouble(RegistryKey, "eye y", eye.getY());
    writeRegistryDouble(RegistryKey, "eye z", eye.getZ());
    writeRegistryDouble(RegistryKey, "look x", look.getX());
    writeRegistryDouble(RegistryKey, "look y", look.getY());
    writeRegistryDouble(RegistryKey, "look z", look.getZ());
    writeRegistryFloat(RegistryKey, "twist", latLon.twist);
    writeRegistryFloat(RegistryKey, "elevation", latLon.elevation);
    writeRegistryFloat(RegistryKey, "azimuth", latLon.azimuth);
    writeRegistryFloat(RegistryKey, "distance", latLon.distance);
    writeRegistryFloat(RegistryKey, "vertical offset", latLon.verticalOffset);
    writeRegistryDword(RegistryKey, "view mode", static_cast<DWORD>(viewMode));
    writeRegistryBool(RegistryKey, "map overlay", surface.getShowMapOverlay());
    writeRegistryBool(RegistryKey, "show mesh", surface.getShowMesh());
    writeRegistryBool(RegistryKey, "show box frame", showBoxFrame);
    writeRegistryBool(RegistryKey, "show sea surface", showSeaSurface);
    // The surface colour has no line here because setTriangleSurfaceColor writes it as soon as it
    // changes.
    writeRegistryDword(RegistryKey, "triangle mesh color", triangleMeshColor);
    writeRegistryDword(RegistryKey, "light slider pos", static_cast<DWORD>(lightSliderPos));
}

// --- the controls ---------------------------------------------------------------------------

void OGLDialog::populateVerticalZoomCB() {
    QWidget* combo = item(IDC_VERTICAL_ZOOM);
    lists::resetContent(combo);
    // The item data is the index into the choices, which onVerticalZoomChanged uses to find the
    // value again.
    const auto& choices = verticalZoomChoices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        lists::setItemData(combo, lists::addString(combo, choices[i].label), static_cast<lists::ItemData>(i));
    // Nothing stays selected when the zoom is not one of the choices, for example a value of 3.5
    // saved while an animation was running.
    lists::setCurSel(combo, -1);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (isNearlyEqual(choices[i].value, verticalZoom)) {
            lists::setCurSel(combo, static_cast<int>(i));
            break;
        }
}

void OGLDialog::populateDepthCellResolutionCB() {
    QWidget* combo = item(IDC_DEPTHCELL_RESOLUTION);
    lists::resetContent(combo);
    for (const Resolution& r : Resolutions)
        lists::setItemData(combo, lists::addString(combo, LanguageManager::getStr(r.key)), r.cellsPerSide);
    lists::setCurSel(combo, -1);
    // A resolution other than 16, 32, 64 or 128 matches no entry and leaves the list without a
    // selection.
    const int current = KernalSettings::getInstance()->getDepthCellResolution();
    for (int i = 0; i < lists::count(combo); ++i)
        if (lists::itemData(combo, i) == current) {
            lists::setCurSel(combo, i);
            break;
        }
}

void OGLDialog::populateViewSettingsCB() {
    auto* combo = itemAs<CCheckComboBox>(IDC_VIEW_SETTINGS);
    if (combo == nullptr) return;
    combo->setSelectionText(LanguageManager::getStr("str_OGLDLG_VIEW_SETTINGS_TITLE"));
    const bool checked[] = {surface.getShowMapOverlay(), showSeaSurface, showBoxFrame, surface.getShowMesh()};
    // onViewSettingsChanged reads positions 0 to 3, so the entries must go into an empty list and
    // in this order.
    for (int i = 0; i < 4; ++i) {
        const int index = lists::addString(combo, LanguageManager::getStr(ViewSettingKeys[i]));
        // Unlike in the other two lists, the item data here is the check mark itself, 1 or 0.
        combo->setItemData(index, checked[i] ? 1 : 0);
    }
}

void OGLDialog::onVerticalZoomChanged() {
    QWidget* combo = item(IDC_VERTICAL_ZOOM);
    const int selected = lists::curSel(combo);
    if (selected < 0) return;
    const auto index = static_cast<std::size_t>(lists::itemData(combo, selected));
    // The zoom is not set at once: the animation leads to it over the following frames.
    if (index < verticalZoomChoices().size()) animateVerticalZoom(verticalZoomChoices()[index].value);
}

void OGLDialog::onDepthCellResolutionChanged() {
    QWidget* combo = item(IDC_DEPTHCELL_RESOLUTION);
    const int selected = lists::curSel(combo);
    if (selected < 0) return;
    // Stored before the reset, so that a triangulation made after it finds the new resolution.
    KernalSettings::getInstance()->setDepthCellResolution(static_cast<int>(lists::itemData(combo, selected)));
    resetTriangleAPI();
}

void OGLDialog::onViewSettingsChanged() {
    auto* combo = itemAs<CCheckComboBox>(IDC_VIEW_SETTINGS);
    if (combo == nullptr) return;
    const bool overlay = combo->getItemData(0) != 0;
    const bool mesh = combo->getItemData(3) != 0;
    // Only real changes are passed on, so ticking one entry does not make the surface take up its
    // other settings again. The sea surface and the box frame are plain flags that drawScene
    // reads.
    if (overlay != surface.getShowMapOverlay()) setShowMapOverlay(overlay);
    if (mesh != surface.getShowMesh()) setShowMesh(mesh);
    showSeaSurface = combo->getItemData(1) != 0;
    showBoxFrame = combo->getItemData(2) != 0;
}

// --- data from the chart window and the kernel ---------------------------------------------------

namespace {

// Runs the change with the view's context current, so that display lists and
// textures it drops or makes belong to that context.
template <class Change>
void inContext(OffscreenGLContext* context, Change change) {
    // The optional allows the scope to exist only when there is a context; it lasts until after
    // the change has run. With a null context the change still runs, so data set before set-up or
    // after a failed one is kept.
    std::optional<GLContextScope> current;
    if (context != nullptr) current.emplace(*context);
    change();
}

} // namespace

void OGLDialog::setTriangulationData(const TriangulationData& data) {
    // The surface is given the view's own copy, so it does not depend on how long the caller's
    // object lives.
    triangulationData = data;
    inContext(renderContext.get(), [&] {
        surface.setTriangulationData(triangulationData);
        boxFrame.setBounds(static_cast<float>(data.minX), static_cast<float>(data.maxX),
                           static_cast<float>(data.minY), static_cast<float>(data.maxY),
                           static_cast<float>(data.minZ), static_cast<float>(data.maxZ));
    });
    // A new surface may come at a new chart scale: metres per pixel change.
    setVerticalZoom(verticalZoom);
    invalidateView();
}

void OGLDialog::setMapTexture(const QImage* bitmap, const RECT& clientRect) {
    inContext(renderContext.get(), [&] { surface.setMapTexture(bitmap, clientRect); });
}

void OGLDialog::setShowMapOverlay(bool on) {
    inContext(renderContext.get(), [&] { surface.setShowMapOverlay(on); });
}

void OGLDialog::setShowMesh(bool on) {
    inContext(renderContext.get(), [&] { surface.setShowMesh(on); });
}

void OGLDialog::setTriangleSurfaceColor(COLORREF color) {
    triangleSurfaceColor = color;
    inContext(renderContext.get(), [&] { surface.setSurfaceColor(color); });
    // Written straight away, not when the window closes as the other settings are.
    writeRegistryDword(RegistryKey, "triangle surface color", color);
}

void OGLDialog::setOwnShipPosition(double x, double y, double) {
    ownShipX = x;
    ownShipY = y;
}

// The position is in pixels of the chart window with y counted downwards; renderMCWCursor converts
// it to scene coordinates.
void OGLDialog::setChartCursor(int x, int y) {
    chartCursorX = x;
    chartCursorY = y;
    invalidateView();
}

void OGLDialog::resetTriangleAPI() {
    if (kernel != nullptr) kernel->resetTriangleAPI();
}

// update only queues a paint event and Qt merges several requests into one, so this may be called
// for each small change.
void OGLDialog::invalidateView() {
    if (hasWindow()) window()->update();
}

void OGLDialog::repaintView() {
    // repaint draws before it returns, for callers that cannot wait for the event loop.
    if (hasWindow()) window()->repaint();
}

void OGLDialog::chartWindowAttached(MCW& window, MCWDepthLayers& layers) {
    chartWindow = &window;
    depthLayers = &layers;
    // The metres per pixel can be asked for only now that there is a chart window, so zFactor is
    // worked out again for the same zoom.
    setVerticalZoom(verticalZoom);
}

// Has to be called before the chart window is destroyed, as the view keeps plain pointers to it
// and its layers. zFactor keeps the last known scale.
void OGLDialog::chartWindowGone() {
    chartWindow = nullptr;
    depthLayers = nullptr;
}

QSize OGLDialog::chartClientSize() const {
    // A default QSize is invalid, with width and height -1, so callers test for the chart window
    // before they use the size.
    if (chartWindow == nullptr) return QSize();
    return QSize(chartWindow->width(), chartWindow->height());
}

// --- vertical zoom ---------------------------------------------------------------------------------

double OGLDialog::calculateMetersPrPixel() const {
    // One metre per pixel applies as long as there is no chart window or it has no presentation
    // library.
    double metres = 1.0;
    if (chartWindow != nullptr && chartWindow->getPresLib() != nullptr)
        metres = chartWindow->getPresLib()->getMetresPerPixel();
    // The result is a divisor in setVerticalZoom and must not be zero.
    nudgeAwayFromZero(metres);
    return metres;
}

void OGLDialog::setVerticalZoom(float zoom) {
    verticalZoom = zoom;
    // The scene's x and y are in chart pixels, so the zoom is divided by the metres per pixel to
    // bring heights to the same scale. Zoom 10 at 5 metres per pixel gives zFactor 2.
    zFactor = static_cast<float>(zoom / calculateMetersPrPixel());
    // drawScene divides by zFactor to undo its scaling, so zero is replaced by a small value.
    if (isNearlyZero(zFactor)) zFactor = 0.001f;
}

void OGLDialog::animateVerticalZoom(float target) {
    // Starting from the present zoom lets a new choice take over smoothly from an animation that
    // is still running.
    animationStart = verticalZoom;
    animationTarget = target;
    animating = true;
    animationStopwatch.restart();
    // The rate is in zoom units per second. Twice the difference makes every animation last half a
    // second: from 1 to 10 the rate is 18, and after 0.25 s the zoom is 5.5.
    animationRate = (target - animationStart) * 2.0f;
    invalidateView();
}

// --- drawing ---------------------------------------------------------------------------------------

void OGLDialog::onSize(SizeType type, int width, int height) {
    ZelvoDialog::onSize(type, width, height);
    // A height below 1 would be divided by for the aspect, and a size may arrive before the
    // context exists or after its set-up failed.
    if (height < 1 || !renderContext) return;
    renderContext->resize(width, height);
    const GLContextScope current(*renderContext);
    if (!current) return;
    glViewport(0, 0, width, height);
    aspect = static_cast<float>(width) / static_cast<float>(height);
    // The same projection as in initialize; the angle of 45 degrees has to agree in both places,
    // or the picture would jump at the first change of size.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
}

void OGLDialog::onPaint(QPainter& painter) {
    const QImage picture = renderPicture();
    if (!picture.isNull()) painter.drawImage(0, 0, picture);
    // The animation needs no timer: each paint asks for the next one until drawScene reaches the
    // target and clears animating.
    if (animating) invalidateView();
}

QImage OGLDialog::renderPicture() {
    if (!renderContext) return QImage();
    {
        const GLContextScope current(*renderContext);
        if (!current) return QImage();
        drawScene();
        // The drawing must be complete before the context is released and toImage reads the
        // picture.
        glFinish();
    }
    return renderContext->toImage();
}

void OGLDialog::drawScene() {
    if (animating) {
        float z = static_cast<float>(animationStopwatch.elapsedSeconds()) * animationRate + animationStart;
        // The sign of the rate tells from which side the target is reached. A late frame can
        // overshoot it: from 1 to 10, a frame at 0.7 s gives 13.6, which is set back to 10. A rate
        // of 0 ends the animation at the first frame.
        if ((animationRate <= 0.0f && z <= animationTarget) || (animationRate >= 0.0f && z >= animationTarget)) {
            z = animationTarget;
            animating = false;
        }
        setVerticalZoom(z);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glLoadIdentity();
    // look is a direction, not a point, so it is added to the eye to give gluLookAt its target.
    if (viewMode == 0) {
        gluLookAt(eye.getX(), eye.getY(), eye.getZ(), eye.getX() + look.getX(), eye.getY() + look.getY(),
                  eye.getZ() + look.getZ(), up.getX(), up.getY(), up.getZ());
    } else if (viewMode == 1) {
        // OpenGL applies these to the scene in reverse order: it is lowered by the vertical
        // offset, turned by azimuth, tilted by elevation, twisted, and last pushed away by
        // distance. Elevation 0 looks straight down on the chart and 90 looks along the horizon.
        glTranslated(0.0, 0.0, -latLon.distance);
        glRotated(-latLon.twist, 0.0, 0.0, 1.0);
        glRotated(-latLon.elevation, 1.0, 0.0, 0.0);
        glRotated(latLon.azimuth, 0.0, 0.0, 1.0);
        glTranslated(0.0, 0.0, -(latLon.verticalOffset * zFactor));
    }
    // OpenGL transforms a light's position by the matrix current at this moment. Set after the
    // camera, the lights stay fixed to the scene; set before it, they would turn with the viewer.
    setLights();
    setSceneMaterial();
    // The axes are a guide while dragging: they show only with a button held down and the pointer
    // in the view.
    if (mouseTracked && QGuiApplication::mouseButtons() != Qt::NoButton) drawAxes();

    skyDome.render();
    oceanCone.render();
    if (showBoxFrame) boxFrame.render();
    // From here to the reciprocal scaling below, heights are given unscaled and stretched by
    // zFactor.
    glScaled(1.0, 1.0, zFactor);
    if (showBoxFrame) boxFrame.render();
    surface.render();
    // The sea is translucent, so it comes after the surface that has to shine through it.
    if (showSeaSurface) drawSeaSurface();
    // Undone before drawDynamic, because the vessel's stern marker and the chart cursor take
    // zFactor into account themselves.
    glScaled(1.0, 1.0, 1.0 / zFactor);

    drawDynamic();
    glPopMatrix();
}

std::array<OGLDialog::SceneLight, 3> OGLDialog::sceneLights(int sliderPosition) {
    // The slider runs from 0 to 100, which gives c from 0.5 to 20.5. At 100 the first light gets
    // 0.04 x 20.5 = 0.82, while 0.08 x 20.5 = 1.64 is cut to 1. The last figure of each light does
    // not follow the slider. The final 0 of each position makes the light directional, as if from
    // infinitely far away.
    const float c = static_cast<float>(sliderPosition) * 0.2f + 0.5f;
    const auto clamped = [](float v) {
        clampFloat(v, 0.0f, 1.0f);
        return v;
    };
    return {{
        {{1.0f, 1.0f, 0.8f, 0.0f}, clamped(0.04f * c), clamped(0.08f * c), 0.04f},
        {{-1.0f, 1.0f, 0.8f, 0.0f}, clamped(0.00625f * c), clamped(0.0125f * c), 0.025f},
        {{0.0f, 1.0f, 0.8f, 0.0f}, clamped(0.0125f * c), clamped(0.0075f * c), 0.025f},
    }};
}

void OGLDialog::setLights() {
    // Without a window the stored position is used. Reading the slider here also keeps
    // lightSliderPos up to date for writeSettingsToRegistry.
    if (hasWindow()) lightSliderPos = pos(item(IDC_LIGHT));
    const std::array<SceneLight, 3> lights = sceneLights(lightSliderPos);
    const GLenum names[] = {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const SceneLight& l = lights[i];
        const GLfloat ambient[] = {l.ambient, l.ambient, l.ambient, 1.0f};
        const GLfloat diffuse[] = {l.diffuse, l.diffuse, l.diffuse, 1.0f};
        const GLfloat specular[] = {l.specular, l.specular, l.specular, 1.0f};
        glLightfv(names[i], GL_POSITION, l.position);
        glLightfv(names[i], GL_AMBIENT, ambient);
        glLightfv(names[i], GL_DIFFUSE, diffuse);
        glLightfv(names[i], GL_SPECULAR, specular);
        glEnable(names[i]);
    }
}

void OGLDialog::drawAxes() {
    // The height that the camera of mode 1 turns about: drawScene lowers the scene by the same
    // amount, so the axes cross in the middle of the view.
    const double centre = zFactor * latLon.verticalOffset;
    const GLfloat red[] = {1.0f, 0.0f, 0.0f, 1.0f};
    glColor4fv(red);
    // gluCylinder builds along its own z axis, so place has to move to the start of the axis and
    // turn z into its direction. The matrix is saved around each cylinder so that the turns do not
    // add up.
    const auto axis = [](auto place) {
        const TemporaryQuadric q;
        glPushMatrix();
        place();
        gluCylinder(q.quadric, 1.0, 1.0, AxisLength, 10, 1);
        glPopMatrix();
    };
    axis([&] {
        glTranslated(-WorldRadius, 0.0, centre);
        glRotated(90.0, 0.0, 1.0, 0.0);
    });
    axis([&] {
        glTranslated(0.0, -WorldRadius, centre);
        // The turn written last acts first: z is turned to x about the y axis, and then x to y
        // about the z axis.
        glRotated(90.0, 0.0, 0.0, 1.0);
        glRotated(90.0, 0.0, 1.0, 0.0);
    });
    axis([&] { glTranslated(0.0, 0.0, centre - WorldRadius); });
}

void OGLDialog::drawDynamic() {
    PresLib* library = chartWindow != nullptr ? chartWindow->getPresLib() : nullptr;
    Vessel* vessel = kernel != nullptr ? kernel->getVessel() : nullptr;
    // Vessel and targets are painted with the presentation library, so without a chart window
    // neither appears.
    if (vessel != nullptr && library != nullptr) {
        vessel->paintGL(*library);
        vessel->paintSternMarkerGL(*library, zFactor);
        std::vector<ArpaTarget*> targets;
        // kernel needs no test of its own here, since a vessel can only have come from it.
        if (kernel->getArpaTargets(targets))
            for (ArpaTarget* target : targets)
                if (target != nullptr) target->paintGL(*library);
    }
    renderMCWCursor();
}

void OGLDialog::renderMCWCursor() {
    if (chartWindow == nullptr) return;
    setSceneMaterial();
    // Chart rows count downwards and scene y upwards, hence the different order of the two
    // subtractions below. In a chart of 801 x 600 the cursor (400, 100) gives x = 400 - 400 = 0
    // and y = 300 - 100 = 200.
    const QSize chart = chartClientSize();
    const TemporaryQuadric q;
    glPushMatrix();
    // Whole halves, as the surface's points are placed, so the line stands on
    // the cursor's pixel of the surface also in a window of odd size.
    glTranslated(chartCursorX - chart.width() / 2, chart.height() / 2 - chartCursorY,
                 latLon.verticalOffset * zFactor - WorldRadius);
    glColor4f(0.2f, 1.0f, 0.2f, 1.0f);
    gluCylinder(q.quadric, 1.0, 1.0, AxisLength, 10, 1);
    glPopMatrix();
}

void OGLDialog::drawSeaSurface() {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls the sea towards the viewer in the depth test, so it does not
    // flicker against parts of the surface at almost the same height.
    glPolygonOffset(-10.0f, -10.0f);
    // Without a chart window the sea covers the whole world; with one, only the chart's area.
    float left = -WorldRadius, right = WorldRadius, top = WorldRadius, bottom = -WorldRadius;
    if (chartWindow != nullptr) {
        const QSize chart = chartClientSize();
        left = -chart.width() / 2.0f;
        right = chart.width() / 2.0f;
        top = -chart.height() / 2.0f;
        bottom = chart.height() / 2.0f;
    }
    const GLfloat sea[] = {0.9372549f, 0.9607843f, 1.0f, 0.3f};
    glMaterialfv(GL_BACK, GL_DIFFUSE, sea);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The sheet is tested against the depth buffer but does not write to it, so vessels and the
    // cursor line drawn later are not hidden behind translucent water.
    glDepthMask(GL_FALSE);
    glBegin(GL_QUADS);
    for (const auto& corner : {std::pair{left, bottom}, std::pair{right, bottom}, std::pair{right, top},
                               std::pair{left, top}}) {
        glNormal3f(0.0f, 0.0f, 1.0f);
        glColor4fv(sea);
        glVertex3f(corner.first, corner.second, 0.0f);
    }
    glEnd();
    // The mask must be on again before the next frame, because glClear also leaves the depth
    // buffer untouched while it is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// --- the mouse ---------------------------------------------------------------------------------------

void OGLDialog::mouseButton(Qt::MouseButton button, bool down, const QPoint& point) {
    // Buttons other than these three have no tracker and are passed over.
    ClickDragTracker* tracker = button == Qt::LeftButton     ? leftTracker.get()
                                : button == Qt::MiddleButton ? middleTracker.get()
                                : button == Qt::RightButton  ? rightTracker.get()
                                                             : nullptr;
    if (tracker != nullptr) tracker->update(down ? ClickDragTracker::Down : ClickDragTracker::Up, point);
}

void OGLDialog::mouseMove(const QPoint& p) {
    if (!leftTracker || !middleTracker || !rightTracker) return;
    mouseTracked = true;
    // At least 1, since the turning with the right button divides by both sizes.
    const double width = hasWindow() ? std::max(window()->width(), 1) : 1.0;
    const double height = hasWindow() ? std::max(window()->height(), 1) : 1.0;
    // Each dragging tracker's press point follows the pointer: the step is the
    // move since the last event.
    const auto step = [&](ClickDragTracker& tracker) -> std::optional<QPoint> {
        // Moves without a drag in progress give no step, so the camera stays where it is.
        if (tracker.update(ClickDragTracker::Move, p) != ClickDragTracker::Dragging) return std::nullopt;
        const QPoint d = p - tracker.getPressPoint();
        tracker.setPressPoint(p);
        return d;
    };
    if (const auto d = step(*leftTracker)) {
        if (viewMode == 0) lookAtMoveHorizontal(d->x(), d->y());
        else if (viewMode == 1) latLonChangeLatLon(d->x(), d->y());
        if (hasWindow()) window()->setCursor(loadCursorResource(MoveCursorId));
    }
    if (const auto d = step(*middleTracker)) {
        // Vertical moves are proportional to the drag, unlike those that go through moveOf.
        if (viewMode == 0) lookAtMoveVertical(d->y() * movementSpeed);
        else if (viewMode == 1) latLonMoveVertical(d->y() * movementSpeed);
    }
    if (const auto d = step(*rightTracker)) {
        // A drag across the full width turns the view by pi, half a circle: 400 pixels in a window
        // 800 wide make a quarter turn.
        if (viewMode == 0) lookAtRotate(-d->x() / width * std::numbers::pi, d->y() / height * std::numbers::pi);
        else if (viewMode == 1) latLonZoom(d->y());
        if (hasWindow()) window()->setCursor(loadCursorResource(ZoomCursorId));
    }
    // Repainted even without a step, because the axes appear and vanish with the state of the
    // mouse.
    invalidateView();
}

void OGLDialog::mouseLeave() {
    mouseTracked = false;
    // A release outside the window may go unnoticed. New trackers forget the pressed buttons, so a
    // drag does not carry on from an old press point when the pointer returns.
    leftTracker = std::make_unique<ClickDragTracker>();
    middleTracker = std::make_unique<ClickDragTracker>();
    rightTracker = std::make_unique<ClickDragTracker>();
}

void OGLDialog::lookAtMoveHorizontal(double dx, double dy) {
    Vector3D forward = look;
    forward.normalize();
    // Dragging down moves the eye forward along the line of sight, so its height changes too when
    // look is tilted. A step of 4 pixels gives 4^1.5 = 8 times the speed.
    eye = eye + forward * moveOf(dy, movementSpeed);
    // look x up points to the right of the viewer, so a drag to the right moves the eye to the
    // right.
    Vector3D side = look.crossProduct(up);
    side.normalize();
    eye = eye + side * moveOf(dx, movementSpeed);
}

void OGLDialog::lookAtMoveVertical(double d) { eye.set(eye.getX(), eye.getY(), eye.getZ() + d); }

void OGLDialog::lookAtRotate(double yaw, double pitch) {
    const Vector3D side = up.crossProduct(look);
    look.rotateAbout(up, std::cos(yaw), std::sin(yaw));
    look.rotateAbout(side, std::cos(pitch), std::sin(pitch));
    // Rounding in many small turns would slowly change the length of the vectors, so both are
    // brought back to length 1 each time.
    look.normalize();
    up.normalize();
}

void OGLDialog::latLonChangeLatLon(double dx, double dy) {
    // A drag of 9 pixels gives 9^1.5 = 27, so the azimuth changes by 2.7 degrees times the speed.
    latLon.azimuth += static_cast<float>(moveOf(dx, movementSpeed) * 0.1);
    latLon.elevation -= static_cast<float>(moveOf(dy, movementSpeed) * 0.1);
    // Full circles are taken off, so that 365 becomes 5 and the angle does not grow and lose
    // precision.
    latLon.azimuth = static_cast<float>(positiveModulo(latLon.azimuth, 360.0));
    // The tilt stops at straight down and at the horizon, so the camera does not dive below the
    // scene or turn over.
    clampFloat(latLon.elevation, 0.0f, 90.0f);
}

// The offset is an unscaled height: drawScene multiplies it by zFactor, so the same drag shifts
// the picture further at a larger vertical zoom.
void OGLDialog::latLonMoveVertical(double d) { latLon.verticalOffset += static_cast<float>(d); }

// Dragging down shortens the distance and brings the scene nearer; dragging up moves it away.
void OGLDialog::latLonZoom(double d) { latLon.distance -= static_cast<float>(moveOf(d, movementSpeed)); }
