#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <boost/shared_ptr.hpp>

// Costly clip facts kept per file in "Cache/MetadataCache.db" below the settings folder. One
// connection with prepared statements and an open transaction that the loop's next turn after a write
// commits (and a close or the application's quit). No lock: GUI thread only.
class BrowserMetadataCache
{
public:
    static BrowserMetadataCache& Instance();

    bool open();
    bool close();
    // The stored value as text, or an invalid value when missing or older than `minVersion`.
    QVariant getMetadata(QString const& path, QString const& key, int minVersion);
    bool setMetadata(QString const& path, QString const& key, QVariant const& value, int version);
    // Several keys of one file; false when one of them could not be stored.
    bool setMetadata(QString const& path, QList<QPair<QString, QVariant>> const& values, int version);

    static QString databasePath();

    class Private;

private:
    BrowserMetadataCache();

    boost::shared_ptr<Private> d;
};
