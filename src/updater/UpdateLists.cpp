/*
 * Turns the updater's text inputs, its command line and the file list, into checked values, and
 * builds the request paths for the server. Parsing is all or nothing: the command line changes the
 * caller's parameters only if both numbers are good, and a single bad line empties the whole file
 * list. The names and digests that readFileList accepts are what the installer later uses to find
 * and check the archives.
 */
#include "updater/UpdateLists.h"

#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateSignature.h"
#include "Utility/StringUtility.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace {
// A size of at least one byte, in decimal digits alone: every byte of the
// field counts, a zero byte too.
bool readSize(const std::string& text, std::uint64_t& size) {
    // Fifteen digits stay far below the 64-bit limit. from_chars takes no sign or leading blank
    // for an unsigned type, and stop must reach the end, so "12x" fails. Zero is refused because
    // it stands for "no size given" in ListedFile.
    if (text.empty() || text.size() > 15) return false;
    const char* end = text.data() + text.size();
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value == 0) return false;
    size = value;
    return true;
}

bool readNumber(const std::string& piece, int& value) {
    if (!isAllDigits(piece.c_str())) return false;
    if (piece.empty()) {
        value = 0;
        return true;
    }
    // strtol sets errno only on failure, so an old value must be cleared first. Where long has 64
    // bits, 2147483648 converts without error and only the INT_MAX comparison refuses it.
    errno = 0;
    const long number = std::strtol(piece.c_str(), nullptr, 10);
    if (errno == ERANGE || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}
} // namespace

CommandLineResult parseUpdaterCommandLine(const std::string& commandLine, UpdaterParameters& parameters) {
    std::vector<std::string> pieces;
    splitString(commandLine, ' ', pieces);
    if (pieces.size() != 2) return CommandLineResult::WrongCount;
    // Both numbers are read into a local copy, so a bad second number does not leave the caller
    // with a changed first one.
    UpdaterParameters read;
    if (!readNumber(pieces[0], read.version) || !readNumber(pieces[1], read.release))
        return CommandLineResult::NotNumeric;
    parameters = read;
    return CommandLineResult::Valid;
}

std::string buildListRequest(const std::string& typeFolder) { return typeFolder + BuildListFileName; }

std::string fileListRequest(const std::string& typeFolder, int build) {
    return typeFolder + "/" + std::to_string(build) + "/" + FileListFileName;
}

std::string archiveRequest(const std::string& typeFolder, int build, const std::string& name) {
    return typeFolder + std::to_string(build) + "/" + name;
}

std::uint64_t downloadLimitOf(const ListedFile& file) { return file.size > 0 ? file.size : MaxUnsizedArchiveBytes; }

bool isPlainFileName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".."; as slashes are refused below, the name stays
    // inside the folder it is joined to.
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

bool readFileList(const std::string& text, std::vector<ListedFile>& files, std::string& error) {
    files.clear();
    error.clear();
    static const std::string digestPrefix = "sha256:";
    static const std::string sizePrefix = "size:";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;

        // The name follows the last equals sign and the fields stand before it, as in "sha256:<64
        // hex digits> size:1234=app.zip". A line without the sign is all name, so it ends in the
        // missing digest error.
        const std::size_t equals = line.rfind('=');
        const std::string name = trimChar(line.substr(equals == std::string::npos ? 0 : equals + 1), ' ');
        if (name.empty()) continue;
        if (!isPlainFileName(name)) {
            error += "not a plain file name in the file list: \"" + name + "\"\r\n";
            continue;
        }
        std::vector<std::string> fields;
        if (equals != std::string::npos) splitString(line.substr(0, equals), ' ', fields);
        std::erase(fields, std::string());
        std::string hex;
        std::uint64_t size = 0;
        bool understood = true;
        for (const std::string& field : fields) {
            // Each kind of field is taken once: a second digest or size, like an unknown field,
            // falls through to the last branch and spoils the line.
            if (field.starts_with(digestPrefix) && hex.empty() && isSha256Hex(field.substr(digestPrefix.size())))
                hex = field.substr(digestPrefix.size());
            else if (field.starts_with(sizePrefix) && size == 0 && readSize(field.substr(sizePrefix.size()), size))
                continue;
            else
                understood = false;
        }
        if (hex.empty()) {
            error += "no sha256 digest for " + name + " in the file list\r\n";
            continue;
        }
        if (!understood) {
            error += "an unreadable digest or size for " + name + " in the file list\r\n";
            continue;
        }
        for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        files.push_back({name, hex, size});
    }
    // Errors are gathered over all lines before the list is dropped, so the caller sees every bad
    // line at once. A text with only blank lines gives true and an empty list.
    if (!error.empty()) files.clear();
    return error.empty();
}
