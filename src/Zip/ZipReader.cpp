/*
 * Reads a ZIP archive through minizip and unpacks its entries to disk, behind a small handle-based
 * API. openZipFile wraps a ZipReader in a ZipHandle; getZipItem and unzipItemToFile pass through
 * checkHandle to that reader, and closeZip deletes the handle. In the reader, positionOn walks to
 * an entry, readEntry collects its metadata and the state needed for decryption, and unpackCurrent
 * writes the data to a temporary file that is renamed at the end. Unpacking relies on readEntry
 * having just run for the same entry, because the archive position and several members carry over.
 * The API calls record their result code in the shared lastZipResult, which zipResultText can turn
 * into text.
 */
#include "Zip/ZipReader.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <optional>
#include <string>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

// One value shared by all handles and overwritten by the next API call, so a caller that wants the
// reason for a failure has to read it before calling again.
std::uint32_t lastZipResult = ZIP_SUCCESS;

namespace {

// Size of one read from the archive and of one block of inflated output; entries stream through in
// such blocks, so memory use does not grow with entry size.
constexpr std::size_t DataBufferSize = 16384;
// Seconds between 1 January 1601 and 1 January 1970.
constexpr std::int64_t FileTimeEpochOffset = 11644473600LL;
// One tick is 100 nanoseconds, which is why unixFromFileTime multiplies the remaining ticks by
// 100.
constexpr std::int64_t FileTimeTicksPerSecond = 10000000LL;

// Shifts the epoch first and scales afterwards: Unix second 0 becomes 116444736000000000 ticks.
// Negative seconds, meaning times before 1970, still give a positive result as long as they lie
// after 1601.
FileTime fileTimeFromUnix(std::int64_t seconds) {
    return static_cast<FileTime>((seconds + FileTimeEpochOffset) * FileTimeTicksPerSecond);
}

timespec unixFromFileTime(FileTime time) {
    timespec ts{};
    // The subtraction is signed so that a time before 1970 becomes a negative tick count instead
    // of a huge positive one.
    const std::int64_t ticks = static_cast<std::int64_t>(time) - FileTimeEpochOffset * FileTimeTicksPerSecond;
    ts.tv_sec = static_cast<time_t>(ticks / FileTimeTicksPerSecond);
    ts.tv_nsec = static_cast<long>((ticks % FileTimeTicksPerSecond) * 100);
    // C++ division truncates toward zero, so times before 1970 can leave a negative remainder,
    // while a timespec needs tv_nsec between 0 and 999999999. One tick before the epoch gives 0 s
    // and -100 ns, which is turned into -1 s and 999999900 ns.
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000L;
        ts.tv_sec -= 1;
    }
    return ts;
}

// The DOS date and time of an entry are local time.
FileTime fileTimeFromDos(unsigned long dosDate) {
    // The high 16 bits hold the date, the low 16 the time. A time word of 0x6BCF splits into hour
    // 13, minute 30 and a seconds field of 15, which counts in steps of two and so means 30
    // seconds.
    const unsigned date = static_cast<unsigned>(dosDate >> 16) & 0xFFFF;
    const unsigned time = static_cast<unsigned>(dosDate) & 0xFFFF;
    std::tm tm{};
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_year = static_cast<int>(1980 + ((date >> 9) & 0x7F)) - 1900;
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(2 * (time & 0x1F));
    // A negative value makes mktime work out for itself whether daylight saving time applied at
    // that local time; the DOS fields do not record it.
    tm.tm_isdst = -1;
    return fileTimeFromUnix(static_cast<std::int64_t>(std::mktime(&tm)));
}

// The meaning of the external attributes depends on the host in the high byte of the version
// field. For four host values the low bits are taken as DOS attributes directly; for the others
// the upper 16 bits are read as a Unix mode.
std::uint32_t attributesOf(const unz_file_info64& info) {
    const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xFF;
    const std::uint32_t external = static_cast<std::uint32_t>(info.external_fa);
    if (host == 0 || host == 7 || host == 11 || host == 14)
        return external & (ZIP_ATTR_READONLY | ZIP_ATTR_HIDDEN | ZIP_ATTR_SYSTEM | ZIP_ATTR_DIRECTORY | ZIP_ATTR_ARCHIVE);
    std::uint32_t attributes = ZIP_ATTR_ARCHIVE;
    // With the Unix mode shifted up by 16, bit 30 is the directory type bit and bit 23 the owner's
    // write permission. A regular file of mode 0444 therefore comes out as archive plus read-only,
    // one of mode 0644 as archive alone.
    if (external & (1u << 30)) attributes |= ZIP_ATTR_DIRECTORY;
    if (!(external & (1u << 23))) attributes |= ZIP_ATTR_READONLY;
    return attributes;
}

