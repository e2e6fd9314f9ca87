// Cleaning and repair of the record files of a map: the live records are copied
// into a new file beside the old one, which then takes the old file's place in
// one rename.
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "Utility/FileUtility.h"
#include "Utility/NumericHelpers.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/Datum.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "platform/TempFile.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include <unistd.h>

namespace {

enum class DataKind { Notes, Lines, Points };

struct KindInfo {
    const char* function;
    const char* destroyedText;
    const char* createFailText;
};

KindInfo infoOf(DataKind kind) {
    switch (kind) {
    case DataKind::Notes:
        return {"FastPlotDB::cleanNotesFile", "notes file destroyed in map : ",
                "error, could not create notes file for map: "};
    case DataKind::Lines:
        return {"FastPlotDB::cleanLinesFile", "lines file destroyed in map : ",
                "error, could not create lines file for map: "};
    default:
        return {"FastPlotDB::cleanPointsFile", "points file destroyed in map: ",
                "error, could not create points file for map: "};
    }
}

std::unique_ptr<zelvo::platform::TempFile> makeTempBeside(const std::string& path) {
    try {
        return std::make_unique<zelvo::platform::TempFile>(toNativePath(folderOf(path)), "~clean", ".tmp");
    } catch (const std::exception&) {
        return nullptr;
    }
}

void logSetAside(const std::string& path, const std::string& newPath) {
    const char* const function = "FastPlotDB::disableFile";
    storeLog(function, "FATAL ERROR, a fatal unrecovable error was detected in file: " + path);
    storeLog(function, "The file is renamed to an other file name                  : " + newPath);
}

// Sets the file aside whole under the first free name "<name>-<n><extension>" and
// puts a new file holding only the header in its place. The new file is written
// and synced beside the old one first, and the old one gets its new name as a
// second link before the new one is renamed over the old name: a kill at any
// point leaves a file under the old name (the old one, set aside again at the
// next start, or the new one) and the old bytes under their new name or the old.
bool putEmptyFileInPlace(const std::string& path, const FastPlotFileHeader& header) {
    std::unique_ptr<zelvo::platform::TempFile> temp = makeTempBeside(path);
    if (!temp || !writeFileHeader(temp->stream(), header)) return false;
    const std::filesystem::path target = toNativePath(path);
    const std::string newPath = makeUniqueFilePath(path);
    const std::filesystem::path aside = toNativePath(newPath);
    if (::link(target.c_str(), aside.c_str()) == 0) {
        logSetAside(path, newPath);
        if (temp->commitTo(target)) return true;
        ::unlink(aside.c_str());
        return false;
    }
    // A file system without links: the old file is renamed first, and put back
    // when the new one cannot follow it.
    if (!FastPlotDB::disableFile(path)) return false;
    if (temp->commitTo(target, nullptr, false)) return true;
    std::rename(aside.c_str(), target.c_str());
    return false;
}

enum class FileCheck {
    Known,     // a record file of this program
    Missing,   // it cannot be opened
    SetAside,  // unknown: set aside, a new empty file in its place
    Unusable,  // unknown, and no new file could take its place
};

// A record file whose header cannot be read, or that a newer program wrote, is
// set aside whole and a new empty one takes its place: the map goes on storing
// what belongs in it, and the set-aside file stays as it was. Only a newer file
// is named in the error text. Its ids are not handed out again (a counter no map
// could have reached is no counter). The header is the file's, or the new one's.
FileCheck setAsideIfUnknown(DataKind kind, const std::string& mapName, const std::string& path, std::string& errorText,
                            FastPlotFileHeader& header) {
    const KindInfo info = infoOf(kind);
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FilePtr file = openFile(path, "rb");
    if (!file) return FileCheck::Missing;
    const bool readable = readFileHeader(file.get(), header);
    file.reset();
    FastPlotFileHeader fresh;
    if (!readable) {
        storeLog(info.function, "error, could not read header from: " + path);
    } else if (static_cast<std::uint32_t>(header.version) > 1u) {
        storeLog(info.function, "FATAL ERROR in map: " + mapName);
        storeLog(info.function, "unexpected version number, version = " + std::to_string(header.version));
        storeLog(info.function, "max version expected               = 1");
        errorText += std::string(info.destroyedText) + mapName + "\r\n";
        if (header.nextAvail > 0 && header.nextAvail < (1 << 30)) fresh.nextAvail = header.nextAvail;
    } else {
        return FileCheck::Known;
    }
    s.lineIndexes.erase(path);
    if (!putEmptyFileInPlace(path, fresh)) {
        storeLog(info.function, info.createFailText + mapName);
        return FileCheck::Unusable;
    }
    header = fresh;
    return FileCheck::SetAside;
}

// Copies the records of one data file that cleaning keeps.
bool copyKeptRecords(DataKind kind, const std::string& mapName, std::FILE* source, std::FILE* target,
                     const DatumTransform* transform) {
    const bool inRouteMap = FastPlotDB::isRouteMapName(mapName);
    bool ok = true;
    while (ok && isBeforeEndOfFile(source)) {
        switch (kind) {
        case DataKind::Notes: {
            FastNote note;
            note.read(source);
            if (note.getId() != -1) ok = note.write(target);
            break;
        }
        case DataKind::Lines: {
            FastLine line(source, inRouteMap);
            // Only records that cannot be a real line are dropped; lines far north
            // are kept like any other.
            if (line.getId() == -1 || line.getNumberOfPoints() < 2 || line.hasInvalidPositions()) break;
            if (transform) line.transformPoints(*transform);
            ok = line.write(target);
            break;
        }
        case DataKind::Points: {
            FastPoint point(source);
            const FastPointAttributes& a = point.attributes;
            const bool emptyDepth = a.depthActive && a.depth == 0.0 && !a.symbolActive && !a.textActive;
            if (point.getId() == -1 || emptyDepth) break;
            if (transform) point.transformPosition(*transform);
            ok = point.write(target);
            break;
        }
        }
    }
    return ok && !std::ferror(source);
}

bool cleanFile(DataKind kind, const std::string& mapName, const std::string& path, std::string& errorText, bool force,
               const DatumTransform* transform) {
    const KindInfo info = infoOf(kind);
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FastPlotFileHeader header;
    switch (setAsideIfUnknown(kind, mapName, path, errorText, header)) {
    case FileCheck::Known: break;
    case FileCheck::Missing: storeLog(info.function, "error, could not open file: " + path); return false;
    case FileCheck::SetAside:
    case FileCheck::Unusable: return false;
    }
    if (!force && header.needsCleaning() == 0) return true;

    FilePtr source = openStoreFile(info.function, path, "rb", "error, could not open file: ");
    if (!source) return false;
    auto temp = makeTempBeside(path);
    if (!temp) {
        storeLog(info.function, "error, could not open file: " + folderOf(path) + "~clean.tmp");
        return false;
    }
    header.setNeedsCleaning(0);
    std::string error;
    if (!seekTo(source.get(), kFileHeaderSize) || !writeFileHeader(temp->stream(), header) ||
        !seekToEnd(temp->stream()) || !copyKeptRecords(kind, mapName, source.get(), temp->stream(), transform)) {
        storeLog(info.function, "error, could not copy the records of: " + path);
        return false;
    }
    source.reset();
    if (!temp->commitTo(toNativePath(path), &error)) {
        storeLog(info.function, "error, could not replace the file: " + path + " " + error);
        return false;
    }
    return true;
}

// The point records of "points.dat" read at any offset, a buffer at a time.
class PointRecordReader {
public:
    PointRecordReader(std::FILE* file, std::int64_t size) : m_file(file), m_size(size) {}

