/*
 * Checks downloaded archives, unpacks them into a staging folder and moves the staged files into
 * the program folder under a journal that lets the moves be undone. install() drives the sequence:
 * it first settles a journal left behind, then unpackIntoStaging fills the staging folder, and
 * swapIn runs only if that succeeded. These two stages share no list in memory; swapIn finds its
 * work by walking the staging folder. checkArchives is a separate pass that install() does not
 * call, so the caller has to run it beforehand to have the digests compared. Failures come back as
 * false, with the text added to reasons.
 */
#include "updater/UpdateInstaller.h"

#include "AutoUpdate/UpdateRecovery.h"
#include "AutoUpdate/UpdateSignature.h"
#include "Utility/BoundedFileReading.h"
#include "Zip/ZipReader.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs with another current folder: the unzip wrapper unpacks below the folder
// that is current when an archive is opened.
class CurrentFolder {
public:
    // The current folder belongs to the whole process, so relative paths used on other threads
    // change their meaning too while this object lives. If the old folder cannot be read, no
    // change is tried and entered() is false.
    explicit CurrentFolder(const fs::path& folder) {
        m_previous = fs::current_path(m_error);
        if (!m_error) fs::current_path(folder, m_error);
    }
    ~CurrentFolder() {
        std::error_code ec;
        // An empty m_previous means the old folder was never learned, so there is nothing to
        // return to. The error_code overload keeps a failure here from throwing out of the
        // destructor.
        if (!m_previous.empty()) fs::current_path(m_previous, ec);
    }
    bool entered() const { return !m_error; }

private:
    fs::path m_previous;
    std::error_code m_error;
};

// Appends records to the journal, each on disk before the step it names is taken.
class JournalWriter {
public:
    ~JournalWriter() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool create(const fs::path& file, std::string& error) {
        // O_EXCL makes this fail if a journal already exists, so the records of an unfinished run
        // are never overwritten; O_NOFOLLOW refuses a link under that name.
        m_fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            error = "cannot create the journal " + file.string() + ": " + std::strerror(errno);
            return false;
        }
        return append(JournalHeader, error);
    }
    bool append(const std::string& record, std::string& error) {
        const std::string line = record + "\n";
        const char* data = line.data();
        std::size_t left = line.size();
        // write() may take only part of the line: if 12 of 20 bytes are taken, the next round
        // sends the remaining 8. An interrupted call is repeated, while a result of zero counts as
        // a failure and so cannot loop forever.
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                error = std::string("cannot write the journal: ") + std::strerror(errno);
                return false;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        // The record has to reach the disk before the caller acts on it. Without this flush a
        // crash could leave a moved file that no journal line mentions, and recovery would not
        // know to undo it.
        if (::fdatasync(m_fd) != 0) {
            error = std::string("cannot write the journal: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    int m_fd = -1;
};

} // namespace

bool listArchiveEntries(const fs::path& archive, std::vector<ArchiveEntryInfo>& entries, std::string& error) {
    entries.clear();
    // The unzip library opens what the path names: a named pipe would make it
    // wait for a writer.
    std::uintmax_t size = 0;
    // The limit is the largest possible value, so size never refuses an archive here; the call is
    // made for its check that the path is a regular file.
    const FileReadStatus found = regularFileWithin(archive, std::numeric_limits<std::uintmax_t>::max(), size);
    if (found != FileReadStatus::Read) {
        error = "it cannot be read: " + fileReadProblem(found);
        return false;
    }
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) {
        error = "it is not a ZIP archive";
        return false;
    }
    unz_global_info64 global{};
    bool ok = unzGetGlobalInfo64(zip, &global) == UNZ_OK;
    // An archive without entries skips the walk and counts as already at its end, so it gives true
    // with an empty list.
    int walk = ok && global.number_entry > 0 ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE;
    while (ok && walk == UNZ_OK) {
        unz_file_info64 info{};
        ok = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
        if (!ok) break;
        // The first call fetched only the length, this buffer is sized from it, and the second
        // call fills it. A 9-byte name is read with a buffer size of 10, the extra byte being the
        // string's own terminator. Keeping the full stored length means that a zero byte inside a
        // name stays visible to the later checks.
        std::string name(info.size_filename, '\0');
        ok = unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size() + 1), nullptr, 0,
                                     nullptr, 0) == UNZ_OK;
        if (!ok) break;
        // Unix archives keep the file type in the high half of the external attributes.
        const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xFF;
        // The host number is the high byte of the version field, so 0x031E gives 3, Unix. Only
        // then do the upper 16 bits hold a file mode; for other hosts isLink stays false.
        const auto mode = static_cast<mode_t>(info.external_fa >> 16);
        entries.push_back({name, host == 3 && S_ISLNK(mode)});
        walk = unzGoToNextFile(zip);
    }
    unzClose(zip);
    // The walk must have ended at the end of the list and found as many entries as the archive
    // declares. After a failure, entries may hold the part read so far and must not be used.
    if (!ok || walk != UNZ_END_OF_LIST_OF_FILE || entries.size() != global.number_entry) {
        error = "its list of entries cannot be read";
        return false;
    }
    return true;
}

