// Joining the fragments of multi-sentence messages: in order only, interleaved,
// stale, and never across ships.
#include "AISReceiver/AISReceiver.h"
#include "AISTestSupport.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zelvo::platform::ScopedClockOverride;

// Two message 5 payloads (71 characters), split the same way into 42 + 29.
const std::string nordicStar = "53m=TNP2;=`0h5QW@00pu8@T>1=@580000000016<PD:<5G8NBPQDQiCP00000000000000";
const std::string obrien = "53@ndh@00000uP4;800vL98TDr3800000000000U00j0:00Ht04jhAiCP00000000000000";
constexpr int nordicStarMmsi = 257123450;
constexpr int obrienMmsi = 219000001;

std::vector<std::string> fragment(const std::string& payload, int total, int number, const std::string& id,
                                  const std::string& channel) {
    const std::size_t split = 42;
    const std::string part = number == 1 ? payload.substr(0, split) : payload.substr(split);
    return {"AIVDM", std::to_string(total), std::to_string(number), id, channel, part, number == total ? "2" : "0"};
}

int mmsiOf(const std::unique_ptr<AIS_message>& record) {
    const auto* data = dynamic_cast<const AIS_Message_5*>(record.get());
    return data ? data->mmsi : -1;
}

class AISSentenceAssemblyTest : public zelvo::test::LoggingTest {
protected:
    ScopedClockOverride clock{1000};
    AISReceiver receiver;

    std::unique_ptr<AIS_message> feed(const std::vector<std::string>& fields) { return receiver.parseVDM(fields); }
};

TEST_F(AISSentenceAssemblyTest, InOrderFragmentsGiveOneRecordAndLogEachFragment) {
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "3", "B")), nullptr);
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 1u);
    auto record = feed(fragment(nordicStar, 2, 2, "3", "B"));
    EXPECT_EQ(mmsiOf(record), nordicStarMmsi);
    const auto* data = dynamic_cast<const AIS_Message_5*>(record.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->destination, "BERGEN");
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
    EXPECT_EQ(messagesOf("AISReceiver::parseVDM"),
              (std::vector<std::string>{"totalNumberOfSentences: 2", "sequentialId: 3", "sentenceNumber - 1: 0",
                                        "totalNumberOfSentences: 2", "sequentialId: 3", "sentenceNumber - 1: 1"}));
}

// Only a fragment that follows the one before it is kept: number 1 starts a
// message, number k needs k - 1. Anything else is logged and dropped, together
// with the unfinished message it cannot belong to.
TEST_F(AISSentenceAssemblyTest, FragmentsOutOfOrderAreLoggedAndDropped) {
    const std::string lost =
        "dropped an AIS sentence out of order, sentence number: 2 of 2, sequentialId: 3, channel: B";
    // The first fragment of one ship is lost; its second must not wait for, and
    // be completed by, the first fragment of the next ship's message.
    EXPECT_EQ(feed(fragment(obrien, 2, 2, "3", "B")), nullptr);
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "3", "B")), nullptr);
    auto record = feed(fragment(nordicStar, 2, 2, "3", "B"));
    ASSERT_EQ(mmsiOf(record), nordicStarMmsi);
    EXPECT_EQ(dynamic_cast<const AIS_Message_5*>(record.get())->destination, "BERGEN");
    auto lines = messagesOf("AISReceiver::parseVDM");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), lost), 1);

    // The same when the two fragments arrive the wrong way round.
    EXPECT_EQ(feed(fragment(nordicStar, 2, 2, "3", "B")), nullptr);
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "3", "B")), nullptr);
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 1u);
    lines = messagesOf("AISReceiver::parseVDM");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), lost), 2);
}