    // The record at the offset; null when it does not lie whole in the file or
    // cannot be read.
    const std::uint8_t* at(std::int64_t offset) {
        if (offset < 0 || m_size - offset < kPointRecordSize) return nullptr;
        if (offset < m_start || offset + kPointRecordSize > m_start + static_cast<std::int64_t>(m_bytes.size())) {
            const std::int64_t length = std::min<std::int64_t>(kWindow, m_size - offset);
            m_bytes.resize(static_cast<std::size_t>(length));
            if (!readAt(m_file, offset, m_bytes.data(), m_bytes.size())) {
                m_bytes.clear();
                m_failed = true;
                return nullptr;
            }
            m_start = offset;
        }
        return m_bytes.data() + (offset - m_start);
    }
    bool failed() const { return m_failed; }

    // The bytes from the offset to the end of the file, fewer than a record.
    std::vector<std::uint8_t> tail(std::int64_t offset) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::clamp<std::int64_t>(m_size - offset, 0, kPointRecordSize)));
        if (!bytes.empty() && !readAt(m_file, offset, bytes.data(), bytes.size())) {
            m_failed = true;
            bytes.clear();
        }
        return bytes;
    }

    // Where the run of zero bytes that ends the file begins (the file's size when
    // its last byte is no zero), looking no further back than `from`.
    std::int64_t zerosAtEndFrom(std::int64_t from) {
        std::uint8_t part[4096];
        std::int64_t end = m_size;
        while (end > from) {
            const std::int64_t length = std::min<std::int64_t>(end - from, sizeof part);
            if (!readAt(m_file, end - length, part, static_cast<std::size_t>(length))) {
                m_failed = true;
                return m_size;
            }
            for (std::int64_t i = length; i > 0; --i)
                if (part[i - 1] != 0) return end - length + i;
            end -= length;
        }
        return from;
    }

