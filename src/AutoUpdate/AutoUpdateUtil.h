#pragma once
// What is installed here, and whether the update server offers a higher build.
#include <filesystem>
#include <string>

struct AutoUpdateInfo {
    int version = -1;
    int release = -1;
    int build = -1;
    // The installation type, such as "CM93e2 NT-MAX".
    std::string type = "NULL";
};

class AutoUpdateUtil {
public:
    // Parses the installed version text (the settings value "version"); false,
    // with a log line, when it is missing or cannot be parsed.
    static bool getAutoUpdateInfo(AutoUpdateInfo& info);
    // The highest build number of a build list ("builds.txt": numbers separated
    // by commas; only its first 1024 bytes, up to a zero byte, count; a piece is
    // a number when it is digits alone, the empty piece being 0; line ends after
    // the last number are not part of it). -1 when no piece is a number; false
    // when the file cannot be read. The updater reads its lists the same way.
    static bool readHighestBuild(const std::filesystem::path& buildList, int& highest);
    // The highest build of the list when it is higher than the installed build,
    // else -1 (also when the list cannot be read).
    static int getLatestBuild(const AutoUpdateInfo& installed, const std::filesystem::path& buildList);
};
