#include "MDIChildWnd/MCW.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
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
#include <QCursor>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

void logWhenUploadLogging(const char* function, const char* message) {
    if (Logger::isExtraFTPUploadLoggingEnabled()) ZELVO_LOG(function, message);
}

template <typename T>
void removeAll(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <typename T>
void appendTo(std::vector<T*>& list, T* item) {
    if (item != nullptr) list.push_back(item);
}

} // namespace

MCW::MCW(std::string key, QWidget* parent)
    : QWidget(parent), registryKey(std::move(key)), textureStopwatch3D(PerformanceCounter::millisecondClock()) {
    // Every paint covers the whole window from the client image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hoverTimer.setSingleShot(true);
    hoverTimer.setInterval(250);
    connect(&hoverTimer, &QTimer::timeout, this, [this] {
        zelvo::platform::runGuarded([this] { mouseHover(pointer.value_or(QPoint())); });
    });
    registerChartCursors();
    installNavigationLayers(layers);
    // Made inside its window, the chart is told of no parent change.
    watchWindowKeys();
}

MCW::~MCW() {
    zelvo::platform::runGuarded([this] {
        std::string folder;
        if (!chartBitmap.isNull() && getSystemPath(folder)) APIUtility::writePNGFile(chartBitmap, folder + "chart.png");
    });
    for (FastPlotEditor* editor : editors) editor->forgetMCW();
    for (RubberRulerBase* ruler : rulers) ruler->forgetMCW();
    for (AreaSelector* selector : areaSelectors) selector->forgetMCW();
    if (presLib) presLib->setChartWindow(nullptr);
    presLib.reset();
    if (depthViews != nullptr) depthViews->forgetMCW();
}

// --- building ---------------------------------------------------------------------

void MCW::setKernal(const ChartKernel& k) { kernel = k; }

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
    chartDirty = true;
    if (depthViews != nullptr) depthViews->dropRenders();
}

QPoint MCW::clientToScreen(const QPoint& clientPoint) const { return mapToGlobal(clientPoint); }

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

void MCW::markDirtyAndInvalidate() {
    chartDirty = true;
    invalidate();
}

bool MCW::singleStep() {
    logWhenUploadLogging("MCW::singleStep", "mcw singlestep");
    if (chartBitmap.isNull()) {
        logWhenUploadLogging("MCW::singleStep", "no chartbitmap");
        return false;
    }
    if (presLib && presLib->isAutohomeRequested()) {
        logWhenUploadLogging("MCW::singleStep", "forcing autohome");
        // The request stands until the next check; a pass that could not
        // move the chart again has nothing to go round for.
        return doAutohome();
    }
    if (chartUpload != nullptr) chartUpload->checkMapUpload(*this);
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
    if (presLib) presLib->setClientRect(RECT{0, 0, std::max(width, 0), std::max(height, 0)});
    if (depthViews != nullptr) depthViews->updateOGLDialog(*this);
    chartMemory.reshape(chartBitmap, size, QImage::Format_ARGB32_Premultiplied);
    if (!empty) chartBitmap.fill(Qt::white);
    markDirtyAndInvalidate();
}

void MCW::repaintChartBitmap() {
    const zelvo::platform::WaitCursor wait;
    chartDirty = false;
    if (depthViews != nullptr) depthViews->dropRenders();
    {
        QPainter painter;
        if (!clientBitmap.isNull() && painter.begin(&libraryBitmap)) {
            // The background with a one-pixel black frame, as the chart engines expect it.
            const COLORREF background = kernel.window != nullptr ? kernel.window->getChartWindowBkColor()
                                                                 : RGB(255, 255, 255);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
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
        const auto found = std::find(paintQueue.begin(), paintQueue.end(), active);
        if (!active.empty() && found != paintQueue.end()) std::rotate(paintQueue.begin(), found, found + 1);
    }
    paintDepthDB();
    if (depthViews != nullptr) depthViews->update3DBuffers(*this);
    layers.paint(ChartLayerSlot::CM93e2TidalWavePoints, ChartLayerSlot::CM93e2TidalWavePoints, chartBitmap, *this);
    if (depthViews != nullptr) depthViews->updateOGLDialog(*this);
}

void MCW::paintDepthDB() {
    layers.paint(ChartLayerSlot::DepthDatabase, ChartLayerSlot::DepthDatabase, chartBitmap, *this);
}

void MCW::copyChartBitmapToClientBitmap() {
    if (chartDirty) repaintChartBitmap();
    if (clientBitmap.isNull()) return;
    if (chartBitmap.size() == clientBitmap.size()) {
        // Same size: a plain copy of the pixels is the stretch.
        std::copy_n(chartBitmap.constBits(), chartBitmap.sizeInBytes(), clientBitmap.bits());
        return;
    }
    QPainter painter(&clientBitmap);
    painter.drawImage(clientBitmap.rect(), chartBitmap);
}

void MCW::paintDynamic() {
    if (clientBitmap.isNull()) return;
    KernalSettings* settings = KernalSettings::getInstance();
    if (settings->getBlinkStopwatch().elapsedSeconds() > 0.5) settings->toggleBlinkPhase();
    layers.paint(ChartLayerSlot::LightSectors, ChartLayerSlot::Vessels, clientBitmap, *this);
    if (presLib) presLib->checkAutohome();
    layers.paint(ChartLayerSlot::RouteInfo, ChartLayerSlot::SafetyNavInfo, clientBitmap, *this);
}

void MCW::paintEvent(QPaintEvent*) {
    if (animationFrame) {
        QPainter screen(this);
        screen.drawImage(0, 0, clientBitmap);
        screen.drawImage(animationFrame->target, animationFrame->picture);
        return;
    }
    zelvo::platform::runGuarded([this] {
        copyChartBitmapToClientBitmap();
        if (depthViews != nullptr && !clientBitmap.isNull()) depthViews->paintMeshOverlay(clientBitmap, *this);
        paintDynamic();
    });
    QPainter screen(this);
    if (clientBitmap.isNull()) {
        screen.fillRect(rect(), Qt::white);
        return;
    }
    screen.drawImage(0, 0, clientBitmap);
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
    if (std::abs(angleDifference(presLib->getUpDir(), heading)) >= 10.0) {
        presLib->setUpDir(heading);
        forceRepaintOfAllObjects();
    }
}

QPoint MCW::cursorPositionAtPaint() const { return cursorSource ? cursorSource() : mapFromGlobal(QCursor::pos()); }

void MCW::addSelectionMarks(const std::vector<GeoPos>& marks) {
    selectionMarks.insert(selectionMarks.end(), marks.begin(), marks.end());
}

// --- tool lists -------------------------------------------------------------------------

void MCW::attachFastPlotEditor(FastPlotEditor* editor) { appendTo(editors, editor); }
void MCW::detachFastPlotEditor(FastPlotEditor* editor) { removeAll(editors, editor); }
void MCW::attachRubberRuler(RubberRulerBase* ruler) { appendTo(rulers, ruler); }
void MCW::detachRubberRuler(RubberRulerBase* ruler) { removeAll(rulers, ruler); }
void MCW::attachAreaSelector(AreaSelector* selector) { appendTo(areaSelectors, selector); }
void MCW::detachAreaSelector(AreaSelector* selector) { removeAll(areaSelectors, selector); }
