#pragma once
// What the updater reads: its command line, the request paths of the update
// server's lists and archives, and the signed file list.
//
// A file-list line is "sha256:<64 hex digits>=<name>", or with the archive's
// size in bytes: "sha256:<64 hex digits> size:<bytes>=<name>". Older updaters
// take the name after the last "=", so they still read these lists; this one
// also takes the digest (and the size) in front of it, downloads no more than
// the size (MaxUnsizedArchiveBytes when the list gives none) and installs an
// archive only when its bytes have that digest.
#include <cstdint>
#include <string>
#include <vector>

// The two numbers the plotter starts the updater with.
struct UpdaterParameters {
    int version = 0;
    int release = 0;
};

enum class CommandLineResult {
    Valid,
    WrongCount,  // not exactly two pieces
    NotNumeric,  // a piece that is not digits alone (or too large a number)
};

// Splits the command line at every blank (empty pieces count, a rest after the
// last blank counts when it is not empty) and reads the two pieces as decimal
// numbers, an empty piece being 0: " 5" is version 0, release 5; "3  4" is three
// pieces; "3 4 " is two.
CommandLineResult parseUpdaterCommandLine(const std::string& commandLine, UpdaterParameters& parameters);

// The request paths below the type folder (which ends in "/"). The file list's
// path has two slashes before the build number, as the server has always been
// asked for it.
std::string buildListRequest(const std::string& typeFolder);
std::string fileListRequest(const std::string& typeFolder, int build);
std::string archiveRequest(const std::string& typeFolder, int build, const std::string& name);

// A name that is safe as a local file name and as the last part of a request
// path: letters, digits, '.', '_' and '-' only, not empty, not beginning with '.'.
bool isPlainFileName(const std::string& name);

struct ListedFile {
    std::string name;
    // 64 lower-case hexadecimal digits.
    std::string sha256;
    // The size the list gives; 0 when it gives none.
    std::uint64_t size = 0;
};

// The most bytes the download of a listed file may bring.
std::uint64_t downloadLimitOf(const ListedFile& file);

// Reads a file list: each line (LF or CR LF) that is not empty gives the name
// after its last "=", without blanks at either end, and is skipped when that
// name is empty. Every named file must carry "sha256:" and its digest before the
// "=" (and may carry "size:" and its size, separated by blanks), and a plain name. False, with one reason per line in error, when any
// line breaks these rules: the list is then not to be used at all.
bool readFileList(const std::string& text, std::vector<ListedFile>& files, std::string& error);
