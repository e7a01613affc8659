#pragma once

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QIcon>
#include <QObject>

// Fetches a volume's system icon on a pool thread and hands it, with the row it was asked for, to a
// widget slot taking (QIcon, int). Deletes itself once the fetch has ended; a receiver that went first
// takes its connection with it.
class BrowserSidebarIconSetter : public QObject
{
    Q_OBJECT
public:
    static void setIcon(int row, QString const& path, QObject* receiver, char const* slot);

    BrowserSidebarIconSetter(int row, QFuture<QByteArray> const& future);

signals:
    void iconChanged(QIcon const& icon, int row);

private slots:
    void onFinished();

private:
    int m_row;
    QFuture<QByteArray> m_future;
    QFutureWatcher<QByteArray> m_watcher;
};
