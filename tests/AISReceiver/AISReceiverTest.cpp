// Decoding of received VDM sentences: every message type from real-format
// sentences, the "not available" values, names, lengths and rejections.
// The expected field values were checked against an independent AIS decoder.
#include "AISReceiver/AISReceiver.h"
#include "AISTestSupport.h"

#include "Exceptions/ZelvoCException.h"

#include <gtest/gtest.h>

#include <cmath>

using zelvo::test::nmeaFields;

namespace {

// One raw unit of a position is 1/600000 degree, about 1.7e-6, so this tolerance absorbs rounding
// but still catches a value that is off by one unit.
constexpr double Eps = 1e-9;

// Feeds the sentences to the receiver in order and returns the last result as the record class the
// test expects. A null result means that no record came or that it had another class, so callers
// assert on it before reading fields.
template <typename T>
std::unique_ptr<T> decodeAs(AISReceiver& receiver, const std::vector<std::string>& sentences) {
    std::unique_ptr<AIS_message> record;
    for (const auto& sentence : sentences) {
        // Checked before each sentence is parsed: while fragments are outstanding, parseVDM must
        // give nothing.
        EXPECT_EQ(record, nullptr) << "a record before the last fragment";
        record = receiver.parseVDM(nmeaFields(sentence));
    }
    if (!record) return nullptr;
    auto* typed = dynamic_cast<T*>(record.get());
    EXPECT_NE(typed, nullptr) << "record of another class, messageId " << record->messageId;
    if (!typed) return nullptr;
    // Ownership moves only after the cast has succeeded. On the mismatch path above, the original
    // pointer still owns the record and frees it.
    record.release();
    return std::unique_ptr<T>(typed);
}

// One expected class A report. Each measured value has a flag in front of it that tells whether
// the sentence carries it at all; the test compares some values only when that flag is set.
struct ClassAReportCase {
    const char* name;
    const char* sentence;
    int mmsi;
    int mid;
    const char* country; // nullptr: no country
    int navigationalStatus;
    const char* navigationalStatusText;
    // The rate is the square of raw / 4.733 with the sign of the raw value: 20 gives about 17.9,
    // and -38 gives about -64.5, a turn to port.
    bool rateValid;
    double rate;
    // 1 for a turn to starboard and -1 for one to port when the sentence gives a direction but no
    // rate; 0 otherwise. The raw rates 127 and -127 stand for these two cases, so 126 is the
    // highest real rate.
    int turnWithoutRate;
    bool speedValid;
    double speed;
    bool lonValid;
    double lon;
    bool latValid;
    double lat;
    bool courseValid;
    double course;
    bool headingValid;
    double heading;
};

// CTest lists the printed parameter in each test name: print the case name.
void PrintTo(const ClassAReportCase& c, std::ostream* os) { *os << c.name; }

// Besides ordinary reports the rows hold the edges of the ranges: speed 102.2 (raw 1022) is still
// valid while raw 1023 is not, and heading 359 is valid while 360 and 361 are not. The row with -1
// / 600000.0 is one raw unit below zero and shows that negative positions keep their sign.
const ClassAReportCase classAReports[] = {
    {"type1", "!AIVDM,1,1,,A,13@oLv@51s0hOc`OOql3Jjdt0000,0*0C", 219012345, 219, "Denmark", 0,
     "under way using engine", true, (20 / 4.733) * (20 / 4.733), 0, true, 12.3, true, 10.5939, true, 55.0476, true,
     87.5, true, 86},
    {"type2_southwest_port_turn", "!AIVDM,1,1,,A,23m=TNWnP0OMvb1ds3H>3s>t0000,0*4B", 257123450, 257, "Norway", 7,
     "engaged in fishing", true, -(38 / 4.733) * (38 / 4.733), 0, true, 0.0, true, -7.432, true, -33.34, true, 359.9,
     true, 359},
    {"type3_turning_starboard_without_rate", "!AIVDM,1,1,,A,35M:Ih5Owv0000000000000t0000,0*49", 366123456, 366,
     "United States of America", 5, "moored", false, 0, 1, true, 102.2, true, 0, true, 0, true, 0, true, 0},
    {"turning_port_without_rate_nothing_available", "!AIVDM,1,1,,A,15M:IhAPOw<tSF0l4Q@>4?vt0000,0*4E", 366123457,
     366, "United States of America", 1, "at anchor", false, 0, -1, false, 0, false, 0, false, 0, false, 0, false, 0},
    {"rate_not_available_heading_360", "!AIVDM,1,1,,A,15M:IhgP05OwwwwwwHt00K@t0000,0*4A", 366123458, 366,
     "United States of America", 15, "not defined", false, 0, 0, true, 0.5, true, -1 / 600000.0, true, -1 / 60.0,
     true, 0.1, false, 0},
    {"highest_rate_heading_361", "!AIVDM,1,1,,A,15M:IhkOP50hOc`OOql00KBt0000,0*41", 366123459, 366,
     "United States of America", 3, "restricted maneuverability", true, (126 / 4.733) * (126 / 4.733), 0, true, 0.5,
     true, 10.5939, true, 55.0476, true, 0.1, false, 0},
};

class ClassAReportTest : public ::testing::TestWithParam<ClassAReportCase> {};

// Runs once for each row of classAReports, with a receiver of its own, so that no row depends on
// another.
TEST_P(ClassAReportTest, DecodesEveryField) {
    const ClassAReportCase& c = GetParam();
    AISReceiver receiver;
    auto record = decodeAs<AIS_Message_1>(receiver, {c.sentence});
    ASSERT_NE(record, nullptr);
    // The table also holds sentences of types 2 and 3, and these must report 1 as well.
    EXPECT_EQ(record->messageId, 1);
    EXPECT_TRUE(record->mmsiValid);
    EXPECT_EQ(record->mmsi, c.mmsi);
    EXPECT_TRUE(record->midValid);
    EXPECT_EQ(record->mid, c.mid);
    EXPECT_EQ(record->countryValid, c.country != nullptr);
    if (c.country) {
        EXPECT_EQ(record->country, c.country);
    }
    EXPECT_EQ(record->navigationalStatus, c.navigationalStatus);
    EXPECT_TRUE(record->navigationalStatusTextValid);
    EXPECT_EQ(record->navigationalStatusText, c.navigationalStatusText);
    EXPECT_EQ(record->rateOfTurnValid, c.rateValid);
    // A rate that is not available is not compared, so the test leaves open what the field then
    // holds. The direction below is checked in each case, because it has to be 0 whenever a rate
    // or no turn information was sent.
    if (c.rateValid) {
        EXPECT_NEAR(record->rateOfTurn, c.rate, Eps);
    }
    EXPECT_EQ(record->turnDirectionWithoutRate, c.turnWithoutRate);
    EXPECT_EQ(record->speedOverGroundValid, c.speedValid);
    if (c.speedValid) {
        EXPECT_NEAR(record->speedOverGround, c.speed, Eps);
    }
    EXPECT_EQ(record->longitudeValid, c.lonValid);
    // Unlike speed or course, the position is compared even when it is not available: the table
    // then expects 0 for both coordinates.
    EXPECT_NEAR(record->longitude, c.lon, Eps);
    EXPECT_EQ(record->latitudeValid, c.latValid);
    EXPECT_NEAR(record->latitude, c.lat, Eps);
    EXPECT_EQ(record->courseOverGroundValid, c.courseValid);
    if (c.courseValid) {
        EXPECT_NEAR(record->courseOverGround, c.course, Eps);
    }
    EXPECT_EQ(record->trueHeadingValid, c.headingValid);
    if (c.headingValid) {
        EXPECT_EQ(record->trueHeading, c.heading);
    }
}

// The case name becomes the end of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, which a new row has to respect.
INSTANTIATE_TEST_SUITE_P(Sentences, ClassAReportTest, ::testing::ValuesIn(classAReports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AISReceiverDecodeTest, BaseStationReportOfACoastStationIdentity) {
    AISReceiver receiver;
    auto record = decodeAs<AIS_Message_4>(receiver, {"!AIVDM,1,1,,A,4025boivQG8N?Po<WPPgll100000,0*5A"});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->messageId, 4);
    // The identity is kept as a number, so the two zeros in front of a coast station's nine digits
    // are not seen here.
    EXPECT_EQ(record->mmsi, 2190047);
    // "002190047": the MID follows the two leading zeros.
    EXPECT_EQ(record->mid, 219);
    EXPECT_TRUE(record->countryValid);
    EXPECT_EQ(record->country, "Denmark");
    EXPECT_TRUE(record->longitudeValid);
    EXPECT_NEAR(record->longitude, 12.058, Eps);
    EXPECT_TRUE(record->latitudeValid);
    EXPECT_NEAR(record->latitude, 57.23, Eps);
}

TEST(AISReceiverDecodeTest, StaticAndVoyageDataOverTwoSentences) {
    AISReceiver receiver;
    // Both sentences carry the sequential message identifier 3, which ties the fragments together;
    // decodeAs checks that the first one alone gives no record.
    auto record = decodeAs<AIS_Message_5>(
        receiver, {"!AIVDM,2,1,3,B,53m=TNP2;=`0h5QW@00pu8@T>1=@580000000016<P,0*4B",
                   "!AIVDM,2,2,3,B,D:<5G8NBPQDQiCP00000000000000,2*7E"});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->messageId, 5);
    EXPECT_EQ(record->mmsi, 257123450);
    EXPECT_EQ(record->country, "Norway");
    EXPECT_TRUE(record->imoNumberValid);
    EXPECT_EQ(record->imoNumber, 9123456);
    EXPECT_TRUE(record->callSignValid);
    EXPECT_EQ(record->callSign, "LAXY4");
    EXPECT_TRUE(record->nameValid);
    EXPECT_EQ(record->name, "NORDIC STAR");
    EXPECT_EQ(record->shipType, 70);
    EXPECT_TRUE(record->shipTypeTextValid);
    EXPECT_EQ(record->shipTypeText, "Cargo ships");
    // A ship type can have a general text without a detail text: 70 has only "Cargo ships", while
    // 37 in the next test has both.
    EXPECT_FALSE(record->shipTypeDetailTextValid);
    // A 100, B 20, C 10, D 12.
    EXPECT_TRUE(record->lengthValid && record->beamValid);
    // Length is A + B = 100 + 20 and beam is C + D = 10 + 12.
    EXPECT_EQ(record->length, 120);
    EXPECT_EQ(record->beam, 22);
    EXPECT_TRUE(record->referenceOffsetAheadValid && record->referenceOffsetToPortValid);
    // The offsets are measured from the middle of the ship: (B - A) / 2 = (20 - 100) / 2 = -40, so
    // the reference point lies 40 behind it, and (D - C) / 2 = (12 - 10) / 2 = 1 to port.
    EXPECT_EQ(record->referenceOffsetAhead, -40);
    EXPECT_EQ(record->referenceOffsetToPort, 1);
    EXPECT_EQ(record->epfdType, 1);
    EXPECT_TRUE(record->epfdTextValid);
    EXPECT_EQ(record->epfdText, "GPS");
    EXPECT_TRUE(record->etaMonthValid && record->etaDayValid && record->etaHourValid && record->etaMinuteValid);
    EXPECT_EQ(record->etaMonth, 5);
    EXPECT_EQ(record->etaDay, 14);
    EXPECT_EQ(record->etaHour, 8);
    EXPECT_EQ(record->etaMinute, 30);
    EXPECT_TRUE(record->draughtValid);
    EXPECT_NEAR(record->draught, 7.4, Eps);
    EXPECT_TRUE(record->destinationValid);
    EXPECT_EQ(record->destination, "BERGEN");
}

