/*
 * Imports a KLW plot file, record by record, into a new user map. readInfFile checks the file,
 * creates the map, takes the description from a companion file and skips the header; after that
 * the caller repeats parse, which handles one record per call. Points are written as they are
 * read, while line segments are collected in chains by id and become polylines when joinChains
 * runs: at the end of the data, in fail, or in the destructor. Coordinates are transformed to WGS
 * 84 on the way.
 */
#include "OldZelvo/OldZelvoCParser.h"

#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/DosColors.h"
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/Windows1252.h"
#include "Utility/ByteValues.h"
#include "Utility/FileUtility.h"
#include "Utility/ProfileFile.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "platform/Clock.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// The symbol of the symbol font for every KLW symbol code 0..255.
constexpr std::uint8_t kKlwSymbols[256] = {
    158, 103, 159, 104, 88,  61,  62,  34,  89,  90,  91,  161, 92,  108, 93,  94,  // 0-15
    95,  2,   96,  124, 157, 99,  100, 101, 112, 3,   4,   5,   143, 109, 106, 7,   // 16-31
    110, 111, 6,   10,  11,  114, 115, 12,  87,  13,  116, 16,  117, 14,  119, 15,  // 32-47
    118, 162, 45,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  59,  149, 28,  // 48-63
    30,  31,  32,  33,  36,  38,  39,  40,  41,  42,  44,  46,  47,  121, 37,  122, // 64-79
    163, 52,  53,  56,  57,  58,  123, 63,  64,  66,  70,  71,  72,  73,  125, 148, // 80-95
    75,  77,  78,  80,  81,  82,  83,  84,  85,  86,  134, 102, 105, 107, 151, 54,  // 96-111
    120, 126, 127, 129, 130, 141, 165, 166, 167, 131, 168, 169, 132, 170, 171, 172, // 112-127
    173, 174, 175, 176, 177, 178, 179, 180, 133, 97,  135, 136, 137, 138, 182, 183, // 128-143
    184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 140, 196, 197, 198, // 144-159
    139, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, // 160-175
    214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, // 176-191
    230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, // 192-207
    246, 247, 248, 249, 250, 251, 252, 181, 60,  67,  76,  69,  79,  68,  65,  253, // 208-223
    164, 142, 254, 1,   8,   144, 145, 146, 9,   147, 74,  27,  29,  150, 160, 255, // 224-239
    113, 153, 152, 155, 154, 55,  49,  156, 50,  128, 51,  43,  35,  48,  98,  0,   // 240-255
};

// The alpha is set last so that setColorRef cannot change it. Lines get 127, points 255.
ColorRGBA dosColor(std::uint8_t number, std::uint8_t alpha) {
    ColorRGBA colour;
    colour.setColorRef(dosColorToRgb(number));
    colour.alpha = alpha;
    return colour;
}

} // namespace

// The table has an entry for each value of a byte, so no range check is needed: code 0 gives 158,
// code 255 gives 0.
std::uint8_t convertKlwSymbol(std::uint8_t code) { return kKlwSymbols[code]; }

// A record has a date but no time of day, so the time is set to midnight explicitly.
TimeStamp ChainSegment::getTimeStamp() const {
    TimeStamp stamp(year, month, day);
    stamp.hour = stamp.minute = stamp.second = 0;
    return stamp;
}

