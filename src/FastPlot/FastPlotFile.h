#pragma once
// The common pieces of the user-map files: record sizes, the 12-byte header of
// the four data files, the small open-file helpers every store operation uses,
// and the little-endian packing of the fixed records.
//
// All files are little-endian and packed. Every function works on an open
// std::FILE and reports a short read or write by its result; writes only count
// as done once they reached the file (see finishWriting).
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the user-map records are packed little-endian");

inline constexpr std::int64_t kFileHeaderSize = 12;
inline constexpr std::int64_t kPointPositionPartSize = 40;
inline constexpr std::int64_t kPointAttributePartSize = 89;
inline constexpr std::int64_t kPointRecordSize = kPointPositionPartSize + kPointAttributePartSize; // 129
inline constexpr std::int64_t kLineHeaderSize = 80;
inline constexpr std::int64_t kLineHeadSize = kLineHeaderSize + 4; // header and point count
inline constexpr std::int64_t kLinePointSize = 56;
inline constexpr std::int64_t kNoteRecordSize = 260;
inline constexpr std::int64_t kNoteTextSize = 256;
inline constexpr std::int64_t kBitmapRecordSize = 541;
inline constexpr std::int64_t kPositionImageSize = 120;
inline constexpr std::int64_t kTimeStampImageSize = 12;
inline constexpr std::int64_t kColorImageSize = 8;

// The header of "points.dat", "lines.dat", "notes.dat" and "raster.dat".
struct FastPlotFileHeader {
    std::int32_t version = 1;
    // points.dat: the next id to hand out; the other files: the last id handed out.
    std::int32_t nextAvail = 0;
    // Only the low byte is the flag; the other three bytes are kept as read.
    std::array<std::uint8_t, 4> needsCleaningWord{};

    std::uint8_t needsCleaning() const { return needsCleaningWord[0]; }
    void setNeedsCleaning(std::uint8_t value) { needsCleaningWord[0] = value; }

    void encode(std::uint8_t* out) const;
    void decode(const std::uint8_t* in);
};

// Closes with fclose; the result of a close that matters is taken by finishWriting.
// It holds the stream's buffer where openFile gave it one, freed only after
// the stream is closed.
struct FileCloser {
    std::unique_ptr<char[]> buffer;
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen with a larger buffer, since the store scans whole files record by record.
FilePtr openFile(const std::string& path, const char* mode);
// Flushes, syncs the file's data to the disk and closes; false when any buffered
// byte could not be written or synced. A write counts as done only once it is on
// the disk: a power cut after the store said it saved an edit must not take it.
// Inside a SyncBatch the sync waits for the batch's end.
bool finishWriting(FilePtr& file);

// While it lives, the store writes made on this thread reach the file system at
// once but the disk only at the batch's end, one sync per file: an import or an
// area copy of thousands of records pays a few syncs, not one per record. The
// operation that opened the batch has saved nothing until the batch is finished.
// An inner batch hands its files to the outer one.
class SyncBatch {
public:
    SyncBatch();
    // Finishes the batch when finish() was not called.
    ~SyncBatch();
    SyncBatch(const SyncBatch&) = delete;
    SyncBatch& operator=(const SyncBatch&) = delete;

    // Syncs every file written in the batch (or hands them to the outer batch);
    // false when one of them could not be synced.
    bool finish();
    // Takes the file at the path out of the batch unsynced, for its sync to be
    // made elsewhere; false when the batch holds no such file.
    bool take(const std::string& path);

private:
    friend bool finishWriting(FilePtr& file);
    // Keeps the open file until the batch's end; false when that cannot be done
    // and it could not be synced at once either.
    bool defer(int fd);