UpdateInstaller::UpdateInstaller(fs::path programFolder, InstallObserver& observer)
    : m_programFolder(std::move(programFolder)), m_observer(observer) {}

// Goes through all files and collects every reason instead of stopping at the first, so one log
// shows everything that is wrong. An archive that is unreadable or has the wrong digest is not
// opened as a ZIP at all.
bool UpdateInstaller::checkArchives(const std::vector<ListedFile>& files, const fs::path& downloadFolder,
                                    std::string& reasons) const {
    reasons.clear();
    for (const auto& file : files) {
        const fs::path archive = downloadFolder / file.name;
        const std::string digest = sha256FileHex(archive);
        if (digest.empty()) {
            reasons += "cannot read the downloaded " + file.name + "\r\n";
            continue;
        }
        // This is a plain text comparison in which case matters; readFileList stores the listed
        // digests in lower case.
        if (digest != file.sha256) {
            reasons += file.name + " does not match its digest in the file list\r\n";
            continue;
        }
        std::vector<ArchiveEntryInfo> entries;
        std::string error;
        if (!listArchiveEntries(archive, entries, error)) {
            reasons += file.name + ": " + error + "\r\n";
            continue;
        }
        for (const auto& entry : entries) {
            const std::string refused = refusedEntryReason(entry.storedName, entry.isLink);
            if (!refused.empty())
                reasons += file.name + ": the entry \"" + printableName(entry.storedName) + "\" is refused: " + refused +
                           "\r\n";
        }
    }
    return reasons.empty();
}

bool UpdateInstaller::hasJournal(const fs::path& programFolder) { return entryExists(programFolder / JournalFileName); }

bool UpdateInstaller::recover(const fs::path& programFolder, std::string& reasons) {
    return recoverUnfinishedUpdate(programFolder, reasons);
}

bool UpdateInstaller::install(const std::vector<ListedFile>& files, const fs::path& downloadFolder,
                              std::string& reasons) {
    reasons.clear();
    // An unfinished run must be settled first: its journal would make the exclusive create in
    // swapIn fail, and its backup folder may hold the only copy of the old files.
    if (hasJournal(m_programFolder) && !recover(m_programFolder, reasons)) return false;
    // With no journal left, nothing says what a remaining backup folder belongs to. Renaming old
    // files into it could overwrite what it holds, so the installation stops before touching
    // anything.
    if (entryExists(m_programFolder / BackupFolderName)) {
        reasons += "the backup folder of an earlier update is in the way: " +
                   (m_programFolder / BackupFolderName).string() + "\r\n";
        return false;
    }
    const bool installed = unpackIntoStaging(files, downloadFolder, reasons) && swapIn(reasons);
    std::error_code ec;
    // Staging is removed after success and failure alike. It holds only unpacked copies, and its
    // removal has no influence on the result.
    fs::remove_all(m_programFolder / StagingFolderName, ec);
    return installed;
}

