#pragma once
// File access shared by the depth database and its exchange files: an owned
// descriptor, reading records by offset, the sequential record scan and the
// progress of long scans. Depth files are an int32 version followed by records
// back to back; offsets are int32 byte positions.
#include "DepthDB/DepthRecord.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/ZelvoTimer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DepthDBProgress;

namespace depthfile {

// An open file descriptor, closed with the object. Depth files are regular
// files: anything else at the path (a named pipe, a device) is not opened.
class FileHandle {
public:
    FileHandle() = default;
    // flags: O_RDONLY or O_RDWR; the file must exist.
    FileHandle(const std::string& path, int flags);
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return fd >= 0; }
    int get() const { return fd; }
    // Why the file is not open (Read when it is).
    FileReadStatus openStatus() const { return status; }
    // The file's size; -1 when it cannot be read.
    long long size() const;
    // Reads the int32 version at the start; false on a short read.
    bool readVersion(std::int32_t& version) const;
    // Writes all bytes at the position; the count actually written.
    std::size_t writeAt(const unsigned char* bytes, std::size_t count, long long position) const;
    // Closes; false when the close reported an error.
    bool close();

private:
    int fd = -1;
    FileReadStatus status = FileReadStatus::Missing;
};

// Where the next record is appended: the end of the last whole record. A partial
// record left by an interrupted append lies beyond it and is overwritten.
long long appendPosition(long long fileSize, int version);

// True when the offset addresses a whole record of a file of that size.
bool isRecordOffset(long long offset, long long fileSize, int version);

// Reads records by offset through a small window that widens while the reads run
// forwards through the file.
class RecordReader {
public:
    RecordReader(const FileHandle& file, int version, long long fileSize);
    // False when the offset does not address a whole record or the read failed.
    bool read(std::int32_t offset, DepthRecord& record);
    // Forgets the window (after a write into the file).
    void invalidate() { windowStart = windowEnd = 0; }

private:
    const FileHandle& file;
    int version;
    std::size_t recordSize;
    long long fileSize;
    std::vector<unsigned char> window;
    long long windowStart = 0;
    long long windowEnd = 0;
    std::size_t windowSize;
    // What a record read holds before its bytes are decoded (type 0 for version 1);
    // one blank serves all, since the scramble bytes a new record draws are read over.
    const DepthRecord blank;
};

// Reads the records of a file one after the other, from the first after the
// version to the last whole record within the size taken at the start (records
// appended meanwhile are not visited). A partial record at the end is left out.
class RecordScanner {
public:
    RecordScanner(const FileHandle& file, int version, long long fileSize);
    // The next record (a new record: a version-1 record has type 0) and its
    // offset; false at the end or when the file could not be read.
    bool next(std::int32_t& offset, DepthRecord& record);
    // The file position after the last record handed out.
    long long position() const { return nextOffset; }
    // Bytes of a partial record after the last whole one.
    long long trailingBytes() const;
    bool failed() const { return readError; }

private:
    bool fill();

    const FileHandle& file;
    int version;
    std::size_t recordSize;
    long long fileSize;
    long long end;
    long long nextOffset = 4;
    std::vector<unsigned char> buffer;
    long long bufferStart = 0;
    long long bufferEnd = 0;
    bool readError = false;
    const DepthRecord blank;
};

// The progress window of a long scan: made by the registered factory (none
// without one), pumped once at the start, then updated at most every 0.25 s.
class ScanProgress {
public:
    ScanProgress(const std::string& title, long long fileSize);
    ~ScanProgress();
    void update(long long filePosition);
    void finish();

private:
    std::unique_ptr<DepthDBProgress> window;
    ZelvoTimer timer;
    double scale;
};

// A progress window from the factory registered with DepthDB, or none.
std::unique_ptr<DepthDBProgress> makeProgressWindow(const std::string& title);

// The depth file's path as the settings give it now ("depths.dat" in the depth
// folder); false when no depth folder can be determined.
bool currentDepthFileName(std::string& path);

// The text of a language key.
std::string languageText(const std::string& key);

// True for a position the index can hold: finite, |latitude| <= 90, |longitude| <= 180.
bool isIndexablePosition(double latitude, double longitude);

} // namespace depthfile
