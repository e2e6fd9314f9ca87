#pragma once
// The records the presentation library hands to the chart window: the picture
// of the object under a resting pointer, the tidal-stream grid, the
// safety-navigation record, the sectored lights met while drawing and the
// editable depth-database soundings in view.
#include "Vector2D/AngleSectorSet.h"
#include "Vector2D/GeoPos.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <string>
#include <vector>

// Holds at most one picture.
class HoverImage {
public:
    // Drops the picture.
    void release() { picture = QImage(); }
    // Drops the current picture and keeps what loading the file gives; a file
    // that cannot be read leaves no picture.
    void loadFromFile(const std::string& fileName);
    bool hasPicture() const { return !picture.isNull(); }
    const QImage& getPicture() const { return picture; }

private:
    QImage picture;
};

// One point of the tidal-stream grid; the tidal-stream binding fills the values.
struct TidalStreamGridPoint {
    double latitude = 0.0;
    double longitude = 0.0;
    std::uint8_t valid = 0;
    double waterLevel = 0.0;  // metres
    double unused1 = 0.0;
    double unused2 = 0.0;
    double speed = 0.0;      // metres per second
    double direction = 0.0;  // degrees
};

// What the safety check found ahead of the own ship. Only chart engines with
// a safety check fill it; course and range start at 0.
struct SafetyNavInfo {
    GeoPos origin;
    double course = 0.0;  // degrees
    double range = 0.0;   // nautical miles
    std::vector<GeoPos> dangerObjects;
    MergedSectorList dangerSectors;
};

// A sectored light met while the chart was drawn. The sector runs clockwise
// from the start to the end bearing, as seen from the light.
struct LightSector {
    GeoPos position;
    double startBearing = 0.0;  // degrees
    double endBearing = 0.0;
    double range = 0.0;         // nautical miles
    int colourCode = 0;         // 1 white, 2 green, 3 red
    std::string label;          // the light's characteristic

    // Whether an observer there stands in the sector (and, with checkRange,
    // within the light's range). An all-round light (start and end less than
    // half a degree apart) is never seen as a sector.
    bool isVisibleFrom(const GeoPos& observer, bool checkRange) const;
};

// An editable depth-database sounding in view.
struct DepthDBEditInfo {
    QPoint clientPoint;
    std::int32_t fileOffset = 0;
    double depth = 0.0;
};

// The editable soundings in view as the presentation library keeps them: the
// list, whether it is built, and whether it stopped at its cap.
struct DepthDBEditList {
    std::vector<DepthDBEditInfo> infos;
    bool built = false;
    bool tooMany = false;

    // Forgets the list; the next use builds it again.
    void clear() { *this = DepthDBEditList(); }
};
