#include "ui/browser/BrowserSidebarCamerasWidget.h"
#include "BrowserTestSupport.h"
#include "camera/stream/Camera.h"
#include "core/CapturedLog.h"
#include "support/ModalScript.h"

#include <QMessageBox>
#include "tools/camera-sim/CameraSimulator.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/TetherTestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {

using K7QStreamServer::CamInfo;

// No query leaves: discovery runs its passes and ends empty, whatever cameras other programs simulate.
bool noInterfaces(std::vector<K7QStreamServer::CameraBrowser::Interface>&)
{
    return true;
}

QStringList texts(BrowserSidebarCamerasWidget const& list)
{
    QStringList out;
    for (int row = 0; row < list.count(); ++row)
        out << list.item(row)->text();
    return out;
}

QListWidgetItem* entryAt(BrowserSidebarCamerasWidget& list, std::string const& address)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole + 3).toString().toStdString() == address)
            return list.item(row);
    return nullptr;
}

// Runs the list's context menu at the entry (or empty space) and gives the enabled state of its actions.
QMap<QString, bool> menuAt(BrowserSidebarCamerasWidget& list, QPoint const& at)
{
    QMap<QString, bool> enabled;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    enabled[action->text()] = action->isEnabled();
            menu->close();
        }
    });
    poll.start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &event);
    return enabled;
}

class CamerasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        qRegisterMetaType<std::string>("std::string");
    }

    // Discovery ends empty; the list then takes the given records.
    static void settle(BrowserSidebarCamerasWidget& list)
    {
        ASSERT_TRUE(
            spin([&] { return texts(list) == QStringList{QStringLiteral("No Cameras Found")}; }, 60000));
    }
};

TEST_F(CamerasTest, ARunWithoutAnswersLeavesOneInertPlaceholder)
{
    CameraController controller(nullptr, "Pellix test", "1.0");
    BrowserSidebarCamerasWidget list(&controller, nullptr, nullptr, &noInterfaces);
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("Searching...")});
    settle(list);
    QListWidgetItem* const placeholder = list.item(0);
    EXPECT_EQ(placeholder->toolTip(),
              QStringLiteral("ID: No Cameras Found\nPin: \nIP Address: \nType: \nVersion: "));
    CapturedLog log;
    list.setCurrentItem(placeholder);
    list.onItemClicked(placeholder);
    list.onItemDoubleClicked(placeholder);
    list.onConnectToCamera();
    list.onDisconnectFromCamera();
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("No Cameras Found")});
    EXPECT_FALSE(log.contains("BrowserSidebarCamerasWidget"));
    EXPECT_EQ(controller.camera->cameraIP(), "");

    // Showing and hiding leave discovery alone; a refresh starts it again.
    list.show();
    list.hide();
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("No Cameras Found")});
    list.onRefreshCameras();
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("Searching...")});
    settle(list);

    // Over empty space only the refresh is offered; over a placeholder neither connection action.
    list.resize(200, 200);
    list.show();
    QMap<QString, bool> const empty = menuAt(list, QPoint(5, 150));
    EXPECT_EQ(empty, (QMap<QString, bool>{
                         {"Refresh Camera List", true}, {"Connect", false}, {"Disconnect", false}}));
    EXPECT_EQ(menuAt(list, list.visualItemRect(list.item(0)).center()), empty);
}

TEST_F(CamerasTest, CamerasSharingAnIdentifierAreToldApartByAddress)
{
    BrowserSidebarCamerasWidget list(nullptr, nullptr, nullptr, &noInterfaces);
    settle(list);
    CapturedLog log;
    list.addCamerasToList({{"CAMA", "P1", "Type A", "1.2", "127.0.0.192"},
                           {"CAMB", "P2", "Type B", "1.3", "127.0.0.4"},
                           {"CAMA", "P3", "Type A", "1.2", "127.0.0.193"}});
    EXPECT_EQ(texts(list), (QStringList{"CAMA 127.0.0.192", "CAMB", "CAMA 127.0.0.193"}));
    QListWidgetItem* const first = list.item(0);
    EXPECT_EQ(
        first->toolTip(),
        QStringLiteral("ID: CAMA 127.0.0.192\nPin: P1\nIP Address: 127.0.0.192\nType: Type A\nVersion: 1.2"));
    EXPECT_EQ(list.item(2)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(list.item(2)->data(Qt::UserRole + 2).toString(), QStringLiteral("P3"));
    EXPECT_FALSE(first->flags() & Qt::ItemIsDragEnabled);
    EXPECT_EQ(log.count("Found Camera at: 127.0.0."), 3);

    // The mark rule: "~" while a request runs, "*" when connected, never two marks.
    std::string address = "127.0.0.193";
    list.updateCameraItemTextStateIndicator(address, true, false);
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("~CAMA 127.0.0.193"));
    list.onCameraConnectionStateChanged(true, "127.0.0.193");
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("*CAMA 127.0.0.193"));
    list.onCameraConnectionStateChanged(false, "127.0.0.193");
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("CAMA 127.0.0.193"));
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("CAMA 127.0.0.192"));
}

