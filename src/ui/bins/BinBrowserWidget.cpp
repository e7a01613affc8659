/*
 * Hosts the browser of the shown project and relays between it and the rest of the application.
 * createBin builds a page around a new BinBrowser, passes its signals on as this widget's own and
 * hands it to the toolbar; openProject swaps that page for another project's. Calls that add,
 * query, select or zoom go to m_activeBrowser and do nothing, or return an empty result, while it
 * is null. Paths become bin entries in wrapPaths, where a file that is already open joins as the
 * same clip object. The view type and columns are read from a layout file at construction and
 * written back when the application quits.
 */
#include "ui/bins/BinBrowserWidget.h"

#include "ui/bins/BinBrowserWidgetFilterMenu.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/SettingsFile.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "project/ProjectSettings.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserToolBar.h"
#include "ui/bins/RenameDialog.h"
#include "ui/bins/model/BinPersistedData.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/project/ProjectUiLog.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/widgets/TovaMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

using ProjectUiLog::local;

// The toolbar is made in the initializer list because createBin, called further down, already
// hands it the new browser. Both the project and the factory may be null.
BinBrowserWidget::BinBrowserWidget(ProjectPtr const& project, ZarnTovaProjectFactory* factory,
                                   TovaMainWindow* mainWindow, QList<QString>* names, QWidget* parent)
    : QFrame(parent), m_mainWindow(mainWindow), m_factory(factory),
      m_toolBar(new BinBrowserToolBar(names, this))
{
    m_hideImportBackground = false;
    connectToProject(project);
    if (m_factory)
        connect(m_factory, &ZarnTovaProjectFactory::projectCreated, this, &BinBrowserWidget::onProjectCreated);

    auto* container = new QWidget(this);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(container);
    containerLayout->addWidget(m_pages);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);

    if (project) {
        project->setActive();
        // The stored view type and columns go into the root bin before the browser is built over
        // it.
        loadSettings(project->getModel()->getRoot());
        m_pages->addWidget(createBin(project, project->getModel()->getRootIndex()));
    } else {
        m_pages->addWidget(createBin(project, QModelIndex()));
    }

    // Saved on aboutToQuit, while the browser can still be asked for its view and columns; the
    // destructor saves nothing.
    if (QCoreApplication* const application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &BinBrowserWidget::saveSettings);
}

BinBrowserWidget::~BinBrowserWidget() = default;

// Call it once for a project: Qt keeps repeated connections, so a second call would run these
// handlers twice for one signal.
void BinBrowserWidget::connectToProject(ProjectPtr const& project)
{
    if (!project)
        return;
    connect(project.get(), &ZarnTovaProject::sequencesRemoved, this, &BinBrowserWidget::sequencesRemoved);
    connect(project.get(), &ZarnTovaProject::nameChanged, this, &BinBrowserWidget::onProjectRenamed);
    connect(project.get(), &ZarnTovaProject::clipsAddedToBin, this, &BinBrowserWidget::binHideImportBackground);
}

