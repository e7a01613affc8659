#pragma once

#include <QString>

// A new folder only this user may enter (0700), made with mkdtemp below a parent, and removed with all it
// holds when the object goes unless it was kept.
class PrivateFolder
{
public:
    PrivateFolder(QString const& parent, QString const& prefix);
    ~PrivateFolder();
    PrivateFolder(PrivateFolder const&) = delete;
    PrivateFolder& operator=(PrivateFolder const&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString file(QString const& name) const { return m_path + QLatin1Char('/') + name; }
    // The folder stays on disk.
    void keep() { m_keep = true; }

private:
    QString m_path;
    bool m_keep = false;
};

// One plain file or folder name: not empty, not "." or "..", without "/" or a NUL.
bool isPlainName(QString const& name);
