#pragma once
// The chart window's tidal layers. The tide ports of the chart engine's tide
// data are marked in the chart bitmap when the chart is rebuilt; the tidal
// streams of the presentation library's tidal-stream manager are drawn over
// every frame as a grid of coloured arrows (with their speeds and water levels
// when asked) and as the outlines of the areas the stream data covers.
//
//   installTidalLayers(window, kernel, tidePorts);   // the kernel, once per chart window
//
// Bearings turn with the chart: a direction is drawn at direction - up - 90
// degrees from the x axis, so the arrows stay true in head-up.
#include "MDIChildWnd/ChartLayers.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

#include <string>

class PresLib;
class QPainter;
class TidePortSource;
struct TidalStreamGridPoint;

// The kernel's switches of the tidal-stream display.
class TidalLayerSwitches {
public:
    virtual ~TidalLayerSwitches() = default;
    virtual bool getShowPOLHydroTidalCoverage() const = 0;
    virtual bool getShowPOLHydroTidalVector() const = 0;
    virtual bool getShowPOLHydroTidalVectorText() const = 0;
};

// Into the chart bitmap: a diamond with a "T" on every tide port inside the
// window, while the kernel shows the tide information (its input facet).
// Without a port source nothing is drawn.
class TidePortLayer : public ChartLayer {
public:
    explicit TidePortLayer(const TidePortSource* ports) : ports(ports) {}
    void paint(const ChartCanvas& target, MCW& window) override;

private:
    const TidePortSource* ports;
};

// Each tidal-stream area's rectangle with both diagonals, and its name and
// corners at its centre.
class TidalCoverageLayer : public ChartLayer {
public:
    explicit TidalCoverageLayer(const TidalLayerSwitches& switches) : switches(switches) {}
    void paint(const ChartCanvas& target, MCW& window) override;

private:
    const TidalLayerSwitches& switches;
};

// An arrow on every grid point where a stream was computed, coloured by the
// "tidalwave" colour scale of its speed in knots.
class TidalInformationLayer : public ChartLayer {
public:
    explicit TidalInformationLayer(const TidalLayerSwitches& switches) : switches(switches) {}
    void paint(const ChartCanvas& target, MCW& window) override;

    // Pixels of an arrow of the arrow length code: 0 short 50, 1 normal 75, 2 long 100.
    static int arrowLength(int lengthCode);
    // The speed in knots ("1.9 [kn]" for 1 m/s) and the water level ("1.25 [m]").
    static std::string speedText(double metresPerSecond);
    static std::string levelText(double metres);
    // The font and colour of the texts beside the arrows, taken once a frame.
    struct TextStyle {
        QFont font;
        QColor colour;
        // The font measured on the surface; height is its line height.
        QFontMetricsF metrics;
        int height = 0;
    };
    static TextStyle textStyle(const QPainter& painter);
    // One arrow of `length` pixels centred on the point, its head where the
    // stream sets; with a text style, the speed above it and the water level below.
    static void paintTidalArrow(QPainter& painter, const PresLib& library, int length,
                                const TidalStreamGridPoint& point, const TextStyle* texts);

private:
    const TidalLayerSwitches& switches;
};

// Sets the three layers into their slots of the window.
void installTidalLayers(MCW& window, const TidalLayerSwitches& switches, const TidePortSource* ports);
