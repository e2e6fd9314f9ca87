#pragma once
// Every text the user sees is looked up by a key beginning with "str_" in one
// table read from "StringTable.txt" in the system folder. Each key has one text
// per language ("DK", "UK", "NO", "ES", "KRO"); the current language is the kernel
// setting "language". A missing key or text gives "-error-" and a log line.
//
//   LanguageManager::getInstance();
//   std::string caption = LanguageManager::getStr("str_ERROR_MSG_TITLE");
//
// The file: records of a "STRING" line, an "ID=<key>" line, one "<code>=<text>"
// line per language and an "END" line; ";" starts a comment. In a text, "\n",
// "\r" and "\t" stand for a line feed, a carriage return and a tab.
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

// One key with its texts, by language code.
class LanguageString {
public:
    LanguageString() = default;
    // Reads one record from the stream, from the line after "STRING" up to and
    // including its "END" line (or the end of the stream).
    explicit LanguageString(std::istream& in);

    // Adds the text of one language after turning "\n", "\r" and "\t" into their
    // characters; a language given twice keeps its first text (and is logged).
    void add(const std::string& language, const std::string& text);
    // The text of the current language, or "-error-" (logged).
    std::string getStr() const;
    std::string getId() const { return m_id; }
    void setId(const std::string& id) { m_id = id; }
    // The entry as lines, each starting with the prefix: "STRING", "  id=id", then
    // "  code=text" per language in ascending code order.
    std::string toString(const std::string& prefix) const;

private:
    std::string m_id;
    std::map<std::string, std::string> m_texts;
};

class LanguageManager {
public:
    virtual ~LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // The instance; the first call loads the table from the system folder.
    static LanguageManager* getInstance();
    // The key's text in the current language, or "-error-" (logged).
    static std::string getStr(const std::string& key);
    // Loads "StringTable.txt" of the system folder.
    static void loadStringTable();
    // Replaces the table by the file's records; a missing file leaves the table
    // as it was (logged).
    static void loadFile(const std::string& path);
    // Inserts the entry under its id; a duplicate id keeps the stored entry (logged).
    static void add(const LanguageString& entry);

    // Where the current language comes from. The kernel settings store registers
    // itself here; until then the stored kernel setting "language" is read
    // (default "UK"). The code is upper-cased before it is used.
    using CurrentLanguageSource = std::function<std::string()>;
    static void setCurrentLanguageSource(CurrentLanguageSource source);
    static std::string currentLanguage();

    // The shipped languages, in the order of the table's records.
    static const std::vector<std::string>& languageCodes();
    // While it lives, texts come in the given language whatever the current one
    // is: how a window measures the texts every language would show it.
    class LanguageOverride {
    public:
        explicit LanguageOverride(std::string code);
        ~LanguageOverride();
        LanguageOverride(const LanguageOverride&) = delete;
        LanguageOverride& operator=(const LanguageOverride&) = delete;

    private:
        std::string m_previous;
    };

private:
    LanguageManager();
};

// Splits "key = value" at the first "=" into the trimmed key and value. False
// (both cleared) for an empty line or a line without "=".
bool splitKeyValue(const std::string& line, std::string& key, std::string& value);
// True for exactly "DK", "UK", "NO", "ES" and "KRO".
bool isKnownLanguageCode(const std::string& code);

// Message boxes whose caption and text are language keys. The owner window is
// accepted for the callers' sake; the box centres itself.
// Caption "str_ERROR_MSG_TITLE", error icon, OK; returns the button pressed.
int showErrorBox(const void* owner, const std::string& key);
// Caption "str_INFO_MSG_TITLE", information icon, OK.
int showInfoBox(const void* owner, const std::string& key);
// Caption "str_QUESTION_MSG_TITLE", question icon, Yes and No with No the
// default; returns IDYES or IDNO.
int askQuestionBox(const void* owner, const std::string& key);
