/*
 * Looks up the program's texts by id and language. The first getInstance() loads the string table:
 * loadFile() finds the start of an entry, and LanguageString's constructor reads on from the same
 * stream to the entry's end. A lookup finds the entry by id, then its text by the language in
 * force at that moment, which is the thread's override, else the source that was set, else the
 * registry's. The table, the language source and the override lie outside the instance, so
 * deleting the instance leaves them in place.
 */
#include "LanguageManager/LanguageManager.h"

#include "Exceptions/ZelvoCException.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"

#include <algorithm>
#include <fstream>
#include <mutex>

namespace {

const char* const kErrorText = "-error-";

// The table and the language source live for the whole process.
std::map<std::string, LanguageString>& table() {
    // Allocated and not deleted, so that code running late at exit can still use the table,
    // whatever the order in which statics are destroyed.
    static auto* entries = new std::map<std::string, LanguageString>;
    return *entries;
}

LanguageManager::CurrentLanguageSource& languageSource() {
    static auto* source = new LanguageManager::CurrentLanguageSource;
    return *source;
}

LanguageManager* g_instance = nullptr;

// The language a LanguageOverride of this thread asks for; empty: none. Other
// threads keep the current language meanwhile.
std::string& overridingLanguage() {
    thread_local std::string language;
    return language;
}

void releaseInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// The longest line of the table, line end not counted.
constexpr std::size_t MaxTableLineLength = 4095;
// No text comes near this: a longer line means the file is no string table
// (or a file of zeros), and the rest of it is not read.
constexpr std::size_t LongestTableLine = 65536;

// One line of the table without its line end (LF or CR LF). A line longer than
// the table's lines keeps its first 4,095 characters, with a log line; false at
// the end of the file, after a read error and after a line no table has.
bool readLine(std::istream& in, std::string& line) {
    // A reader is made for each line, so the place in the file is carried by the stream alone.
    // That lets loadFile() and LanguageString's constructor take turns on it.
    BoundedLineReader lines(in, MaxTableLineLength, LongestTableLine);
    switch (lines.next(line)) {
    case BoundedLineReader::Status::Line:
        return true;
    case BoundedLineReader::Status::CutLine:
        ZELVO_LOG("LanguageManager::loadFile",
                  "error, line longer than 4095 characters, the rest of it is skipped: " + line.substr(0, 80) + "...");
        return true;
    case BoundedLineReader::Status::TooLong:
        ZELVO_LOG("LanguageManager::loadFile", "error, line longer than " + std::to_string(LongestTableLine) +
                                                   " characters, the rest of the string table is ignored");
        // To the constructor of LanguageString this looks like the end of the file, so the entry
        // being read is still added with the texts it has so far.
        return false;
    case BoundedLineReader::Status::Unreadable:
        ZELVO_LOG("LanguageManager::loadFile", "error, the string table could not be read further");
        return false;
    case BoundedLineReader::Status::End:
        break;
    }
    return false;
}

std::string storedLanguage() {
    std::string language = "UK";
    readRegistryString("SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings", "language", language);
    return language;
}

} // namespace

bool splitKeyValue(const std::string& line, std::string& key, std::string& value) {
    // Cleared before any return: LanguageString's constructor ignores the result, and a line
    // without an equals sign must not leave it the key and text of the line before.
    key.clear();
    value.clear();
    if (line.empty()) return false;
    // Only the first equals sign divides, so "UK = a=b" gives the key "UK" and the value "a=b".
    const auto equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = trimWhitespace(line.substr(0, equals));
    value = trimWhitespace(line.substr(equals + 1));
    return true;
}

bool isKnownLanguageCode(const std::string& code) {
    const std::vector<std::string>& codes = LanguageManager::languageCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// ---- LanguageString -------------------------------------------------------

LanguageString::LanguageString(std::istream& in) {
    ZELVO_TRACE("LanguageString::LanguageString");
    std::string line;
    std::string key;
    std::string value;
    while (readLine(in, line)) {
        line = trimLeftWhitespace(line);
        splitKeyValue(line, key, value);
        // Only the start of the line is compared, so indentation has to be gone by now. An entry
        // without its END line runs on into the next one: the later ID replaces the earlier, and
        // texts in languages it already has are refused by add().
        if (startsWith(line, "END")) return;
        if (startsWith(line, "ID")) {
            m_id = value;
        } else if (isKnownLanguageCode(key)) {
            add(key, value);
        } else if (line.empty() || startsWith(line, ";")) {
            continue;
        } else {
            ZELVO_LOG_AT("LanguageString::LanguageString", 60, "error, do not understand this line: " + line);
        }
    }
}

void LanguageString::add(const std::string& language, const std::string& text) {
    ZELVO_TRACE("LanguageString::add");
    // The first text of a language stands; a second one is logged and dropped.
    if (m_texts.count(language) != 0) {
        ZELVO_LOG_AT("LanguageString::add", 70, "error, language string already exist, lang: " + language);
        ZELVO_LOG_AT("LanguageString::add", 71, std::string(39, ' ') + "str: " + text);
        return;
    }
    // The table keeps each text on one line, so line ends and tabs are written as a backslash and
    // a letter. A text therefore cannot show a backslash directly followed by n, r or t.
    std::string converted = replaceAll(text, "\\n", "\n");
    converted = replaceAll(converted, "\\r", "\r");
    converted = replaceAll(converted, "\\t", "\t");
    m_texts.emplace(language, converted);
}

std::string LanguageString::getStr() const {
    const std::string language = LanguageManager::currentLanguage();
    const auto found = m_texts.find(language);
    if (found != m_texts.end()) return found->second;
    // No other language stands in for a missing one: the caller gets the error text, and the log
    // gets the whole entry.
    ZELVO_LOG_AT("LanguageString::getStr", 100, "error, can not find language string. currentLanguage: " + language);
    ZELVO_LOG_AT("LanguageString::getStr", 101, "details:");
    ZELVO_LOG_AT("LanguageString::getStr", 102, toString(""));
    return kErrorText;
}

// Meant for the log, not for reading back: the id line has the id on both sides, no END line is
// written, and line ends and tabs appear converted.
std::string LanguageString::toString(const std::string& prefix) const {
    std::string text = prefix + "STRING\n";
    text += prefix + "  " + m_id + "=" + m_id + "\n";
    for (const auto& [language, value] : m_texts) text += prefix + "  " + language + "=" + value + "\n";
    return text;
}

// ---- LanguageManager -------------------------------------------------------

LanguageManager::LanguageManager() = default;
LanguageManager::~LanguageManager() = default;

LanguageManager* LanguageManager::getInstance() {
    if (g_instance) return g_instance;
    // Set before the table is loaded, so a getInstance() during the load returns this object
    // instead of starting another load. If the load throws, the object stays and later calls
    // return it without loading again.
    g_instance = new LanguageManager;
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { std::atexit(releaseInstance); });
    loadStringTable();
    return g_instance;
}

