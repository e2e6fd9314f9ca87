/*
 * Draws the depth database over the chart in two stateless layers and queues the warning about too
 * many entries. Both layers receive the window on each paint and ask it for what they draw, so
 * they keep nothing between calls. One reads the presentation library and the database's switches;
 * the other reads the window's active entry. The warning is posted to the event loop, with a flag
 * on the window that holds back repeats until the box has closed.
 */
#include "MDIChildWnd/MCWDepthDBLayers.h"

#include "ColorGrades/ColorGradient.h"
#include "DepthDB/DepthCell.h"
#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "MDIChildWnd/MCW.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Dialog.h"

#include <QPainter>

namespace {

// A cross on every sounding from 3 pixels left and above to `reach` right and below.
void paintCrosses(QPainter& painter, const std::vector<DepthDBEditInfo>& infos, const QPen& pen, int reach) {
    painter.setPen(pen);
    for (const DepthDBEditInfo& info : infos) {
        const int x = info.clientPoint.x();
        const int y = info.clientPoint.y();
        painter.drawLine(x - 3, y, x + reach, y);
        painter.drawLine(x, y - 3, x, y + reach);
    }
}

// Blue three pixels wide under cyan one pixel wide.
void paintEditCrosses(QPainter& painter, const std::vector<DepthDBEditInfo>& infos) {
    // The blue pass covers the whole list before cyan starts, so where two crosses overlap no blue
    // line hides a cyan one. At x = 100 the blue stroke is drawn from 97 to 104 and the cyan one
    // from 97 to 103.
    paintCrosses(painter, infos, QPen(QColor(0, 0, 255), 3, Qt::SolidLine, Qt::FlatCap), 4);
    paintCrosses(painter, infos, QPen(QColor(0, 255, 255), 1, Qt::SolidLine, Qt::FlatCap), 3);
}

} // namespace

ColorGradient DepthDBLayer::depthCircleGradient() {
    ColorGradient gradient;
    gradient.setColorStop(ColorStop(RGB(255, 0, 0), 0.0f));
    gradient.setColorStop(ColorStop(RGB(0, 255, 0), 100.0f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 255), 400.0f));
    return gradient;
}

void DepthDBLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintDepthDB");
    PresLib* library = window.getPresLib();
    if (window.getLeftTracker().getState() == ClickDragTracker::Dragging || !DepthDB::getActive() ||
        library == nullptr)
        return;
    CanvasPainter painter(target);
    const GeoPosRect view = library->getViewBoundingRect();
    // Coverage goes first so that the soundings drawn afterwards lie on top of it.
    if (DepthDB::getShowCoverage()) DepthDB::getInstance()->paintCoverage(view, painter, *library);
    if (DepthDB::getShowDepthCircles() || DepthDB::getShowDepthMarks() || DepthDB::getShowDepthValues()) {
        // A null cell skips circles, marks and values, but the edit crosses below are still drawn.
        if (DepthCell* cell = library->getDepthCell()) {
            if (DepthDB::getShowDepthCircles()) {
                ColorGradient gradient = depthCircleGradient();
                cell->paintDepthCircles(painter, gradient, *library);
            }
            if (DepthDB::getShowDepthMarks()) cell->paintDepthMarks(painter, *library);
            if (DepthDB::getShowDepthValues()) cell->paintDepthValues(painter, *library);
        }
    }
    // Edit crosses come last and do not depend on the display switches. Their client points are
    // used without conversion, so they must match the canvas pixels.
    if (DepthDB::getEditDepthDB()) paintEditCrosses(painter, library->getDepthDBEditInfos());
}

void ActiveDepthDBEntryLayer::paint(const ChartCanvas& target, MCW& window) {
    const DepthDBEditInfo* entry = window.getActiveDepthDBEntry();
    if (entry == nullptr) return;
    ZELVO_TRACE("MCW::paintActiveDepthDBEntry");
    const int x = entry->clientPoint.x();
    const int y = entry->clientPoint.y();
    CanvasPainter painter(target);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen the outline spans 11 pixels, which centres it: for x = 100 the edges
    // fall on 95 and 105.
    painter.drawRect(QRect(x - 5, y - 5, 10, 10));
    if (!window.isPointerInside()) return;
    UserPlotSettings::getInstance();
    drawInfoTextBox(painter, UserPlotSettings::getTextGdiFont(), QPointF(x + 15, y + 15),
                    UserPlotSettings::formatDepthText(entry->depth, true));
}

void installDepthDBLayers(MCW& window) {
    // The window's layer set takes ownership of both objects.
    window.getLayers().set(ChartLayerSlot::DepthDatabase, std::make_unique<DepthDBLayer>());
    window.getLayers().set(ChartLayerSlot::ActiveDepthDBEntry, std::make_unique<ActiveDepthDBEntryLayer>());
}

void MCW::warnTooManyDepthDBEntries() {
    // Never a modal box from inside a paint: it waits for the event loop.
    if (depthDBWarningQueued) return;
    // Raised before posting, so further calls made before the box appears return early. Since the
    // window is the context object, Qt drops the queued call if the window is destroyed first.
    depthDBWarningQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            zelvo::platform::runGuarded([this] {
                // Lists built while the box is open raise no second box.
                struct Lower {
                    bool& queued;
                    // Runs on return and on an exception alike; otherwise a failed box would
                    // silence the warning for good.
                    ~Lower() { queued = false; }
                } lower{depthDBWarningQueued};
                zelvo::platform::messageBox(languageText("str_WARNING_TOO_MANY_DEPTHDB_ENTRIES"),
                                            languageText("str_WARNING_MSG_TITLE"), MB_OK | MB_ICONEXCLAMATION);
            });
        },
        Qt::QueuedConnection);
}