TEST_F(CamerasTest, ACameraThatDoesNotAnswerTimesOutWithoutFreezingTheList)
{
    CameraController controller(nullptr, "Pellix test", "1.0");
    BrowserSidebarCamerasWidget list(&controller, nullptr, nullptr, &noInterfaces);
    settle(list);
    // Every look at the clock is one second later: the 7 s wait ends after a few polls.
    auto now = std::make_shared<qint64>(0);
    list.setClock([now] { return *now += 1000000; });
    CameraSimScenario silent = cameraOnControlPort("127.0.0.92");
    silent.refuse = true;
    CameraSimulator sim(silent);
    ASSERT_TRUE(sim.start());
    list.addCamerasToList({{"GHOST", "P", "T", "V", "127.0.0.92"}});
    // A discovery result that arrives during the wait is applied after it, not under the entry in use.
    QTimer::singleShot(60, &list, [&] {
        emit list.addCamerasToListSig(
            {{"GHOST", "P", "T", "V", "127.0.0.92"}, {"OTHER", "P", "T", "V", "127.0.0.93"}});
    });
    CapturedLog log;
    list.onItemDoubleClicked(list.item(0));
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("GHOST"));
    EXPECT_TRUE(log.contains("Error connecting to camera 127.0.0.92."));
    EXPECT_TRUE(
        log.contains("BrowserSidebarCamerasWidget::onItemClicked: Error connecting to camera 127.0.0.92."));
    EXPECT_FALSE(controller.camera->isConnected());
    ASSERT_TRUE(spin([&] { return list.count() == 2; }, 60000));
    EXPECT_EQ(texts(list), (QStringList{"GHOST", "OTHER"}));
}

// A connection the list asked for that fails is told to the user with the session's reason, as the log
// alone did, in a box that holds nothing up, and the entry shows no connection; a failure of a connection
// the list did not ask for (the session's own retries) and a second report of the same one say nothing
// more.
TEST_F(CamerasTest, AConnectionThatFailsIsToldToTheUser)
{
    CameraController controller(nullptr, "Pellix test", "1.0");
    BrowserSidebarCamerasWidget list(&controller, nullptr, nullptr, &noInterfaces);
    settle(list);
    auto now = std::make_shared<qint64>(0);
    list.setClock([now] { return *now += 1000000; });
    list.addCamerasToList({{"HELD", "P", "T", "V", "127.0.0.94"}});
    // The boxes shown beside the window, read and closed as they come: none of them holds the list.
    std::vector<std::pair<QString, QString>> said;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* const box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                EXPECT_FALSE(box->isModal()) << box->windowTitle().toStdString();
                said.push_back({box->windowTitle(), pellix::test::dialogText(box)});
                box->close();
            }
    });
    look.start(10);
    // Not asked for by the list: nothing said.
    emit controller.connectFailed(QStringLiteral("127.0.0.94"), QStringLiteral("Connection refused"));
    QTest::qWait(100);
    EXPECT_TRUE(said.empty());
    list.onItemDoubleClicked(list.item(0));
    // As the session reports a connection another computer holds.
    emit controller.connectFailed(QStringLiteral("127.0.0.94"), QStringLiteral("Connection refused"));
    ASSERT_TRUE(spin([&] { return said.size() == 1; }, 60000)) << "nothing was said";
    EXPECT_EQ(said[0].second,
              QStringLiteral("Could not connect to the camera at 127.0.0.94: Connection refused. "
                             "Check the camera's network and that no other computer holds its "
                             "connection, then double-click it to try again."));
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("HELD"));
    emit controller.connectFailed(QStringLiteral("127.0.0.94"), QStringLiteral("Connection refused"));
    QTest::qWait(100);
    EXPECT_EQ(said.size(), 1u);
    controller.disconnect();
}

