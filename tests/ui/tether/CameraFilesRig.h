/*
 * Bundles everything a camera files test needs and gives it ways to act and to look. Construction
 * leaves the camera unconnected; connectAndWalk opens the session and waits for the listing, and
 * receiveStream adds a stream server for tests that need pushed files. The lookups address entries
 * by camera path in the model and the tree, or by file name in the transfers list, so a test can
 * compare these places.
 */
#pragma once
// A simulated camera whose media folder holds the given files, a session to it and the camera files panel
// over that session, shown.
#include "TetherTestSupport.h"
#include "camera/CameraTestFiles.h"
#include "camera/stream/Camera.h"
#include "camera/stream/StreamServer.h"
#include "imaging/core/CpuMemoryPool.h"
#include "tools/camera-sim/CameraSimulator.h"
#include "ui/tether/CameraDirectoryTree.h"
#include "ui/tether/CameraFilesWidget.h"
#include "ui/tether/FileTransfersWidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QList>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <boost/make_shared.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

struct PanelRig
{
    explicit PanelRig(const std::map<QString, std::string>& files,
                      const std::function<void(CameraSimScenario&)>& tweak = {})
    {
        ensureApplication();
        // The keys are joined to the folder without a separator, so they start with a slash, as
        // camera paths do.
        for (const auto& [path, data] : files)
            writeFile(media.path() + path, data);
        CameraSimScenario scenario;
        scenario.address = "127.0.0.2";
        scenario.values["TETHERING_SUPPORTED"] = "1";
        scenario.values["TETHERING_SUPPORTED_ON_THIS_INTERFACE"] = "1";
        scenario.transfers.mediaFolder = media.path().toStdString();
        // Runs after the defaults are set, so a test can override any of them, and before the
        // simulator is built from the scenario. The default argument is an empty function, which
        // must not be called.
        if (tweak)
            tweak(scenario);
        sim = std::make_unique<CameraSimulator>(scenario);
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(sim->start());
        // The port is asked from the simulator, so this has to follow its start.
        camera =
            boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.2", int(sim->port()));
        panel = std::make_unique<CameraFilesWidget>(camera, nullptr);
        panel->resize(900, 500);
        panel->show();
    }
    ~PanelRig()
    {
        // Users go before what they use: the server and panel before the camera, the camera before
        // the simulator. The pool is a member without a reset here, so it outlives the server that
        // points to it.
        server.reset();
        panel.reset();
        camera.reset();
        sim.reset();
    }

    // The stream server over the session, where a camera at interface 2 pushes the files it is asked for.
    void receiveStream()
    {
        pool = std::make_unique<ZarnImageProcessing::CpuMemoryPool>(64ul << 20);
        server = std::make_unique<K7QStreamServer::StreamServer>(pool.get(), camera, 0);
        EXPECT_TRUE(server->isListening());
        server->start();
        // The simulator has to be told the server's actual port, since the server was created with
        // port 0.
        sim->pushTo(server->port());
    }
    // Connects and waits until the whole tree has been walked and "/" is shown.
    bool connectAndWalk()
    {
        camera->connect();
        return spin(
            [&] {
                // Both must hold: the history contains "/" and nothing else, and the tree has been
                // enabled.
                return panel->navigationHistory() == QList<QString>{"/"} &&
                       panel->directoryTree()->isEnabled();
            },
            15000);
    }
    QStandardItem* modelItem(const QString& path, QStandardItem* start = nullptr) const
    {
        // Without a start item the search covers the whole model. It goes depth first: for
        // "/luts/old" it compares "/luts", then descends into its children before the next row.
        start = start ? start : panel->model()->invisibleRootItem();
        for (int r = 0; r < start->rowCount(); ++r) {
            QStandardItem* child = start->child(r);
            if (child->data(Qt::UserRole + 2).toString() == path)
                return child;
            if (QStandardItem* found = modelItem(path, child))
                return found;
        }
        return nullptr;
    }
    QStringList modelChildren(const QString& path) const
    {
        QStringList names;
        // An unknown path gives an empty list, just like an empty folder; modelItem tells the two
        // apart.
        if (QStandardItem* item = modelItem(path))
            for (int r = 0; r < item->rowCount(); ++r)
                names << item->child(r)->text();
        return names;
    }
    QStringList treeChildren(const QString& path) const
    {
        QStringList names;
        if (QTreeWidgetItem* item = panel->directoryTree()->itemForPath(path))
            for (int i = 0; i < item->childCount(); ++i)
                names << item->child(i)->text(0);
        return names;
    }
    QString label() const { return panel->toolbar()->findChild<QLabel*>()->text(); }
    QAbstractButton* button(const char* name) const
    {
        return panel->toolbar()->findChild<QAbstractButton*>(name);
    }
    void pressTreeItem(const QString& path)
    {
        // Calls the handler directly with no mouse event. The path should be one the tree shows,
        // as itemForPath returns null for others.
        panel->directoryTree()->onItemPressed(panel->directoryTree()->itemForPath(path), 0);
    }
    bool stored(const QString& cameraPath, const std::string& data, int ms = 10000)
    {
        return spin(
            [&] {
                // The bytes can be complete before the transfer is, so the queue must be finished
                // as well.
                return readFile(media.path() + cameraPath) == data &&
                       camera->allQueuedFileTransfersComplete();
            },
            ms);
    }
    // A path in the work folder, which stands for the computer's side; media is the camera's.
    QString local(const QString& name) const { return QDir(work.path()).filePath(name); }
    // The Status cell of the transfers list's row of that file name.
    QString rowStatus(const QString& fileName) const
    {
        auto* table = panel->transfersWidget()->findChild<QTableView*>();
        // Column 2 is the file name and column 3 the status. The first matching row wins, and "(no
        // row)" keeps a missing row apart from an empty status.
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, 2).data().toString() == fileName)
                return table->model()->index(r, 3).data().toString();
        return QStringLiteral("(no row)");
    }

    QTemporaryDir media;
    QTemporaryDir work;
    std::unique_ptr<CameraSimulator> sim;
    boost::shared_ptr<K7QStreamServer::Camera> camera;
    std::unique_ptr<CameraFilesWidget> panel;
    std::unique_ptr<ZarnImageProcessing::CpuMemoryPool> pool;
    std::unique_ptr<K7QStreamServer::StreamServer> server;
};
