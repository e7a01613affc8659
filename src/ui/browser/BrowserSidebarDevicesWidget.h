#pragma once

#include "core/MediaHelpers.h"
#include "ui/bins/ListWidgetWithoutScrollbars.h"

#include <QIcon>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <memory>

class MacMediaMountManager;
class QThreadPool;

// While it lives, the directory view lets go of its file-system model: a volume being ejected must not be
// held open by the tree.
class DisconnectDirBrowserModelTemporarily : public QObject
{
    Q_OBJECT
public:
    DisconnectDirBrowserModelTemporarily(QObject* target, QObject* parent = nullptr);
    ~DisconnectDirBrowserModelTemporarily() override;

signals:
    void connectModel();
    void disconnectModel();
};

// The Devices section of the browser sidebar: the mounted volumes ("/" and the media mounted for users under
// /media/<user> and /run/media/<user>), an eject button on all but "/", and a drag source of volume URLs.
// The list follows the mount table. A volume unmounts on a worker of the widget's own; its row stays greyed
// until the result comes back to the window's thread.
class BrowserSidebarDevicesWidget : public ListWidgetWithoutScrollbars
{
    Q_OBJECT
public:
    explicit BrowserSidebarDevicesWidget(QWidget* parent = nullptr,
                                         QString const& mountTable = QStringLiteral("/proc/self/mounts"));
    ~BrowserSidebarDevicesWidget() override;

    void refreshDevicesList();
    void createDeviceItem(QString const& name, QString const& path);
    QListWidgetItem* selectedItem() const;
    void eject(QListWidgetItem* entry);
    bool isEjecting(QString const& path) const;
    // The call that detaches a mount point (the system's unmount when empty).
    void setUnmount(MediaHelpers::Unmount unmount) { m_unmount = std::move(unmount); }
    void openInBin(int depth);

signals:
    void deviceSelected(QString const& path);
    void openFilesInBinRequested(QString name, QStringList files);
    void connectDirBrowserModel();
    void disconnectDirBrowserModel();
    void clearBrowserWindowRequested();

public slots:
    void onSelectionChanged();
    void onVolumesChanged(QString const& ignored = QString());
    void onEjectButton();
    void onIconChanged(QIcon const& icon, int row);
    void onMediaAboutToBeUnmounted(QString const& volumePath);
    void contextShowFolder();
    void contextEject();
    void contextOpenInBin();
    void contextOpenInBinWithSubfolders();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyboardSearch(QString const& search) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QList<QListWidgetItem*> const items) const override;

private:
    QIcon m_ejectIcon;
    QIcon m_volumeIcon;
    bool m_menuOpen = false;
    QString m_mountTable;
    std::unique_ptr<MacMediaMountManager> m_mounts;

    // `whole` false: the eject found no memory on its worker and was ended there.
    void onEjectEnded(QString const& path, QString const& name, bool unmounted, bool whole);
    void showEjecting(QString const& path, bool ejecting);

    MediaHelpers::Unmount m_unmount;
    // The volumes whose unmount runs, by absolute path.
    QSet<QString> m_ejecting;
    // The tree lets go of its model while any unmount runs.
    std::unique_ptr<DisconnectDirBrowserModelTemporarily> m_released;
    std::atomic<bool> m_closing{false};
    std::unique_ptr<QThreadPool> m_ejectPool;
};