// Replaces the times that an extended timestamp block ("UT") of the local extra
// field carries.
void applyExtendedTimestamp(const std::vector<unsigned char>& extra, ZipEntry& entry) {
    const std::size_t length = extra.size();
    if (length <= 4) return;
    std::size_t pos = 0;
    // Each block is a two-byte tag, a two-byte little-endian size and the data. The loop needs a
    // full header and at least one byte after it, and moves on by at least 4 each time, so a size
    // of 0 cannot stall it.
    while (pos + 4 < length) {
        const std::size_t size = extra[pos + 2] | (static_cast<std::size_t>(extra[pos + 3]) << 8);
        if (extra[pos] == 'U' && extra[pos + 1] == 'T') {
            // The declared size is clamped to the bytes really present, so a block that claims too
            // much cannot cause a read past the vector.
            const std::size_t end = std::min(length, pos + 4 + size);
            std::size_t p = pos + 4;
            if (p >= end) return;
            const unsigned flags = extra[p++];
            // The order matters: flag bits 0, 1 and 2 stand for modification, access and creation
            // time, and the stored values follow in that order with absent ones left out. With
            // flags 3 and size 9, two times are read and the creation time keeps its DOS value.
            FileTime* targets[3] = {&entry.modificationTime, &entry.accessTime, &entry.creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1u << bit))) continue;
                // The flags may announce more times than the block holds. Those that fit have been
                // applied by now, and the rest keep the values set before the call.
                if (p + 4 > end) return;
                const std::uint32_t raw = extra[p] | (static_cast<std::uint32_t>(extra[p + 1]) << 8) |
                                          (static_cast<std::uint32_t>(extra[p + 2]) << 16) |
                                          (static_cast<std::uint32_t>(extra[p + 3]) << 24);
                *targets[bit] = fileTimeFromUnix(static_cast<std::int32_t>(raw));
                p += 4;
            }
            return;
        }
        pos += 4 + size;
    }
}

bool isZipSeparator(char c) { return c == '/' || c == '\\'; }

std::string withSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The classic ZIP encryption keeps a check byte at the end of its 12-byte header.
class ClassicDecryption {
public:
    // Mixes the password into the three keys, one byte at a time up to the terminating NUL, so the
    // pointer must not be null. The CRC table is the one zlib already keeps.
    explicit ClassicDecryption(const char* password) : m_table(get_crc_table()) {
        for (const char* p = password; *p; ++p) update(static_cast<unsigned char>(*p));
    }
    // Each plain byte feeds back into the keys, so bytes must be passed exactly once and in
    // archive order, starting with the 12-byte header. A skipped or repeated byte garbles
    // everything after it.
    unsigned char decrypt(unsigned char c) {
        const std::uint32_t temp = (m_keys[2] & 0xFFFF) | 2;
        const unsigned char plain = c ^ static_cast<unsigned char>(((temp * (temp ^ 1)) >> 8) & 0xFF);
        update(plain);
        return plain;
    }

private:
    std::uint32_t crc(std::uint32_t value, unsigned char c) const {
        return static_cast<std::uint32_t>(m_table[(value ^ c) & 0xFF]) ^ (value >> 8);
    }
    // The three steps depend on each other: the second key uses the new first key, and the third
    // uses the top byte of the new second key. The arithmetic is meant to wrap at 32 bits.
    void update(unsigned char c) {
        m_keys[0] = crc(m_keys[0], c);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = crc(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }
    const z_crc_t* m_table;
    std::uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

} // namespace

// Owns one open archive and unpacks its entries. At most one entry is open in minizip at a time,
// and the public methods close a leftover one before they start on another.
class ZipReader {
public:
    explicit ZipReader(const char* password) {
        // A null password leaves m_password unset, which readEncrypted reports as a missing
        // password before it opens the entry.
        if (password) m_password = std::string(password);
    }
    ~ZipReader() { close(); }

