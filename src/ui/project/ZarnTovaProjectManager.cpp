/*
 * Carries out the project file commands and follows each project's signals to keep the provider,
 * the settings providers and the recent list up to date. Opening and restoring close the active
 * project first, then go through internalLoad, where the factory creates a project and the load
 * runs. A successful load comes back as onProjectLoaded, which hands the project to the provider.
 * m_pendingLoads and m_restoring describe a load in progress, and the commands that open, close,
 * restore or autosave check isBusy before they start.
 */
#include "ui/project/ZarnTovaProjectManager.h"

#include "core/TovaSettings.h"
#include "ui/project/ProjectSettingsProviderManager.h"
#include "ui/project/ProjectUiLog.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/project/ZarnTovaProjectProvider.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/widgets/TovaDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

using ProjectUiLog::local;
using ProjectUiLog::logger;

namespace {

// An empty pointer gives an empty path, so the log lines need no check of their own.
QString pathOf(ZarnTovaProjectPtr const& project)
{
    return project ? project->getPath() : QString();
}

} // namespace

ZarnTovaProjectManager::ZarnTovaProjectManager(ZarnTovaProjectSettingsPtr const& projectSettings,
                                               ZarnTovaProjectProvider* provider,
                                               ZarnTovaProjectFactory* factory, QObject* parent)
    : QObject(parent), m_projectSettings(projectSettings), m_provider(provider), m_factory(factory),
      m_providerManager(new ZarnProject::ProjectSettingsProviderManager)
{
    // The application object sits above this library, so its signal is reached by name.
    QCoreApplication* application = QCoreApplication::instance();
    // The connection is made only if the application class declares exactly this signature. A
    // plain QCoreApplication does not, and a connect by name would then fail with a runtime
    // warning.
    if (application && application->metaObject()->indexOfSignal("openFileRequested(QString)") >= 0)
        connect(application, SIGNAL(openFileRequested(QString)), this, SLOT(onOpenFileRequested(QString)));
    // internalLoad does not connect to the project itself; it relies on this link having run
    // connectToProject by the time createProject returns.
    if (m_factory)
        connect(m_factory, &ZarnTovaProjectFactory::projectCreated, this,
                &ZarnTovaProjectManager::onProjectCreated);
}

ZarnTovaProjectManager::~ZarnTovaProjectManager() = default;

// Returns a copy, newest first, since updateRecentFiles prepends; empty when there are no
// settings.
QStringList ZarnTovaProjectManager::getRecentProjectFilenames() const
{
    return m_projectSettings ? m_projectSettings->recentProjects : QStringList();
}

ZarnTovaProjectPtr ZarnTovaProjectManager::getActiveProject() const
{
    return m_provider ? m_provider->getActiveProject() : ZarnTovaProjectPtr();
}

void ZarnTovaProjectManager::addProjectSettingsProvider(
    ZarnProject::ProjectSettingsProviderPtr const& provider)
{
    m_providerManager->addProvider(provider);
}

// Projects being loaded are checked apart from the active one, because a project reaches the
// provider only in onProjectLoaded. Until then m_pendingLoads is the one place here that knows it.
bool ZarnTovaProjectManager::isBusy() const
{
    for (ZarnTovaProjectPtr const& project : m_pendingLoads) {
        if (project->isBusy())
            return true;
    }
    ZarnTovaProjectPtr const active = getActiveProject();
    return active && active->isBusy();
}

// Call this once per project: the connections are not unique ones, so a second call would run
// every handler twice per signal. Projects from the factory are already connected through
// onProjectCreated.
void ZarnTovaProjectManager::connectToProject(ZarnTovaProjectPtr const& project)
{
    logger().log(11, "ZarnTovaProjectManager::connectToProject()");
    if (!project)
        return;
    // Connecting on the raw pointer keeps no reference, so the connections do not prolong the
    // project's life and end with it.
    ZarnTovaProject* p = project.get();
    connect(p, &ZarnTovaProject::projectLoaded, this, &ZarnTovaProjectManager::onProjectLoaded);
    connect(p, &ZarnTovaProject::projectLoadError, this, &ZarnTovaProjectManager::onProjectLoadError);
    connect(p, &ZarnTovaProject::projectLoadWarning, this, &ZarnTovaProjectManager::onProjectLoadWarning);
    connect(p, &ZarnTovaProject::projectAboutToBeSaved, this,
            &ZarnTovaProjectManager::onProjectAboutToBeSaved);
    connect(p, &ZarnTovaProject::projectSaved, this, &ZarnTovaProjectManager::onProjectSaved);
    connect(p, &ZarnTovaProject::projectSaveError, this, &ZarnTovaProjectManager::onProjectSaveError);
    // Signal to signal: the list is passed straight on to this object's own listeners.
    connect(p, &ZarnTovaProject::projectOnLoadFileMap, this, &ZarnTovaProjectManager::projectOnLoadFileMap);
}