// Joins greedily: the first segment left starts a polyline, and others are added at either end
// until none fits. Segments 1 to 2, 0 to 1 and 2 to 3 grow into 0, 1, 2 and then 0, 1, 2, 3. A
// used segment leaves the list, so it lands in one polyline and the loops end; the chain is empty
// afterwards.
void OldZelvoCChain::addPolyLinesToFastPlotMap(const std::string& mapName) {
    while (!segments.empty()) {
        // Owns the polyline's segments, while head, tail, previous and next are plain pointers.
        // Growing the vector moves the unique_ptrs but not the segments, so the pointers stay
        // valid.
        std::vector<std::unique_ptr<ChainSegment>> polyline;
        polyline.push_back(std::move(segments.front()));
        segments.pop_front();
        ChainSegment* head = polyline.front().get();
        ChainSegment* tail = head;
        head->previous = head->next = nullptr;
        bool area = head->area;

        bool found = true;
        while (found) {
            found = false;
            for (auto it = segments.begin(); it != segments.end(); ++it) {
                ChainSegment* s = it->get();
                // Exact comparison of floats works when both records hold the same numbers for a
                // shared point, as the same transformation then gives the same result. Direction
                // counts: segments are not turned round to fit.
                if (s->endLat == head->startLat && s->endLon == head->startLon) {
                    s->previous = nullptr;
                    s->next = head;
                    head->previous = s;
                    head = s;
                    found = true;
                } else if (s->startLat == tail->endLat && s->startLon == tail->endLon) {
                    // Tried after the front, so the closing segment of a ring goes to the front:
                    // with 0 to 1, 1 to 2 and 2 to 0 the second is appended, the third prepended,
                    // and the points are 2, 0, 1, 2.
                    s->next = nullptr;
                    s->previous = tail;
                    tail->next = s;
                    tail = s;
                    found = true;
                }
                if (found) {
                    if (s->area) area = true;
                    polyline.push_back(std::move(*it));
                    segments.erase(it);
                    // erase invalidates the iterator, and the new end may suit a segment passed
                    // over earlier, so the search starts again from the first one.
                    break;
                }
            }
        }

        FastLine line;
        line.setLineType(LINE_TYPE_LINE);
        // Each segment gives its start point and the tail its end as well, so three segments make
        // four points and shared points are not doubled.
        for (const ChainSegment* s = head; s; s = s->next) {
            FastLinePointData point(GeoPos(s->startLat, s->startLon, true, 0.0));
            point.time = s->getTimeStamp();
            line.appendPointData(point);
        }
        FastLinePointData end(GeoPos(tail->endLat, tail->endLon, true, 0.0));
        end.time = tail->getTimeStamp();
        line.appendPointData(end);

        // The last segment alone decides style, width and colour of the whole line, whereas a
        // single area segment anywhere is enough to close it.
        const auto [style, width] = lineCodeToAttributes(tail->penCode);
        line.setLineAttributes(UserLineAttributes(style, width, dosColor(tail->colorNumber, 127)));
        line.setCloseLine(area);
        if (!FastPlotDB::addFastLine(mapName, line))
            ZELVO_LOG("OldZelvoCChain::addPolyLinesToFastPlotMap", "error, could not add line to map: " + mapName);
    }
}

OldZelvoCParser::OldZelvoCParser(const std::string& path, const Datum& datum) : filePath(path), inputDatum(datum) {
    DatumsManager::getInstance();
    transform.setByNames(inputDatum.name, inputDatum.ellipsoid, inputDatum.region, "WGS 1984", "WGS 84",
                         "Global Definition");
}

// A file still open here means that parse did not reach its end, so collected segments may not be
// in the map yet. Otherwise the chains have been joined already. Exceptions are caught because one
// leaving a destructor would end the program.
OldZelvoCParser::~OldZelvoCParser() {
    if (!dataFile) return;
    closeDataFile();
    try {
        joinChains();
    } catch (...) {
        ZELVO_LOG("OldZelvoCParser::~OldZelvoCParser", "caught an unexpected exception");
    }
}

