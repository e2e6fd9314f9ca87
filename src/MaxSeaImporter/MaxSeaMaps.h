#pragma once
// Import of a MaxSea plot file (".ptf") into a new user map. The file is read
// through the plot-file reader (MaxSeaPlotReader) into memory, sorted into lines,
// point objects, text objects and others; lines become user lines, split where
// the colour or the line type changes, and point and text objects user points.
// The MaxSea symbol table, the 256-colour palette and the pens of the MaxSea line
// types are shared with the MaxSea ASCII importer.
#include "MaxSeaImporter/MaxSeaPlotReader.h"
#include "Vector2D/ColorRGBA.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CProgressWnd;
class FastPoint;
class TimeStamp;
class UserLineAttributes;

// A Windows file time: 100-nanosecond intervals since 1 January 1601, UTC.
struct FileTime {
    std::uint32_t lowDateTime = 0;
    std::uint32_t highDateTime = 0;
    std::uint64_t value() const { return (static_cast<std::uint64_t>(highDateTime) << 32) | lowDateTime; }
};

// An object record as the reader hands it out (124 bytes, little-endian).
struct MaxSeaObjectRecord {
    enum Type : std::int32_t { Point = 0, Ignored = 1, Text = 2, Line10 = 10, Line11 = 11, Line20 = 20 };

    std::int32_t getType() const;
    bool isLine() const;
    // Text objects: alignment code, colour number and the 64-byte text (converted).
    std::int32_t getAlignment() const;
    std::int32_t getColorNumber() const;
    std::string getText() const;

    std::array<std::uint8_t, kPtfObjectRecordSize> bytes{};
};

// A point record as the reader hands it out (480 bytes, little-endian).
struct MaxSeaPointRecord {
    enum Flag : std::int32_t {
        NamePresent = 1 << 0,
        TextPresent = 1 << 1,
        Speed324Present = 1 << 3,
        Speed332Present = 1 << 5,
        DepthPresent = 1 << 8,
    };

    float getLat() const;
    float getLon() const;
    FileTime getTime() const;
    std::int32_t getSymbolCode() const;
    std::int32_t getColorNumber() const;
    std::int32_t getLineType() const;
    std::int32_t getFlags() const;
    bool hasFlag(Flag flag) const { return (getFlags() & flag) != 0; }
    // The 256-byte name and the 8-byte text, each up to its first zero byte, converted.
    std::string getName() const;
    std::string getText() const;
    float getFloatAt(std::size_t offset) const;

    std::array<std::uint8_t, kPtfPointRecordSize> bytes{};
};

struct MaxSeaLine {
    MaxSeaObjectRecord object;
    std::vector<MaxSeaPointRecord> points;
};

struct MaxSeaItem {
    MaxSeaObjectRecord object;
    MaxSeaPointRecord point;
};

class MaxSeaMaps {
public:
    // Reads through the process-wide plot-file reader.
    MaxSeaMaps();
    // Reads through the given reader (kept alive by the caller).
    explicit MaxSeaMaps(MaxSeaPlotReader& reader);

    // Reads the whole file into memory. False with the error text set when the file
    // cannot be opened, loaded or its header read, or when reading stops at a point
    // or an object the reader could not read (what was read before stays).
    bool readMaxSeaMap(const std::string& filePath);
    // Creates the map (named after the file) and stores what was read. The
    // progress share is not used: the bar runs over the whole range.
    std::string createFastPlotMap(std::int32_t folderIndex, CProgressWnd* progress, int progressShare,
                                  const std::string& progressText);

    // Runs readMaxSeaMap and createFastPlotMap and returns the map name. When the
    // reading failed, what could be read has been imported and a ZelvoCException
    // reports the reader's error text, the file and the map, so the navigator
    // learns that the map is incomplete.
    static std::string importPlotFile(const std::string& filePath, std::int32_t folderIndex,
                                      CProgressWnd* progress, int progressShare, const std::string& progressText,
                                      MaxSeaPlotReader& reader = getMaxSeaPlotReader());

    // Fills a point from a point record: position, symbol and its colour, text, time;
    // the note text becomes the record's name when it carries one.
    void convertObject(const MaxSeaPointRecord& record, FastPoint& point, std::string& noteText) const;
    static void lineTypeToPen(const MaxSeaPointRecord& record, UserLineAttributes& attributes);
    // The symbol of a MaxSea symbol code; 0 outside 100..702.
    static std::uint8_t convertSymbolCode(std::int32_t code);
    // False (the stamp unchanged) when the file time is no calendar time.
    static bool convertFileTime(const FileTime& fileTime, TimeStamp& stamp);

    // The palette colour (0x00BBGGRR) of a colour number; numbers below 0 are
    // taken as 0 (white) and above 255 as 255 (black).
    static std::uint32_t getPaletteColorRef(std::int32_t colorNumber);
    static ColorRGBA getPaletteColor(std::int32_t colorNumber, std::uint8_t alpha = 255);

    const std::string& getFilePath() const { return filePath; }
    const std::string& getErrorText() const { return errorText; }
    const std::vector<MaxSeaLine>& getLines() const { return lines; }
    const std::vector<MaxSeaItem>& getPointItems() const { return pointItems; }
    const std::vector<MaxSeaItem>& getTextItems() const { return textItems; }
    const std::vector<MaxSeaItem>& getOtherItems() const { return otherItems; }

private:
    MaxSeaPlotReader& reader;
    std::string filePath;
    std::string errorText;
    std::vector<MaxSeaLine> lines;
    std::vector<MaxSeaItem> pointItems;
    std::vector<MaxSeaItem> textItems;
    std::vector<MaxSeaItem> otherItems;
};
