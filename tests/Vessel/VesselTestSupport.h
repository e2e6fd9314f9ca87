#pragma once
// Shared pieces of the vessel tests: a flat chart view, a plain moving object,
// recording observers and the log lines a test produced.
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObject.h"
#include "Vessel/VesselObserver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vesseltest {

// A chart of constant scale around a centre position: north up unless turned,
// metres per pixel fixed, the window w x h pixels.
class FlatChartView : public ChartView {
public:
    static constexpr double MetresPerNauticalMile = 1851.852;

    FlatChartView(const GeoPos& centre, double metresPerPixel, int width = 400, int height = 400)
        : centre(centre), mpp(metresPerPixel), w(width), h(height) {}

    QPoint geo2Client(const GeoPos& p) const override {
        const double north = (p.getLat() - centre.getLat()) * 60.0 * MetresPerNauticalMile;
        const double east = (p.getLon() - centre.getLon()) * 60.0 * MetresPerNauticalMile * cosLat();
        // Turn by the up direction: the up direction points to the top of the window.
        const double a = upDir * std::numbers::pi / 180.0;
        const double right = east * std::cos(a) - north * std::sin(a);
        const double up = east * std::sin(a) + north * std::cos(a);
        return QPoint(static_cast<int>(std::lround(w / 2.0 + right / mpp)),
                      static_cast<int>(std::lround(h / 2.0 - up / mpp)));
    }
    GeoPos client2Geo(const QPoint& c) const override {
        const double right = (c.x() - w / 2.0) * mpp;
        const double up = (h / 2.0 - c.y()) * mpp;
        const double a = upDir * std::numbers::pi / 180.0;
        const double east = right * std::cos(a) + up * std::sin(a);
        const double north = -right * std::sin(a) + up * std::cos(a);
        return GeoPos(centre.getLat() + north / (60.0 * MetresPerNauticalMile),
                      centre.getLon() + east / (60.0 * MetresPerNauticalMile * cosLat()));
    }
    QRect getClientRect() const override { return QRect(0, 0, w, h); }
    bool intersectsView(const GeoPosRect&) const override { return true; }
    double getUpDir() const override { return upDir; }
    double getMetresPerPixel() const override { return mpp; }
    const MovingObject* getKernelVessel() const override { return kernelVessel; }

    // The position a pixel offset (dx right, dy down) from the window centre.
    GeoPos offsetFromCentre(double dx, double dy) const {
        return client2Geo(QPoint(static_cast<int>(w / 2.0 + dx), static_cast<int>(h / 2.0 + dy)));
    }

    GeoPos centre;
    double mpp;
    int w;
    int h;
    double upDir = 0.0;
    const MovingObject* kernelVessel = nullptr;

private:
    double cosLat() const { return std::cos(centre.getLat() * std::numbers::pi / 180.0); }
};

// A moving object with the own vessel's shapes and nothing else.
class PlainMovingObject : public MovingObject {
public:
    explicit PlainMovingObject(int kind = KindOwnVessel, const GeoPos& p = GeoPos(55.0, 10.0))
        : MovingObject(kind, p, 0.0, 0.0, 0.0) {}
    Polygon2D getSymbolOutline() const override {
        Polygon2D p;
        p.addPoint(0.0, 0.0);
        p.addPoint(-1.0, -1.0);
        p.addPoint(2.0, 0.0);
        p.addPoint(-1.0, 1.0);
        p.scaleToUnitBox();
        p.transform(Matrix3x3(1.0, 2.0 / 3.0));
        return p;
    }
    Polygon2D getHullOutline() const override {
        Polygon2D p;
        p.addPoint(-23, -4);
        p.addPoint(23, -4);
        p.addPoint(23, 4);
        p.addPoint(-23, 4);
        return p;
    }
    void setPosition(const GeoPos& p) { position.set(p); }
    void setCourseAndSpeed(double course, double speed) {
        courseOverGround.set(course);
        speedOverGround = speed;
    }
};

// A radar or AIS target as the drawing sees it.
class FakeTarget : public PlainMovingObject {
public:
    explicit FakeTarget(const GeoPos& p = GeoPos(55.0, 10.0)) : PlainMovingObject(KindTarget, p) {}
    bool getTargetPresentation(TargetPresentation& out) const override {
        out = info;
        return true;
    }
    std::vector<QPointF> getTargetSymbolPolygon(int s, const QPoint& p, double d, double u) const override {
        if (info.aisStationType == 4) return {};
        const double phi = (d - u - 90.0) * std::numbers::pi / 180.0;
        // The triangle (-1, 1), (-1, -1), (2, 0) in the unit box, scaled (s, 2s/3).
        const double pts[3][2] = {{-1.0 / 3.0, 0.5}, {-1.0 / 3.0, -0.5}, {2.0 / 3.0, 0.0}};
        std::vector<QPointF> out;
        for (const auto& q : pts) {
            const double x = q[0] * s, y = q[1] * 2.0 * s / 3.0;
            out.emplace_back(p.x() + x * std::cos(phi) - y * std::sin(phi), p.y() + x * std::sin(phi) + y * std::cos(phi));
        }
        return out;
    }
    QImage getTargetSymbolBitmap() const override { return bitmap; }

    TargetPresentation info;
    QImage bitmap;
};

// Everything a vessel tells its observers, in order.
class RecordingVesselObserver : public VesselObserver {
public:
    void newPosition(const GeoPos& p) override { events.push_back("position " + text(p.getLat()) + " " + text(p.getLon())); positions.push_back(p); }
    void newCourseMadeGood(const double& c) override { events.push_back("course " + text(c)); }
    void newSpeedMadeGood(const double& s) override { events.push_back("speed " + text(s)); }
    void newHeading(const double& h) override { events.push_back("heading " + text(h)); }
    void newDepth(const double& d) override { events.push_back("depth " + text(d)); }

    static std::string text(double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.4f", v);
        return buffer;
    }
    std::vector<std::string> events;
    std::vector<GeoPos> positions;
};

// Logging on into a fresh log file for the test's lifetime.
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::getInstance();
        zelvo::test::removeLogFile();
        Logger::enableLogging(true);
    }
    void TearDown() override { Logger::enableLogging(false); }

    static std::vector<std::string> messagesOf(const std::string& function) {
        std::vector<std::string> messages;
        for (const zelvo::test::LogLine& line : zelvo::test::readLogLines())
            if (line.function == function) messages.push_back(line.message);
        return messages;
    }
};

} // namespace vesseltest
