/*
 * Builds the chart window's picture in three stages and works out how little of it has to be
 * redone. repaintChartBitmap draws the library image and copies it into the chart image,
 * composeChanges lays the layers over that in the client image, and paintEvent copies the result
 * to the screen. chartDirty asks for the first stage again, composeWhole for the second over the
 * full window, and composePending holds areas where only the chart image changed. Each is cleared
 * by the stage that serves it, so a change has to be flagged before the next composition.
 */
#include "MDIChildWnd/MCW.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "GuiUtility/PaintDamage.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartCursors.h"
#include "MDIChildWnd/ChartTools.h"
#include "MDIChildWnd/ChartWindowServices.h"
#include "MDIChildWnd/MCWLayers.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/NavigationMath.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/Dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

void logWhenUploadLogging(const char* function, const char* message) {
    if (Logger::isExtraFTPUploadLoggingEnabled()) ZELVO_LOG(function, message);
}

// Drops each occurrence, so one detach undoes repeated attaches of the same tool; an item that is
// not listed changes nothing.
template <typename T>
void removeAll(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Null is left out because the destructor calls through the listed pointers unchecked. Duplicates
// are kept: a tool attached twice is listed twice.
template <typename T>
void appendTo(std::vector<T*>& list, T* item) {
    if (item != nullptr) list.push_back(item);
}

// The event that shows what changed, posted by invalidateChanged.
const QEvent::Type ShowChangesEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Changed boxes this close together are composed as one: a few larger parts
// cost less than many small ones.
constexpr int kPartGap = 8;
// Beyond this many parts, or half the window, the whole window is composed.
constexpr std::size_t kMostParts = 48;

// Overlapping boxes are each counted in full, so the sum can exceed the area really covered.
long long areaOf(const std::vector<QRect>& parts) {
    long long area = 0;
    for (const QRect& part : parts) area += static_cast<long long>(part.width()) * part.height();
    return area;
}

} // namespace

MCW::MCW(std::string key, QWidget* parent)
    : QWidget(parent), registryKey(std::move(key)), textureStopwatch3D(PerformanceCounter::millisecondClock()) {
    // Every paint covers its part of the window from the client image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends move events only while a button is held, and a resting or
    // wandering pointer would go unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hoverTimer.setSingleShot(true);
    hoverTimer.setInterval(250);
    // The timer calls this outside the window's event handlers, so it needs a guard of its own.
    // When no pointer position is known the hover is taken at (0, 0).
    connect(&hoverTimer, &QTimer::timeout, this, [this] {
        zelvo::platform::runGuarded([this] { mouseHover(pointer.value_or(QPoint())); });
    });
    registerChartCursors();
    installNavigationLayers(layers);
    // Made inside its window, the chart is told of no parent change.
    watchWindowKeys();
}

MCW::~MCW() {
    // An exception leaving a destructor would end the program, hence the guard around the file
    // work.
    zelvo::platform::runGuarded([this] {
        std::string folder;
        if (!chartBitmap.isNull() && getSystemPath(folder)) APIUtility::writePNGFile(chartBitmap, folder + "chart.png");
    });
    // The loops walk the lists directly, so forgetMCW must not attach or detach tools on this
    // window.
    for (FastPlotEditor* editor : editors) editor->forgetMCW();
    for (RubberRulerBase* ruler : rulers) ruler->forgetMCW();
    for (AreaSelector* selector : areaSelectors) selector->forgetMCW();
    // The library is released here, while the window's members still exist; left to member
    // destruction it would go after the members declared below it.
    if (presLib) presLib->setChartWindow(nullptr);
    presLib.reset();
    if (depthViews != nullptr) depthViews->forgetMCW();
}

// --- building ---------------------------------------------------------------------

void MCW::setKernal(const ChartKernel& k) { kernel = k; }

// A library set earlier is destroyed by the move. A window that has no size yet passes no
// rectangle; resizeBitmaps does so later.
void MCW::setPresLib(std::unique_ptr<PresLib> library) {
    presLib = std::move(library);
    if (!presLib) return;
    presLib->setChartWindow(this);
    if (width() > 0 && height() > 0) presLib->setClientRect(RECT{0, 0, width(), height()});
}

void MCW::setPalette(int paletteIndex) {
    if (!presLib) return;
    presLib->setPalette(paletteIndex);
    forceRepaintOfAllObjects();
    invalidate();
}

