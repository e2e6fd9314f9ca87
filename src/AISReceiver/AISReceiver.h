#pragma once
// The decoder of the AIS transponder's radio messages and the encoder of the
// addressed messages the navigator sends.
//
// parseVDM takes the fields of one received VDM sentence, joins the fragments of
// multi-sentence messages, strips the 6-bit armouring and decodes messages 1, 2,
// 3, 4, 5, 6, 18, 21 and 24 into a new record for the caller. The decoder holds
// no targets; besides the fragments waiting for the rest of their message it
// keeps only its text tables (navigational status, ship type, position-fixing
// device, country of an MMSI).
//
// Every rejected sentence, unfinished fragment and unsupported message gives an
// empty result; rejections are logged under the operation's name.
#include "AISReceiver/AISFragmentBuffer.h"
#include "AISReceiver/AISMessages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AISReceiver {
public:
    // The longest text generateABMMessages looks at, and the most characters one
    // ABM sentence and nine sentences carry.
    static constexpr std::size_t MaxABMTextLength = 528;
    static constexpr std::size_t ABMCharactersPerSentence = 48;
    static constexpr int MaxABMSentences = 9;

    AISReceiver();
    AISReceiver(const AISReceiver&) = delete;
    AISReceiver& operator=(const AISReceiver&) = delete;

    // --- decoding -----------------------------------------------------------

    // fields: field 0 the address field, then total number of sentences, sentence
    // number, sequential message identifier, channel, payload, fill bits (the
    // checksum removed). The record of a complete message, or nothing.
    std::unique_ptr<AIS_message> parseVDM(const std::vector<std::string>& fields);
    // One complete payload; the record, or nothing for unsupported identifiers and
    // payloads its message type cannot hold.
    std::unique_ptr<AIS_message> processAISMessage(const std::string& payload);

    // One complete payload each; nothing (with a log line) for a null payload or
    // one of the wrong length.
    std::unique_ptr<AIS_message> unpackMessage_1_2_3(const char* payload) const;
    std::unique_ptr<AIS_message> unpackMessage_4(const char* payload) const;
    std::unique_ptr<AIS_message> unpackMessage_5(const char* payload) const;
    std::unique_ptr<AIS_message> unpackMessage_6(const char* payload) const;
    std::unique_ptr<AIS_message> unpackMessage_18(const char* payload) const;
    std::unique_ptr<AIS_message> unpackMessage_21(const char* payload) const;
    std::unique_ptr<AIS_message> unpackMessage_24(const char* payload) const;

    // The bit text of a payload: six '0'/'1' characters per payload character,
    // most significant first. A null or empty payload gives the empty text.
    static std::string payloadToBits(const char* payload);

    // Fragments waiting for the rest of their message.
    const AISFragmentBuffer& getSentenceBuffer() const { return sentenceBuffer; }

    // --- text tables --------------------------------------------------------

    // Fills the seven tables; the constructor calls it once.
    void initTextTables();
    // Both flags false, then the class text (or the special-craft text of types
    // 50..59) and the detail text of the type where the tables have them.
    void shipTypeToText(std::uint8_t shipType, std::string& shipTypeText, bool& shipTypeTextValid,
                        std::string& shipTypeDetailText, bool& shipTypeDetailTextValid) const;
    // From identity.mmsi: mid and both their flags; the country and its flag when
    // the MID is known (otherwise they stay as they were).
    void mmsiToCountry(AIS_IdentityGroup& identity) const;

    const std::map<int, std::string>& getNavigationalStatusTexts() const { return navigationalStatusTexts; }
    const std::map<int, std::string>& getSpecialCraftTexts() const { return specialCraftTexts; }
    const std::map<int, std::string>& getShipTypeClassTexts() const { return shipTypeClassTexts; }
    const std::map<int, std::string>& getCargoCategoryTexts() const { return cargoCategoryTexts; }
    const std::map<int, std::string>& getVesselActivityTexts() const { return vesselActivityTexts; }
    const std::map<int, std::string>& getEpfdTexts() const { return epfdTexts; }
    const std::map<int, std::string>& getMidCountries() const { return midCountries; }

    // --- addressed messages -------------------------------------------------

    // Appends the ABM sentences ("!GPABM,...*hh\r\n") that carry text to the
    // station destinationMmsi as message messageId (12 addressed safety related
    // message, or 6 addressed binary message). False with errorText "message too
    // long" when the text needs more than nine sentences; nothing is appended then.
    bool generateABMMessages(std::string text, int destinationMmsi, int messageId, std::vector<std::string>& sentences,
                             std::string& errorText) const;

private:
    std::unique_ptr<AIS_message> dispatch(int messageIdentifier, const std::string& payload) const;

    AISFragmentBuffer sentenceBuffer;
    std::map<int, std::string> navigationalStatusTexts;
    std::map<int, std::string> specialCraftTexts;
    std::map<int, std::string> shipTypeClassTexts;
    std::map<int, std::string> cargoCategoryTexts;
    std::map<int, std::string> vesselActivityTexts;
    std::map<int, std::string> epfdTexts;
    std::map<int, std::string> midCountries;
};
