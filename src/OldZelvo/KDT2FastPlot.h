#pragma once
// Converts a user map of the older own format, a KDT file (".kdt"), into a new
// user map. A KDT file is a zlib stream; inflated it is a little-endian object
// stream of points (UserPoint) and polylines (UserPolyLine) of format versions 1
// to 7. Every failure is a KDTReadException whose message gathers the context
// ("\nuserMap = <file title>") as it travels outwards.
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"

#include <cstdint>
#include <string>

class BinaryInStream;
class CProgressWnd;
class FastLine;
class FastPoint;

class KDT2FastPlot {
public:
    static constexpr std::int32_t kMaxVersion = 7;
    // The most a KDT file is inflated to. The older plotter's maps inflate to
    // some 100 bytes a point and 20 a line vertex, a few megabytes for a large
    // map; its KLW plot files are taken up to the same 256 MB. A file that
    // inflates further (zlib packs zeros 1000 to 1) is refused as it passes the
    // bound, and so is one that would take more than the import's room where
    // the temporary file is written (importRoom).
    static constexpr std::uint64_t kMaxInflatedBytes = 256u * 1024 * 1024;

    enum ObjectId : std::int32_t {
        UserPointId = 1,
        UserPolyLineId = 2,
        UserTextId = 3,
        UserSymbolId = 4,
        UserDepthId = 5,
        EmptySubObjectId = 6,
        UserLinePointId = 7,
    };

    KDT2FastPlot(const std::string& kdtPath, const std::string& mapName, std::int32_t folderIndex);

    // The window, the part of its bar this conversion may use and the caption line.
    void setProgressWindow(CProgressWnd* progress, int share, const std::string& progressText);
    // Inflates the file, reads it whole, then creates the map and converts the
    // file into it. Throws KDTReadException on failure: a file that cannot be
    // inflated or read whole makes no map.
    void doConvert();
    // The new map's name; the wanted name while no map was made.
    const std::string& getMapName() const { return mapName; }

    std::int32_t getVersion() const { return version; }
    const std::string& getDescription() const { return description; }
    std::int32_t getObjectCount() const { return objectCount; }

private:
    // The first reading checks the whole file and stores nothing; the second
    // stores what the first read.
    enum class Pass { Check, Store };
    // Reads the inflated file with the header and at most that many objects;
    // the objects read (fewer after a cancel).
    std::int32_t readInflated(const std::string& tempPath, Pass pass, std::int32_t objectsAtMost);
    std::int32_t readKDT(BinaryInStream& in, std::int32_t objectsAtMost);
    void getHeader(BinaryInStream& in);
    void getSingleObject(BinaryInStream& in);
    FastPoint readUserPoint(BinaryInStream& in);
    // True when the text sub-object carried a text.
    bool readUserText(BinaryInStream& in, FastPoint& point);
    void readUserSymbol(BinaryInStream& in, FastPoint& point);
    void readUserDepth(BinaryInStream& in, FastPoint& point);
    void readUserPolyLine(BinaryInStream& in);
    void version2Read(BinaryInStream& in);
    void version3Read(BinaryInStream& in);
    void readPolyLine(BinaryInStream& in, const char* function);
    void readLinePointData(BinaryInStream& in, FastLine& line, std::int32_t lineType);
    std::int32_t validateUserPolyLineType(std::int32_t lineType) const;
    void storeNoteAndLine(FastLine& line, const std::string& name);
    // The version as the readers treat it: 0 and below read like version 1.
    std::int32_t effectiveVersion() const { return version < 1 ? 1 : version; }

    std::string kdtPath;
    std::string mapName;
    std::int32_t folderIndex;
    std::string fileTitle;
    std::int32_t version = 0;
    std::string description;
    std::int32_t objectCount = 0;
    CProgressWnd* progress = nullptr;
    int progressShare = 0;
    int progressStart = 0;
    long lastUpdate = 0;
    std::string progressText;
    Pass pass = Pass::Check;
};