void MCW::readSettingsFromRegistry() {
    if (presLib) presLib->readSettingsFromRegistry();
    buttonMapping.readFromRegistry(registryKey);
}

void MCW::writeSettingsToRegistry() {
    if (presLib) presLib->writeSettingsToRegistry();
    buttonMapping.writeToRegistry(registryKey);
}

// --- services -----------------------------------------------------------------------

void MCW::forceRepaintOfAllObjects() {
    // Only a flag, so several changes in a row cost one redraw. No paint is requested here: a
    // caller that wants the result at once also calls invalidate, as setPalette does.
    chartDirty = true;
    if (depthViews != nullptr) depthViews->dropRenders();
}

QPoint MCW::clientToScreen(const QPoint& clientPoint) const { return mapToGlobal(clientPoint); }

// Without a library the result is (0, 0), which is also a real client point, so it cannot serve as
// a sign of failure.
QPoint MCW::geo2Client(double latitude, double longitude) const {
    return presLib ? presLib->latLon2Client(latitude, longitude) : QPoint();
}

QPoint MCW::geo2Client(const GeoPos& position) const { return presLib ? presLib->geo2Client(position) : QPoint(); }

GeoPos MCW::client2Geo(const QPoint& clientPoint) const {
    return presLib ? presLib->client2Geo(clientPoint) : GeoPos();
}

void MCW::copyChartToClipboard() { copyBitmapToClipboard(this, libraryBitmap); }

void MCW::setSafetyNavInfo(const SafetyNavInfo& info) { safetyNavInfo = info; }

void MCW::updateSafetyDepthSettings() {
    if (presLib) {
        presLib->updateSafetyDepthSettings();
        presLib->setMapCentre(presLib->getMapCentre());
    }
    forceRepaintOfAllObjects();
}

void MCW::setTerrainBaseElevationLimits(int minimumMetres, int maximumMetres) {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setTbMaxElevation(maximumMetres);
    settings->setTbMinElevation(minimumMetres);
    KernalSettings::deleteCachedPngFiles();
    forceRepaintOfAllObjects();
}

void MCW::resetTriangleAPI() {
    if (presLib) presLib->resetTriangulation();
    if (depthViews != nullptr) depthViews->dropRenders();
}

// Leaves the depth renders alone, unlike forceRepaintOfAllObjects; resizeBitmaps has dropped them
// before it calls this.
void MCW::markDirtyAndInvalidate() {
    chartDirty = true;
    invalidate();
}

// The flag matters besides the update: without it the paint would compose only the parts found to
// differ.
void MCW::invalidate() {
    composeWhole = true;
    update();
}

// Requests are folded together: until the posted event is delivered, further calls return at once.
void MCW::invalidateChanged() {
    if (changesPosted) return;
    changesPosted = true;
    QCoreApplication::postEvent(this, new QEvent(ShowChangesEvent));
}

bool MCW::showPostedChanges(QEvent* event) {
    if (event->type() != ShowChangesEvent) return false;
    // Cleared before composing, so that a request made meanwhile posts a new event, and a failure
    // below does not block later showings.
    changesPosted = false;
    zelvo::platform::runGuarded([this] {
        const QRegion composed = composeChanges();
        // The flag below may be set only when a paint is queued; otherwise a later, unrelated
        // expose would skip its composition.
        if (composed.isEmpty()) return;
        update(composed);
        composedForPaint = true;
    });
    return true;
}

bool MCW::singleStep() {
    logWhenUploadLogging("MCW::singleStep", "mcw singlestep");
    if (chartBitmap.isNull()) {
        logWhenUploadLogging("MCW::singleStep", "no chartbitmap");
        return false;
    }
    // An autohome request takes the whole step: upload, texture and user maps wait until a step
    // finds none.
    if (presLib && presLib->isAutohomeRequested()) {
        logWhenUploadLogging("MCW::singleStep", "forcing autohome");
        // The request stands until the next check; a pass that could not
        // move the chart again has nothing to go round for.
        return doAutohome();
    }
    if (chartUpload != nullptr) chartUpload->checkMapUpload(*this);
    // The texture is renewed only when more than a second has passed since the last time. The
    // stale mark stands until then, so a change that comes too early is shown later instead of
    // being lost.
    if (textureStale3D && depthViews != nullptr && depthViews->hasOGLDialog() &&
        textureStopwatch3D.elapsedSeconds() > 1.0) {
        depthViews->updateOGLTexture(*this);
        textureStopwatch3D.restart();
        textureStale3D = false;
    }
    return paintNextFastMap();
}

