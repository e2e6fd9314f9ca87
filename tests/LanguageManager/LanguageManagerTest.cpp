/*
 * Exercises the loading of string tables and the lookup of their texts, together with the log
 * lines that faulty input must produce. In most tests a small table is written to a file and
 * loaded, then getStr() is asked for a key in the language held by the fixture. Faults do not stop
 * the caller: a failed lookup gives "-error-", a faulty line is skipped, and the log tells why.
 * The log checks depend on the fixture starting each test with an empty log and logging switched
 * on. The last two tests use the real table and compare it with the keys found in the source code.
 */
#include "LanguageManager/LanguageManager.h"

#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

using namespace zelvo::test;
using ::testing::ElementsAre;

namespace {

class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The logger is created before the old log is removed, and logging is switched on last, so
        // the lines a test reads are its own.
        Logger::getInstance();
        removeLogFile();
        Logger::enableLogging(true);
        // The source is asked at lookup time, so a test changes language by assigning m_language,
        // without loading again. It holds a pointer to this fixture and must be taken out in
        // TearDown.
        LanguageManager::setCurrentLanguageSource([this] { return m_language; });
    }
    void TearDown() override {
        // Logging stops before the file is removed, so that no late line creates it again. The
        // language source goes too, because googletest destroys the fixture after the test and the
        // lambda would point to a dead object.
        Logger::enableLogging(false);
        LanguageManager::setCurrentLanguageSource(nullptr);
        removeLogFile();
    }

    // Writes a string table and loads it.
    void load(const std::string& content) {
        // Binary mode keeps line ends exactly as given, which the CR LF test needs on Windows. The
        // temporary stream is closed at the end of its statement, so the whole table is on disk
        // before it is loaded.
        const auto path = freshDir("table") / "StringTable.txt";
        std::ofstream(path, std::ios::binary) << content;
        LanguageManager::loadFile(path.string());
    }

    // Keeps the order of the log and compares the function name exactly. Loading and record
    // parsing log under different names, so this separates their messages.
    std::vector<LogLine> logLinesOf(const std::string& function) const {
        std::vector<LogLine> result;
        for (const auto& line : readLogLines())
            if (line.function == function) result.push_back(line);
        return result;
    }

    // Read through the language source on each lookup; tests that need another language assign it
    // directly.
    std::string m_language = "UK";
};

// Has texts for DK and UK only. The test for a missing language relies on NO being absent.
const char* const kTable = "; test table\n"
                           "STRING\n"
                           "ID=str_OK\n"
                           "DK=Godkend\n"
                           "UK=Accept\n"
                           "END\n";

} // namespace