TEST(AISReceiverDecodeTest, StaticDataWithSizeOnlyAndNothingElseAvailable) {
    AISReceiver receiver;
    auto record = decodeAs<AIS_Message_5>(
        receiver, {"!AIVDM,2,1,0,A,53@ndh@00000uP4;800vL98TDr3800000000000U00j0:00Ht04jhAiCP000,0*35",
                   "!AIVDM,2,2,0,A,00000000000,2*24"});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mmsi, 219000001);
    // An IMO number of 0 still counts as valid, unlike the zero month, day and draught further
    // down.
    EXPECT_TRUE(record->imoNumberValid);
    EXPECT_EQ(record->imoNumber, 0);
    EXPECT_EQ(record->callSign, "OXAB2");
    // The 6-bit apostrophe of names is the ASCII one.
    EXPECT_EQ(record->name, "O'BRIEN 2");
    EXPECT_EQ(record->shipType, 37);
    EXPECT_EQ(record->shipTypeText, "Vessel");
    EXPECT_EQ(record->shipTypeDetailText, "Pleasure craft");
    // A 0, B 50, C 0, D 10: the size without the reference point.
    EXPECT_TRUE(record->lengthValid && record->beamValid);
    EXPECT_EQ(record->length, 50);
    EXPECT_EQ(record->beam, 10);
    // With A and C both 0 no reference point is given. Applying the offset formula regardless
    // would yield 25 ahead and 5 to port, which looks plausible and would be wrong.
    EXPECT_FALSE(record->referenceOffsetAheadValid);
    EXPECT_FALSE(record->referenceOffsetToPortValid);
    EXPECT_EQ(record->epfdText, "undefined");
    // Month 0, day 0, hour 24, minute 60, draught 0: not available.
    EXPECT_FALSE(record->etaMonthValid || record->etaDayValid || record->etaHourValid || record->etaMinuteValid);
    EXPECT_FALSE(record->draughtValid);
    EXPECT_EQ(record->destination, "SKAGEN");
}

