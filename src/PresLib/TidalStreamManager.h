#pragma once
// The tidal-stream areas of a presentation library: the date and time the
// streams are computed for, the grid density and arrow length of the display,
// and the computation of a grid of stream values. The binding to the outside
// tidal-stream library implements it; NoTidalStreams stands in while that
// library is not there.
#include "PresLib/PresLibRecords.h"
#include "Vector2D/GeoPosRect.h"

#include <string>
#include <utility>
#include <vector>

class TidalStreamManager {
public:
    virtual ~TidalStreamManager() = default;

    // Sets the date and time to the current UTC time; the grid must be computed again.
    virtual void setDateTimeToNow() = 0;
    // True after a change of date or time, until computeGrid.
    virtual bool needsRecompute() const = 0;
    // Fills every point that an area can compute; clears needsRecompute.
    virtual void computeGrid(std::vector<TidalStreamGridPoint>& grid) = 0;

    // 0 sparse, 1 normal, 2 dense.
    virtual int getGridDensity() const = 0;
    virtual void setGridDensity(int density) = 0;
    // 0 short, 1 normal, 2 long.
    virtual int getArrowLength() const = 0;
    virtual void setArrowLength(int length) = 0;

    // 0 when the area was added; 1 when its data file cannot be read, 14 when
    // its area file cannot.
    virtual int addArea(const std::string& areaName, const std::string& dataFile, const std::string& areaFile) = 0;
    // Each area's coverage with its name.
    virtual std::vector<std::pair<GeoPosRect, std::string>> getCoverageRects() = 0;
};

// The grid density and arrow length in force, kept for the next library
// ("SOFTWARE\Zelvo\Zelvo-C III\POL Hydro Manager"): a missing value reads as 1;
// 0 and 2 stay, anything else becomes 1.
int readTidalDisplayChoice(const char* valueName);
void writeTidalDisplaySettings(int gridDensity, int arrowLength);

// No tidal-stream library: no area can be added and no stream computed. Grid
// density and arrow length are kept in the settings like the binding's.
class NoTidalStreams : public TidalStreamManager {
public:
    // Reads density and arrow length ("SOFTWARE\Zelvo\Zelvo-C III\POL Hydro Manager").
    NoTidalStreams();
    // Writes them back for the next library.
    ~NoTidalStreams() override;

    void setDateTimeToNow() override { recompute = true; }
    bool needsRecompute() const override { return recompute; }
    void computeGrid(std::vector<TidalStreamGridPoint>&) override { recompute = false; }
    int getGridDensity() const override { return gridDensity; }
    void setGridDensity(int density) override { gridDensity = density; }
    int getArrowLength() const override { return arrowLength; }
    void setArrowLength(int length) override { arrowLength = length; }
    int addArea(const std::string&, const std::string&, const std::string&) override { return 1; }
    std::vector<std::pair<GeoPosRect, std::string>> getCoverageRects() override { return {}; }

private:
    bool recompute = true;
    int gridDensity = 1;
    int arrowLength = 1;
};
