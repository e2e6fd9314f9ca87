#pragma once
// The tidal-stream areas of one presentation library, the moment their streams
// are computed for, the grid density and arrow length of the display, and the
// computation of a grid of stream values. Where areas overlap, the later area
// decides a point. Density and length carry over to the next library through
// the settings, written when the manager goes.
#include "PresLib/TidalStreamManager.h"
#include "TidalStreams/POLHydro.h"

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The open tides dialog, shown the manager's date and time when they change.
class TidesDialogView {
public:
    virtual ~TidesDialogView() = default;
    virtual void setDateTime(int year, int month, int day, int hour, int minute, int second, int flag) = 0;
};

class POLHydroManager : public TidalStreamManager {
public:
    using UtcClock = std::function<std::time_t()>;

    // No areas, 1 Jan 2000 00:00:00 at 1010 hPa, density and length from the
    // settings. The clock gives the current UTC time (the system's by default).
    explicit POLHydroManager(UtcClock utcNow = nullptr);
    // Writes grid density and arrow length.
    ~POLHydroManager() override;
    POLHydroManager(const POLHydroManager&) = delete;
    POLHydroManager& operator=(const POLHydroManager&) = delete;

    // --- TidalStreamManager ------------------------------------------------------
    void setDateTimeToNow() override;
    bool needsRecompute() const override { return recompute; }
    void computeGrid(std::vector<TidalStreamGridPoint>& grid) override;
    int getGridDensity() const override { return gridDensity; }
    void setGridDensity(int density) override { gridDensity = density; }
    int getArrowLength() const override { return arrowLength; }
    void setArrowLength(int length) override { arrowLength = length; }
    // 1 when the data file cannot be read, 14 when a given area file cannot
    // (none is needed); else the area is added with the manager's date, time
    // and pressure and the result is 0.
    int addArea(const std::string& areaName, const std::string& dataFile, const std::string& areaFile) override;
    // The coverage of every area the library could select, freshly asked.
    std::vector<std::pair<GeoPosRect, std::string>> getCoverageRects() override;

    // --- date and time --------------------------------------------------------------
    void getDate(int& day, int& month, int& year) const;
    void getTime(int& hour, int& minute, int& second) const;
    // Every area takes the values; with `refreshDialog` the attached dialog shows them.
    void setDate(int day, int month, int year, bool refreshDialog);
    void setTime(int hour, int minute, int second, bool refreshDialog);
    double getPressure() const { return pressure; }

    void attachTidesDialog(TidesDialogView* dialog) { tidesDialog = dialog; }
    void detachTidesDialog() { tidesDialog = nullptr; }
    TidesDialogView* getTidesDialog() const { return tidesDialog; }

    const std::vector<POLHydro>& getAreas() const { return areas; }

private:
    void refreshTidesDialog(bool refresh);

    UtcClock utcNow;
    bool recompute = true;
    int day = 1;
    int month = 1;
    int year = 2000;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double pressure = 1010.0;
    std::vector<POLHydro> areas;
    int gridDensity;
    int arrowLength;
    TidesDialogView* tidesDialog = nullptr;
};
