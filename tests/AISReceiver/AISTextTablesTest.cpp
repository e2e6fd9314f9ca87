// The text tables of decoded codes: ship types, countries of MMSIs, status and
// position-fixing device texts.
#include "AISReceiver/AISReceiver.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Pins what AISReceiver's number-to-text lookups return, without feeding it a sentence. Two tests
// run rows of cases through shipTypeToText and mmsiToCountry, a third builds MMSIs from lists of
// assigned and unassigned leading digits, and the last reads the tables themselves through their
// getters. In the case rows a null pointer means that no text is expected, and both the expected
// flag and the expected string are derived from it.
struct ShipTypeCase {
    int type;
    const char* text;   // nullptr: none
    const char* detail; // nullptr: none
};

// The tens digit selects the class and the units digit the detail: 71 gives "Cargo ships" from 7
// and the category A text from 1, while 70 has no detail. The fifties differ, as 52 and 56 each
// have a whole text of their own and no detail. Hundreds do not count for 137, which reads like
// 37, but 255 does not become special craft.
TEST(AISTextTablesTest, ShipTypeTexts) {
    const ShipTypeCase cases[] = {
        {70, "Cargo ships", nullptr},
        {71, "Cargo ships", "Carrying DG, HS, or MP, IMO hazard or pollutant category A"},
        {37, "Vessel", "Pleasure craft"},
        {30, "Vessel", "Fishing"},
        {39, "Vessel", "Reserved for future use"},
        {52, "Tugs", nullptr},
        {56, "Spare - for assignments to local vessels", nullptr},
        {59, "Ships according to RR Resolution No. 18 (Mob-83)", nullptr},
        {89, "Tanker", "No additional information"},
        {0, nullptr, nullptr},
        // First digit 0: no class, but the detail of 5.
        {5, nullptr, "Reserved for future use"},
        // 255: tens digit 5 has no class text (only 50..59 are special craft).
        {255, nullptr, "Reserved for future use"},
        // 137: tens digit 3, the activity of 7.
        {137, "Vessel", "Pleasure craft"},
    };
    AISReceiver receiver;
    for (const auto& c : cases) {
        // Marker values: where a row expects no text, the call must clear the flag and leave the
        // string as it was.
        std::string text = "old";
        std::string detail = "old";
        bool textValid = true;
        bool detailValid = true;
        // The column is an int so that a failure prints the number; a std::uint8_t would be
        // streamed as a character. 255 is the largest value the cast keeps.
        receiver.shipTypeToText(static_cast<std::uint8_t>(c.type), text, textValid, detail, detailValid);
        EXPECT_EQ(textValid, c.text != nullptr) << c.type;
        EXPECT_EQ(text, c.text ? c.text : "old") << c.type;
        EXPECT_EQ(detailValid, c.detail != nullptr) << c.type;
        EXPECT_EQ(detail, c.detail ? c.detail : "old") << c.type;
    }
}

// The MMSI is held as a number, so leading zeros are lost and "002190047" becomes 2190047. The mid
// is compared in rows without a country too.
struct CountryCase {
    int mmsi;
    int mid;
    const char* country; // nullptr: none
};

// The digits taken depend on the length of the number: 219012345 and the seven-digit 2190047 both
// give 219, the eight-digit 21234567 gives 21. For the ten-digit 1073741823, the largest value of
// a 30-bit field, 107 is expected, where dividing by 1000000 would give 1073.
TEST(AISTextTablesTest, CountryOfAnMmsi) {
    const CountryCase cases[] = {
        {219012345, 219, "Denmark"},
        // "002190047": a coast station, MID after the two zeros.
        {2190047, 219, "Denmark"},
        // "021234567": a group identity, MID 21.
        {21234567, 21, nullptr},
        {0, 0, nullptr},
        // Aid to navigation and search-and-rescue aircraft identities.
        {992191234, 992, nullptr},
        {111219001, 111, nullptr},
        // Ten digits: the first three.
        {1073741823, 107, nullptr},
        {775000001, 775, "Venezuela"},
        {201000000, 201, "Albania"},
        {619000000, 619, "Cote d''Ivoire"},
        {232004567, 232, "United Kingdom & N.Ireland"},
    };
    AISReceiver receiver;
    for (const auto& c : cases) {
        // A new identity for each row, so no flag or country carries over from the row before.
        AIS_IdentityGroup identity;
        identity.mmsi = c.mmsi;
        identity.country = "unchanged";
        receiver.mmsiToCountry(identity);
        EXPECT_TRUE(identity.mmsiValid) << c.mmsi;
        EXPECT_TRUE(identity.midValid) << c.mmsi;
        EXPECT_EQ(identity.mid, c.mid) << c.mmsi;
        EXPECT_EQ(identity.countryValid, c.country != nullptr) << c.mmsi;
        EXPECT_EQ(identity.country, c.country ? c.country : "unchanged") << c.mmsi;
    }
}