TEST_F(AISSentenceAssemblyTest, AGapInAThreeSentenceMessageDropsTheWholeMessage) {
    const std::vector<std::string> first{"AIVDM", "3", "1", "7", "A", nordicStar.substr(0, 30), "0"};
    const std::vector<std::string> second{"AIVDM", "3", "2", "7", "A", nordicStar.substr(30, 30), "0"};
    const std::vector<std::string> third{"AIVDM", "3", "3", "7", "A", nordicStar.substr(60), "2"};
    // The second fragment is lost: the third cannot follow the first.
    EXPECT_EQ(feed(first), nullptr);
    EXPECT_EQ(feed(third), nullptr);
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
    // A fragment of another total cannot follow either.
    EXPECT_EQ(feed(first), nullptr);
    EXPECT_EQ(feed(fragment(obrien, 2, 2, "7", "A")), nullptr);
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
    const auto lines = messagesOf("AISReceiver::parseVDM");
    for (const char* expected :
         {"dropped an AIS sentence out of order, sentence number: 3 of 3, sequentialId: 7, channel: A",
          "dropped an AIS sentence out of order, sentence number: 2 of 2, sequentialId: 7, channel: A"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // All three in order make the message.
    EXPECT_EQ(feed(first), nullptr);
    EXPECT_EQ(feed(second), nullptr);
    EXPECT_EQ(mmsiOf(feed(third)), nordicStarMmsi);
}

TEST_F(AISSentenceAssemblyTest, InterleavedMessagesAreKeptApart) {
    struct Case {
        const char* name;
        const char* idA;
        const char* channelA;
        const char* idB;
        const char* channelB;
    } cases[] = {
        {"different identifiers", "3", "B", "0", "A"},
        {"same identifier on two channels", "3", "A", "3", "B"},
    };
    for (const auto& c : cases) {
        AISReceiver fresh;
        EXPECT_EQ(fresh.parseVDM(fragment(nordicStar, 2, 1, c.idA, c.channelA)), nullptr) << c.name;
        EXPECT_EQ(fresh.parseVDM(fragment(obrien, 2, 1, c.idB, c.channelB)), nullptr) << c.name;
        EXPECT_EQ(mmsiOf(fresh.parseVDM(fragment(obrien, 2, 2, c.idB, c.channelB))), obrienMmsi) << c.name;
        EXPECT_EQ(mmsiOf(fresh.parseVDM(fragment(nordicStar, 2, 2, c.idA, c.channelA))), nordicStarMmsi) << c.name;
        EXPECT_EQ(fresh.getSentenceBuffer().pendingCount(), 0u) << c.name;
    }
}

// The first fragment of one ship waits; its second is lost. Later another ship's
// message arrives under the same identifier and channel with its first fragment
// lost. Its second fragment must not complete the first ship's message.
TEST_F(AISSentenceAssemblyTest, StaleFragmentIsNeverJoinedWithAnotherShipsFragment) {
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "3", "B")), nullptr);
    clock.advance(AISFragmentBuffer::StaleAfterMs + 1);
    EXPECT_EQ(feed(fragment(obrien, 2, 2, "3", "B")), nullptr);
    // The lone second fragment has nothing to follow.
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
    const auto lines = messagesOf("AISReceiver::parseVDM");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "dropped unfinished AIS messages older than 3000 ms: 1"),
              lines.end());
}

TEST_F(AISSentenceAssemblyTest, FragmentsWithinTheWaitingTimeAreJoined) {
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "3", "B")), nullptr);
    clock.advance(AISFragmentBuffer::StaleAfterMs);
    EXPECT_EQ(mmsiOf(feed(fragment(nordicStar, 2, 2, "3", "B"))), nordicStarMmsi);
}

TEST_F(AISSentenceAssemblyTest, RepeatedSentenceNumberStartsANewMessage) {
    // The second fragment of the first ship is lost; the next message under the
    // same identifier and channel arrives whole.
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "3", "B")), nullptr);
    EXPECT_EQ(feed(fragment(obrien, 2, 1, "3", "B")), nullptr);
    EXPECT_EQ(mmsiOf(feed(fragment(obrien, 2, 2, "3", "B"))), obrienMmsi);
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
    const auto lines = messagesOf("AISReceiver::parseVDM");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "dropped an unfinished AIS message, sequentialId: 3, channel: B"),
              lines.end());
}

TEST_F(AISSentenceAssemblyTest, DifferentTotalStartsANewMessage) {
    // Fragment 1 of a three-sentence message waits, then a two-sentence message
    // arrives under the same identifier and channel.
    EXPECT_EQ(feed({"AIVDM", "3", "1", "3", "B", "000000", "0"}), nullptr);
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "3", "B")), nullptr);
    EXPECT_EQ(mmsiOf(feed(fragment(nordicStar, 2, 2, "3", "B"))), nordicStarMmsi);
}

TEST_F(AISSentenceAssemblyTest, IdentifiersZeroAndNineUseTheirOwnSlots) {
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "0", "A")), nullptr);
    EXPECT_EQ(feed(fragment(obrien, 2, 1, "9", "A")), nullptr);
    EXPECT_EQ(mmsiOf(feed(fragment(nordicStar, 2, 2, "0", "A"))), nordicStarMmsi);
    EXPECT_EQ(mmsiOf(feed(fragment(obrien, 2, 2, "9", "A"))), obrienMmsi);
}

TEST_F(AISSentenceAssemblyTest, FragmentsWithoutIdentifierAreJoinedPerChannel) {
    EXPECT_EQ(feed(fragment(nordicStar, 2, 1, "", "A")), nullptr);
    EXPECT_EQ(feed(fragment(obrien, 2, 1, "", "B")), nullptr);
    EXPECT_EQ(mmsiOf(feed(fragment(nordicStar, 2, 2, "", "A"))), nordicStarMmsi);
    EXPECT_EQ(mmsiOf(feed(fragment(obrien, 2, 2, "", "B"))), obrienMmsi);
}

TEST_F(AISSentenceAssemblyTest, SingleSentenceWithIdentifierPassesTheBufferAndLeavesItEmpty) {
    auto record = feed({"AIVDM", "1", "1", "4", "A", "13@oLv@51s0hOc`OOql3Jjdt0000", "0"});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->messageId, 1);
    EXPECT_EQ(receiver.getSentenceBuffer().pendingCount(), 0u);
    EXPECT_EQ(messagesOf("AISReceiver::parseVDM"),
              (std::vector<std::string>{"totalNumberOfSentences: 1", "sequentialId: 4", "sentenceNumber - 1: 0"}));
}

TEST_F(AISSentenceAssemblyTest, SingleSentenceWithoutIdentifierIsDecodedAtOnceSilently) {
    auto record = feed({"AIVDM", "1", "1", "", "B", "13@oLv@51s0hOc`OOql3Jjdt0000", "0"});
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(messagesOf("AISReceiver::parseVDM").empty());
}

} // namespace
