/*
 * Checks that reading text lines, whole files and settings stays within fixed bounds of length,
 * size and memory. The line reader runs over in-memory streams, and its results are compared as
 * whole sequences of status and text. The file functions run on real files, folders, pipes,
 * devices and links in folders obtained from freshDir, and must tell a file that is too large from
 * something that is no regular file. Where a refusal could cost memory, a growth meter is created
 * before the reads and checked after the last of them.
 */
#include "Utility/BoundedFileReading.h"
#include "Utility/ProfileFile.h"

#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo::test;
using Status = BoundedLineReader::Status;

namespace {

// What one call of next gave. The defaulted comparison covers both status and text, so two whole
// vectors of reads can be compared in a single expectation.
struct Read {
    Status status;
    std::string line;
    bool operator==(const Read&) const = default;
};

// Lets a failed comparison print readable reads. The names are picked by the numeric value of the
// status, so their order must match the order of the enumerators. Text over 20 characters is
// shortened and its full length added, which keeps the 5000 and 100000 character cases legible.
std::ostream& operator<<(std::ostream& out, const Read& read) {
    const char* names[] = {"Line", "CutLine", "TooLong", "End", "Unreadable"};
    return out << names[static_cast<int>(read.status)] << " \"" << read.line.substr(0, 20)
               << (read.line.size() > 20 ? "...\" (" + std::to_string(read.line.size()) + ")" : "\"");
}

// Every read until the end or a refusal, then one more to show it stays ended.
std::vector<Read> readAll(const std::string& text, std::size_t kept, std::size_t longest) {
    std::istringstream in(text);
    BoundedLineReader lines(in, kept, longest);
    std::vector<Read> reads;
    for (;;) {
        // Each read starts from an empty string, so the text recorded for it comes from this call
        // and not from the line before.
        Read read{Status::End, {}};
        read.status = lines.next(read.line);
        reads.push_back(read);
        if (read.status != Status::Line && read.status != Status::CutLine) break;
    }
    // This extra read is why the expected lists finish with two End entries after a normal end,
    // but with TooLong and one End after a refusal.
    Read after{Status::End, {}};
    after.status = lines.next(after.line);
    reads.push_back(after);
    return reads;
}

// Binary mode keeps CR LF as written. The temporary stream closes at the end of the statement, so
// the bytes are in the file before a test reads it.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

} // namespace

TEST(BoundedLineReader, HandsOutLinesWithinTheirBounds) {
    const std::string k5000(5000, 'k');
    // Here kept is how many characters of a line are handed out, and longest is the length beyond
    // which reading stops. With 5 and 100, nine digits come back as CutLine "12345" and reading
    // goes on, while 101 characters give TooLong and the line after them is never delivered. The
    // CR of a CR LF counts towards neither bound: "12345\r\n" passes with both set to 5.
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept, longest;
        std::vector<Read> reads;
    };
    const Read end{Status::End, ""};
    const Case cases[] = {
        {"LF, CR LF and a last line without a line end", "a\r\nbb\n\nccc", 10, 10,
         {{Status::Line, "a"}, {Status::Line, "bb"}, {Status::Line, ""}, {Status::Line, "ccc"}, end, end}},
        {"an empty stream", "", 10, 10, {end, end}},
        {"a lone CR stays inside a line", "a\rb\n", 10, 10, {{Status::Line, "a\rb"}, end, end}},
        {"a line of exactly the kept length, with and without CR", "12345\n12345\r\n", 5, 5,
         {{Status::Line, "12345"}, {Status::Line, "12345"}, end, end}},
        {"a longer line is cut, the next read whole", "123456789\r\nok\n", 5, 100,
         {{Status::CutLine, "12345"}, {Status::Line, "ok"}, end, end}},
        {"a line longer than any of the format ends the reading", "ok\n" + std::string(101, 'x') + "\nlost\n", 5, 100,
         {{Status::Line, "ok"}, {Status::TooLong, "xxxxx"}, end}},
        {"... without a line end at all", std::string(100000, '\0'), 10, 10, {{Status::TooLong, std::string(10, '\0')}, end}},
        {"lines longer than the reader's own chunks", k5000 + "\n" + k5000 + "\r\n", 5000, 5000,
         {{Status::Line, k5000}, {Status::Line, k5000}, end, end}},
        {"a cut line that spans chunks", k5000 + "\nend", 3, 6000, {{Status::CutLine, "kkk"}, {Status::Line, "end"}, end, end}},
    };
    for (const Case& c : cases) EXPECT_EQ(readAll(c.text, c.kept, c.longest), c.reads) << c.what;
}