std::string LanguageManager::getStr(const std::string& key) {
    const auto found = table().find(key);
    if (found == table().end()) {
        ZELVO_LOG_AT("LanguageManager::getStr", 120, "error, can not find string, strId: " + key);
        return kErrorText;
    }
    return found->second.getStr();
}

void LanguageManager::loadStringTable() {
    ZELVO_TRACE("LanguageManager::loadStringTable");
    std::string systemPath;
    getSystemPath(systemPath);
    // The name is joined on directly, so the system path has to end with its separator.
    loadFile(systemPath + "StringTable.txt");
}

void LanguageManager::loadFile(const std::string& path) {
    ZELVO_TRACE("LanguageManager::loadFile");
    try {
        if (!fileExists(path)) {
            ZELVO_LOG_AT("LanguageManager::loadFile", 59, "error, could not find file: " + path);
            return;
        }
        std::ifstream in;
        const FileReadStatus opened = openRegularFile(in, toNativePath(path));
        if (opened != FileReadStatus::Read) {
            ZELVO_LOG("LanguageManager::loadFile",
                      "error, the string table " + path + " is " + fileReadProblem(opened) + ", it is not read");
            return;
        }
        // Emptied only once the file is open: a missing or unreadable file leaves the texts loaded
        // earlier in place.
        table().clear();
        std::string line;
        while (readLine(in, line)) {
            line = trimLeftWhitespace(line);
            if (startsWith(line, "STRING")) {
                // The constructor takes the lines up to and including END from the stream, so this
                // loop goes on with the line after the entry.
                add(LanguageString(in));
            } else if (line.empty() || startsWith(line, ";")) {
                continue;
            } else {
                ZELVO_LOG_AT("LanguageManager::loadFile", 97, "error, do not understand this line: " + line);
            }
        }
    } catch (ZelvoCException& e) {
        ZELVO_LOG_AT("LanguageManager::loadFile", 104, std::string("caught an exception: ") + e.getReport());
        throw;
    } catch (...) {
        ZELVO_LOG_AT("LanguageManager::loadFile", 110, "caught an unknown exception");
        // Exceptions of other types are turned into the program's own, so callers have one type to
        // catch.
        throw ZelvoCException(__FILE__, "LanguageManager::loadFile", 111, "caught an unexpected exception");
    }
}

void LanguageManager::add(const LanguageString& entry) {
    ZELVO_TRACE("LanguageManager::add");
    // emplace leaves an existing entry untouched, so the first entry with an id wins and both are
    // logged for comparison.
    const auto [position, inserted] = table().emplace(entry.getId(), entry);
    if (inserted) return;
    ZELVO_LOG_AT("LanguageManager::add", 131, "error, language string already exists");
    ZELVO_LOG_AT("LanguageManager::add", 132, "existing language string:");
    ZELVO_LOG_AT("LanguageManager::add", 133, position->second.toString(""));
    ZELVO_LOG_AT("LanguageManager::add", 134, "new language string:");
    ZELVO_LOG_AT("LanguageManager::add", 135, entry.toString(""));
}

void LanguageManager::setCurrentLanguageSource(CurrentLanguageSource source) {
    // An empty source brings back the language stored in the registry.
    languageSource() = std::move(source);
}

const std::vector<std::string>& LanguageManager::languageCodes() {
    // These codes also decide which lines of an entry are texts: a code not listed here is logged
    // as not understood. They are in upper case because currentLanguage() converts to it and the
    // comparison is exact.
    static const std::vector<std::string> codes = {"DK", "UK", "NO", "ES", "KRO"};
    return codes;
}

// The earlier override is kept, so overrides nest: UK inside DK gives DK back when it ends. They
// must end in reverse order and on the thread that made them, since the value belongs to that
// thread. An empty code suspends an outer override.
LanguageManager::LanguageOverride::LanguageOverride(std::string code) : m_previous(overridingLanguage()) {
    overridingLanguage() = std::move(code);
}

LanguageManager::LanguageOverride::~LanguageOverride() { overridingLanguage() = m_previous; }

std::string LanguageManager::currentLanguage() {
    // An override is returned as it was given, without the conversion to upper case below: "dk"
    // from the source becomes "DK", but "dk" as an override matches no text.
    if (!overridingLanguage().empty()) return overridingLanguage();
    const CurrentLanguageSource& source = languageSource();
    // Asked anew at each call, so a changed language takes effect at the next lookup without
    // reloading the table.
    std::string language = source ? source() : storedLanguage();
    toUpperCase(language);
    return language;
}
