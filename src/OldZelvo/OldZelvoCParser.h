#pragma once
// Import of a KLW plot file (".klw"), the binary data file of an older plotter,
// with its optional text companion (same name, extension ".INF", any case) that
// holds the map description. The data file is a flat sequence of records: line
// segments of numbered chains, and symbol, text and depth points, each with a
// date, a colour of the DOS palette and single-precision positions in an input
// datum, converted to WGS 84. Points are stored as they are read; the segments
// of each chain are joined end to end into user lines when the data end.
//
// Data file (little-endian): a 17-byte header, then records of a 4-byte head
// (kind, year - 1900, day, month) and a content of the kind:
//   1, 2  line / area-border segment: int32 chain, uint8 pen, uint8 colour,
//         float start lat, start lon, end lat, end lon (22 bytes)
//   4     symbol point: uint8 colour, uint8 symbol, float lat, lon (10 bytes)
//   8, 16 depth or text point: uint8 colour, float lat, lon, uint8 unused,
//         8 text bytes (18 bytes); kind 16 is stored only as a depth
//   32    depth or text point: uint8 colour, float lat, lon, uint8 length n,
//         n text bytes (10 + n bytes)
//   other no content: reading goes on with the next byte.
#include "Vector2D/Datum.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CProgressWnd;
class FastPoint;
class TimeStamp;

struct ChainSegment {
    bool area = false;
    std::int32_t chainId = 0;
    std::uint8_t year = 0;
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    std::uint8_t penCode = 0;
    std::uint8_t colorNumber = 0;
    // WGS 84 degrees (after the datum transform).
    float startLat = 0.0f;
    float startLon = 0.0f;
    float endLat = 0.0f;
    float endLon = 0.0f;
    // Links of the polyline being joined.
    ChainSegment* previous = nullptr;
    ChainSegment* next = nullptr;

    TimeStamp getTimeStamp() const;
};

class OldZelvoCChain {
public:
    explicit OldZelvoCChain(std::int32_t id) : chainId(id) {}

    std::int32_t getChainId() const { return chainId; }
    void addSegment(const ChainSegment& segment) { segments.push_back(std::make_unique<ChainSegment>(segment)); }
    std::size_t getSegmentCount() const { return segments.size(); }

    // Joins the segments end to end (never reversed) into polylines and adds each
    // as a user line of the map; consumes the segments.
    void addPolyLinesToFastPlotMap(const std::string& mapName);

private:
    std::int32_t chainId;
    std::list<std::unique_ptr<ChainSegment>> segments;
};

class OldZelvoCParser {
public:
    enum RecordKind : std::uint8_t {
        LineSegment = 1,
        AreaSegment = 2,
        SymbolPoint = 4,
        DepthOrTextPoint = 8,
        DepthPoint = 16,
        LongTextPoint = 32,
    };
    static constexpr std::size_t kHeaderSize = 17;
    // The largest data file taken: far beyond what the older plotter kept (its
    // records are 4 to 269 bytes), so only a file that is no KLW file is refused.
    static constexpr std::uintmax_t kMaxFileSize = 256u * 1024 * 1024;
    static constexpr std::size_t kReadBlockSize = 64 * 1024;

    OldZelvoCParser(const std::string& filePath, const Datum& inputDatum);
    ~OldZelvoCParser();
    OldZelvoCParser(const OldZelvoCParser&) = delete;
    OldZelvoCParser& operator=(const OldZelvoCParser&) = delete;

    // Creates the map, opens the data file, reads the companion file and the
    // header. False without a map when the data file is missing.
    bool readInfFile();
    void setProgressWindow(CProgressWnd* progress, int share, const std::string& progressText);
    // Reads one record; true after a record of a known kind. At the end of the data
    // the file is closed, the chains are joined into lines and done is set. A file
    // that ends inside a record (or inside the header) is an import error: what
    // was read before it is stored, then a ZelvoCException reports it.
    bool parse();
    bool isDone() const { return done; }

    const std::string& getMapName() const { return mapName; }
    const std::string& getDescription() const { return description; }
    // Bytes read * 100 / file size, 0..100; 100 without an open file or with size 0.
    int getProgressPercent() const;

    // The depth in metres of a text "<number> <unit>" with the unit "m", "f"
    // (feet) or "F" (fathoms); false for anything else.
    static bool parseDepthText(const std::string& text, double& metres);

private:
    void joinChains();
    void closeDataFile();
    void addPoint(FastPoint& point);
    GeoPos transformed(float lat, float lon) const;
    void fail(const std::string& message);
    // Up to size bytes of the data file; the count read.
    std::size_t readData(std::uint8_t* data, std::size_t size);

    std::string filePath;
    Datum inputDatum;
    DatumTransform transform;
    std::string mapName;
    std::string description;
    std::FILE* dataFile = nullptr;
    std::int64_t fileSize = 0;
    std::int64_t bytesRead = 0;
    // Where the next byte of the data file is read.
    std::int64_t position = 0;
    bool done = false;
    // Set when the header was cut short; the first parse reports it.
    std::string pendingError;
    CProgressWnd* progress = nullptr;
    int progressShare = 0;
    int progressStart = 0;
    long lastUpdate = 0;
    std::string progressText;
    std::vector<std::unique_ptr<OldZelvoCChain>> chains;
};

// The symbol of the symbol font for a KLW symbol code.
std::uint8_t convertKlwSymbol(std::uint8_t code);

