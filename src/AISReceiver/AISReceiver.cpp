/*
 * Turns the split fields of a received AIS sentence into a decoded record. parseVDM checks the
 * fields and sends the payload either straight on or through the fragment buffer, which keeps
 * unfinished messages between calls, so sentences must be passed in the order received.
 * processAISMessage takes the message type from the first payload character, and dispatch picks
 * the unpacker for it. A null result can mean a refused sentence, a message still waiting for
 * fragments or a type that isn't decoded; unexpected exceptions are logged and leave as
 * ZelvoCException.
 */
#include "AISReceiver/AISReceiver.h"

#include "AISReceiver/AISSixBit.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "Utility/StringUtility.h"
#include "platform/Clock.h"

#include <cstdlib>

namespace {

constexpr char ParseVDM[] = "AISReceiver::parseVDM";
constexpr char ProcessAISMessage[] = "AISReceiver::processAISMessage";

// The leading decimal number of a field, 0 when there is none.
int leadingNumber(const std::string& field) { return std::atoi(field.c_str()); }

} // namespace

AISReceiver::AISReceiver() { initTextTables(); }

// Reads the total from field 1, the sentence number from 2, the identifier from 3, the channel
// from 4 and the payload from 5. The checks run before the buffer is touched, so a refused
// sentence doesn't disturb a message that is waiting.
std::unique_ptr<AIS_message> AISReceiver::parseVDM(const std::vector<std::string>& fields) {
    // This test must come first: it makes the indexes up to 5 valid.
    if (fields.size() < 6) {
        ZELVO_LOG(ParseVDM, "error in AIS string: less than 6 data fields in sentence");
        return nullptr;
    }
    const std::string& totalField = fields[1];
    if (totalField.empty()) {
        ZELVO_LOG(ParseVDM, "error in AIS string: data field 1 is empty");
        return nullptr;
    }
    // Text without a leading number gives 0, which the range test then refuses.
    const int total = leadingNumber(totalField);
    if (total < 1 || total > 9) {
        ZELVO_LOG(ParseVDM,
                  "error in AIS string: total number if sentences must be in the range [1..9], it is: " +
                      std::to_string(total));
        return nullptr;
    }
    const std::string& numberField = fields[2];
    if (numberField.empty()) {
        ZELVO_LOG(ParseVDM, "error in AIS string: data field 2 is empty");
        return nullptr;
    }
    if (!isAllDigits(numberField.c_str())) {
        ZELVO_LOG(ParseVDM, "error in AIS string: data field 2 contains non numeric chars");
        return nullptr;
    }
    const int number = leadingNumber(numberField);
    // Together with the test against the total, this meets the buffer's condition 1 <= number <=
    // total <= 9.
    if (number < 1 || number > 9) {
        ZELVO_LOG(ParseVDM,
                  "error in AIS string: sentence number must be in the range [1..9], it is: " + std::to_string(number));
        return nullptr;
    }
    // A fragment numbered beyond its message's sentences can never be joined.
    if (number > total) {
        ZELVO_LOG(ParseVDM, "error in AIS string: sentence number " + std::to_string(number) +
                                " is above the total number of sentences " + std::to_string(total));
        return nullptr;
    }

    // A single sentence that does carry an identifier takes the longer way through the buffer,
    // where sentence 1 of 1 completes at once.
    const std::string& idField = fields[3];
    // A message of one sentence needs no identifier and no buffer.
    if (total == 1 && idField.empty()) return processAISMessage(fields[5]);

    // Fragments of several sentences without an identifier are joined per channel
    // under an identifier of their own (-1).
    int sequentialId = -1;
    // The identifier may be absent, but if present it must be a number from 0 to 9; "12" passes
    // the digit test and fails the range test. As -1 lies outside that range, unnumbered fragments
    // never mix with numbered ones.
    if (!idField.empty()) {
        if (!isAllDigits(idField.c_str())) {
            ZELVO_LOG(ParseVDM, "error in AIS string: data field 3 contains non numeric chars");
            return nullptr;
        }
        sequentialId = leadingNumber(idField);
        if (sequentialId < 0 || sequentialId > 9) {
            ZELVO_LOG(ParseVDM, "error in AIS string: sequential message identifier must be in the range [0..9], it is: " +
                                    std::to_string(sequentialId));
            return nullptr;
        }
    }

    // This also catches a ZelvoCException from processAISMessage and replaces it with one that
    // names parseVDM. Sentences that bypass the buffer are handled outside this block, so theirs
    // reaches the caller unchanged.
    try {
        ZELVO_LOG(ParseVDM, "totalNumberOfSentences: " + std::to_string(total));
        ZELVO_LOG(ParseVDM, "sequentialId: " + std::to_string(sequentialId));
        ZELVO_LOG(ParseVDM, "sentenceNumber - 1: " + std::to_string(number - 1));

        const AISFragmentBuffer::Result stored =
            sentenceBuffer.add(sequentialId, fields[4], total, number, fields[5], zelvo::platform::clockMs());
        if (stored.expired > 0)
            ZELVO_LOG(ParseVDM, "dropped unfinished AIS messages older than " +
                                    std::to_string(AISFragmentBuffer::StaleAfterMs) +
                                    " ms: " + std::to_string(stored.expired));
        if (stored.droppedUnfinished)
            ZELVO_LOG(ParseVDM, "dropped an unfinished AIS message, sequentialId: " + std::to_string(sequentialId) +
                                    ", channel: " + fields[4]);
        if (stored.droppedOutOfOrder)
            ZELVO_LOG(ParseVDM, "dropped an AIS sentence out of order, sentence number: " + std::to_string(number) +
                                    " of " + std::to_string(total) + ", sequentialId: " + std::to_string(sequentialId) +
                                    ", channel: " + fields[4]);
        // No payload is the normal case while fragments are still missing, and also the result of
        // a dropped fragment, which has been logged by now.
        if (!stored.payload) return nullptr;
        return processAISMessage(*stored.payload);
    } catch (...) {
        ZELVO_LOG(ParseVDM, "exception caught");
        throw ZelvoCException(__FILE__, ParseVDM, __LINE__, "caught an unexpected exception");
    }
}

