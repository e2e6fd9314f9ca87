#include "FastPlot/FastPlotFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

void FastPlotFileHeader::encode(std::uint8_t* out) const {
    record::putInt32(out, version);
    record::putInt32(out + 4, nextAvail);
    std::memcpy(out + 8, needsCleaningWord.data(), 4);
}

void FastPlotFileHeader::decode(const std::uint8_t* in) {
    version = record::getInt32(in);
    nextAvail = record::getInt32(in + 4);
    std::memcpy(needsCleaningWord.data(), in + 8, 4);
}

FilePtr openFile(const std::string& path, const char* mode) {
    FilePtr file(std::fopen(path.c_str(), mode));
    if (file) std::setvbuf(file.get(), nullptr, _IOFBF, 64 * 1024);
    return file;
}

bool finishWriting(FilePtr& file) {
    if (!file) return false;
    const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    const bool closed = std::fclose(file.release()) == 0;
    return flushed && closed;
}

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

std::int64_t bytesRemaining(std::FILE* file) {
    const std::int64_t length = fileLength(file);
    const std::int64_t position = filePosition(file);
    if (length < 0 || position < 0) return 0;
    return std::max<std::int64_t>(0, length - position);
}

bool isBeforeEndOfFile(std::FILE* file) {
    if (std::feof(file) || std::ferror(file)) return false;
    const std::int64_t position = filePosition(file);
    const std::int64_t length = fileLength(file);
    return position >= 0 && length >= 0 && position < length;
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

bool setNeedsCleaningFlag(std::FILE* file, std::uint8_t value) {
    FastPlotFileHeader header;
    if (!seekTo(file, 0) || !readFileHeader(file, header)) return false;
    header.setNeedsCleaning(value);
    return writeFileHeader(file, header);
}

RecordWalk::RecordWalk(std::FILE* file) : m_file(file), m_length(fileLength(file)) {}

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

void putText(std::uint8_t* p, std::size_t size, const std::string& text) {
    std::memset(p, 0, size);
    const std::string cut = cutText(text, size - 1);
    std::memcpy(p, cut.data(), cut.size());
}

std::string getText(const std::uint8_t* p, std::size_t size) {
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, size));
    return std::string(reinterpret_cast<const char*>(p), end ? static_cast<std::size_t>(end - p) : size);
}

} // namespace record