    struct Pending {
        unsigned long long device;
        unsigned long long inode;
        int fd;
    };
    std::vector<Pending> pending;
    SyncBatch* outer;
    bool finished = false;
    bool failed = false;
};

bool readBytes(std::FILE* file, void* data, std::size_t size);
// Reads up to size bytes; the count that arrived (a record cut short by the end).
std::size_t readAvailable(std::FILE* file, void* data, std::size_t size);
bool writeBytes(std::FILE* file, const void* data, std::size_t size);

std::int64_t filePosition(std::FILE* file);
bool seekTo(std::FILE* file, std::int64_t offset);
bool seekBy(std::FILE* file, std::int64_t delta);
bool seekToEnd(std::FILE* file);
// The size of the open file (-1 when it cannot be taken). Pending writes must have
// been flushed by a seek or a close, as every caller does before reading again.
std::int64_t fileLength(std::FILE* file);
// The bytes from the read position to the end of the file (0 when unknown).
std::int64_t bytesRemaining(std::FILE* file);

// False when the end-of-file or error flag is set, else whether the read position
// lies before the end of the file.
bool isBeforeEndOfFile(std::FILE* file);

// Reads or writes all bytes at an offset of the open file, past its stream
// buffer: the stream must hold no unwritten bytes, and its buffered input is
// dropped so that later reads through it see the new bytes. A record written
// with one call is never torn by the end of the process.
bool readAt(std::FILE* file, std::int64_t offset, void* data, std::size_t size);
bool writeAt(std::FILE* file, std::int64_t offset, const void* data, std::size_t size);
// Cuts the open file to the length; false when it could not be cut.
bool truncateFile(std::FILE* file, std::int64_t length);
// Appends one or more whole records so that they reach the file whole or not at
// all: bytes after end (what an interrupted append left) are cut off first, the
// records are written at end, and when they cannot all be written the file is cut
// back to end.
bool appendWhole(std::FILE* file, std::int64_t end, const void* data, std::size_t size);
// The end of the last whole record of a data file of fixed-size records.
std::int64_t wholeRecordsEnd(std::int64_t fileLength, std::int64_t recordSize);
// Cuts a data file of fixed-size records back to its last whole record (the tail
// an interrupted append left); the bytes cut off, -1 when it could not be done.
std::int64_t cutPartialRecord(const std::string& path, std::int64_t recordSize);

// The 12 header bytes at the current position.
bool readFileHeader(std::FILE* file, FastPlotFileHeader& header);
// Seeks to 0 and writes the 12 header bytes.
bool writeFileHeader(std::FILE* file, const FastPlotFileHeader& header);
// Seeks to 0, reads the header, sets its flag byte and writes it back.
bool setNeedsCleaningFlag(std::FILE* file, std::uint8_t value);

// Walks the fixed or variable records of an open file: next() gives true while
// the flags are clear and the read position lies before the length measured when
// the walk began (the walks never grow the file they scan).
class RecordWalk {
public:
    explicit RecordWalk(std::FILE* file);
    bool next();
    std::int64_t length() const { return m_length; }

private:
    std::FILE* m_file;
    std::int64_t m_length;
};

// Little-endian packing into and out of record buffers.
namespace record {
inline void putInt32(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, 4); }
inline void putUInt32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline void putDouble(std::uint8_t* p, double v) { std::memcpy(p, &v, 8); }
inline std::int32_t getInt32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint32_t getUInt32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline double getDouble(const std::uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
// A text into a fixed field of size bytes: at most size - 1 bytes (cut at a UTF-8
// character boundary), zero-padded.
void putText(std::uint8_t* p, std::size_t size, const std::string& text);
// A text field up to its first zero byte (or the whole field), its bytes as stored.
std::string getText(const std::uint8_t* p, std::size_t size);
// The same as a text: a field that is not valid UTF-8 was written in Windows-1252
// by an earlier program and is converted.
std::string getStoredText(const std::uint8_t* p, std::size_t size);
// The longest prefix of at most maxBytes bytes that does not split a UTF-8 character.
std::string cutText(const std::string& text, std::size_t maxBytes);
} // namespace record