TEST(AISReceiverDecodeTest, ClassBPositionReport) {
    AISReceiver receiver;
    auto record = decodeAs<AIS_Message_18>(receiver, {"!AIVDM,1,1,,A,B3M@Kmh0@?tTAP7Brl2a67?5h000,0*01"});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->messageId, 18);
    EXPECT_EQ(record->mmsi, 232004567);
    EXPECT_EQ(record->country, "United Kingdom & N.Ireland");
    EXPECT_TRUE(record->speedOverGroundValid);
    EXPECT_NEAR(record->speedOverGround, 6.4, Eps);
    // West longitudes are negative: -3 degrees is -1800000 in raw units.
    EXPECT_NEAR(record->longitude, -3.0, Eps);
    EXPECT_NEAR(record->latitude, 51.0, Eps);
    EXPECT_NEAR(record->courseOverGround, 270.5, Eps);
    EXPECT_TRUE(record->trueHeadingValid);
    EXPECT_EQ(record->trueHeading, 270);
}

TEST(AISReceiverDecodeTest, AidToNavigationReport) {
    AISReceiver receiver;
    auto record =
        decodeAs<AIS_Message_21>(receiver, {"!AIVDM,1,1,,A,E>j>S0W77a:4@1Pa24W0V000000@H@g0?hrD000000g000,4*08"});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->messageId, 21);
    EXPECT_EQ(record->mmsi, 992191234);
    // Aids to navigation (99...) have no country.
    EXPECT_EQ(record->mid, 992);
    EXPECT_FALSE(record->countryValid);
    EXPECT_TRUE(record->aidTypeValid);
    EXPECT_EQ(record->aidType, 14);
    EXPECT_TRUE(record->nameValid);
    EXPECT_EQ(record->name, "NORTH CARDINAL");
    EXPECT_NEAR(record->longitude, 10.6, Eps);
    EXPECT_NEAR(record->latitude, 55.1, Eps);
}

