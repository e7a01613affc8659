// Ties between parts that the constructor makes apart from the signal tables: the project settings
// providers, the colour versions of the preferences, the window's clips for the bin and the cameras sidebar's
// tether request.
#include "ui/mainwindow/TovaMainWindow.h"

#include "prefs/ZarnTovaPreferences.h"
#include "ui/browser/BrowserSidebarCamerasWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/project/ProjectSettingsProviderFactory.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/timeline_win.h"
#include "ui/viewer/VideoWindow.h"

void TovaMainWindow::registerProjectSettingsProviders()
{
    // A save records the open timeline tabs and the current one; a load reopens them.
    projectManager->addProjectSettingsProvider(
        ZarnProject::ProjectSettingsProviderFactory::makeTimelineViewProvider(timelineWindow));
}

void TovaMainWindow::wireColorVersions()
{
    connect(preferences, &ZarnTovaPreferences::standAloneClipsColorVersionSettingChanged, videoWindow,
            &VideoWindow::onStandAloneClipsColorVersionSettingChanged);
    if (m_fileBrowser)
        connect(preferences, &ZarnTovaPreferences::standAloneClipsColorVersionSettingChanged,
                m_fileBrowser.data(), &FileBrowserWidget::onStandAloneClipsColorVersionSettingChanged);
    connect(preferences, &ZarnTovaPreferences::projectClipsColorVersionSettingChanged, videoWindow,
            &VideoWindow::onProjectClipsColorVersionSettingChanged);
}

void TovaMainWindow::wireBrowserView()
{
    connect(this, &TovaMainWindow::addClipsToActiveBin, browserView,
            qOverload<QList<Clipptr_t> const&>(&BrowserViewAggregate::addClipsToActiveBin));
    FileBrowserSidebar* const sidebar = browserView->getFileBrowserSidebar();
    if (sidebar && sidebar->cameras())
        connect(sidebar->cameras(), &BrowserSidebarCamerasWidget::showTetherView, centralPanel,
                &CentralPanel::onShowTetherViewRequested);
}
