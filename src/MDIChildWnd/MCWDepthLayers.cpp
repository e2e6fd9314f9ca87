/*
 * Turns the triangulated depths of one chart window into pictures and lookups: a depth buffer for
 * the pointer, contour bands and lines, a mesh picture, and the surface and texture of an attached
 * 3D view. Contours and mesh share one transparent bitmap, filled in that order and later laid
 * over the chart. The renders are created on demand and kept until dropped, so a change of window
 * size or depth range needs a drop before the next update. Window and view are borrowed pointers,
 * cleared when either side goes away. Most of the costly work is skipped while the chart is being
 * dragged.
 */
#include "MDIChildWnd/MCWDepthLayers.h"

#include "ColorGrades/ColorGradesManager.h"
#include "DepthDBDialogs/DepthDBFilterDlg.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/OGLViewLink.h"
#include "OGLObject/OGLContourRender.h"
#include "OGLObject/OGLZBuffer.h"
#include "TriangleAPI/TriangleAPI.h"
#include "platform/WaitCursor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool isDragging(const MCW& window) { return window.getLeftTracker().getState() == ClickDragTracker::Dragging; }

// Null covers both a missing library and a library without a triangulation, so callers need one
// check only.
TriangleAPI* triangulationOf(MCW& window) {
    PresLib* library = window.getPresLib();
    return library != nullptr ? library->getTriangleAPI() : nullptr;
}

// Origin for mesh coordinates, which are relative to the window centre with y pointing up. Odd
// sizes round down: a width of 801 gives 400.
QPoint clientCentre(const MCW& window) { return QPoint(window.width() >> 1, window.height() >> 1); }

} // namespace

// Registers itself with the window, which must call forgetMCW before it dies if this object
// outlives it.
MCWDepthLayers::MCWDepthLayers(MCW& chartWindow) : window(&chartWindow) { chartWindow.setDepthViews(this); }

MCWDepthLayers::~MCWDepthLayers() {
    if (view != nullptr) view->chartWindowGone();
    // Another object may have been registered since, and that registration must survive. After
    // forgetMCW both pointers are null and nothing is called.
    if (window != nullptr && window->getDepthViews() == this) window->setDepthViews(nullptr);
}

// --- ChartDepthViews -------------------------------------------------------------------

void MCWDepthLayers::dropRenders() {
    // Null is the signal to create again. Both renderers take size and depth range only at
    // creation, so dropping them is the way to get new values in.
    triangleMeshBitmap = QImage();
    contours.reset();
    contourRender.reset();
    zBuffer.reset();
}

void MCWDepthLayers::update3DBuffers(MCW& chartWindow) {
    const zelvo::platform::WaitCursor wait;
    // The order of the next calls matters for the picture: contours go into the shared bitmap
    // first, so the mesh lines stay visible above them.
    recalculateZBuffer(chartWindow);
    paintContourAreas(chartWindow);
    paintTriangleMesh(chartWindow);
}

void MCWDepthLayers::forgetMCW() {
    // The view is told first, while it can still be reached; afterwards neither pointer is used
    // again.
    if (view != nullptr) view->chartWindowGone();
    view = nullptr;
    window = nullptr;
    dropRenders();
}

// --- the 3D view -------------------------------------------------------------------------

void MCWDepthLayers::attachOGLDialog(OGLViewLink* dialog) {
    // A view that is being replaced learns that its window is gone; attaching the same one again
    // does not trigger this. Passing null releases the current view and stops below.
    if (view != nullptr && view != dialog) view->chartWindowGone();
    view = dialog;
    if (view == nullptr || window == nullptr) return;
    view->chartWindowAttached(*window, *this);
    updateOGLDialog(*window);
}

void MCWDepthLayers::detachOGLDialog(OGLViewLink* dialog) {
    // A dialog that has already been replaced must not detach its successor.
    if (view == dialog) view = nullptr;
}

void MCWDepthLayers::updateOGLDialog(MCW& chartWindow) {
    if (isDragging(chartWindow) || view == nullptr || !view->hasViewWindow()) return;
    const zelvo::platform::WaitCursor wait;
    // Without a triangulation the view receives empty data, so it does not go on showing the
    // previous surface.
    if (TriangleAPI* triangulation = triangulationOf(chartWindow))
        view->setTriangulationData(triangulation->getTriangulationData());
    else
        view->setTriangulationData(TriangulationData());
    updateOGLTexture(chartWindow);
    view->repaintView();
}

