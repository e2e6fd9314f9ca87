#pragma once
// Windows profile (".ini") files: "[section]" lines and "name=value" lines below
// them. Section and value names match regardless of case; values are trimmed
// and lose one pair of enclosing quotes; lines starting with ';' are comments.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The longest line of a profile file: no setting comes near it. A file with a
// longer line (or no line end at all, as a file of zeros) is no profile file.
inline constexpr std::size_t LongestProfileLine = 65536;

// Every name and value of the section, in file order (all sections of that
// name, the first occurrence of a name first). Empty when the file or the
// section is missing. Empty too when the path is no regular file or the file
// has a line longer than LongestProfileLine: then `problem` (when given) says
// why, for the caller's log.
std::vector<std::pair<std::string, std::string>> readProfileSection(const std::string& path,
                                                                    const std::string& section,
                                                                    std::string* problem = nullptr);
// The value of key in [section]; the default when the file, section or key is
// missing, or when the file is refused as above.
std::string readProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::string* problem = nullptr);
