#pragma once
// Reading the files that come from outside (menus, language texts, imported
// plots, tiles, update lists) with bounds, so that a hostile or broken file
// never hangs a reader or makes it grow without end:
//
// - only regular files are opened: a named pipe would block the open, and a
//   device such as /dev/zero (or a link to it) never ends;
// - a whole-file read refuses a file larger than its caller's bound;
// - a line reader holds at most a bounded part of one line, and a line longer
//   than any line of its format ends the reading.
//
// Each reader chooses its bounds from its own format, generous for real data.
// Nothing here logs: the reader that knows the file reports the refusal.
//
//   std::ifstream in;
//   if (openRegularFile(in, path) != FileReadStatus::Read) ...;
//   BoundedLineReader lines(in, 4096);
//   std::string line;
//   while (lines.next(line) == BoundedLineReader::Status::Line) ...;
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

enum class FileReadStatus {
    Read,
    Missing,         // nothing at the path
    NotRegularFile,  // a folder, device, pipe or socket (a link is followed)
    TooLarge,        // more bytes than the caller's bound
    Unreadable,      // cannot be opened or read
};

// The reason of a refusal as a log text: "no such file", "not a regular file",
// "larger than <maxBytes> bytes", "cannot be read"; empty for Read.
std::string fileReadProblem(FileReadStatus status, std::uintmax_t maxBytes = 0);

// An open file descriptor, closed with the object.
class FileDescriptor {
public:
    FileDescriptor() = default;
    // Takes the descriptor (-1: none).
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over: whoever takes it closes it.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Opens the path (access O_RDONLY or O_RDWR; nothing is created) only when it
// is a regular file, with size its size. A named pipe without a writer is
// never waited for. After a refusal fd is closed and size is 0.
FileReadStatus openRegularDescriptor(const std::filesystem::path& path, int access, FileDescriptor& fd,
                                     std::uintmax_t& size);

// Opens the path for binary reading only when it is a regular file; the
// stream stays closed otherwise. A named pipe is never opened, so this never
// waits for a writer.
FileReadStatus openRegularFile(std::ifstream& in, const std::filesystem::path& path);

// Whether the path could be read whole under maxBytes, without reading it:
// Read for a regular file of at most maxBytes bytes. size is the file's size
// when it is a regular file (also when TooLarge), 0 otherwise.
FileReadStatus regularFileWithin(const std::filesystem::path& path, std::uintmax_t maxBytes, std::uintmax_t& size);

// The whole regular file into data when it holds at most maxBytes bytes (a
// file that grows past the bound while it is read is refused too). data is
// empty after a refusal.
FileReadStatus readFileWithin(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& data);

// Text lines of a stream (LF or CR LF; a last line without a line end counts),
// read without looking ahead, so block readers that hand the stream on to each
// other may each use their own reader.
//
// Two bounds: keptLength, the most of one line handed out; longestLength (not
// below keptLength), the longest line the format can have. A line up to
// keptLength comes whole; a longer one up to longestLength comes cut to its
// first keptLength bytes (the rest of it is skipped); a longer one still means
// the stream is no text of this kind: TooLong, and the stream is left failed,
// so every later read of it ends.
class BoundedLineReader {
public:
    enum class Status {
        Line,        // a whole line, its line end removed
        CutLine,     // the first keptLength bytes of a longer line
        TooLong,     // a line longer than longestLength: reading ends
        End,         // no more lines
        Unreadable,  // a read error: reading ends
    };

    BoundedLineReader(std::istream& in, std::size_t maxLength);
    BoundedLineReader(std::istream& in, std::size_t keptLength, std::size_t longestLength);

    Status next(std::string& line);

    // Lines handed out so far (whole and cut), counting from 1 for the first.
    std::uint64_t lineNumber() const { return m_lineNumber; }
    std::size_t keptLength() const { return m_kept; }
    std::size_t longestLength() const { return m_longest; }

private:
    std::istream& m_in;
    std::size_t m_kept;
    std::size_t m_longest;
    std::uint64_t m_lineNumber = 0;
};
