#pragma once
// Temporary files with unpredictable names created exclusively in a chosen
// folder, and the atomic replacement of a file: the new contents go to a
// temporary file beside the target, are flushed to disk and then renamed over
// the target, so a reader sees the old file or the new one, never half of one.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zelvo::platform {

class TempFile {
public:
    // Creates <folder>/<prefix>XXXXXX<suffix> (mode 0600, never an existing
    // file). Throws std::system_error when the folder does not allow it.
    explicit TempFile(const std::filesystem::path& folder, std::string_view prefix = "tmp",
                      std::string_view suffix = "");
    // Removes the file unless it was kept or committed.
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The open file for writing and reading ("w+b"); null once closed.
    std::FILE* stream() { return m_stream; }
    // Writes all bytes; false on a short write.
    bool write(std::string_view data);
    // Flushes the stream and the file's data to disk.
    bool sync();
    // Closes the stream; the file stays until this object ends.
    bool close();
    // Closes the stream and leaves the file in place; returns its path.
    std::filesystem::path keep();
    // Flushes and syncs, gives the file the permissions of an existing target
    // (or the usual ones of a new file), renames it over the target and syncs the
    // folder. With replaceExisting false an existing target is refused (checked
    // and moved in one step). On failure the temporary file is removed, the
    // target is untouched, and error (when given) says why.
    bool commitTo(const std::filesystem::path& target, std::string* error = nullptr, bool replaceExisting = true);

private:
    void discard() noexcept;

    std::filesystem::path m_path;
    std::FILE* m_stream = nullptr;
    bool m_owned = false;
};

// Writes a file through a temporary file beside it; commit() puts it in place.
// Without commit() (an error, an exception) the target keeps its old contents.
class AtomicFileWriter {
public:
    // Throws std::system_error when the target's folder does not allow a new file.
    explicit AtomicFileWriter(std::filesystem::path target);
    std::FILE* stream() { return m_temp.stream(); }
    bool write(std::string_view data) { return m_temp.write(data); }
    bool commit(std::string* error = nullptr);
    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& tempPath() const { return m_temp.path(); }

private:
    std::filesystem::path m_target;
    TempFile m_temp;
};

// Replaces (or creates) the file with the given contents atomically.
bool replaceFileAtomically(const std::filesystem::path& target, std::string_view contents,
                           std::string* error = nullptr);

// Temporary files whose writing was cut short (the process ended between making
// and renaming them) stay behind. These name and remove them, for the folders
// whose writer starts and so knows that none of them is still being written.

// True for a name TempFile gives: prefix, six letters or digits, suffix.
bool isTempFileName(std::string_view name, std::string_view prefix, std::string_view suffix);
// The file an AtomicFileWriter temporary file (".<target>.XXXXXX.tmp") was meant
// to become; empty for any other name.
std::string atomicWriteTarget(std::string_view name);
// Removes the regular files of the folder whose names isStale accepts; the number
// removed.
std::size_t removeTempFiles(const std::filesystem::path& folder, const std::function<bool(const std::string&)>& isStale);

// Syncs a folder to the disk, so that the files made, renamed or removed in it
// stay so after a power cut; false when it could not be done.
bool syncFolder(const std::filesystem::path& folder);
// Syncs the data of the open file to the disk (tried again when a signal cut it
// short); false when it could not be done.
bool syncFileData(int fd);
// Syncs the data of the file at the path to the disk; false when it could not be done.
bool syncFileData(const std::filesystem::path& path);
// Syncs the whole file system that holds the open file (or folder): every file's
// data and every folder written on it, with one wait for the disk; false when
// it could not be done.
bool syncFileSystem(int fd);

// Renames over the target and makes the rename durable (syncs the folder).
bool renameDurably(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);

} // namespace zelvo::platform
