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
#include <cmath>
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

void copyRow(const QImage& from, QImage& to, int y, int left, int right) {
    if (left <= right)
        std::memcpy(row(to, y) + left, row(from, y) + left, static_cast<std::size_t>(right - left + 1) * 4);
}

bool isTrack(std::int32_t lineType) {
    return lineType == LINE_TYPE_TRACK || lineType == LINE_TYPE_ARPA_TRACK || lineType == LINE_TYPE_AIS_TRACK;
}

} // namespace

// The pixels a step repaints: per row of the image one run of columns, wide
// enough for every changed pixel of that row. Runs follow the moved segments
// closely, so a steep segment does not repaint the whole rectangle around it.
class LineDragPainter::Rows {
public:
    explicit Rows(const QImage& image)
        : width(image.width()), runs(static_cast<std::size_t>(image.height()), {image.width(), -1}) {}

    void add(int y, int left, int right) {
        if (y < 0 || y >= static_cast<int>(runs.size())) return;
        auto& run = runs[static_cast<std::size_t>(y)];
        run.first = std::min(run.first, std::max(left, 0));
        run.second = std::max(run.second, std::min(right, width - 1));
    }
    // Every pixel within kReach of the segment, both ways.
    void addSegment(QPoint a, QPoint b) {
        if (a.y() > b.y()) std::swap(a, b);
        const bool level = a.y() == b.y();
        const auto xAt = [&](int y) {
            return a.x() + static_cast<double>(b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
        };
        for (int y = std::max(a.y() - kReach, 0); y <= b.y() + kReach && y < static_cast<int>(runs.size()); ++y) {
            // The piece of the segment within kReach rows of this one.
            const int from = std::max(a.y(), y - kReach);
            const int to = std::min(b.y(), y + kReach);
            const double left = level ? std::min(a.x(), b.x()) : std::min(xAt(from), xAt(to));
            const double right = level ? std::max(a.x(), b.x()) : std::max(xAt(from), xAt(to));
            add(y, static_cast<int>(std::floor(left)) - kReach, static_cast<int>(std::ceil(right)) + kReach);
        }
    }
    // Adds the pixels in which the image differs from the one kept beneath
    // the line, and keeps them there.
    void takeChangesBeneath(const QImage& image, QImage& beneath) {
        for (int y = 0; y < static_cast<int>(runs.size()); ++y) {
            const std::uint32_t* p = row(image, y);
            const std::uint32_t* q = row(beneath, y);
            if (std::memcmp(p, q, static_cast<std::size_t>(width) * 4) == 0) continue;
            int l = 0;
            while (p[l] == q[l]) ++l;
            int r = width - 1;
            while (p[r] == q[r]) --r;
            copyRow(image, beneath, y, l, r);
            add(y, l, r);
        }
    }
    bool meets(const QRect& rect) const {
        for (int y = std::max(rect.top(), 0); y <= rect.bottom() && y < static_cast<int>(runs.size()); ++y) {
            const auto& run = runs[static_cast<std::size_t>(y)];
            if (run.first <= run.second && run.first <= rect.right() && run.second >= rect.left()) return true;
        }
        return false;
    }
    long long area() const {
        long long sum = 0;
        for (const auto& run : runs) sum += std::max(run.second - run.first + 1, 0);
        return sum;
    }
    // Copies the runs from one image into another, or everything but them.
    void copyInside(const QImage& from, QImage& to) const {
        for (int y = 0; y < static_cast<int>(runs.size()); ++y) copyRow(from, to, y, runs[y].first, runs[y].second);
    }
    void copyOutside(const QImage& from, QImage& to) const {
        for (int y = 0; y < static_cast<int>(runs.size()); ++y) {
            const auto& run = runs[static_cast<std::size_t>(y)];
            if (run.first > run.second) {
                copyRow(from, to, y, 0, width - 1);
                continue;
            }
            copyRow(from, to, y, 0, run.first - 1);
            copyRow(from, to, y, run.second + 1, width - 1);
        }
    }

private:
    int width;
    std::vector<std::pair<int, int>> runs;
};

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
    Rows part(target);
    part.addSegment(client[d], now);
    for (const std::size_t neighbour : {d - 1, d + 1}) {
        if (neighbour >= client.size()) continue;  // d - 1 of the first vertex wraps round
        part.addSegment(client[neighbour], client[d]);
        part.addSegment(client[neighbour], now);
    }
    client[d] = now;
    // The chart beneath the line may have changed since the last step too.
    part.takeChangesBeneath(target, beneath);

    const QRect marker = noteMarkerRect(clientRect);
    if (marker != noteMarker || (!marker.isEmpty() && part.meets(marker)) ||
        part.area() > static_cast<long long>(target.width()) * target.height() / 2) {
        paintWhole(painter, target, view, line, draggedIndex, selectedIndex);
        return true;
    }
    paintPart(painter, view, line, selectedIndex, part);
    part.copyOutside(painted, target);
    part.copyInside(target, painted);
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
                                const Rows& part) const {
    const std::size_t n = client.size();
    std::size_t first = 0, last = 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (!part.meets(around(client[k - 1], client[k]))) continue;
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
    if (clientRect.contains(pixel) && part.meets(around(pixel, pixel)))
        UserPlotSettings::paintSelectionFrameAt(painter, pixel, true);
}
