#pragma once
// The expanding square: from the datum the track runs one track spacing ahead
// along the approach course, then turns right by 90 degrees at every turning
// point with legs of s, s, 2s, 2s, 3s, 3s ... up to (2n + 1)s for n loops. Edit
// handles on the true north, south, east and west of the datum change the track
// spacing, the one on the approach course changes that course, and the datum
// handle moves the whole pattern. The values live under "SAR\Expanding Box".
#include "Sar/SARPattern.h"

#include <cstdint>

class SARExpandingSquare : public SARPattern {
public:
    static constexpr const char* registryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\SAR\\Expanding Box";

    // Handles.
    enum Handle { HandleNone = 0, HandleDatum = 1, HandleNorthSouth = 2, HandleEastWest = 3, HandleApproach = 4 };
    // Cursor resources of the handles and of the chart cursor types 0, 1 and others.
    static constexpr int CursorDatum = 181;
    static constexpr int CursorNorthSouth = 345;
    static constexpr int CursorEastWest = 346;
    static constexpr int CursorApproach = 344;
    static constexpr int CursorMapType0 = 272;
    static constexpr int CursorMapType1 = 167;
    static constexpr int CursorMapOther = 245;

    // Track spacing in nautical miles, approach course in degrees; values are
    // taken as given (loops 0 becomes 1).
    SARExpandingSquare(const GeoPos& datum, double trackSpacing, std::uint32_t loops, double approachCourse);
    // Stores the values.
    ~SARExpandingSquare() override;

    void computeLegs() override;
    void paintEditHandles(QPainter& painter, const PlotView& view) override;
    void writeToRegistry() const override;
    // Reads the stored values over the present ones and limits them: spacing at
    // most 100, course into [0, 360), loops 1..20.
    void readFromRegistry() override;
    int getCursorId() const override;
    bool mouseMovingAt(const GeoPos& position, const PlotView* window) override;
    bool leftMouseButtonDraggedFrom(const GeoPos& position, const PlotView* window) override;
    bool leftMouseButtonDraggingAt(const GeoPos& position, const PlotView* window) override;
    bool leftMouseButtonDraggedTo(const GeoPos& position, const PlotView* window) override;

    const GeoPos& getDatum() const { return datum; }
    double getTrackSpacing() const { return trackSpacing; }
    std::uint32_t getLoops() const { return loops; }
    double getApproachCourse() const { return approachCourse; }
    int getHandle() const { return handle; }
    // The edit handles (computed with the legs).
    const GeoPos& getNorthHandle() { ensureLegs(); return northHandle; }
    const GeoPos& getSouthHandle() { ensureLegs(); return southHandle; }
    const GeoPos& getEastHandle() { ensureLegs(); return eastHandle; }
    const GeoPos& getWestHandle() { ensureLegs(); return westHandle; }
    const GeoPos& getApproachHandle() { ensureLegs(); return approachHandle; }

private:
    // The handle near the pointer, in the order datum, north/south, east/west,
    // approach; HandleNone when none is near.
    int findHandle(const GeoPos& position, const PlotView& window);

    GeoPos datum;
    double trackSpacing;
    std::uint32_t loops;
    double approachCourse;
    int handle = HandleNone;
    GeoPos northHandle;
    GeoPos southHandle;
    GeoPos eastHandle;
    GeoPos westHandle;
    GeoPos approachHandle;
};
