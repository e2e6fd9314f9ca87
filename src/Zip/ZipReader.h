#pragma once
// Unpacking ZIP archives into files below a base folder. Every operation returns a
// result code (the ZIP_... constants below) that is also kept in lastZipResult, and
// none throws. Typical use: make the target folder current, openZipFile, getZipItem
// with index -1 for the number of entries, then getZipItem and unzipItemToFile for
// each index upwards, closeZip.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// 100-nanosecond intervals since 1 January 1601 UTC, as archive tools on the
// original platform count file times.
using FileTime = std::uint64_t;

// Windows file attribute bits that entries carry.
constexpr std::uint32_t ZIP_ATTR_READONLY = 0x01;
constexpr std::uint32_t ZIP_ATTR_HIDDEN = 0x02;
constexpr std::uint32_t ZIP_ATTR_SYSTEM = 0x04;
constexpr std::uint32_t ZIP_ATTR_DIRECTORY = 0x10;
constexpr std::uint32_t ZIP_ATTR_ARCHIVE = 0x20;

// Result codes; zipResultText gives their messages.
constexpr std::uint32_t ZIP_SUCCESS = 0x0;
constexpr std::uint32_t ZIP_CANNOT_OPEN_FILE = 0x200;
constexpr std::uint32_t ZIP_WRITE_ERROR = 0x400;
// The entry holds more than the caller's bound: nothing of it is kept.
constexpr std::uint32_t ZIP_MORE_DATA = 0x600;
constexpr std::uint32_t ZIP_CORRUPT = 0x700;
constexpr std::uint32_t ZIP_READ_ERROR = 0x800;
constexpr std::uint32_t ZIP_PASSWORD_REQUIRED = 0x1000;
constexpr std::uint32_t ZIP_FAULTY_ARGUMENTS = 0x10000;
constexpr std::uint32_t ZIP_WRONG_MODE = 0x80000;
constexpr std::uint32_t ZIP_NOT_INITIALISED = 0x1000000;
constexpr std::uint32_t ZIP_INFLATE_ERROR = 0x5000000;
// Asks zipResultText for the text of lastZipResult.
constexpr std::uint32_t ZIP_LAST_RESULT = 0x1;

// One entry of an archive. For index -1 (the summary) index holds the number of
// entries and everything else is empty.
struct ZipEntry {
    std::int32_t index = 0;
    // The stored name with drive prefixes, leading separators and everything up to
    // the last framed parent-folder step removed.
    std::string name;
    std::uint32_t attributes = 0;
    FileTime accessTime = 0;
    FileTime creationTime = 0;
    FileTime modificationTime = 0;
    std::int32_t compressedSize = 0;
    std::int32_t uncompressedSize = 0;
};

class ZipReader;

struct ZipHandle {
    static constexpr std::uint32_t UnzipMode = 1;
    ZipHandle();
    ~ZipHandle();
    std::uint32_t mode = UnzipMode;
    std::unique_ptr<ZipReader> reader;
};

// The result of the last unzip operation of the process.
extern std::uint32_t lastZipResult;

// Opens an archive; the current folder becomes its base folder. Null on failure,
// with the code in lastZipResult. The handle is freed by closeZip.
ZipHandle* openZipFile(const std::filesystem::path& archive, const char* password = nullptr);
// Index -1 gives the summary entry, 0..count-1 a real entry.
std::uint32_t getZipItem(ZipHandle* handle, int index, ZipEntry& entry);
// Unpacks an entry to target; a relative target lies below the base folder and may
// not climb out of it with "..". "\" is accepted as a folder separator. An entry
// that inflates past maxBytes (0: no bound) stops there with ZIP_MORE_DATA,
// whatever size the archive claims for it.
std::uint32_t unzipItemToFile(ZipHandle* handle, int index, const std::string& target, std::uint64_t maxBytes = 0);
// Closes the archive and frees the handle.
std::uint32_t closeZip(ZipHandle* handle);
// Length of the code's message; copies it (cut to size - 1 characters) when a buffer
// of size above 0 is given. ZIP_LAST_RESULT stands for lastZipResult.
int zipResultText(std::uint32_t code, char* buffer, unsigned size);

// The name of an entry as its stored name is cut for unpacking (see ZipEntry::name).
std::string cutZipEntryName(const std::string& storedName);
// True when a relative path, with "\" or "/" as separators, has a ".." step and so
// could end up outside the folder it is meant to lie in.
bool zipPathClimbsOut(const std::string& relativePath);
