/*
 * Projects degrees linearly onto a pixel rectangle and keeps the label calls it receives in a
 * vector, so a test can paint first and then check what was drawn.
 */
#pragma once
// A chart view of plain linear projection for painting tests: the given
// rectangle of degrees fills the client area; depth figures are recorded.
#include "DepthDB/DepthChartView.h"
#include "Vector2D/GeoPos.h"

#include <QFont>
#include <QPointF>

#include <cmath>
#include <vector>

class TestChartView : public DepthChartView {
public:
    TestChartView(double south, double west, double north, double east, int width, int height)
        : s(south), w(west), n(north), e(east), width(width), height(height) {}

    QPoint latLon2Client(double lat, double lon) const override {
        // Client y grows downwards, so latitude counts from n: with n 56, s 55 and height 100,
        // latitude 55.75 gives y 25. The limits must differ, as their differences are divisors.
        return QPoint(static_cast<int>(std::lround((lon - w) / (e - w) * width)),
                      static_cast<int>(std::lround((n - lat) / (n - s) * height)));
    }
    QPoint geo2Client(const GeoPos& p) const override { return latLon2Client(p.getLat(), p.getLon()); }
    QRect getClientRect() const override { return QRect(0, 0, width, height); }

    struct Label {
        QPointF point;
        double depth;
        int alpha;
        COLORREF color;
        int size;
    };
    void paintDepthLabel(QPainter&, const QPointF& point, double depth, int alpha, COLORREF color, const QFont&,
                         int size) const override {
        labels.push_back({point, depth, alpha, color, size});
    }
    // Mutable because painting is const; entries stay in call order.
    mutable std::vector<Label> labels;

private:
    double s, w, n, e;
    int width, height;
};