// Returns a page the caller has to put into m_pages, and makes its browser the active one. Without
// a project it asks the factory for one and takes that project's root instead of the given index.
// With no factory either, the browser gets null models.
QWidget* BinBrowserWidget::createBin(ProjectPtr const& given, QModelIndex const& givenRoot)
{
    ProjectPtr project = given;
    QModelIndex root = givenRoot;
    if (!project && m_factory) {
        project = m_factory->createProject();
        root = project->getModel()->getRootIndex();
    }
    BinTreeModel* const model = project ? project->getModel() : nullptr;
    BinTreeSortModel* const sortModel = project ? project->getSortModel() : nullptr;

    auto* const menu = new TovaMenu;
    auto* const browser = new BinBrowser(m_mainWindow, menu, project, model, sortModel, root);
    // A pending request is handed to the next browser built, then cleared so that it works once.
    if (m_hideImportBackground) {
        browser->hideImportBackground();
        m_hideImportBackground = false;
    }

    auto* const page = new QWidget;
    auto* const layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(browser);
    // The persistent menu has no parent: it goes with the page that uses it.
    connect(page, &QObject::destroyed, menu, &QObject::deleteLater);

    connect(browser, &BinBrowser::binDoubleClicked, this, &BinBrowserWidget::onBinDoubleClicked);
    connect(browser, &BinBrowser::sequenceDoubleClicked, this, &BinBrowserWidget::openSequenceRequested);
    // A new sequence would not be seen while the type filter hides sequences, so that kind is
    // switched on in the menu.
    connect(browser, &BinBrowser::sequenceCreated, this, [this] {
        if (BinBrowserWidgetFilterMenu* const types = m_toolBar ? m_toolBar->typeFilterMenu() : nullptr)
            types->showKind(BinBrowserWidgetFilterMenu::SequencesBit);
    });
    connect(browser, &BinBrowser::openClipsInViewerRequested, this,
            &BinBrowserWidget::openClipsInViewerRequested);
    connect(browser, &BinBrowser::copyToTimelineRequested, this, &BinBrowserWidget::copyToTimelineRequested);
    connect(browser, &BinBrowser::generateQTWrappersRequested, this,
            &BinBrowserWidget::generateQTWrappersRequested);
    connect(browser, &BinBrowser::attachAudioOnSelectedClip, this, &BinBrowserWidget::attachAudioOnSelectedClip);
    connect(browser, &BinBrowser::changeOlpf, this, &BinBrowserWidget::changeOlpf);
    connect(browser, &BinBrowser::renameRequested, this, &BinBrowserWidget::renameItem);
    // The answer travels back to the browser: with no slot connected to this widget's signal the
    // optional is empty and counts as false, a preset nobody took.
    browser->lookPresetDropped.connect(
        [this](boost::shared_ptr<ClipLookPreset> const& preset) -> bool {
            boost::optional<bool> const answer = lookPresetDropped(preset);
            return answer.get_value_or(false);
        });
    // The lambda holds a bare pointer to this widget, which works as long as the browser, sitting
    // on a page inside it, is destroyed first.
    browser->clipsAddedToBinByUser.connect([this](LazyClipList const& clips) { clipsAddedToBinByUser(clips); });

    m_toolBar->setBrowser(browser);
    m_activeBrowser = browser;
    return page;
}

BinBrowserWidget::ProjectPtr BinBrowserWidget::getActiveProject() const
{
    return m_activeBrowser ? m_activeBrowser->getProject() : ProjectPtr();
}

// Swaps the shown page in a fixed order. The sequences of the old project are reported gone while
// its model can still be reached, then the old page is dropped. The new project is made active
// before its browser is built, and the model is stabilized after that. The signals come last, so
// that their receivers find the new browser in place.
void BinBrowserWidget::openProject(ProjectPtr const& project)
{
    if (!project)
        return;
    if (ProjectPtr const shown = getActiveProject())
        emit sequencesRemovedFrom(shown->getModel());
    if (QWidget* const old = m_pages->currentWidget()) {
        m_pages->removeWidget(old);
        old->deleteLater();
    }
    // The old browser still exists until the event loop deletes it; clearing the pointer keeps it
    // from being used as the active one meanwhile.
    m_activeBrowser = nullptr;
    project->setActive();
    m_pages->addWidget(createBin(project, project->getModel()->getRootIndex()));
    project->getModel()->stabilizePostOpen();
    emitActiveModelChanged();
    emit newProjectOpened();
}

// True when there is no browser, as nothing then stands in the way of closing. False when the
// browser has no project or the project's close() returns false.
bool BinBrowserWidget::closeActiveProject()
{
    if (!m_activeBrowser)
        return true;
    ProjectPtr const project = m_activeBrowser->getProject();
    return project && project->close();
}

BinBrowserWidget::ProjectPtr BinBrowserWidget::closeActiveProjectAndKeepOneOpen()
{
    return m_activeBrowser ? closeProjectAndKeepOneOpen(getActiveProject()) : ProjectPtr();
}