// Chooses the picture laid over the 3D surface from three switches. With the sea map off, the
// user-plot switch has no effect. With the sea map on, user plots decide between the library's
// bitmap and the window's fuller images, and the 2D switch decides whether the mesh and contour
// bitmap is added or the client bitmap is used.
void MCWDepthLayers::updateOGLTexture(MCW& chartWindow) {
    PresLib* library = chartWindow.getPresLib();
    if (view == nullptr || library == nullptr) return;
    KernalSettings* settings = KernalSettings::getInstance();
    const bool seamap = settings->getShowSeamapIn3d();
    const bool userPlots = settings->getShowUserPlotLayerIn3d();
    const bool layers2d = settings->getShow2dIn3d();
    const RECT client = library->getClientRECT();
    // Takes the picture by value and paints on that, stretching the mesh bitmap to its size. A
    // null mesh bitmap returns the picture unchanged.
    const auto withMesh = [this](QImage picture) {
        if (!triangleMeshBitmap.isNull()) {
            QPainter painter(&picture);
            painter.drawImage(picture.rect(), triangleMeshBitmap);
        }
        return picture;
    };
    if (!seamap && !layers2d) {
        view->setMapTexture(nullptr, client);
    } else if (!seamap) {
        const COLORREF background = chartWindow.getKernal().window != nullptr
                                        ? chartWindow.getKernal().window->getChartWindowBkColor()
                                        : RGB(255, 255, 255);
        // At least one pixel each way, because QImage is null at zero size and could not be filled
        // or painted.
        QImage plain(std::max(client.right - client.left, 1), std::max(client.bottom - client.top, 1),
                     QImage::Format_ARGB32_Premultiplied);
        plain.fill(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
        const QImage picture = withMesh(plain);
        // The picture ends with this block, so the view may not hold on to the pointer after the
        // call.
        view->setMapTexture(&picture, client);
    } else if (!userPlots) {
        const QImage& library2d = chartWindow.getLibraryBitmap();
        if (layers2d) {
            // The deep copy keeps the mesh out of the library's own bitmap, which the chart goes
            // on using.
            const QImage picture = withMesh(library2d.copy());
            view->setMapTexture(&picture, client);
        } else {
            view->setMapTexture(&library2d, client);
        }
    } else if (layers2d) {
        view->setMapTexture(&chartWindow.getClientBitmap(), client);
    } else {
        // The tracks being recorded are user-map lines too, though they are
        // drawn over the chart by their recorders, not into the chart's image.
        QImage picture = chartWindow.getChartBitmap().copy();
        if (!picture.isNull()) {
            ChartCanvas canvas(picture);
            chartWindow.getLayers().paint(ChartLayerSlot::ActiveTracks, ChartLayerSlot::ActiveTracks, canvas, chartWindow);
        }
        view->setMapTexture(&picture, client);
    }
    view->invalidateView();
}

// --- the depth under the pointer -----------------------------------------------------------

void MCWDepthLayers::recalculateZBuffer(MCW& chartWindow) {
    // With the depth display switched off no buffer is built, and depthAt then finds none unless
    // one already exists.
    if (isDragging(chartWindow) || !KernalSettings::getInstance()->getMapCursorShowDepth()) return;
    const zelvo::platform::WaitCursor wait;
    TriangleAPI* triangulation = triangulationOf(chartWindow);
    if (!zBuffer && triangulation != nullptr) {
        zBuffer = std::make_unique<OGLZBuffer>();
        // Window size and depth range are fixed here for the buffer's lifetime; later calls only
        // render again.
        zBuffer->setup(chartWindow.width(), chartWindow.height(), static_cast<float>(triangulation->getMinZ()),
                       static_cast<float>(triangulation->getMaxZ()));
    }
    // An existing buffer is rendered even when the triangulation has since become null, so render
    // has to accept null.
    if (zBuffer) zBuffer->render(triangulation);
}

// Builds the buffer on first use, then reads one pixel. Returns false when there is no buffer or
// no depth at that point, and leaves height untouched in that case.
bool MCWDepthLayers::depthAt(MCW& chartWindow, const QPoint& clientPoint, double& height) {
    if (!zBuffer) recalculateZBuffer(chartWindow);
    if (!zBuffer) return false;
    const std::optional<float> z = zBuffer->getDepthAt(clientPoint.x(), clientPoint.y());
    if (!z) return false;
    height = *z;
    return true;
}

// --- the mesh picture ---------------------------------------------------------------------

void MCWDepthLayers::ensureTriangleMeshBitmapIsCreated(MCW& chartWindow) {
    const QImage& library = chartWindow.getLibraryBitmap();
    // An existing bitmap keeps its content, so repeated painting adds to it. Without a library
    // bitmap it stays null, which callers must check.
    if (!triangleMeshBitmap.isNull() || library.isNull()) return;
    triangleMeshBitmap = QImage(library.size(), QImage::Format_ARGB32_Premultiplied);
    triangleMeshBitmap.fill(Qt::transparent);
}

void MCWDepthLayers::paintMeshOverlay(const ChartCanvas& canvas, MCW&) {
    if (triangleMeshBitmap.isNull() || canvas.rect().isEmpty()) return;
    CanvasPainter painter(canvas);
    // Scales the bitmap to the canvas if their sizes differ.
    painter.drawImage(canvas.rect(), triangleMeshBitmap);
}

void MCWDepthLayers::paintTriangleMesh(MCW& chartWindow) {
    if (!KernalSettings::getInstance()->getShow3dGrid() || isDragging(chartWindow) ||
        chartWindow.getPresLib() == nullptr)
        return;
    ensureTriangleMeshBitmapIsCreated(chartWindow);
    TriangleAPI* triangulation = triangulationOf(chartWindow);
    if (triangleMeshBitmap.isNull() || triangulation == nullptr) return;
    const TriangleMesh& mesh = triangulation->getTriangleMesh();
    const std::vector<float>& p = mesh.getPoints();
    const QPoint centre = clientCentre(chartWindow);
    const auto client = [&](int i) {
        // Points lie as x, y, z triples, so point 2 starts at float 6. With the centre at (400,
        // 300), a point at (10, 20) lands on (410, 280), because screen y grows downwards.
        const std::size_t k = static_cast<std::size_t>(i) * 3;
        return QPointF(centre.x() + p[k], centre.y() - p[k + 1]);
    };
    QPainter painter(&triangleMeshBitmap);
    // The pen is partly transparent, and an edge shared by two triangles is drawn twice, so inner
    // edges look stronger than the rim.
    painter.setPen(QPen(QColor(200, 0, 0, 200), 1));
    const std::vector<int>& t = mesh.getTriangles();
    // Three indices form a triangle; the bound ignores an incomplete group at the end. The indices
    // themselves are not checked against the points.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const QPointF a = client(t[i]), b = client(t[i + 1]), c = client(t[i + 2]);
        painter.drawLine(a, b);
        painter.drawLine(b, c);
        painter.drawLine(c, a);
    }
}