// The line is split at the first "=", and blanks and tabs around both parts are removed. Without a
// "=" the result is false; an empty key or an empty value still counts as a pair.
TEST(LanguageKeyValueTest, SplitKeyValue) {
    struct Case {
        const char* line;
        bool result;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"", false, "", ""},
        {"UK", false, "", ""},
        {"UK=Hello", true, "UK", "Hello"},
        {"  UK  =  Hello world  ", true, "UK", "Hello world"},
        {"\tUK\t=\tHello\t", true, "UK", "Hello"},
        {"UK=a=b", true, "UK", "a=b"},
        {"=x", true, "", "x"},
        {"UK=", true, "UK", ""},
    };
    for (const Case& c : cases) {
        // Both start out filled, so the rows without a "=" also show that a failed split empties
        // them rather than leaving the old contents.
        std::string key = "k", value = "v";
        EXPECT_EQ(splitKeyValue(c.line, key, value), c.result) << c.line;
        EXPECT_EQ(key, c.key) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// Codes must match exactly: lower case, a surrounding blank, or a shorter or longer form such as
// "KR" or "KROO" is refused. Trimming and upper-casing are up to the caller.
TEST(LanguageKeyValueTest, KnownLanguageCodes) {
    for (const char* code : {"DK", "UK", "NO", "ES", "KRO"}) EXPECT_TRUE(isKnownLanguageCode(code)) << code;
    for (const char* code : {"uk", "Dk", "", "EN", "KR", "KROO", " UK"}) EXPECT_FALSE(isKnownLanguageCode(code)) << code;
}

TEST(LanguageStringTest, EntryAsText) {
    LanguageString entry;
    entry.setId("str_X");
    // Added in a different order from the one expected below, where the languages come out sorted
    // by code: DK, ES, KRO, NO, UK. The given prefix is put before every line of the text.
    entry.add("UK", "x");
    entry.add("DK", "d");
    entry.add("KRO", "k");
    entry.add("ES", "e");
    entry.add("NO", "n");
    EXPECT_EQ(entry.toString(">"), ">STRING\n>  str_X=str_X\n>  DK=d\n>  ES=e\n>  KRO=k\n>  NO=n\n>  UK=x\n");
}

TEST_F(LanguageManagerTest, LooksUpTheCurrentLanguage) {
    load(kTable);
    EXPECT_EQ(LanguageManager::getStr("str_OK"), "Accept");
    m_language = "DK";
    EXPECT_EQ(LanguageManager::getStr("str_OK"), "Godkend");
    // The stored language is upper-cased before the lookup.
    m_language = "uk";
    EXPECT_EQ(LanguageManager::getStr("str_OK"), "Accept");
    // Successful lookups must leave no trace in the log, including the one with the lower-case
    // code.
    EXPECT_TRUE(readLogLines().empty()) << readLogFile();
}

TEST_F(LanguageManagerTest, WithoutARegisteredSourceTheStoredSettingCounts) {
    load(kTable);
    LanguageManager::setCurrentLanguageSource(nullptr);
    // With no source and no stored value the language is UK. The value is deleted first because
    // the outcome would otherwise depend on what the store already held.
    zelvo::platform::SettingsStore::instance().deleteValue("SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings",
                                                            "language");
    EXPECT_EQ(LanguageManager::currentLanguage(), "UK");
    EXPECT_EQ(LanguageManager::getStr("str_OK"), "Accept");
    // The stored language takes effect at the next lookup without loading the table again, and
    // "dk" is upper-cased like a language from a source. The write is asserted because the lookup
    // after it means nothing if it failed.
    ASSERT_TRUE(writeRegistryString("SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings", "language", "dk"));
    EXPECT_EQ(LanguageManager::getStr("str_OK"), "Godkend");
}

TEST_F(LanguageManagerTest, MissingKeyGivesErrorTextAndLogLine) {
    load(kTable);
    EXPECT_EQ(LanguageManager::getStr("str_NOPE"), "-error-");
    const auto lines = logLinesOf("LanguageManager::getStr");
    // An assertion, not an expectation, since the lines below index into the result. The logged
    // number is compared as well, so a change to it in LanguageManager must be repeated here.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, 120);
    EXPECT_EQ(lines[0].message, "error, can not find string, strId: str_NOPE");
}

// A key that exists but lacks the current language gives the error text, even though UK has one.
// The log then holds three entries: the fault, a heading and the whole record.
TEST_F(LanguageManagerTest, MissingLanguageGivesErrorTextWithoutFallback) {
    load(kTable);
    m_language = "NO";
    EXPECT_EQ(LanguageManager::getStr("str_OK"), "-error-");
    const auto lines = logLinesOf("LanguageString::getStr");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].line, 100);
    EXPECT_EQ(lines[0].message, "error, can not find language string. currentLanguage: NO");
    EXPECT_EQ(lines[1].message, "details:");
    EXPECT_EQ(lines[2].line, 102);
    // The record spans several lines but counts as a single log entry, which is why three entries
    // are expected above.
    EXPECT_EQ(lines[2].message, "STRING\n  str_OK=str_OK\n  DK=Godkend\n  UK=Accept\n");
}

