#include "ZelvoMenu/MenuFileLines.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/StringUtility.h"

#include <limits>

namespace zelvo::menu {

namespace {

// The menu file's own order: a run of CR, then of LF, then of TAB, then of
// blanks, each taken once (a TAB after blanks stays).
std::string trimLeadingMenuWhiteSpace(const std::string& line) {
    std::string text = line;
    for (const char c : {'\r', '\n', '\t', ' '}) text = trimLeftChar(text, c);
    return text;
}

bool readRawLine(std::istream& in, std::string& line, const char* function) {
    line.clear();
    // A failure seen before has been reported by the reader that met it.
    if (in.bad()) return false;

    // Room for the longest line, a CR before its line feed and the terminating zero.
    char buffer[MaxMenuFileLineLength + 2];
    in.getline(buffer, sizeof buffer);
    const auto extracted = static_cast<std::size_t>(in.gcount());
    if (in.bad()) {
        ZELVO_LOG(function, "error, the menu file could not be read further, the rest of it is ignored");
        return false;
    }
    if (extracted == 0 && in.fail()) return false;

    bool overLong = false;
    std::size_t length = extracted;
    if (in.fail() && !in.eof()) {
        // The buffer filled before a line feed came.
        in.clear();
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        overLong = true;
    } else if (!in.eof()) {
        --length;  // the line feed was taken but not stored
    }
    if (length > 0 && buffer[length - 1] == '\r') --length;
    if (length > MaxMenuFileLineLength) {
        length = MaxMenuFileLineLength;
        overLong = true;
    }
    line.assign(buffer, length);
    if (overLong)
        ZELVO_LOG(function, "error, line longer than 4095 characters, the rest of it is skipped: " +
                                line.substr(0, 80) + "...");
    return true;
}

} // namespace

bool readMenuFileLine(std::istream& in, MenuFileLine& line, const char* function) {
    if (!readRawLine(in, line.text, function)) return false;
    line.text = trimLeadingMenuWhiteSpace(line.text);
    line.keyed = splitKeyValue(line.text, line.key, line.value);
    return true;
}

std::string menuFileTextLines(const std::string& prefix, const std::string& text) {
    std::string lines;
    for (const char* code : {"DK", "UK", "NO", "ES", "KRO"})
        lines += prefix + "  " + code + "=" + text + "\n";
    return lines;
}

} // namespace zelvo::menu
