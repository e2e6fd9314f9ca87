/*
 * Draws many like ellipses by keeping small pictures of them and copying the one that fits. draw()
 * splits the centre into a whole pixel and a fraction; stampFor() finds or makes the picture for
 * the radii and that fraction, and the whole pixel only decides where the copy goes.
 */
#include "FastPlot/EllipseStamps.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A handful of sizes and phases at most: labels of one font and one text length.
constexpr std::size_t kMaxStamps = 16;

} // namespace

EllipseStamps::EllipseStamps(QPainter& painter, const QPen& pen, const QBrush& brush)
    : painter(painter), pen(pen), brush(brush) {
    // Tested once here, so the painter's transform, composition mode and opacity must stay
    // unchanged while this object draws.
    stamping = painter.isActive() && painter.paintEngine() != nullptr &&
               painter.paintEngine()->type() == QPaintEngine::Raster &&
               painter.deviceTransform().type() == QTransform::TxNone &&
               painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0;
}

void EllipseStamps::draw(const QPointF& centre, double rx, double ry) {
    // floor() keeps the fraction within 0 to 1 on both sides of zero: 10.25 gives 10 and 0.25,
    // -0.5 gives -1 and 0.5.
    const double left = std::floor(centre.x());
    const double top = std::floor(centre.y());
    // Far off the image, or a size no small picture holds: drawn as usual.
    constexpr double kFar = 1 << 20;
    // The negated range tests also send NaN radii to the ordinary drawing.
    if (!stamping || std::abs(left) > kFar || std::abs(top) > kFar || !(rx >= 0.0 && rx < 1024.0) ||
        !(ry >= 0.0 && ry < 1024.0)) {
        painter.save();
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawEllipse(centre, rx, ry);
        painter.restore();
        return;
    }
    const Stamp& stamp = stampFor(rx, ry, centre.x() - left, centre.y() - top);
    painter.drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)) - stamp.origin, stamp.picture);
}

const EllipseStamps::Stamp& EllipseStamps::stampFor(double rx, double ry, double phaseX, double phaseY) {
    for (const Stamp& stamp : stamps)
        if (stamp.rx == rx && stamp.ry == ry && stamp.phaseX == phaseX && stamp.phaseY == phaseY) return stamp;
    // The oldest stamp makes way. Changing the vector invalidates references returned earlier, so
    // a result is good only until the next call.
    if (stamps.size() == kMaxStamps) stamps.erase(stamps.begin());
    // Room for the frame and its antialiased edge all round.
    const double reach = pen.style() == Qt::NoPen ? 0.0 : std::max(pen.widthF(), 1.0);
    const int marginX = static_cast<int>(std::ceil(rx + reach)) + 2;
    const int marginY = static_cast<int>(std::ceil(ry + reach)) + 2;
    // With rx 10 and a pen of width 1 the margin is 11 + 2 = 13 and the picture 28 pixels wide.
    Stamp stamp{rx, ry, phaseX, phaseY, QPoint(marginX, marginY),
                QImage(2 * marginX + 2, 2 * marginY + 2, QImage::Format_ARGB32_Premultiplied)};
    stamp.picture.fill(Qt::transparent);
    {
        QPainter onPicture(&stamp.picture);
        // A stamp keeps the hints of the moment it is made; the lookup compares only radii and
        // fractions.
        onPicture.setRenderHints(painter.renderHints());
        onPicture.setPen(pen);
        onPicture.setBrush(brush);
        onPicture.drawEllipse(QPointF(marginX + phaseX, marginY + phaseY), rx, ry);
    }
    stamps.push_back(std::move(stamp));
    return stamps.back();
}