// --- contours ----------------------------------------------------------------------------

TriangleContourCalculator::TriangleContourCalculationResult* MCWDepthLayers::getContours(MCW& chartWindow) {
    // The result stays owned by this member, so a returned pointer is valid only until the next
    // call or dropRenders. Clearing first means an early return leaves no old contours behind.
    contours.reset();
    TriangleAPI* triangulation = triangulationOf(chartWindow);
    if (triangulation == nullptr) return nullptr;
    ColorGradesManager::getInstance();
    const ColorGradeParams grade = getContoursColorGrade();
    double low = grade.min;
    double high = grade.max;
    if (low > high) std::swap(low, high);
    // A zero step would divide by zero below, and equal ends leave no room for a level.
    if (low == high || grade.step == 0.0f) return nullptr;
    // A negative step counts no level from the shallower end to the deeper one.
    const double step = grade.step;
    // Truncates, and the deep end gets no level of its own. For 5 to 20 in steps of 5, n is 3 and
    // the levels become -15, -10, -5.
    const int n = static_cast<int>((high - low) / step);
    if (n < 1) return nullptr;
    // Heights of the levels, the deepest first.
    std::vector<double> levels(static_cast<std::size_t>(n));
    // Depths count downwards as positive numbers while mesh heights are negative below the
    // surface, hence the sign.
    for (int k = 0; k < n; ++k) levels[static_cast<std::size_t>(n - 1 - k)] = -(low + k * step);
    contours = traceContours(triangulation->getTriangleMesh(), levels);
    // In the window's client pixels.
    const QPoint centre = clientCentre(chartWindow);
    // Converts in place, so it may run only once per trace; a second pass would shift the segments
    // again.
    for (ContourSegment& s : contours->segments) {
        s.x1 = static_cast<float>(centre.x()) + s.x1;
        s.y1 = static_cast<float>(centre.y()) - s.y1;
        s.x2 = static_cast<float>(centre.x()) + s.x2;
        s.y2 = static_cast<float>(centre.y()) - s.y2;
    }
    return contours.get();
}

