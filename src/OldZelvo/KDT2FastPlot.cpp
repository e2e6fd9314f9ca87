/*
 * Turns an inflated KDT object stream into the points, lines and notes of a new user map.
 * doConvert inflates the source to a temporary file and runs readInflated over it twice: the Check
 * pass decodes without storing, then the map is created and the Store pass decodes the same bytes
 * again and writes them. Both passes go through readKDT, getHeader and getSingleObject, which
 * hands over to the point and polyline readers. The members pass, version and mapName steer these
 * readers, so the header has to be read before the first object.
 */
#include "OldZelvo/KDT2FastPlot.h"

#include "BinaryStream/BinaryInStream.h"
#include "Exceptions/BinaryStreamException.h"
#include "Exceptions/KDTReadException.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "Utility/Windows1252.h"
#include "Utility/FileUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/ColorRGBA.h"
#include "Vector2D/GeoPos.h"
#include "Zip/ZlibEngine.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "platform/Clock.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace {

constexpr const char* kSource = "ZelvoCLibrary/OldZelvo/KDT2FastPlot";

// The line is a parameter so that callers can pass their own __LINE__; taken in here it would name
// this helper instead of the place that failed.
KDTReadException makeError(const char* function, int line, const std::string& message) {
    return KDTReadException(kSource, function, line, message);
}

// The same exception with the file context appended to its message.
KDTReadException withContext(const KDTReadException& e, const std::string& fileTitle) {
    // File, function and line stay those of the first throw, so the error still points to the
    // reader that met the bad data after several levels have added to its message.
    return KDTReadException(e.getFile(), e.getFunction(), e.getLine(), e.getMessage() + "\nuserMap = " + fileTitle);
}

// Fixed-width fields are read without an end check of their own: a field cut off
// by the end of the data fails like a text that runs into it, so a file cut short
// is never taken for a complete one.
void requireData(BinaryInStream& in) {
    // The fail flag of a stream stays set, so one check after a group of reads covers the whole
    // group. The values read may be used only after it.
    if (in.getStream().fail())
        throw BinaryStreamException(kSource, "BinaryInStream::read", __LINE__, "unexpected eof");
}

std::string readText(BinaryInStream& in) {
    std::string raw;
    in.read(raw);
    return windows1252ToUtf8(raw);
}

// A text cut to its first `count` characters (the texts are single-byte until converted).
std::string readTextCut(BinaryInStream& in, std::size_t count) {
    std::string raw;
    in.read(raw);
    // The cut comes before the conversion because one byte is one character here. In UTF-8 a
    // character can take several bytes (0x80, the euro sign, becomes three), so a later cut could
    // split one.
    if (raw.size() > count) raw.resize(count);
    return windows1252ToUtf8(raw);
}

void readColor(BinaryInStream& in, ColorRGBA& colour) {
    colour.read(in);
    if (in.getStream().fail()) throw KDTReadException(kSource, "ColorRGBA::read", __LINE__, "error reading ColorRGBA");
}

void readTimeStamp(BinaryInStream& in, TimeStamp& stamp) {
    stamp.read(in);
    if (in.getStream().fail()) throw KDTReadException(kSource, "TimeStamp::read", __LINE__, "error reading TimeStamp");
}

// The limits themselves are accepted: 15000.0 stays, 15000.5 becomes 0.0. A depth out of range
// does not reject the object.
double limitDepth(double depth) { return (depth > 15000.0 || depth < -15000.0) ? 0.0 : depth; }

// Captures the status text the inflate run reports.
class StatusZlibEngine : public ZlibEngine {
public:
    void reportStatus(const std::string& text) override { status = text; }
    std::string status;
};

// Removes the inflated temporary file on every way out.
class TempFileRemover {
public:
    explicit TempFileRemover(std::string p) : path(std::move(p)) {}
    ~TempFileRemover() {
        // The error_code form of remove reports a file system error without throwing. The
        // destructor also runs while a KDTReadException unwinds the stack, where a second
        // exception would end the program.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove(path, ignored);
    }
    // A copy would delete the file at the end of its own life, while the original still needed it.
    TempFileRemover(const TempFileRemover&) = delete;
    TempFileRemover& operator=(const TempFileRemover&) = delete;

private:
    std::string path;
};

} // namespace

