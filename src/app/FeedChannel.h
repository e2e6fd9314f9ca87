#pragma once
// Text handed to the running plotter from another process (`ZelvoC --feed TEXT`):
// the plotter listens on a local socket in the user's runtime folder, named after
// its single-instance mutex; a sender writes the text and a terminating zero
// byte and waits for the answer: one byte, "A" (taken) or "R" (refused) followed
// by the reason in words, then the end of the connection. Texts are at most
// FeedTextLimit bytes.
// The listening side never blocks: it collects what arrives as it arrives and
// drops a sender that takes too long or sends too much.
#include "Utility/BoundedFileReading.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

inline constexpr std::size_t FeedTextLimit = 64 * 1024;

// <runtime folder>/<single-instance mutex name>.feed
std::filesystem::path feedSocketPath();

// A socket's path as a socket address can hold it (at most 107 bytes): the
// path itself when it fits, else the same file reached through a descriptor of
// its folder (/proc/self/fd/N/<name>), held open while the object lives: a
// runtime folder deep in the tree still has its socket where every sender
// looks for it. Empty, with the reason, when neither can be had.
class SocketAddress {
public:
    explicit SocketAddress(const std::filesystem::path& socketPath);

    // The name to listen on or connect to; empty when there is none.
    const std::string& name() const { return m_name; }
    const std::string& error() const { return m_error; }

private:
    FileDescriptor m_folder;
    std::string m_name;
    std::string m_error;
};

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
    // Outlives the listening: the socket file is removed through it.
    std::unique_ptr<SocketAddress> m_address;
    QLocalServer* m_server;
};

// The outcome of one feed from the sending side.
enum class FeedResult {
    Delivered,     // the plotter took the text
    NoInstance,    // nothing listens: no plotter runs
    Refused,       // the text is too long, or the plotter did not take it (error: why)
};

// Sends the text to the plotter listening on the path and waits (bounded) for
// its answer. error: why it was not delivered (for a path no socket address
// holds, what stops it).
FeedResult sendFeedText(const std::filesystem::path& socketPath, const std::string& text, std::string& error);
