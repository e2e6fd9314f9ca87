/*
 * Puts the stdio and POSIX calls under the user-map records: buffered streams, writes at fixed
 * offsets, repair of partly written tails, header access and text fields. A writer ends with
 * finishWriting, which syncs the file at once or hands its descriptor to the innermost SyncBatch
 * of the thread, found through a thread-local pointer. Plain reads and writes pass through the
 * stream buffer, while the positioned ones and truncation flush it first and then work on the
 * descriptor. Scans use RecordWalk, which only tests the position and leaves moving it to the code
 * that reads the records.
 */
#include "FastPlot/FastPlotFile.h"

#include "Utility/Windows1252.h"
#include "platform/TempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

void FastPlotFileHeader::encode(std::uint8_t* out) const {
    record::putInt32(out, version);
    record::putInt32(out + 4, nextAvail);
    // The word is copied as raw bytes, so the three bytes beside the flag survive a decode and
    // encode unchanged.
    std::memcpy(out + 8, needsCleaningWord.data(), 4);
}

void FastPlotFileHeader::decode(const std::uint8_t* in) {
    version = record::getInt32(in);
    nextAvail = record::getInt32(in + 4);
    std::memcpy(needsCleaningWord.data(), in + 8, 4);
}

FilePtr openFile(const std::string& path, const char* mode) {
    std::FILE* opened = std::fopen(path.c_str(), mode);
    if (!opened) return nullptr;
    // A buffer of the size asked for has to be given: without one the C library
    // may keep to the block size (4 KB) and read a map in thousands of calls.
    constexpr std::size_t kBufferSize = 64 * 1024;
    FileCloser closer{std::make_unique_for_overwrite<char[]>(kBufferSize)};
    // setvbuf has to come before any other operation on the stream. When it refuses the buffer,
    // the stream does not use the array, so it is freed here.
    if (std::setvbuf(opened, closer.buffer.get(), _IOFBF, kBufferSize) != 0) closer.buffer.reset();
    // Moving the closer moves only the pointer; the array keeps its address, which the stream
    // already holds.
    return FilePtr(opened, std::move(closer));
}

namespace {

// The innermost batch open on this thread: the syncs of its writes wait for its end.
thread_local SyncBatch* openBatch = nullptr;

} // namespace

// Every step feeds the result, but the close is made even after a failed flush or sync, so the
// descriptor is not leaked.
bool finishWriting(FilePtr& file) {
    if (!file) return false;
    const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    const int fd = fileno(file.get());
    // After a failed flush the sync is skipped. In a batch, defer duplicates the descriptor, so
    // the close below does not end the file's wait for its sync.
    const bool synced = flushed && (openBatch ? openBatch->defer(fd) : zelvo::platform::syncFileData(fd));
    // release() empties the pointer, so the deleter cannot close the stream a second time.
    const bool closed = std::fclose(file.release()) == 0;
    return flushed && synced && closed;
}

// Batches form a stack through outer, so they must be finished in the reverse order of their
// opening and on the thread that opened them.
SyncBatch::SyncBatch() : outer(openBatch) { openBatch = this; }

SyncBatch::~SyncBatch() { finish(); }

// Files are told apart by device and inode, not by path or descriptor: a file opened and written a
// hundred times in the batch takes one entry and one descriptor.
bool SyncBatch::defer(int fd) {
    struct stat status {};
    // Without an identity or a spare descriptor the file cannot wait, so it is synced at once and
    // that result is returned.
    if (fstat(fd, &status) != 0) return zelvo::platform::syncFileData(fd);
    for (const Pending& p : pending)
        if (p.device == status.st_dev && p.inode == status.st_ino) return true;
    // The file is closed by its writer; a second descriptor keeps it for the sync.
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) return zelvo::platform::syncFileData(fd);
    pending.push_back({status.st_dev, status.st_ino, kept});
    return true;
}

