#include "app/FeedChannel.h"

#include "AutoUpdate/UpdateLayout.h"
#include "Exceptions/Logger.h"
#include "platform/NamedMutex.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

// The sender's text so far, kept on its socket.
const char kReceivedProperty[] = "zelvoFeedReceived";

constexpr char kAccepted = 'A';
constexpr char kRejected = 'R';
constexpr int kSenderWaitMs = 5000;
// The longest reason a refusal carries.
constexpr std::size_t kReasonLimit = 1024;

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

FeedServer::FeedServer(Receiver receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptSenders(); });
}

FeedServer::~FeedServer() {
    if (m_server->isListening()) m_server->close();
}

bool FeedServer::listen(const std::filesystem::path& socketPath, std::string& error) {
    const QString name = QString::fromStdString(socketPath.string());
    QLocalServer::removeServer(name);
    if (m_server->listen(name)) return true;
    error = "cannot listen on " + socketPath.string() + ": " + m_server->errorString().toStdString();
    return false;
}

bool FeedServer::isListening() const { return m_server->isListening(); }

void FeedServer::acceptSenders() {
    while (QLocalSocket* sender = m_server->nextPendingConnection()) {
        connect(sender, &QLocalSocket::disconnected, sender, &QObject::deleteLater);
        connect(sender, &QLocalSocket::readyRead, this, [this, sender] { readFrom(sender); });
        // A sender that never finishes its text is dropped.
        QPointer<QLocalSocket> guarded(sender);
        QTimer::singleShot(SenderTimeoutMs, this, [guarded] {
            if (guarded && guarded->state() == QLocalSocket::ConnectedState) guarded->abort();
        });
        if (sender->bytesAvailable() > 0) readFrom(sender);
    }
}

void FeedServer::readFrom(QLocalSocket* sender) {
    QByteArray received = sender->property(kReceivedProperty).toByteArray();
    received += sender->read(static_cast<qint64>(FeedTextLimit + 1) - received.size());
    const qsizetype end = received.indexOf('\0');
    if (end < 0) {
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
    if (text.find('\0') != std::string::npos) {
        error = "the text holds a zero byte";
        return FeedResult::Refused;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath.string()));
    if (!socket.waitForConnected(kSenderWaitMs)) {
        error = "no Zelvo plotter is running (" + socket.errorString().toStdString() + ")";
        return FeedResult::NoInstance;
    }
    QByteArray message(text.data(), static_cast<qsizetype>(text.size()));
    message.append('\0');
    socket.write(message);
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
    while (socket.state() == QLocalSocket::ConnectedState && static_cast<std::size_t>(reason.size()) < kReasonLimit &&
           socket.waitForReadyRead(kSenderWaitMs))
        reason += socket.readAll();
    error = "the plotter refused the text";
    if (!reason.isEmpty())
        error += ": " + std::string(reason.constData(), std::min(static_cast<std::size_t>(reason.size()), kReasonLimit));
    return FeedResult::Refused;
}
