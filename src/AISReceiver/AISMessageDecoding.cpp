// The bit layouts of the decoded AIS messages.
#include "AISReceiver/AISReceiver.h"

#include "AISReceiver/AISSixBit.h"
#include "Exceptions/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using ais::PayloadBits;

// Raw longitude 181 degrees and latitude 91 degrees, in 1/10000 minute.
constexpr std::int32_t LongitudeNotAvailable = 108600000;
constexpr std::int32_t LatitudeNotAvailable = 54600000;
// 60 minutes of 10000 parts each: a raw longitude of 6000000 is 10 degrees east, and -6000000 is
// 10 degrees west.
constexpr double TenThousandthMinutesPerDegree = 600000.0;

// The payload when it exists and has an acceptable length, else null after the
// log line of the unpacker.
const char* checkedPayload(const char* payload, const char* function, bool (*lengthOk)(std::size_t),
                           std::size_t& length) {
    if (!payload) {
        ZELVO_LOG(function, "error, ais message NULL");
        return nullptr;
    }
    // Both pointer and length come from here, so the unpackers build their bit reader only after
    // the null test and the length test have passed.
    length = std::strlen(payload);
    if (!lengthOk(length)) {
        ZELVO_LOG(function, "error, ais message invalid length: " + std::to_string(length));
        return nullptr;
    }
    return payload;
}

// Longitude and latitude are judged separately, so one can be valid without the other. A
// coordinate sent as not available leaves its field and flag as they were in the fresh record, 0
// and false.
void readPosition(const PayloadBits& bits, std::size_t lonPos, std::size_t latPos, AIS_Position& record) {
    const std::int32_t lon = bits.signedAt(lonPos, 28);
    if (lon != LongitudeNotAvailable) {
        record.longitude = lon / TenThousandthMinutesPerDegree;
        record.longitudeValid = true;
    }
    const std::int32_t lat = bits.signedAt(latPos, 27);
    if (lat != LatitudeNotAvailable) {
        record.latitude = lat / TenThousandthMinutesPerDegree;
        record.latitudeValid = true;
    }
}

// Ten bits give 0..1023 in tenths of a knot: 85 is 8.5 knots and 1022 is 102.2, while 1023 means
// not available and leaves the flag false.
void readSpeed(const PayloadBits& bits, std::size_t pos, AIS_PositionCourseSpeed& record) {
    const std::uint32_t sog = bits.unsignedAt(pos, 10);
    if (sog != 1023) {
        record.speedOverGround = sog * 0.1;
        record.speedOverGroundValid = true;
    }
}

void readCourseAndHeading(const PayloadBits& bits, std::size_t cogPos, std::size_t headingPos,
                          AIS_PositionCourseSpeed& record) {
    const std::uint32_t cog = bits.unsignedAt(cogPos, 12);
    // Tenths of a degree, so 3599 is the last real course (359.9) and 450 is 45.0; 3600, the code
    // for not available, and the values above it leave the course invalid.
    if (cog < 3600) {
        record.courseOverGround = cog * 0.1;
        record.courseOverGroundValid = true;
    }
    // 0..359 are headings; 360 and above (511 by the standard) mean not available.
    const std::uint32_t heading = bits.unsignedAt(headingPos, 9);
    if (heading < 360) {
        record.trueHeading = heading;
        record.trueHeadingValid = true;
    }
}

// Only the flags of decoded texts are set here: a text is valid when not empty.
void setText(std::string text, std::string& field, bool& valid) {
    field = std::move(text);
    // The flag must be read from the field, not from the parameter, whose content has just been
    // moved away.
    valid = !field.empty();
}

// Message 21: where the name extension starts and its longest length.
constexpr std::size_t NameExtensionBit = 272;
// 14 characters take 84 bits, so the longest name ends before bit 356.
constexpr std::size_t NameExtensionCharacters = 14;