// A failed file does not stop the loop: the rest are still synced and their descriptors closed,
// and the failure is kept for the result.
bool SyncBatch::finish() {
    // A repeated call gives the first result again, which lets the destructor run after an
    // explicit finish().
    if (finished) return !failed;
    finished = true;
    openBatch = outer;
    for (const Pending& p : pending) {
        if (outer) {
            // The outer batch makes its own duplicate of the descriptor, or already holds the
            // file, so this one is closed in either case.
            if (!outer->defer(p.fd)) failed = true;
        } else if (!zelvo::platform::syncFileData(p.fd)) {
            failed = true;
        }
        ::close(p.fd);
    }
    pending.clear();
    return !failed;
}

// Looks in this batch only, not in the outer ones. The path must still lead to the file that was
// written, since the match is by device and inode.
bool SyncBatch::take(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    const auto taken = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) {
        return p.device == status.st_dev && p.inode == status.st_ino;
    });
    if (taken == pending.end()) return false;
    ::close(taken->fd);
    pending.erase(taken);
    return true;
}

// A size of zero succeeds without touching the stream, so data is not used then.
bool readBytes(std::FILE* file, void* data, std::size_t size) {
    return size == 0 || std::fread(data, 1, size, file) == size;
}

std::size_t readAvailable(std::FILE* file, void* data, std::size_t size) {
    return size == 0 ? 0 : std::fread(data, 1, size, file);
}