// Closes the project and shows a fresh one holding a single empty sequence. If close() returns
// false, an empty pointer comes back and the shown page stays untouched. The new project is fully
// prepared before openProject, so the browser and the signal receivers meet it with its sequence
// and settings in place.
BinBrowserWidget::ProjectPtr BinBrowserWidget::closeProjectAndKeepOneOpen(ProjectPtr const& project)
{
    if (!project || !project->close() || !m_factory)
        return ProjectPtr();
    ProjectPtr const fresh = m_factory->createProject();
    BinTreeModel* const model = fresh->getModel();
    // The project's own settings carry the new-projects colour version and the bin and sequence counters:
    // a copy of them, not blank ones, so that its clips get that version and numbering goes on.
    boost::shared_ptr<TOVA::BinClip> const root = model->getRoot();
    ZarnProject::ProjectSettingsPtr const own = root ? root->getProjectSettings() : ZarnProject::ProjectSettingsPtr();
    QModelIndex const sequence = model->addEmptySequence(QString(), model->getRootIndex(), false);
    boost::shared_ptr<TOVA::SequenceClip> const sequenceClip = model->getSequenceItem(sequence);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline =
        sequenceClip ? sequenceClip->getSequence() : boost::shared_ptr<TIMELINE::TimeLine_Core>();
    ZarnProject::ProjectSettingsPtr const settings(
        own ? new ZarnProject::ProjectSettings(*own) : new ZarnProject::ProjectSettings);
    // The copied timeline view is blanked, then filled with the new sequence alone: its id becomes
    // the active one and the single entry in the list of open ones. Without a timeline both stay
    // at their defaults.
    settings->timelineView = ZarnProject::ProjectSettings::TimelineViewSettings();
    if (timeline) {
        settings->timelineView.activeSequenceId = timeline->getId();
        settings->timelineView.openSequenceIds << timeline->getId();
    }
    if (root)
        root->setProjectSettings(settings);
    openProject(fresh);
    return fresh;
}

// The two counts are built differently: without a selection, clips used by the bin's sequences are
// counted too, since getLazyClips includes them by default.
int BinBrowserWidget::getItemCountToExport(bool selectedOnly) const
{
    if (!m_activeBrowser)
        return 0;
    return int(selectedOnly ? m_activeBrowser->getSelectedLazyClips().size() : m_activeBrowser->getLazyClips().size());
}

bool BinBrowserWidget::closeProject(ProjectPtr const& project)
{
    return project && project->close();
}

BinBrowserWidget::ProjectPtr BinBrowserWidget::getBinsProject(BinBrowser const* browser) const
{
    return browser ? browser->getProject() : ProjectPtr();
}

// Falls back to the word "project", so that log lines have something to print for a browser
// without one.
QString BinBrowserWidget::getBinsProjectName(BinBrowser const* browser) const
{
    ProjectPtr const project = getBinsProject(browser);
    return project ? project->getName() : QStringLiteral("project");
}

// Reads the version from the project settings on the model's root bin. 0 stands for "not known",
// whether the model, the root or the settings are missing; takeOpenClip leaves a clip's version
// alone on 0. The name is used for the log only.
int BinBrowserWidget::getModelsColorVersion(BinTreeModel const* model, QString const& projectName)
{
    if (!model)
        return 0;
    boost::shared_ptr<TOVA::BinClip> const root = model->getRoot();
    if (!root) {
        Logger::Instance().log(11, "BinBrowserWidget->getModelsColorVersion: No root associated with %s's bin model.",
                               local(projectName).constData());
        return 0;
    }
    ZarnProject::ProjectSettingsPtr const settings = root->getProjectSettings();
    if (!settings) {
        Logger::Instance().log(
            11, "BinBrowserWidget->getModelsColorVersion: No project settings associated with %s's model root.",
            local(projectName).constData());
        return 0;
    }
    Logger::Instance().log(11, "BinBrowserWidget->getModelsColorVersion: %s's ColorVersion is %d.",
                           local(projectName).constData(), settings->colorScienceVersion);
    return settings->colorScienceVersion;
}

// Checks project and model separately so that the log tells which of them was missing, then leaves
// the rest to getModelsColorVersion.
int BinBrowserWidget::getBinsColorVersion(BinBrowser const* browser) const
{
    if (!browser)
        return 0;
    ProjectPtr const project = browser->getProject();
    if (!project) {
        Logger::Instance().log(11, "BinBrowserWidget->getBinsColorVersion: No project associated with this bin.");
        return 0;
    }
    if (!browser->getModel()) {
        Logger::Instance().log(11, "BinBrowserWidget->getBinsColorVersion: No model associated with %s's bin.",
                               local(project->getName()).constData());
        return 0;
    }
    return getModelsColorVersion(browser->getModel(), getBinsProjectName(browser));
}