// MMSI 98xxxxxxx: a craft associated with a mother ship (a tender or a boat).
bool isAuxiliaryCraft(std::int32_t mmsi) { return mmsi / 10000000 == 98; }

// Lengths count armoured characters of 6 bits each: 28 characters are the 168 bits of a one-slot
// report, which lets the unpackers read at fixed positions without further bounds tests.
bool isStandardLength(std::size_t length) { return length == 28; }
// 71 characters give 426 bits: the 424 bits of the message and 2 bits of padding.
bool isMessage5Length(std::size_t length) { return length == 71; }
// Message 6 fields reach to bit 71; its data may be empty.
bool isMessage6Length(std::size_t length) { return length >= 12; }
// 46 characters give 276 bits, the shortest payload that covers the fixed part of 272 bits.
bool isMessage21Length(std::size_t length) { return length > 45; }
// Only a first sieve that makes the part number readable; the exact length depends on the part and
// is tested after it is known.
bool isMessage24Length(std::size_t length) { return length > 26; }

} // namespace

// The three messages share one layout and give the same record type, so a caller can't tell from
// messageId which of them was received.
std::unique_ptr<AIS_message> AISReceiver::unpackMessage_1_2_3(const char* payload) const {
    static constexpr char function[] = "AISReceiver::unpackMessage_1_2_3";
    std::size_t length = 0;
    if (!checkedPayload(payload, function, isStandardLength, length)) return nullptr;
    const PayloadBits bits({payload, length});
    auto record = std::make_unique<AIS_Message_1>();
    // Thirty bits reach at most 1073741823, so the cast to a signed 32-bit number can't turn
    // negative. The MMSI must be stored before the country lookup, which is handed the whole
    // record.
    record->mmsi = static_cast<std::int32_t>(bits.unsignedAt(8, 30));
    mmsiToCountry(*record);

    // The code is kept even when the table has no text for it; then only the text's flag stays
    // false.
    record->navigationalStatus = static_cast<std::int32_t>(bits.unsignedAt(38, 4));
    if (auto it = navigationalStatusTexts.find(record->navigationalStatus); it != navigationalStatusTexts.end()) {
        record->navigationalStatusText = it->second;
        record->navigationalStatusTextValid = true;
    }

    // -128 is "not available"; +-127 say "turning faster than 5 degrees in 30
    // seconds" without a rate; the rest encode 4.733 * sqrt(rate).
    const std::int32_t rot = bits.signedAt(42, 8);
    // These two codes must be caught before the formula, which would turn them into a rate of
    // about 720 degrees per minute that the vessel never measured.
    if (rot == 127 || rot == -127) {
        record->turnDirectionWithoutRate = rot > 0 ? 1 : -1;
    } else if (rot != -128) {
        // Squaring undoes the root but loses the sign, which the next line restores: raw -20 gives
        // (20 / 4.733) squared, about 17.9, and is stored as -17.9 degrees per minute, a turn to
        // port.
        const double rate = (rot / 4.733) * (rot / 4.733);
        record->rateOfTurn = rot < 0 ? -rate : rate;
        record->rateOfTurnValid = true;
    }

    // The positions follow from the field widths: speed fills bits 50..59, bit 60 is skipped,
    // longitude takes 28 bits from 61, latitude 27 from 89, course 12 from 116 and heading 9 from
    // 128.
    readSpeed(bits, 50, *record);
    readPosition(bits, 61, 89, *record);
    readCourseAndHeading(bits, 116, 128, *record);
    return record;
}

// Of a base station only the identity and the position are kept; bits 38..78, which hold its clock
// time among other things, are passed over.
std::unique_ptr<AIS_message> AISReceiver::unpackMessage_4(const char* payload) const {
    static constexpr char function[] = "AISReceiver::unpackMessage_4";
    std::size_t length = 0;
    if (!checkedPayload(payload, function, isStandardLength, length)) return nullptr;
    const PayloadBits bits({payload, length});
    auto record = std::make_unique<AIS_Message_4>();
    record->mmsi = static_cast<std::int32_t>(bits.unsignedAt(8, 30));
    mmsiToCountry(*record);
    readPosition(bits, 79, 107, *record);
    return record;
}