TEST(AISReceiverDecodeTest, StaticDataReportPartsAreSeparateRecords) {
    AISReceiver receiver;
    auto partA = decodeAs<AIS_Message_24>(receiver, {"!AIVDM,1,1,,A,H3`l7@1<D6098DE`D0000000000,2*4F"});
    ASSERT_NE(partA, nullptr);
    EXPECT_EQ(partA->messageId, 24);
    EXPECT_EQ(partA->mmsi, 244123456);
    EXPECT_EQ(partA->country, "Netherlands");
    EXPECT_TRUE(partA->nameValid);
    EXPECT_EQ(partA->name, "SEA BREEZE");
    EXPECT_FALSE(partA->callSignValid);
    // Part A carries only the name, so call sign and dimensions stay invalid and the ship type
    // stays 0.
    EXPECT_FALSE(partA->toBowValid || partA->toSternValid || partA->toPortValid || partA->toStarboardValid);
    EXPECT_EQ(partA->shipType, 0);

    auto partB = decodeAs<AIS_Message_24>(receiver, {"!AIVDM,1,1,,A,H3`l7@4U1234567@4ijkl01@N460,0*3A"});
    ASSERT_NE(partB, nullptr);
    EXPECT_EQ(partB->mmsi, 244123456);
    // The same receiver has just decoded part A of this very station, yet its name must not appear
    // here: the parts are not merged, and whoever wants both has to join them by MMSI.
    EXPECT_FALSE(partB->nameValid);
    EXPECT_EQ(partB->shipType, 37);
    // The type texts of message 24 are the instrument's to derive.
    EXPECT_FALSE(partB->shipTypeTextValid);
    EXPECT_TRUE(partB->callSignValid);
    EXPECT_EQ(partB->callSign, "PD1234");
    EXPECT_TRUE(partB->toBowValid && partB->toSternValid && partB->toPortValid && partB->toStarboardValid);
    EXPECT_EQ(partB->toBow, 10);
    EXPECT_EQ(partB->toStern, 30);
    EXPECT_EQ(partB->toPort, 4);
    EXPECT_EQ(partB->toStarboard, 6);
}

// Part A is 160 bits; class B transponders send it as it stands (27 characters,
// 2 fill bits) or with 8 spare bits (168 bits, 28 characters, no fill bits).
TEST(AISReceiverDecodeTest, StaticDataPartAOf160To168BitsGivesTheName) {
    const char* sentences[] = {
        "!AIVDM,1,1,,A,H3`l7@1<D6098DE`D0000000000,2*4F",
        "!AIVDM,1,1,,A,H3`l7@1<D6098DE`D00000000000,0*7D",
    };
    // The two payloads differ only in their length, 27 and 28 characters. Both must pass the
    // length check and give the same name, without the spare bits adding to it.
    for (const char* sentence : sentences) {
        AISReceiver receiver;
        auto partA = decodeAs<AIS_Message_24>(receiver, {sentence});
        ASSERT_NE(partA, nullptr) << sentence;
        EXPECT_EQ(partA->mmsi, 244123456) << sentence;
        EXPECT_TRUE(partA->nameValid) << sentence;
        EXPECT_EQ(partA->name, "SEA BREEZE") << sentence;
    }
}

// An auxiliary craft (MMSI 98xxxxxxx) sends its mother ship's MMSI where other
// stations send their dimensions.
TEST(AISReceiverDecodeTest, StaticDataPartBOfAnAuxiliaryCraftHasNoDimensions) {
    // The second and third rows end in the same dimension bits. They differ in the MMSI, so a
    // decoder that does not look at the 98 in front would fail the second row.
    const struct {
        const char* name;
        const char* sentence;
        int mmsi;
        bool dimensions;
    } cases[] = {
        {"auxiliary craft, mother ship 244123456", "!AIVDM,1,1,,A,H>WikQlU1230000@4ijkl0>S@M00,0*7D", 981234567, false},
        {"auxiliary craft, bits that would read as 10/30/4/6",
         "!AIVDM,1,1,,A,H>WikQlU1230000@4ijkl01@N460,0*10", 981234567, false},
        {"ordinary station", "!AIVDM,1,1,,A,H3`l7@4U1230000@4ijkl01@N460,0*3A", 244123456, true},
    };
    for (const auto& c : cases) {
        AISReceiver receiver;
        auto partB = decodeAs<AIS_Message_24>(receiver, {c.sentence});
        ASSERT_NE(partB, nullptr) << c.name;
        EXPECT_EQ(partB->mmsi, c.mmsi) << c.name;
        EXPECT_EQ(partB->shipType, 37) << c.name;
        EXPECT_EQ(partB->callSign, "PD1234") << c.name;
        // The flags and the values are both checked, since dimensions that are not valid must also
        // read 0 and not the pieces of the mother ship's MMSI. Ship type and call sign above are
        // read alike for both kinds of station.
        EXPECT_EQ(partB->toBowValid, c.dimensions) << c.name;
        EXPECT_EQ(partB->toSternValid, c.dimensions) << c.name;
        EXPECT_EQ(partB->toPortValid, c.dimensions) << c.name;
        EXPECT_EQ(partB->toStarboardValid, c.dimensions) << c.name;
        EXPECT_EQ(partB->toBow, c.dimensions ? 10 : 0) << c.name;
        EXPECT_EQ(partB->toStern, c.dimensions ? 30 : 0) << c.name;
        EXPECT_EQ(partB->toPort, c.dimensions ? 4 : 0) << c.name;
        EXPECT_EQ(partB->toStarboard, c.dimensions ? 6 : 0) << c.name;
    }
}

