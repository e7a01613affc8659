#include "ui/browser/model/BrowserSidebarIconSetter.h"

#include "core/MediaHelpers.h"

#include <QPixmap>
#include <QtConcurrent>

void BrowserSidebarIconSetter::setIcon(int row, QString const& path, QObject* receiver, char const* slot)
{
    QFuture<QByteArray> const future =
        QtConcurrent::run([path] { return MediaHelpers::getVolumeIcon(path); });
    auto* setter = new BrowserSidebarIconSetter(row, future);
    connect(setter, SIGNAL(iconChanged(QIcon, int)), receiver, slot);
    setter->setObjectName(path);
}

BrowserSidebarIconSetter::BrowserSidebarIconSetter(int row, QFuture<QByteArray> const& future)
    : m_row(row), m_future(future)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &BrowserSidebarIconSetter::onFinished);
    m_watcher.setFuture(m_future);
}

void BrowserSidebarIconSetter::onFinished()
{
    QPixmap pixmap;
    if (pixmap.loadFromData(m_watcher.result()))
        emit iconChanged(QIcon(pixmap), m_row);
    deleteLater();
}
