// Framing, checksum test, dispatch and relaying, driven through the simulated
// port 0 on a clock the test holds.
#include "ComPort/ComPort.h"
#include "ComPort/RelayList.h"
#include "PortTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace porttest;
using Fields = std::vector<std::string>;

namespace {

class ComPortFramingTest : public ::testing::Test {
protected:
    ComPortFramingTest() : clock(100000), port(0) {
        RelayList::getInstance()->clear();
        port.attachInstrument(&client);
        port.attachDebugCommPort(&monitor);
    }
    ~ComPortFramingTest() override {
        port.detachInstrument(&client);
        port.detachDebugCommPort();
    }

    // Feeds the text and runs one I/O pass a second later.
    bool feed(const std::string& text) {
        port.simulateInput(text);
        clock.advance(1000);
        return port.singleStep();
    }
    ComPortSettings& settings() { return port.getComPortSettings(); }

    zelvo::platform::ScopedClockOverride clock;
    ComPort port;
    RecordingClient client;
    RecordingMonitor monitor;
};

} // namespace

TEST_F(ComPortFramingTest, SimulatedPortIsOpenAndStoresItsSettings) {
    EXPECT_TRUE(port.isOpen());
    ComPortSettings stored;
    EXPECT_TRUE(stored.readFromRegistry(ComPort::createComPortRegId(0)));
    EXPECT_EQ(stored.getPortNo(), 0);
}

