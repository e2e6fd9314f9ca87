#pragma once
// Windows profile (".ini") files: "[section]" lines and "name=value" lines below
// them. Section and value names match regardless of case; values are trimmed
// and lose one pair of enclosing quotes; lines starting with ';' are comments.
#include <string>
#include <utility>
#include <vector>

// Every name and value of the section, in file order (all sections of that
// name, the first occurrence of a name first). Empty when the file or the
// section is missing.
std::vector<std::pair<std::string, std::string>> readProfileSection(const std::string& path,
                                                                    const std::string& section);
// The value of key in [section]; the default when the file, section or key is missing.
std::string readProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue);
