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

public slots:
    virtual void fetch() = 0;

signals:
    void downloadComplete();
    // The fetch ended without a feed.
    void errorReadingFeed();
};
