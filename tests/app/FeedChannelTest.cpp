// Text fed from another process: the listening side takes whole texts without
// ever waiting on a sender; the sending side learns whether it was delivered.
#include "app/FeedChannel.h"

#include "platform/dialogs/DialogTesting.h"
#include "support/TestEnv.h"

#include <QLocalSocket>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace zelvo::platform;

namespace {

std::filesystem::path socketPath() { return zelvo::test::freshDir("run") / "feed"; }

// Runs the blocking sender on another thread while the GUI thread serves.
template <class Send>
auto whileServing(Send send) {
    auto result = std::async(std::launch::async, send);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) processEventsFor(10);
    return result.get();
}

} // namespace

TEST(FeedChannelTest, ATextIsDeliveredWholeAndTheSenderLearnsIt) {
    std::vector<std::string> received;
    FeedServer server([&](const std::string& text) {
        received.push_back(text);
        return std::string();
    });
    const auto path = socketPath();
    std::string error;
    ASSERT_TRUE(server.listen(path, error)) << error;

    const std::string longest(FeedTextLimit, 'x');
    const std::string sentences = "$GPGGA,120000,5600.000,N,00800.000,E,1,08,0.9,10.0,M,,M,,*44\r\n";
    for (const std::string& text : {sentences, longest}) {
        const FeedResult result = whileServing([&] { return sendFeedText(path, text, error); });
        EXPECT_EQ(result, FeedResult::Delivered) << error;
    }
    processEventsUntilIdle();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], sentences);
    EXPECT_EQ(received[1], longest);
}

TEST(FeedChannelTest, WithoutAListeningPlotterNothingIsDelivered) {
    std::string error;
    EXPECT_EQ(sendFeedText(socketPath(), "$GPGGA", error), FeedResult::NoInstance);
    EXPECT_FALSE(error.empty());
}

TEST(FeedChannelTest, TooLongTextsAreRefusedOnBothSides) {
    std::vector<std::string> received;
    FeedServer server([&](const std::string& text) {
        received.push_back(text);
        return std::string();
    });
    const auto path = socketPath();
    std::string error;
    ASSERT_TRUE(server.listen(path, error)) << error;

    EXPECT_EQ(sendFeedText(path, std::string(FeedTextLimit + 1, 'x'), error), FeedResult::Refused);
    EXPECT_FALSE(error.empty());

    // A sender that does not keep to the limit is cut off.
    const char answer = whileServing([&] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path.string()));
        if (!socket.waitForConnected(5000)) return 'C';
        socket.write(QByteArray(static_cast<qsizetype>(FeedTextLimit) + 100, 'y'));
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        if (!socket.waitForReadyRead(5000)) return 'T';
        char byte = 0;
        socket.read(&byte, 1);
        return byte;
    });
    EXPECT_EQ(answer, 'R');
    processEventsUntilIdle();
    EXPECT_TRUE(received.empty());
}

TEST(FeedChannelTest, ASenderThatStopsHalfWayHoldsNobodyUp) {
    std::vector<std::string> received;
    FeedServer server([&](const std::string& text) {
        received.push_back(text);
        return std::string();
    });
    const auto path = socketPath();
    std::string error;
    ASSERT_TRUE(server.listen(path, error)) << error;

    QLocalSocket silent;
    silent.connectToServer(QString::fromStdString(path.string()));
    ASSERT_TRUE(silent.waitForConnected(5000));
    silent.write("$GPGGA,half");
    silent.flush();
    processEventsUntilIdle();

    const FeedResult result = whileServing([&] { return sendFeedText(path, "whole", error); });
    EXPECT_EQ(result, FeedResult::Delivered) << error;
    processEventsUntilIdle();
    EXPECT_EQ(received, std::vector<std::string>{"whole"});
}

// The plotter's answer says whether the text went anywhere: one that nothing
// takes is refused with the receiver's reason, which the sender reports.
TEST(FeedChannelTest, ATextThatNothingTakesIsRefusedWithTheReason) {
    std::vector<std::string> received;
    FeedServer server([&](const std::string& text) {
        received.push_back(text);
        return std::string("no simulated port (X) is open");
    });
    const auto path = socketPath();
    std::string error;
    ASSERT_TRUE(server.listen(path, error)) << error;

    const FeedResult result = whileServing([&] { return sendFeedText(path, "$GPGGA,1", error); });
    EXPECT_EQ(result, FeedResult::Refused);
    EXPECT_EQ(error, "the plotter refused the text: no simulated port (X) is open");
    EXPECT_EQ(received, std::vector<std::string>{"$GPGGA,1"});
}

// A runtime folder deep in the tree makes the socket's path longer than a
// socket address holds: the plotter still listens there, a sender finds it, and
// the socket goes with the plotter. Where no address reaches the socket, the
// sender says what stops it.
TEST(FeedChannelTest, ASocketInAFolderTooDeepForASocketAddressIsReachedThroughItsFolder) {
    const std::filesystem::path deep = zelvo::test::freshDir("run") / std::string(100, 'r');
    std::filesystem::create_directories(deep);
    const std::filesystem::path path = deep / "CZelvoCApp.feed";
    ASSERT_GT(path.string().size(), 107u);
    std::vector<std::string> received;
    {
        FeedServer server([&](const std::string& text) {
            received.push_back(text);
            return std::string();
        });
        std::string error;
        ASSERT_TRUE(server.listen(path, error)) << error;
        EXPECT_TRUE(std::filesystem::is_socket(path));
        const FeedResult result = whileServing([&] { return sendFeedText(path, "$GPGGA,1", error); });
        EXPECT_EQ(result, FeedResult::Delivered) << error;
        processEventsUntilIdle();
        EXPECT_EQ(received, std::vector<std::string>{"$GPGGA,1"});
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the socket stays after the plotter";

    const std::filesystem::path nowhere = deep / "gone" / "CZelvoCApp.feed";
    std::string error;
    EXPECT_EQ(sendFeedText(nowhere, "$GPGGA,1", error), FeedResult::NoInstance);
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    EXPECT_NE(error.find("more than the 107 a socket address holds"), std::string::npos) << error;
}