// Every field has a fixed place in the 424 bits, so the exact length test covers all reads below.
// Raw codes are stored in each case, and the flags tell which of them carry a meaning.
std::unique_ptr<AIS_message> AISReceiver::unpackMessage_5(const char* payload) const {
    static constexpr char function[] = "AISReceiver::unpackMessage_5";
    std::size_t length = 0;
    if (!checkedPayload(payload, function, isMessage5Length, length)) return nullptr;
    const PayloadBits bits({payload, length});
    auto record = std::make_unique<AIS_Message_5>();
    record->mmsi = static_cast<std::int32_t>(bits.unsignedAt(8, 30));
    mmsiToCountry(*record);

    record->imoNumber = static_cast<std::int32_t>(bits.unsignedAt(40, 30));
    record->imoNumberValid = true;
    setText(bits.textAt(70, 7), record->callSign, record->callSignValid);
    setText(bits.textAt(112, 20), record->name, record->nameValid);
    record->shipType = static_cast<std::uint8_t>(bits.unsignedAt(232, 8));
    shipTypeToText(record->shipType, record->shipTypeText, record->shipTypeTextValid, record->shipTypeDetailText,
                   record->shipTypeDetailTextValid);

    // The four distances run from the position reference point to the ship's sides and ends; their
    // sums give the size, and their differences tell where the point lies.
    const auto toBow = static_cast<std::int32_t>(bits.unsignedAt(240, 9));
    const auto toStern = static_cast<std::int32_t>(bits.unsignedAt(249, 9));
    const auto toPort = static_cast<std::int32_t>(bits.unsignedAt(258, 6));
    const auto toStarboard = static_cast<std::int32_t>(bits.unsignedAt(264, 6));
    // Example: 100 to bow, 20 to stern, 5 to port and 15 to starboard give length 120 and beam 20.
    // The offset ahead is 20 - 60 = -40, so the point lies 40 m behind midships; the offset to
    // port is 15 - 10 = 5. Halves are whole metres, rounded down. When just one of bow and port is
    // 0, neither branch applies and all size flags stay false.
    if (toBow != 0 && toPort != 0) {
        record->length = toBow + toStern;
        record->beam = toPort + toStarboard;
        record->referenceOffsetAhead = toStern - (toBow + toStern) / 2;
        record->referenceOffsetToPort = toStarboard - (toPort + toStarboard) / 2;
        record->lengthValid = record->beamValid = true;
        record->referenceOffsetAheadValid = record->referenceOffsetToPortValid = true;
    } else if (toBow == 0 && toPort == 0 && toStern != 0 && toStarboard != 0) {
        // Only the overall size is known, not where the reference point lies.
        record->length = toStern;
        // With 0, 120, 0 and 20 the ship is 120 m long and 20 m wide, and both offsets stay
        // invalid.
        record->beam = toStarboard;
        record->lengthValid = record->beamValid = true;
    }

    record->epfdType = static_cast<std::uint8_t>(bits.unsignedAt(270, 4));
    // A find, not an index operator, keeps the lookup free of insertions; an unknown code leaves
    // the text empty and its flag false.
    if (auto it = epfdTexts.find(record->epfdType); it != epfdTexts.end()) {
        record->epfdText = it->second;
        record->epfdTextValid = true;
    }
    // Each part of the arrival time has its own flag, so a month and day can be valid without an
    // hour. The codes for not available, 0 for month and day, 24 for the hour and 60 for the
    // minute, fail the range tests.
    record->etaMonth = static_cast<std::uint8_t>(bits.unsignedAt(274, 4));
    record->etaMonthValid = record->etaMonth >= 1 && record->etaMonth <= 12;
    record->etaDay = static_cast<std::uint8_t>(bits.unsignedAt(278, 5));
    record->etaDayValid = record->etaDay >= 1 && record->etaDay <= 31;
    record->etaHour = static_cast<std::uint8_t>(bits.unsignedAt(283, 5));
    record->etaHourValid = record->etaHour <= 23;
    record->etaMinute = static_cast<std::uint8_t>(bits.unsignedAt(288, 6));
    record->etaMinuteValid = record->etaMinute <= 59;
    // Tenths of a metre: 85 is 8.5 m, and the largest value, 255, is 25.5 m. 0 means not
    // available.
    const std::uint32_t draught = bits.unsignedAt(294, 8);
    if (draught != 0) {
        record->draught = draught * 0.1;
        record->draughtValid = true;
    }
    // 20 characters end at bit 421; the bits after them are not read.
    setText(bits.textAt(302, 20), record->destination, record->destinationValid);
    return record;
}

