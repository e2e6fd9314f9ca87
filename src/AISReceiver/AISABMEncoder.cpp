// Addressed messages to one AIS station as ABM sentences for the own transponder.
#include "AISReceiver/AISReceiver.h"

#include "AISReceiver/AISSixBit.h"
#include "ComPort/NmeaChecksum.h"
#include "Exceptions/Logger.h"
#include "Utility/StringUtility.h"

#include <cstdio>

namespace {

constexpr char GenerateABMMessages[] = "AISReceiver::generateABMMessages";

// Message 6 data starts with the application identifier (designated area code 0,
// function identifier 0) and 12 further zero bits.
constexpr std::size_t BinaryMessageHeaderBits = 28;

} // namespace

bool AISReceiver::generateABMMessages(std::string text, int destinationMmsi, int messageId,
                                      std::vector<std::string>& sentences, std::string& errorText) const {
    // Characters, not bytes: the text is UTF-8.
    const std::wstring characters = toWideString(text);
    if (characters.size() > MaxABMTextLength) {
        errorText = "message too long";
        ZELVO_LOG(GenerateABMMessages, errorText);
        return false;
    }

    // Characters outside the 6-bit alphabet are sent as "@" (value 0).
    ais::PayloadBitsWriter bits;
    if (messageId == 6) bits.put(0, BinaryMessageHeaderBits);
    for (wchar_t c : characters) {
        const int value = ais::sixBitIndexOf(static_cast<char32_t>(c));
        bits.put(value < 0 ? 0 : value, 6);
    }

    // Each sentence carries the next 48 characters' worth of bits (288); the
    // binary header of message 6 comes once, at the start of the first.
    constexpr std::size_t bitsPerSentence = ABMCharactersPerSentence * 6;
    const std::size_t capacity = bitsPerSentence * MaxABMSentences;
    if (bits.bitCount() > capacity) {
        const std::size_t remainingBits = bits.bitCount() - capacity;
        errorText = "message too long";
        ZELVO_LOG(GenerateABMMessages, errorText);
        ZELVO_LOG(GenerateABMMessages, "message                        = " + text);
        ZELVO_LOG(GenerateABMMessages, "sequences generated            = " + std::to_string(MaxABMSentences));
        ZELVO_LOG(GenerateABMMessages, "remaining number of characters = " + std::to_string(remainingBits / 6));
        return false;
    }

    std::vector<std::string> parts;
    std::vector<int> fills;
    std::size_t offset = 0;
    do {
        int fillBits = 0;
        parts.push_back(bits.armoured(offset, bitsPerSentence, fillBits));
        fills.push_back(fillBits);
        offset += bitsPerSentence;
    } while (offset < bits.bitCount());

    const std::size_t total = parts.size();
    for (std::size_t n = 0; n < total; ++n) {
        std::string sentence = "!GPABM," + std::to_string(total) + "," + std::to_string(n + 1) + ",0," +
                               std::to_string(destinationMmsi) + ",0," + std::to_string(messageId) + "," + parts[n] +
                               "," + std::to_string(fills[n]);
        std::uint8_t checksum = 0;
        nmeaChecksum(sentence, checksum);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", static_cast<unsigned>(checksum));
        sentences.push_back(sentence + tail);
    }
    return true;
}
