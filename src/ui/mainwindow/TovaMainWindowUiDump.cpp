// The PELLIX_UI_DUMP hook: with the variable naming a file, the shown window keeps that file up to date
// with its menu tree, the open menu, the box shown, the state of the side docks and its visible widgets,
// as JSON, so a run driven from outside (xdotool on a private display) can check what the user sees.
#include "ui/mainwindow/TovaMainWindow.h"

#include "core/AtomicSaveFile.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/widgets/DockPanel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

namespace {

constexpr int DumpIntervalMs = 200;

QJsonArray visibleWidgets(QWidget const* parent)
{
    QJsonArray widgets;
    for (QWidget const* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow())
            continue;
        QJsonObject item;
        item.insert(QStringLiteral("class"), QString::fromLatin1(child->metaObject()->className()));
        if (!child->objectName().isEmpty())
            item.insert(QStringLiteral("name"), child->objectName());
        QJsonArray const children = visibleWidgets(child);
        if (!children.isEmpty())
            item.insert(QStringLiteral("children"), children);
        widgets.append(item);
    }
    return widgets;
}

} // namespace

void TovaMainWindow::startUiDump()
{
    QString const path = qEnvironmentVariable("PELLIX_UI_DUMP");
    if (path.isEmpty() || m_uiDumpTimer != nullptr)
        return;
    m_uiDumpTimer = new QTimer(this);
    m_uiDumpTimer->setInterval(DumpIntervalMs);
    connect(m_uiDumpTimer, &QTimer::timeout, this, [this, path] {
        QJsonObject dump;
        dump.insert(QStringLiteral("title"), windowTitle());
        dump.insert(QStringLiteral("mode"), int(modeSettings));
        if (plxMenuBar != nullptr)
            dump.insert(QStringLiteral("menus"), plxMenuBar->dumpMenuTree());
        auto const* popup = qobject_cast<QMenu const*>(QApplication::activePopupWidget());
        dump.insert(QStringLiteral("open_menu"), popup ? popup->title() : QString());
        QWidget const* const modal = QApplication::activeModalWidget();
        dump.insert(QStringLiteral("modal"), modal ? modal->windowTitle() : QString());
        QJsonObject docks;
        docks.insert(QStringLiteral("top"), topDock()->isCollapsed());
        docks.insert(QStringLiteral("left"), leftDock()->isCollapsed());
        docks.insert(QStringLiteral("right"), rightDock()->isCollapsed());
        docks.insert(QStringLiteral("bottom"), bottomDock()->isCollapsed());
        dump.insert(QStringLiteral("collapsed"), docks);
        dump.insert(QStringLiteral("widgets"), visibleWidgets(this));
        QByteArray const text = QJsonDocument(dump).toJson();
        if (text == m_uiDumpText)
            return;
        AtomicSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
            m_uiDumpText = text;
    });
    m_uiDumpTimer->start();
}
