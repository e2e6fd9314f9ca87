#pragma once
// Import of a MaxSea ASCII export: an object file (".obj", one object per line:
// id, close flag, name) and a point file (".pts", one point per line: object id,
// position in degrees and minutes, depth, date, symbol, colour and two texts),
// both TAB-separated Windows-1252 text with the same path and name. Points with a
// symbol, a text or a depth become user points; runs of consecutive points of one
// object become user lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One line of the object file.
class MaxSeaObj {
public:
    MaxSeaObj() = default;
    explicit MaxSeaObj(const std::string& line);

    std::int32_t id = 0;
    std::int32_t number1 = 2;
    std::int32_t close = 0;
    std::int32_t number3 = 0;
    std::int32_t number4 = 0;
    std::int32_t number5 = 0;
    std::int32_t number6 = 10;
    std::int32_t number7 = 0;
    std::string name;
};

// One line of the point file.
class MaxSeaPoint {
public:
    MaxSeaPoint() = default;
    explicit MaxSeaPoint(const std::string& line);

    std::int32_t objectId = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    double depth = 0.0;
    std::int32_t year = 0;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t symbolCode = 0;
    std::int32_t colorNumber = 0;
    std::int32_t number8 = 15;
    std::string text1;
    std::string text2;
};

// A coordinate text "<degrees><separator><minutes>,<ten-thousandths> <letter>" in
// degrees, negated when the letter is one of the two given (either case). Parts
// that are missing count as 0; a separator of several bytes (a degree sign in
// UTF-8) is taken whole; without a letter the value stays positive.
double parseMaxSeaCoordinate(const std::string& text, char negativeUpper, char negativeLower);

class MaxSeaASCIIParser {
public:
    MaxSeaASCIIParser() = default;

    // The longest line of an export: a few tab-separated numbers and two texts
    // come nowhere near it. A file with a longer line is refused.
    static constexpr std::size_t LongestLine = 65536;

    // One record per non-empty line; false when the file cannot be opened, is
    // no regular file or has a line longer than LongestLine (logged).
    bool readObjects(const std::string& objectFilePath);
    // Also sets the file title; false as readObjects.
    bool readPoints(const std::string& pointFilePath);
    // Creates the map (named after the point file) and fills it; the map name.
    std::string createFastPlotMap(std::int32_t folderIndex);

    const std::string& getFileTitle() const { return fileTitle; }
    const std::vector<MaxSeaObj>& getObjects() const { return objects; }
    const std::vector<MaxSeaPoint>& getPoints() const { return points; }

private:
    std::string fileTitle;
    std::vector<MaxSeaObj> objects;
    std::vector<MaxSeaPoint> points;
};
