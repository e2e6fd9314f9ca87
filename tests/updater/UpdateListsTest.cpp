/*
 * Checks, on strings alone, how the updater reads its parameters and the server's file list and
 * how it builds its requests. Tables pair each input with its expected result, and results are
 * preset to values that good input cannot give, so a reader that forgets to set or clear them is
 * noticed. The tests build on each other: a name must pass the plain name rule to be taken from a
 * list, and the size read beside it becomes the limit of its download.
 */
#include "updater/UpdateLists.h"

#include "AutoUpdate/UpdateLayout.h"

#include <gtest/gtest.h>

// The line is split at each single blank and must give two pieces. An empty piece counts as zero,
// which is why " 5" is valid while "3  4" has one piece too many.
TEST(UpdateListsTest, CommandLines) {
    struct Case {
        const char* line;
        CommandLineResult result;
        // Compared only for valid lines; the zeros in the other rows are fillers.
        int version, release;
    };
    // Numbers are decimal even with leading zeros, so "010" is 10 and not the octal 8. A sign
    // makes a piece not numeric, and so does a value too large for an int, such as 99999999999.
    const Case cases[] = {
        {"3 4", CommandLineResult::Valid, 3, 4},
        {" 5", CommandLineResult::Valid, 0, 5},      // an empty piece and a number
        {"3 4 ", CommandLineResult::Valid, 3, 4},    // one trailing blank is no piece
        {"007 010", CommandLineResult::Valid, 7, 10},
        {"3  4", CommandLineResult::WrongCount, 0, 0},  // two blanks: three pieces
        {"3", CommandLineResult::WrongCount, 0, 0},
        {"", CommandLineResult::WrongCount, 0, 0},
        {"3 4 5", CommandLineResult::WrongCount, 0, 0},
        {"3 x", CommandLineResult::NotNumeric, 0, 0},
        {"-3 4", CommandLineResult::NotNumeric, 0, 0},
        {"3 +4", CommandLineResult::NotNumeric, 0, 0},
        {"3 99999999999", CommandLineResult::NotNumeric, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.line + "\"");
        // No line can yield -1, because signs are refused, so this value shows whether the parser
        // wrote anything.
        UpdaterParameters parameters{-1, -1};
        EXPECT_EQ(parseUpdaterCommandLine(c.line, parameters), c.result);
        if (c.result == CommandLineResult::Valid) {
            EXPECT_EQ(parameters.version, c.version);
            EXPECT_EQ(parameters.release, c.release);
        } else {
            // In "3 x" the first number is readable, yet the version must stay -1: nothing is
            // stored until the whole line has proved good.
            EXPECT_EQ(parameters.version, -1);
        }
    }
}

TEST(UpdateListsTest, RequestPaths) {
    // The folder ends in a slash and contains a blank, which stays as it is in the request.
    const std::string typeFolder = "/autoupdatev3r4/CM93e2 NT-MAX/";
    EXPECT_EQ(buildListRequest(typeFolder), "/autoupdatev3r4/CM93e2 NT-MAX/builds.txt");
    // The path of the file list has two slashes before the build number, the archive's path below
    // has one. Both are compared exactly, so tidying either would change what is requested.
    EXPECT_EQ(fileListRequest(typeFolder, 117), "/autoupdatev3r4/CM93e2 NT-MAX//117/files.txt");
    EXPECT_EQ(archiveRequest(typeFolder, 117, "a.zip"), "/autoupdatev3r4/CM93e2 NT-MAX/117/a.zip");
}

TEST(UpdateListsTest, PlainFileNames) {
    // Letters, digits, dots, hyphens and underscores are allowed.
    for (const char* name : {"a.zip", "Zelvo_3-4.B117.zip", "x", "9"}) EXPECT_TRUE(isPlainFileName(name)) << name;
    // A leading dot rules out hidden names and parent steps at once. The percent sign is refused
    // because "%2f" would become a slash when decoded; blanks, colons, control characters and
    // letters beyond ASCII are refused as well.
    for (const char* name : {"", ".hidden", "..", "../x", "/x", "a/b.zip", "a\\b.zip", "a b.zip", "a:b", "a%2fb",
                             "caf\xc3\xa9.zip", "a\tb"})
        EXPECT_FALSE(isPlainFileName(name)) << name;
}

