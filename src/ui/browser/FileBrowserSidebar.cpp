/*
 * Builds the four sidebar sections and wires them to each other and to the browser. A choice in
 * Devices, Folders or Directory reaches a slot here that clears the selection in the competing
 * lists and emits folderSelected. The same choice goes directly to the Cameras section, and device
 * and folder choices also re-root the Directory tree. The constructor does all the wiring, then
 * arranges the panels and restores their saved states last.
 */
#include "ui/browser/FileBrowserSidebar.h"

#include "ui/tether/CameraController.h"
#include "core/ZarnApplication.h"
#include "ui/browser/BrowserSidebarCamerasWidget.h"
#include "ui/browser/BrowserSidebarDevicesWidget.h"
#include "ui/browser/BrowserSidebarFoldersWidget.h"
#include "ui/browser/DirectoryBrowserWidget.h"
#include "ui/browser/FileBrowserCameraDrops.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/PanelStateTracker.h"
#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QResizeEvent>
#include <QVBoxLayout>

// A null camera controller is allowed for as far as the Directory section goes, which then gets a
// null camera. The section widgets are created without a parent, and section() later hands each
// one to its panel.
FileBrowserSidebar::FileBrowserSidebar(CameraController* cameraController,
                                       K7QStreamServer::StreamServer* streamServer, QWidget* parent,
                                       K7QStreamServer::CameraBrowser::InterfaceLister interfaces,
                                       QString const& mountTable)
    : QWidget(parent), m_tracker(new PanelStateTracker(QStringLiteral("browser_sidebar"), this)),
      m_devices(new BrowserSidebarDevicesWidget(nullptr, mountTable)),
      m_folders(new BrowserSidebarFoldersWidget),
      m_directory(new DirectoryBrowserWidget(cameraController ? cameraController->camera : nullptr)),
      m_cameras(
          new BrowserSidebarCamerasWidget(cameraController, streamServer, nullptr, std::move(interfaces))),
      m_pane(new AccordionScrollPane(this))
{
    connect(m_devices, &BrowserSidebarDevicesWidget::deviceSelected, this,
            &FileBrowserSidebar::onDeviceSelected);
    connect(m_devices, &BrowserSidebarDevicesWidget::openFilesInBinRequested, this,
            &FileBrowserSidebar::openFilesInBinRequested);
    AccordionPanel* const devicesPanel = section(tr("Devices"), QStringLiteral("devices"), m_devices);
    // The key given to the tracker matches the panel's symbolic name, here and for the other three
    // sections. Keep the two in step when adding a section.
    m_tracker->trackPanel(QStringLiteral("devices"), devicesPanel, nullptr, false, false);

    connect(m_folders, &BrowserSidebarFoldersWidget::folderSelected, this,
            &FileBrowserSidebar::onFolderSelected);
    connect(m_folders, &BrowserSidebarFoldersWidget::openFilesInBinRequested, this,
            &FileBrowserSidebar::openFilesInBinRequested);
    TovaPushButton* const gear = TovaWidgetFactory::newPushButton();
    // Without a focus policy, a click on the button leaves the keyboard focus where it was.
    gear->setObjectName(QStringLiteral("GearButtonIndexWidget"));
    gear->setFocusPolicy(Qt::NoFocus);
    gear->setToolTip(tr("Perform folder tasks"));
    gear->setIcon(
        QIcon(PixmapCache::get(QStringLiteral(":/images/file_browser/emblem_system_trimmed"), QString())));
    // The menu is created for the gear because QPushButton::setMenu() does not take ownership of
    // the menu it is given.
    TovaMenu* const gearMenu = TovaWidgetFactory::newMenu(gear);
    gearMenu->addAction(tr("Add Folder..."), m_folders, &BrowserSidebarFoldersWidget::createFavorite);
    gear->setMenu(gearMenu);
    AccordionPanel* const foldersPanel = section(tr("Folders"), QStringLiteral("folders"), m_folders);
    foldersPanel->addTitleBarWidget(gear);
    m_tracker->trackPanel(QStringLiteral("folders"), foldersPanel, nullptr, false, false);

    // Direct connections run in the order they were made. On a device or folder choice the
    // sidebar's own slot therefore runs first and emits folderSelected, then the Directory tree
    // takes the new root, and the Cameras section, connected further down, hears of it last.
    connect(m_devices, &BrowserSidebarDevicesWidget::deviceSelected, m_directory,
            &DirectoryBrowserWidget::setRootPath);
    connect(m_folders, &BrowserSidebarFoldersWidget::folderSelected, m_directory,
            &DirectoryBrowserWidget::setRootPath);
    connect(m_directory, &DirectoryBrowserWidget::addToFavoritesRequested, m_folders,
            &BrowserSidebarFoldersWidget::addFavorite);
    connect(m_directory, &DirectoryBrowserWidget::directoryChanged, this,
            &FileBrowserSidebar::onDirectoryChanged);
    connect(m_directory, &DirectoryBrowserWidget::currentFolderChanged, this,
            &FileBrowserSidebar::onCurrentFolderChanged);
    connect(m_directory, &DirectoryBrowserWidget::openFolderInBinTabRequested, this,
            &FileBrowserSidebar::openFilesInBinRequested);
    connect(m_directory, &DirectoryBrowserWidget::generateQTWrappersRequested, this,
            &FileBrowserSidebar::generateQTWrappersRequested);
    // Devices can have the Directory section connect or disconnect its model. These signals pass
    // straight between the two sections, and the sidebar's own slots take no part.
    connect(m_devices, &BrowserSidebarDevicesWidget::connectDirBrowserModel, m_directory,
            &DirectoryBrowserWidget::connectModel);
    connect(m_devices, &BrowserSidebarDevicesWidget::disconnectDirBrowserModel, m_directory,
            &DirectoryBrowserWidget::disconnectModel);
    connect(m_devices, &BrowserSidebarDevicesWidget::clearBrowserWindowRequested, this,
            &FileBrowserSidebar::clearBrowserWindowRequested);
    m_devices->setBorder(10);
    m_folders->setBorder(10);
    // Kept in a member because onCurrentFolderChanged() retitles it; the title given here lasts
    // only until the first folder name arrives.
    m_directoryPanel = section(tr("Directory"), QStringLiteral("directory"), m_directory);
    m_tracker->trackPanel(QStringLiteral("directory"), m_directoryPanel, nullptr, false, false);

    m_cameras->setBorder(10);
    TovaPushButton* const refresh = TovaWidgetFactory::newPushButton();
    refresh->setObjectName(QStringLiteral("RefreshCameraButton"));
    refresh->setFocusPolicy(Qt::NoFocus);
    refresh->setToolTip(tr("Refresh Cameras"));
    refresh->setIcon(QIcon(PixmapCache::get(QStringLiteral(":/images/palette/refresh_icon"), QString())));
    refresh->setMinimumWidth(32);
    connect(refresh, &QAbstractButton::clicked, m_cameras, &BrowserSidebarCamerasWidget::onRefreshCameras);
    m_camerasPanel = section(tr("Cameras"), QStringLiteral("cameras"), m_cameras);
    // Connected before the panel is collapsed below, so the Cameras section does not miss a signal
    // from that first collapse.
    connect(m_camerasPanel, &FoldingPanel::collapsed, m_cameras, &BrowserSidebarCamerasWidget::onCollapsed);
    m_camerasPanel->setToolTip(tr("QVTR2 Cameras"));
    m_camerasPanel->addTitleBarWidget(refresh);
    m_camerasPanel->setCollapsedWithoutAnimation(true);
    m_tracker->trackPanel(QStringLiteral("cameras"), m_camerasPanel, nullptr, true, false);
    connect(m_directory, &DirectoryBrowserWidget::directoryChanged, m_cameras,
            &BrowserSidebarCamerasWidget::onBrowserDirectoryChanged);
    connect(m_devices, &BrowserSidebarDevicesWidget::deviceSelected, m_cameras,
            &BrowserSidebarCamerasWidget::onBrowserDirectoryChanged);
    connect(m_folders, &BrowserSidebarFoldersWidget::folderSelected, m_cameras,
            &BrowserSidebarCamerasWidget::onBrowserDirectoryChanged);

    // This list sets the order of the sections, which differs from the order they are built in:
    // Cameras is built last but placed first.
    m_pane->addWidgets({m_camerasPanel, devicesPanel, foldersPanel, m_directoryPanel});
    m_pane->setIndentation(0);
    // A starting width only; resizeEvent() replaces it with the sidebar's real width.
    m_pane->setFixedWidth(180);
    m_pane->fitPanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);

    // The path and all four tracked panels must be in place before loadSettings(), so that saved
    // states can be applied over the defaults set above, such as the collapsed Cameras panel.
    m_tracker->setPath(ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/BrowserSidebar.ini"));
    m_tracker->setSaveOnExit(true);
    m_tracker->loadSettings();
}