KDT2FastPlot::KDT2FastPlot(const std::string& path, const std::string& wantedMapName, std::int32_t folder)
    : kdtPath(path), mapName(wantedMapName), folderIndex(folder) {}

// The bar's present position becomes the zero point of this conversion's share. Taking the clock
// now delays the first update until more than 333 ms have passed.
void KDT2FastPlot::setProgressWindow(CProgressWnd* window, int share, const std::string& text) {
    progress = window;
    progressShare = share;
    progressText = text;
    progressStart = window ? window->getPos() : 0;
    lastUpdate = zelvo::platform::clockMs();
}

void KDT2FastPlot::doConvert() {
    fileTitle = fileTitleOf(kdtPath);
    std::error_code error;
    const std::filesystem::path tempFolder = std::filesystem::temp_directory_path(error);
    const std::string tempPath = makeTempFilePath((tempFolder / "kdt").string());
    // Set up before the inflating, so that a partly written file is removed too when the inflating
    // is refused. An empty path, rejected just below, gives it nothing to remove.
    TempFileRemover remover(tempPath);

    ZELVO_LOG("KDT2FastPlot::doConvert", "converting kdt map to Fast map begins");
    ZELVO_LOG("KDT2FastPlot::doConvert", "preparing, step-1 starts");
    const std::string preparing = "error when preparing to read UserMap: " + fileTitle;
    if (tempPath.empty()) throw makeError("KDT2FastPlot::doConvert", __LINE__, preparing);
    {
        const std::uint64_t bound = std::min<std::uint64_t>(kMaxInflatedBytes, importRoom(tempFolder));
        StatusZlibEngine engine;
        const int result = engine.decompressFile(toNativePath(kdtPath), tempPath, bound);
        // A file that is no complete zlib stream is refused here: reading what was
        // inflated of it would import a part of the map as if it were the whole.
        if (result != 0) {
            std::string reason = engine.status.empty() ? "the file could not be opened" : engine.status;
            if (result == ZlibEngine::TooLargeResult)
                reason = "it inflates to more than " + std::to_string(bound) + " bytes";
            throw makeError("KDT2FastPlot::doConvert", __LINE__,
                            preparing + "\nthe file could not be inflated: " + reason + " (zlib result " +
                                std::to_string(result) + ")");
        }
    }
    ZELVO_LOG("KDT2FastPlot::doConvert", "preparing, step-1, ends");
    // The file is read whole before the map is made, and then again into the
    // new map: a file refused on the way (a newer version, a stream cut short)
    // leaves no map behind. A cancel while it is read stores what was read.
    const std::int32_t objects = readInflated(tempPath, Pass::Check, std::numeric_limits<std::int32_t>::max());
    // The name createNewMap returns replaces the wanted one. The Store pass writes under mapName,
    // so the assignment has to come before it.
    mapName = FastPlotDB::createNewMap(mapName, folderIndex);
    // The count of the Check pass limits this one: if a cancel ended that pass after 10 objects,
    // no more than those 10 are stored, as the rest has not been checked.
    readInflated(tempPath, Pass::Store, objects);
    ZELVO_LOG("KDT2FastPlot::doConvert", "converting kdt map to Fast map done");
}

// Opens the file afresh for each pass, so both begin at the first byte with index 0. The readers
// further in look at the member pass, hence it is set before anything is read.
std::int32_t KDT2FastPlot::readInflated(const std::string& tempPath, Pass wanted, std::int32_t objectsAtMost) {
    pass = wanted;
    std::ifstream file(tempPath, std::ios::binary);
    if (!file) throw makeError("KDT2FastPlot::doConvert", __LINE__, "error reading UserMap: " + fileTitle);
    std::int32_t read = 0;
    try {
        BinaryInStream in(file);
        in.setIndex(0);
        ZELVO_LOG("KDT2FastPlot::doConvert", "preparing, step-2 starts");
        read = readKDT(in, objectsAtMost);
        ZELVO_LOG("KDT2FastPlot::doConvert", "preparing, step-2, ends");
    } catch (const KDTReadException& e) {
        throw withContext(e, fileTitle);
    } catch (...) {
        // Other exceptions, such as the BinaryStreamException of requireData, become a
        // KDTReadException here, so a reading failure leaves as that one type.
        throw makeError("KDT2FastPlot::doConvert", __LINE__, "error reading UserMap: " + fileTitle);
    }
    return read;
}