void ZarnTovaProjectManager::onProjectCreated(ZarnTovaProjectPtr const& project)
{
    connectToProject(project);
}

void ZarnTovaProjectManager::internalLoad(QString const& path, bool restoring)
{
    if (!m_factory)
        return;
    ZarnTovaProjectPtr const project = m_factory->createProject();
    // Listed before load() starts, so that commands arriving through the event loop during the
    // load find isBusy able to see this project.
    m_pendingLoads.append(project);
    // Set only while load() runs. onProjectLoaded compares against it, so that handler has to be
    // called before load() returns for a restore to be recognised.
    m_restoring = restoring ? project.get() : nullptr;
    project->setRestoring(restoring);
    project->load(path);
    project->setRestoring(false);
    m_restoring = nullptr;
    // A failed or cancelled load never reports back; it is dropped here.
    m_pendingLoads.removeOne(project);
    // A restored project has no path of its own: nothing is written back into the vault.
    if (project->updateRequired() && !restoring)
        project->updateProject(path);
}

void ZarnTovaProjectManager::load()
{
    if (isBusy())
        return;
    QString start = QDir::homePath();
    if (m_projectSettings && !m_projectSettings->recentProjects.isEmpty())
        start = QFileInfo(m_projectSettings->recentProjects.first()).absolutePath() + QStringLiteral("/*");
    // The file is chosen before anything is closed, so cancelling this dialog leaves the active
    // project open.
    QString const path = ZarnTovaProject::getOpenFileName(start);
    if (path.isEmpty())
        return;
    // A false result, such as the user cancelling the save question, stops the command before a
    // new project is created.
    if (m_provider && m_provider->closeActiveProject())
        internalLoad(path);
}

void ZarnTovaProjectManager::load(QString const& path)
{
    if (isBusy())
        return;
    if (m_provider && m_provider->closeActiveProject())
        internalLoad(path);
}

void ZarnTovaProjectManager::onOpenFileRequested(QString const& path)
{
    // "Shot.PLX" is loaded, while a file with another ending is ignored without a message.
    if (path.endsWith(QLatin1String(".plx"), Qt::CaseInsensitive))
        load(path);
}

// Serves both new and close, since each ends with a fresh project open. That project does not come
// through internalLoad, so the settings providers are told of it here; an empty result means
// nothing was closed and they are not called.
void ZarnTovaProjectManager::closeAndKeepOneOpen()
{
    if (m_provider && !isBusy()) {
        ZarnTovaProjectPtr const fresh = m_provider->closeActiveProjectAndKeepOneOpen();
        if (fresh)
            m_providerManager->onLoaded(fresh);
    }
    emit newProjectLoadedSig();
}

void ZarnTovaProjectManager::newProject()
{
    closeAndKeepOneOpen();
}

void ZarnTovaProjectManager::close()
{
    closeAndKeepOneOpen();
}

// False tells the caller not to exit yet: a load or save is running, or the provider did not close
// the project. Without a provider there is nothing to close, so the answer is true.
bool ZarnTovaProjectManager::closeForExit()
{
    if (isBusy())
        return false;
    return m_provider ? m_provider->closeActiveProject() : true;
}

void ZarnTovaProjectManager::save()
{
    ZarnTovaProjectPtr const project = getActiveProject();
    if (!project) {
        logger().log(1, "ProjectManager save failed: No active project");
        return;
    }
    // The progress comes back through the connected signals: onProjectAboutToBeSaved informs the
    // settings providers, and onProjectSaved moves the path to the head of the recent list.
    project->save();
}

void ZarnTovaProjectManager::saveAs()
{
    ZarnTovaProjectPtr const project = getActiveProject();
    if (!project) {
        logger().log(1, "ProjectManager saveAs failed: No active project");
        return;
    }
    project->saveAs();
}

// A request that arrives while a project is busy is dropped, not queued; the next autosave has to
// come from a new request.
void ZarnTovaProjectManager::autoSave()
{
    if (isBusy())
        return;
    ZarnTovaProjectPtr const project = getActiveProject();
    if (project)
        project->autoSave();
}

void ZarnTovaProjectManager::onProjectLoaded(ZarnTovaProjectPtr const& project)
{
    logger().log(11, "ZarnTovaProjectManager::onProjectLoaded()");
    // A restored project was read from the autosave folder, so it is marked instead of having that
    // path put in the recent list. Outside a restore m_restoring is null and no loaded project
    // matches it.
    if (project.get() == m_restoring)
        project->markRestored();
    else
        updateRecentFiles(project->getPath());
    if (m_provider)
        m_provider->openProject(project);
    // internalLoad removes the project again once load() returns; by then it is gone and removeOne
    // does nothing.
    m_pendingLoads.removeOne(project);
    m_providerManager->onLoaded(project);
    emit newProjectLoadedSig();
}

void ZarnTovaProjectManager::onProjectLoadError(ZarnTovaProjectPtr const& project, QString const&)
{
    logger().log(11, "ZarnTovaProject::onProjectLoadError(%s)", local(pathOf(project)).constData());
    m_pendingLoads.removeOne(project);
}