TEST(BoundedLineReader, CountsLinesAndLeavesTheRestOfTheStream) {
    std::istringstream in("one\ntwo\nthree\n");
    BoundedLineReader first(in, 10);
    std::string line;
    ASSERT_EQ(first.next(line), Status::Line);
    EXPECT_EQ(first.lineNumber(), 1u);
    // A second reader on the same stream goes on where the first stopped.
    BoundedLineReader second(in, 10);
    ASSERT_EQ(second.next(line), Status::Line);
    EXPECT_EQ(line, "two");
    std::string rest;
    // Reads the stream directly, past both readers. Had either of them taken more than its own
    // line from the stream, "three" would be missing or incomplete here.
    std::getline(in, rest);
    EXPECT_EQ(rest, "three");
}

TEST(BoundedLineReader, AReadErrorEndsTheReading) {
    FailingBuffer buffer("whole\nhalf");
    std::istream in(&buffer);
    BoundedLineReader lines(in, 100);
    std::string line;
    EXPECT_EQ(lines.next(line), Status::Line);
    // The unfinished "half" must not pass for a last line without a line end, as "ccc" does at a
    // normal end. The error also persists: the next call reports Unreadable again, not End.
    EXPECT_EQ(lines.next(line), Status::Unreadable);
    EXPECT_EQ(lines.next(line), Status::Unreadable);
}

TEST(ReadFileWithin, ReadsARegularFileUpToItsBound) {
    const fs::path folder = freshDir("bounded");
    writeFile(folder / "ten", "0123456789");
    std::string data;
    EXPECT_EQ(readFileWithin(folder / "ten", 10, data), FileReadStatus::Read);
    EXPECT_EQ(data, "0123456789");
    // The string still holds the ten bytes of the read before, so finding it empty afterwards
    // shows that a refusal clears it. The bound is inclusive: 10 admits ten bytes, 9 does not.
    EXPECT_EQ(readFileWithin(folder / "ten", 9, data), FileReadStatus::TooLarge);
    EXPECT_TRUE(data.empty());
    writeFile(folder / "empty", "");
    EXPECT_EQ(readFileWithin(folder / "empty", 9, data), FileReadStatus::Read);
    EXPECT_EQ(readFileWithin(folder / "none", 9, data), FileReadStatus::Missing);
    EXPECT_EQ(readFileWithin(folder, 9, data), FileReadStatus::NotRegularFile);
    EXPECT_EQ(fileReadProblem(FileReadStatus::TooLarge, 9), "larger than 9 bytes");
    EXPECT_EQ(fileReadProblem(FileReadStatus::NotRegularFile), "not a regular file");

    struct Case {
        fs::path path;
        std::uintmax_t bound;
        FileReadStatus status;
        std::uintmax_t size;
    };
    const Case cases[] = {
        {folder / "ten", 10, FileReadStatus::Read, 10},
        {folder / "ten", 9, FileReadStatus::TooLarge, 10},
        {folder / "empty", 0, FileReadStatus::Read, 0},
        {folder / "none", 9, FileReadStatus::Missing, 0},
        {folder, 1 << 20, FileReadStatus::NotRegularFile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string() + " within " + std::to_string(c.bound));
        // 99 matches no expected size, so a call that left the size untouched would fail. A file
        // over the bound still reports its real size, 10 here, while a missing file or a folder
        // reports 0.
        std::uintmax_t size = 99;
        EXPECT_EQ(regularFileWithin(c.path, c.bound, size), c.status);
        EXPECT_EQ(size, c.size);
    }
}

TEST(ReadFileWithin, ALargeFileTakesNoBufferTwiceItsSize) {
    // Elevation tiles are read whole, tens of megabytes each.
    const fs::path folder = freshDir("large");
    const std::string bytes(4 << 20, 't');
    writeFile(folder / "tile", bytes);
    std::string data;
    // The bound is 8 MiB for a file of 4 MiB, so a buffer reserved to the bound would fail the
    // capacity check below just as one grown to double size would. The capacity has to stay under
    // 6 MiB.
    ASSERT_EQ(readFileWithin(folder / "tile", 8 << 20, data), FileReadStatus::Read);
    EXPECT_EQ(data, bytes);
    EXPECT_LT(data.capacity(), bytes.size() + bytes.size() / 2);
}

TEST(ReadFileWithin, RefusesWhatNeverEndsOrWouldFillTheMemory) {
    const fs::path folder = freshDir("hostile");
    const PeakMemoryGrowth memory;
    for (const HostileKind kind : allHostileKinds()) {
        SCOPED_TRACE(hostileName(kind));
        const fs::path path = placeHostileFile(kind, folder / "file");
        std::string data;
        const FileReadStatus status = readFileWithin(path, 1024 * 1024, data);
        // The sparse file is a regular file and is refused for its size; the other kinds are
        // refused for what they are.
        EXPECT_EQ(status, kind == HostileKind::SparseZeros ? FileReadStatus::TooLarge : FileReadStatus::NotRegularFile);
        EXPECT_TRUE(data.empty());
        std::ifstream in;
        // Opening takes no size bound, so the sparse file does open here, although both calls that
        // take a bound refuse it.
        EXPECT_EQ(openRegularFile(in, path), kind == HostileKind::SparseZeros ? FileReadStatus::Read
                                                                              : FileReadStatus::NotRegularFile);
        EXPECT_EQ(in.is_open(), kind == HostileKind::SparseZeros);
        std::uintmax_t size = 0;
        EXPECT_EQ(regularFileWithin(path, 1024 * 1024, size),
                  kind == HostileKind::SparseZeros ? FileReadStatus::TooLarge : FileReadStatus::NotRegularFile);
    }
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}