bool UpdateInstaller::unpackIntoStaging(const std::vector<ListedFile>& files, const fs::path& downloadFolder,
                                        std::string& reasons) {
    const fs::path staging = m_programFolder / StagingFolderName;
    std::error_code ec;
    fs::remove_all(staging, ec);
    // mkdir fails if the folder still exists, so leftovers that remove_all could not delete are
    // caught here and never mixed into the new build. Mode 0700 keeps other users out of the
    // staged files.
    if (::mkdir(staging.c_str(), 0700) != 0) {
        reasons += "cannot create the staging folder " + staging.string() + ": " + std::strerror(errno) + "\r\n";
        return false;
    }
    // The archives are opened after this change of folder, so programFolder and downloadFolder
    // have to be absolute; a relative path would be looked up below the staging folder. The old
    // folder is restored on every return.
    CurrentFolder inStaging(staging);
    if (!inStaging.entered()) {
        reasons += "cannot enter the staging folder " + staging.string() + "\r\n";
        return false;
    }
    const std::size_t fileCount = files.size();
    for (std::size_t i = 0; i < fileCount; ++i) {
        const std::string& name = files[i].name;
        const fs::path archive = downloadFolder / name;
        // What is unpacked is checked again here, not only before the wait.
        std::vector<ArchiveEntryInfo> entries;
        std::string error;
        if (!listArchiveEntries(archive, entries, error)) {
            reasons += name + ": " + error + "\r\n";
            return false;
        }
        for (const auto& entry : entries) {
            if (const std::string refused = refusedEntryReason(entry.storedName, entry.isLink); !refused.empty()) {
                reasons += name + ": the entry \"" + printableName(entry.storedName) + "\" is refused: " + refused + "\r\n";
                return false;
            }
        }
        ZipHandle* zip = openZipFile(archive);
        if (!zip) {
            reasons += name + ": it cannot be opened as a ZIP archive\r\n";
            return false;
        }
        ZipEntry summary;
        // Index -1 asks for the archive as a whole, and summary.index then holds the number of
        // entries. It must equal the count from listArchiveEntries, because entries[j] below is
        // taken to be the same entry as item j.
        getZipItem(zip, -1, summary);
        const int entryCount = summary.index;
        if (entryCount < 0 || static_cast<std::size_t>(entryCount) != entries.size()) {
            reasons += name + ": its list of entries cannot be read\r\n";
            closeZip(zip);
            return false;
        }
        for (int j = 0; j < entryCount; ++j) {
            ZipEntry entry;
            std::uint32_t result = getZipItem(zip, j, entry);
            char text[1024] = {};
            // The refusal check was made on the stored name, but the unpacking uses the wrapper's
            // name. If the two differ, the checked name is not the one that would be written, so
            // the archive is treated as corrupt.
            if (result == ZIP_SUCCESS && entry.name != entries[static_cast<std::size_t>(j)].storedName)
                result = ZIP_CORRUPT;
            if (result == ZIP_SUCCESS) {
                m_observer.installLog("unpacking " + entry.name);
                const bool folderEntry = entry.name.back() == '/' || entry.name.back() == '\\';
                const fs::path staged = staging / entry.name;
                if (folderEntry) {
                    fs::create_directories(staged, ec);
                    if (ec) result = ZIP_CANNOT_OPEN_FILE;
                } else {
                    // A file that an earlier archive unpacked read-only is replaced all the same.
                    const auto status = fs::symlink_status(staged, ec);
                    // symlink_status does not follow links, and a file that is not there yet is no
                    // regular file, so only an existing staged file without owner write permission
                    // is changed.
                    if (fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
                        fs::permissions(staged, fs::perms::owner_write, fs::perm_options::add, ec);
                    result = unzipItemToFile(zip, j, entry.name);
                }
                zipResultText(result, text, sizeof text);
                m_observer.installLog((result == ZIP_SUCCESS ? std::string(" unzip ok") : std::string(text)) + "\r\n");
            } else {
                zipResultText(result, text, sizeof text);
            }
            if (result != ZIP_SUCCESS) {
                reasons += name + ": the entry \"" + printableName(entries[static_cast<std::size_t>(j)].storedName) +
                           "\" cannot be unpacked: " + text + "\r\n";
                closeZip(zip);
                return false;
            }
            m_observer.installProgress(static_cast<int>(static_cast<long long>(j) * 1000 * static_cast<long long>(i + 1) /
                                                        (static_cast<long long>(entryCount) *
                                                         static_cast<long long>(fileCount))));
        }
        closeZip(zip);
        // Each archive is deleted once its entries are all staged. If a later archive or the swap
        // fails, this one has to be downloaded again.
        fs::remove(archive, ec);
    }
    return true;
}

bool UpdateInstaller::swapIn(std::string& reasons) {
    const fs::path staging = m_programFolder / StagingFolderName;
    const fs::path backup = m_programFolder / BackupFolderName;
    std::error_code ec;

    struct Swap {
        fs::path relative;
        bool replacesOld = false;
    };
    std::vector<Swap> swaps;
    for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        // Folders are not listed themselves; takeStep creates those that a file needs. An empty
        // folder in the update is therefore not carried into the program folder.
        if (fs::is_directory(status)) continue;
        const fs::path relative = fs::relative(it->path(), staging, ec);
        if (!fs::is_regular_file(status)) {
            reasons += "the update holds something that is not a file: " + relative.string() + "\r\n";
            return false;
        }
        swaps.push_back({relative, false});
    }
    // An error also ends the loop above, possibly with only some of the files listed. Going on
    // would install part of a build.
    if (ec) {
        reasons += "cannot list the staging folder: " + ec.message() + "\r\n";
        return false;
    }
    // Directory iteration has no defined order; sorting fixes the order of the swaps, of the
    // journal and of the progress reports.
    std::sort(swaps.begin(), swaps.end(), [](const Swap& a, const Swap& b) { return a.relative < b.relative; });

    // Nothing is moved before every file has a place: a folder of the update must
    // be a real folder (a link could lead out of the program folder), and a file
    // of the update must not meet a folder.
    for (auto& swap : swaps) {
        fs::path prefix;
        for (auto part = swap.relative.begin(); part != swap.relative.end(); ++part) {
            // The last part is the file name and is checked separately. For a/b/c.dll the loop
            // looks at a and then a/b.
            if (std::next(part) == swap.relative.end()) break;
            prefix /= *part;
            const auto status = fs::symlink_status(m_programFolder / prefix, ec);
            if (fs::exists(status) && !fs::is_directory(status))
                reasons += prefix.string() + " in the program folder is a file or a link where the update needs a folder\r\n";
        }
        const auto status = fs::symlink_status(m_programFolder / swap.relative, ec);
        if (fs::is_directory(status))
            reasons += swap.relative.string() + " in the program folder is a folder where the update has a file\r\n";
        // A link at the target counts as existing even if it points nowhere, so the link itself is
        // moved to the backup and its destination stays untouched.
        swap.replacesOld = fs::exists(status);
    }
    if (!reasons.empty()) return false;

    m_observer.installLog("installing " + std::to_string(swaps.size()) + " files\r\n");
    JournalWriter journal;
    std::vector<JournalRecord> done;
    std::string error;
    // The record goes to disk first and into done only if that worked. A step may still fail after
    // its record was made, so the last entry of done can name something that did not happen.
    auto record = [&](const char* kind, const fs::path& path) {
        if (!journal.append(std::string(kind) + " " + path.generic_string(), error)) return false;
        done.push_back({kind, path.generic_string()});
        return true;
    };
    // Makes the missing parent folders, moves the old file away if there is one, then moves the
    // new file in. For a new a/b/c.dll where only a exists, the journal gets a folder record for
    // a/b and a new-file record. Folders that already existed are never recorded, as undoing must
    // not claim them.
    auto takeStep = [&](const Swap& swap) {
        fs::path prefix;
        for (auto part = swap.relative.begin(); std::next(part) != swap.relative.end(); ++part) {
            prefix /= *part;
            if (entryExists(m_programFolder / prefix)) continue;
            if (!record(JournalFolderRecord, prefix)) return false;
            if (!fs::create_directory(m_programFolder / prefix, ec)) {
                error = "cannot create the folder " + prefix.string() + ": " + ec.message();
                return false;
            }
        }
        const fs::path target = m_programFolder / swap.relative;
        if (swap.replacesOld) {
            if (!record(JournalBackupRecord, swap.relative)) return false;
            // The error code is not looked at here: without the backup folder the rename that
            // follows fails and reports it.
            fs::create_directories((backup / swap.relative).parent_path(), ec);
            if (!zelvo::platform::renameDurably(target, backup / swap.relative, &error)) return false;
        } else if (!record(JournalNewRecord, swap.relative)) {
            return false;
        }
        return zelvo::platform::renameDurably(staging / swap.relative, target, &error);
    };

    bool swapped = journal.create(m_programFolder / JournalFileName, error);
    if (!swapped) {
        reasons += error + "\r\n";
        return false;
    }
    for (std::size_t i = 0; swapped && i < swaps.size(); ++i) {
        swapped = takeStep(swaps[i]);
        if (swapped) m_observer.fileInstalled(i, swaps.size(), swaps[i].relative);
        else reasons += swaps[i].relative.string() + ": " + error + "\r\n";
    }
    // Until this record is on disk the installation counts as unfinished, so failing to write it
    // undoes the swaps even though every file is in place.
    if (swapped && !journal.append(JournalDoneRecord, error)) {
        swapped = false;
        reasons += error + "\r\n";
    }
    if (!swapped) {
        // The undoing works from the records kept in memory, not from the file. If it fails, the
        // early return keeps backup and journal, which the next recovery needs.
        if (!undoJournalRecords(m_programFolder, done, reasons)) {
            reasons += "the program folder could not be put back as it was; the backup folder " + backup.string() +
                       " and the journal are kept, and the next start of the updater tries again\r\n";
            return false;
        }
        reasons += "the program folder was put back as it was\r\n";
    }
    // Reached after a complete swap or a complete undo. The journal goes last: if the run is
    // killed during the cleanup, the next start still finds it and can finish the work.
    removeUpdateWorkFolders(m_programFolder);
    fs::remove(m_programFolder / JournalFileName, ec);
    return swapped;
}
