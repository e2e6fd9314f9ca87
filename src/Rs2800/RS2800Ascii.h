#pragma once
// Import of an RS-2800 ASCII plot file (".rsl"): comma-separated point lines that
// name a line kind (40 to 43; 41 is a track) and a line number and give a
// position in degrees and decimal minutes. Consecutive point lines with the same
// line number form one polyline; they become user lines of a new user map.
#include "Vector2D/GeoPos.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RS2800Line {
    std::int32_t lineNumber = 0;
    // From the line's first point line.
    std::int32_t kind = 0;
    std::vector<GeoPos> positions;
};

class RS2800Ascii {
public:
    // The map name to be: the file name without folder and extension.
    explicit RS2800Ascii(const std::string& name);
    ~RS2800Ascii();
    RS2800Ascii(const RS2800Ascii&) = delete;
    RS2800Ascii& operator=(const RS2800Ascii&) = delete;

    // Reads the point lines into polylines; false (logged) when the file is
    // missing, cannot be opened or is no regular file, and, with no polylines,
    // when a line is longer than LongestLine (a point line is some 40
    // characters): such a file is no RS-2800 file.
    bool readFile(const std::string& path);
    static constexpr std::size_t LongestLine = 4096;
    // Creates the map and stores every polyline of two or more points; the map name.
    std::string createFastPlotMap(std::int32_t folderIndex);

    // One point line; false when its first eleven fields do not scan.
    static bool parsePointLine(const std::string& text, std::int32_t& kind, std::int32_t& lineNumber, GeoPos& position);

    const std::string& getName() const { return name; }
    const std::vector<std::unique_ptr<RS2800Line>>& getLines() const { return lines; }

private:
    std::string name;
    std::vector<std::unique_ptr<RS2800Line>> lines;
};
