#pragma once
// What the program cannot record because the disk is full, or cannot be written
// to at all, gathered from every place that writes so that the navigator is
// told once, not at every write.
// Writers report each write of their kind: a failure for want of space (see
// isDiskFullError) marks the kind as full, any other failure as failed. Once told, a kind is told again only after
// one of its writes succeeded and a quarter of an hour has passed, so that a
// disk that fills up again later is told again, while one that is at its brink
// (small writes pass, larger ones fail) is not told at every turn. The main
// window takes the new notices and shows them. Safe from any thread; one state of the whole process, as its
// disk is.
#include <filesystem>
#include <string>
#include <vector>

namespace zelvo::platform {

enum class Unrecorded {
    Tracks,    // track starts and track points of the user maps
    Settings,  // the settings store
};

// ENOSPC or EDQUOT: the write failed for want of space.
bool isDiskFullError(int errorNumber);
// The file system of the folder has (next to) no room left for this user: less
// than 64 KiB, or no free file entry. False when it cannot be asked.
bool hasNoSpaceLeft(const std::filesystem::path& folder);

void noteDiskFull(Unrecorded what);
// A write of the kind failed for another reason: a folder that cannot be
// written (a memory card the system made read-only after an error), a file
// taken away, a disk that fails. Told as the full disk is, once, naming the
// folder of the first failure.
void noteWriteFailed(Unrecorded what, const std::filesystem::path& folder);
void noteRecorded(Unrecorded what);
// The kinds that became unrecordable since the last call, each once, in the
// order of the enumeration.
std::vector<Unrecorded> takeDiskFullNotices();
struct WriteFailedNotice {
    Unrecorded what;
    std::filesystem::path folder;
    bool operator==(const WriteFailedNotice&) const = default;
};
// Those of noteWriteFailed, the same way.
std::vector<WriteFailedNotice> takeWriteFailedNotices();

// A write of the kind could not even begin, for a reason that is neither a full
// disk nor a folder that cannot be written: a file it needs is missing or
// cannot be read (a map deleted as a track started, a damaged track file left
// in the map). failure: the language key of the text naming what failed, with
// the file as its placeholder; error: the system's error number (0: none).
// Told as the others, once, naming the first.
void noteCannotStart(Unrecorded what, const std::string& failure, const std::filesystem::path& file, int error);
struct CannotStartNotice {
    Unrecorded what = Unrecorded::Tracks;
    std::string failure;
    std::filesystem::path file;
    int error = 0;
    bool operator==(const CannotStartNotice&) const = default;
};
std::vector<CannotStartNotice> takeCannotStartNotices();

// Tests only: nothing marked, nothing to tell.
void forgetDiskFullNotices();

} // namespace zelvo::platform
