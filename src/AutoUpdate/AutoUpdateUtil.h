#pragma once
// What is installed here, and whether the update server offers a higher build.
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
    // The highest build listed in "builds.txt" in the current folder (comma-
    // separated numbers) when it is higher than the installed build, else -1.
    static int getLatestBuild(const AutoUpdateInfo& installed);
};