// After false there are normally no records to parse. A file cut off in its header is special: the
// message waits in pendingError and the next parse throws it.
bool OldZelvoCParser::readInfFile() {
    if (!fileExists(filePath)) return false;
    // No map for what cannot be a KLW file: a device or pipe in its place, or
    // more data than any plotter of the kind ever wrote.
    const std::filesystem::path native = toNativePath(filePath);
    std::uintmax_t size = 0;
    switch (regularFileWithin(native, kMaxFileSize, size)) {
    case FileReadStatus::Read: break;
    case FileReadStatus::Missing: return false;
    case FileReadStatus::NotRegularFile:
        ZELVO_LOG("OldZelvoCParser::readInfFile", "error, the KLW file is not a regular file: " + filePath);
        return false;
    case FileReadStatus::TooLarge:
        ZELVO_LOG("OldZelvoCParser::readInfFile", "error, the KLW file is larger than " +
                                                      std::to_string(kMaxFileSize) + " bytes: " + filePath);
        return false;
    case FileReadStatus::Unreadable:
        ZELVO_LOG("OldZelvoCParser::readInfFile", "error, the KLW file cannot be read: " + filePath);
        return false;
    }
    mapName = FastPlotDB::createNewMap(fileTitleOf(filePath), KernalSettings::getInstance()->getActiveKDTMapFolder());
    chains.clear();

    closeDataFile();
    dataFile = std::fopen(native.c_str(), "rb");
    if (!dataFile) return false;
    // Records are a few bytes each: the file is read in large blocks.
    std::setvbuf(dataFile, nullptr, _IOFBF, kReadBlockSize);

    const std::string companion = findFileIgnoringCase(pathWithoutExtension(filePath) + ".INF");
    if (!companion.empty()) {
        std::string problem;
        std::string raw = readProfileString(companion, "GENERAL", "DESCRIPTION", "", &problem);
        if (!problem.empty())
            ZELVO_LOG("OldZelvoCParser::readInfFile", "error, the companion file " + problem + ", no description read");
        // Cut while one byte is still one character, so that no UTF-8 sequence is split.
        if (raw.size() > 1023) raw.resize(1023);
        if (!raw.empty()) {
            description = windows1252ToUtf8(replaceAll(raw, "{", " "));
            FastPlotDB::setMapDescription(mapName, description);
        }
    }

    // The size the bound was checked against: no record starts beyond it.
    fileSize = static_cast<std::int64_t>(size);
    position = 0;
    std::uint8_t header[kHeaderSize];
    if (readData(header, kHeaderSize) != kHeaderSize) {
        pendingError = "error, the KLW file ends inside its header: " + filePath;
        return false;
    }
    bytesRead = position;
    return true;
}

// Moves position by what really arrived: with 10 bytes left, a request for 22 returns 10 and adds
// 10. Callers detect a short read by comparing the result with the size they asked for.
std::size_t OldZelvoCParser::readData(std::uint8_t* data, std::size_t size) {
    const std::size_t got = size > 0 ? std::fread(data, 1, size, dataFile) : 0;
    position += static_cast<std::int64_t>(got);
    return got;
}

void OldZelvoCParser::setProgressWindow(CProgressWnd* window, int share, const std::string& text) {
    progress = window;
    progressShare = share;
    progressText = text;
    progressStart = window ? window->getPos() : 0;
    lastUpdate = zelvo::platform::clockMs();
}

// Gives 100 once the file is closed, and also for a size of zero, which keeps the division valid.
int OldZelvoCParser::getProgressPercent() const {
    if (!dataFile || fileSize <= 0) return 100;
    return static_cast<int>(std::clamp<std::int64_t>(bytesRead * 100 / fileSize, 0, 100));
}

// Expects a number, optional blanks and a unit, of which the first letter counts, case included:
// "10 F" is fathoms and gives 18.288, "10f" is feet and gives 3.048, "12 metres" gives 12. On
// false, metres is unchanged.
bool OldZelvoCParser::parseDepthText(const std::string& text, double& metres) {
    float value = 0.0f;
    char unit = 0;
    if (std::sscanf(text.c_str(), "%f %c", &value, &unit) != 2) return false;
    switch (unit) {
    case 'F': metres = static_cast<double>(value) * 1.8288; return true;
    case 'f': metres = static_cast<double>(value) * 0.3048; return true;
    case 'm': metres = static_cast<double>(value); return true;
    default: return false;
    }
}

GeoPos OldZelvoCParser::transformed(float lat, float lon) const {
    return transform.transform(GeoPos(static_cast<double>(lat), static_cast<double>(lon), true, 0.0));
}

void OldZelvoCParser::closeDataFile() {
    if (dataFile) std::fclose(dataFile);
    dataFile = nullptr;
}

void OldZelvoCParser::addPoint(FastPoint& point) { FastPlotDB::addFastPoint(mapName, point); }

// Does not return. The file is closed before the throw, so the destructor does not join again and
// a further parse returns false.
void OldZelvoCParser::fail(const std::string& message) {
    ZELVO_LOG("OldZelvoCParser::parse", message);
    // What was read before the cut is kept: its points are stored, its chains joined.
    closeDataFile();
    joinChains();
    done = true;
    throw ZelvoCException(__FILE__, "OldZelvoCParser::parse", __LINE__,
                          message + "\nwhat was read before it has been imported into the user map: " + mapName);
}