TEST_F(ComPortFramingTest, TwoSentencesOfOneReadReachTheInstrumentsInOrder) {
    EXPECT_TRUE(feed(sentence("$GPGLL,5542.1234,N,01203.5000,E") + sentence("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K")));
    ASSERT_EQ(client.sentences.size(), 2u);
    EXPECT_EQ(client.sentences[0], (Fields {"$GPGLL", "5542.1234", "N", "01203.5000", "E"}));
    EXPECT_EQ(client.sentences[1][0], "$GPVTG");
    EXPECT_EQ(client.sentences[1].back(), "K"); // checksum cut
    EXPECT_EQ(port.getInputBuffer(), "");
    EXPECT_EQ(monitor.shown, sentence("$GPGLL,5542.1234,N,01203.5000,E") +
                                 sentence("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
}

// Two devices on one line, one ending its sentences with a lone CR, the other
// with CR LF: both sentences of one read reach the instruments whole.
TEST_F(ComPortFramingTest, LoneCrSentenceFollowedByACrLfSentenceGivesBoth) {
    feed("$GPHDT,1.0,T\r" + sentence("$GPHDT,2.0,T"));
    ASSERT_EQ(client.sentences.size(), 2u);
    EXPECT_EQ(client.sentences[0], (Fields {"$GPHDT", "1.0", "T"}));
    EXPECT_EQ(client.sentences[1], (Fields {"$GPHDT", "2.0", "T"}));
    EXPECT_EQ(port.getInputBuffer(), "");
}

// A CR that ends one read and the LF that begins the next are one line end.
TEST_F(ComPortFramingTest, CrLfSplitBetweenTwoReadsEndsOneSentence) {
    feed("$GPHDT,1.0,T*00\r");
    ASSERT_EQ(client.sentences.size(), 1u);
    feed("\n$GPHDT,2.0,T*00\r\n");
    ASSERT_EQ(client.sentences.size(), 2u);
    EXPECT_EQ(client.sentences[1], (Fields {"$GPHDT", "2.0", "T"}));
    EXPECT_EQ(port.getInputBuffer(), "");
}

TEST_F(ComPortFramingTest, SentenceSplitOverTwoReadsIsHandedOnWithItsLineFeed) {
    const std::string whole = sentence("$GPHDT,123.4,T");
    feed(whole.substr(0, 8));
    EXPECT_TRUE(client.sentences.empty());
    feed(whole.substr(8, whole.size() - 10)); // everything but CR LF
    EXPECT_TRUE(client.sentences.empty());
    feed("\r\n$GPHDT,1");
    ASSERT_EQ(client.sentences.size(), 1u);
    EXPECT_EQ(client.sentences[0], (Fields {"$GPHDT", "123.4", "T"}));
    EXPECT_EQ(port.getInputBuffer(), "$GPHDT,1");
}

TEST_F(ComPortFramingTest, TextAroundSentencesIsDiscardedOrKept) {
    const struct {
        const char* input;
        std::size_t sentences;
        const char* left;
    } cases[] = {
        {"xx$GPHDT,1.0,T\r\n", 1, ""},            // stray characters go with the sentence
        {"\n$GPHDT,1.0,T\r\n", 1, ""},            // a leading LF goes alone
        {"no start character here\r\n", 0, "no start character here\r\n"},
        {"$GPHDT,1.0,T", 0, "$GPHDT,1.0,T"},      // waits for its line end
        {"$GPHDT,1.0,T\r$GPHDT,2.0,T\r", 2, ""},  // CR line ends when there is no LF
        {"$A,1$B,2\r\n", 1, ""},                   // a second start stays inside
        // A device that ends with a lone CR, then one that ends with CR LF: the
        // first sentence's CR ends it, and the second is not swallowed.
        {"$GPHDT,1.0,T\r$GPHDT,2.0,T\r\n", 2, ""},
        {"$GPHDT,1.0,T\r$GPHDT,2.0,T\r\n$GPHDT,3.0,T\r", 3, ""},
        {"$GPHDT,1.0,T\n$GPHDT,2.0,T\r$GPHDT,3.0,T\r\n", 3, ""},
    };
    for (const auto& c : cases) {
        ComPort fresh(0);
        RecordingClient freshClient;
        fresh.attachInstrument(&freshClient);
        for (int pass = 0; pass < 2; ++pass) {
            fresh.simulateInput(pass == 0 ? c.input : "");
            clock.advance(1000);
            fresh.singleStep();
        }
        EXPECT_EQ(freshClient.sentences.size(), c.sentences) << c.input;
        EXPECT_EQ(fresh.getInputBuffer(), c.left) << c.input;
        fresh.detachInstrument(&freshClient);
    }
}

TEST_F(ComPortFramingTest, FieldsAreSplitAtEveryCommaWithoutAnEmptyLastField) {
    const struct {
        const char* input;
        Fields fields;
    } cases[] = {
        {"$GPGLL,1,2,\n", {"$GPGLL", "1", "2"}},
        {"$GPGLL,,2\n", {"$GPGLL", "", "2"}},
        {"$GPGLL,1,2\r\n", {"$GPGLL", "1", "2\r"}}, // no checksum: the CR stays on the last field
        {"$GPGLL,1,2*3F\r\n", {"$GPGLL", "1", "2"}},
        {"$GPGLL,1,*3F\r\n", {"$GPGLL", "1", ""}},
        {"$\n", {"$"}},
    };
    for (const auto& c : cases) {
        client.sentences.clear();
        feed(c.input);
        ASSERT_EQ(client.sentences.size(), 1u) << c.input;
        EXPECT_EQ(client.sentences[0], c.fields) << c.input;
    }
}

TEST_F(ComPortFramingTest, ChecksumEvaluationDropsBadAndMissingChecksums) {
    settings().setCheckSumEvaluation(true);
    const std::string ais = "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0";
    feed(ais + "*26\r\n");
    ASSERT_EQ(client.sentences.size(), 1u);
    EXPECT_EQ(client.sentences[0].back(), "0");

    for (const std::string& bad : {ais + "*27\r\n", ais + "\r\n"}) {
        monitor.shown.clear();
        feed(bad);
        EXPECT_EQ(client.sentences.size(), 1u) << bad;
        EXPECT_EQ(monitor.shown, bad + "\r\n-CHECKSUM ERROR-\r\n");
    }
}

TEST_F(ComPortFramingTest, ShortAddressFieldStillReachesInstrumentsButIsNotRelayed) {
    settings().setRelayMask("GP");
    feed("$GP,1\r\n");
    EXPECT_EQ(client.sentences.size(), 1u);
    EXPECT_TRUE(RelayList::getInstance()->getSentences().empty());
}

TEST_F(ComPortFramingTest, RelayMaskChoosesTheSentencesQueuedWithCrLf) {
    const struct {
        const char* mask;
        const char* input;
        std::vector<std::string> relayed;
    } cases[] = {
        {"GGA,RMC", "$GPRMC,1\r\n$GPVTG,2\r\n$gpgga,3\r\n", {"$GPRMC,1\r\n", "$gpgga,3\r\n"}},
        {"", "$GPRMC,1\r\n", {}},
        {"RMC", "$GPRMC,1\r", {"$GPRMC,1\r\n"}},   // a lone CR line end
        {"RMC", "$GPRMC,1\n", {"$GPRMC,1\r\n"}},   // a lone LF line end
        {"VDM", "!AIVDM,x*00\r\n", {"!AIVDM,x*00\r\n"}},
    };
    for (const auto& c : cases) {
        RelayList::getInstance()->clear();
        settings().setRelayMask(c.mask);
        feed(c.input);
        EXPECT_EQ(RelayList::getInstance()->getSentences(), c.relayed) << c.mask << " " << c.input;
    }
}

TEST_F(ComPortFramingTest, RelayedSentenceLeavesTheRelayingPortWithCrLf) {
    settings().setRelayMask("GGA");
    ComPort relaying(0);
    relaying.getComPortSettings().setIsRelay(true);
    feed("$GPGGA,1,2\r\n");
    // The kernel's relay step: every queued sentence into every relaying port.
    for (const std::string& s : RelayList::getInstance()->getSentences())
        if (relaying.getComPortSettings().getIsRelay()) relaying.addToOutBuffer(s);
    RelayList::getInstance()->clear();
    EXPECT_EQ(relaying.getOutputBuffer(), "$GPGGA,1,2\r\n");
}

TEST_F(ComPortFramingTest, SimulatedInputIsCutByItsOldestHalfBeyond64KiB) {
    port.simulateInput(std::string(70000, 'x'));
    EXPECT_EQ(port.getSimulatedInput().size(), 37232u);
    clock.advance(1000);
    EXPECT_EQ(port.readStep(), 37232);
    EXPECT_EQ(port.getSimulatedInput(), "");
}

TEST_F(ComPortFramingTest, IoHappensAtMostOnceASecondFirstOneSecondAfterOpening) {
    port.simulateInput("$GPHDT,1,T\r\n");
    int moved = 0;
    for (int i = 0; i < 10; ++i) {
        clock.advance(99);
        moved += port.singleStep() ? 1 : 0;
    }
    EXPECT_EQ(moved, 0); // 0.99 s after opening
    clock.advance(10);
    EXPECT_TRUE(port.singleStep());
    port.simulateInput("$GPHDT,2,T\r\n");
    for (int i = 0; i < 10; ++i) {
        moved += port.singleStep() ? 1 : 0;
        clock.advance(90);
    }
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(client.sentences.size(), 1u);
}

TEST_F(ComPortFramingTest, InstrumentAttachedTwiceSeesEverySentenceTwiceUntilDetached) {
    port.attachInstrument(&client);
    port.attachInstrument(nullptr);
    feed("$GPHDT,1,T\r\n");
    EXPECT_EQ(client.sentences.size(), 2u); // the fixture attached it once already
    port.detachInstrument(&client);
    feed("$GPHDT,1,T\r\n");
    EXPECT_EQ(client.sentences.size(), 2u);
}

TEST_F(ComPortFramingTest, EndlessInputWithoutLineEndIsBounded) {
    for (int i = 0; i < 10; ++i) feed("$" + std::string(60000, 'a'));
    EXPECT_LE(port.getInputBuffer().size(), ComPort::BufferLimit);
    EXPECT_TRUE(client.sentences.empty());
    feed("\r\n" + sentence("$GPHDT,5,T"));
    ASSERT_FALSE(client.sentences.empty());
    EXPECT_EQ(client.sentences.back(), (Fields {"$GPHDT", "5", "T"}));
}

TEST_F(ComPortFramingTest, OutputThatCannotLeaveIsBoundedAtLineEnds) {
    const std::string line = sentence("$GPAPB,A,A,0.25,L,N,V,V,045,T,3,048,T,,");
    for (int i = 0; i < 5000; ++i) port.addToOutBuffer(line);
    const std::string& out = port.getOutputBuffer();
    EXPECT_LE(out.size(), ComPort::BufferLimit);
    EXPECT_GE(out.size(), ComPort::BufferKeep - line.size());
    EXPECT_EQ(out.substr(0, line.size()), line);
    EXPECT_EQ(port.writeStep(), 0); // the simulated port sends nothing
}

// What is dropped to keep a buffer bounded is the oldest, and what stays begins
// with a whole line.
TEST(ComPortBoundsTest, OldestLinesAreDroppedSoThatTheNewestWholeLinesStay) {
    const struct {
        const char* text;
        std::size_t keep;
        const char* left;
    } cases[] = {
        {"$A\r\n$B\r\n$C\r\n", 12, "$A\r\n$B\r\n$C\r\n"}, // within the bound: untouched
        {"$A\r\n$B\r\n$C\r\n", 10, "$B\r\n$C\r\n"},       // a line cut through goes whole
        {"$A\r\n$B\r\n$C\r\n", 8, "$B\r\n$C\r\n"},        // a line that begins at the cut stays
        {"$A\r\n$B\r\n$C\r\n", 7, "$C\r\n"},
        {"$A\r\n$B\r\n$C\r\n", 4, "$C\r\n"},
        {"$A\r\n$B\r\n$C\r\n", 3, ""},
        {"$AAAAAAAAAA", 4, "AAAA"},                          // no line end: the newest bytes
        {"$A\r\n$BBBBBBBB", 4, "BBBB"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        const std::size_t dropped = dropOldestLines(text, c.keep);
        EXPECT_EQ(text, c.left) << c.text << " / " << c.keep;
        EXPECT_EQ(dropped, std::string(c.text).size() - text.size()) << c.text;
    }
}

TEST_F(ComPortFramingTest, DestroyedPortTellsItsInstrumentsAndMonitor) {
    RecordingClient other;
    RecordingMonitor otherMonitor;
    ComPort* const doomed = new ComPort(0);
    doomed->attachInstrument(&other);
    doomed->attachInstrument(&other);
    doomed->attachDebugCommPort(&otherMonitor);
    delete doomed;
    EXPECT_EQ(other.closedPorts, (std::vector<ComPort*> {doomed, doomed}));
    EXPECT_EQ(otherMonitor.closedPort, doomed);
}
