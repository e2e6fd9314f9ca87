/*
 * Passes a text from one process to the running plotter over a local socket, with both ends here.
 * FeedServer gathers a sender's bytes until the zero byte comes, hands the text to the receiver
 * and writes back the verdict; sendFeedText is the blocking counterpart that waits for it. Both
 * name the socket through SocketAddress, so they meet at the same file even when its path is too
 * long for a socket address.
 */
#include "app/FeedChannel.h"

#include "AutoUpdate/UpdateLayout.h"
#include "Exceptions/Logger.h"
#include "Utility/StringUtility.h"
#include "platform/NamedMutex.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/un.h>

namespace {

// The sender's text so far, kept on its socket.
const char kReceivedProperty[] = "zelvoFeedReceived";

constexpr char kAccepted = 'A';
constexpr char kRejected = 'R';
// Bounds each single wait of the sender, not the whole exchange.
constexpr int kSenderWaitMs = 5000;
// The longest reason a refusal carries.
constexpr std::size_t kReasonLimit = 1024;

// The reason is cut to kReasonLimit, so an answer is at most 1025 bytes. disconnectFromServer lets
// bytes still waiting go out before it closes, where abort would drop them.
void answerAndClose(QLocalSocket* sender, char answer, const std::string& reason = {}) {
    QByteArray message(1, answer);
    message.append(reason.data(), static_cast<qsizetype>(std::min(reason.size(), kReasonLimit)));
    sender->write(message);
    sender->flush();
    sender->disconnectFromServer();
}

} // namespace

std::filesystem::path feedSocketPath() {
    return zelvo::platform::NamedMutex::runtimeFolder() / (std::string(MainProgramMutexName) + ".feed");
}

// Ends with either a name or an error, never both. With room for 107 bytes, a path of 107 is used
// as it is and one of 108 goes through its folder.
SocketAddress::SocketAddress(const std::filesystem::path& socketPath) {
    // What sun_path holds with the path's terminating zero.
    constexpr std::size_t Longest = sizeof(sockaddr_un::sun_path) - 1;
    const std::string path = socketPath.string();
    if (path.size() <= Longest) {
        m_name = path;
        return;
    }
    const std::string tooLong = "the socket " + path + " is " + std::to_string(path.size()) +
                                " bytes long, more than the " + std::to_string(Longest) + " a socket address holds";
    const std::filesystem::path folder = socketPath.parent_path();
    // O_PATH is enough, since the descriptor only serves to name the folder and nothing is read
    // from it. A bare file name has no parent, so the current folder stands in.
    m_folder.reset(::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.isOpen()) {
        // Kept at once, because building the message may change errno.
        const int error = errno;
        m_error = tooLong + ", and its folder cannot be opened: " + systemErrorText(error);
        return;
    }
    // With descriptor 12 and a file x.feed this gives /proc/self/fd/12/x.feed. The name holds only
    // in this process and only while m_folder is open.
    const std::string throughFolder =
        "/proc/self/fd/" + std::to_string(m_folder.get()) + "/" + socketPath.filename().string();
    if (throughFolder.size() > Longest) {
        m_error = tooLong + ", and so is its name alone";
        return;
    }
    m_name = throughFolder;
}

FeedServer::FeedServer(Receiver receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)), m_server(new QLocalServer(this)) {
    // Lets only the same user connect; it takes effect when listening starts, so it is set before
    // listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptSenders(); });
}

FeedServer::~FeedServer() {
    // Closed here and not left to the base class, which deletes the child server after m_address
    // is gone: the socket file's name may lead through the folder that m_address holds open.
    if (m_server->isListening()) m_server->close();
}

bool FeedServer::listen(const std::filesystem::path& socketPath, std::string& error) {
    // The old listening ends before m_address is replaced, as its socket name may depend on the
    // old folder descriptor.
    if (m_server->isListening()) m_server->close();
    m_address = std::make_unique<SocketAddress>(socketPath);
    if (m_address->name().empty()) {
        error = "cannot listen: " + m_address->error();
        return false;
    }
    const QString name = QString::fromStdString(m_address->name());
    QLocalServer::removeServer(name);
    if (m_server->listen(name)) return true;
    error = "cannot listen on " + socketPath.string() + ": " + m_server->errorString().toStdString();
    if (m_address->name() != socketPath.string()) error += " (reached as " + m_address->name() + ")";
    return false;
}

bool FeedServer::isListening() const { return m_server->isListening(); }