TEST_F(CamerasTest, DoubleClicksConnectDisconnectAndSwitchCameras)
{
    CameraSimulator first(cameraOnControlPort("127.0.0.192"));
    CameraSimulator second(cameraOnControlPort("127.0.0.193"));
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    CameraController controller(nullptr, "Pellix test", "1.0");
    BrowserSidebarCamerasWidget list(&controller, nullptr, nullptr, &noInterfaces);
    settle(list);
    list.addCamerasToList({{"CAMA", "P1", "T", "V", "127.0.0.192"}, {"CAMB", "P2", "T", "V", "127.0.0.193"}});
    list.resize(200, 200);
    list.show();
    QSignalSpy tether(&list, &BrowserSidebarCamerasWidget::showTetherView);

    // No connection: a double click connects, and the session's report turns "~" into "*".
    list.onItemDoubleClicked(entryAt(list, "127.0.0.192"));
    EXPECT_TRUE(controller.camera->isConnected());
    ASSERT_TRUE(spin([&] { return entryAt(list, "127.0.0.192")->text() == QStringLiteral("*CAMA"); }));
    ASSERT_TRUE(spin([&] { return controller.camera->isTetherSupported(); }));
    list.onItemClicked(entryAt(list, "127.0.0.192"));
    EXPECT_EQ(tether.count(), 1);
    list.onItemClicked(entryAt(list, "127.0.0.193"));
    EXPECT_EQ(tether.count(), 1);

    // A rebuilt list marks the connected camera at once; the menu offers to disconnect it.
    list.addCamerasToList({{"CAMA", "P1", "T", "V", "127.0.0.192"}, {"CAMB", "P2", "T", "V", "127.0.0.193"}});
    EXPECT_EQ(texts(list), (QStringList{"*CAMA", "CAMB"}));
    QMap<QString, bool> const overConnected = menuAt(list, list.visualItemRect(list.item(0)).center());
    EXPECT_TRUE(overConnected.value("Disconnect"));
    EXPECT_FALSE(overConnected.value("Connect"));
    QMap<QString, bool> const overOther = menuAt(list, list.visualItemRect(list.item(1)).center());
    EXPECT_TRUE(overOther.value("Connect"));
    EXPECT_FALSE(overOther.value("Disconnect"));

    // Another camera while connected: a switch.
    list.onItemDoubleClicked(entryAt(list, "127.0.0.193"));
    EXPECT_TRUE(controller.camera->isConnected());
    EXPECT_EQ(controller.camera->cameraIP(), "127.0.0.193");
    ASSERT_TRUE(spin([&] {
        return texts(list) == QStringList{"CAMA", "*CAMB"};
    })) << texts(list).join(",").toStdString();

    // Connect on the session's own camera disconnects and connects again.
    CapturedLog log;
    list.setCurrentItem(entryAt(list, "127.0.0.193"));
    list.onConnectToCamera();
    EXPECT_TRUE(log.contains("BrowserSidebarCamerasWidget::disconnect: Disconnecting from 127.0.0.193"));
    EXPECT_TRUE(
        log.contains("BrowserSidebarCamerasWidget::onConnectToCamera: Connected to camera 127.0.0.193."));
    EXPECT_TRUE(controller.camera->isConnected());

    // The connected camera double-clicked: disconnected.
    list.onItemDoubleClicked(entryAt(list, "127.0.0.193"));
    EXPECT_FALSE(controller.camera->isConnected());
    ASSERT_TRUE(spin([&] { return texts(list) == QStringList{"CAMA", "CAMB"}; }));
    // Connections that came up and were let go said nothing of a failure.
    QTest::qWait(200);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* const box = qobject_cast<QMessageBox*>(widget)) {
            EXPECT_FALSE(box->isVisible()) << box->windowTitle().toStdString() << ": "
                                           << box->text().toStdString();
        }
    }
}

TEST_F(CamerasTest, EveryBrowsedFolderBecomesTheOutputFolderWithoutACamera)
{
    CameraController controller(nullptr, "Pellix test", "1.0");
    BrowserSidebarCamerasWidget list(&controller, nullptr, nullptr, &noInterfaces);
    QString const folder = QStringLiteral("/media/u/CARD/Prises de vue été");
    list.onBrowserDirectoryChanged(folder);
    EXPECT_EQ(list.outputFolder(), folder.toUtf8());
    BrowserSidebarCamerasWidget alone(nullptr, nullptr, nullptr, &noInterfaces);
    alone.onBrowserDirectoryChanged(folder);
    EXPECT_EQ(alone.outputFolder(), folder.toUtf8());
}

} // namespace