private:
    static constexpr std::int64_t kWindow = 1 << 20;
    std::FILE* m_file;
    std::int64_t m_size;
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_start = 0;
    bool m_failed = false;
};

// Finds where whole point records lie in a "points.dat" that may be damaged.
// Records have a fixed size, so after a damaged record the next one begins one
// record further on: that record alone is dropped. Only when no record on that
// grid is sound for a while (bytes were lost or put in, as an append cut short
// by an earlier program leaves) does the scan look for records at another
// offset, and it takes one only where sound records with rising ids follow each
// other, which the windows across real records do not give. The bytes it skips
// to get there may belong to the record kept last before them: bytes put into a
// record or taken out of it shift its end, key bytes included, past what the
// grid reads as that record, which may still look sound. That record is dropped
// as damaged too (also when the bytes only lay between two records: nothing
// tells the two apart).
//
// The end of the file is judged as its middle is. Where fewer bytes than a
// record follow the record kept last, that record may be the start of a record
// cut short with the start of the next one behind it: when a newer sound record
// starts in its bytes, it gives way to that one. Zeros at the end of the file
// are where data never reached the disk (a power cut leaves them): a record
// whose key bytes lie in them cannot be shown whole, its position being read
// through its key, and is dropped. (A real record ends in three zero key bytes
// once in 16 million; one whose last key byte or two are zeros cannot be told
// from a real one and stays.)
class PointRecordScan {
public:
    PointRecordScan(PointRecordReader& reader, std::int64_t size, std::int32_t nextAvail)
        : m_reader(reader), m_size(size), m_nextAvail(nextAvail) {}

