#pragma once
// Puts a downloaded build into the program folder so that it ends up whole or
// not at all.
//
// The archives are first unpacked into a staging folder inside the program
// folder; entries with an absolute name, a ".." step, a link, a control
// character or one of the names below are refused. Then the staged files are
// swapped in one by one: an existing file is renamed into the backup folder and
// the new one renamed into its place. Every step is written to the journal
// before it is taken, so that a failure, or a run that was killed, can be undone
// in reverse order; the next start of the updater undoes what a killed run left.
// After the last swap the journal is marked done and the backup and staging
// folders are removed.
#include "AutoUpdate/UpdateRecovery.h"
#include "updater/UpdateLists.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// What an installation tells the dialog that shows it.
class InstallObserver {
public:
    virtual ~InstallObserver() = default;
    // A text for the log, with its own line ends.
    virtual void installLog(const std::string& text) = 0;
    // Progress from 0 to 1000.
    virtual void installProgress(int permille) = 0;
    // After the file with this index (of count), its path relative to the
    // program folder, has been swapped into place.
    virtual void fileInstalled(std::size_t index, std::size_t count, const std::filesystem::path& file) = 0;
};

struct ArchiveEntryInfo {
    std::string storedName;
    bool isLink = false;
};
// The entries of a ZIP archive as stored; false with the reason when the file
// cannot be read as one.
bool listArchiveEntries(const std::filesystem::path& archive, std::vector<ArchiveEntryInfo>& entries,
                        std::string& error);

class UpdateInstaller {
public:
    UpdateInstaller(std::filesystem::path programFolder, InstallObserver& observer);

    // Before anything is installed: every listed archive in the download folder
    // has its listed digest and only entries that may be unpacked. False with one
    // reason per line otherwise.
    bool checkArchives(const std::vector<ListedFile>& files, const std::filesystem::path& downloadFolder,
                       std::string& reasons) const;
    // Unpacks the archives (in list order; a later one's file replaces an earlier
    // one's) and swaps their files into the program folder; deletes the archives.
    // False with one reason per line when the program folder was left as it was
    // (or, when even the undoing failed, says so; the journal is then kept).
    bool install(const std::vector<ListedFile>& files, const std::filesystem::path& downloadFolder,
                 std::string& reasons);

    // True when a journal of an unfinished installation lies in the folder.
    static bool hasJournal(const std::filesystem::path& programFolder);
    // Finishes a run that was killed (recoverUnfinishedUpdate).
    static bool recover(const std::filesystem::path& programFolder, std::string& reasons);

private:
    bool unpackIntoStaging(const std::vector<ListedFile>& files, const std::filesystem::path& downloadFolder,
                           std::string& reasons);
    bool swapIn(std::string& reasons);

    std::filesystem::path m_programFolder;
    InstallObserver& m_observer;
};