TEST_F(LanguageManagerTest, TextsEscapesAndBlanks) {
    // The doubled backslashes put a backslash and a letter into the file, and the loader turns \n,
    // \t and \r into control characters. Other pairs, such as \K and \D in the path, stay as they
    // are.
    load("STRING\n"
         "ID=str_A\n"
         "UK=  First\\nSecond\\tTabbed\\rBack  \n"
         "END\n"
         "STRING\n"
         "ID = str_PATH\n"
         "UK=C:\\Kort\\Data\n"
         "END\n"
         "STRING\n"
         "ID=str_EMPTY\n"
         "UK=\n"
         "END\n"
         "STRING\n"
         "ID=str_EQ\n"
         "UK=a = b\n"
         "END\n");
    EXPECT_EQ(LanguageManager::getStr("str_A"), "First\nSecond\tTabbed\rBack");
    EXPECT_EQ(LanguageManager::getStr("str_PATH"), "C:\\Kort\\Data");
    // An empty text is a valid entry and differs from a missing one, which would give "-error-".
    EXPECT_EQ(LanguageManager::getStr("str_EMPTY"), "");
    EXPECT_EQ(LanguageManager::getStr("str_EQ"), "a = b");
}

// The carriage return must not become part of a text, nor keep the blank line, STRING or END from
// being recognised. The blank before it in "Hello there " is trimmed too.
TEST_F(LanguageManagerTest, CrLfFileReadsLikeLfFile) {
    load("; comment\r\n"
         "\r\n"
         "STRING\r\n"
         "ID=str_CRLF\r\n"
         "UK=Hello there \r\n"
         "DK=Goddag\r\n"
         "END\r\n");
    EXPECT_EQ(LanguageManager::getStr("str_CRLF"), "Hello there");
    m_language = "DK";
    EXPECT_EQ(LanguageManager::getStr("str_CRLF"), "Goddag");
    EXPECT_TRUE(readLogLines().empty()) << readLogFile();
}

TEST_F(LanguageManagerTest, UnrecognisedAndShortLinesAreLoggedAndSkipped) {
    // Blank lines and comments, indented or not, are passed over silently. Other unknown lines are
    // logged: by loadFile outside a record, by the LanguageString constructor inside one. A faulty
    // line does not spoil its record, so the text after it is still kept.
    load("garbage outside\n"
         "   ; indented comment\n"
         "  STRING\n"
         "ID=str_B\n"
         "uk=lower-case code\n"
         "UK\n"
         "U\n"
         "\t\n"
         ";\n"
         "UK=Kept\n"
         "END\n");
    EXPECT_EQ(LanguageManager::getStr("str_B"), "Kept");
    const auto outside = logLinesOf("LanguageManager::loadFile");
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].line, 97);
    EXPECT_EQ(outside[0].message, "error, do not understand this line: garbage outside");
    std::vector<std::string> inside;
    for (const auto& line : logLinesOf("LanguageString::LanguageString")) {
        EXPECT_EQ(line.line, 60);
        inside.push_back(line.message);
    }
    // The three faulty lines inside the record, in file order. A lower-case code is not accepted
    // in a table, although the current language may be given in lower case.
    EXPECT_THAT(inside, ElementsAre("error, do not understand this line: uk=lower-case code",
                                    "error, do not understand this line: UK",
                                    "error, do not understand this line: U"));
}

// The last record has neither END nor a line end after its text, and must still be added.
TEST_F(LanguageManagerTest, RecordWithoutEndEndsAtTheEndOfTheFile) {
    load("STRING\nID=str_FIRST\nUK=One\nEND\nSTRING\nID=str_LAST\nUK=Last");
    EXPECT_EQ(LanguageManager::getStr("str_FIRST"), "One");
    EXPECT_EQ(LanguageManager::getStr("str_LAST"), "Last");
}

// The first record wins and the second is dropped. Both are written to the log in full, so that
// the two texts can be compared there.
TEST_F(LanguageManagerTest, DuplicateIdKeepsTheFirstEntry) {
    load("STRING\nID=str_D\nUK=first\nEND\nSTRING\nID=str_D\nUK=second\nEND\n");
    EXPECT_EQ(LanguageManager::getStr("str_D"), "first");
    std::vector<std::pair<int, std::string>> lines;
    for (const auto& line : logLinesOf("LanguageManager::add")) lines.emplace_back(line.line, line.message);
    EXPECT_THAT(lines, ElementsAre(std::pair{131, std::string("error, language string already exists")},
                                   std::pair{132, std::string("existing language string:")},
                                   std::pair{133, std::string("STRING\n  str_D=str_D\n  UK=first\n")},
                                   std::pair{134, std::string("new language string:")},
                                   std::pair{135, std::string("STRING\n  str_D=str_D\n  UK=second\n")}));
}

