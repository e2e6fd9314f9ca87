/*
 * Tests the checks an update must pass before it is believed: reading the trusted keys, verifying
 * a signature over path and data, computing SHA-256 digests and reading files within a size limit.
 * Keys written to a file go through readUpdateKeys() into verifyUpdateSignature(), together with
 * signatures made by TestSigningKey. The last two tests feed hostile files to the same readers and
 * also bound the memory this takes. Each test that needs files works in a fresh folder.
 */
#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateSignature.h"

#include "UpdateServerFixture.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zelvo::test::freshDir;
using zelvo::test::TestSigningKey;
using zelvo::test::writeFileText;

TEST(UpdateSignatureTest, KeyFileHoldsOneKeyPerLine) {
    const TestSigningKey first;
    const TestSigningKey second;
    const fs::path file = freshDir("keys") / "update-keys.pub";
    std::string upper = second.publicKeyHex();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Six kinds of line: a comment, an empty line, a key with blanks and "\r\n" around it, plain
    // text, a key one byte short (62 digits), and an upper-case key without a line end. Only the
    // padded and the upper-case key count, hence two.
    writeFileText(file, "# publisher keys\n\n  " + first.publicKeyHex() + "  \r\n" + "not a key\n" +
                            first.publicKeyHex().substr(2) + "\n" + upper);
    const auto keys = readUpdateKeys(file);
    ASSERT_EQ(keys.size(), 2u);

    std::string error;
    // Signing with the second key shows that upper-case digits decode to the same key and that
    // verification does not stop at the first one.
    EXPECT_TRUE(verifyUpdateSignature("/a", "x", second.sign("/a", "x"), keys, error)) << error;
    EXPECT_TRUE(readUpdateKeys(file.parent_path() / "missing.pub").empty());
}

TEST(UpdateSignatureTest, OnlyTheSignedPathAndBytesVerify) {
    const TestSigningKey publisher;
    const TestSigningKey stranger;
    const fs::path file = freshDir("keys") / "update-keys.pub";
    publisher.installAsTrustedKey(file.parent_path());
    const auto keys = readUpdateKeys(file);
    // The double slash belongs to the path as it is requested and signed.
    const std::string path = "/autoupdatev3r4/CM93e2 NT-MAX//7/files.txt";
    const std::string list = "sha256:00=a.zip\r\n";
    const std::string signature = publisher.sign(path, list);

    struct Case {
        const char* what;
        std::string path, data, signature;
        // Each case brings its own keys, so the last one can pass an empty list with an otherwise
        // valid signature.
        std::vector<UpdateKey> keys;
        bool verifies;
        const char* reason;
    };
    // Each failing case changes one thing against the published one. A signature of the wrong
    // length, 63 or 0 bytes in place of 64, is reported differently from one that has the right
    // length but does not match.
    const Case cases[] = {
        {"as published", path, list, signature, keys, true, ""},
        {"another build's path", "/autoupdatev3r4/CM93e2 NT-MAX//8/files.txt", list, signature, keys, false,
         "does not verify"},
        {"a changed byte", path, "sha256:01=a.zip\r\n", signature, keys, false, "does not verify"},
        {"another key", path, list, stranger.sign(path, list), keys, false, "does not verify"},
        {"a cut signature", path, list, signature.substr(0, 63), keys, false, "is not a signature"},
        {"no signature", path, list, "", keys, false, "is not a signature"},
        {"no trusted key", path, list, signature, {}, false, "no trusted update key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(verifyUpdateSignature(c.path, c.data, c.signature, c.keys, error), c.verifies);
        // find("") returns 0, so the case that verifies passes here whatever the error text is.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(UpdateSignatureTest, Sha256Digests) {
    // The standard test vectors.
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const fs::path file = freshDir("digest") / "big.bin";
    const std::string big(100000, 'a');
    writeFileText(file, big);
    // The digest of a file must equal that of the same bytes in memory. A missing file gives an
    // empty text and no exception.
    EXPECT_EQ(sha256FileHex(file), sha256Hex(big));
    EXPECT_EQ(sha256FileHex(file.parent_path() / "missing"), "");

    EXPECT_TRUE(isSha256Hex(sha256Hex("abc")));
    // Upper-case digits are accepted too. The two refusals below are 63 digits, and 64 characters
    // ending in a "g".
    EXPECT_TRUE(isSha256Hex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    EXPECT_FALSE(isSha256Hex(sha256Hex("abc").substr(1)));
    EXPECT_FALSE(isSha256Hex(std::string(63, '0') + "g"));
}

TEST(UpdateSignatureTest, WholeFileReadsAreBoundedToRegularFiles) {
    const fs::path folder = freshDir("bounded");
    writeFileText(folder / "signature", std::string(64, 's'));
    std::string data;
    EXPECT_TRUE(readWholeFile(folder / "signature", data, MaxSignatureBytes));
    EXPECT_EQ(data, std::string(64, 's'));
    writeFileText(folder / "list", std::string(MaxFileListBytes, 'l'));
    EXPECT_TRUE(readWholeFile(folder / "list", data, MaxFileListBytes));
    // The limit is inclusive: a list of exactly MaxFileListBytes was read above, and one byte more
    // is refused. data still holds that earlier list, so finding it empty proves that a refused
    // read clears it.
    writeFileText(folder / "list", std::string(MaxFileListBytes + 1, 'l'));
    EXPECT_FALSE(readWholeFile(folder / "list", data, MaxFileListBytes));
    EXPECT_TRUE(data.empty());

    // Measuring starts before the first hostile file is placed, so the bound at the end covers all
    // the reads in the loop.
    const zelvo::test::PeakMemoryGrowth memory;
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds()) {
        SCOPED_TRACE(zelvo::test::hostileName(kind));
        const fs::path path = zelvo::test::placeHostileFile(kind, folder / "file");
        EXPECT_FALSE(readWholeFile(path, data, MaxUpdaterBytes));
        EXPECT_FALSE(readWholeFile(path, data, MaxFileListBytes));
        if (kind != zelvo::test::HostileKind::SparseZeros) {
            // A file that never ends has no digest; a regular file of any size has one.
            EXPECT_EQ(sha256FileHex(path), "");
        }
    }
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}

TEST(UpdateSignatureTest, AKeyFileThatIsNoKeyFileGivesNoKeys) {
    const TestSigningKey publisher;
    const fs::path folder = freshDir("keys");
    const zelvo::test::PeakMemoryGrowth memory;
    std::vector<fs::path> paths = {folder / "long.pub"};
    // Valid keys stand before and after the overlong line, yet none may be returned: such a line
    // voids the whole file, whereas the malformed short lines in the first test are merely
    // skipped.
    writeFileText(paths[0], publisher.publicKeyHex() + "\n" + zelvo::test::endlessLine(LongestKeyFileLine + 1, '0') +
                                "\n" + publisher.publicKeyHex() + "\n");
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds())
        paths.push_back(zelvo::test::placeHostileFile(kind, folder / (zelvo::test::hostileStem(kind) + ".pub"),
                                                      publisher.publicKeyHex() + "\n"));
    for (const fs::path& path : paths) EXPECT_TRUE(readUpdateKeys(path).empty()) << path;
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}