// Returns the number of objects read. With a zero or negative count the loop does not run, so the
// division by objectCount is reached only when it is positive.
std::int32_t KDT2FastPlot::readKDT(BinaryInStream& in, std::int32_t objectsAtMost) {
    try {
        ZELVO_LOG("KDT2FastPlot::readKDT", "reading header");
        getHeader(in);
        ZELVO_LOG("KDT2FastPlot::readKDT", "reading objects starts");
        const std::int32_t objects = std::min(objectCount, objectsAtMost);
        // Each of the two readings takes half of the bar.
        const int share = progressShare / 2;
        // Halving an odd share loses one, so the Store pass starts at progressShare - share: of 51
        // the Check pass covers 0 to 25 and the Store pass 26 to 51.
        const int start = progressStart + (pass == Pass::Store ? progressShare - share : 0);
        for (std::int32_t i = 0; i < objects; ++i) {
            getSingleObject(in);
            const long now = zelvo::platform::clockMs();
            if (progress && now - lastUpdate > 333) {
                // Widened to 64 bits because i * 100 would overflow 32 bits from about 21.5
                // million objects on.
                const int percent = static_cast<int>(static_cast<std::int64_t>(i) * 100 / objectCount);
                lastUpdate = now;
                progress->setText("%s\n%s %d %% færdig, %d af ialt %d plot indlæst", progressText.c_str(),
                                  kdtPath.c_str(), percent, i, objectCount);
                progress->setPos(percent * share / 100 + start);
                if (progress->peekAndPump()) {
                    ZELVO_LOG("KDT2FastPlot::readKDT", "reading objects ends");
                    // The object at index i is already complete when the cancel is seen, hence i +
                    // 1: at index 9 ten objects count as read. This is a normal return, so
                    // doConvert goes on with them.
                    return i + 1;
                }
            }
        }
        ZELVO_LOG("KDT2FastPlot::readKDT", "reading objects ends");
        return objects;
    } catch (const KDTReadException& e) {
        ZELVO_LOG("KDT2FastPlot::readKDT", "exception caught");
        throw withContext(e, fileTitle);
    }
}

void KDT2FastPlot::getHeader(BinaryInStream& in) {
    ZELVO_LOG("KDT2FastPlot::getHeader", "reading header information starts");
    try {
        in.read(version);
        requireData(in);
        // Checked before another field is read: the layout of a newer version is unknown here, and
        // its bytes could be misread without any read failing.
        if (version > kMaxVersion) {
            char text[160];
            std::snprintf(text, sizeof text,
                          " is saved in KDT version %d, but this version of Zelvo+ can only read up to version %d",
                          version, kMaxVersion);
            throw makeError("KDT2FastPlot::getHeader", __LINE__,
                            "reading of kdt files is NOT FORWARD compatible!\nuserMap = \"" + fileTitle + "\"" +
                                text);
        }
        std::string headerText;
        // Read just to move the stream on to the index behind it; the text is not used.
        in.read(headerText);
        std::int32_t seed = 0;
        in.read(seed);
        requireData(in);
        // The index from the file replaces the 0 set by readInflated and must be in place before
        // the description and the object count are read.
        in.setIndex(seed);
        if (version >= 2) {
            description = readText(in);
            // In the Check pass mapName is still the wanted name, for which no map has been made,
            // so nothing may be written under it.
            if (pass == Pass::Store) FastPlotDB::setMapDescription(mapName, description);
        }
        in.read(objectCount);
        requireData(in);
        if (Logger::isTraceEnabled())
            ZELVO_LOG("KDT2FastPlot::getHeader", "number of objects = " + std::to_string(objectCount));
        ZELVO_LOG("KDT2FastPlot::getHeader", "reading header information ends");
    } catch (const KDTReadException& e) {
        ZELVO_LOG("KDT2FastPlot::getHeader", "exception caught when reading header information");
        throw withContext(e, fileTitle);
    } catch (...) {
        ZELVO_LOG("KDT2FastPlot::getHeader", "exception caught when reading header information");
        throw makeError("KDT2FastPlot::getHeader", __LINE__, "error reading UserMap, userMap = " + fileTitle);
    }
}