    // The offsets of the whole sound records, in file order; damaged() tells
    // whether anything was left out.
    std::vector<std::int64_t> run() {
        std::int64_t position = kFileHeaderSize;
        m_zerosFrom = m_reader.zerosAtEndFrom(position);
        // Where the damage the scan is in began on the grid (-1: in none).
        std::int64_t damageStart = -1;
        while (position < m_size && !m_reader.failed()) {
            if (m_size - position < kPointRecordSize) {
                m_damaged = true; // a record cut short at the end
                const bool lastKeptBefore = !m_kept.empty() && m_kept.back().offset + kPointRecordSize == position;
                if (const std::optional<Run> run = lastKeptBefore ? shiftedRun(m_kept.back().offset) : std::nullopt) {
                    m_kept.pop_back();
                    takeRecordBefore(*run);
                    position = run->start;
                    damageStart = -1;
                    continue;
                }
                // Bytes put into the last record, or taken out before it, leave
                // bytes after it that begin no record: the record the grid reads
                // there is made up, and goes with the damage.
                if (lastKeptBefore && !beginsARecord(position)) m_kept.pop_back();
                break;
            }
            std::int32_t id = -1;
            if (soundAt(position, id)) {
                keep(position, id);
                position += kPointRecordSize;
                damageStart = -1;
                continue;
            }
            m_damaged = true;
            if (damageStart < 0) damageStart = position;
            const std::int64_t next = position + kPointRecordSize;
            if (gridHolds(next)) {
                position = next;
            } else if (const std::optional<Run> run = shiftedRun(position)) {
                if (!m_kept.empty() && m_kept.back().offset + kPointRecordSize == damageStart) m_kept.pop_back();
                takeRecordBefore(*run);
                position = run->start;
                damageStart = -1;
            } else {
                position = next;
            }
        }
        // Damage that runs to the end of the file, other than the zeros of data
        // that never reached the disk, takes the record kept just before it
        // with it, as damage in the middle does.
        if (damageStart >= 0 && damageStart + kKeyBytesAt < m_zerosFrom && !m_kept.empty() &&
            m_kept.back().offset + kPointRecordSize == damageStart)
            m_kept.pop_back();
        std::vector<std::int64_t> offsets;
        for (const Kept& k : m_kept) offsets.push_back(k.offset);
        return offsets;
    }
    bool damaged() const { return m_damaged; }

private:
    // Records looked at ahead before the grid is given up, and the length of the
    // run of sound records that vouches for records at another offset.
    static constexpr int kLookAhead = 4;
    // A point record ends with its three key bytes.
    static constexpr std::int64_t kKeyBytesAt = kPointRecordSize - 3;

    struct Kept {
        std::int64_t offset;
        std::int32_t id;
        // The highest id of this record and those kept before it: a damaged file
        // asks for it at every damaged record, which must not rescan the kept ones.
        std::int32_t highestId;
    };
    struct Run {
        std::int64_t start;
        std::int32_t firstId; // its first live id
    };

    void keep(std::int64_t offset, std::int32_t id) {
        m_kept.push_back({offset, id, std::max(id, lastKeptId(m_kept.size()))});
    }

    // The highest id among the first `count` records kept (-1 for none).
    std::int32_t lastKeptId(std::size_t count) const { return count == 0 ? -1 : m_kept[count - 1].highestId; }

    bool soundAt(std::int64_t offset, std::int32_t& id) {
        if (offset + kKeyBytesAt >= m_zerosFrom) return false;
        const std::uint8_t* bytes = m_reader.at(offset);
        if (!bytes) return false;
        const FastPoint point(bytes, static_cast<std::size_t>(kPointRecordSize));
        id = point.getId();
        return point.isValid(m_nextAvail);
    }

    // Whether the bytes from the offset to the end, fewer than a record, can be
    // the start of a record the store appended after those kept, cut short:
    // zeros (its data never reached the disk), or a new id (above every id kept,
    // at most the next one handed out) and, as far as they go, a sound height
    // and time stamp. With fewer than four bytes the id's low bytes are matched.
    bool beginsARecord(std::int64_t offset) {
        if (offset >= m_zerosFrom) return true;
        const std::vector<std::uint8_t> bytes = m_reader.tail(offset);
        if (bytes.empty()) return false;
        const std::int64_t lowest = static_cast<std::int64_t>(lastKeptId(m_kept.size())) + 1;
        const std::int64_t highest = m_nextAvail;
        const std::size_t idBytes = std::min<std::size_t>(bytes.size(), 4);
        std::int64_t low = 0;
        for (std::size_t i = idBytes; i > 0; --i) low = (low << 8) | bytes[i - 1];
        const std::int64_t modulus = std::int64_t{1} << (8 * idBytes);
        const std::int64_t id = idBytes == 4 ? record::getInt32(bytes.data())
                                             : lowest + ((low - lowest) % modulus + modulus) % modulus;
        if (id < lowest || id > highest) return false;
        if (bytes.size() >= 28) {
            const double height = record::getDouble(bytes.data() + 20);
            if (!isValidNumber(height) || (height != 0.0 && std::fabs(height) < 1e-100)) return false;
        }
        if (bytes.size() >= 38) {
            const std::uint8_t* time = bytes.data() + 28;
            if (time[4] > 23 || time[5] > 59 || time[6] > 59 || time[7] < 1 || time[7] > 31 || time[8] > 12) return false;
        }
        return true;
    }