TEST_F(LanguageManagerTest, DuplicateLanguageKeepsTheFirstText) {
    load("STRING\nID=str_L\nUK=first\nUK=second\nEND\n");
    EXPECT_EQ(LanguageManager::getStr("str_L"), "first");
    const auto lines = logLinesOf("LanguageString::add");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 70);
    EXPECT_EQ(lines[0].message, "error, language string already exist, lang: UK");
    EXPECT_EQ(lines[1].line, 71);
    // The 39 blanks line up the two log entries: the colon of "lang:" stands at offset 38 + 4 =
    // 42, and that of "str:" at 39 + 3 = 42.
    EXPECT_EQ(lines[1].message, std::string(39, ' ') + "str: second");
}

// A failed load must not cost the program its texts: what was loaded before stays usable and the
// path is logged.
TEST_F(LanguageManagerTest, MissingFileKeepsTheTable) {
    load(kTable);
    const std::string missing = (freshDir("none") / "StringTable.txt").string();
    LanguageManager::loadFile(missing);
    EXPECT_EQ(LanguageManager::getStr("str_OK"), "Accept");
    const auto lines = logLinesOf("LanguageManager::loadFile");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, 59);
    EXPECT_EQ(lines[0].message, "error, could not find file: " + missing);
}

TEST_F(LanguageManagerTest, AnOverLongLineIsCutAndAnEndlessOneEndsTheTable) {
    // The first long line has 5003 characters and is cut to 4095; without "UK=" that leaves 4092
    // letters, and reading goes on with the next line. The second has more than 65536, at which
    // point the loader gives up on the rest of the file.
    load("STRING\nID=str_LONG\nUK=" + std::string(5000, 'a') + "\nDK=kort\nEND\n"
         "STRING\nID=str_LAST\nUK=" + std::string(70000, 'b') + "\nEND\nSTRING\nID=str_LOST\nUK=lost\nEND\n");
    EXPECT_EQ(LanguageManager::getStr("str_LONG"), std::string(4092, 'a')) << "the line's first 4095 characters";
    m_language = "DK";
    EXPECT_EQ(LanguageManager::getStr("str_LONG"), "kort") << "reading goes on after a cut line";
    EXPECT_EQ(LanguageManager::getStr("str_LOST"), "-error-") << "nothing after a line no table has";
    std::vector<std::string> messages;
    // Messages are cut to 60 characters, so the expected texts below end in the middle of a word.
    for (const auto& line : logLinesOf("LanguageManager::loadFile")) messages.push_back(line.message.substr(0, 60));
    EXPECT_THAT(messages, ElementsAre("error, line longer than 4095 characters, the rest of it is s",
                                      "error, line longer than 65536 characters, the rest of the st"));
}

TEST_F(LanguageManagerTest, ATableThatNeverEndsOrIsNoFileIsRefused) {
    const std::filesystem::path folder = freshDir("hostile");
    // Created before the loop, so the bound checked at the end covers the loads of all kinds
    // together.
    const PeakMemoryGrowth memory;
    for (const HostileKind kind : allHostileKinds()) {
        SCOPED_TRACE(hostileName(kind));
        // Loaded again in each round, so that there is a known table to be kept. The log capture
        // starts after it and sees only what the refused file causes.
        load(kTable);
        startLogCapture();
        // The returned path is the one to load and the one the message must name. The sparse file
        // starts with a proper record followed by zeros, so that record is kept and the zeros
        // count as one overlong line. The other kinds are not regular files and are not read at
        // all.
        const std::filesystem::path path =
            placeHostileFile(kind, folder / "StringTable.txt", "STRING\nID=str_ZERO\nUK=Zeros follow\nEND\n");
        LanguageManager::loadFile(path.string());
        const auto lines = logLinesOf("LanguageManager::loadFile");
        ASSERT_EQ(lines.size(), 1u);
        if (kind == HostileKind::SparseZeros) {
            EXPECT_EQ(lines[0].message, "error, line longer than 65536 characters, the rest of the string table is ignored");
            EXPECT_EQ(LanguageManager::getStr("str_ZERO"), "Zeros follow");
        } else {
            EXPECT_EQ(lines[0].message, "error, the string table " + path.string() + " is not a regular file, it is not read");
            EXPECT_EQ(LanguageManager::getStr("str_OK"), "Accept") << "the table keeps what it held";
        }
    }
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}