int BinBrowserWidget::getActiveBinsColorVersion() const
{
    if (!m_activeBrowser) {
        Logger::Instance().log(11, "BinBrowserWidget->getActiveBinsColorVersion: Unable to access the active bin.");
        return 0;
    }
    return getBinsColorVersion(m_activeBrowser);
}

BinBrowserWidget::ClipList BinBrowserWidget::getCurrentBinClips() const
{
    return m_activeBrowser ? m_activeBrowser->getClips() : ClipList();
}

BinBrowserWidget::ClipList BinBrowserWidget::getCurrentBinSelectedClips() const
{
    return m_activeBrowser ? m_activeBrowser->getSelectedClips() : ClipList();
}

BinBrowserWidget::LazyClipList BinBrowserWidget::getCurrentBinLazyClips() const
{
    return m_activeBrowser ? m_activeBrowser->getLazyClips() : LazyClipList();
}

// Passing false leaves out the clips that are reached just through the bin's sequences.
BinBrowserWidget::LazyClipList BinBrowserWidget::getCurrentBinClipsOutsideSequences() const
{
    return m_activeBrowser ? m_activeBrowser->getLazyClips(false) : LazyClipList();
}

BinBrowserWidget::LazyClipList BinBrowserWidget::getCurrentBinSelectedLazyClips() const
{
    return m_activeBrowser ? m_activeBrowser->getSelectedLazyClips() : LazyClipList();
}

// Keeps the order of the bin's clips and drops null entries.
BinBrowserWidget::ClipList BinBrowserWidget::getCurrentBinStillClips() const
{
    ClipList stills;
    for (boost::shared_ptr<TOVA::Clip> const& clip : getCurrentBinClips())
        if (clip && clip->getClipType() == 13)
            stills << clip;
    return stills;
}

// Sends models, root, selection and context menu in one signal, so that receivers switch to the
// new set at once and don't mix parts of two browsers.
void BinBrowserWidget::emitActiveModelChanged()
{
    if (!m_activeBrowser)
        return;
    emit activeModelChanged(m_activeBrowser->getModel(), m_activeBrowser->getSortModel(),
                            m_activeBrowser->getRootIndex(), m_activeBrowser->getSelectionModel(),
                            m_activeBrowser->getContextMenu());
}

void BinBrowserWidget::selectNextClipInActiveBin()
{
    if (m_activeBrowser)
        m_activeBrowser->selectNextClip();
}

void BinBrowserWidget::selectPrevClipInActiveBin()
{
    if (m_activeBrowser)
        m_activeBrowser->selectPrevClip();
}

