#pragma once
// Backup of the user maps into a ring of dated folders below the backup folder
// ("Backup path"): one folder per day of the month, per part of the month or per
// month, as the kernel's "auto backup interval" says (0 daily, 1 weekly, 2
// monthly). Each ring folder holds a copy of every map folder (all files but the
// tracks being recorded) and "TimeStamp.txt", the date of the last backup made
// into it; a folder is filled at most once a day.
#include <string>

// "dag " and the day of the month (1 to 31).
std::string getBackupFolderNameDaily(int dayOfMonth);
// "dag 1-7", "dag 8-14", "dag 15-21", "dag 22-28" or "dag 29-31".
std::string getBackupFolderNameWeekly(int dayOfMonth);
// "måned " and the month number (1 to 12).
std::string getBackupFolderNameMonthly(int month);
// The stamp of a date: "%04d-%d/%d" of year, day and month (2026-5/3 is 5 March 2026).
std::string makeBackupTimeStamp(int year, int month, int dayOfMonth);
// True when the folder holds "TimeStamp.txt" whose first line is the stamp.
bool readBackupTimeStamp(const std::string& folder, const std::string& stamp);

// The periodic check, run at start-up and every 12 hours: today's local date and
// the kernel's interval. Failures are logged, nothing is shown.
void backupUserPlotData();
// The check for a date (year, month 1-12, day 1-31) and an interval. The stamp is
// written only once every file was copied, so a failed backup is tried again at
// the next check. True when the ring folder holds that day's backup afterwards.
bool backupUserPlotData(int year, int month, int dayOfMonth, int interval);