// The table shipped in data/ loads without a complaint, and every key in it has a
// text in every language.
TEST_F(LanguageManagerTest, ShippedTableIsComplete) {
    std::string systemPath;
    getSystemPath(systemPath);
    // loadStringTable() takes no path and reads from the system folder, so the shipped table is
    // copied there first, replacing one that an earlier test may have left.
    std::filesystem::copy_file(ZELVO_SOURCE_DATA_DIR "/StringTable.txt", systemPath + "StringTable.txt",
                               std::filesystem::copy_options::overwrite_existing);
    LanguageManager::loadStringTable();
    const std::string file = readWholeFile(systemPath + "StringTable.txt");
    std::vector<std::string> keys;
    // Finds the keys independently of the loader, so a record the loader drops is noticed. The
    // second group is the key; it stops at white space and so leaves out a carriage return.
    const std::regex idLine(R"((^|\n)[ \t]*ID[ \t]*=[ \t]*(\S+))");
    for (std::sregex_iterator it(file.begin(), file.end(), idLine), end; it != end; ++it) keys.push_back((*it)[2]);
    // With no keys the loops below would check nothing and pass.
    ASSERT_FALSE(keys.empty());
    for (const char* language : {"DK", "UK", "NO", "ES", "KRO"}) {
        m_language = language;
        for (const std::string& key : keys)
            EXPECT_NE(LanguageManager::getStr(key), "-error-") << key << " " << language;
    }
    m_language = "UK";
    EXPECT_EQ(LanguageManager::getStr("str_ERROR_MSG_TITLE"), "Error");
    EXPECT_TRUE(readLogLines().empty()) << readLogFile();
}

// Every key the program's code asks for has a text in every language of the
// shipped table; a key the code completes at run time (a literal ending in "_")
// has at least one completion there.
TEST_F(LanguageManagerTest, EveryKeyTheCodeAsksForHasATextInEveryLanguage) {
    std::string systemPath;
    getSystemPath(systemPath);
    std::filesystem::copy_file(ZELVO_SOURCE_DATA_DIR "/StringTable.txt", systemPath + "StringTable.txt",
                               std::filesystem::copy_options::overwrite_existing);
    LanguageManager::loadStringTable();
    const std::string table = readWholeFile(systemPath + "StringTable.txt");

    std::set<std::string> keys;
    // Matches any quoted text that starts with str_, wherever it stands in the code. The raw
    // string needs its own delimiter because the pattern itself contains a closing bracket
    // followed by a quote.
    const std::regex literal(R"re("(str_[A-Za-z0-9_]*)")re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZELVO_SOURCE_CODE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string code = readWholeFile(entry.path().string());
        // The set keeps a key used in many places from being checked more than once.
        for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) keys.insert((*it)[1]);
    }
    // Guards against a wrong or empty source folder, with which the loop below would pass without
    // testing anything.
    ASSERT_GT(keys.size(), 500u) << "the code was read";
    for (const std::string& key : keys) {
        if (key.back() == '_') {
            // Searches the table's text for "ID=" directly followed by the beginning of the key,
            // so a completion written with blanks around the "=" would not be found. One match is
            // enough, and its languages are left to the previous test.
            EXPECT_NE(table.find("ID=" + key), std::string::npos) << key << " has no completion";
            continue;
        }
        for (const char* language : {"DK", "UK", "NO", "ES", "KRO"}) {
            m_language = language;
            EXPECT_NE(LanguageManager::getStr(key), "-error-") << key << " " << language;
        }
    }
    m_language = "UK";
}
