/*
 * Checks the NMEA checksum from both sides: isNmeaChecksumValid judges received sentences,
 * nmeaChecksum and nmeaSentenceEnding serve text being built, and the last test feeds the built
 * result to the validity check.
 */
#include "ComPort/NmeaChecksum.h"

#include <gtest/gtest.h>
#include <vector>

TEST(NmeaChecksumTest, ValidityOfReceivedSentences) {
    const struct {
        const char* sentence;
        bool valid;
    } cases[] = {
        {"$GPGLL,5542.1234,N,01203.5000,E*6C", true},
        {"$GPGLL,5542.1234,N,01203.5000,E*6c", true},        // lower-case digits
        {"$GPGLL,5542.1234,N,01203.5000,E*6C\r", true},      // what follows the digits does not matter
        {"xx$GPGLL,5542.1234,N,01203.5000,E*6C", true},      // text before the start character
        {"$GPGLL,5542.1234,N,01203.5000,E*6D", false},
        {"$GPGLL,5542.1234,N,01203.5000,E", false},          // no checksum
        {"$GPGLL,5542.1234,N,01203.5000,E*6", false},        // one digit only
        {"$GPGLL,5542.1234,N,01203.5000,E*", false},
        {"GPGLL,5542.1234,N,01203.5000,E*6C", false},        // no start character
        {"!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26", true},
        {"!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*27", false},
        {"$*00", true},                                      // nothing between: 0
        {"$GPXX*ZZ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isNmeaChecksumValid(c.sentence), c.valid) << c.sentence;
}

TEST(NmeaChecksumTest, ChecksumOfBuiltText) {
    // Starts at a value that no call below yields, so a sum left unwritten would show.
    std::uint8_t sum = 0xFF;
    EXPECT_TRUE(nmeaChecksum("$GPGLL,5542.1234,N,01203.5000,E", sum));
    EXPECT_EQ(sum, 0x6C);
    EXPECT_TRUE(nmeaChecksum("$GPGLL,5542.1234,N,01203.5000,E*99", sum));
    EXPECT_EQ(sum, 0x6C); // stops at the star
    // Without a start character the call fails but still writes the sum, replacing the earlier
    // 0x6C with 0.
    EXPECT_FALSE(nmeaChecksum("GPGLL", sum));
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(nmeaSentenceEnding("$GPGLL,5542.1234,N,01203.5000,E"), "*6C\r\n");
    // No checksum can be formed here, so star and digits are left out and only the line end
    // remains.
    EXPECT_EQ(nmeaSentenceEnding("no start"), "\r\n");
}

TEST(NmeaChecksumTest, BuiltSentencesPassTheirOwnTest) {
    // One text for each start character, $ and !, as the ending must suit both kinds.
    for (const std::string& text : std::vector<std::string> {"$GPAPB,A,A,0.25,L,N,V,V,045,T,3,048,T,,", "!AIABM,1,1,0,211000000,2,6,0000,0"}) {
        EXPECT_TRUE(isNmeaChecksumValid(text + nmeaSentenceEnding(text))) << text;
    }
}
