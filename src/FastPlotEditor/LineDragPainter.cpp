#include "FastPlotEditor/LineDragPainter.h"

#include "FastPlot/ClientPoints.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstring>

namespace {

// How far a segment's picture reaches beyond its end points: the 15-pixel
// arrow with its 3-pixel pen, the widest line pen, the selection frame, and
// the pixels antialiasing touches.
constexpr int kReach = 20;

QRect around(const QPoint& a, const QPoint& b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
        .adjusted(-kReach, -kReach, kReach, kReach);
}

const std::uint32_t* row(const QImage& image, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}
std::uint32_t* row(QImage& image, int y) { return reinterpret_cast<std::uint32_t*>(image.scanLine(y)); }

// The smallest rectangle holding every pixel in which two images of one size differ.
QRect differingPixels(const QImage& a, const QImage& b) {
    const int width = a.width();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint32_t* p = row(a, y);
        const std::uint32_t* q = row(b, y);
        if (std::memcmp(p, q, static_cast<std::size_t>(width) * 4) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int l = 0;
        while (p[l] == q[l]) ++l;
        int r = width - 1;
        while (p[r] == q[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void copyInside(const QImage& from, QImage& to, const QRect& rect) {
    const std::size_t bytes = static_cast<std::size_t>(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y) std::memcpy(row(to, y) + rect.left(), row(from, y) + rect.left(), bytes);
}

void copyOutside(const QImage& from, QImage& to, const QRect& rect) {
    const int width = from.width();
    for (int y = 0; y < from.height(); ++y) {
        const std::uint32_t* source = row(from, y);
        std::uint32_t* target = row(to, y);
        if (rect.isEmpty() || y < rect.top() || y > rect.bottom()) {
            std::memcpy(target, source, static_cast<std::size_t>(width) * 4);
            continue;
        }
        std::memcpy(target, source, static_cast<std::size_t>(rect.left()) * 4);
        std::memcpy(target + rect.right() + 1, source + rect.right() + 1,
                    static_cast<std::size_t>(width - rect.right() - 1) * 4);
    }
}

bool isTrack(std::int32_t lineType) {
    return lineType == LINE_TYPE_TRACK || lineType == LINE_TYPE_ARPA_TRACK || lineType == LINE_TYPE_AIS_TRACK;
}

} // namespace

void paintEditedLine(QPainter& painter, const PlotView& view, const FastLine& shown, const GeoPos* framePosition) {
    shown.paint(painter, view, true, true);
    if (framePosition == nullptr) return;
    const QPoint pixel = view.geo2Client(*framePosition);
    if (view.getClientRect().contains(pixel)) UserPlotSettings::paintSelectionFrameAt(painter, pixel, true);
}

void LineDragPainter::drop() {
    beneath = QImage();
    painted = QImage();
    client.clear();
}

bool LineDragPainter::paint(QPainter& painter, const PlotView& view, const FastLine& line, int draggedIndex,
                            int selectedIndex) {
    if (!usable(painter, view, line, draggedIndex)) {
        drop();
        return false;
    }
    QImage& target = *static_cast<QImage*>(painter.device());
    if (!keptFor(target, view, line, draggedIndex, selectedIndex)) {
        paintWhole(painter, target, view, line, draggedIndex, selectedIndex);
        return true;
    }
    const std::size_t d = static_cast<std::size_t>(draggedIndex);
    const QPoint now = view.geo2Client(line.getPointPos(draggedIndex));
    QRect changed = around(client[d], now);
    if (d > 0) changed |= around(client[d - 1], now) | around(client[d - 1], client[d]);
    if (d + 1 < client.size()) changed |= around(client[d + 1], now) | around(client[d + 1], client[d]);
    client[d] = now;

    // The chart beneath the line may have changed since the last step too.
    const QRect beneathChanged = differingPixels(target, beneath);
    const QRect part = (changed | beneathChanged) & target.rect();
    const QRect marker = noteMarkerRect(clientRect);
    if (marker != noteMarker || (!marker.isEmpty() && marker.intersects(part)) ||
        static_cast<long long>(part.width()) * part.height() > static_cast<long long>(target.width()) * target.height() / 2) {
        paintWhole(painter, target, view, line, draggedIndex, selectedIndex);
        return true;
    }
    if (!beneathChanged.isEmpty()) copyInside(target, beneath, beneathChanged);
    if (!part.isEmpty()) paintPart(painter, view, line, selectedIndex, part);
    copyOutside(painted, target, part);
    if (!part.isEmpty()) copyInside(target, painted, part);
    return true;
}

bool LineDragPainter::usable(QPainter& painter, const PlotView& view, const FastLine& line, int draggedIndex) const {
    const int n = line.getNumberOfPoints();
    if (n < 2 || draggedIndex < 0 || draggedIndex >= n) return false;
    const QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    const QImage& target = *static_cast<const QImage*>(device);
    if (target.depth() != 32 || target.isNull() || painter.hasClipping() || !painter.combinedTransform().isIdentity() ||
        !painter.deviceTransform().isIdentity() || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // A closed line fills its whole area, a dashed one shifts its dashes
    // along the rest of the line and a route labels its legs: a moved vertex
    // changes more than its two segments.
    if (line.isClosed() || line.getLineType() == LINE_TYPE_ROUTE ||
        (isTrack(line.getLineType()) && UserPlotSettings::getTrackColorMode() != 0))
        return false;
    if (line.getHeader().lineAttributes.createPen().style() != Qt::SolidLine) return false;
    return view.intersectsView(line.getBoundingRect());
}

bool LineDragPainter::keptFor(const QImage& target, const PlotView& view, const FastLine& line, int draggedIndex,
                              int selectedIndex) const {
    if (painted.isNull() || target.size() != painted.size() || target.format() != painted.format() ||
        view.getClientRect() != clientRect || draggedIndex != dragged || selectedIndex != selected ||
        static_cast<std::size_t>(line.getNumberOfPoints()) != client.size())
        return false;
    // Three positions that land on the same pixels: the view has not moved.
    for (std::size_t k = 0; k < references.size(); ++k)
        if (view.geo2Client(references[k]) != referencePixels[k]) return false;
    return true;
}

void LineDragPainter::paintWhole(QPainter& painter, QImage& target, const PlotView& view, const FastLine& line,
                                 int draggedIndex, int selectedIndex) {
    beneath = target.copy();
    const int n = line.getNumberOfPoints();
    client.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) client[static_cast<std::size_t>(i)] = view.geo2Client(line.getPointPos(i));
    clientRect = view.getClientRect();
    dragged = draggedIndex;
    selected = selectedIndex;
    const GeoPosRect bounds = line.getBoundingRect();
    references = {bounds.getTopLeft(), bounds.getBottomRight(),
                  GeoPos(bounds.getTopLeft().getLat(), bounds.getBottomRight().getLon())};
    for (std::size_t k = 0; k < references.size(); ++k) referencePixels[k] = view.geo2Client(references[k]);
    showsNote = line.getNoteId() != -1 && UserPlotSettings::isUserPlotTypeShown(UPT_NOTE_MARKERS);
    noteMarker = noteMarkerRect(clientRect);

    const bool framed = selectedIndex >= 0 && selectedIndex < n;
    const GeoPos frame = framed ? line.getPointPos(selectedIndex) : GeoPos();
    paintEditedLine(painter, view, line, framed ? &frame : nullptr);
    painted = target.copy();
}

QRect LineDragPainter::noteMarkerRect(const QRect& rect) const {
    if (!showsNote) return QRect();
    const auto first = std::find_if(client.begin(), client.end(), [&](const QPoint& p) { return rect.contains(p); });
    if (first == client.end()) return QRect();
    const POINT at = APIUtility::clampPointToRect(toPOINT(*first), toRECT(rect), 16, 16);
    return QRect(QPoint(at.x, at.y), UserPlotSettings::getNoteMarkerBitmap().size()).adjusted(-1, -1, 1, 1);
}

void LineDragPainter::paintPart(QPainter& painter, const PlotView& view, const FastLine& line, int selectedIndex,
                                const QRect& part) const {
    const std::size_t n = client.size();
    std::size_t first = 0, last = 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (!around(client[k - 1], client[k]).intersects(part)) continue;
        if (first == 0) first = k;
        last = k;
    }
    if (first > 0) {
        // The segments meeting the rectangle: the line's pixels in it come from
        // them alone, as the end points of the others lie further than kReach.
        // The note marker is not the piece's.
        FastLine piece;
        piece.getHeader() = line.getHeader();
        piece.setNoteId(-1);
        for (std::size_t i = first - 1; i <= last; ++i) piece.appendPointData(line.getPointData(static_cast<int>(i)));
        QPen pen = piece.getHeader().lineAttributes.createPen();
        pen.setJoinStyle(Qt::RoundJoin);
        piece.paintWithPen(painter, view, pen, true, true);
    }
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= n) return;
    const QPoint pixel = client[static_cast<std::size_t>(selectedIndex)];
    if (clientRect.contains(pixel) && around(pixel, pixel).intersects(part))
        UserPlotSettings::paintSelectionFrameAt(painter, pixel, true);
}
