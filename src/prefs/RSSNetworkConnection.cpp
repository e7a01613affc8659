#include "prefs/RSSNetworkConnection.h"

#include "core/Logger.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

bool isAcceptableFeedRedirect(QUrl const& from, QUrl const& to)
{
    QString const scheme = to.scheme().toLower();
    if (!to.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return !(from.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"));
}

RSSNetworkConnection::RSSNetworkConnection(QUrl const& feedUrl, QObject* parent)
    : ConnectionInterface(parent), m_feedUrl(feedUrl), m_manager(new QNetworkAccessManager),
      m_stallTimer(new QTimer(this))
{
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setInterval(defaultStallMilliseconds);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        failAnswered(
            tr("The update server stopped sending its answer: nothing came for %1 seconds, so the check "
               "was ended. Please try again later.")
                .arg(m_stallTimer->interval() / 1000));
    });
}

void RSSNetworkConnection::setStallMilliseconds(int milliseconds)
{
    m_stallTimer->setInterval(milliseconds);
}

RSSNetworkConnection::~RSSNetworkConnection()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
    }
    m_manager->deleteLater();
}

QString RSSNetworkConnection::getFeed() const
{
    return QString::fromUtf8(m_feed);
}

void RSSNetworkConnection::fetch()
{
    m_redirects = 0;
    setFailureText(QString());
    request();
}

void RSSNetworkConnection::request()
{
    if (!m_feedUrl.isValid())
        return;
    m_feed.clear();
    m_received.clear();
    m_failed = false;
    dropReply();
    QNetworkRequest request(m_feedUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &RSSNetworkConnection::readyRead);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &RSSNetworkConnection::metaDataChanged);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &RSSNetworkConnection::error);
    connect(m_reply, &QNetworkReply::finished, this, &RSSNetworkConnection::finished);
    m_stallTimer->start();
}

void dropNetworkReply(QNetworkReply*& reply, QObject* receiver)
{
    if (!reply)
        return;
    reply->disconnect(receiver);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

void RSSNetworkConnection::dropReply()
{
    m_stallTimer->stop();
    dropNetworkReply(m_reply, this);
}

void RSSNetworkConnection::readyRead()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_stallTimer->start();
    int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of a refusal is never the feed; it is let go rather than held.
    if (status != 0 && (status < 200 || status > 300)) {
        reply->readAll();
        return;
    }
    if (m_received.size() + reply->bytesAvailable() > m_maxFeedSize) {
        failTooLarge();
        return;
    }
    m_received += reply->readAll();
}

void RSSNetworkConnection::failTooLarge()
{
    failAnswered(
        tr("The update server's answer is larger than %1 MB, more than any update feed, so it was not "
           "read. Please tell whoever set up the update server.")
            .arg(QString::number(double(m_maxFeedSize) / (1024.0 * 1024.0), 'f', 1)));
}

void RSSNetworkConnection::failAnswered(QString const& why)
{
    Logger::Instance().log(2, "Update feed from %s not read: %s",
                           m_feedUrl.toString().toLocal8Bit().constData(), why.toUtf8().constData());
    setFailureText(why);
    m_failed = true;
    dropReply();
    emit errorReadingFeed();
}

void RSSNetworkConnection::metaDataChanged()
{
    if (!m_reply)
        return;
    m_stallTimer->start();
    QVariant const target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!target.isValid()) {
        // A body announced too large is refused before a byte of it is held.
        QVariant const length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        int const status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status <= 300 && length.isValid() && length.toLongLong() > m_maxFeedSize)
            failTooLarge();
        return;
    }
    QUrl const next = m_feedUrl.resolved(target.toUrl());
    if (!isAcceptableFeedRedirect(m_feedUrl, next) || m_redirects >= maxRedirects) {
        Logger::Instance().log(2, "Update feed redirect to %s refused", next.toString().toLocal8Bit().constData());
        fail(QNetworkReply::ProtocolUnknownError);
        return;
    }
    ++m_redirects;
    m_feedUrl = next;
    request();
}

void RSSNetworkConnection::error(QNetworkReply::NetworkError code)
{
    fail(int(code));
}

void RSSNetworkConnection::fail(int code)
{
    if (!m_errorReported)
        Logger::Instance().log(2, "Unable to contact update server. No internet connection available? (%d)", code);
    m_errorReported = true;
    m_failed = true;
    dropReply();
    emit errorReadingFeed();
}

void RSSNetworkConnection::finished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || m_failed)
        return;
    int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 300)))
        return;
    if (m_received.size() + reply->bytesAvailable() > m_maxFeedSize) {
        failTooLarge();
        return;
    }
    m_received += reply->readAll();
    dropReply();
    m_feed = m_received;
    m_received.clear();
    emit downloadComplete();
}
