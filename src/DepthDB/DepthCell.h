#pragma once
// A grid of N x N depth bins over a geographic rectangle (usually the chart view):
// soundings added to it are averaged per bin, so a view shows at most one averaged
// sounding per bin. Bin a + N * b covers latitude step a (from the south edge)
// and longitude step b (from the west edge); the south and west edges belong to
// the grid, the north and east edges do not.
#include "DepthDB/DepthRecord.h"

#include <cstdint>
#include <vector>

class ColorGradient;
class DepthChartView;
class GeoPos;
class QPainter;

class DepthCell {
public:
    DepthCell(int binsPerSide, double south, double west, double latExtent, double lonExtent);
    ~DepthCell();

    // Frees any bins and makes binCount new ones; throws ZelvoCException when the
    // memory cannot be had.
    void allocateRAM();

    // The bin of a position; -1 outside the grid.
    int getBinIndex(double latitude, double longitude) const;
    // Adds the sounding to the bin of its position; false outside the grid.
    bool addDepth(const DepthRecord& record);
    DepthBin& getBin(int index) { return bins[static_cast<std::size_t>(index)]; }
    const DepthBin& getBin(int index) const { return bins[static_cast<std::size_t>(index)]; }

    // The valid bin whose average (a valid record) lies nearest to the position by
    // rhumb line; the lower index wins a tie. False when there is none.
    bool findNearestDepth(const GeoPos& position, int& index);

    // Filled 20-pixel circles in the gradient's colour of each bin's depth (only
    // where the centre lies in the client rectangle).
    void paintDepthCircles(QPainter& painter, ColorGradient& gradient, const DepthChartView& view);
    // A small red cross per bin, with a 4-pixel circle when the bin holds one sounding.
    void paintDepthMarks(QPainter& painter, const DepthChartView& view);
    // The depth figure of each bin in the depth-value font and colour.
    void paintDepthValues(QPainter& painter, const DepthChartView& view);

    double south;
    double west;
    double latExtent;
    double lonExtent;
    std::int32_t binsPerSide;
    double binsPerSideReal;
    double north;
    double east;
    std::int32_t binCount;
    std::vector<DepthBin> bins;
};