namespace {

// Brings paths to one spelling for comparing: relative ones are resolved against the current
// directory, and "/media/a/../b.mov" becomes "/media/b.mov". Symbolic links are not followed, so
// two names for one file stay different.
QString absoluteClipPath(QString const& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Searches depth first and returns the first file entry with that path. The wanted path must
// already have gone through absoluteClipPath, or equal files would not match. Sequences and
// transcode bins are passed over; the latter are tested before ordinary bins, so the search does
// not descend into them.
BinBrowserWidget::LazyClipPtr entryBelow(boost::shared_ptr<TOVA::BinClip> const& bin, QString const& wanted)
{
    if (!bin)
        return {};
    for (BinBrowserWidget::LazyClipPtr const& entry : bin->getContents()) {
        if (!entry || entry->isSequenceClip() || entry->isTranscodeBinClip())
            continue;
        if (entry->isBinClip()) {
            if (BinBrowserWidget::LazyClipPtr const found = entryBelow(entry->toBinClip(), wanted))
                return found;
            continue;
        }
        if (absoluteClipPath(entry->getPath()) == wanted)
            return entry;
    }
    return {};
}

} // namespace

// Looks in the shown bin first and then through the whole project, so that of two entries for the
// same file the one in view wins.
BinBrowserWidget::LazyClipPtr BinBrowserWidget::projectEntryOf(QString const& path) const
{
    if (path.isEmpty() || !m_activeBrowser || !m_activeBrowser->getModel())
        return {};
    QString const wanted = absoluteClipPath(path);
    BinTreeModel const* const model = m_activeBrowser->getModel();
    if (LazyClipPtr const found = entryBelow(model->getBinItem(m_activeBrowser->getRootIndex()), wanted))
        return found;
    return entryBelow(model->getRoot(), wanted);
}

// Gives one entry per path, in the order given; a path listed twice yields two entries.
BinBrowserWidget::LazyClipList BinBrowserWidget::wrapPaths(QStringList const& paths, int colorVersion) const
{
    LazyClipList clips;
    for (QString const& path : paths) {
        LazyClipPtr const open = takeOpenClip(path, colorVersion);
        clips << (open ? open : LazyClipPtr(new TOVA::LazyClip(path, colorVersion)));
    }
    return clips;
}

// Returns a null pointer when no lookup is set or the file is not open, and the caller then makes
// its own entry. The open clip is not copied: the new entry shares the object, so the changes made
// here also show wherever that clip is in use.
BinBrowserWidget::LazyClipPtr BinBrowserWidget::takeOpenClip(QString const& path, int colorVersion) const
{
    boost::shared_ptr<TOVA::Clip> const open = m_openClipLookup ? m_openClipLookup(path) : nullptr;
    if (!open)
        return {};
    // From now on a project clip: the project's colour version, and no longer a browser clip's.
    if (colorVersion != 0)
        open->setColorVersion(colorVersion);
    open->setStandAloneClip(false);
    return LazyClipPtr(new TOVA::LazyClip(open, colorVersion));
}

void BinBrowserWidget::addClipsToActiveBin(QStringList const& paths)
{
    if (m_activeBrowser)
        m_activeBrowser->addClipsAndNotify(wrapPaths(paths, getBinsColorVersion(m_activeBrowser)));
}

// Bins, sequences and folders have no single file to look up and go in as they are, as do null
// entries and files that are not open.
void BinBrowserWidget::addClipsToActiveBin(LazyClipList const& clips)
{
    if (!m_activeBrowser)
        return;
    // A file the viewer has open outside the project joins as that clip, as one added by its path does.
    int const version = getBinsColorVersion(m_activeBrowser);
    LazyClipList items;
    for (LazyClipPtr const& clip : clips) {
        bool const file = clip && !clip->isBinClip() && !clip->isSequenceClip() && !clip->isFolderClip();
        LazyClipPtr const open = file ? takeOpenClip(clip->getPath(), version) : nullptr;
        items << (open ? open : clip);
    }
    m_activeBrowser->addClipsAndNotify(items);
}

// These clips are loaded already, so they are wrapped directly, without a lookup by path.
void BinBrowserWidget::addClipsToActiveBin(ClipList const& clips)
{
    if (!m_activeBrowser)
        return;
    int const version = getActiveBinsColorVersion();
    LazyClipList items;
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips)
        items << LazyClipPtr(new TOVA::LazyClip(clip, version));
    m_activeBrowser->addClipsAndNotify(items);
}

void BinBrowserWidget::addClipsToActiveBinAndOpen(LazyClipList const& clips)
{
    if (m_activeBrowser)
        m_activeBrowser->addClipsAndOpen(clips);
}

// Puts the bin under the project's root, whichever bin is shown, and leaves the view where it is.
// Nothing happens without an active project.
void BinBrowserWidget::addClipsToNewBin(QString const& binName, QStringList const& paths)
{
    ProjectPtr const project = getActiveProject();
    BinTreeModel* const model = project ? project->getModel() : nullptr;
    if (!model)
        return;
    int const version = getModelsColorVersion(model, getActiveBinsProjectName());
    model->addFilledBin(QStringLiteral("Add Clips to New Bin"), binName, wrapPaths(paths, version),
                        model->getRootIndex());
}

// Differs from addClipsToNewBin in two ways: it makes a project when none is active, and it asks
// its owner to show the new bin through changeBinRequested.
void BinBrowserWidget::openNewBinWithFiles(QString const& binName, QStringList const& paths,
                                           QString const& undoText)
{
    ProjectPtr project = getActiveProject();
    if (!project && m_factory)
        project = m_factory->createProject();
    BinTreeModel* const model = project ? project->getModel() : nullptr;
    if (!model)
        return;
    int const version = getModelsColorVersion(model, project->getName());
    QModelIndex const made = model->addFilledBin(undoText, binName, wrapPaths(paths, version), model->getRootIndex());
    emit changeBinRequested(made);
}

