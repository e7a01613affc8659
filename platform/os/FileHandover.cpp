/*
 * Hands a file path to a program that is already running, or starts the program with it. Both
 * sides derive the same local socket path from the program name; the sender writes one message,
 * and the listener checks it, answers and posts a QFileOpenEvent to its receiver.
 * openFileWithProgram starts a process only when nobody listens, and reports a refusal as such.
 * The listener works from signals and so needs a running event loop, while the delivering
 * functions block with timeouts.
 */
#include "platform/os/FileHandover.h"

#include "platform/os/ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

namespace zarn::os {

namespace {

// A path is sent as a 4-byte big-endian length and its UTF-8 bytes; the listener answers one byte.
constexpr int kHeaderBytes = 4;
// The listener tests the announced length against this before it waits for the path, and the
// sender tests it before writing, so both ends have to agree on it.
constexpr quint32 kMaxPathBytes = 64 * 1024;
constexpr char kAccepted = 'A';
constexpr char kRejected = 'R';
// A peer that connects and sends nothing is dropped after this.
constexpr int kIdleMilliseconds = 5000;
constexpr int kProbeMilliseconds = 500;

// The length counts UTF-8 bytes, not characters: "/a" becomes 00 00 00 02 2F 61.
QByteArray encodePath(QString const& path)
{
    QByteArray const bytes = path.toUtf8();
    QByteArray message(kHeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(bytes.size()), message.data());
    return message + bytes;
}

// A null character inside the path would cut it short in any C-style file call.
bool acceptablePath(QString const& path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}

} // namespace

QString handoverSocketPath(QString const& programName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(programName + QStringLiteral(".handover"));
}

class FileHandoverListener::Private
{
public:
    QString programName;
    // Not owned, and a plain pointer, so it has to outlive the listener. When null, every path is
    // rejected.
    QObject* receiver = nullptr;
    QLocalServer server;
    QString error;
};

FileHandoverListener::FileHandoverListener(QString const& programName, QObject* receiver, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->programName = programName;
    d->receiver = receiver;
    connect(&d->server, &QLocalServer::newConnection, this, &FileHandoverListener::onNewConnection);
}

FileHandoverListener::~FileHandoverListener()
{
    d->server.close();
}

bool FileHandoverListener::listen()
{
    if (d->server.isListening())
        return true;
    QString const path = handoverSocketPath(d->programName);
    {
        // The probe has to come before removeServer, which would otherwise delete the socket file
        // of a running listener and leave it unreachable.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(kProbeMilliseconds)) {
            d->error = QStringLiteral("%1 already listens on %2").arg(d->programName, path);
            return false;
        }
    }
    // Nobody answers: the socket file, if any, was left by a program that ended.
    QLocalServer::removeServer(path);
    // Has to precede listen, which creates the socket with these access rights, here for the same
    // user only.
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(path)) {
        d->error = d->server.errorString();
        return false;
    }
    d->error.clear();
    return true;
}

bool FileHandoverListener::isListening() const
{
    return d->server.isListening();
}

QString FileHandoverListener::errorString() const
{
    return d->error;
}

void FileHandoverListener::onNewConnection()
{
    while (QLocalSocket* socket = d->server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The socket is the timer's context object, so the timer lapses when the socket is deleted
        // earlier.
        QTimer::singleShot(kIdleMilliseconds, socket, [socket] { socket->abort(); socket->deleteLater(); });
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are handled at once.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void FileHandoverListener::onReadyRead(QLocalSocket* socket)
{
    // The signal can fire again after the answer; the mark keeps one connection from delivering
    // more than one file.
    if (socket->property("handoverDone").toBool())
        return;
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    // Peeking leaves the header in the buffer, so an incomplete message can be examined afresh on
    // the next signal. With a length of 10, nothing is consumed until 14 bytes are there.
    QByteArray const header = socket->peek(kHeaderBytes);
    quint32 const length = qFromBigEndian<quint32>(header.constData());
    // Whether the answer reached the sender: one that gave up waiting has closed its end.
    auto reply = [socket](char answer) {
        socket->setProperty("handoverDone", true);
        bool const sent = socket->write(&answer, 1) == 1 && socket->flush() &&
                          socket->state() == QLocalSocket::ConnectedState;
        socket->disconnectFromServer();
        return sent;
    };
    if (length == 0 || length > kMaxPathBytes) {
        reply(kRejected);
        return;
    }
    if (socket->bytesAvailable() < qint64(kHeaderBytes + length))
        return;
    socket->read(kHeaderBytes);
    QByteArray const bytes = socket->read(length);
    QString const path = QString::fromUtf8(bytes.constData(), bytes.size());
    if (!acceptablePath(path) || !d->receiver) {
        reply(kRejected);
        return;
    }
    // A sender that already gave up told its user the file was not taken: it is not opened behind its back.
    if (reply(kAccepted))
        QCoreApplication::postEvent(d->receiver, new QFileOpenEvent(path));
}

// The timeout applies to each wait separately, so connecting, writing and waiting for the answer
// can together take longer than the value given.
DeliveryResult deliverFileToRunningProgram(QString const& programName, QString const& path,
                                           int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(handoverSocketPath(programName));
    if (!socket.waitForConnected(timeoutMilliseconds))
        return DeliveryResult::NotListening;
    // From here on the program runs: whatever goes wrong, it did not take the file.
    if (!acceptablePath(path) || path.toUtf8().size() > int(kMaxPathBytes))
        return DeliveryResult::Refused;
    socket.write(encodePath(path));
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return DeliveryResult::Refused;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMilliseconds))
            return DeliveryResult::Refused;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAccepted ? DeliveryResult::Delivered
                                                          : DeliveryResult::Refused;
}

bool sendFileToRunningProgram(QString const& programName, QString const& path, int timeoutMilliseconds)
{
    return deliverFileToRunningProgram(programName, path, timeoutMilliseconds) == DeliveryResult::Delivered;
}

HandoverResult startProgramWithFile(QString const& programName, QString const& path)
{
    // A program in this executable's own folder wins over one found through PATH, which is tried
    // only when the first launch fails.
    QString const besideUs = QDir(QCoreApplication::applicationDirPath()).filePath(programName);
    if (launchDetached(besideUs, {path}) == LaunchOk)
        return HandoverResult::Started;
    QString const onPath = QStandardPaths::findExecutable(programName);
    if (!onPath.isEmpty() && launchDetached(onPath, {path}) == LaunchOk)
        return HandoverResult::Started;
    return HandoverResult::Failed;
}

HandoverResult openFileWithProgram(QString const& programName, QString const& path)
{
    switch (deliverFileToRunningProgram(programName, path)) {
    case DeliveryResult::Delivered:
        return HandoverResult::Delivered;
    case DeliveryResult::Refused:
        return HandoverResult::Refused;
    case DeliveryResult::NotListening:
        break;
    }
    return startProgramWithFile(programName, path);
}

} // namespace zarn::os
