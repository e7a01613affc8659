#pragma once

#include "prefs/ConnectionInterface.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

// Fetches one feed address with an HTTP GET. The feed is announced once, when the whole reply has arrived;
// redirects are followed over http and https only, never from https down to http, and at most
// maxRedirects times per fetch. A reply larger than the feed limit, or one that stops for the stall time,
// ends the fetch with errorReadingFeed() and says why in failureText().
class RSSNetworkConnection : public ConnectionInterface
{
    Q_OBJECT

public:
    static constexpr int maxRedirects = 5;
    // A feed lists a few releases: far below this.
    static constexpr qint64 defaultMaxFeedSize = qint64(4) << 20;
    static constexpr int defaultStallMilliseconds = 30000;

    RSSNetworkConnection(QUrl const& feedUrl, QObject* parent = nullptr);
    ~RSSNetworkConnection() override;

    QString getFeed() const override;
    QUrl feedUrl() const { return m_feedUrl; }
    void setMaxFeedSize(qint64 bytes) { m_maxFeedSize = bytes; }
    void setStallMilliseconds(int milliseconds);

public slots:
    void fetch() override;

private slots:
    void readyRead();
    void metaDataChanged();
    void error(QNetworkReply::NetworkError code);
    void finished();

private:
    void request();
    void dropReply();
    void fail(int code);
    // Ends the fetch of a server that answered, for the reason given.
    void failAnswered(QString const& why);
    void failTooLarge();

    bool m_errorReported = false;
    QUrl m_feedUrl;
    QByteArray m_feed;
    QByteArray m_received;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    int m_redirects = 0;
    bool m_failed = false;
    qint64 m_maxFeedSize = defaultMaxFeedSize;
    QTimer* m_stallTimer;
};

// Disconnects the reply from the receiver, aborts it and schedules it for deletion; the pointer is cleared.
void dropNetworkReply(QNetworkReply*& reply, QObject* receiver);

// Whether a redirect from one address to the next may be followed: http or https only, and no step down
// from https.
bool isAcceptableFeedRedirect(QUrl const& from, QUrl const& to);