    bool gridHolds(std::int64_t from) {
        for (int k = 0; k < kLookAhead; ++k) {
            const std::int64_t offset = from + k * kPointRecordSize;
            if (m_size - offset < kPointRecordSize) return false;
            std::int32_t id = -1;
            if (soundAt(offset, id)) return true;
        }
        return false;
    }

    // The first offset after the damaged record at `from` (and before the next
    // record of the grid) where sound records with ids rising above those kept
    // follow each other: kLookAhead of them, or fewer that reach the end of the
    // whole records.
    std::optional<Run> shiftedRun(std::int64_t from) {
        const std::int32_t lastId = lastKeptId(m_kept.size());
        for (std::int64_t start = from + 1; start < from + kPointRecordSize; ++start) {
            std::int32_t previous = lastId;
            std::int32_t firstId = -1;
            int sound = 0;
            std::int64_t offset = start;
            for (; sound < kLookAhead && m_size - offset >= kPointRecordSize; ++sound, offset += kPointRecordSize) {
                std::int32_t id = -1;
                if (!soundAt(offset, id)) break;
                if (id == -1) continue;
                if (id <= previous) break;
                if (firstId == -1) firstId = id;
                previous = id;
            }
            const bool ranOut = m_size - offset < kPointRecordSize;
            if (firstId != -1 && (sound == kLookAhead || ranOut)) return Run{start, firstId};
        }
        return std::nullopt;
    }

    // The record just before a shifted run is whole too, and may overlap the last
    // record kept: that one then was the start of a record cut short with the
    // start of this one behind it, and gives way when the ids say so.
    void takeRecordBefore(const Run& run) {
        const std::int64_t before = run.start - kPointRecordSize;
        std::int32_t id = -1;
        if (before < kFileHeaderSize || !soundAt(before, id) || id == -1 || id >= run.firstId) return;
        const bool overlaps = !m_kept.empty() && m_kept.back().offset + kPointRecordSize > before;
        const std::size_t earlier = overlaps ? m_kept.size() - 1 : m_kept.size();
        if (earlier > 0 && m_kept[earlier - 1].offset + kPointRecordSize > before) return;
        if (id <= lastKeptId(earlier) || (overlaps && id <= m_kept.back().id)) return;
        if (overlaps) m_kept.pop_back();
        keep(before, id);
    }

    PointRecordReader& m_reader;
    std::int64_t m_size;
    std::int32_t m_nextAvail;
    std::int64_t m_zerosFrom = 0;
    std::vector<Kept> m_kept;
    bool m_damaged = false;
};

} // namespace

bool FastPlotDB::cleanNotesFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    return cleanFile(DataKind::Notes, mapName, getNotesFilePath(mapName), errorText, force, transform);
}

bool FastPlotDB::cleanLinesFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    // An unknown "lines.dat" is set aside before the tracks end, so that they and
    // the later lines of the map have a file to go to.
    const char* const function = "FastPlotDB::cleanLinesFile";
    const std::string path = getLinesFilePath(mapName);
    FastPlotFileHeader header;
    const FileCheck check = setAsideIfUnknown(DataKind::Lines, mapName, path, errorText, header);
    if (check == FileCheck::SetAside) {
        // The new counter starts above the ids of the tracks still to come in.
        for (std::int32_t id : getFastLines(mapName)) header.nextAvail = std::max(header.nextAvail, id);
        FilePtr file = openFile(path, "r+b");
        if (!file || !writeFileHeader(file.get(), header) || !finishWriting(file))
            storeLog(function, "error, could not write header to: " + path);
    } else if (check == FileCheck::Known && (force || header.needsCleaning() != 0)) {
        // The copy reads the records one after the other: a damaged point count
        // would end it there.
        salvageLinesFileTail(function, path);
    }
    endAllTracking(mapName);
    const bool cleaned = cleanFile(DataKind::Lines, mapName, path, errorText, force, transform);
    return cleaned && check == FileCheck::Known;
}