TEST(OpenRegularDescriptor, OpensRegularFilesAloneForReadingOrWriting) {
    const fs::path folder = freshDir("descriptor");
    writeFile(folder / "ten", "0123456789");
    const FifoWithLateWriter fifo(folder / "fifo");
    struct Case {
        fs::path path;
        int access;
        FileReadStatus status;
        std::uintmax_t size;
    };
    // A path that leads through a regular file, as "ten/below" does, counts as missing. A link is
    // judged by its target, so the one to /dev/zero is no regular file.
    const Case cases[] = {
        {folder / "ten", O_RDONLY, FileReadStatus::Read, 10},
        {folder / "ten", O_RDWR, FileReadStatus::Read, 10},
        {folder / "none", O_RDONLY, FileReadStatus::Missing, 0},
        {folder / "ten" / "below", O_RDONLY, FileReadStatus::Missing, 0},
        {folder, O_RDONLY, FileReadStatus::NotRegularFile, 0},
        {folder, O_RDWR, FileReadStatus::NotRegularFile, 0},
        {fifo.path(), O_RDONLY, FileReadStatus::NotRegularFile, 0},
        {fifo.path(), O_RDWR, FileReadStatus::NotRegularFile, 0},
        {"/dev/zero", O_RDONLY, FileReadStatus::NotRegularFile, 0},
        {linkToDevZero(folder / "zero"), O_RDWR, FileReadStatus::NotRegularFile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string() + (c.access == O_RDWR ? " for writing" : " for reading"));
        FileDescriptor fd;
        std::uintmax_t size = 99;
        EXPECT_EQ(openRegularDescriptor(c.path, c.access, fd, size), c.status);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(fd.isOpen(), c.status == FileReadStatus::Read);
        // For an opened file, the flags masked below equal the requested access mode only if
        // O_NONBLOCK is no longer set on the descriptor.
        if (!fd.isOpen()) continue;
        // Opened without waiting, the file is then read and written as usual.
        EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & (O_NONBLOCK | O_ACCMODE), c.access);
        char first = 0;
        EXPECT_EQ(::pread(fd.get(), &first, 1, 0), 1);
        EXPECT_EQ(first, '0');
        // This overwrites the '0' that the check above reads, so the read-only case on the same
        // file has to come before this one in the table. A further case on that file placed later
        // would find 'A'.
        if (c.access == O_RDWR) {
            EXPECT_EQ(::pwrite(fd.get(), "A", 1, 0), 1);
        }
    }
    // Checked after the loop, so it covers opening the pipe both for reading and for writing.
    EXPECT_FALSE(fifo.readerWaited());
}

TEST(ProfileFileReading, RefusesAFileThatIsNoProfileFile) {
    const fs::path folder = freshDir("ini");
    writeFile(folder / "good.ini", "[GENERAL]\r\nDESCRIPTION = \"a map\"\r\n");
    // Starts out filled, so that finding it empty shows a successful read clears an earlier
    // problem. The lookup also ignores the case of section and key, and drops the spaces around
    // the equals sign and the quotes.
    std::string problem = "stale";
    EXPECT_EQ(readProfileString((folder / "good.ini").string(), "general", "description", "-", &problem), "a map");
    EXPECT_TRUE(problem.empty());

    const PeakMemoryGrowth memory;
    struct Case {
        const char* what;
        fs::path path;
    };
    // The setting stands before the overlong line, yet the default "-" is expected: such a file is
    // refused as a whole, not read as far as it is sound. The sparse file below begins with the
    // same setting for the same reason.
    writeFile(folder / "long.ini", "[GENERAL]\nDESCRIPTION=x\n" + endlessLine(LongestProfileLine + 1) + "\n");
    const Case cases[] = {
        {"a line longer than any setting", folder / "long.ini"},
        {"a named pipe", makeFifo(folder / "fifo.ini")},
        {"/dev/zero", "/dev/zero"},
        {"a link to /dev/zero", linkToDevZero(folder / "zero.ini")},
        {"a sparse file of zeros", makeSparseFile(folder / "sparse.ini", SparseFileSize, "[GENERAL]\nDESCRIPTION=x\n")},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a message left by the case before cannot satisfy the check.
        problem.clear();
        EXPECT_EQ(readProfileString(c.path.string(), "GENERAL", "DESCRIPTION", "-", &problem), "-") << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}