    std::uint32_t open(const std::filesystem::path& archive) {
        // A reader holds one archive at a time; opening a second one requires close() first.
        if (m_archive || m_openEntry >= 0) return ZIP_NOT_INITIALISED;
        std::array<char, PATH_MAX> cwd{};
        if (!::getcwd(cwd.data(), cwd.size())) return ZIP_CANNOT_OPEN_FILE;
        // The base folder for relative targets is fixed when the archive is opened, so a later
        // change of the working directory does not move where entries go.
        m_baseFolder = cwd.data();
        if (m_baseFolder.empty() || !isZipSeparator(m_baseFolder.back())) m_baseFolder += '/';
        struct stat status {};
        if (::stat(archive.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return ZIP_CANNOT_OPEN_FILE;
        // Kept for readEntry, which compares the sizes an entry claims with the size of the whole
        // archive.
        m_archiveSize = static_cast<std::uint64_t>(status.st_size);
        m_archive = unzOpen64(archive.c_str());
        if (!m_archive) return ZIP_CANNOT_OPEN_FILE;
        unz_global_info64 global{};
        // Every entry takes a directory record and a local header: an archive that
        // claims more entries than its size can hold is no archive.
        const std::uint64_t mostEntries = m_archiveSize / (MinDirectoryRecord + MinLocalHeader);
        // With 76 bytes as the least an entry can take, a 760-byte archive may claim 10 entries at
        // most. The INT_MAX test keeps the later cast to int from overflowing.
        if (unzGetGlobalInfo64(m_archive, &global) != UNZ_OK || global.number_entry > INT_MAX ||
            global.number_entry > mostEntries) {
            unzClose(m_archive);
            // Cleared so that close() does not close the archive a second time and open() can be
            // tried again.
            m_archive = nullptr;
            return ZIP_CANNOT_OPEN_FILE;
        }
        m_entryCount = static_cast<int>(global.number_entry);
        // minizip stands on the first entry after opening, so the tracked position has to start at
        // 0 to match it.
        m_current = 0;
        m_brokenFrom = INT_MAX;
        return ZIP_SUCCESS;
    }

    void close() {
        // The entry goes first, while the archive handle it belongs to is still valid.
        closeEntry();
        if (m_archive) unzClose(m_archive);
        m_archive = nullptr;
    }

    // Describes one entry; index -1 instead asks for the number of entries, returned in
    // entry.index. On failure the caller's entry is left as it was, because the data is collected
    // in a local copy first.
    std::uint32_t getItem(int index, ZipEntry& entry) {
        if (index < -1 || index >= m_entryCount) return ZIP_FAULTY_ARGUMENTS;
        closeEntry();
        if (index == -1) {
            entry = ZipEntry{};
            entry.index = m_entryCount;
            return ZIP_SUCCESS;
        }
        ZipEntry read;
        // Repeated questions about the same entry are answered from the last successful readEntry.
        // unzipItem does not take this shortcut, since unpacking needs the archive itself
        // positioned on the entry.
        if (index == m_cachedIndex) {
            read = m_cached;
        } else if (const std::uint32_t result = readEntry(index, read); result != ZIP_SUCCESS) {
            return result;
        }
        // An entry whose name still climbs out of the base folder after cutting is
        // refused: unpacking it by its own name would write outside the target.
        if (zipPathClimbsOut(read.name)) return ZIP_CORRUPT;
        entry = read;
        return ZIP_SUCCESS;
    }

    // Unpacks one entry to the path the caller chose; the name stored in the archive plays no part
    // in where it goes. A maxBytes of 0 means no limit.
    std::uint32_t unzipItem(int index, const std::string& requestedTarget, std::uint64_t maxBytes) {
        closeEntry();
        if (index < 0 || index >= m_entryCount) return ZIP_FAULTY_ARGUMENTS;
        const std::string target = withSlashes(requestedTarget);
        const bool absolute = !target.empty() && target.front() == '/';
        // Drive letters mean nothing here, and a relative target may not leave the base folder.
        if (target.size() > 1 && target[1] == ':') return ZIP_FAULTY_ARGUMENTS;
        if (!absolute && zipPathClimbsOut(target)) return ZIP_FAULTY_ARGUMENTS;

        ZipEntry entry;
        // Besides filling entry, this leaves the archive positioned on it and sets the encryption
        // state, both of which unpackCurrent depends on.
        const std::uint32_t result = readEntry(index, entry);
        if (result != ZIP_SUCCESS) return result;

        if (entry.attributes & ZIP_ATTR_DIRECTORY) {
            ensureFolder(absolute ? std::string() : m_baseFolder, target);
            return ZIP_SUCCESS;
        }

        // Splits the target after its last slash: "a/b/c.txt" gives the folder part "a/b/" and the
        // file name "c.txt". Without a slash the folder part is empty and the file lands directly
        // in the base folder.
        const std::size_t cut = target.find_last_of('/');
        const std::string folderPart = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
        const std::string fileName = cut == std::string::npos ? target : target.substr(cut + 1);
        const bool folderAbsolute = !folderPart.empty() && folderPart.front() == '/';
        const std::string fullName = (folderAbsolute ? std::string() : m_baseFolder) + folderPart + fileName;
        ensureFolder(folderAbsolute ? std::string() : m_baseFolder, folderPart);
        // A target that is empty or ends in a slash names no file, which is an error for an entry
        // that is not a folder. The folders of the path have been created by this point.
        if (fileName.empty()) return ZIP_CANNOT_OPEN_FILE;

        return unpackCurrent(entry, fullName, maxBytes);
    }

private:
    void closeEntry() {
        // Harmless to call when no entry is open, so error paths and public methods can call it
        // without checking first.
        if (m_openEntry >= 0 && m_archive) unzCloseCurrentFile(m_archive);
        m_openEntry = -1;
    }

    // Entries are reached by walking the directory. A walk that fails marks the
    // entry it could not reach: the directory is damaged there, so that entry and
    // every later one are refused at once instead of walking again.
    bool positionOn(int index) {
        if (index >= m_brokenFrom) return false;
        // minizip is only moved forward here, so an earlier entry means starting again from the
        // first. Reading entries in ascending order avoids that cost.
        if (index < m_current) {
            if (unzGoToFirstFile(m_archive) != UNZ_OK) {
                // If even the first entry cannot be reached, nothing can, and every index is
                // refused from now on.
                m_brokenFrom = 0;
                return false;
            }
            m_current = 0;
        }
        while (m_current < index) {
            if (unzGoToNextFile(m_archive) != UNZ_OK) {
                // If the walk fails while standing on entry 5, entries from 6 on are refused,
                // while 0 to 5 can still be reached by a fresh walk.
                m_brokenFrom = m_current + 1;
                m_current = INT_MAX; // unknown: a walk to an earlier entry starts from the first
                return false;
            }
            ++m_current;
        }
        return true;
    }

    // Fills entry and, as a side effect, m_encrypted, m_entryCrc and m_expectedCheck for
    // readEncrypted. On success the archive stays positioned on the entry, but the entry itself is
    // closed again.
    std::uint32_t readEntry(int index, ZipEntry& entry) {
        if (!positionOn(index)) return ZIP_CORRUPT;
        unz_file_info64 info{};
        // This first call fetches only the fixed fields. The lengths in them are checked against
        // the archive size before any of them is used to allocate memory.
        if (unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return ZIP_CORRUPT;
        // Nothing of an entry can lie beyond the end of the archive.
        const std::uint64_t directoryRecord =
            MinDirectoryRecord + info.size_filename + info.size_file_extra + info.size_file_comment;
        if (directoryRecord > m_archiveSize || info.compressed_size > m_archiveSize) return ZIP_CORRUPT;
        // The buffer is passed as one byte longer than the name so that minizip can add its
        // terminating NUL, which falls on the string's own terminator.
        std::string stored(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(m_archive, &info, stored.data(), static_cast<uLong>(stored.size() + 1), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return ZIP_CORRUPT;
        // Ends the name at its first NUL byte, so later checks see the same name as C functions
        // that would stop there.
        stored.resize(std::strlen(stored.c_str()));

        // Opening the entry without inflating checks its local header and gives its
        // local extra field.
        int method = 0;
        if (unzOpenCurrentFile2(m_archive, &method, nullptr, 1) != UNZ_OK) return ZIP_CORRUPT;
        m_openEntry = index;
        std::vector<unsigned char> extra;
        // With a null buffer minizip returns the length of the local extra field, which the second
        // call then fetches in full.
        const int extraLength = unzGetLocalExtrafield(m_archive, nullptr, 0);
        if (extraLength < 0) {
            closeEntry();
            return ZIP_READ_ERROR;
        }
        if (extraLength > 0) {
            extra.resize(static_cast<std::size_t>(extraLength));
            if (unzGetLocalExtrafield(m_archive, extra.data(), static_cast<unsigned>(extraLength)) != extraLength) {
                closeEntry();
                return ZIP_READ_ERROR;
            }
        }
        closeEntry();
        m_encrypted = (info.flag & 1) != 0;
        m_entryCrc = info.crc;

        entry = ZipEntry{};
        entry.index = index;
        entry.name = cutZipEntryName(stored);
        entry.attributes = attributesOf(info);
        // The DOS time serves as the fallback for all three times; the extended timestamp, applied
        // afterwards, overwrites just those it carries.
        const FileTime dosTime = fileTimeFromDos(info.dosDate);
        entry.accessTime = entry.creationTime = entry.modificationTime = dosTime;
        applyExtendedTimestamp(extra, entry);
        entry.compressedSize = static_cast<std::int32_t>(info.compressed_size);
        entry.uncompressedSize = static_cast<std::int32_t>(info.uncompressed_size);

        // The check byte is the high byte of the CRC, or of the DOS time when the
        // sizes and CRC follow the data.
        m_expectedCheck = (info.flag & 8) ? static_cast<unsigned char>((info.dosDate >> 8) & 0xFF)
                                          : static_cast<unsigned char>((info.crc >> 24) & 0xFF);
        // Stored only after every step has succeeded, so the cache never holds a half-read entry.
        m_cached = entry;
        m_cachedIndex = index;
        return ZIP_SUCCESS;
    }

    // Writes the current entry to a temporary file, then applies read-only, closes, and renames,
    // in that order. Whatever step fails, the temporary file is removed and the first error is the
    // one returned.
    std::uint32_t unpackCurrent(const ZipEntry& entry, const std::string& fullName, std::uint64_t maxBytes) {
        struct stat existing {};
        // Read-only files and folders are not replaced.
        if (::lstat(fullName.c_str(), &existing) == 0 && (S_ISDIR(existing.st_mode) || !(existing.st_mode & S_IWUSR)))
            return ZIP_CANNOT_OPEN_FILE;
        // The entry is unpacked beside the target and renamed over it only when
        // whole: a failed entry (a wrong password, damaged data, a full disk)
        // leaves the file that was there as it was. The rename also makes a new
        // file rather than a rewritten one: a running program can be replaced,
        // and a link at the target is replaced instead of followed.
        std::string partName;
        int fd = -1;
        // O_EXCL makes open fail when the name is taken, so an existing file or link is never
        // written through. Only that case is retried, with the next counter value; any other
        // error, such as a missing folder, would recur and ends the loop.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            partName = fullName + ".unzip-" + std::to_string(::getpid()) + "-" + std::to_string(m_partCounter++);
            fd = ::open(partName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode());
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) return ZIP_CANNOT_OPEN_FILE;

        // The bound applies per entry, so the running count has to start again at 0 before any
        // data is delivered.
        m_outputBound = maxBytes;
        m_outputCount = 0;
        std::uint32_t result = readInto(fd, entry);
        // Write permission is taken away only after the data is in place. This also undoes the
        // owner write bit that fileMode adds: an entry of mode 0555 is created as 0755 and ends as
        // 0555.
        if (entry.attributes & ZIP_ATTR_READONLY) {
            struct stat st {};
            if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
        }
        // Some write errors surface only at close, so a failing close counts as a write error
        // unless an earlier error is already being reported.
        if (::close(fd) != 0 && result == ZIP_SUCCESS) result = ZIP_WRITE_ERROR;
        // The temporary file sits in the same folder as the target, so the rename stays within one
        // file system and replaces the target in a single step.
        if (result == ZIP_SUCCESS && ::rename(partName.c_str(), fullName.c_str()) != 0) result = ZIP_CANNOT_OPEN_FILE;
        if (result != ZIP_SUCCESS) ::unlink(partName.c_str());
        return result;
    }

    std::uint32_t readInto(int fd, const ZipEntry& entry) {
        if (m_buffer.empty()) m_buffer.resize(DataBufferSize);
        const std::uint32_t result = m_encrypted ? readEncrypted(fd, entry) : readPlain(fd, entry);
        if (result == ZIP_SUCCESS) {
            // The times are set after the last write, because a later write would bring the
            // modification time back to the present. futimens expects access time first, then
            // modification time; it has no slot for the creation time.
            const timespec times[2] = {unixFromFileTime(entry.accessTime), unixFromFileTime(entry.modificationTime)};
            ::futimens(fd, times);
        }
        return result;
    }

    // Lets minizip inflate an unencrypted entry and passes each block to deliver. Reaching the end
    // is not enough for success: the checksum verdict comes from closing the entry.
    std::uint32_t readPlain(int fd, const ZipEntry& entry) {
        if (unzOpenCurrentFile(m_archive) != UNZ_OK) return ZIP_INFLATE_ERROR;
        m_openEntry = entry.index;
        for (;;) {
            const int count = unzReadCurrentFile(m_archive, m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
            if (count > 0) {
                if (const std::uint32_t written = deliver(fd, m_buffer.data(), static_cast<std::size_t>(count));
                    written != ZIP_SUCCESS) {
                    closeEntry();
                    return written;
                }
                continue;
            }
            // A count of 0 is a proper end only if minizip also reports the end of the entry;
            // otherwise the data stopped short of the declared size.
            if (count < 0 || unzeof(m_archive) != 1) {
                closeEntry();
                return ZIP_INFLATE_ERROR;
            }
            break;
        }
        // A checksum that does not match means the unpacked bytes are not the archived ones.
        const int closed = unzCloseCurrentFile(m_archive);
        m_openEntry = -1;
        return closed == UNZ_OK ? ZIP_SUCCESS : ZIP_INFLATE_ERROR;
    }

    // The unzip library is built without decryption, so encrypted entries are read
    // raw, decrypted here and inflated with zlib.
    std::uint32_t readEncrypted(int fd, const ZipEntry& entry) {
        if (!m_password) return ZIP_PASSWORD_REQUIRED;
        int method = 0;
        if (unzOpenCurrentFile2(m_archive, &method, nullptr, 1) != UNZ_OK) return ZIP_INFLATE_ERROR;
        m_openEntry = entry.index;
        // Fresh keys for each entry: the cipher state depends on all bytes before it and cannot be
        // carried from one entry to the next.
        ClassicDecryption decryption(m_password->c_str());
        unsigned char header[12];
        if (unzReadCurrentFile(m_archive, header, sizeof header) != static_cast<int>(sizeof header)) {
            closeEntry();
            return ZIP_INFLATE_ERROR;
        }
        unsigned char check = 0;
        // All 12 header bytes go through the cipher, since each advances the keys for the data
        // behind it. Only the last one is compared, and none of them belongs to the output.
        for (unsigned char c : header) check = decryption.decrypt(c);
        if (check != m_expectedCheck) {
            closeEntry();
            return ZIP_PASSWORD_REQUIRED;
        }
        // Raw reading hands over the bytes as stored, so the compression method has to be handled
        // here; only deflated and stored entries are supported.
        const bool inflating = method == Z_DEFLATED;
        if (!inflating && method != 0) {
            closeEntry();
            return ZIP_INFLATE_ERROR;
        }
        z_stream stream{};
        // Negative window bits select raw deflate data, without the zlib header and trailer, which
        // is how ZIP archives store it.
        if (inflating && inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            closeEntry();
            return ZIP_INFLATE_ERROR;
        }
        if (m_output.empty()) m_output.resize(DataBufferSize);
        uLong crc = crc32(0L, Z_NULL, 0);
        // Stored data has no end marker of its own, so it counts as ended from the start and is
        // judged by its checksum alone. Deflated data must reach Z_STREAM_END.
        bool ended = !inflating;
        // Set for data that is not valid deflate, the usual sign of a wrong password. It keeps
        // that case apart from other inflate failures, such as lack of memory, which stay
        // ZIP_INFLATE_ERROR.
        bool garbled = false;
        std::uint32_t result = ZIP_SUCCESS;
        // Raw reading bypasses minizip's own checksum test, so the CRC of the unpacked bytes is
        // built up here and compared with m_entryCrc at the end.
        auto deliverChecked = [&](const unsigned char* data, std::size_t size) {
            crc = crc32(crc, data, static_cast<uInt>(size));
            return deliver(fd, data, size);
        };
        while (result == ZIP_SUCCESS) {
            const int count = unzReadCurrentFile(m_archive, m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
            if (count < 0) result = ZIP_INFLATE_ERROR;
            if (count <= 0) break;
            // Decrypted in place, before inflating, because ZIP compresses first and encrypts
            // afterwards.
            for (int i = 0; i < count; ++i) m_buffer[i] = decryption.decrypt(m_buffer[i]);
            if (!inflating) {
                result = deliverChecked(m_buffer.data(), static_cast<std::size_t>(count));
                continue;
            }
            stream.next_in = m_buffer.data();
            stream.avail_in = static_cast<uInt>(count);
            // One input block can expand to many output blocks, so inflate runs again as long as
            // it fills the output completely.
            do {
                stream.next_out = m_output.data();
                stream.avail_out = static_cast<uInt>(m_output.size());
                const int z = inflate(&stream, Z_NO_FLUSH);
                if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) {
                    result = ZIP_INFLATE_ERROR;
                    garbled = z == Z_DATA_ERROR;
                    break;
                }
                result = deliverChecked(m_output.data(), m_output.size() - stream.avail_out);
                if (result != ZIP_SUCCESS) break;
                if (z == Z_STREAM_END) ended = true;
                // No progress is possible without more input, for instance when the last round
                // filled the output exactly as the input ran out. This is not an error; the outer
                // loop fetches the next block.
                if (z == Z_BUF_ERROR) break;
            } while (stream.avail_out == 0 && !ended);
        }
        // Both the inflate state and the open entry are released here on every path out of the
        // loop. The early returns above happen before inflate has been set up.
        if (inflating) inflateEnd(&stream);
        closeEntry();
        // The check byte lets one wrong password in 256 through; its output then
        // fails to inflate or to match the checksum.
        if (garbled || (result == ZIP_SUCCESS && (!ended || crc != m_entryCrc))) result = ZIP_PASSWORD_REQUIRED;
        return result;
    }

    // Writes unpacked bytes within the caller's bound.
    std::uint32_t deliver(int fd, const unsigned char* data, std::size_t size) {
        // Compared by subtraction so the sum cannot overflow; the count never exceeds the bound,
        // so the difference cannot wrap. With a bound of 20000 and 16384 bytes written, a block of
        // 5000 exceeds the remaining 3616 and is refused whole, before any of it is written.
        if (m_outputBound > 0 && size > m_outputBound - m_outputCount) return ZIP_MORE_DATA;
        m_outputCount += size;
        return writeAll(fd, data, size) ? ZIP_SUCCESS : ZIP_WRITE_ERROR;
    }

    // write may accept only part of the data, so the loop carries on from where it stopped. An
    // interrupted call is repeated; a result of 0 counts as failure, as retrying it could go on
    // forever.
    static bool writeAll(int fd, const unsigned char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t written = ::write(fd, data, size);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Unix archives carry the permission bits (the execute bits matter for the
    // programs that updates bring); other archives get ordinary file permissions.
    mode_t fileMode() const {
        unz_file_info64 info{};
        // Asks about the entry the archive is positioned on, so it gives the right answer only
        // after readEntry and before any move to another entry.
        if (unzGetCurrentFileInfo64(m_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
            const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xFF;
            // The mask keeps the nine permission bits and drops the file type and the set-user-ID,
            // set-group-ID and sticky bits. The result goes to open, so the process umask still
            // narrows it.
            const mode_t unixMode = static_cast<mode_t>((info.external_fa >> 16) & 0777);
            if (host == 3 && unixMode != 0) return unixMode | S_IRUSR | S_IWUSR;
        }
        return 0666;
    }

    // Creates base folder and the folder chain of path, outermost first. Failures are
    // left for the file creation to report.
    static void ensureFolder(const std::string& base, const std::string& path) {
        if (!base.empty() && ::access(base.c_str(), F_OK) != 0) ::mkdir(base.c_str(), 0777);
        if (path.empty()) return;
        const std::size_t last = path.find_last_of('/');
        // Parents are created first: "a/b/" leads to "a", then "a/b", and the final slash adds
        // nothing new. Stopping at position 0 keeps an absolute path from recursing into an empty
        // one.
        if (last != std::string::npos && last != 0) ensureFolder(base, path.substr(0, last));
        const std::string full = base + path;
        if (::access(full.c_str(), F_OK) != 0) ::mkdir(full.c_str(), 0777);
    }

    // The fixed parts of an entry's directory record and of its local header.
    static constexpr std::uint64_t MinDirectoryRecord = 46;
    static constexpr std::uint64_t MinLocalHeader = 30;

    unzFile m_archive = nullptr;
    std::uint64_t m_archiveSize = 0;
    // The index of the entry open in minizip, or -1 when none is; closeEntry decides by it whether
    // there is anything to close.
    int m_openEntry = -1;
    int m_entryCount = 0;
    // The entry minizip stands on, or INT_MAX when a failed walk has left that unknown.
    int m_current = 0;
    // The first entry known to be unreachable; INT_MAX as long as no walk has failed.
    int m_brokenFrom = INT_MAX;
    ZipEntry m_cached;
    int m_cachedIndex = -1;
    std::optional<std::string> m_password;
    // Holds bytes read from the archive. It gets its size on first use and is then reused for
    // later entries.
    std::vector<unsigned char> m_buffer;
    std::string m_baseFolder;
    // This flag, m_expectedCheck and m_entryCrc describe the entry last read successfully by
    // readEntry.
    bool m_encrypted = false;
    unsigned char m_expectedCheck = 0;
    // Numbers the files entries are unpacked into before they take their names.
    unsigned m_partCounter = 0;
    uLong m_entryCrc = 0;
    // Holds inflated output of encrypted entries, separate from m_buffer because inflate reads
    // from one while writing to the other.
    std::vector<unsigned char> m_output;
    // The most bytes the entry being unpacked may give (0: no bound), and what it gave so far.
    std::uint64_t m_outputBound = 0;
    std::uint64_t m_outputCount = 0;
};

// Defined after ZipReader so that the type is complete where the handle's reader is destroyed.
ZipHandle::ZipHandle() = default;
ZipHandle::~ZipHandle() = default;

namespace {
// Records a result and passes it on, so that an API function can do both in its return statement.
std::uint32_t store(std::uint32_t result) {
    lastZipResult = result;
    return result;
}

// Tests the pointer before looking into it. Callers treat a nonzero result as an error, which
// relies on ZIP_SUCCESS being 0.
std::uint32_t checkHandle(const ZipHandle* handle) {
    if (!handle) return ZIP_FAULTY_ARGUMENTS;
    if (handle->mode != ZipHandle::UnzipMode || !handle->reader) return ZIP_WRONG_MODE;
    return ZIP_SUCCESS;
}
} // namespace

// Returns null on failure, with the reason left in lastZipResult; the reader then frees itself
// when it goes out of scope. A returned handle belongs to the caller, who releases it with
// closeZip.
ZipHandle* openZipFile(const std::filesystem::path& archive, const char* password) {
    auto reader = std::make_unique<ZipReader>(password);
    const std::uint32_t result = reader->open(archive);
    store(result);
    if (result != ZIP_SUCCESS) return nullptr;
    auto* handle = new ZipHandle;
    handle->reader = std::move(reader);
    return handle;
}

std::uint32_t getZipItem(ZipHandle* handle, int index, ZipEntry& entry) {
    // Reset before any check, so that a caller who ignores the result finds index 0, an empty name
    // and size 0 rather than leftovers from an earlier call.
    entry.index = 0;
    entry.name.clear();
    entry.uncompressedSize = 0;
    if (const std::uint32_t bad = checkHandle(handle)) return store(bad);
    return store(handle->reader->getItem(index, entry));
}

std::uint32_t unzipItemToFile(ZipHandle* handle, int index, const std::string& target, std::uint64_t maxBytes) {
    if (const std::uint32_t bad = checkHandle(handle)) return store(bad);
    return store(handle->reader->unzipItem(index, target, maxBytes));
}

// Deleting the handle also destroys its reader, whose destructor closes the archive. A handle that
// fails the check is not deleted.
std::uint32_t closeZip(ZipHandle* handle) {
    if (const std::uint32_t bad = checkHandle(handle)) return store(bad);
    delete handle;
    return store(ZIP_SUCCESS);
}

// Writes the text for a code and returns its full length even if the buffer was too small, so a
// null buffer can be used to ask for the length. ZIP_LAST_RESULT stands for the most recent
// recorded result.
int zipResultText(std::uint32_t code, char* buffer, unsigned size) {
    if (code == ZIP_LAST_RESULT) code = lastZipResult;
    const char* text = "unknown zip result code";
    switch (code) {
    case 0x0: text = "Success"; break;
    case 0x100: text = "Culdn't duplicate handle"; break;
    case 0x200: text = "Couldn't create/open file"; break;
    case 0x300: text = "Failed to allocate memory"; break;
    case 0x400: text = "Error writing to file"; break;
    case 0x500: text = "File not found in the zipfile"; break;
    case 0x600: text = "Still more data to unzip"; break;
    case 0x700: text = "Zipfile is corrupt or not a zipfile"; break;
    case 0x800: text = "Error reading file"; break;
    case 0x1000: text = "Correct password required"; break;
    case 0x10000: text = "Caller: faulty arguments"; break;
    case 0x20000: text = "Caller: can only get memory of a memory zipfile"; break;
    case 0x30000: text = "Caller: not enough space allocated for memory zipfile"; break;
    case 0x40000: text = "Caller: there was a previous error"; break;
    case 0x50000: text = "Caller: additions to the zip have already been ended"; break;
    case 0x60000: text = "Zip-bug: the anticipated size turned out wrong"; break;
    case 0x70000: text = "Caller: the file had already been partially unzipped"; break;
    case 0x80000: text = "Caller: mixing creation and opening of zip"; break;
    case 0x1000000: text = "Zip-bug: internal initialisation not completed"; break;
    case 0x2000000: text = "Zip-bug: trying to seek the unseekable"; break;
    case 0x4000000: text = "Zip-bug: tried to change mind, but not allowed"; break;
    case 0x5000000: text = "Zip-bug: an internal error during flation"; break;
    default: break;
    }
    const std::size_t length = std::strlen(text);
    if (buffer && size > 0) {
        // One byte is kept for the terminating NUL: a buffer of 4 receives "Suc" from "Success",
        // and the return value is still 7.
        const std::size_t n = std::min<std::size_t>(length, size - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return static_cast<int>(length);
}

// Cuts drive prefixes, leading separators and everything up to the last parent step, repeating
// until nothing more matches. "C:\a\..\b.txt" loses "C:", then the backslash, then "a\..\", and
// leaves "b.txt".
std::string cutZipEntryName(const std::string& stored) {
    static const char* const parentSteps[] = {"\\..\\", "\\../", "/../", "/..\\"};
    std::size_t i = 0;
    const std::size_t n = stored.size();
    for (;;) {
        if (i < n && i + 1 < n && stored[i + 1] == ':') {
            i += 2;
            continue;
        }
        if (i < n && isZipSeparator(stored[i])) {
            ++i;
            continue;
        }
        bool stepped = false;
        for (const char* step : parentSteps) {
            // A step needs a separator on both sides, so "../x" or a trailing "/.." survives the
            // cutting. getItem refuses such names through zipPathClimbsOut.
            const std::size_t found = stored.find(step, i);
            if (found != std::string::npos) {
                i = found + 4;
                stepped = true;
                break;
            }
        }
        if (!stepped) break;
    }
    return stored.substr(std::min(i, n));
}

// Reports any path with a component that is exactly "..", even one like "a/../b" that would stay
// inside. Names that merely contain dots, such as "..a" or "a..b", pass. Both kinds of slash count
// as separators.
bool zipPathClimbsOut(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}
