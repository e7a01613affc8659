/*
 * Creates projects from the settings objects it shares with the rest of the program and announces
 * them by signal, so that a listener can connect to a project before it is loaded.
 */
#pragma once

#include "project/ProjectAutoSaveSettings.h"
#include "project/ZarnTovaProjectSettings.h"
#include "ui/project/ZarnTovaProject.h"

#include <QObject>

class ThumbnailRenderQueue;
class ZarnTovaGeneralSettings;

// Makes every project object of the run, numbering the new ones, and owns the one thumbnail render queue.
class ZarnTovaProjectFactory : public QObject
{
    Q_OBJECT
public:
    ZarnTovaProjectFactory(ZarnTovaProjectSettingsPtr const& projectSettings,
                           boost::shared_ptr<ZarnTovaGeneralSettings> const& generalSettings,
                           ProjectAutoSaveSettingsPtr const& autoSaveSettings, QObject* parent = nullptr);
    ~ZarnTovaProjectFactory() override;

    ZarnTovaProjectPtr createProject();
    int getNextProjectNumber();
    ThumbnailRenderQueue* getThumbnailRenderQueue() const { return m_queue; }

    // "Project 01", "Project 10", "Project 100".
    static QString projectName(int number);

signals:
    // ZarnTovaProjectManager connects to new projects only through this signal, so it has to be
    // emitted before createProject() returns; a load started right afterwards would otherwise go
    // unheard there.
    void projectCreated(ZarnTovaProjectPtr const& project);

private:
    ZarnTovaProjectSettingsPtr m_projectSettings;
    boost::shared_ptr<ZarnTovaGeneralSettings> m_generalSettings;
    ProjectAutoSaveSettingsPtr m_autoSaveSettings;
    int m_counter = 0;
    ThumbnailRenderQueue* m_queue;
};