// Reads an id and then the fields that belong to it. No length is stored with an object, so an
// unknown id cannot be skipped and ends the reading; the sub-object ids 3 to 7 are refused at this
// level too.
void KDT2FastPlot::getSingleObject(BinaryInStream& in) {
    // A stream flags its end when a read runs out of bytes, not on reaching the last one. A file
    // that stops exactly between two objects therefore passes this test and fails at the id.
    if (in.getStream().eof()) return;
    try {
        std::int32_t id = 0;
        in.read(id);
        if (in.getStream().fail()) throw makeError("KDT2FastPlot::getSingleObject", __LINE__, "error reading UserMap");
        switch (id) {
        case UserPointId: readUserPoint(in); break;
        case UserPolyLineId: readUserPolyLine(in); break;
        default: throw makeError("KDT2FastPlot::getSingleObject", __LINE__, "error reading UserMap");
        }
    } catch (const KDTReadException& e) {
        throw withContext(e, fileTitle);
    }
}

// Serves as a top-level object and as the vertex of a line up to version 2. In the Store pass a
// point with a text, symbol or depth is written here in both cases; one without them is just
// returned.
FastPoint KDT2FastPlot::readUserPoint(BinaryInStream& in) {
    FastPoint point;
    std::string noteText;
    bool hasContent = false;
    try {
        GeoPos position;
        position.read(in);
        requireData(in);
        TimeStamp stamp;
        readTimeStamp(in, stamp);
        noteText = readText(in);
        std::int32_t count = 0;
        in.read(count);
        requireData(in);
        for (std::int32_t k = 0; k < count; ++k) {
            std::int32_t id = 0;
            in.read(id);
            requireData(in);
            switch (id) {
            // The call stands left of || so that it is made even when hasContent is already true.
            // The other way round its bytes would stay in the stream and be taken for the next id.
            case UserTextId: hasContent = readUserText(in, point) || hasContent; break;
            case UserSymbolId: readUserSymbol(in, point); hasContent = true; break;
            case UserDepthId: readUserDepth(in, point); hasContent = true; break;
            // Takes up one of the count but has no bytes after its id.
            case EmptySubObjectId: break;
            default: throw makeError("KDT2FastPlot::readUserPoint", __LINE__, "error reading UserPoint");
            }
        }
        point.setPosition(position);
        point.setTimeStamp(stamp);
    } catch (const KDTReadException&) {
        throw;
    } catch (...) {
        throw makeError("KDT2FastPlot::readUserPoint", __LINE__, "error reading UserPoint");
    }

    if (hasContent && pass == Pass::Store) {
        if (!noteText.empty()) {
            // The note goes first because the point refers to it by the id it has after being
            // added. If adding fails, the point is still stored, without that reference.
            FastNote note(-1, noteText);
            if (FastPlotDB::addFastNote(mapName, note)) point.attributes.noteId = note.getId();
        }
        FastPlotDB::addFastPoint(mapName, point);
    }
    return point;
}

bool KDT2FastPlot::readUserText(BinaryInStream& in, FastPoint& point) {
    std::int32_t textSize = 1, horizontal = 1, vertical = 1;
    std::string text;
    ColorRGBA colour(255, 0, 0, 200);
    try {
        // The three layout fields exist from version 5 on; older texts use the value 1 for each.
        if (effectiveVersion() >= 5) {
            in.read(textSize);
            in.read(horizontal);
            in.read(vertical);
            requireData(in);
        }
        text = readTextCut(in, FastPointAttributes::kMaxTextLength);
        readColor(in, colour);
    } catch (const KDTReadException&) {
        throw;
    } catch (...) {
        throw makeError("KDT2FastPlot::readUserText", __LINE__, "error reading UserText");
    }
    // The colour has been read by now, so the stream stands at the next sub-object. The point is
    // left as it was, and an empty text alone does not get it stored.
    if (text.empty()) return false;
    point.attributes.textActive = true;
    point.setText(text);
    point.attributes.textSize = textSize;
    point.attributes.horizontalAlignment = horizontal;
    point.attributes.verticalAlignment = vertical;
    point.attributes.textColor = colour;
    return true;
}