TEST(UpdateListsTest, FileLists) {
    // A SHA-256 digest is 64 hexadecimal digits, so any such run of one letter is well formed.
    const std::string a(64, 'a');
    const std::string b(64, 'b');
    const std::string upper(64, 'C');
    const std::string lower(64, 'c');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, std::string>> files;  // name, digest
        const char* error;  // empty: the list is read
    };
    // The name stands after the last "=", and the fields before it are separated by blanks. In
    // "sha256:...=old=c.zip" the name is therefore c.zip, and the "=old" left on the digest spoils
    // it. A line with no usable digest and a line with a good digest but a bad further field get
    // different errors.
    const Case cases[] = {
        {"lines in order, empty and blank lines skipped",
         "sha256:" + a + "=a.zip\n\n   \nsha256:" + b + "=b.zip", {{"a.zip", a}, {"b.zip", b}}, ""},
        {"CR LF line ends", "sha256:" + a + "=a.zip\r\nsha256:" + b + "=b.zip\r\n", {{"a.zip", a}, {"b.zip", b}}, ""},
        {"blanks around the name and the digest", "  sha256:" + a + " =  c.zip  \n", {{"c.zip", a}}, ""},
        {"the name after the last =", "sha256:" + a + "=old=c.zip\n", {}, "no sha256 digest for c.zip"},
        {"an empty name is skipped", "sha256:" + a + "=\n" + "c.zip=", {}, ""},
        {"digest letters in either case", "sha256:" + upper + "=c.zip", {{"c.zip", lower}}, ""},
        {"a name without a digest", "archive=a.zip\nsha256:" + b + "=b.zip", {}, "no sha256 digest for a.zip"},
        {"a bare name", "a.zip", {}, "no sha256 digest for a.zip"},
        {"another digest kind", "md5:" + a + "=a.zip", {}, "no sha256 digest for a.zip"},
        {"a short digest", "sha256:" + a.substr(1) + "=a.zip", {}, "no sha256 digest for a.zip"},
        {"a path", "sha256:" + a + "=../x", {}, "not a plain file name in the file list: \"../x\""},
        {"an absolute path", "sha256:" + a + "=/x", {}, "not a plain file name in the file list: \"/x\""},
        {"a hidden name", "sha256:" + a + "=.x", {}, "not a plain file name"},
        {"one bad line spoils the list", "sha256:" + a + "=a.zip\nsha256:" + b + "=b c.zip", {},
         "not a plain file name in the file list: \"b c.zip\""},
        {"with a size", "sha256:" + a + " size:1234=a.zip", {{"a.zip", a}}, ""},
        {"the size first", "size:99  sha256:" + a + " = a.zip", {{"a.zip", a}}, ""},
        {"a size of nothing", "sha256:" + a + " size:0=a.zip", {}, "an unreadable digest or size for a.zip"},
        {"a size that is no number", "sha256:" + a + " size:12k=a.zip", {}, "an unreadable digest or size"},
        {"two sizes", "sha256:" + a + " size:1 size:2=a.zip", {}, "an unreadable digest or size"},
        {"a field unknown", "sha256:" + a + " mode:755=a.zip", {}, "an unreadable digest or size"},
        {"a zero byte after \"size:\"", "sha256:" + a + " size:" + std::string(1, '\0') + "=a.zip", {},
         "an unreadable digest or size for a.zip"},
        {"a zero byte inside the size", "sha256:" + a + " size:12" + std::string(1, '\0') + "3=a.zip", {},
         "an unreadable digest or size for a.zip"},
        {"a size with a sign", "sha256:" + a + " size:+12=a.zip", {}, "an unreadable digest or size for a.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stale entry must be gone after each case. When a list is refused the result is
        // empty, even if good lines came before the bad one.
        std::vector<ListedFile> files{{"stale", ""}};
        std::string error;
        EXPECT_EQ(readFileList(c.text, files, error), std::string(c.error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Sizes are left out of this comparison; the next test looks at them.
        std::vector<std::pair<std::string, std::string>> read;
        for (const auto& file : files) read.emplace_back(file.name, file.sha256);
        EXPECT_EQ(read, c.files);
    }
}

// The size a list gives is the most its download may bring; without one, a
// bound far above any archive of the program.
TEST(UpdateListsTest, ListedSizesBoundTheDownloads) {
    // Both lines carry the same digest, which is no error, since names and not digests tell the
    // files apart.
    const std::string digest(64, 'a');
    std::vector<ListedFile> files;
    std::string error;
    ASSERT_TRUE(readFileList("sha256:" + digest + " size:4096=a.zip\nsha256:" + digest + "=b.zip\n", files, error))
        << error;
    // The lines below index the list, so a wrong count has to end the test here.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].size, 4096u);
    EXPECT_EQ(downloadLimitOf(files[0]), 4096u);
    // Zero stands for "no size given". That is why a list may not say "size:0" itself: it would
    // read as a file without a limit of its own.
    EXPECT_EQ(files[1].size, 0u);
    EXPECT_EQ(downloadLimitOf(files[1]), MaxUnsizedArchiveBytes);
}
