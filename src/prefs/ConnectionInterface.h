#pragma once

#include <QObject>
#include <QString>

// A source of the update feed.
class ConnectionInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString getFeed() const = 0;
    // Why the last fetch ended without a feed, in a user's words, where the server was reached (a reply too
    // large, a server that stopped sending); empty otherwise.
    QString failureText() const { return m_failureText; }

public slots:
    virtual void fetch() = 0;

signals:
    void downloadComplete();
    // The fetch ended without a feed.
    void errorReadingFeed();

protected:
    void setFailureText(QString const& text) { m_failureText = text; }

private:
    QString m_failureText;
};
