#pragma once

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QIcon>
#include <QObject>

// Finds whether a volume is removable on a pool thread, then draws its system icon on this thread and hands
// it, with the row it was asked for, to a widget slot taking (QIcon, int). Deletes itself once the fetch has ended; a receiver that went first
// takes its connection with it.
class BrowserSidebarIconSetter : public QObject
{
    Q_OBJECT
public:
    static void setIcon(int row, QString const& path, QObject* receiver, char const* slot);

    BrowserSidebarIconSetter(int row, QFuture<bool> const& future);

signals:
    void iconChanged(QIcon const& icon, int row);

private slots:
    void onFinished();

private:
    int m_row;
    QFuture<bool> m_future;
    QFutureWatcher<bool> m_watcher;
};
