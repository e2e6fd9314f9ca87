#pragma once
// Text handed to the running plotter from another process (`ZelvoC --feed TEXT`):
// the plotter listens on a local socket in the user's runtime folder, named after
// its single-instance mutex; a sender writes the text and a terminating zero
// byte and waits for the answer: one byte, "A" (taken) or "R" (refused) followed
// by the reason in words, then the end of the connection. Texts are at most
// FeedTextLimit bytes.
// The listening side never blocks: it collects what arrives as it arrives and
// drops a sender that takes too long or sends too much.
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

inline constexpr std::size_t FeedTextLimit = 64 * 1024;

// <runtime folder>/<single-instance mutex name>.feed
std::filesystem::path feedSocketPath();

class FeedServer : public QObject {
public:
    // Why the text was not taken; empty when it was.
    using Receiver = std::function<std::string(const std::string& text)>;

    // receiver: called with each complete text, on the GUI thread; its answer
    // goes back to the sender.
    explicit FeedServer(Receiver receiver, QObject* parent = nullptr);
    ~FeedServer() override;

    // Listens on the path, replacing a socket file that an ended instance left
    // (call only while holding the single-instance mutex). False with the
    // reason in error when it cannot listen.
    bool listen(const std::filesystem::path& socketPath, std::string& error);
    bool isListening() const;

    // How long a sender may take to send its text.
    static constexpr int SenderTimeoutMs = 5000;

private:
    void acceptSenders();
    void readFrom(QLocalSocket* sender);

    Receiver m_receiver;
    QLocalServer* m_server;
};

// The outcome of one feed from the sending side.
enum class FeedResult {
    Delivered,     // the plotter took the text
    NoInstance,    // nothing listens: no plotter runs
    Refused,       // the text is too long, or the plotter did not take it (error: why)
};

// Sends the text to the plotter listening on the path and waits (bounded) for
// its answer. error: why it was not delivered.
FeedResult sendFeedText(const std::filesystem::path& socketPath, const std::string& text, std::string& error);