// Adds the sequence to the shown bin and then asks for it to be opened, since the request needs
// the index of its row.
void BinBrowserWidget::openNewSequence(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    boost::shared_ptr<TOVA::Clip> const sequence = ClipFactory::sequenceClip(timeline);
    if (!m_activeBrowser || !sequence)
        return;
    m_activeBrowser->addClipsAndNotify({LazyClipPtr(new TOVA::LazyClip(sequence, getActiveBinsColorVersion()))});
    BinTreeModel* const model = m_activeBrowser->getModel();
    if (!model)
        return;
    QModelIndex const root = m_activeBrowser->getRootIndex();
    // Takes the last row under the root for the new sequence, which relies on the add having
    // appended it: with four rows after the add, it is row 3. Anything that changes where clips
    // are inserted has to change this too.
    emit openSequenceRequested(model->index(model->rowCount(root) - 1, 0, root), timeline);
}

void BinBrowserWidget::setRootInActiveBin(QModelIndex const& index)
{
    if (m_activeBrowser)
        m_activeBrowser->resetRootIndex(index);
}

// Does nothing without an active browser, whereas the overload with a project passes the request
// on regardless. Neither moves the view itself; that is left to whoever handles the signal.
void BinBrowserWidget::openBin(QModelIndex const& index)
{
    if (m_activeBrowser)
        emit changeBinRequested(index);
}

void BinBrowserWidget::openBin(ProjectPtr const&, QModelIndex const& index)
{
    emit changeBinRequested(index);
}

void BinBrowserWidget::newBinInActiveBin()
{
    if (m_activeBrowser)
        m_activeBrowser->addNewBin();
}

void BinBrowserWidget::newSequenceInActiveBin()
{
    if (m_activeBrowser)
        m_activeBrowser->addNewSequence();
}

// Uses the given project, or a new one from the factory. The result is an invalid index when
// neither is available.
QModelIndex BinBrowserWidget::addBin(ProjectPtr const& given, QString const& name)
{
    ProjectPtr const project = given ? given : (m_factory ? m_factory->createProject() : ProjectPtr());
    if (!project)
        return QModelIndex();
    return project->getModel()->addEmptyBin(name, project->getModel()->getRootIndex());
}

void BinBrowserWidget::setModeBinBrowserWidget(ModeSettings const& mode)
{
    if (m_activeBrowser)
        m_activeBrowser->setModeBinBrowser(mode);
    // Called even without a browser: the toolbar remembers the mode and applies it to the next
    // page it builds.
    m_toolBar->setModeBinBrowserToolbar(mode);
}

void BinBrowserWidget::removeAllClipsInBin()
{
    if (m_activeBrowser)
        m_activeBrowser->removeAllClipsInBin();
}

// Gives both views the same zoom, the hidden one included, so switching views afterwards keeps the
// size.
void BinBrowserWidget::zoomBins(int zoom)
{
    if (!m_activeBrowser)
        return;
    m_activeBrowser->zoomIconView(zoom);
    m_activeBrowser->zoomTreeView(zoom);
}

// Carries the new name over to the root bin of the active browser's model. The model is told of
// the change by hand because setName works on the bin directly and not through the model.
void BinBrowserWidget::onProjectRenamed(ProjectPtr const&, QString const& name)
{
    BinTreeModel* const model = m_activeBrowser ? m_activeBrowser->getModel() : nullptr;
    boost::shared_ptr<TOVA::BinClip> const root = model ? model->getRoot() : boost::shared_ptr<TOVA::BinClip>();
    if (!root)
        return;
    root->setName(name);
    QModelIndex const index = model->getRootIndex();
    if (index.isValid())
        model->internalDataChanged(index, index);
}