// Names longer than 20 characters go on in an extension after bit 272.
TEST(AISReceiverDecodeTest, AidToNavigationNameExtensionIsAppended) {
    // The fixed field holds 20 characters. "OUTER MARK 1234567 AB" has 21, so its B is the first
    // character of the extension. The last row has 46 characters less 4 fill bits, exactly 272
    // bits, and therefore no extension.
    const struct {
        const char* sentence;
        const char* name;
    } cases[] = {
        {"!AIVDM,1,1,,A,E>j>S0W40a17ba@2W:90W1Rh64ShH@g0?hrD000000g002583SlU2842ADP,2*4A",
         "HARBOUR ENTRANCE LIGHT NORTH PIER"},
        // The longest extension: 14 characters.
        {"!AIVDM,1,1,,A,E>j>S0W;Rab2a7@0`897PQT@1T0hH@g0?hrD000000g003SQC80UCnH3StLP,4*22",
         "WESTERN APPROACH CHANNEL BUOY NO12"},
        {"!AIVDM,1,1,,A,E>j>S0W7bb2a@6Pa5hHqIrJsKh0hH@g0?hrD000000g000P,2*38", "OUTER MARK 1234567 AB"},
        // Two characters and four spare bits: the spare bits add nothing.
        {"!AIVDM,1,1,,A,E>j>S0W7bb2a@6Pa5hHqIrJsKh0hH@g0?hrD000000g000Ph,0*52", "OUTER MARK 1234567 ABC"},
        {"!AIVDM,1,1,,A,E>j>S0W77a:4@1Pa24W0V000000@H@g0?hrD000000g000,4*08", "NORTH CARDINAL"},
    };
    for (const auto& c : cases) {
        AISReceiver receiver;
        auto record = decodeAs<AIS_Message_21>(receiver, {c.sentence});
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->mmsi, 992191234) << c.name;
        EXPECT_TRUE(record->nameValid) << c.name;
        EXPECT_EQ(record->name, c.name);
        // The position is checked along with the name, so that reading the extension cannot
        // disturb the fixed fields unnoticed.
        EXPECT_NEAR(record->longitude, 10.6, Eps) << c.name;
        EXPECT_NEAR(record->latitude, 55.1, Eps) << c.name;
    }
}

TEST(AISReceiverDecodeTest, AddressedBinaryMessage) {
    AISReceiver receiver;
    auto record = decodeAs<AIS_Message_6>(receiver, {"!AIVDM,1,1,,A,63@oLvDuCI7`040PDhht,2*0C"});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->messageId, 6);
    EXPECT_EQ(record->sourceMmsi, 219012345);
    EXPECT_EQ(record->sequenceNumber, 1);
    EXPECT_EQ(record->destinationMmsi, 257123450);
    EXPECT_FALSE(record->retransmit);
    // Bits 72 on, whole 6-bit characters: application identifier 1/0, then HELLO.
    EXPECT_TRUE(record->dataValid);
    // The data is given as raw six-bit characters. The 16 bits of the application identifier are
    // no multiple of six, so HELLO is shifted against the character grid and does not appear as
    // readable text.
    EXPECT_EQ(record->data, "@D@ T00<");
}

TEST(AISReceiverDecodeTest, AddressedBinaryMessageWithoutDataAndWithTheQuoteCharacter) {
    AISReceiver receiver;
    // 12 characters: the header alone.
    auto empty = receiver.processAISMessage("63@oLvLuCI7b");
    // The cast yields null both for a missing record and for one of another class, so one
    // assertion covers the two. The unique_ptr keeps ownership and has to outlive this pointer.
    auto* header = dynamic_cast<AIS_Message_6*>(empty.get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->sequenceNumber, 3);
    EXPECT_TRUE(header->retransmit);
    // Seventy-two bits are a complete message: the data counts as valid although it is empty, and
    // no length error is due.
    EXPECT_TRUE(header->dataValid);
    EXPECT_EQ(header->data, "");
    // Value 39 of free text is the left single quotation mark.
    auto quoted = receiver.processAISMessage("63@oLvLuCI7bW");
    auto* text = dynamic_cast<AIS_Message_6*>(quoted.get());
    ASSERT_NE(text, nullptr);
    // One six-bit value becomes three bytes of UTF-8, so the length of data is not the number of
    // characters received.
    EXPECT_EQ(text->data, "\xE2\x80\x98");
}

