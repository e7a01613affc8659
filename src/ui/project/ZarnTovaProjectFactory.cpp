/*
 * Builds numbered projects that all receive the same settings objects and one thumbnail queue, and
 * announces each by signal before returning it.
 */
#include "ui/project/ZarnTovaProjectFactory.h"

#include "prefs/ZarnTovaGeneralSettings.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

ZarnTovaProjectFactory::ZarnTovaProjectFactory(
    ZarnTovaProjectSettingsPtr const& projectSettings,
    boost::shared_ptr<ZarnTovaGeneralSettings> const& generalSettings,
    ProjectAutoSaveSettingsPtr const& autoSaveSettings, QObject* parent)
    : QObject(parent), m_projectSettings(projectSettings), m_generalSettings(generalSettings),
      m_autoSaveSettings(autoSaveSettings), m_queue(new ThumbnailRenderQueue(this))
{
    m_queue->start();
}

ZarnTovaProjectFactory::~ZarnTovaProjectFactory() = default;

QString ZarnTovaProjectFactory::projectName(int number)
{
    // Two digits is a minimum width: 3 gives "Project 03", 100 gives "Project 100".
    return QStringLiteral("Project %1").arg(number, 2, 10, QLatin1Char('0'));
}

int ZarnTovaProjectFactory::getNextProjectNumber()
{
    return ++m_counter;
}

ZarnTovaProjectPtr ZarnTovaProjectFactory::createProject()
{
    // No QObject parent is passed, since a parent would delete the project while shared pointers
    // still own it.
    ZarnTovaProjectPtr const project(new ZarnTovaProject(projectName(getNextProjectNumber()),
                                                         m_projectSettings, m_generalSettings,
                                                         m_autoSaveSettings, m_queue));
    // Directly connected slots run here, before the caller has the project.
    emit projectCreated(project);
    return project;
}