bool FastPlotDB::cleanPointsFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    return cleanFile(DataKind::Points, mapName, getPointsFilePath(mapName), errorText, force, transform);
}

bool FastPlotDB::cleanMap(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    const char* const function = "FastPlotDB::cleanMap";
    storeLog(function, "cleaning started, mapName = " + mapName);
    bool ok = true;
    if (!cleanNotesFile(mapName, errorText, force, transform)) {
        storeLog(function, "error, could not clean the notes file for map: " + mapName);
        ok = false;
    }
    if (!cleanLinesFile(mapName, errorText, force, transform)) {
        storeLog(function, "error, could not clean the lines file for map: " + mapName);
        ok = false;
    }
    if (!cleanPointsFile(mapName, errorText, force, transform)) {
        storeLog(function, "error, could not clean the points file for map: " + mapName);
        ok = false;
    }
    if (!fileExists(getDescriptionFilePath(mapName))) setMapDescription(mapName, "");
    storeLog(function, "cleaning done, mapName = " + mapName);
    return ok;
}

bool FastPlotDB::repairPointsFile(const std::string& mapName) {
    const char* const function = "FastPlotDB::repairPointsFile";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    FilePtr source = openStoreFile(function, path, "rb", "error, could not open file: ");
    if (!source) return false;
    const std::int64_t size = fileLength(source.get());
    FastPlotFileHeader header;
    if (!readFileHeader(source.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        return false;
    }
    PointRecordReader reader(source.get(), size);
    PointRecordScan scan(reader, size, header.nextAvail);
    const std::vector<std::int64_t> kept = scan.run();
    if (reader.failed()) {
        storeLog(function, "error, could not read the records of: " + path);
        return false;
    }
    auto temp = makeTempBeside(path);
    if (!temp) {
        storeLog(function, "error, could not open file: " + folderOf(path) + "~clean.tmp");
        return false;
    }
    FastPlotFileHeader cleaned = header;
    cleaned.setNeedsCleaning(0);
    // The records kept are copied as they are stored.
    bool ok = writeFileHeader(temp->stream(), cleaned) && seekToEnd(temp->stream());
    for (std::size_t i = 0; ok && i < kept.size(); ++i) {
        const std::uint8_t* bytes = reader.at(kept[i]);
        ok = bytes && writeBytes(temp->stream(), bytes, static_cast<std::size_t>(kPointRecordSize));
    }
    source.reset();
    std::string error;
    if (!ok || !temp->commitTo(toNativePath(path), &error)) {
        storeLog(function, "error, could not replace the file: " + path + " " + error);
        return false;
    }
    if (scan.damaged())
        storeLog(function, "damaged records were dropped from: " + path + ", records kept: " + std::to_string(kept.size()));
    return scan.damaged();
}

bool FastPlotDB::cleanAndRepairMap(const std::string& mapName, std::string& errorText, const DatumTransform* transform) {
    // The repair goes first: a cleaning reads the records one after the other and
    // would write the parts of whole records behind damage as records of their own.
    const bool repaired = repairPointsFile(mapName);
    const bool cleaned = cleanMap(mapName, errorText, true, transform);
    return cleaned || repaired;
}

bool FastPlotDB::cleanAllMaps(CProgressWnd* progress, std::string& errorText) {
    ZelvoTimer stopwatch;
    // The progress window has no title setter of its own.
    if (progress && progress->hasWindow()) progress->window()->setWindowTitle(QStringLiteral("Renser kort"));
    const std::vector<std::string> names = getMapNames(-1);
    const int count = static_cast<int>(names.size());
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        if (progress && stopwatch.elapsedSeconds() > 0.3) {
            progress->setText("Renser kort %d af ialt %d\n%s", i + 1, count, name.c_str());
            progress->setPos(100 * i / count);
            progress->peekAndPump();
            stopwatch.restart();
        }
        if (!cleanMap(name, errorText, false, nullptr)) ok = false;
    }
    return ok;
}

