// Addressed messages as ABM sentences: fields, armouring, splitting, limits and
// the checksum.
#include "AISReceiver/AISReceiver.h"
#include "AISTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using zelvo::test::nmeaFields;

namespace {

// "*hh\r\n" must carry the exclusive or of everything between "!" and "*".
void expectWellFormed(const std::string& sentence) {
    // Six characters are the least that keeps the size() - 2 and size() - 5 below from wrapping
    // around. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_GE(sentence.size(), 6u);
    EXPECT_EQ(sentence.rfind("!GPABM,", 0), 0u) << sentence;
    ASSERT_EQ(sentence.substr(sentence.size() - 2), "\r\n") << sentence;
    const auto star = sentence.rfind('*');
    // The star, two hexadecimal digits, CR and LF make five characters, so the last star must
    // stand exactly there.
    ASSERT_EQ(star, sentence.size() - 5) << sentence;
    unsigned checksum = 0;
    for (std::size_t i = 1; i < star; ++i) checksum ^= static_cast<unsigned char>(sentence[i]);
    // Two digits and the terminating zero. An exclusive or of bytes stays within 0 to 255, so two
    // digits are enough.
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", checksum);
    EXPECT_EQ(sentence.substr(star + 1, 2), expected) << sentence;
}

// Encodes with a fresh receiver, so nothing carries over from one text to the next, and checks
// every sentence's frame. The preset error text shows that a successful call leaves the caller's
// error string alone.
std::vector<std::string> encode(const std::string& text, int mmsi = 219012345, int messageId = 12) {
    AISReceiver receiver;
    std::vector<std::string> sentences;
    std::string error = "untouched";
    EXPECT_TRUE(receiver.generateABMMessages(text, mmsi, messageId, sentences, error)) << text.size();
    EXPECT_EQ(error, "untouched");
    for (const auto& s : sentences) expectWellFormed(s);
    return sentences;
}

TEST(AISABMEncoderTest, HelloIsOneSentenceWithTheArmouredText) {
    const auto sentences = encode("HELLO", 257123450);
    ASSERT_EQ(sentences.size(), 1u);
    // H 8, E 5, L 12, L 12, O 15.
    const auto fields = nmeaFields(sentences[0]);
    // Values below 40 are armoured by adding 48: 8 gives "8", 12 gives "<" (60) and 15 gives "?"
    // (63). The closing "0" is the fill bit count.
    EXPECT_EQ(fields, (std::vector<std::string>{"GPABM", "1", "1", "0", "257123450", "0", "12", "85<<?", "0"}));
}

TEST(AISABMEncoderTest, TextIsSplitIntoSentencesOfFortyEightCharacters) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> parts;
    } cases[] = {
        {0, {0}}, {1, {1}}, {48, {48}}, {49, {48, 1}}, {96, {48, 48}}, {432, {48, 48, 48, 48, 48, 48, 48, 48, 48}},
    };
    // An empty text still gives one sentence with an empty payload, and 432 characters are exactly
    // nine full sentences.
    for (const auto& c : cases) {
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) text.push_back("ABCDEFGHIJ"[i % 10]);
        const auto sentences = encode(text);
        ASSERT_EQ(sentences.size(), c.parts.size()) << c.length;
        std::string joined;
        for (std::size_t n = 0; n < sentences.size(); ++n) {
            const auto fields = nmeaFields(sentences[n]);
            ASSERT_EQ(fields.size(), 9u);
            EXPECT_EQ(fields[1], std::to_string(sentences.size())) << c.length;
            EXPECT_EQ(fields[2], std::to_string(n + 1)) << c.length;
            EXPECT_EQ(fields[6], "12") << c.length;
            EXPECT_EQ(fields[7].size(), c.parts[n]) << c.length;
            EXPECT_EQ(fields[8], "0") << c.length;
            // The joined payloads must equal the whole text in armoured form: A (65) becomes "1"
            // (49) and J (74) becomes ":" (58).
            joined += fields[7];
        }
        // The armoured values of A..J are 17..26: "ABC..." -> "ABC..." shifted by 48.
        for (std::size_t i = 0; i < joined.size(); ++i)
            EXPECT_EQ(joined[i], static_cast<char>(text[i] - 64 + 48)) << c.length << " at " << i;
    }
}

class AISABMEncoderLogTest : public zelvo::test::LoggingTest {};