bool writeBytes(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

std::int64_t filePosition(std::FILE* file) { return static_cast<std::int64_t>(ftello(file)); }

bool seekTo(std::FILE* file, std::int64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

bool seekBy(std::FILE* file, std::int64_t delta) { return fseeko(file, static_cast<off_t>(delta), SEEK_CUR) == 0; }

bool seekToEnd(std::FILE* file) { return fseeko(file, 0, SEEK_END) == 0; }

std::int64_t fileLength(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
}

// A position past the end, which a seek can reach, counts as nothing left: length 100 and position
// 130 give 0, not -30.
std::int64_t bytesRemaining(std::FILE* file) {
    const std::int64_t length = fileLength(file);
    const std::int64_t position = filePosition(file);
    if (length < 0 || position < 0) return 0;
    return std::max<std::int64_t>(0, length - position);
}

// The length is taken anew on every call, so growth of the file is noticed, unlike in RecordWalk.
bool isBeforeEndOfFile(std::FILE* file) {
    if (std::feof(file) || std::ferror(file)) return false;
    const std::int64_t position = filePosition(file);
    const std::int64_t length = fileLength(file);
    return position >= 0 && length >= 0 && position < length;
}

namespace {
// All bytes at the offset through pread or pwrite. Pending output goes first, and
// flushing also drops buffered input, which must not hide bytes written here.
template <typename Byte, typename Transfer>
bool transferAt(std::FILE* file, std::int64_t offset, Byte* bytes, std::size_t size, Transfer transfer) {
    if (std::fflush(file) != 0) return false;
    // A transfer may move fewer bytes than asked. If 129 bytes at offset 12 yield 100 at first,
    // the next round asks for 29 at offset 112.
    while (size > 0) {
        const ssize_t done = transfer(fileno(file), bytes, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        // Zero bytes from pread means the file ended before size was reached. That is a failure,
        // though the bytes already read stay in the caller's buffer.
        if (done <= 0) return false;
        bytes += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}
} // namespace

bool readAt(std::FILE* file, std::int64_t offset, void* data, std::size_t size) {
    return transferAt(file, offset, static_cast<std::uint8_t*>(data), size, ::pread);
}

bool writeAt(std::FILE* file, std::int64_t offset, const void* data, std::size_t size) {
    return transferAt(file, offset, static_cast<const std::uint8_t*>(data), size, ::pwrite);
}

bool truncateFile(std::FILE* file, std::int64_t length) {
    // Without this flush, bytes still in the stream buffer could be written after the cut and
    // lengthen the file again.
    if (std::fflush(file) != 0) return false;
    return ::ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

bool appendWhole(std::FILE* file, std::int64_t end, const void* data, std::size_t size) {
    if (std::fflush(file) != 0) return false;
    const std::int64_t length = fileLength(file);
    // An end beyond the file is refused, because writing there would leave a gap of zero bytes
    // that reads as records.
    if (length < 0 || end < 0 || end > length) return false;
    if (length > end && !truncateFile(file, end)) return false;
    if (writeAt(file, end, data, size)) return true;
    // The cut back is tried, but the append has failed whether or not it works.
    truncateFile(file, end);
    return false;
}

// With 129-byte records, a length of 300 holds (300 - 12) / 129 = 2 whole records, so the result
// is 12 + 258 = 270. A file no longer than its header keeps its length. recordSize must not be
// zero.
std::int64_t wholeRecordsEnd(std::int64_t length, std::int64_t recordSize) {
    if (length <= kFileHeaderSize) return std::max<std::int64_t>(length, 0);
    return kFileHeaderSize + (length - kFileHeaderSize) / recordSize * recordSize;
}

// Zero means that nothing had to be cut. A file of 300 bytes with 129-byte records is cut to 270
// and gives 30.
std::int64_t cutPartialRecord(const std::string& path, std::int64_t recordSize) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    const std::int64_t length = static_cast<std::int64_t>(status.st_size);
    const std::int64_t end = wholeRecordsEnd(length, recordSize);
    if (end == length) return 0;
    if (::truncate(path.c_str(), static_cast<off_t>(end)) != 0) return -1;
    return length - end;
}

bool readFileHeader(std::FILE* file, FastPlotFileHeader& header) {
    std::uint8_t bytes[kFileHeaderSize];
    if (!readBytes(file, bytes, sizeof bytes)) return false;
    header.decode(bytes);
    return true;
}

bool writeFileHeader(std::FILE* file, const FastPlotFileHeader& header) {
    std::uint8_t bytes[kFileHeaderSize];
    header.encode(bytes);
    return seekTo(file, 0) && writeBytes(file, bytes, sizeof bytes);
}

// The seek inside writeFileHeader is also what allows a stream to go from reading to writing. The
// stream must be open for both, and it is left just past the header.
bool setNeedsCleaningFlag(std::FILE* file, std::uint8_t value) {
    FastPlotFileHeader header;
    if (!seekTo(file, 0) || !readFileHeader(file, header)) return false;
    header.setNeedsCleaning(value);
    return writeFileHeader(file, header);
}

RecordWalk::RecordWalk(std::FILE* file) : m_file(file), m_length(fileLength(file)) {
    // A stream opened and only read from does not know its offset and asks the
    // system at every position query; one seek to where it stands lets it keep
    // the offset, so the walk's test before each record costs no system call.
    const std::int64_t position = filePosition(file);
    if (position >= 0) seekTo(file, position);
}

// Does not move the stream: the loop body must read a record each time or the walk never ends. A
// short read sets the end-of-file flag, which stops it.
bool RecordWalk::next() {
    if (std::feof(m_file) || std::ferror(m_file)) return false;
    const std::int64_t position = filePosition(m_file);
    return position >= 0 && position < m_length;
}

namespace record {

std::string cutText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// size must be at least 1, as one byte is kept for the closing zero.
void putText(std::uint8_t* p, std::size_t size, const std::string& text) {
    std::memset(p, 0, size);
    const std::string cut = cutText(text, size - 1);
    std::memcpy(p, cut.data(), cut.size());
}

std::string getText(const std::uint8_t* p, std::size_t size) {
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, size));
    return std::string(reinterpret_cast<const char*>(p), end ? static_cast<std::size_t>(end - p) : size);
}

std::string getStoredText(const std::uint8_t* p, std::size_t size) { return utf8OrWindows1252ToUtf8(getText(p, size)); }

} // namespace record
