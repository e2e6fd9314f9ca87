#include "ZelvoMenu/MenuFileLines.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/StringUtility.h"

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
    // A failure seen before has been reported by the reader that met it.
    if (in.bad()) {
        line.clear();
        return false;
    }
    BoundedLineReader lines(in, MaxMenuFileLineLength, LongestMenuFileLine);
    switch (lines.next(line)) {
    case BoundedLineReader::Status::Line:
        return true;
    case BoundedLineReader::Status::CutLine:
        ZELVO_LOG(function, "error, line longer than 4095 characters, the rest of it is skipped: " +
                                line.substr(0, 80) + "...");
        return true;
    case BoundedLineReader::Status::TooLong:
        // No menu file has such a line: this is no menu file, or its end is lost.
        ZELVO_LOG(function, "error, line longer than " + std::to_string(LongestMenuFileLine) +
                                " characters, the rest of the menu file is ignored");
        return false;
    case BoundedLineReader::Status::Unreadable:
        ZELVO_LOG(function, "error, the menu file could not be read further, the rest of it is ignored");
        return false;
    case BoundedLineReader::Status::End:
        break;
    }
    return false;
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
