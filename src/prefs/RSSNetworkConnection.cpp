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
    : ConnectionInterface(parent), m_feedUrl(feedUrl), m_manager(new QNetworkAccessManager)
{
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
    dropNetworkReply(m_reply, this);
}

void RSSNetworkConnection::readyRead()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 300))
        return;
    m_received += reply->readAll();
}

void RSSNetworkConnection::metaDataChanged()
{
    if (!m_reply)
        return;
    QVariant const target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!target.isValid())
        return;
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
    m_received += reply->readAll();
    dropReply();
    m_feed = m_received;
    m_received.clear();
    emit downloadComplete();
}