std::unique_ptr<AIS_message> AISReceiver::processAISMessage(const std::string& payload) {
    // The first character holds the six bits of the message type: "1" stands for 1 and "H" for 24.
    // An empty payload has no such character and gets 15, which dispatch has no case for, so it
    // ends in null without an exception.
    const int messageIdentifier = payload.empty() ? 15 : ais::armouredValue(payload[0]);
    try {
        return dispatch(messageIdentifier, payload);
    } catch (...) {
        ZELVO_LOG(ProcessAISMessage, "exception caught when processing message: " + payload);
        ZELVO_LOG(ProcessAISMessage, "                       messageIdentifier: " + std::to_string(messageIdentifier));
        throw ZelvoCException(__FILE__, ProcessAISMessage, __LINE__, "caught an unexpected exception");
    }
}

// Chooses by type alone; each unpacker tests the length itself and may still return null.
std::unique_ptr<AIS_message> AISReceiver::dispatch(int messageIdentifier, const std::string& payload) const {
    switch (messageIdentifier) {
    case 1:
    case 2:
    case 3:
        return unpackMessage_1_2_3(payload.c_str());
    case 4:
        return unpackMessage_4(payload.c_str());
    case 5:
        return unpackMessage_5(payload.c_str());
    case 6:
        return unpackMessage_6(payload.c_str());
    case 18:
        return unpackMessage_18(payload.c_str());
    case 21:
        return unpackMessage_21(payload.c_str());
    case 24:
        return unpackMessage_24(payload.c_str());
    // Types without a layout here are passed over without a log line.
    default:
        return nullptr;
    }
}

// Writes every payload character as six digits, highest bit first, so "1" becomes 000001 and the
// result is six times as long as the payload. Null gives an empty text.
std::string AISReceiver::payloadToBits(const char* payload) {
    std::string bits;
    if (!payload) return bits;
    for (const char* p = payload; *p; ++p) {
        const unsigned value = ais::armouredValue(*p);
        for (int bit = 5; bit >= 0; --bit) bits.push_back(((value >> bit) & 1U) ? '1' : '0');
    }
    return bits;
}