void KDT2FastPlot::readUserSymbol(BinaryInStream& in, FastPoint& point) {
    std::uint8_t symbol = 65;
    std::uint8_t eventMark = 0;
    ColorRGBA colour(255, 0, 0, 200);
    try {
        in.read(symbol);
        requireData(in);
        readColor(in, colour);
        // From version 6 on one more byte follows the colour. Reading it from an older file would
        // take the first byte of whatever comes next.
        if (effectiveVersion() >= 6) {
            in.read(eventMark);
            requireData(in);
        }
    } catch (const KDTReadException&) {
        throw;
    } catch (...) {
        throw makeError("KDT2FastPlot::readUserSymbol", __LINE__, "error reading UserSymbol");
    }
    point.attributes.symbolActive = true;
    point.attributes.eventMark = eventMark != 0;
    point.attributes.symbol = symbol;
    point.attributes.symbolColor = colour;
}

void KDT2FastPlot::readUserDepth(BinaryInStream& in, FastPoint& point) {
    double depth = 0.0;
    ColorRGBA colour(255, 0, 0, 200);
    try {
        in.read(depth);
        requireData(in);
        readColor(in, colour);
    } catch (const KDTReadException&) {
        throw;
    } catch (...) {
        throw makeError("KDT2FastPlot::readUserDepth", __LINE__, "error reading UserDepth");
    }
    point.attributes.depthActive = true;
    // A depth out of range still switches the depth on, with the value 0.0.
    point.attributes.depth = limitDepth(depth);
    point.attributes.depthColor = colour;
}

// The result also decides how the points are read: a version 7 track has speed and depth in each
// point, so an unknown type 99 in such a file is read with these two fields.
std::int32_t KDT2FastPlot::validateUserPolyLineType(std::int32_t lineType) const {
    if (lineType == LINE_TYPE_LINE || lineType == LINE_TYPE_TRACK || lineType == LINE_TYPE_ARPA_TRACK) return lineType;
    if (Logger::isTraceEnabled())
        ZELVO_LOG("KDT2FastPlot::validateUserPolyLineType",
                  "crappy userPolyLineType found and converted into an USERPOLYLINETYPE_TRACK in userMap = " +
                      fileTitle);
    return LINE_TYPE_TRACK;
}

// The branches all end in readPolyLine, which handles the version differences itself; they differ
// in the function name used for the log and the errors.
void KDT2FastPlot::readUserPolyLine(BinaryInStream& in) {
    const std::int32_t v = effectiveVersion();
    if (v <= 2)
        version2Read(in);
    else if (v == 3)
        version3Read(in);
    else
        readPolyLine(in, "KDT2FastPlot::readUserPolyLine");
}

void KDT2FastPlot::version2Read(BinaryInStream& in) { readPolyLine(in, "KDT2FastPlot::version2Read"); }

void KDT2FastPlot::version3Read(BinaryInStream& in) { readPolyLine(in, "KDT2FastPlot::version3Read"); }

