#pragma once
// The decoded AIS radio messages. Every field F (but the few codes stored as read)
// has a companion flag FValid: true when the value was present and not the
// "not available" value. A fresh record has every number 0, every text empty and
// every flag false, so a report that was never received reads as absent.
// Records are plain values: copies carry every field and flag.
#include <cstdint>
#include <string>

class AIS_message {
public:
    explicit AIS_message(std::int32_t id = 0) : messageId(id) {}
    virtual ~AIS_message() = default;
    AIS_message(const AIS_message&) = default;
    AIS_message& operator=(const AIS_message&) = default;

    // The message identifier of the record (1 also for messages 2 and 3).
    std::int32_t messageId = 0;
};

// Who sent a message: the MMSI with the Maritime Identification Digits taken from
// it and the country or area those digits are assigned to.
struct AIS_IdentityGroup {
    std::int32_t mmsi = 0;
    bool mmsiValid = false;
    std::int32_t mid = 0;
    bool midValid = false;
    std::string country;
    bool countryValid = false;
};

class AIS_Position : public AIS_message, public AIS_IdentityGroup {
public:
    explicit AIS_Position(std::int32_t id = 0) : AIS_message(id) {}

    // Degrees, north and east positive.
    double latitude = 0.0;
    bool latitudeValid = false;
    double longitude = 0.0;
    bool longitudeValid = false;
};

class AIS_PositionCourseSpeed : public AIS_Position {
public:
    explicit AIS_PositionCourseSpeed(std::int32_t id = 0) : AIS_Position(id) {}

    // Knots.
    double speedOverGround = 0.0;
    bool speedOverGroundValid = false;
    // Degrees.
    double courseOverGround = 0.0;
    bool courseOverGroundValid = false;
    // Whole degrees, 0..359.
    double trueHeading = 0.0;
    bool trueHeadingValid = false;
};

// Class A position report (messages 1, 2 and 3).
class AIS_Message_1 : public AIS_PositionCourseSpeed {
public:
    AIS_Message_1() : AIS_PositionCourseSpeed(1) {}

    // Code 0..15 as read; the text's flag tells whether the code is known.
    std::int32_t navigationalStatus = 0;
    std::string navigationalStatusText;
    bool navigationalStatusTextValid = false;
    // Degrees per minute, negative when turning to port.
    double rateOfTurn = 0.0;
    bool rateOfTurnValid = false;
    // The vessel reports that it turns faster than 5 degrees in 30 seconds without
    // a rate-of-turn indicator: +1 to starboard, -1 to port; 0 when it does not say
    // so. rateOfTurnValid is then false.
    std::int32_t turnDirectionWithoutRate = 0;
};

// Class B position report.
class AIS_Message_18 : public AIS_PositionCourseSpeed {
public:
    AIS_Message_18() : AIS_PositionCourseSpeed(18) {}
};

// Base station report.
class AIS_Message_4 : public AIS_Position {
public:
    AIS_Message_4() : AIS_Position(4) {}
};

// Aid-to-navigation report.
class AIS_Message_21 : public AIS_Position {
public:
    AIS_Message_21() : AIS_Position(21) {}

    // Type of aid to navigation, 0..31.
    std::int32_t aidType = 0;
    bool aidTypeValid = false;
    std::string name;
    bool nameValid = false;
};

// Static and voyage related data of a class A station.
class AIS_Message_5 : public AIS_message, public AIS_IdentityGroup {
public:
    AIS_Message_5() : AIS_message(5) {}

    std::int32_t imoNumber = 0;
    bool imoNumberValid = false;
    std::string name;
    bool nameValid = false;
    std::string callSign;
    bool callSignValid = false;
    // Ship and cargo type as read.
    std::uint8_t shipType = 0;
    std::string shipTypeText;
    bool shipTypeTextValid = false;
    std::string shipTypeDetailText;
    bool shipTypeDetailTextValid = false;
    // Metres.
    std::int32_t length = 0;
    bool lengthValid = false;
    std::int32_t beam = 0;
    bool beamValid = false;
    // Metres the position reference point lies ahead of midships.
    std::int32_t referenceOffsetAhead = 0;
    bool referenceOffsetAheadValid = false;
    // Metres the position reference point lies to port of the centre line.
    std::int32_t referenceOffsetToPort = 0;
    bool referenceOffsetToPortValid = false;
    // Type of the position-fixing device as read.
    std::uint8_t epfdType = 0;
    std::string epfdText;
    bool epfdTextValid = false;
    std::uint8_t etaMonth = 0;
    bool etaMonthValid = false;
    std::uint8_t etaDay = 0;
    bool etaDayValid = false;
    std::uint8_t etaHour = 0;
    bool etaHourValid = false;
    std::uint8_t etaMinute = 0;
    bool etaMinuteValid = false;
    // Metres.
    double draught = 0.0;
    bool draughtValid = false;
    std::string destination;
    bool destinationValid = false;
};

// Static data report of a class B station: one record per part (A or B), in which
// only that part's fields are valid.
class AIS_Message_24 : public AIS_message, public AIS_IdentityGroup {
public:
    AIS_Message_24() : AIS_message(24) {}

    std::string callSign;
    bool callSignValid = false;
    std::string name;
    bool nameValid = false;
    std::uint8_t shipType = 0;
    std::string shipTypeText;
    bool shipTypeTextValid = false;
    std::string shipTypeDetailText;
    bool shipTypeDetailTextValid = false;
    // Metres from the position reference point.
    std::int32_t toBow = 0;
    bool toBowValid = false;
    std::int32_t toStern = 0;
    bool toSternValid = false;
    std::int32_t toPort = 0;
    bool toPortValid = false;
    std::int32_t toStarboard = 0;
    bool toStarboardValid = false;
};

// Addressed binary message.
class AIS_Message_6 : public AIS_message {
public:
    AIS_Message_6() : AIS_message(6) {}

    std::uint8_t repeatIndicator = 0;
    bool repeatIndicatorValid = false;
    std::int32_t sourceMmsi = 0;
    bool sourceMmsiValid = false;
    std::uint8_t sequenceNumber = 0;
    bool sequenceNumberValid = false;
    std::int32_t destinationMmsi = 0;
    bool destinationMmsiValid = false;
    bool retransmit = false;
    bool retransmitValid = false;
    // The data bits from bit 72 on as 6-bit text.
    std::string data;
    bool dataValid = false;
};

// Standard class B equipment position report: never decoded; each target carries
// an empty one.
class AIS_Message_19 : public AIS_message {
public:
    AIS_Message_19() : AIS_message(19) {}
};