// Several senders may be waiting by the time the signal is handled, so the queue is emptied.
void FeedServer::acceptSenders() {
    while (QLocalSocket* sender = m_server->nextPendingConnection()) {
        connect(sender, &QLocalSocket::disconnected, sender, &QObject::deleteLater);
        connect(sender, &QLocalSocket::readyRead, this, [this, sender] { readFrom(sender); });
        // A sender that never finishes its text is dropped.
        QPointer<QLocalSocket> guarded(sender);
        // The socket may have been deleted within the 5 seconds; the guarded pointer is null then
        // and nothing is done.
        QTimer::singleShot(SenderTimeoutMs, this, [guarded] {
            if (guarded && guarded->state() == QLocalSocket::ConnectedState) guarded->abort();
        });
        // Bytes that came before readyRead was connected may bring no further signal, so they are
        // read now.
        if (sender->bytesAvailable() > 0) readFrom(sender);
    }
}

void FeedServer::readFrom(QLocalSocket* sender) {
    QByteArray received = sender->property(kReceivedProperty).toByteArray();
    // Reads at most one byte past the limit, the room for the terminating zero: with 60000 bytes
    // gathered, at most 5537 more are taken.
    received += sender->read(static_cast<qint64>(FeedTextLimit + 1) - received.size());
    const qsizetype end = received.indexOf('\0');
    if (end < 0) {
        // 65536 bytes without a zero may still be a full text waiting for its end; 65537 cannot
        // be.
        if (static_cast<std::size_t>(received.size()) > FeedTextLimit) {
            ZELVO_LOG("FeedServer::readFrom", "error, fed text longer than " + std::to_string(FeedTextLimit) +
                                                  " bytes refused");
            sender->setProperty(kReceivedProperty, QByteArray());
            answerAndClose(sender, kRejected, "the text is longer than " + std::to_string(FeedTextLimit) + " bytes");
            return;
        }
        sender->setProperty(kReceivedProperty, received);
        return;
    }
    sender->setProperty(kReceivedProperty, QByteArray());
    // The sender learns whether the text went anywhere: a text that no port takes
    // is refused with the reason, never reported as delivered.
    const std::string text(received.constData(), static_cast<std::size_t>(end));
    const std::string refusal = m_receiver ? m_receiver(text) : std::string("nothing takes fed text");
    if (!refusal.empty()) ZELVO_LOG("FeedServer::readFrom", "error, fed text refused: " + refusal);
    answerAndClose(sender, refusal.empty() ? kAccepted : kRejected, refusal);
}

FeedResult sendFeedText(const std::filesystem::path& socketPath, const std::string& text, std::string& error) {
    if (text.size() > FeedTextLimit) {
        error = "the text is longer than " + std::to_string(FeedTextLimit) + " bytes";
        return FeedResult::Refused;
    }
    // The zero byte marks the end of the text, so one inside would cut it short at the receiver.
    if (text.find('\0') != std::string::npos) {
        error = "the text holds a zero byte";
        return FeedResult::Refused;
    }
    // A plotter cannot listen where no address reaches either.
    const SocketAddress address(socketPath);
    if (address.name().empty()) {
        error = "no Zelvo plotter can be reached: " + address.error();
        return FeedResult::NoInstance;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(address.name()));
    if (!socket.waitForConnected(kSenderWaitMs)) {
        error = "no Zelvo plotter is running (" + socket.errorString().toStdString() + ")";
        return FeedResult::NoInstance;
    }
    QByteArray message(text.data(), static_cast<qsizetype>(text.size()));
    message.append('\0');
    socket.write(message);
    // One wait may write only a part. A failed wait ends just the writing; an answer the plotter
    // has already sent is still looked for below.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kSenderWaitMs)) break;
    if (!socket.waitForReadyRead(kSenderWaitMs)) {
        error = "the plotter did not answer";
        return FeedResult::Refused;
    }
    char answer = 0;
    if (socket.read(&answer, 1) != 1) {
        error = "the plotter did not answer";
        return FeedResult::Refused;
    }
    if (answer == kAccepted) return FeedResult::Delivered;
    // The reason follows the answer, up to the end of the connection.
    QByteArray reason = socket.readAll();
    // The reason may come in pieces; gathering stops when the connection ends, the limit is
    // reached or nothing new comes within one wait.
    while (socket.state() == QLocalSocket::ConnectedState && static_cast<std::size_t>(reason.size()) < kReasonLimit &&
           socket.waitForReadyRead(kSenderWaitMs))
        reason += socket.readAll();
    error = "the plotter refused the text";
    if (!reason.isEmpty())
        error += ": " + std::string(reason.constData(), std::min(static_cast<std::size_t>(reason.size()), kReasonLimit));
    return FeedResult::Refused;
}