// --- images and painting ---------------------------------------------------------------

void MCW::resizeBitmaps(int width, int height) {
    if (depthViews != nullptr) depthViews->dropRenders();
    // A window of no size (minimised) keeps no images; it draws nothing and
    // its single step has nothing to do.
    const bool empty = width <= 0 || height <= 0;
    const QSize size = empty ? QSize() : QSize(width, height);
    libraryMemory.reshape(libraryBitmap, size, QImage::Format_ARGB32_Premultiplied);
    clientMemory.reshape(clientBitmap, size, QImage::Format_ARGB32_Premultiplied);
    // The library hears of an empty window too, with negative sizes raised to 0.
    if (presLib) presLib->setClientRect(RECT{0, 0, std::max(width, 0), std::max(height, 0)});
    if (depthViews != nullptr) depthViews->updateOGLDialog(*this);
    chartMemory.reshape(chartBitmap, size, QImage::Format_ARGB32_Premultiplied);
    if (!empty) chartBitmap.fill(Qt::white);
    markDirtyAndInvalidate();
}

// The copy into the chart image wipes the user maps and depth points painted there, so the order
// is fixed: draw, copy, queue the maps again, then paint the depth layer over the copy.
void MCW::repaintChartBitmap() {
    const zelvo::platform::WaitCursor wait;
    // Cleared before the drawing, so that a change flagged while the library draws leads to
    // another rebuild instead of being wiped out at the end.
    chartDirty = false;
    composeWhole = true;
    if (depthViews != nullptr) depthViews->dropRenders();
    {
        // The painter has a scope of its own, so that drawing has ended before the image's pixels
        // are copied below.
        QPainter painter;
        if (!clientBitmap.isNull() && painter.begin(&libraryBitmap)) {
            // The background with a one-pixel black frame, as the chart engines expect it.
            const COLORREF background = kernel.window != nullptr ? kernel.window->getChartWindowBkColor()
                                                                 : RGB(255, 255, 255);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
            // The half pixel puts the frame on pixel centres: at a width of 800 it runs from 0.5
            // to 799.5, the middles of columns 0 and 799.
            painter.drawRect(QRectF(0.5, 0.5, libraryBitmap.width() - 1, libraryBitmap.height() - 1));
            if (presLib) presLib->draw(painter);
        }
    }
    if (presLib) {
        lightSectors.clear();
        presLib->getLightSectors(lightSectors);
    }
    // The chart image keeps its buffer across rebuilds of the same size.
    if (chartBitmap.size() == libraryBitmap.size() && chartBitmap.format() == libraryBitmap.format())
        std::copy_n(libraryBitmap.constBits(), libraryBitmap.sizeInBytes(), chartBitmap.bits());
    else
        chartBitmap = libraryBitmap.copy();
    if (presLib) {
        paintQueue.clear();
        FastPlotDB::getShowMaps(paintQueue);
        std::string active;
        FastPlotDB::getActiveMap(active);
        // Moves the active map to the front and keeps the others in order: with c active, a b c d
        // becomes c a b d. An active map that is not among the shown ones is not added.
        const auto found = std::find(paintQueue.begin(), paintQueue.end(), active);
        if (!active.empty() && found != paintQueue.end()) std::rotate(paintQueue.begin(), found, found + 1);
    }
    paintDepthDB();
    if (depthViews != nullptr) depthViews->update3DBuffers(*this);
    ChartCanvas chart(chartBitmap);
    layers.paint(ChartLayerSlot::CM93e2TidalWavePoints, ChartLayerSlot::CM93e2TidalWavePoints, chart, *this);
    if (depthViews != nullptr) depthViews->updateOGLDialog(*this);
}

// Paints onto the chart image in place, then marks the whole window as pending, because the client
// image still holds the old pixels.
void MCW::paintDepthDB() {
    ChartCanvas canvas(chartBitmap);
    layers.paint(ChartLayerSlot::DepthDatabase, ChartLayerSlot::DepthDatabase, canvas, *this);
    chartImageChanged();
}

void MCW::copyChartBitmapToClientBitmap() {
    // Checked again although composeChanges has done so: the library can flag the chart through
    // forceRepaintOfAllObjects in the calls between.
    if (chartDirty) repaintChartBitmap();
    if (clientBitmap.isNull()) return;
    // The byte copy also relies on equal formats, which resizeBitmaps gives both images.
    if (chartBitmap.size() == clientBitmap.size()) {
        // Same size: a plain copy of the pixels is the stretch.
        std::copy_n(chartBitmap.constBits(), chartBitmap.sizeInBytes(), clientBitmap.bits());
        return;
    }
    QPainter painter(&clientBitmap);
    painter.drawImage(clientBitmap.rect(), chartBitmap);
}

