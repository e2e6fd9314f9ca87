/*
 * Brings the program folder back to a whole state after an installation that was cut short.
 * recoverUnfinishedUpdate reads the journal, takes its steps back unless it is marked done, then
 * removes the work folders and last the journal. What remains to be done is read from the disk
 * alone, so a recovery that is itself interrupted can be run again. Journal paths must pass the
 * same name test, refusedEntryReason, that is meant for archive entries.
 */
#include "AutoUpdate/UpdateRecovery.h"

#include "AutoUpdate/UpdateSignature.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A record a step, each a kind and a path: an installation of many thousands
// of files stays far below this. A larger journal is none of ours.
constexpr std::uintmax_t MaxJournalBytes = 16u * 1024 * 1024;

// Splits at both kinds of slash and keeps empty parts: "a//b" gives "a", "" and "b". Even an empty
// name gives one part, so the result always has a front element.
std::vector<std::string> components(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The complete lines of a journal: a line cut short by a kill names a step that
// was never taken.
bool readJournal(const fs::path& file, std::vector<JournalRecord>& records, bool& done, std::string& error) {
    records.clear();
    done = false;
    std::string data;
    if (!readWholeFile(file, data, MaxJournalBytes)) {
        error = "cannot read the journal " + file.string();
        return false;
    }
    // Keeps everything up to the last line feed. Without any line feed nothing is left, and the
    // journal then counts as readable with no records.
    data.erase(data.find_last_of('\n') == std::string::npos ? 0 : data.find_last_of('\n') + 1);
    std::size_t start = 0;
    bool first = true;
    while (start < data.size()) {
        const std::size_t end = data.find('\n', start);
        const std::string line = data.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            // The header is checked before any record is accepted, so a foreign file never leads
            // to files being moved or removed.
            if (line != JournalHeader) {
                error = "the journal " + file.string() + " is not the updater's";
                return false;
            }
            continue;
        }
        if (line == JournalDoneRecord) {
            done = true;
            continue;
        }
        const std::size_t blank = line.find(' ');
        // Only the first blank separates, so "new my file.txt" gives the kind "new" and the path
        // "my file.txt". A line without a blank gets an empty path, which is refused below.
        JournalRecord record{line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1)};
        const bool known = record.kind == JournalFolderRecord || record.kind == JournalBackupRecord ||
                           record.kind == JournalNewRecord;
        // undoJournalRecords joins these paths to the program folder and then renames or deletes
        // there; an absolute path or a ".." would reach outside it. One bad line refuses the whole
        // journal, before any step is taken back.
        if (!known || !refusedEntryReason(record.path, false).empty()) {
            error = "the journal " + file.string() + " holds an unreadable line: " + printableName(line);
            return false;
        }
        records.push_back(record);
    }
    return true;
}

} // namespace

bool entryExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string printableName(const std::string& text) {
    std::string out = text;
    // Without the cast, bytes from 0x80 up could be negative and count as control characters; with
    // it, UTF-8 names stay readable.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// The empty name must be ruled out first, because the later tests use its front character. A colon
// in second place refuses drive names such as "C:x".
std::string refusedEntryReason(const std::string& storedName, bool isLink) {
    if (storedName.empty()) return "it has no name";
    if (isLink) return "it is a link";
    for (char c : storedName)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "its name holds a control character";
    if (storedName.front() == '/' || storedName.front() == '\\' || (storedName.size() > 1 && storedName[1] == ':'))
        return "its name is absolute";
    const std::vector<std::string> parts = components(storedName);
    // Only a whole part equal to ".." is refused; "a..b" passes.
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) return "its name steps out of its folder (\"..\")";
    // Only the first part is compared, since the updater's own entries lie directly in the program
    // folder: "docs/.varnok-journal" passes.
    for (const char* reserved : {StagingFolderName, BackupFolderName, JournalFileName})
        if (parts.front() == reserved) return "its name is the updater's own";
    return {};
}

bool undoJournalRecords(const fs::path& programFolder, const std::vector<JournalRecord>& records, std::string& reasons) {
    const fs::path backup = programFolder / BackupFolderName;
    bool ok = true;
    // Going backwards empties a folder before its own record comes up: after "folder d" and "new
    // d/a", the file d/a is removed first, then d. A failed step does not end the loop, so as much
    // as possible is restored and every such reason is collected.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const fs::path target = programFolder / it->path;
        std::error_code ec;
        if (it->kind == JournalBackupRecord) {
            const fs::path saved = backup / it->path;
            std::string error;
            // No saved copy means that the old file was never moved or is already back, so there
            // is nothing to do.
            if (entryExists(saved) && !zelvo::platform::renameDurably(saved, target, &error)) {
                ok = false;
                reasons += "cannot put back " + it->path + ": " + error + "\r\n";
            }
        } else if (it->kind == JournalNewRecord) {
            if (entryExists(target) && !fs::remove(target, ec)) {
                ok = false;
                reasons += "cannot remove the new file " + it->path + ": " + ec.message() + "\r\n";
            }
        } else if (fs::is_directory(fs::symlink_status(target, ec)) && fs::is_empty(target, ec)) {
            // A folder that holds anything else stays, and failing to remove an empty one does not
            // make the undo fail.
            fs::remove(target, ec);
        }
    }
    return ok;
}

void removeUpdateWorkFolders(const fs::path& programFolder) {
    std::error_code ec;
    fs::remove_all(programFolder / StagingFolderName, ec);
    fs::remove_all(programFolder / BackupFolderName, ec);
}

bool hasUnfinishedUpdate(const fs::path& programFolder) {
    return entryExists(programFolder / JournalFileName) || entryExists(programFolder / StagingFolderName);
}

bool recoverUnfinishedUpdate(const fs::path& programFolder, std::string& reasons, bool* undone) {
    if (undone) *undone = false;
    const fs::path journal = programFolder / JournalFileName;
    std::error_code ec;
    if (!entryExists(journal)) {
        fs::remove_all(programFolder / StagingFolderName, ec);
        return true;
    }
    std::vector<JournalRecord> records;
    bool done = false;
    std::string error;
    if (!readJournal(journal, records, done, error)) {
        reasons += error + "\r\n";
        return false;
    }
    // A journal marked done must not be undone: the backup folder may still hold old files, which
    // would replace the new ones.
    if (!done && !undoJournalRecords(programFolder, records, reasons)) {
        reasons += "the backup folder " + (programFolder / BackupFolderName).string() +
                   " and the journal are kept for the next start\r\n";
        return false;
    }
    // Reached only after a successful undo or a done journal; on the failures above the caller's
    // flag stays false.
    if (undone) *undone = !done && !records.empty();
    removeUpdateWorkFolders(programFolder);
    // The journal goes last. If the program is killed before this, the next start finds it and
    // repeats the clean-up; undoing the same records again finds nothing left to move.
    fs::remove(journal, ec);
    return true;
}

