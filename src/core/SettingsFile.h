#pragma once

#include <QSettings>

// An INI settings file read and written through the store, after RegularFile's check: a path that is, or
// leads to, a folder, a FIFO, a device or a socket is never opened (a FIFO would hold the open, and the
// store's save would put a regular file in a device's place). Such a store starts empty, keeps what it is
// given for the session and saves nothing; refusal() says why. Short-lived, on the thread that made it.
class SettingsFile : public QSettings
{
public:
    explicit SettingsFile(QString const& path, QObject* parent = nullptr);
    ~SettingsFile() override;

    // The file asked for (fileName() is where the store really looks).
    QString path() const { return m_path; }
    // Empty when the file is used; else "PATH is a named pipe (FIFO), not a regular file" and the like.
    QString refusal() const { return m_refusal; }

private:
    SettingsFile(QString const& path, QString const& refusal, QObject* parent);

    QString m_path;
    QString m_refusal;
};