namespace {

// True when line records, each with its marker and at least one point, follow
// each other from the offset to the very end of the bytes.
bool wholeRecordsToEnd(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    auto position = static_cast<std::int64_t>(from);
    while (position < size) {
        if (size - position < kLineHeadSize) return false;
        const std::uint8_t* head = bytes.data() + position;
        if (record::getUInt32(head) != FastLineHeader::kMarker) return false;
        const std::int32_t count = record::getInt32(head + kLineHeaderSize);
        if (count < 1 || kLineHeadSize + std::int64_t{count} * kLinePointSize > size - position) return false;
        position += kLineHeadSize + std::int64_t{count} * kLinePointSize;
    }
    return true;
}

// The whole records behind a line record whose point count runs past the end of
// the file (the tail starts with that record): the offset in the tail where
// records that run exactly to its end begin, or 0 when there are none.
std::size_t laterWholeRecords(const std::vector<std::uint8_t>& tail) {
    std::uint8_t marker[4];
    record::putUInt32(marker, FastLineHeader::kMarker);
    if (tail.size() <= static_cast<std::size_t>(kLineHeadSize)) return 0;
    auto at = tail.begin() + kLineHeadSize;
    while ((at = std::search(at, tail.end(), marker, marker + 4)) != tail.end()) {
        const auto offset = static_cast<std::size_t>(at - tail.begin());
        if (wholeRecordsToEnd(tail, offset)) return offset;
        ++at;
    }
    return 0;
}

// Copies the first bytes of one file into another.
bool copyHead(std::FILE* from, std::int64_t length, std::FILE* to) {
    std::vector<std::uint8_t> buffer(1 << 16);
    for (std::int64_t done = 0; done < length;) {
        const auto part = static_cast<std::size_t>(std::min<std::int64_t>(length - done, std::int64_t(buffer.size())));
        if (!readAt(from, done, buffer.data(), part) || !writeBytes(to, buffer.data(), part)) return false;
        done += static_cast<std::int64_t>(part);
    }
    return true;
}

// The old copies of lines an update cut short left live beside the new ones are
// marked deleted: the newer copy stays. The file is synced when this or the
// caller (`written`) changed it; a sound file is only closed, so that a start
// does not sync every map's lines for nothing.
bool markOlderCopiesDeleted(const char* function, FilePtr& file, const LineFileIndex& index, bool written) {
    std::map<std::int32_t, std::int64_t> live;
    bool marked = false;
    bool ok = true;
    for (const LineFileIndex::Record& r : index.records()) {
        if (r.id == -1) continue;
        const auto [at, inserted] = live.emplace(r.id, r.offset);
        if (inserted) continue;
        std::uint8_t deleted[4];
        record::putInt32(deleted, -1);
        ok = writeAt(file.get(), at->second + 4, deleted, sizeof deleted) && ok;
        storeLog(function, "an older copy of a line was marked deleted, lineId: " + std::to_string(r.id));
        at->second = r.offset;
        marked = true;
    }
    if (marked) ok = setNeedsCleaningFlag(file.get(), 1) && ok;
    if (marked || written) return finishWriting(file) && ok;
    file.reset();
    return ok;
}

} // namespace

bool isKnownDataFile(const std::string& path) {
    FilePtr file = openFile(path, "rb");
    FastPlotFileHeader header;
    return file && readFileHeader(file.get(), header) && static_cast<std::uint32_t>(header.version) <= 1u;
}