// Runs for the probe as well as for the real drawing. A layer that changed its own state while
// painting would make the noted marks differ from what is shown.
void MCW::paintDynamic(const ChartCanvas& canvas) {
    if (depthViews != nullptr) depthViews->paintMeshOverlay(canvas, *this);
    layers.paint(ChartLayerSlot::LightSectors, ChartLayerSlot::SafetyNavInfo, canvas, *this);
}

std::vector<PaintMark> MCW::probeLayers() {
    PaintProbe probe(clientBitmap);
    ChartCanvas canvas(probe);
    paintDynamic(canvas);
    return probe.takeMarks();
}

void MCW::composeAll() {
    copyChartBitmapToClientBitmap();
    if (clientBitmap.isNull()) return;
    ChartCanvas canvas(clientBitmap);
    paintDynamic(canvas);
}

// The part must lie inside the client image, and both images must agree in size and format: rows
// are copied by offset, unchecked. composeChanges sees to both.
void MCW::composePart(const QRegion& part) {
    const int bytesPerPixel = clientBitmap.depth() / 8;
    for (const QRect& r : part) {
        // At 4 bytes a pixel, a box with left edge 10 and width 20 copies 80 bytes from byte 40 of
        // each row.
        const auto bytes = static_cast<std::size_t>(r.width()) * bytesPerPixel;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::copy_n(chartBitmap.constScanLine(y) + r.left() * bytesPerPixel, bytes,
                        clientBitmap.scanLine(y) + r.left() * bytesPerPixel);
    }
    ChartCanvas canvas(clientBitmap, part);
    paintDynamic(canvas);
}

// Compares the marks noted now with those of the last composition. A due rebuild comes first
// because it sets composeWhole and refills the light sectors, which the probe must see in their
// new state.
QRegion MCW::composeChanges(bool noteLayers) {
    if (clientBitmap.isNull()) return {};
    if (chartDirty) repaintChartBitmap();
    // Blinking symbols change at most every half second, the same for every
    // part of the window.
    KernalSettings* settings = KernalSettings::getInstance();
    if (settings->getBlinkStopwatch().elapsedSeconds() > 0.5) settings->toggleBlinkPhase();
    // Taken once, so that the probe and the drawing after it use the same point even if the
    // pointer moves meanwhile.
    pointerAtComposition = pointerSeenClientPoint();

    std::vector<PaintMark> marks;
    if (noteLayers) marks = probeLayers();
    if (presLib) presLib->checkAutohome();

    // Composing parts needs known marks on both sides and two images that match pixel for pixel;
    // otherwise the whole window is composed.
    bool whole = composeWhole || !noteLayers || !shownMarksKnown || chartBitmap.size() != clientBitmap.size() ||
                 chartBitmap.format() != clientBitmap.format();
    std::vector<QRect> parts;
    if (!whole) {
        parts = changedBoxes(shownMarks, marks);
        // Changes in the chart image leave no marks, so their areas are added by hand.
        for (const QRect& r : composePending) parts.push_back(r);
        parts = mergeBoxes(std::move(parts), kPartGap);
        const QRect window = clientBitmap.rect();
        // Marks can reach beyond the window; the row copies in composePart must not. A box wholly
        // outside becomes empty and is skipped below.
        for (QRect& part : parts) part &= window;
        // In a window of 1000 by 800, parts adding up to more than 400000 pixels count as the
        // whole.
        whole = parts.size() > kMostParts || 2 * areaOf(parts) > static_cast<long long>(window.width()) * window.height();
    }
    QRegion composed;
    if (whole) {
        composeAll();
        composed = QRegion(clientBitmap.rect());
    } else {
        for (const QRect& part : parts)
            if (!part.isEmpty()) composed += part;
        if (!composed.isEmpty()) composePart(composed);
    }
    // Reached only when composing succeeded: after an exception the old marks and the pending
    // requests stand for the next attempt.
    shownMarks = std::move(marks);
    shownMarksKnown = noteLayers;
    composeWhole = false;
    composePending = QRegion();
    return composed;
}