// True means that a record was consumed, even if it was left out of the map for its latitude or
// for lacking a depth. False comes at the end of the data or at an unknown kind.
bool OldZelvoCParser::parse() {
    if (!pendingError.empty()) {
        // Copied and cleared first because fail throws; otherwise later calls would raise the same
        // message again.
        const std::string message = pendingError;
        pendingError.clear();
        fail(message);
    }
    if (!dataFile) {
        done = true;
        return false;
    }
    // The position is counted here rather than asked of the file: asking costs
    // a system call, and a record is only a few bytes.
    const std::int64_t recordStart = position;
    std::uint8_t kind = 0;
    const bool beforeEnd = position < fileSize && !std::feof(dataFile) && !std::ferror(dataFile);
    if (!beforeEnd || readData(&kind, 1) != 1) {
        closeDataFile();
        joinChains();
        done = true;
        return false;
    }

    // As fail throws, code after this call can rely on a full buffer. Records are read completely
    // before they are judged, so a skipped one leaves the file at the start of the next.
    auto readContent = [&](std::uint8_t* data, std::size_t size) {
        if (size > 0 && readData(data, size) != size)
            fail("error, the KLW file ends inside a record of kind " + std::to_string(kind) + " at offset " +
                 std::to_string(recordStart) + ": " + filePath);
    };

    std::uint8_t head[3];
    if (readData(head, sizeof head) != sizeof head) {
        const bool known = kind == LineSegment || kind == AreaSegment || kind == SymbolPoint ||
                           kind == DepthOrTextPoint || kind == DepthPoint || kind == LongTextPoint;
        // A few stray bytes after the last record carry no data; a record of a
        // known kind cut off there does.
        if (known)
            fail("error, the KLW file ends inside a record of kind " + std::to_string(kind) + " at offset " +
                 std::to_string(recordStart) + ": " + filePath);
        closeDataFile();
        joinChains();
        done = true;
        return false;
    }
    const std::uint8_t year = head[0];
    // The file has year, day, month, but TimeStamp takes year, month, day, hence head[2] before
    // head[1].
    TimeStamp stamp(year, head[2], head[1]);
    stamp.hour = stamp.minute = stamp.second = 0;

    switch (kind) {
    case LineSegment:
    case AreaSegment: {
        // Chain id at 0, pen code at 4, colour at 5, start latitude and longitude at 6 and 10, end
        // at 14 and 18. With kind and date a record is 26 bytes.
        std::uint8_t c[22];
        readContent(c, sizeof c);
        const float startLat = valueAt<float>(c, 6), startLon = valueAt<float>(c, 10);
        const float endLat = valueAt<float>(c, 14), endLon = valueAt<float>(c, 18);
        // Latitudes are tested as read, before the transformation, and 89.0 itself is refused. One
        // bad end drops the whole segment.
        if (std::fabs(startLat) < 89.0f && std::fabs(endLat) < 89.0f) {
            const GeoPos start = transformed(startLat, startLon);
            const GeoPos end = transformed(endLat, endLon);
            ChainSegment segment;
            segment.area = kind == AreaSegment;
            segment.chainId = valueAt<std::int32_t>(c, 0);
            segment.year = year;
            segment.day = stamp.day;
            segment.month = stamp.month;
            segment.penCode = c[4];
            segment.colorNumber = c[5];
            segment.startLat = static_cast<float>(start.getLat());
            segment.startLon = static_cast<float>(start.getLon());
            segment.endLat = static_cast<float>(end.getLat());
            segment.endLon = static_cast<float>(end.getLon());
            auto chain = std::find_if(chains.begin(), chains.end(),
                                      [&](const auto& ch) { return ch->getChainId() == segment.chainId; });
            // New chains go to the end, so polylines are stored in the order in which their ids
            // first appeared. The iterator is taken anew because push_back may invalidate it.
            if (chain == chains.end()) {
                chains.push_back(std::make_unique<OldZelvoCChain>(segment.chainId));
                chain = std::prev(chains.end());
            }
            (*chain)->addSegment(segment);
        }
        break;
    }
    case SymbolPoint: {
        std::uint8_t c[10];
        readContent(c, sizeof c);
        const float lat = valueAt<float>(c, 2), lon = valueAt<float>(c, 6);
        if (std::fabs(lat) < 89.0f) {
            FastPoint point;
            point.setPosition(transformed(lat, lon));
            point.setTimeStamp(stamp);
            point.attributes.symbolActive = true;
            point.attributes.symbol = convertKlwSymbol(c[1]);
            point.attributes.symbolColor = dosColor(c[0], 255);
            addPoint(point);
        }
        break;
    }
    case DepthOrTextPoint:
    case DepthPoint:
    case LongTextPoint: {
        std::uint8_t c[18];
        std::string raw;
        if (kind == LongTextPoint) {
            readContent(c, 10);
            // The length is a single byte, so the text has 0 to 255 bytes, and readContent reads
            // nothing for 0.
            raw.resize(c[9]);
            readContent(reinterpret_cast<std::uint8_t*>(raw.data()), raw.size());
            raw = raw.substr(0, raw.find('\0'));
        } else {
            readContent(c, 18);
            // The field may fill its 8 bytes without a closing zero, hence the explicit length.
            // Without a zero find gives npos, and substr keeps all eight.
            raw.assign(reinterpret_cast<const char*>(c + 10), 8);
            raw = raw.substr(0, raw.find('\0'));
        }
        const float lat = valueAt<float>(c, 1), lon = valueAt<float>(c, 5);
        if (std::fabs(lat) >= 89.0f) break;
        double depth = 0.0;
        // The text decides more than the kind: a long text "12 m" becomes a depth of 12. A
        // DepthPoint whose text is no depth is left out instead of becoming a text.
        const bool isDepth = parseDepthText(raw, depth);
        if (!isDepth && kind == DepthPoint) break;
        FastPoint point;
        point.setPosition(transformed(lat, lon));
        point.setTimeStamp(stamp);
        if (isDepth) {
            point.attributes.depthActive = true;
            point.attributes.depth = depth;
            point.attributes.depthColor = dosColor(c[0], 255);
        } else {
            if (kind == LongTextPoint && raw.size() > FastPointAttributes::kMaxTextLength)
                raw.resize(FastPointAttributes::kMaxTextLength);
            point.attributes.textActive = true;
            point.setText(windows1252ToUtf8(raw));
            point.attributes.textColor = dosColor(c[0], 255);
        }
        addPoint(point);
        break;
    }
    default:
        // The four bytes read so far are consumed, but the file stays open and done is not set.
        // The chains are joined by a later call that reaches the end, or by the destructor.
        return false;
    }

    bytesRead = position;
    const long now = zelvo::platform::clockMs();
    if (progress && !progress->cancelled && now - lastUpdate > 333) {
        lastUpdate = now;
        const int percent = getProgressPercent();
        progress->setText("%s %d %%, %d KB af ialt %d KB", filePath.c_str(), percent,
                          static_cast<int>(bytesRead / 1024), static_cast<int>(fileSize / 1024));
        // Reading fills the first quarter of the share, hence 400 and not 100: with a share of 80,
        // 100 percent gives 20.
        progress->setPos(percent * progressShare / 400 + progressStart);
        progress->peekAndPump();
    }
    return true;
}

// A cancel ends the loop, and clear() then drops the chains not yet reached; lines and points
// already stored stay in the map.
void OldZelvoCParser::joinChains() {
    const int count = static_cast<int>(chains.size());
    for (int i = 0; i < count; ++i) {
        if (progress) {
            if (progress->cancelled) break;
            const long now = zelvo::platform::clockMs();
            if (now - lastUpdate > 333) {
                lastUpdate = now;
                progress->setText("%s\n%s samler kæde %d af ialt %d", progressText.c_str(), filePath.c_str(), i,
                                  count);
                // With a share of 80, chain 5 of 10 gives 80 * 5 / 10 = 40, three quarters of that
                // is 30, and the 20 of the reading make it 50.
                progress->setPos((progressShare * i / count) * 3 / 4 + progressShare / 4 + progressStart);
                if (progress->peekAndPump()) break;
            }
        }
        chains[static_cast<std::size_t>(i)]->addPolyLinesToFastPlotMap(mapName);
    }
    chains.clear();
}