TEST(AISReceiverDecodeTest, MessagesTwoAndThreeAreClassAReports) {
    AISReceiver receiver;
    for (const char* sentence :
         {"!AIVDM,1,1,,A,23m=TNWnP0OMvb1ds3H>3s>t0000,0*4B", "!AIVDM,1,1,,A,35M:Ih5Owv0000000000000t0000,0*49"}) {
        auto record = receiver.parseVDM(nmeaFields(sentence));
        ASSERT_NE(record, nullptr) << sentence;
        // The type that was sent cannot be told from messageId afterwards, since all three report
        // 1.
        EXPECT_EQ(record->messageId, 1) << sentence;
        EXPECT_NE(dynamic_cast<AIS_Message_1*>(record.get()), nullptr) << sentence;
    }
}

// Names: "@" is dropped wherever it stands; blanks stay.
TEST(AISReceiverDecodeTest, SixBitNamesDropAtSignsAndKeepBlanks) {
    AISReceiver receiver;
    struct Case {
        // The name starts at bit 40, two bits before a payload character ends, so each letter is
        // spread over two characters. In "048<" the letters 000001, 000010 and 000011 stand two
        // bits off the grid, which is why A, B and C show as "4", "8" and "<".
        const char* payload; // message 24 part A with the name field filled
        const char* name;
        bool valid;
    } cases[] = {
        // ABC followed by seventeen values 0.
        {"H3`l7@048<00000000000000000", "ABC", true},
        // Twenty blanks.
        {"H3`l7@222222222222222222220", "                    ", true},
        // Twenty values 0.
        {"H3`l7@000000000000000000000", "", false},
        // A, value 0, B: the embedded "@" goes too.
        {"H3`l7@040800000000000000000", "AB", true},
    };
    for (const auto& c : cases) {
        auto record = receiver.processAISMessage(c.payload);
        auto* partA = dynamic_cast<AIS_Message_24*>(record.get());
        ASSERT_NE(partA, nullptr) << c.payload;
        EXPECT_EQ(partA->name, c.name) << c.payload;
        // A name is valid when something remains after the "@" are dropped. Twenty blanks
        // therefore count as a name, while twenty zeros do not.
        EXPECT_EQ(partA->nameValid, c.valid) << c.payload;
    }
}

// A text field written by the payload writer reads back as the decoder reads
// names: cut to the field, filled up with "@" (dropped on reading), a character
// the alphabet lacks sent as "@".
TEST(AISReceiverDecodeTest, TextFieldsWrittenReadBackAsNames) {
    // In the last row the literal is split because "d" is a hexadecimal digit and would otherwise
    // be taken into the escape before it. None of its characters is in the alphabet, so an empty
    // text comes back.
    const struct {
        const char* text;
        unsigned characters;
        const char* read;
    } cases[] = {
        {"SKIB 0042", 20, "SKIB 0042"},
        {"OZ1042", 7, "OZ1042"},
        {"A LONGER NAME THAN FITS", 7, "A LONGE"},
        {"", 7, ""},
        {"NO'QUOTE?", 9, "NO'QUOTE?"},
        {"b\xC3\xA5" "d", 5, ""},
    };
    for (const auto& c : cases) {
        ais::PayloadBitsWriter bits;
        // Six bits in front let the text start at bit 6, the offset that textAt is given below.
        bits.put(5, 6);
        bits.putText(c.text, c.characters);
        // The field has its full width whatever the text's length: seven characters give 6 + 42 =
        // 48 bits for a text that is cut, filled up or empty.
        ASSERT_EQ(bits.bitCount(), 6 + 6u * c.characters) << c.text;
        EXPECT_EQ(ais::PayloadBits(bits.armoured()).textAt(6, c.characters), c.read) << c.text;
    }
}

TEST(AISReceiverDecodeTest, CharacterOutsideTheArmourCountsAsFifteen) {
    EXPECT_EQ(AISReceiver::payloadToBits("0w"), "000000111111");
    // "W" and "`" are neighbours in value, 39 and 40, although eight characters lie between them
    // in ASCII. "X" and "x" on the next lines are the first characters past each of the two
    // ranges.
    EXPECT_EQ(AISReceiver::payloadToBits("W`"), "100111101000");
    EXPECT_EQ(AISReceiver::payloadToBits("X"), "001111");
    EXPECT_EQ(AISReceiver::payloadToBits("x"), "001111");
    EXPECT_EQ(AISReceiver::payloadToBits(""), "");
    // A null pointer is read like an empty payload.
    EXPECT_EQ(AISReceiver::payloadToBits(nullptr), "");

    // Inside a payload it only changes the bits it covers: here the character
    // after the identifier, "3" (000011), becomes 15 (001111), which raises the
    // top four MMSI bits from 3 to 15.
    AISReceiver receiver;
    auto record = receiver.processAISMessage("1X@oLv@51s0hOc`OOql3Jjdt0000");
    auto* report = dynamic_cast<AIS_Message_1*>(record.get());
    ASSERT_NE(report, nullptr);
    // The top four of the 30 MMSI bits count in steps of 2 to the 26th. The sum, 1024318713, still
    // fits 30 bits, though it has more digits than an MMSI; the decoder passes it on without a
    // range check.
    EXPECT_EQ(report->mmsi, 219012345 + ((15 - 3) << 26));
}