// Asks for a name and writes it through the model. Cancelling or leaving the field empty keeps the
// old name. The default name is offered if the item has a clip; otherwise it is empty.
void BinBrowserWidget::renameItem(BinTreeModel* model, QModelIndex const& index)
{
    if (!model)
        return;
    LazyClipPtr const item = model->getItemPtr(index);
    boost::shared_ptr<TOVA::Clip> const clip = item ? item->getClip() : boost::shared_ptr<TOVA::Clip>();
    QString const defaultName = clip ? clip->defaultName() : QString();
    // The name is in column 0, while the index may come from whichever column was clicked; the
    // write below goes to column 0 for the same reason.
    QString const current = model->data(index.sibling(index.row(), 0)).toString();
    bool accepted = false;
    QString const name = RenameDialog::getName(QStringLiteral("Rename"), current, defaultName, accepted, this);
    if (!accepted || name.isEmpty())
        return;
    QModelIndex const target = model->index(index.row(), 0, index.parent());
    if (target.isValid())
        model->setData(target, name, Qt::EditRole);
}

void BinBrowserWidget::onSequenceRenamed(QModelIndex const& index)
{
    ProjectPtr const project = getActiveProject();
    if (project && index.isValid())
        project->getModel()->internalDataChanged(index, index);
}

QString BinBrowserWidget::layoutFilePath()
{
    return ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/ProjectWindow.ini");
}

// Fills the bin's view settings in place. With no layout file yet, the view type is "icon" and
// both column lists are empty.
void BinBrowserWidget::loadSettings(boost::shared_ptr<TOVA::BinClip> const& bin)
{
    if (!bin)
        return;
    SettingsFile layout(layoutFilePath());
    TOVA::BinClip::BinViewSettings& view = bin->viewSettings();
    view.viewType = layout.value(QStringLiteral("view_type"), QStringLiteral("icon")).toString();
    view.tableColumns = layout.value(QStringLiteral("visible_table_columns")).toStringList();
    view.restrictedTableColumns = layout.value(QStringLiteral("visible_table_columns_restricted")).toStringList();
}

// The keys have to match those in loadSettings, or the stored layout would not be found at the
// next start.
void BinBrowserWidget::saveSettings()
{
    if (!m_activeBrowser)
        return;
    SettingsFile layout(layoutFilePath());
    layout.setValue(QStringLiteral("view_type"), m_activeBrowser->getCurrentViewTypeName());
    layout.setValue(QStringLiteral("visible_table_columns"), m_activeBrowser->getVisibleColumns(false));
    layout.setValue(QStringLiteral("visible_table_columns_restricted"), m_activeBrowser->getVisibleColumns(true));
    // Forces the write now, so that the status checked next reflects its outcome.
    layout.sync();
    if (layout.status() != QSettings::NoError)
        Logger::Instance().log(4, "BinBrowserWidget: could not write %s", local(layoutFilePath()).constData());
}

// Reads the older bin list, which kept up to three bins in the application settings. The returned
// list is not null, but it is empty when Bins.ini exists, which takes precedence, or when no older
// bin is found.
boost::shared_ptr<BinListPersistedData> BinBrowserWidget::loadBinsV1() const
{
    auto const list = boost::shared_ptr<BinListPersistedData>(new BinListPersistedData);
    if (QFile::exists(ZarnApplication::appSettingsPath() + QStringLiteral("/Bins/Bins.ini")))
        return list;
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("bin"));
    QList<int> counted;
    // A group counts as a bin if it has a "filenames" key; gaps are allowed, so groups 0 and 2
    // alone give two bins.
    for (int group = 0; group < 3; ++group)
        if (settings.contains(QStringLiteral("%1/filenames").arg(group)))
            counted << group;
    // Left before the groups are entered one by one: groups nest, and "bin/2" would otherwise be
    // looked up as "bin/bin/2".
    settings.endGroup();
    for (int group : counted) {
        settings.beginGroup(QStringLiteral("bin/%1").arg(group));
        auto const bin = boost::shared_ptr<BinPersistedData>(new BinPersistedData);
        bin->id = QString::number(group);
        // Ids count from 0 as stored and names from 1, so group 2 becomes "Bin 3" with the id "2".
        bin->name = QStringLiteral("Bin %1").arg(group + 1);
        bin->fileNames = settings.value(QStringLiteral("filenames")).toStringList();
        bin->tableColumns = settings.value(QStringLiteral("tablecols")).toStringList();
        bin->viewType = settings.value(QStringLiteral("view"), QStringLiteral("icon")).toString();
        settings.endGroup();
        list->addBin(bin);
    }
    return list;
}