// Reads the line's own fields, then its points, and stores the line last. The sequence of the
// reads is the file format: moving one shifts what the later ones see.
void KDT2FastPlot::readPolyLine(BinaryInStream& in, const char* function) {
    const std::int32_t v = effectiveVersion();
    try {
        std::int32_t lineType = 0;
        in.read(lineType);
        requireData(in);
        lineType = validateUserPolyLineType(lineType);
        std::uint8_t depthActive = 0;
        double depth = 0.0;
        // Before version 4 a line has no depth of its own, and the depth stays off at 0.0.
        if (v >= 4) {
            in.read(depthActive);
            in.read(depth);
            requireData(in);
        }
        const std::string name = readText(in);
        UserLineAttributes lineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127));
        lineAttributes.read(in);
        if (in.getStream().fail())
            throw KDTReadException(kSource, "UserLineAttributes::read", __LINE__, "error reading UserLineAttributes");
        std::uint8_t closeLine = 0;
        in.read(closeLine);
        requireData(in);
        UserLineBrushAttributes brush(UserLineBrushAttributes::NoFill, ColorRGBA(255, 0, 0, 127),
                                      ColorRGBA(32, 0, 0, 127));
        // The brush fields are present just for a closed line; an open one keeps the NoFill brush
        // built above.
        if (closeLine != 0) {
            brush.read(in);
            if (in.getStream().fail())
                throw KDTReadException(kSource, "UserLineBrushAttributes::read", __LINE__,
                                       "error reading UserLineBrushAttributes");
        }

        FastLine line;
        line.setLineType(lineType);
        line.getHeader().depthActive = depthActive != 0 ? 1 : 0;
        line.getHeader().depth = depth;
        line.setLineAttributes(lineAttributes);
        line.setCloseLine(closeLine != 0);
        line.setBrushAttributes(brush);

        std::int32_t count = 0;
        in.read(count);
        requireData(in);
        // Up to version 2 a vertex is a full UserPoint (id 1), from version 3 on a UserLinePoint
        // (id 7) without sub-objects.
        const std::int32_t expected = v <= 2 ? UserPointId : UserLinePointId;
        for (std::int32_t k = 0; k < count; ++k) {
            std::int32_t id = 0;
            in.read(id);
            requireData(in);
            if (id != expected) {
                if (Logger::isTraceEnabled()) ZELVO_LOG(function, "unexpected objectId = " + std::to_string(id));
                if (v >= 4) throw makeError(function, __LINE__, "error reading UserPolyLine");
                char text[96];
                std::snprintf(text, sizeof text, "unexpected objectId, objectId = %d, expected %d", id, expected);
                throw makeError(function, __LINE__, text);
            }
            if (v <= 2) {
                // The line takes over position and time alone; a text, symbol or depth of the
                // vertex lives on in the separate point that readUserPoint stores.
                const FastPoint vertex = readUserPoint(in);
                FastLinePointData point(vertex.getPosition());
                point.time = vertex.getTimeStamp();
                line.appendPointData(point);
            } else {
                readLinePointData(in, line, lineType);
            }
        }
        // A line without points is dropped together with its name. A negative count ends the same
        // way, since the loop does not run.
        if (count > 0) storeNoteAndLine(line, name);
    } catch (const KDTReadException&) {
        throw;
    } catch (...) {
        throw makeError(function, __LINE__, "error reading UserPolyLine");
    }
}

void KDT2FastPlot::readLinePointData(BinaryInStream& in, FastLine& line, std::int32_t lineType) {
    try {
        GeoPos position;
        position.read(in);
        requireData(in);
        FastLinePointData point(position);
        readTimeStamp(in, point.time);
        point.setDepth(0.0);
        point.setSpeed(0.0);
        // lineType is the validated type, so a converted unknown type counts as a track here.
        // Points of other versions and types keep the zeros set above.
        if (version == 7 && lineType == LINE_TYPE_TRACK) {
            double speed = 0.0, depth = 0.0;
            in.read(speed);
            in.read(depth);
            requireData(in);
            // As with depths, the limits are kept and what lies beyond is zeroed: 1000.0 stays,
            // 1000.5 becomes 0.0.
            point.setSpeed((speed > 1000.0 || speed < -1000.0) ? 0.0 : speed);
            point.setDepth(limitDepth(depth));
        }
        line.appendPointData(point);
    } catch (const KDTReadException&) {
        throw;
    } catch (...) {
        throw makeError("KDT2FastPlot::readLinePointData", __LINE__, "error reading UserLinePoint");
    }
}

// Called in both passes, so that readPolyLine need not tell them apart. The note is added before
// the line because the line carries its id; if that fails, the line is stored without a note.
void KDT2FastPlot::storeNoteAndLine(FastLine& line, const std::string& name) {
    if (pass != Pass::Store) return;
    if (!name.empty()) {
        FastNote note(-1, name);
        if (FastPlotDB::addFastNote(mapName, note)) line.setNoteId(note.getId());
    }
    FastPlotDB::addFastLine(mapName, line);
}