// The flags of the world's fleets by the ITU's assignments of Maritime
// Identification Digits, among them those assigned after the first table: a ship
// of each gets its country.
TEST(AISTextTablesTest, EveryAssignedMidGivesItsCountry) {
    const struct {
        int mid;
        // Compared directly, so it must not be null, unlike the country in CountryCase.
        const char* country;
    } assigned[] = {
        {370, "Panama"}, {371, "Panama"}, {372, "Panama"}, {373, "Panama"}, {374, "Panama"},
        {351, "Panama"}, {212, "Cyprus"}, {209, "Cyprus"}, {218, "Germany"}, {211, "Germany"},
        {215, "Malta"}, {229, "Malta"}, {248, "Malta"}, {256, "Malta"}, {237, "Greece"},
        {239, "Greece"}, {240, "Greece"}, {241, "Greece"}, {224, "Spain"}, {225, "Spain"},
        {308, "Bahamas"}, {311, "Bahamas"}, {412, "China"}, {414, "China"}, {563, "Singapore"},
        {565, "Singapore"}, {566, "Singapore"}, {636, "Liberia"}, {538, "Marshall Islands"},
        {265, "Sweden"}, {266, "Sweden"}, {338, "United States of America"}, {304, "Antigua & Barbuda"},
        {305, "Antigua & Barbuda"}, {470, "United Arab Emirates"}, {471, "United Arab Emirates"},
        {576, "Vanuatu"}, {577, "Vanuatu"}, {616, "Comoros"}, {620, "Comoros"}, {674, "Tanzania"},
        {677, "Tanzania"}, {216, "Armenia"}, {262, "Montenegro"}, {437, "Uzbekistan"},
        {451, "Kyrgyz Republic"}, {453, "Macao"}, {472, "Tajikistan"}, {478, "Bosnia & Herzegovina"},
        {550, "Timor-Leste"}, {638, "South Sudan"},
    };
    AISReceiver receiver;
    for (const auto& a : assigned) {
        AIS_IdentityGroup identity;
        // Puts the three digits in front of six others: 370 becomes 370123456, a nine-digit ship
        // MMSI that fits an int.
        identity.mmsi = a.mid * 1000000 + 123456;
        receiver.mmsiToCountry(identity);
        EXPECT_TRUE(identity.countryValid) << a.mid;
        EXPECT_EQ(identity.country, a.country) << a.mid;
    }
    // Unassigned digits give no country.
    for (int mid : {217, 221, 260, 280, 302, 380, 400, 500, 580, 600, 680, 700, 780}) {
        AIS_IdentityGroup identity;
        identity.mmsi = mid * 1000000 + 123456;
        receiver.mmsiToCountry(identity);
        EXPECT_FALSE(identity.countryValid) << mid;
    }
}

TEST(AISTextTablesTest, TablesAreComplete) {
    AISReceiver receiver;
    const auto& status = receiver.getNavigationalStatusTexts();
    // 0 to 15 are all the values the four-bit status field can carry.
    for (int code = 0; code < 16; ++code) EXPECT_EQ(status.count(code), 1u) << code;
    for (int code = 11; code <= 14; ++code) EXPECT_EQ(status.at(code), "reserved for future use");
    EXPECT_EQ(status.at(3), "restricted maneuverability");
    EXPECT_EQ(status.at(15), "not defined");

    const auto& epfd = receiver.getEpfdTexts();
    EXPECT_EQ(epfd.size(), 8u);
    EXPECT_EQ(epfd.at(3), "combined GPS/GLONASS");
    EXPECT_EQ(epfd.count(8), 0u);

    // These gaps are what leave types 5 and 255 without a class text and type 70 without a detail.
    EXPECT_EQ(receiver.getShipTypeClassTexts().count(0), 0u);
    EXPECT_EQ(receiver.getShipTypeClassTexts().count(5), 0u);
    EXPECT_EQ(receiver.getCargoCategoryTexts().count(0), 0u);
    EXPECT_EQ(receiver.getSpecialCraftTexts().size(), 10u);
    EXPECT_EQ(receiver.getVesselActivityTexts().size(), 10u);

    const auto& mids = receiver.getMidCountries();
    // An exact count, so adding or removing an entry means changing it here. The bounds below are
    // inclusive, and an entry outside 201 to 775 would need them moved as well.
    EXPECT_EQ(mids.size(), 292u);
    std::set<std::string> names;
    for (const auto& [mid, name] : mids) {
        EXPECT_GE(mid, 201);
        EXPECT_LE(mid, 775);
        names.insert(name);
    }
    EXPECT_LT(names.size(), mids.size()); // several MIDs share a name
    EXPECT_EQ(mids.at(366), "United States of America");
    EXPECT_EQ(mids.at(553), "Papau New Guinea");
}

} // namespace
