#pragma once
// What an installation of an update leaves in the program folder while it runs,
// and how what a killed one left is finished, for both programs: the updater
// writes the journal, and the plotter, which must never run on a half-installed
// folder, finishes a killed installation at its start before anything else.
// Kept free of GUI and kernel code: the updater compiles this same file.
//
// An installation unpacks into the staging folder, then swaps the staged files
// in one by one (an old file moves into the backup folder first), writing every
// step to the journal before taking it; after the last swap the journal is
// marked done and the two folders are removed, then the journal.
#include <filesystem>
#include <string>
#include <vector>

// The updater's own names in the program folder; no archive entry may use them.
inline constexpr char StagingFolderName[] = ".varnok-staging";
inline constexpr char BackupFolderName[] = ".varnok-backup";
inline constexpr char JournalFileName[] = ".varnok-journal";

// The journal: its first line, then one record per step, "done" at the end.
inline constexpr char JournalHeader[] = "varnok journal 1";
inline constexpr char JournalDoneRecord[] = "done";
// Record kinds, in the order a swap writes them.
inline constexpr char JournalFolderRecord[] = "folder";  // a folder the update created
inline constexpr char JournalBackupRecord[] = "backup";  // an old file moved into the backup folder
inline constexpr char JournalNewRecord[] = "new";        // a file the program folder did not have

struct JournalRecord {
    std::string kind;
    std::string path;
};

// Whether anything, a dangling link too, stands at the path.
bool entryExists(const std::filesystem::path& path);
// A name for reasons and boxes: its control characters shown as '?'.
std::string printableName(const std::string& text);

// Why an archive entry is refused (empty when it may be unpacked): its stored
// name, as the archive holds it, and whether it is a link.
std::string refusedEntryReason(const std::string& storedName, bool isLink);

// Takes back the recorded steps, newest first. Each step may have been taken or
// not (the record is written before the step), and undoing may itself have been
// interrupted, so each undo checks what is there. False with the reasons when a
// step could not be taken back.
bool undoJournalRecords(const std::filesystem::path& programFolder, const std::vector<JournalRecord>& records,
                        std::string& reasons);
// Removes the staging and the backup folder.
void removeUpdateWorkFolders(const std::filesystem::path& programFolder);

// True when a killed installation left its journal or its staging folder.
bool hasUnfinishedUpdate(const std::filesystem::path& programFolder);
// Finishes what a killed installation left: a journal marked done has its
// clean-up completed, any other is undone in reverse order; a staging folder
// without a journal (a kill while unpacking, before anything was swapped) is
// removed. True when the program folder is whole again (also when there was
// nothing to do); false with the reasons when something could not be undone
// (the journal is then kept for the next attempt). undone, when given, tells
// whether steps of the installation were taken back. Only while no
// installation runs: the caller holds the plotter's single-instance mutex.
bool recoverUnfinishedUpdate(const std::filesystem::path& programFolder, std::string& reasons,
                             bool* undone = nullptr);
