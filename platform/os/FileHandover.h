#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

// Hands a file to a running program of ours: each program listens on a local socket named after it in
// the user's private runtime folder, and the listener posts a QFileOpenEvent to its application object.
// When no program listens, the program is started with the file: first the one next to ours, then the
// one on PATH.
namespace zarn::os {

// The socket path a program of that name listens on, in the user's runtime folder.
QString handoverSocketPath(QString const& programName);

class FileHandoverListener : public QObject
{
    Q_OBJECT
public:
    // Files that arrive are posted to the receiver (usually the application object).
    FileHandoverListener(QString const& programName, QObject* receiver, QObject* parent = nullptr);
    ~FileHandoverListener() override;

    // False when another process of that name already listens, or the socket cannot be made; a socket
    // left behind by a program that ended is replaced.
    bool listen();
    bool isListening() const;
    QString errorString() const;

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    class Private;
    std::unique_ptr<Private> d;
};

enum class HandoverResult
{
    Delivered,   // a running program took the file
    Started,     // the program was started with the file
    Failed,      // nothing listens and no program could be started
};

enum class DeliveryResult
{
    Delivered,    // the running program took the file
    NotListening, // no program of that name listens
    Refused,      // a program listens but did not take the file
};

// Sends the path to the program listening under that name.
DeliveryResult deliverFileToRunningProgram(QString const& programName, QString const& path,
                                           int timeoutMilliseconds = 3000);
// True once the running program has taken the file.
bool sendFileToRunningProgram(QString const& programName, QString const& path, int timeoutMilliseconds = 3000);

// Starts the program with the file: the one next to ours, else the one on PATH.
HandoverResult startProgramWithFile(QString const& programName, QString const& path);

// The hand-over: to the running program, else the program next to ours, else the one on PATH.
HandoverResult openFileWithProgram(QString const& programName, QString const& path);

} // namespace zarn::os
