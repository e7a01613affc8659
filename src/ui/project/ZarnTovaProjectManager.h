#pragma once

#include "project/ProjectSettingsProvider.h"
#include "project/RelinkItem.h"
#include "project/ZarnTovaProjectSettings.h"
#include "ui/project/ZarnTovaProject.h"

#include <QList>
#include <QObject>
#include <QStringList>

class ZarnTovaProjectFactory;
class ZarnTovaProjectProvider;

namespace ZarnProject {
class ProjectSettingsProviderManager;
} // namespace ZarnProject

// The File menu's project side: new, open, save, close, restore, the recent list and autosave requests.
// The active project is the provider's; the manager holds only the projects it is loading.
class ZarnTovaProjectManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaximumRecentProjects = 10;

    ZarnTovaProjectManager(ZarnTovaProjectSettingsPtr const& projectSettings,
                           ZarnTovaProjectProvider* provider, ZarnTovaProjectFactory* factory,
                           QObject* parent = nullptr);
    ~ZarnTovaProjectManager() override;

    QStringList getRecentProjectFilenames() const;
    ZarnTovaProjectPtr getActiveProject() const;
    void addProjectSettingsProvider(ZarnProject::ProjectSettingsProviderPtr const& provider);
    void connectToProject(ZarnTovaProjectPtr const& project);
    // While a project loads or saves, its progress dialog runs the event loop: file commands wait.
    bool isBusy() const;

signals:
    void recentProjectsChanged();
    void projectOnLoadFileMap(ZarnProject::RelinkItemList const& items);
    void newProjectLoadedSig();

public slots:
    void newProject();
    void save();
    void saveAs();
    void close();
    bool closeForExit();
    void load();
    void load(QString const& path);
    void autoSave();
    void restoreProject();
    void onOpenFileRequested(QString const& path);
    void onProjectCreated(ZarnTovaProjectPtr const& project);
    void onProjectLoaded(ZarnTovaProjectPtr const& project);
    void onProjectLoadError(ZarnTovaProjectPtr const& project, QString const& error);
    void onProjectLoadWarning(ZarnTovaProjectPtr const& project, QString const& warning);
    void onProjectAboutToBeSaved(ZarnTovaProjectPtr const& project);
    void onProjectSaved(ZarnTovaProjectPtr const& project);
    void onProjectSaveError(ZarnTovaProjectPtr const& project, QString const& error);

private:
    void internalLoad(QString const& path, bool restoring = false);
    void updateRecentFiles(QString const& path);
    void closeAndKeepOneOpen();
    // The autosave to restore, chosen in the restore dialog; empty when none.
    QString chooseAutoSave();

    ZarnTovaProjectSettingsPtr m_projectSettings;
    ZarnTovaProjectProvider* m_provider;
    ZarnTovaProjectFactory* m_factory;
    QList<ZarnTovaProjectPtr> m_pendingLoads;
    boost::shared_ptr<ZarnProject::ProjectSettingsProviderManager> m_providerManager;
    ZarnTovaProject* m_restoring = nullptr;
};
