#include "screens/instance_handoff.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#include "store/handoff_request.h"
#include "store/program_paths.h"

namespace orvekan {
namespace {

constexpr int kConnectWaitMs = 2000;
// The running program answers from its event loop, which a long encryption holds up; past
// this the person is told that Orvekan is busy rather than left waiting without a word.
constexpr int kAnswerWaitMs = 5000;

QString SocketPath(const std::string& programDir) {
    return QString::fromStdString(programDir + std::string(kHandoffSocketName));
}

}  // namespace

HandoffServer::HandoffServer(Target target, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), target_(std::move(target)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandoffServer::Accept);
}

HandoffServer::~HandoffServer() = default;

bool HandoffServer::Listen(const std::string& programDir, std::string* error) {
    const QString path = SocketPath(programDir);
    QLocalServer::removeServer(path);
    if (server_->listen(path)) return true;
    if (error) *error = path.toStdString() + ": " + server_->errorString().toStdString();
    return false;
}

void HandoffServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<std::string>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            const QByteArray chunk = socket->readAll();
            received->append(chunk.constData(), static_cast<size_t>(chunk.size()));
            std::string path;
            switch (ParseHandoffRequest(*received, path)) {
                case HandoffParse::Incomplete:
                    return;
                case HandoffParse::Complete:
                    Answer(socket, path);
                    return;
                case HandoffParse::Invalid:
                    socket->write(QByteArray(1, kHandoffRefused));
                    socket->disconnectFromServer();
                    return;
            }
        });
    }
}

void HandoffServer::Answer(QLocalSocket* socket, const std::string& path) {
    const bool taken = target_.canTake();
    socket->write(QByteArray(1, taken ? kHandoffTaken : kHandoffRefused));
    // The file opens only when the answer reached the start that asked: one that gave up
    // waiting has already told its person that nothing opens.
    const bool delivered = socket->flush() && socket->bytesToWrite() == 0;
    socket->disconnectFromServer();
    if (!taken || !delivered) return;
    // A screen may ask questions of its own; it opens from the event loop, not inside the
    // socket's signal.
    QMetaObject::invokeMethod(
        this, [this, path] { target_.take(path); }, Qt::QueuedConnection);
}

bool HandOverToRunningInstance(const std::string& programDir, const std::string& path) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(programDir));
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    const std::string request = EncodeHandoffRequest(path);
    socket.write(request.data(), static_cast<qint64>(request.size()));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kConnectWaitMs)) return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAnswerWaitMs)) return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kHandoffTaken;
}

}  // namespace orvekan