// At least 12 characters, or 72 bits, are required, so all header fields lie inside the payload.
// This record has no country fields, hence no country lookup for either station.
std::unique_ptr<AIS_message> AISReceiver::unpackMessage_6(const char* payload) const {
    static constexpr char function[] = "AISReceiver::unpackMessage_6";
    std::size_t length = 0;
    if (!checkedPayload(payload, function, isMessage6Length, length)) return nullptr;
    const PayloadBits bits({payload, length});
    auto record = std::make_unique<AIS_Message_6>();
    record->repeatIndicator = static_cast<std::uint8_t>(bits.unsignedAt(6, 2));
    record->repeatIndicatorValid = true;
    record->sourceMmsi = static_cast<std::int32_t>(bits.unsignedAt(8, 30));
    record->sourceMmsiValid = true;
    record->sequenceNumber = static_cast<std::uint8_t>(bits.unsignedAt(38, 2));
    record->sequenceNumberValid = true;
    record->destinationMmsi = static_cast<std::int32_t>(bits.unsignedAt(40, 30));
    record->destinationMmsiValid = true;
    record->retransmit = bits.unsignedAt(70, 1) == 1;
    record->retransmitValid = true;

    // The data in whole 6-bit characters of the free-text alphabet; a shorter tail
    // is ignored.
    const auto& alphabet = ais::sixBitCharacters();
    // The length test keeps this subtraction from going below zero. A payload of 20 characters has
    // 120 bits, which leaves (120 - 72) / 6 = 8 characters of data.
    const std::size_t characters = (bits.bitCount() - 72) / 6;
    for (std::size_t i = 0; i < characters; ++i) record->data += alphabet[bits.unsignedAt(72 + 6 * i, 6)];
    // Empty data counts as valid here, unlike the texts that go through setText.
    record->dataValid = true;
    return record;
}

// The fields that follow the MMSI have the same widths and order as in the class A report but
// start 4 bits earlier each: speed at 46 instead of 50, longitude at 57 instead of 61.
std::unique_ptr<AIS_message> AISReceiver::unpackMessage_18(const char* payload) const {
    static constexpr char function[] = "AISReceiver::unpackMessage_18";
    std::size_t length = 0;
    if (!checkedPayload(payload, function, isStandardLength, length)) return nullptr;
    const PayloadBits bits({payload, length});
    auto record = std::make_unique<AIS_Message_18>();
    record->mmsi = static_cast<std::int32_t>(bits.unsignedAt(8, 30));
    mmsiToCountry(*record);
    readSpeed(bits, 46, *record);
    readPosition(bits, 57, 85, *record);
    readCourseAndHeading(bits, 112, 124, *record);
    return record;
}