// The title is translated text for display, while the symbolic name is a fixed string that does
// not change with the language.
AccordionPanel* FileBrowserSidebar::section(QString const& title, QString const& symbolicName, QWidget* body)
{
    auto* panel = new AccordionPanel;
    panel->setWindowTitle(title);
    panel->setSymbolicName(symbolicName);
    panel->addWidget(body);
    return panel;
}

void FileBrowserSidebar::addFileRequestConnection(QObject* cameraFilesWidget)
{
    if (cameraFilesWidget)
        FileBrowserCameraDrops::connectToCameraFiles(m_directory, cameraFilesWidget);
}

// For a root chosen from outside the sections. Only this slot updates m_rootPath, so rootPath()
// keeps giving the last path set here while later choices in the sections are reported through
// folderSelected alone. The selections in Devices and Folders are left as they are.
void FileBrowserSidebar::setRootPath(QString const& path)
{
    m_rootPath = path;
    m_directory->setRootPath(path);
    emit folderSelected(path);
}

// Devices and Folders each keep their own selection, so the other list is cleared to leave a
// single highlighted source.
void FileBrowserSidebar::onDeviceSelected(QString const& path)
{
    m_folders->clearSelection();
    emit folderSelected(path);
}

void FileBrowserSidebar::onFolderSelected(QString const& path)
{
    m_devices->clearSelection();
    emit folderSelected(path);
}

// Moving through the tree can leave the chosen device or favorite behind, so neither list stays
// highlighted.
void FileBrowserSidebar::onDirectoryChanged(QString const& path)
{
    m_devices->clearSelection();
    m_folders->clearSelection();
    emit folderSelected(path);
}

// Needs the Directory panel to exist, so nothing may make the tree announce a folder before the
// constructor has created it.
void FileBrowserSidebar::onCurrentFolderChanged(QString const& name)
{
    m_directoryPanel->setWindowTitle(name);
}

void FileBrowserSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pane has a fixed width and would not follow the layout by itself. The panel is fitted
    // afterwards because it depends on the new width.
    m_pane->setFixedWidth(event->size().width());
    m_pane->fitPanel();
}