class AISReceiverLogTest : public zelvo::test::LoggingTest {};

TEST_F(AISReceiverLogTest, UnknownAndUnsupportedIdentifiersGiveNothingSilently) {
    AISReceiver receiver;
    // "X" lies outside both armour ranges: identifier 15. "8" is 8, "C" 19, "K" 27.
    for (const char* payload : {"X3@oLv@51s0hOc`OOql3Jjdt0000", "83@oLv@51s0hOc`OOql3Jjdt0000",
                                "C3@oLv@51s0hOc`OOql3Jjdt0000", "K3@oLv", "", "0"})
        EXPECT_EQ(receiver.processAISMessage(payload), nullptr) << payload;
    // Lines from elsewhere may be in the log; what must not appear is a line whose function name
    // begins with "AISReceiver::".
    for (const auto& line : zelvo::test::readLogLines())
        EXPECT_EQ(line.function.rfind("AISReceiver::", 0), std::string::npos) << line.function << ": " << line.message;
}

// A payload that its message type cannot hold is dropped with a log line, never
// thrown, whatever the type.
TEST_F(AISReceiverLogTest, PayloadOfTheWrongLengthIsDroppedWithALogLine) {
    struct Case {
        std::string payload;
        const char* function;
        const char* message;
    };
    // Supplies the padding: a type character and substr(0, n) make a payload of n + 1 characters,
    // so "1" with 26 zeros has the 27 that its message reports.
    const std::string z(80, '0');
    // Types 1 and 3 are tried one character below and one above the accepted 28. For message 24 a
    // length of 26 is refused without naming a part; from 27 on the part decides, since part A may
    // have 27 characters but part B may not.
    const Case cases[] = {
        {"1" + z.substr(0, 26), "AISReceiver::unpackMessage_1_2_3", "error, ais message invalid length: 27"},
        {"3" + z.substr(0, 28), "AISReceiver::unpackMessage_1_2_3", "error, ais message invalid length: 29"},
        {"4" + z.substr(0, 26), "AISReceiver::unpackMessage_4", "error, ais message invalid length: 27"},
        {"5" + z.substr(0, 69), "AISReceiver::unpackMessage_5", "error, ais message invalid length: 70"},
        {"6" + z.substr(0, 10), "AISReceiver::unpackMessage_6", "error, ais message invalid length: 11"},
        {"6", "AISReceiver::unpackMessage_6", "error, ais message invalid length: 1"},
        {"B" + z.substr(0, 26), "AISReceiver::unpackMessage_18", "error, ais message invalid length: 27"},
        {"E" + z.substr(0, 44), "AISReceiver::unpackMessage_21", "error, ais message invalid length: 45"},
        {"H" + z.substr(0, 25), "AISReceiver::unpackMessage_24", "error, ais message invalid length: 26"},
        // Part A (part bits 00) of 29 characters, part B (01 = "4" at character 6) of 27.
        {"H" + z.substr(0, 28), "AISReceiver::unpackMessage_24", "error, ais message 24A invalid length: 29"},
        {"H00000400000000000000000000", "AISReceiver::unpackMessage_24", "error, ais message 24B invalid length: 27"},
        // Part numbers 2 ("8") and 3 ("<").
        {"H00000800000000000000000000", "AISReceiver::unpackMessage_24", "error, ais message 24 invalid part: 2"},
        {"H00000<000000000000000000000", "AISReceiver::unpackMessage_24", "error, ais message 24 invalid part: 3"},
    };
    // One receiver serves all cases, so a dropped payload must also leave it fit for the next one.
    AISReceiver receiver;
    for (const auto& c : cases) {
        // The log is emptied for each case because the check below expects exactly one line.
        zelvo::test::removeLogFile();
        std::unique_ptr<AIS_message> record;
        EXPECT_NO_THROW(record = receiver.processAISMessage(c.payload)) << c.payload;
        EXPECT_EQ(record, nullptr) << c.payload;
        EXPECT_EQ(messagesOf(c.function), std::vector<std::string>{c.message}) << c.payload;
    }
}

TEST_F(AISReceiverLogTest, NullPayloadIsLogged) {
    AISReceiver receiver;
    // Called directly, because the null check under test belongs to the unpacking method itself.
    EXPECT_EQ(receiver.unpackMessage_5(nullptr), nullptr);
    EXPECT_EQ(messagesOf("AISReceiver::unpackMessage_5"), std::vector<std::string>{"error, ais message NULL"});
}