TEST_F(AISABMEncoderLogTest, TooLongTextsAreRefused) {
    AISReceiver receiver;
    // The limit is 9 * 48 = 432 characters, so these lengths leave 1 and 96 over.
    for (std::size_t length : {433u, 528u}) {
        zelvo::test::removeLogFile();
        // The preset entry shows that a refusal does not touch the caller's vector.
        std::vector<std::string> sentences{"kept"};
        std::string error;
        EXPECT_FALSE(receiver.generateABMMessages(std::string(length, 'A'), 1, 12, sentences, error));
        EXPECT_EQ(error, "message too long");
        EXPECT_EQ(sentences, std::vector<std::string>{"kept"});
        const auto lines = messagesOf("AISReceiver::generateABMMessages");
        ASSERT_EQ(lines.size(), 4u) << length;
        EXPECT_EQ(lines[0], "message too long");
        EXPECT_EQ(lines[1], "message                        = " + std::string(length, 'A'));
        EXPECT_EQ(lines[2], "sequences generated            = 9");
        EXPECT_EQ(lines[3], "remaining number of characters = " + std::to_string(length - 432));
    }
    // The last round left its four lines in the log. At 529 characters the single line "message
    // too long" is expected, without the text or the counts.
    zelvo::test::removeLogFile();
    std::vector<std::string> sentences;
    std::string error;
    EXPECT_FALSE(receiver.generateABMMessages(std::string(529, 'A'), 1, 12, sentences, error));
    EXPECT_EQ(error, "message too long");
    EXPECT_TRUE(sentences.empty());
    EXPECT_EQ(messagesOf("AISReceiver::generateABMMessages"), std::vector<std::string>{"message too long"});
}

TEST(AISABMEncoderTest, CharactersAndIdentities) {
    struct Case {
        const char* name;
        std::string text;
        int mmsi;
        const char* mmsiField;
        // Values up to 39 are armoured by adding 48, higher ones by adding 56. In "0 ?" the values
        // 48, 32 and 63 become "h" (104), "P" (80) and "w" (119).
        const char* payload;
    } cases[] = {
        // Lower case and the ASCII apostrophe are not in the alphabet: "@" (value 0).
        {"outside the alphabet", "a'b", 219012345, "219012345", "000"},
        // The left single quotation mark is value 39; a two-byte character counts once.
        {"quotation mark and non-ASCII", "\xE2\x80\x98\xC3\x98", 219012345, "219012345", "W0"},
        {"digits and signs", "0 ?", 219012345, "219012345", "hPw"},
        {"coast station without leading zeros", "A", 2190047, "2190047", "1"},
    };
    for (const auto& c : cases) {
        const auto sentences = encode(c.text, c.mmsi);
        ASSERT_EQ(sentences.size(), 1u) << c.name;
        const auto fields = nmeaFields(sentences[0]);
        EXPECT_EQ(fields[4], c.mmsiField) << c.name;
        EXPECT_EQ(fields[7], c.payload) << c.name;
    }
}

TEST(AISABMEncoderTest, BinaryMessageCarriesItsHeaderOnceAndStatesItsFillBits) {
    // 28 header bits + H (001000) + I (001001) = 40 bits: seven characters, the
    // last completed with two zero bits.
    const auto short1 = encode("HI", 219012345, 6);
    // The 28 header bits are zero here. The fifth character takes the last four of them and the
    // first two bits of H; 1000 and 00 then give 32, "P", and 1001 with the two fill bits gives
    // 36, "T".
    ASSERT_EQ(short1.size(), 1u);
    EXPECT_EQ(nmeaFields(short1[0]),
              (std::vector<std::string>{"GPABM", "1", "1", "0", "219012345", "0", "6", "00000PT", "2"}));

    // 48 characters do not fit one sentence after the header: 288 bits, then
    // 28 bits (five characters, two fill bits) in the second.
    const auto two = encode(std::string(48, 'A'), 219012345, 6);
    ASSERT_EQ(two.size(), 2u);
    const auto first = nmeaFields(two[0]);
    const auto second = nmeaFields(two[1]);
    EXPECT_EQ(first[7].size(), 48u);
    EXPECT_EQ(first[8], "0");
    // A header repeated in the second sentence would make 56 bits, which need ten characters
    // instead of five.
    EXPECT_EQ(second[7].size(), 5u);
    EXPECT_EQ(second[8], "2");
    EXPECT_EQ(first[6], "6");
    EXPECT_EQ(second[6], "6");
}

} // namespace
