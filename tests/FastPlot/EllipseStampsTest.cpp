// Ellipses drawn as copies of one put the painter's own pixels but for the
// rounding of blending, wherever they fall within a pixel, overlapping, on any
// background; a painter that cannot take copies draws them itself.
#include "FastPlot/BandPainting.h"
#include "FastPlot/EllipseStamps.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The largest difference of one channel between the pictures' pixels.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
    }
    return largest;
}

// Centres that fall at every quarter of a pixel, some close enough to overlap.
std::vector<QPointF> centres() {
    std::vector<QPointF> all;
    for (int i = 0; i < 48; ++i) all.emplace_back(20.0 + 13.0 * (i % 12) + 0.25 * (i % 4), 20.0 + 9.5 * (i / 4) + 0.25 * (i % 3));
    // Off the picture's edges, partly and wholly.
    all.emplace_back(-4.5, 60.25);
    all.emplace_back(150.0, 237.75);
    all.emplace_back(-300.0, -300.0);
    return all;
}

QImage painted(QImage::Format format, bool background, const std::function<void(QPainter&)>& draw) {
    QImage image(200, 240, format);
    if (background) fillBlendProbe(image);
    else image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    draw(painter);
    return image;
}

} // namespace

TEST(EllipseStampsTest, CopiesPutThePaintersPixelsButForRounding) {
    struct Case {
        const char* what;
        QPen pen;
        QBrush brush;
        double rx, ry;
        bool background;
    };
    const std::vector<Case> cases = {
        {"label boxes, half transparent", QPen(QColor(0, 0, 0, 128), 1), QBrush(QColor(255, 255, 225, 128)),
         17.0 / std::sqrt(2.0), 12.0 / std::sqrt(2.0), false},
        {"label boxes on a varied picture", QPen(QColor(0, 0, 0, 128), 1), QBrush(QColor(255, 255, 225, 128)),
         17.0 / std::sqrt(2.0), 12.0 / std::sqrt(2.0), true},
        {"opaque, a wide frame", QPen(QColor(20, 90, 200), 3), QBrush(QColor(250, 200, 0)), 6.3, 9.1, true},
        {"a frame alone", QPen(QColor(200, 0, 0, 200), 2), QBrush(Qt::NoBrush), 5.0, 5.0, false},
        {"a fill alone", QPen(Qt::NoPen), QBrush(QColor(0, 160, 0, 90)), 4.4, 7.7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage stamped = painted(QImage::Format_ARGB32_Premultiplied, c.background, [&](QPainter& painter) {
            EllipseStamps stamps(painter, c.pen, c.brush);
            for (const QPointF& centre : centres()) stamps.draw(centre, c.rx, c.ry);
        });
        const QImage drawn = painted(QImage::Format_ARGB32_Premultiplied, c.background, [&](QPainter& painter) {
            painter.setPen(c.pen);
            painter.setBrush(c.brush);
            for (const QPointF& centre : centres()) painter.drawEllipse(centre, c.rx, c.ry);
        });
        EXPECT_LE(largestDifference(stamped, drawn), 2);
    }
}

// A painter turned or scaled, or blending otherwise, would not put the copy's
// pixels where the ellipse's go: it draws each ellipse itself, exactly.
TEST(EllipseStampsTest, APainterThatCannotTakeCopiesDrawsTheEllipsesItself) {
    const QPen pen(QColor(0, 0, 0, 128), 1);
    const QBrush brush(QColor(255, 255, 225, 128));
    const std::vector<std::function<void(QPainter&)>> setUps = {
        [](QPainter& painter) { painter.scale(1.5, 1.5); },
        [](QPainter& painter) { painter.rotate(20.0); },
        [](QPainter& painter) { painter.setOpacity(0.5); },
        [](QPainter& painter) { painter.setCompositionMode(QPainter::CompositionMode_Plus); },
    };
    for (std::size_t i = 0; i < setUps.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage stamped = painted(QImage::Format_ARGB32_Premultiplied, true, [&](QPainter& painter) {
            setUps[i](painter);
            EllipseStamps stamps(painter, pen, brush);
            for (const QPointF& centre : centres()) stamps.draw(centre, 8.2, 5.3);
        });
        const QImage drawn = painted(QImage::Format_ARGB32_Premultiplied, true, [&](QPainter& painter) {
            setUps[i](painter);
            painter.setPen(pen);
            painter.setBrush(brush);
            for (const QPointF& centre : centres()) painter.drawEllipse(centre, 8.2, 5.3);
        });
        EXPECT_EQ(largestDifference(stamped, drawn), 0);
    }
}