TEST_F(AISReceiverLogTest, ShortAddressedMessageInsideAFragmentedSentenceIsNotThrown) {
    AISReceiver receiver;
    std::unique_ptr<AIS_message> record;
    // The first fragment alone holds five characters, yet the one line expected below reports
    // length 6. So a fragment is not unpacked on arrival; the length is judged on the joined
    // payload.
    EXPECT_NO_THROW(record = receiver.parseVDM(nmeaFields("!AIVDM,2,1,7,A,63@oL,0*00")));
    EXPECT_NO_THROW(record = receiver.parseVDM(nmeaFields("!AIVDM,2,2,7,A,v,0*00")));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(messagesOf("AISReceiver::unpackMessage_6"),
              std::vector<std::string>{"error, ais message invalid length: 6"});
}

// The fields are given already split, without passing through nmeaFields, so a row can hold
// combinations of fields freely.
struct RejectedSentenceCase {
    const char* name;
    std::vector<std::string> fields;
    const char* message;
};

// CTest lists the printed parameter in each test name: print the case name.
void PrintTo(const RejectedSentenceCase& c, std::ostream* os) { *os << c.name; }

// LoggingTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in the base class Test a second time.
class RejectedSentenceTest : public zelvo::test::LoggingTest,
                             public ::testing::WithParamInterface<RejectedSentenceCase> {};

TEST_P(RejectedSentenceTest, IsLoggedAndGivesNothing) {
    const RejectedSentenceCase& c = GetParam();
    AISReceiver receiver;
    EXPECT_EQ(receiver.parseVDM(c.fields), nullptr);
    // Exactly one line is expected, so checking stops at the first fault in a sentence.
    EXPECT_EQ(messagesOf("AISReceiver::parseVDM"), std::vector<std::string>{c.message});
    // Some rows announce two sentences. A rejected one must not stay in the buffer, where it would
    // wait for a partner or be joined to a later fragment.
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
}

// The payload of the "type1" report above, which decodes without error, so the rejections come
// from the other fields.
const std::string payload1 = "13@oLv@51s0hOc`OOql3Jjdt0000";

// Where a row breaks two rules, its message fixes the order of the checks: in "number_ten" the 10
// is also above the total of 9, but the range is reported. A field such as "1a" is non numeric,
// whereas a lone "A" as the total is reported as 0 and out of range.
INSTANTIATE_TEST_SUITE_P(
    Sentences, RejectedSentenceTest,
    ::testing::Values(
        RejectedSentenceCase{"five_fields", {"AIVDM", "1", "1", "", "A"},
                             "error in AIS string: less than 6 data fields in sentence"},
        RejectedSentenceCase{"total_empty", {"AIVDM", "", "1", "", "A", payload1, "0"},
                             "error in AIS string: data field 1 is empty"},
        // A letter alone reads as 0: out of range, not "non numeric".
        RejectedSentenceCase{"total_letter", {"AIVDM", "A", "1", "", "A", payload1, "0"},
                             "error in AIS string: total number if sentences must be in the range [1..9], it is: 0"},
        RejectedSentenceCase{"total_ten", {"AIVDM", "10", "1", "", "A", payload1, "0"},
                             "error in AIS string: total number if sentences must be in the range [1..9], it is: 10"},
        RejectedSentenceCase{"number_empty", {"AIVDM", "1", "", "", "A", payload1, "0"},
                             "error in AIS string: data field 2 is empty"},
        RejectedSentenceCase{"number_with_letter", {"AIVDM", "2", "1a", "1", "A", payload1, "0"},
                             "error in AIS string: data field 2 contains non numeric chars"},
        RejectedSentenceCase{"number_zero", {"AIVDM", "2", "0", "1", "A", payload1, "0"},
                             "error in AIS string: sentence number must be in the range [1..9], it is: 0"},
        RejectedSentenceCase{"number_ten", {"AIVDM", "9", "10", "1", "A", payload1, "0"},
                             "error in AIS string: sentence number must be in the range [1..9], it is: 10"},
        RejectedSentenceCase{"number_above_total", {"AIVDM", "2", "3", "1", "A", payload1, "0"},
                             "error in AIS string: sentence number 3 is above the total number of sentences 2"},
        RejectedSentenceCase{"single_number_above_total", {"AIVDM", "1", "2", "", "A", payload1, "0"},
                             "error in AIS string: sentence number 2 is above the total number of sentences 1"},
        RejectedSentenceCase{"id_not_numeric", {"AIVDM", "2", "1", "x", "A", payload1, "0"},
                             "error in AIS string: data field 3 contains non numeric chars"},
        RejectedSentenceCase{"id_negative", {"AIVDM", "2", "1", "-1", "A", payload1, "0"},
                             "error in AIS string: data field 3 contains non numeric chars"},
        RejectedSentenceCase{
            "id_ten", {"AIVDM", "2", "1", "10", "A", payload1, "0"},
            "error in AIS string: sequential message identifier must be in the range [0..9], it is: 10"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
