#pragma once

#include "prefs/AppVersion.h"

#include <QList>
#include <QObject>

#include <memory>

class ConnectionInterface;

// Reads the update feed into its items, follows redirect items to the next feed (over http or https, at
// most maxRedirectItems in a row) and picks the latest version.
class RSSReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxRedirectItems = 5;
    // The update-feed namespace, under its conventional prefix.
    static char const* const feedNamespacePrefix;
    static char const* const feedNamespaceUri;

    // Takes ownership of the connection.
    RSSReader(ConnectionInterface* connection, QObject* parent = nullptr);
    ~RSSReader() override;

    void fetch();
    AppVersion getLatestVersion() const;
    QList<AppVersion> rssFeed() const;
    bool needsRedirect() const;
    // The last fetch was answered, but with no feed item at all (errorReadingFeed() was emitted).
    bool replyHeldNoFeed() const;
    // Why the current connection's last fetch failed, where its server was reached; empty otherwise.
    QString fetchFailure() const;

signals:
    void rssReady();
    // The current connection failed, a redirect item was refused, or the reply held no feed item.
    void errorReadingFeed();

private slots:
    void onRssDownloaded();

private:
    void useConnection(ConnectionInterface* connection);
    void parseXml();

    struct PrivateImpl;
    std::unique_ptr<PrivateImpl> d;
};
