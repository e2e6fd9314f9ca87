/*
 * Gives positioned access to depth files and walks their records by two routes. RecordReader
 * serves single offsets from a window kept between calls, while RecordScanner runs from byte 4
 * towards the last whole record through a large buffer. Both borrow a FileHandle that has to
 * outlive them, and both judge offsets by the file size passed in at construction, so records
 * appended later stay out of reach. appendPosition and isRecordOffset hold the arithmetic that
 * keeps a partial last record from being decoded.
 */
#include "DepthDB/DepthFile.h"

#include "DepthDB/DepthDB.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

namespace depthfile {

FileHandle::FileHandle(const std::string& path, int flags) {
    if (path.empty()) return;
    FileDescriptor opened;
    std::uintmax_t size = 0;
    status = openRegularDescriptor(toNativePath(path), flags, opened, size);
    fd = opened.release();
}

FileHandle::~FileHandle() { close(); }

// The source gives up its descriptor, since two owners would close the same number twice.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd(other.fd), status(other.status) { other.fd = -1; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd = other.fd;
        status = other.status;
        other.fd = -1;
    }
    return *this;
}

long long FileHandle::size() const {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool FileHandle::readVersion(std::int32_t& version) const {
    unsigned char bytes[4];
    if (fd < 0 || ::pread(fd, bytes, 4, 0) != 4) return false;
    std::memcpy(&version, bytes, 4);
    return true;
}

// pwrite may take only part of the bytes, so the loop goes on from what is done. After an error or
// a zero return the count falls short, and the caller has to compare it.
std::size_t FileHandle::writeAt(const unsigned char* bytes, std::size_t count, long long position) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(position + static_cast<long long>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool FileHandle::close() {
    if (fd < 0) return true;
    const int rc = ::close(fd);
    // The number is forgotten even when close failed, because the system may already have given it
    // to another file.
    fd = -1;
    return rc == 0;
}

long long appendPosition(long long fileSize, int version) {
    const long long recordSize = static_cast<long long>(DepthRecord::fileSize(version));
    if (fileSize < 4) return 4;
    // Integer division drops a partial record: 70 bytes in version 2 hold 66 / 28 = 2 whole
    // records, which gives 4 + 56 = 60.
    return 4 + (fileSize - 4) / recordSize * recordSize;
}

bool isRecordOffset(long long offset, long long fileSize, int version) {
    const long long recordSize = static_cast<long long>(DepthRecord::fileSize(version));
    return offset >= 4 && (offset - 4) % recordSize == 0 && offset + recordSize <= fileSize;
}

RecordReader::RecordReader(const FileHandle& f, int v, long long size)
    : file(f), version(v), recordSize(DepthRecord::fileSize(v)), fileSize(size), windowSize(4096) {}

bool RecordReader::read(std::int32_t offset, DepthRecord& record) {
    const long long at = offset;
    if (!isRecordOffset(at, fileSize, version)) return false;
    if (at < windowStart || at + static_cast<long long>(recordSize) > windowEnd) {
        // Reads running forwards through the file get a wider window; a jump
        // starts again with a small one.
        if (at >= windowEnd && at < windowEnd + static_cast<long long>(windowSize) && windowEnd > 0)
            windowSize = std::min<std::size_t>(windowSize * 2, 1u << 18);
        else
            windowSize = 4096;
        const std::size_t want = std::max(windowSize, recordSize);
        window.resize(want);
        ssize_t got;
        do {
            got = ::pread(file.get(), window.data(), want, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        // Near the end of the file fewer bytes than wanted are normal; only less than one record
        // is a failure. The buffer has been reused by then, so its old bounds must go too.
        if (got < static_cast<ssize_t>(recordSize)) {
            invalidate();
            return false;
        }
        windowStart = at;
        windowEnd = at + got;
    }
    // decode leaves the type alone in version 1, so a reused record would otherwise keep the type
    // of an earlier read.
    record = blank;
    record.decode(window.data() + (at - windowStart), version);
    return true;
}

RecordScanner::RecordScanner(const FileHandle& f, int v, long long size)
    : file(f), version(v), recordSize(DepthRecord::fileSize(v)), fileSize(size) {
    // Offsets are int32: records beyond that cannot be addressed.
    const long long addressable = std::min<long long>(size, static_cast<long long>(INT_MAX));
    // Rounding down to a whole record keeps every offset handed out within int32, so the cast in
    // next() loses nothing.
    end = appendPosition(addressable, v);
    buffer.resize(1u << 20);
}

bool RecordScanner::fill() {
    const long long want = std::min<long long>(static_cast<long long>(buffer.size()), end - nextOffset);
    long long got = 0;
    while (got < want) {
        const ssize_t n = ::pread(file.get(), buffer.data() + got, static_cast<std::size_t>(want - got),
                                  static_cast<off_t>(nextOffset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    // The buffer starts at the next record, so one cut off by the previous buffer end is read
    // again whole.
    bufferStart = nextOffset;
    bufferEnd = nextOffset + got;
    if (got < static_cast<long long>(recordSize)) {
        // next() asks only while a whole record should remain, so coming up short here means an
        // error or a shrunken file, not the normal end.
        readError = got < want;
        return false;
    }
    return true;
}

bool RecordScanner::next(std::int32_t& offset, DepthRecord& record) {
    if (nextOffset + static_cast<long long>(recordSize) > end) return false;
    if (nextOffset < bufferStart || nextOffset + static_cast<long long>(recordSize) > bufferEnd) {
        if (!fill()) return false;
    }
    offset = static_cast<std::int32_t>(nextOffset);
    record = blank;
    record.decode(buffer.data() + (nextOffset - bufferStart), version);
    nextOffset += static_cast<long long>(recordSize);
    return true;
}

long long RecordScanner::trailingBytes() const {
    // Up to 4 bytes there is no record area, and appendPosition would exceed a shorter file and
    // turn the result negative.
    return fileSize > 4 ? fileSize - appendPosition(fileSize, version) : 0;
}

ScanProgress::ScanProgress(const std::string& title, long long fileSize)
    : window(makeProgressWindow(title)), scale(100.0 / static_cast<double>(fileSize > 0 ? fileSize : 1)) {
    if (window) {
        window->setPos(0);
        window->peekAndPump();
    }
}

// Defined here because the header only forward-declares DepthDBProgress, and unique_ptr needs the
// complete type to delete it.
ScanProgress::~ScanProgress() = default;

void ScanProgress::update(long long filePosition) {
    if (!window || timer.elapsedSeconds() <= 0.25) return;
    window->setPos(static_cast<int>(static_cast<double>(filePosition) * scale));
    window->peekAndPump();
    timer.restart();
}

void ScanProgress::finish() {
    if (!window) return;
    // The last update may have been skipped by the time limit, so the end position is set
    // regardless of it.
    window->setPos(100);
    window->peekAndPump();
}

bool currentDepthFileName(std::string& path) {
    std::string folder;
    if (!getDepthPath(folder)) return false;
    path = folder + "depths.dat";
    return true;
}

std::string languageText(const std::string& key) {
    LanguageManager::getInstance();
    return LanguageManager::getStr(key);
}

bool isIndexablePosition(double latitude, double longitude) {
    // Wider than DepthRecord::isValid, which stops at 89.9: a latitude of 89.95 passes here but
    // not there.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

} // namespace depthfile
