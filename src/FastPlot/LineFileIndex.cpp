/*
 * Walks the record heads of an open line file once and keeps each record's offset, id and point
 * count in file order, with a map from each id to the earliest record carrying it. Later writes
 * are not read back: appended extends the table at the end of the last whole record, and
 * markDeleted blanks an id and moves the map on to the next record with it. Since records are
 * added at the growing end, offsets stay ascending, which the search by offset needs.
 */
#include "FastPlot/LineFileIndex.h"

#include "FastPlot/FastPlotFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

FileIdentity FileIdentity::of(std::FILE* file) {
    FileIdentity identity;
    struct stat status {};
    // On failure the size stays -1, which build takes as a file it cannot index.
    if (::fstat(fileno(file), &status) != 0) return identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    // A header that cannot be read stays zero, as it was for a file that short.
    std::size_t got = 0;
    while (got < identity.head.size()) {
        // pread leaves the file position alone, so the stream is not disturbed.
        const ssize_t n = ::pread(fileno(file), identity.head.data() + got, identity.head.size() - got,
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return identity;
}

std::int64_t LineFileIndex::Record::length() const {
    // Widened to 64 bits before multiplying, so a huge count read from a damaged head cannot
    // overflow on its way to the check against the file's length.
    return kLineHeadSize + (count > 0 ? static_cast<std::int64_t>(count) * kLinePointSize : 0);
}

namespace {

// Reads up to size bytes at the offset; the count read, -1 on an error.
std::int64_t readSome(int fd, std::int64_t offset, std::uint8_t* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

} // namespace

bool LineFileIndex::build(std::FILE* file, std::int64_t firstRecord) {
    // Cleared first, so that isFor matches nothing after an early return.
    m_built = false;
    m_records.clear();
    m_first.clear();
    m_wholeEnd = firstRecord;
    // fstat and pread bypass the stream's buffer and would miss bytes still held there.
    if (std::fflush(file) != 0) return false;
    m_identity = FileIdentity::of(file);
    const std::int64_t length = m_identity.size;
    if (length < 0) return false;
    const int fd = fileno(file);

    // Short records are read many at a time; the heads of long ones one by one, so
    // that the walk never reads the points.
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> buffer(kChunk);
    std::int64_t bufferStart = 0;
    std::int64_t bufferEnd = 0;
    std::int64_t position = firstRecord;
    std::int64_t lastLength = 0;
    while (length - position >= kLineHeadSize) {
        if (position < bufferStart || position + kLineHeadSize > bufferEnd) {
            // After a record of over 4096 bytes just the next head is fetched; otherwise a whole
            // chunk, which serves the following heads without another read.
            const std::size_t want = lastLength > 4096 ? static_cast<std::size_t>(kLineHeadSize) : kChunk;
            const std::int64_t got = readSome(fd, position, buffer.data(), want);
            if (got < 0) return false;
            bufferStart = position;
            bufferEnd = position + got;
            if (got < kLineHeadSize) break;
        }
        const std::uint8_t* head = buffer.data() + (position - bufferStart);
        Record r;
        r.offset = position;
        r.id = record::getInt32(head + 4);
        r.count = record::getInt32(head + kLineHeaderSize);
        // A count that runs past the end of the file is never taken for a record.
        if (r.length() > length - position) break;
        m_records.push_back(r);
        // emplace leaves an existing entry alone, so the earliest of several records with one id
        // stays listed. Deleted records keep their place in m_records but get no entry.
        if (r.id != -1) m_first.emplace(r.id, m_records.size() - 1);
        lastLength = r.length();
        position += lastLength;
    }
    m_wholeEnd = position;
    m_built = true;
    return true;
}

const LineFileIndex::Record* LineFileIndex::find(std::int32_t id) const {
    if (id == -1) return nullptr;
    const auto found = m_first.find(id);
    // The pointer leads into m_records, so it holds only until the next appended or build.
    return found == m_first.end() ? nullptr : &m_records[found->second];
}

void LineFileIndex::appended(std::int32_t id, std::int32_t count) {
    Record r;
    r.offset = m_wholeEnd;
    r.id = id;
    r.count = count;
    m_records.push_back(r);
    if (id != -1) m_first.emplace(id, m_records.size() - 1);
    m_wholeEnd += r.length();
}

// Must run while the record still carries its id, as the id is read from it. With ids 7, 3, 7,
// dropping index 0 moves 7 to index 2; dropping that too erases the entry.
void LineFileIndex::listFirst(std::size_t index) {
    const std::int32_t id = m_records[index].id;
    for (std::size_t i = index + 1; i < m_records.size(); ++i) {
        if (m_records[i].id == id) {
            m_first[id] = i;
            return;
        }
    }
    m_first.erase(id);
}

void LineFileIndex::markDeleted(std::int64_t offset) {
    const auto at = std::lower_bound(m_records.begin(), m_records.end(), offset,
                                     [](const Record& r, std::int64_t o) { return r.offset < o; });
    if (at == m_records.end() || at->offset != offset || at->id == -1) return;
    const std::size_t index = static_cast<std::size_t>(at - m_records.begin());
    const auto first = m_first.find(at->id);
    // A later duplicate is not what the map points at, so deleting it leaves the map as it is.
    if (first != m_first.end() && first->second == index) listFirst(index);
    at->id = -1;
}
