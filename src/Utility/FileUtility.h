#pragma once
// File and path utilities: existence, sizes, splitting of path texts, unique names,
// folder creation and listings. Path texts may come from stored settings or older
// files in Windows form: "\" is accepted as a separator wherever a path is read.
// Listings are sorted by name; names match their patterns regardless of case.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A path text as the file system takes it: every "\" becomes "/".
std::filesystem::path toNativePath(const std::string& path);

// True when the path is a folder the process may enter.
bool directoryExists(const char* path);
bool directoryExists(const std::string& path);
bool directoryExists(const std::filesystem::path& path);

// True when the path is a file (not a folder) that can be opened for reading.
bool fileExists(const char* path);
bool fileExists(const std::string& path);
bool fileExists(const std::filesystem::path& path);

// The low 32 bits of the file's size; 0 when its status cannot be read.
std::uint32_t getFileSize(const char* path);
std::uint32_t getFileSize(const std::string& path);
std::uint32_t getFileSize(const std::filesystem::path& path);

std::string appendChar(const std::string& text, char c);

// Splits a path text into drive ("C:" when it starts with a letter and a colon),
// folder (with its leading and trailing separators), name without extension and
// extension (with its dot). "/" and "\" both separate; absent parts are empty.
void splitPath(const std::string& path, std::string& drive, std::string& folder, std::string& name,
               std::string& extension);
// The name without folder and extension.
std::string fileTitleOf(const std::string& path);
// Drive, folder and name.
std::string pathWithoutExtension(const std::string& path);
// Name and extension.
std::string fileNameOf(const std::string& path);
// Drive and folder, ending with its separator.
std::string folderOf(const std::string& path);

// A new, empty temporary file, created for this caller alone, in the folder of the
// given path when that folder exists (so a rewrite can be renamed over its data
// file), else in $TMP, $TEMP or the system's temporary folder. Its name starts with
// "~<hex>_x~". Empty when no file could be created.
std::string makeTempFilePath(const std::string& path);
// The path itself when nothing exists there, else the first free
// "<folder><name>-<n><extension>" for n = 1, 2, ...
std::string makeUniqueFilePath(const std::string& path);
// The folder path ending with a separator when no folder exists there, else the
// first free "<folder>-<n>" (n = 1, 2, ...) with that separator. An empty path
// stays empty.
std::string makeUniqueFolderPath(const std::string& path);
// True when the folder exists or was created with all its missing parents.
bool createFolderPath(const std::string& path);
// The most bytes an import may write into the folder's file system: half of
// what is free there for this user, so that the plotter's own writes (tracks,
// settings) keep their room. The largest value when the space cannot be asked.
std::uintmax_t importRoom(const std::filesystem::path& folder);

// The files (listFolderFiles) or folders (listFolderFolders) that match the
// pattern's last part ("*" and "?" wildcards, "*.*" matches every name, case not
// significant), sorted by name. Without namesOnly each name carries the pattern's
// folder in front; withoutExtension drops the last extension. "." and ".." are not
// listed.
std::vector<std::string> listFolderFiles(const std::string& pattern, bool namesOnly, bool withoutExtension);
std::vector<std::string> listFolderFolders(const std::string& pattern, bool namesOnly, bool withoutExtension);

// A folder text as the settings hold it, with or without its closing "/" or
// "\\", and a name in it: "/a/b" and "c" give "/a/b/c", as "/a/b/" does. An
// empty folder gives the name alone.
std::string joinPath(const std::string& folder, const std::string& name);

// The existing file that is the path but for the case of its extension: the
// exact path when it exists, else the first such file in sorted order ("x.ZRG"
// for "x.zrg", never "X.zrg"). Empty when there is none. Files listed by an
// extension pattern (which ignores case) are found again this way.
std::string findFileIgnoringExtensionCase(const std::string& path);

// The existing file whose name equals the path's name regardless of case, in the
// path's folder: the exact name when it exists, else the first such name in sorted
// order. Empty when there is none. Companion files (".INF" beside a plot file)
// are found this way.
std::string findFileIgnoringCase(const std::string& path);