void MCWDepthLayers::fastContours(QImage& target, MCW& chartWindow) {
    if (isDragging(chartWindow) || chartWindow.getPresLib() == nullptr) return;
    const zelvo::platform::WaitCursor wait;
    KernalSettings* settings = KernalSettings::getInstance();
    QPainter painter(&target);
    // Bands come before lines, so the lines remain visible on top of the colours.
    if (settings->getShowContourColors()) {
        if (!contourRender) {
            ColorGradesManager::getInstance();
            contourRender = std::make_unique<OGLContourRender>();
            // Size and gradient range are taken over once; a changed gradient reaches the renderer
            // only after dropRenders.
            contourRender->setup(chartWindow.width(), chartWindow.height(), contoursGradient.getMinValue(),
                                 contoursGradient.getMaxValue());
        }
        if (contourRender->render(triangulationOf(chartWindow)) != 0) {
            // ARGB32 supplies the alpha channel that the next step needs to clear the black
            // pixels.
            QImage bands = contourRender->getSection().toImage().convertToFormat(QImage::Format_ARGB32);
            // Where no surface was drawn the picture is black: let the chart show.
            APIUtility::setBitmapAlpha(bands, RGB(0, 0, 0), 0);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), bands.size()), bands);
        }
    }
    if (settings->getShowContourLines()) {
        // Null means no triangulation or no usable levels, and then no lines are drawn.
        if (const auto* result = getContours(chartWindow)) {
            painter.setPen(settings->getContourLineAttributes().createPen());
            for (const ContourSegment& s : result->segments) painter.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
        }
    }
}

void MCWDepthLayers::paintContourAreas(MCW& chartWindow) {
    KernalSettings* settings = KernalSettings::getInstance();
    if ((!settings->getShowContourLines() && !settings->getShowContourColors()) || isDragging(chartWindow)) return;
    const zelvo::platform::WaitCursor wait;
    ensureTriangleMeshBitmapIsCreated(chartWindow);
    if (triangleMeshBitmap.isNull()) return;
    // Contours get a layer of their own so that the alpha change below does not touch what the
    // shared bitmap already holds.
    QImage layer(chartWindow.width(), chartWindow.height(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    fastContours(layer, chartWindow);
    const int percent = settings->getContourColorAlphaPercent();
    // The percentage is a transparency: 40 passes 153 and 100 passes 0. Zero skips the call and
    // leaves the layer as drawn.
    if (percent != 0) APIUtility::changeBitmapAlphaValues(255, static_cast<int>(255 - percent * 2.55), layer);
    QPainter painter(&triangleMeshBitmap);
    painter.drawImage(QPoint(0, 0), layer);
}

ColorGradeParams MCWDepthLayers::getAutoContourColorGradeParams(MCW& chartWindow) {
    PresLib* library = chartWindow.getPresLib();
    // Fixed values for a window without a library, so callers always receive a usable grade.
    if (library == nullptr) return ColorGradeParams{0.01f, 10.0f, 5.0f, 0};
    return library->getAutoContourColorGradeParams();
}

void MCWDepthLayers::resetTriangleAPI(MCW& chartWindow) {
    PresLib* library = chartWindow.getPresLib();
    if (library == nullptr) return;
    library->resetTriangulation();
    // Must be dropped before the update, or the new contours and mesh would be painted over those
    // of the old triangulation.
    triangleMeshBitmap = QImage();
    update3DBuffers(chartWindow);
}

// --- the depth filter ------------------------------------------------------------------------

bool DepthDBFilterDlgService::askLimits(QWidget* parent, double& upperLimit, double& lowerLimit) {
    DepthDBFilterDlg dialog(parent);
    // Both limits are written only after OK, so a cancelled dialog leaves the caller's values as
    // they were.
    if (dialog.doModal() != IDOK) return false;
    upperLimit = dialog.getUpper();
    lowerLimit = dialog.getLower();
    return true;
}
