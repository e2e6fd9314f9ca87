// The text tables of decoded codes: ship types, countries of MMSIs, status and
// position-fixing device texts.
#include "AISReceiver/AISReceiver.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct ShipTypeCase {
    int type;
    const char* text;   // nullptr: none
    const char* detail; // nullptr: none
};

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
        std::string text = "old";
        std::string detail = "old";
        bool textValid = true;
        bool detailValid = true;
        receiver.shipTypeToText(static_cast<std::uint8_t>(c.type), text, textValid, detail, detailValid);
        EXPECT_EQ(textValid, c.text != nullptr) << c.type;
        EXPECT_EQ(text, c.text ? c.text : "old") << c.type;
        EXPECT_EQ(detailValid, c.detail != nullptr) << c.type;
        EXPECT_EQ(detail, c.detail ? c.detail : "old") << c.type;
    }
}

struct CountryCase {
    int mmsi;
    int mid;
    const char* country; // nullptr: none
};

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

TEST(AISTextTablesTest, TablesAreComplete) {
    AISReceiver receiver;
    const auto& status = receiver.getNavigationalStatusTexts();
    for (int code = 0; code < 16; ++code) EXPECT_EQ(status.count(code), 1u) << code;
    for (int code = 11; code <= 14; ++code) EXPECT_EQ(status.at(code), "reserved for future use");
    EXPECT_EQ(status.at(3), "restricted maneuverability");
    EXPECT_EQ(status.at(15), "not defined");

    const auto& epfd = receiver.getEpfdTexts();
    EXPECT_EQ(epfd.size(), 8u);
    EXPECT_EQ(epfd.at(3), "combined GPS/GLONASS");
    EXPECT_EQ(epfd.count(8), 0u);

    EXPECT_EQ(receiver.getShipTypeClassTexts().count(0), 0u);
    EXPECT_EQ(receiver.getShipTypeClassTexts().count(5), 0u);
    EXPECT_EQ(receiver.getCargoCategoryTexts().count(0), 0u);
    EXPECT_EQ(receiver.getSpecialCraftTexts().size(), 10u);
    EXPECT_EQ(receiver.getVesselActivityTexts().size(), 10u);

    const auto& mids = receiver.getMidCountries();
    EXPECT_EQ(mids.size(), 258u);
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