bool salvageLinesFileTail(const char* function, const std::string& path) {
    FilePtr file = openFile(path, "r+b");
    if (!file) return false;
    FastPlotFileHeader header;
    if (!readFileHeader(file.get(), header)) return false;
    // The layout of a newer program's file is not known here.
    if (static_cast<std::uint32_t>(header.version) > 1u) return true;
    LineFileIndex index;
    if (!index.build(file.get(), kFileHeaderSize)) return false;
    const std::int64_t length = fileLength(file.get());
    const std::int64_t wholeEnd = index.wholeEnd();
    // A cut made in place has to reach the disk; a file written anew beside the
    // old one was synced by its commit already.
    bool truncated = false;
    if (length > wholeEnd) {
        std::vector<std::uint8_t> tail(static_cast<std::size_t>(length - wholeEnd));
        if (!readAt(file.get(), wholeEnd, tail.data(), tail.size())) return false;
        // A whole line head or more may be a line whose count alone is damaged:
        // those bytes are kept as they are.
        if (tail.size() >= static_cast<std::size_t>(kLineHeadSize)) {
            const std::string keep = makeUniqueFilePath(path + ".cut");
            if (!zelvo::platform::replaceFileAtomically(
                    toNativePath(keep), std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()))) {
                storeLog(function, "error, could not keep the damaged end of the lines file in: " + keep);
                return false;
            }
            storeLog(function, "the damaged end of the lines file is kept in: " + keep);
        }
        // Whole records behind a damaged point count stay in the file. The
        // damaged record stays too when its points fill the room up to them
        // exactly: then only its count was wrong.
        std::vector<std::uint8_t> kept;
        if (const std::size_t later = laterWholeRecords(tail)) {
            const std::size_t points = later - static_cast<std::size_t>(kLineHeadSize);
            const bool ownPoints = record::getUInt32(tail.data()) == FastLineHeader::kMarker &&
                                   points % static_cast<std::size_t>(kLinePointSize) == 0;
            if (ownPoints) {
                record::putInt32(tail.data() + kLineHeaderSize,
                                 static_cast<std::int32_t>(points / static_cast<std::size_t>(kLinePointSize)));
                storeLog(function, "the point count of a line was set to the points it holds, lineId: " +
                                       std::to_string(record::getInt32(tail.data() + 4)));
            }
            kept.assign(tail.begin() + static_cast<std::ptrdiff_t>(ownPoints ? 0 : later), tail.end());
        }
        if (kept.empty()) {
            if (!truncateFile(file.get(), wholeEnd)) return false;
            truncated = true;
        } else {
            // Records move: the file is written anew beside the old one.
            std::unique_ptr<zelvo::platform::TempFile> temp = makeTempBeside(path);
            std::string error;
            if (!temp || !copyHead(file.get(), wholeEnd, temp->stream()) ||
                !writeBytes(temp->stream(), kept.data(), kept.size())) {
                storeLog(function, "error, could not cut the end of: " + path);
                return false;
            }
            file.reset();
            if (!temp->commitTo(toNativePath(path), &error)) {
                storeLog(function, "error, could not replace the file: " + path + " " + error);
                return false;
            }
            file = openFile(path, "r+b");
        }
        if (kept.size() < tail.size())
            storeLog(function, "a line record cut short was removed from the end of: " + path + ", bytes: " +
                                   std::to_string(tail.size() - kept.size()));
        if (!file || !index.build(file.get(), kFileHeaderSize)) return false;
    }
    return markOlderCopiesDeleted(function, file, index, truncated);
}

bool FastPlotDB::cutPartialRecords(const std::string& mapName) {
    const char* const function = "FastPlotDB::cutPartialRecords";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    bool ok = true;
    const std::pair<std::string, std::int64_t> fixed[] = {
        {getPointsFilePath(mapName), kPointRecordSize},
        {getNotesFilePath(mapName), kNoteRecordSize},
        {getRasterFilePath(mapName), kBitmapRecordSize},
    };
    for (const auto& [path, size] : fixed) {
        if (!isKnownDataFile(path)) continue;
        const std::int64_t cut = cutPartialRecord(toNativePath(path).string(), size);
        if (cut < 0) {
            storeLog(function, "error, could not cut the end of: " + path);
            ok = false;
        } else if (cut > 0) {
            storeLog(function, "a record cut short was removed from the end of: " + path + ", bytes: " + std::to_string(cut));
        }
    }
    const std::string lines = getLinesFilePath(mapName);
    if (isKnownDataFile(lines) && !salvageLinesFileTail(function, lines)) {
        storeLog(function, "error, could not cut the end of: " + lines);
        ok = false;
    }
    s.lineIndexes.erase(lines);
    return ok;
}

bool FastPlotDB::disableFile(const std::string& path) {
    const std::string newPath = makeUniqueFilePath(path);
    logSetAside(path, newPath);
    return std::rename(toNativePath(path).c_str(), toNativePath(newPath).c_str()) == 0;
}