void MCW::paintEvent(QPaintEvent* event) {
    // During the zoom animation the client image is shown as it stands, with the growing picture
    // on top; no layer runs.
    if (animationFrame) {
        QPainter screen(this);
        screen.drawImage(0, 0, clientBitmap);
        screen.drawImage(animationFrame->target, animationFrame->picture);
        return;
    }
    // A paint that follows no showing of changes (an expose, a repaint asked
    // by someone else) shows what changed meanwhile too. The whole window
    // after an input is composed without noting the layers: the input changes
    // them again soon (a pan, a drag of a line point).
    const bool compose = composeWhole || !composedForPaint;
    // Reset at each paint, so one composition spares one paint only.
    composedForPaint = false;
    if (compose) {
        zelvo::platform::runGuarded([this, event] {
            // More may have been composed than Qt is painting now. The rest gets a second paint,
            // flagged as already composed so that the layers do not run again for it.
            const QRegion beyond = composeChanges(!composeWhole) - event->region();
            if (beyond.isEmpty()) return;
            update(beyond);
            composedForPaint = true;
        });
    }
    QPainter screen(this);
    // The window is set as opaque, so Qt clears nothing behind it and the area must be filled even
    // without an image.
    if (clientBitmap.isNull()) {
        screen.fillRect(rect(), Qt::white);
        return;
    }
    // Only the part being painted goes to the screen.
    for (const QRect& r : event->region()) screen.drawImage(r.topLeft(), clientBitmap, r);
}

void MCW::resizeEvent(QResizeEvent* event) {
    zelvo::platform::runGuarded([this, event] { resizeBitmaps(event->size().width(), event->size().height()); });
    // The windows placed against the chart go with it once the presentation
    // library has the new size: where the own ship lies on it follows from that.
    zelvo::platform::followTheChart();
}

void MCW::closeEvent(QCloseEvent* event) {
    // Only the kernel destroys the chart window.
    ZELVO_LOG("MCW::OnClose", "close ignored");
    event->ignore();
}

// --- vessel ---------------------------------------------------------------------------

void MCW::newPosition(const GeoPos& position) {
    if (Logger::isTraceEnabled())
        ZELVO_LOG("MCW::newPosition",
                  "lat = " + std::to_string(position.getLat()) + ", lon = " + std::to_string(position.getLon()));
}

void MCW::newCourseMadeGood(const double& course) {
    if (Logger::isTraceEnabled()) ZELVO_LOG("MCW::newCourseMadeGood", "course = " + std::to_string(course));
}

void MCW::newSpeedMadeGood(const double& speed) {
    if (Logger::isTraceEnabled()) ZELVO_LOG("MCW::newSpeedMadeGood", "speed = " + std::to_string(speed));
}

void MCW::newHeading(const double& heading) {
    if (!presLib || presLib->getPresentationMode() != 1) return;
    // Each turn costs a full rebuild, hence the step: with up at 40, a heading of 49 changes
    // nothing and 50 turns the chart. The next turn is then measured from 50.
    if (std::abs(angleDifference(presLib->getUpDir(), heading)) >= 10.0) {
        presLib->setUpDir(heading);
        forceRepaintOfAllObjects();
    }
}

QPoint MCW::cursorPositionAtPaint() const { return cursorSource ? cursorSource() : pointerAtComposition; }

// The point can lie outside the window, even at negative coordinates.
QPoint MCW::pointerSeenClientPoint() const { return mapFromGlobal(pointerWatch.globalPosition()); }

// Marks add up over several calls, duplicates included, until clearSelectionMarks.
void MCW::addSelectionMarks(const std::vector<GeoPos>& marks) {
    selectionMarks.insert(selectionMarks.end(), marks.begin(), marks.end());
}

// --- tool lists -------------------------------------------------------------------------

void MCW::attachFastPlotEditor(FastPlotEditor* editor) { appendTo(editors, editor); }
// The lists do not own their tools. A tool deleted before the window has to detach first, or the
// destructor would call a dead object; the same holds for rulers and area selectors.
void MCW::detachFastPlotEditor(FastPlotEditor* editor) { removeAll(editors, editor); }
void MCW::attachRubberRuler(RubberRulerBase* ruler) { appendTo(rulers, ruler); }
void MCW::detachRubberRuler(RubberRulerBase* ruler) { removeAll(rulers, ruler); }
void MCW::attachAreaSelector(AreaSelector* selector) { appendTo(areaSelectors, selector); }
void MCW::detachAreaSelector(AreaSelector* selector) { removeAll(areaSelectors, selector); }
