#include "ui/browser/BrowserSidebarDevicesWidget.h"
#include "BrowserTestSupport.h"
#include "clip/Clip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "ui/bins/GenericButtonIndexWidget.h"
#include "ui/widgets/TovaPushButton.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

QStringList paths(BrowserSidebarDevicesWidget const& list)
{
    QStringList out;
    for (int row = 0; row < list.count(); ++row)
        out << list.item(row)->data(Qt::UserRole).toString();
    return out;
}

TovaPushButton* ejectButton(BrowserSidebarDevicesWidget const& list, int row)
{
    auto* widget = qobject_cast<GenericButtonIndexWidget*>(list.itemWidget(list.item(row)));
    return widget ? widget->getButton() : nullptr;
}

class BrowserSidebarDevicesWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { browsertest::app(); }

    void writeTable(QStringList const& mountPoints)
    {
        QFile file(m_dir.filePath("mounts"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (QString point : mountPoints)
            file.write(
                QStringLiteral("/dev/sdz1 %1 exfat rw 0 0\n").arg(point.replace(' ', "\\040")).toUtf8());
    }
    QString table() const { return m_dir.filePath("mounts"); }

    QTemporaryDir m_dir;
};

TEST_F(BrowserSidebarDevicesWidgetTest, ListsTheRootAndUserMediaWithEjectButtonsOnTheMedia)
{
    writeTable({"/", "/proc", "/media/u/CARD", "/media/u/.hidden", "/media/u/MobileBackups",
                "/run/media/u/Time Machine Backups", "/run/media/u/Big Disk", "/mnt/other", "/media/u/CARD",
                "/media/u"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    EXPECT_EQ(paths(list), (QStringList{"/", "/media/u/CARD", "/run/media/u/Big Disk"}));
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Big Disk"));
    EXPECT_EQ(ejectButton(list, 0), nullptr);
    EXPECT_FALSE(list.item(0)->data(Qt::UserRole + 1).toBool());
    for (int row : {1, 2}) {
        TovaPushButton* const button = ejectButton(list, row);
        ASSERT_TRUE(button) << row;
        EXPECT_EQ(button->toolTip(), QStringLiteral("Eject"));
        EXPECT_EQ(button->property("index").toInt(), row);
        EXPECT_TRUE(list.item(row)->data(Qt::UserRole + 1).toBool());
    }

    // A volume that comes or goes rebuilds the list.
    writeTable({"/", "/media/u/CARD2"});
    list.onVolumesChanged();
    EXPECT_EQ(paths(list), (QStringList{"/", "/media/u/CARD2"}));

    // Dragging two volumes carries their two local URLs and nothing else.
    std::unique_ptr<QMimeData> data(
        list.model()->mimeData({list.model()->index(0, 0), list.model()->index(1, 0)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile("/"), QUrl::fromLocalFile("/media/u/CARD2")}));
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/uri-list")});

    // Picking one names it; typing letters does not move the selection.
    QSignalSpy picked(&list, &BrowserSidebarDevicesWidget::deviceSelected);
    list.setCurrentRow(1);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), QStringLiteral("/media/u/CARD2"));
    QTest::keyClicks(&list, QStringLiteral("C"));
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(BrowserSidebarDevicesWidgetTest, TheMenuOffersEjectOnMediaOnlyAndNothingOverEmptySpace)
{
    writeTable({"/", "/media/u/CARD"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    list.resize(200, 300);
    list.show();
    QStringList seen;
    int menus = 0;
    auto answer = [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            ++menus;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    seen << action->text();
            menu->close();
        }
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, answer);
    poll.start(10);
    auto rightClick = [&](QPoint const& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
    };
    rightClick(list.visualItemRect(list.item(1)).center());
    EXPECT_EQ(seen, (QStringList{"Open in New Bin", "Open in New Bin (include subfolders)", "Show Folder",
                                 "Eject"}));
    seen.clear();
    rightClick(list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(seen, (QStringList{"Open in New Bin", "Open in New Bin (include subfolders)", "Show Folder"}));
    rightClick(QPoint(5, 250));
    EXPECT_EQ(menus, 2);
}

TEST_F(BrowserSidebarDevicesWidgetTest, AnEjectRefusedByAnExportKeepsTheClipsAndReconnectsTheTree)
{
    QString const card = m_dir.filePath("CARD");
    QString const sibling = m_dir.filePath("CARD2");
    QDir().mkpath(card);
    QDir().mkpath(sibling);
    auto open = [](QString const& folder) {
        QString const path = QString::fromStdString(
            pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), 4));
        return boost::dynamic_pointer_cast<TOVA::K7QClip>(
            boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(path, 0))->getClip());
    };
    boost::shared_ptr<TOVA::K7QClip> const exported = open(card);
    boost::shared_ptr<TOVA::K7QClip> const neighbour = open(sibling);
    ASSERT_TRUE(exported && neighbour && exported->is_loaded() && neighbour->is_loaded());

    writeTable({"/"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    list.createDeviceItem(QStringLiteral("CARD"), card);
    QStringList order;
    QObject::connect(&list, &BrowserSidebarDevicesWidget::disconnectDirBrowserModel,
                     [&] { order << "disconnect"; });
    QObject::connect(&list, &BrowserSidebarDevicesWidget::connectDirBrowserModel,
                     [&] { order << "connect"; });
    QSignalSpy cleared(&list, &BrowserSidebarDevicesWidget::clearBrowserWindowRequested);
    {
        // As an export job holds its clip.
        boost::signals2::scoped_connection const job =
            exported->aboutToClose.connect(TOVA::DenyClipClose("export"));
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Eject Failed"), QStringLiteral("OK"));
        ejectButton(list, 1)->click();
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(script.seen().front().text.contains(
            QStringLiteral("There are currently clips from drive 'CARD' being exported.")));
        EXPECT_TRUE(exported->is_loaded());
        EXPECT_EQ(order, (QStringList{"disconnect", "connect"}));
    }
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_TRUE(neighbour->is_loaded());

    // Released, the system's notice of the card's unmount closes its clips and leaves CARD2's open. (A
    // test never asks the system to unmount: the folder would resolve to the disk holding it.)
    list.onMediaAboutToBeUnmounted(card);
    EXPECT_FALSE(exported->is_loaded());
    EXPECT_TRUE(neighbour->is_loaded());
}

TEST_F(BrowserSidebarDevicesWidgetTest, AnUnmountAnnouncedWhileAnExportRunsIsReported)
{
    QString const card = m_dir.filePath("CARD");
    QDir().mkpath(card);
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), pellix::test::tinySpec(), 4));
    boost::shared_ptr<TOVA::Clip> const clip =
        boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(path, 0))->getClip();
    ASSERT_TRUE(clip);
    boost::signals2::scoped_connection const job = clip->aboutToClose.connect(TOVA::DenyClipClose("export"));
    writeTable({"/"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Eject Failed"), QStringLiteral("OK"));
    list.onMediaAboutToBeUnmounted(card);
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(script.seen().front().text.contains(QStringLiteral("drive '%1' being exported").arg(card)));
    EXPECT_TRUE(clip->is_loaded());
}

} // namespace
