#include "Utility/BoundedFileReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

void FileDescriptor::reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

FileReadStatus openRegularDescriptor(const fs::path& path, int access, FileDescriptor& fd, std::uintmax_t& size) {
    size = 0;
    // Opened without waiting, so that a named pipe without a writer does not
    // block; reads and writes of a regular file then wait as usual.
    const int opened = ::open(path.c_str(), (access & O_ACCMODE) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int openError = errno;
    fd.reset(opened);
    if (opened < 0) {
        if (openError == ENOENT || openError == ENOTDIR) return FileReadStatus::Missing;
        // A folder opened for writing, or a socket.
        if (openError == EISDIR || openError == ENXIO) return FileReadStatus::NotRegularFile;
        return FileReadStatus::Unreadable;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        fd.reset();
        return FileReadStatus::Unreadable;
    }
    if (!S_ISREG(status.st_mode)) {
        fd.reset();
        return FileReadStatus::NotRegularFile;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fd.reset();
        return FileReadStatus::Unreadable;
    }
    size = static_cast<std::uintmax_t>(status.st_size);
    return FileReadStatus::Read;
}

std::string fileReadProblem(FileReadStatus status, std::uintmax_t maxBytes) {
    switch (status) {
    case FileReadStatus::Read: return {};
    case FileReadStatus::Missing: return "no such file";
    case FileReadStatus::NotRegularFile: return "not a regular file";
    case FileReadStatus::TooLarge: return "larger than " + std::to_string(maxBytes) + " bytes";
    case FileReadStatus::Unreadable: return "cannot be read";
    }
    return "cannot be read";
}

FileReadStatus openRegularFile(std::ifstream& in, const fs::path& path) {
    if (in.is_open()) in.close();
    {
        FileDescriptor fd;
        std::uintmax_t size = 0;
        const FileReadStatus found = openRegularDescriptor(path, O_RDONLY, fd, size);
        if (found != FileReadStatus::Read) return found;
    }
    in.open(path, std::ios::in | std::ios::binary);
    return in.is_open() ? FileReadStatus::Read : FileReadStatus::Unreadable;
}

FileReadStatus regularFileWithin(const fs::path& path, std::uintmax_t maxBytes, std::uintmax_t& size) {
    FileDescriptor fd;
    const FileReadStatus found = openRegularDescriptor(path, O_RDONLY, fd, size);
    if (found != FileReadStatus::Read) return found;
    return size > maxBytes ? FileReadStatus::TooLarge : FileReadStatus::Read;
}

FileReadStatus readFileWithin(const fs::path& path, std::uintmax_t maxBytes, std::string& data) {
    data.clear();
    FileDescriptor fd;
    std::uintmax_t size = 0;
    const FileReadStatus found = openRegularDescriptor(path, O_RDONLY, fd, size);
    if (found != FileReadStatus::Read) return found;
    if (size > maxBytes) return FileReadStatus::TooLarge;

    // The byte beyond the size takes the read that finds the end, so only a
    // file that grew makes the buffer grow.
    data.resize(static_cast<std::size_t>(size) + 1);
    std::size_t filled = 0;
    for (;;) {
        // One byte of room beyond the bound shows a file that grew past it.
        if (filled == data.size()) {
            if (filled > maxBytes) {
                data.clear();
                return FileReadStatus::TooLarge;
            }
            data.resize(std::min<std::uintmax_t>(maxBytes + 1, std::max<std::size_t>(filled * 2, 4096)));
        }
        const ssize_t got = ::read(fd.get(), data.data() + filled, data.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            data.clear();
            return FileReadStatus::Unreadable;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) {
        data.clear();
        return FileReadStatus::TooLarge;
    }
    data.resize(filled);
    return FileReadStatus::Read;
}

BoundedLineReader::BoundedLineReader(std::istream& in, std::size_t maxLength)
    : BoundedLineReader(in, maxLength, maxLength) {}

BoundedLineReader::BoundedLineReader(std::istream& in, std::size_t keptLength, std::size_t longestLength)
    : m_in(in), m_kept(keptLength), m_longest(std::max(keptLength, longestLength)) {}

BoundedLineReader::Status BoundedLineReader::next(std::string& line) {
    line.clear();
    if (m_in.bad()) return Status::Unreadable;

    // istream::getline in chunks: it stops at a line feed (taken, not stored),
    // at the end of the stream, or when the chunk is full (failbit without
    // eofbit), and keeps the stream's own error state.
    char chunk[4096];
    std::size_t run = 0;  // bytes of this line so far, line feed not counted
    char last = '\0';
    bool started = false;
    for (;;) {
        m_in.getline(chunk, sizeof chunk);
        const auto extracted = static_cast<std::size_t>(m_in.gcount());
        if (m_in.bad()) return Status::Unreadable;
        const bool full = m_in.fail() && !m_in.eof();
        const bool endOfStream = m_in.eof();
        if (extracted == 0 && m_in.fail()) {
            if (!started) return Status::End;
            break;  // the last line had no line end
        }
        started = true;
        const bool lineFeed = !full && !endOfStream;
        const std::size_t stored = lineFeed ? extracted - 1 : extracted;
        if (line.size() < m_kept) line.append(chunk, std::min(stored, m_kept - line.size()));
        if (stored > 0) last = chunk[stored - 1];
        run += stored;
        if (full) {
            m_in.clear();
            // A CR may still come before the line feed: one byte of grace.
            if (run > m_longest + 1) {
                m_in.setstate(std::ios::failbit);
                return Status::TooLong;
            }
            continue;
        }
        break;
    }
    if (last == '\r' && run > 0) {
        --run;
        if (line.size() > run) line.pop_back();
    }
    if (run > m_longest) {
        m_in.setstate(std::ios::failbit);
        return Status::TooLong;
    }
    ++m_lineNumber;
    return run > m_kept ? Status::CutLine : Status::Line;
}
