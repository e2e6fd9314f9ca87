/*
 * Copies the files of the user maps into one folder of a rotating set, chosen from the date and
 * the interval. The folder name repeats with the calendar, so the stamp inside it decides whether
 * the copy is already today's or an older one to be refreshed. Control runs from the stamp check
 * through collecting and copying to writing the stamp, and a failed step returns before the stamp
 * is written.
 */
#include "FastPlot/FastPlotBackup.h"

#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "platform/TempFile.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

const char* const kFunction = "backupUserPlotData";

std::string backupFolderWithSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

bool makeFolder(const std::string& path) {
    std::error_code error;
    // The error code is ignored: what counts is that the folder is there afterwards. Only the last
    // level is made, so a missing parent ends in false.
    std::filesystem::create_directory(toNativePath(path), error);
    return directoryExists(path);
}

// Track files being recorded change with every point and are moved into
// "lines.dat" when they end; everything else of a map folder is its data.
bool isBackedUp(const std::string& fileName) {
    // A name shorter than four characters is compared whole, since size() - 4 would wrap and
    // substr would throw. "vessel.trk" gives ".trk", then ".TRK", and is left out.
    std::string extension = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : fileName;
    toUpperCase(extension);
    return extension != ".TRK";
}

} // namespace

std::string getBackupFolderNameDaily(int dayOfMonth) { return "dag " + std::to_string(dayOfMonth); }

std::string getBackupFolderNameWeekly(int dayOfMonth) {
    if (dayOfMonth <= 7) return "dag 1-7";
    if (dayOfMonth <= 14) return "dag 8-14";
    if (dayOfMonth <= 21) return "dag 15-21";
    if (dayOfMonth <= 28) return "dag 22-28";
    return "dag 29-31";
}

std::string getBackupFolderNameMonthly(int month) { return "m\xC3\xA5ned " + std::to_string(month); }

std::string makeBackupTimeStamp(int year, int month, int dayOfMonth) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%d/%d", year, dayOfMonth, month);
    return text;
}

bool readBackupTimeStamp(const std::string& folder, const std::string& stamp) {
    if (!directoryExists(folder)) return false;
    std::ifstream in(toNativePath(backupFolderWithSeparator(folder) + "TimeStamp.txt"), std::ios::binary);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
    // The file is opened in binary, so a line ended by CR LF keeps its CR, which would make an
    // equal stamp differ.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line == stamp;
}

bool backupUserPlotData(int year, int month, int dayOfMonth, int interval) {
    std::string base;
    getBackupPath(base);
    base = backupFolderWithSeparator(toNativePath(base).string());
    if (!directoryExists(base) && !makeFolder(base)) {
        ZELVO_LOG(kFunction, "error, could not create the backup folder: " + base);
        return false;
    }
    // Values other than 1 and 2 fall through to the daily folder.
    const std::string name = interval == 1   ? getBackupFolderNameWeekly(dayOfMonth)
                             : interval == 2 ? getBackupFolderNameMonthly(month)
                                             : getBackupFolderNameDaily(dayOfMonth);
    const std::string ring = base + name + "/";
    const std::string stamp = makeBackupTimeStamp(year, month, dayOfMonth);
    // On 5 March 2026 the daily folder is "dag 5" with stamp "2026-5/3". On 5 April the same
    // folder holds that old stamp, which differs from "2026-5/4", so it is filled again.
    if (readBackupTimeStamp(ring, stamp)) return true;
    if (!directoryExists(ring) && !makeFolder(ring)) {
        ZELVO_LOG(kFunction, "error, could not create the backup folder: " + ring);
        return false;
    }

    std::string plotBase;
    getFastPlotPath(plotBase);
    plotBase = backupFolderWithSeparator(toNativePath(plotBase).string());
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const std::string& map : listFolderFolders(plotBase + "*", true, false)) {
        if (map.empty() || map.back() == '.') continue;
        for (const std::string& file : listFolderFiles(plotBase + map + "/*.*", true, false)) {
            if (!isBackedUp(file)) continue;
            sources.push_back(plotBase + map + "/" + file);
            // Pushed in step with sources: the two lists are paired by index.
            destinations.push_back(ring + map + "/" + file);
        }
    }
    // Without files there is nothing to copy, and the day still gets its stamp.
    if (!sources.empty() && APIUtility::copyFiles(sources, destinations, FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR) != 0) {
        ZELVO_LOG(kFunction, "error, the user maps could not all be copied into: " + ring);
        return false;
    }
    std::string error;
    if (!zelvo::platform::replaceFileAtomically(toNativePath(ring + "TimeStamp.txt"), stamp, &error)) {
        ZELVO_LOG(kFunction, "error, could not write the time stamp into: " + ring + " " + error);
        return false;
    }
    return true;
}

void backupUserPlotData() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    backupUserPlotData(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       KernalSettings::getInstance()->getAutoBackupInterval());
}