// The payload length varies with the name, so it also decides how much of the name there is to
// read. The position keeps its fixed place between the two pieces of the name.
std::unique_ptr<AIS_message> AISReceiver::unpackMessage_21(const char* payload) const {
    static constexpr char function[] = "AISReceiver::unpackMessage_21";
    std::size_t length = 0;
    if (!checkedPayload(payload, function, isMessage21Length, length)) return nullptr;
    const PayloadBits bits({payload, length});
    auto record = std::make_unique<AIS_Message_21>();
    record->mmsi = static_cast<std::int32_t>(bits.unsignedAt(8, 30));
    mmsiToCountry(*record);
    record->aidType = static_cast<std::int32_t>(bits.unsignedAt(38, 5));
    record->aidTypeValid = true;
    // Names longer than 20 characters go on after bit 272, up to 14 characters
    // more; spare bits up to the byte boundary read as "@" and are dropped.
    std::string name = bits.textAt(43, 20);
    // Example: 50 characters give 300 bits, so (300 - 272) / 6 = 4 more characters are read. The
    // minimum stops a longer payload at 14.
    if (bits.bitCount() > NameExtensionBit) {
        const auto extension = std::min<std::size_t>((bits.bitCount() - NameExtensionBit) / 6, NameExtensionCharacters);
        name += bits.textAt(NameExtensionBit, static_cast<unsigned>(extension));
    }
    // Only the joined name decides the flag, so this must come after the extension has been added.
    setText(std::move(name), record->name, record->nameValid);
    readPosition(bits, 164, 192, *record);
    return record;
}

// One call decodes one part: part A gives the name, part B the type, call sign and dimensions.
// Joining the two records by MMSI is left to the caller.
std::unique_ptr<AIS_message> AISReceiver::unpackMessage_24(const char* payload) const {
    static constexpr char function[] = "AISReceiver::unpackMessage_24";
    std::size_t length = 0;
    if (!checkedPayload(payload, function, isMessage24Length, length)) return nullptr;
    const PayloadBits bits({payload, length});
    const std::uint32_t part = bits.unsignedAt(38, 2);
    // Two bits can also say 2 or 3, for which there is no layout here.
    if (part > 1) {
        ZELVO_LOG(function, "error, ais message 24 invalid part: " + std::to_string(part));
        return nullptr;
    }
    // Part A holds 160 bits (27 characters); many class B transponders send it
    // with 8 spare bits, 168 bits in 28 characters.
    if (part == 0 && length != 27 && length != 28) {
        ZELVO_LOG(function, "error, ais message 24A invalid length: " + std::to_string(length));
        return nullptr;
    }
    // Part B has to be whole: its dimensions end at bit 161, and 28 characters give 168 bits.
    if (part == 1 && length != 28) {
        ZELVO_LOG(function, "error, ais message 24B invalid length: " + std::to_string(length));
        return nullptr;
    }
    auto record = std::make_unique<AIS_Message_24>();
    record->mmsi = static_cast<std::int32_t>(bits.unsignedAt(8, 30));
    mmsiToCountry(*record);
    if (part == 0) {
        // The name ends at bit 159, so it fits the shorter form of 27 characters (162 bits) as
        // well.
        setText(bits.textAt(40, 20), record->name, record->nameValid);
        return record;
    }
    record->shipType = static_cast<std::uint8_t>(bits.unsignedAt(40, 8));
    // The 42 bits between the ship type and the call sign identify the equipment's vendor and are
    // skipped.
    setText(bits.textAt(90, 7), record->callSign, record->callSignValid);
    // An auxiliary craft sends its mother ship's MMSI in these bits: it has no
    // dimensions of its own to give.
    if (isAuxiliaryCraft(record->mmsi)) return record;
    // The four distances are kept as sent; unlike for message 5, no length, beam or offsets are
    // worked out here.
    record->toBow = static_cast<std::int32_t>(bits.unsignedAt(132, 9));
    record->toStern = static_cast<std::int32_t>(bits.unsignedAt(141, 9));
    record->toPort = static_cast<std::int32_t>(bits.unsignedAt(150, 6));
    record->toStarboard = static_cast<std::int32_t>(bits.unsignedAt(156, 6));
    record->toBowValid = record->toSternValid = record->toPortValid = record->toStarboardValid = true;
    return record;
}
