#include "ui/browser/model/BrowserSidebarIconSetter.h"

#include "core/MediaHelpers.h"
#include "core/PooledWork.h"
#include "ui/widgets/NoMemoryNotice.h"

#include <QPixmap>
#include <QtConcurrent>

#include <new>

void BrowserSidebarIconSetter::setIcon(int row, QString const& path, QObject* receiver, char const* slot)
{
    // Only the mount lookup, which may wait on a slow volume, runs on the pool: the icon theme is drawn on
    // this thread.
    QFuture<bool> const future =
        QtConcurrent::run(PooledWork::forFuture([path] { return MediaHelpers::isEjectable(path); }));
    auto* setter = new BrowserSidebarIconSetter(row, future);
    connect(setter, SIGNAL(iconChanged(QIcon, int)), receiver, slot);
    setter->setObjectName(path);
}

BrowserSidebarIconSetter::BrowserSidebarIconSetter(int row, QFuture<bool> const& future)
    : m_row(row), m_future(future)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &BrowserSidebarIconSetter::onFinished);
    m_watcher.setFuture(m_future);
}

void BrowserSidebarIconSetter::onFinished()
{
    deleteLater();
    try {
        QPixmap pixmap;
        if (pixmap.loadFromData(MediaHelpers::volumeIconData(m_watcher.result())))
            emit iconChanged(QIcon(pixmap), m_row);
    } catch (std::bad_alloc const&) {
        // The row keeps the icon it shows; the next refresh of the list asks again.
        tellNoMemory(QStringLiteral("show the icon of %1").arg(objectName()));
    }
}
