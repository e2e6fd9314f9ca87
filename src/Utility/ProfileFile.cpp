/*
 * Turns a profile file into name and value pairs in one pass over its lines. The reader opens the
 * file, takes lines of bounded length, follows the section headers with a flag and collects the
 * pairs below headers that match. The lookup of a single key runs on top of that pass, so each
 * lookup opens and reads the file again; nothing is kept between calls.
 */
#include "Utility/ProfileFile.h"

#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"

#include <cctype>
#include <fstream>

namespace {

std::string lowerCase(std::string text) {
    // std::tolower takes only unsigned char values and EOF; a plain char may be negative for bytes
    // from 0x80 up.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::vector<std::pair<std::string, std::string>> readProfileSection(const std::string& path,
                                                                    const std::string& section, std::string* problem) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Cleared before the file is opened, so a missing file gives no entries and no problem text
    // either.
    if (problem) problem->clear();
    std::ifstream in;
    const FileReadStatus opened = openRegularFile(in, toNativePath(path));
    if (opened == FileReadStatus::Missing) return entries;
    if (opened != FileReadStatus::Read) {
        if (problem) *problem = path + " is " + fileReadProblem(opened);
        return entries;
    }
    const std::string wantedSection = lowerCase(section);
    bool inSection = false;
    std::string line;
    BoundedLineReader lines(in, LongestProfileLine);
    for (;;) {
        const BoundedLineReader::Status status = lines.next(line);
        if (status == BoundedLineReader::Status::TooLong) {
            if (problem)
                *problem = path + " is no profile file: line " + std::to_string(lines.lineNumber() + 1) +
                           " is longer than " + std::to_string(LongestProfileLine) + " characters";
            // Drops the entries already collected, while a read that fails midway keeps them and
            // only sets the problem.
            return {};
        }
        if (status == BoundedLineReader::Status::Unreadable && problem) *problem = path + " cannot be read";
        if (status != BoundedLineReader::Status::Line) break;
        const std::string text = trimBlanks(line);
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            const auto close = text.find(']');
            // A header without ']' ends the current section, and text after the ']' is ignored.
            inSection = close != std::string::npos && lowerCase(trimBlanks(text.substr(1, close - 1))) == wantedSection;
            continue;
        }
        if (!inSection) continue;
        // The first '=' divides the line: "a=b=c" gives the name "a" and the value "b=c".
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        std::string value = trimBlanks(text.substr(equals + 1));
        // The size test keeps a lone quote as it is. Blanks inside the quotes survive, since
        // trimming came before.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        entries.emplace_back(trimBlanks(text.substr(0, equals)), std::move(value));
    }
    return entries;
}

std::string readProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::string* problem) {
    const std::string wantedKey = lowerCase(key);
    for (auto& [name, value] : readProfileSection(path, section, problem))
        if (lowerCase(name) == wantedKey) return value;
    return defaultValue;
}