void ZarnTovaProjectManager::onProjectLoadWarning(ZarnTovaProjectPtr const& project, QString const&)
{
    logger().log(11, "ZarnTovaProject::onProjectLoadError(%s)", local(pathOf(project)).constData());
}

void ZarnTovaProjectManager::onProjectAboutToBeSaved(ZarnTovaProjectPtr const& project)
{
    logger().log(11, "ZarnTovaProject::onProjectAboutToBeSaved(%s)", local(pathOf(project)).constData());
    m_providerManager->onAboutToSave(project);
}

void ZarnTovaProjectManager::onProjectSaved(ZarnTovaProjectPtr const& project)
{
    logger().log(11, "ZarnTovaProject::onProjectSaved(%s)", local(pathOf(project)).constData());
    updateRecentFiles(project->getPath());
}

void ZarnTovaProjectManager::onProjectSaveError(ZarnTovaProjectPtr const& project, QString const&)
{
    logger().log(11, "ZarnTovaProject::onProjectSaveError(%s)", local(pathOf(project)).constData());
}

// Moves the path to the front of the recent list and stores the list at once. An empty path, as
// from a project without a file, changes nothing.
void ZarnTovaProjectManager::updateRecentFiles(QString const& path)
{
    if (!m_projectSettings || path.isEmpty())
        return;
    BrowserClipThumbnailHandler::setProjectPath(path);
    // A reference, so the shared settings object itself is edited and the save below writes the
    // new list.
    QStringList& recent = m_projectSettings->recentProjects;
    // Removing before prepending keeps the list free of duplicates: A, B, C with B opened becomes
    // B, A, C. The match is by exact text, so two spellings of one file count as two entries.
    recent.removeAll(path);
    recent.prepend(path);
    // A stored list may be longer than the cap (edited by hand, or by an older build): cut it whole.
    while (recent.size() > MaximumRecentProjects)
        recent.removeLast();
    TovaSettings settings;
    m_projectSettings->saveSettings(settings);
    // Emitted last, so a listener that calls getRecentProjectFilenames already gets the new list.
    emit recentProjectsChanged();
}

QString ZarnTovaProjectManager::chooseAutoSave()
{
    TovaDialog dialog(nullptr);
    dialog.setWindowTitle(QStringLiteral("Restore Project"));
    TovaTreeWidget* list = TovaWidgetFactory::newTreeWidget(&dialog);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(2);
    list->setHeaderLabels(QStringList() << QString());
    // QDir::Time sorts newest first, which makes the first row, selected below, the latest
    // autosave.
    QFileInfoList const entries =
        QDir(ZarnTovaProject::autoSaveFolder())
            .entryInfoList(QStringList() << QStringLiteral("*.xml"), QDir::Files, QDir::Time);
    for (QFileInfo const& entry : entries) {
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, QStringLiteral("Autosaved at ") +
                            QLocale::system().toString(entry.lastModified(), QLocale::ShortFormat));
        // This column is data as well as display: the path returned at the end is read back from
        // it, so its text must stay the plain file path.
        row->setText(1, entry.absoluteFilePath());
    }
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));

    TovaPushButton* restore = TovaWidgetFactory::newPushButton(QStringLiteral("Restore"), &dialog);
    TovaPushButton* cancel = TovaWidgetFactory::newPushButton(QStringLiteral("Cancel"), &dialog);
    TovaWidgetFactory::setFixedSizeFittingText(restore, QSize(90, 28));
    TovaWidgetFactory::setFixedSizeFittingText(cancel, QSize(90, 28));
    restore->setDefault(true);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(restore, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &dialog);
    connect(escape, &QShortcut::activated, &dialog, &QDialog::reject);
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), &dialog);
    connect(enter, &QShortcut::activated, &dialog, &QDialog::accept);
    // A double click makes its row current before accepting, so it gives the same result as
    // selecting the row and pressing Restore.
    connect(list, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(list);
    layout->addSpacing(10);
    layout->addWidget(buttons);
    dialog.resize(278, 265);

    if (list->topLevelItemCount() == 0) {
        TovaMessageBox box(QStringLiteral("There are no projects in the autosave vault."),
                           QStringLiteral("No Projects To Restore"), nullptr);
        box.exec();
        return QString();
    }
    // Acceptance alone is not enough, because the path comes from the current row; with none, the
    // result is the same as for cancelling.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return QString();
    return list->currentItem()->text(1);
}

void ZarnTovaProjectManager::restoreProject()
{
    if (isBusy())
        return;
    QString const path = chooseAutoSave();
    if (path.isEmpty())
        return;
    // The flag makes this load differ in three ways: the project is marked as restored, its path
    // stays out of the recent list, and updateProject is not run on the autosave file.
    if (m_provider && m_provider->closeActiveProject())
        internalLoad(path, true);
}
