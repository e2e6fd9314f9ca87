/*
 * Turns the installed version text into numbers and compares its build with the numbers of a build
 * list. getAutoUpdateInfo fills the structure that getLatestBuild takes, and getLatestBuild gets
 * the largest usable number of the list from readHighestBuild. In the results -1 stands for "no
 * build".
 */
#include "AutoUpdate/AutoUpdateUtil.h"

#include "Exceptions/Logger.h"
#include "Registry/SettingsPaths.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/StringUtility.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

bool AutoUpdateUtil::getAutoUpdateInfo(AutoUpdateInfo& info) {
    // The caller sees the defaults after a failure: the fields are filled only once every part of
    // the text has been parsed.
    info = AutoUpdateInfo{};
    std::string text;
    if (!readVersionFromRegistry(text)) {
        ZELVO_LOG("AutoUpdateUtil::getAutoUpdateInfo", "Error: Failed getting this machines Zelvo+ version info");
        return false;
    }
    int version = -1;
    int release = -1;
    int build = -1;
    // "Zelvo+ V5-R2-B17 - CM93e2 NT-MAX" gives 5, 2 and 17; with fewer than three numbers the text
    // is refused.
    if (std::sscanf(text.c_str(), "Zelvo+ V%d-R%d-B%d", &version, &release, &build) < 3) {
        ZELVO_LOG("AutoUpdateUtil::getAutoUpdateInfo",
                  "Error: Failed getting this machines Zelvo+ version, release and build from string: " + text);
        return false;
    }
    // The dashes inside "V5-R2-B17" have no blanks around them, so the first match is the one
    // before the type.
    const std::size_t dash = text.find(" - ");
    if (dash == std::string::npos) {
        ZELVO_LOG("AutoUpdateUtil::getAutoUpdateInfo",
                  "Error: Failed getting this machines Zelvo+ ECS type from string: " + text);
        return false;
    }
    info.version = version;
    info.release = release;
    info.build = build;
    info.type = trimChar(text.substr(dash + 3), ' ');
    return true;
}

bool AutoUpdateUtil::readHighestBuild(const std::filesystem::path& buildList, int& highest) {
    highest = -1;
    // Only a regular file is read: a named pipe in its place would wait for a writer.
    std::ifstream file;
    if (const FileReadStatus opened = openRegularFile(file, buildList); opened != FileReadStatus::Read) {
        if (opened != FileReadStatus::Missing)
            ZELVO_LOG("AutoUpdateUtil::readHighestBuild",
                      "error, the build list " + buildList.string() + " is " + fileReadProblem(opened));
        return false;
    }
    char buffer[1024];
    file.read(buffer, sizeof buffer);
    // A list shorter than the buffer sets the end and fail bits, which is normal; only a real read
    // error counts here.
    if (file.bad()) return false;
    std::string text(buffer, static_cast<std::size_t>(file.gcount()));
    // Cuts the text at its first zero byte, if it holds one.
    text.resize(std::char_traits<char>::length(text.c_str()));
    // A list saved by an editor ends with a line break; the last number still counts.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    std::vector<std::string> pieces;
    splitString(text, ',', pieces);
    for (const auto& piece : pieces) {
        if (!isAllDigits(piece.c_str())) continue;
        errno = 0;
        const long number = piece.empty() ? 0 : std::strtol(piece.c_str(), nullptr, 10);
        // strtol reports overflow through errno alone, hence the reset before it. Where long has
        // 64 bits, 3000000000 still fits it but not an int, which the second test catches.
        if (errno == ERANGE || number > INT_MAX) continue; // not a build number this program can hold
        if (number > highest) highest = static_cast<int>(number);
    }
    return true;
}

int AutoUpdateUtil::getLatestBuild(const AutoUpdateInfo& installed, const std::filesystem::path& buildList) {
    int latest = -1;
    if (!readHighestBuild(buildList, latest)) return -1;
    // With build 17 installed, a highest build of 18 is returned, while 17 itself gives -1.
    return latest > installed.build ? latest : -1;
}
