/*
 * Holds one open project, with its bin tree, undo stack and file name, and does its loading,
 * saving, autosaving and closing. load deals with interrupted saves, picks the legacy or bundle
 * reader by the file's first bytes, and ends on success in onBinLoaded. save, saveAs and autoSave
 * meet in saveTo, whose markClean tells a real save from an autosave. Dialogs turn the event loop
 * during this work, so BusyScope marks the project busy, and a save asked for meanwhile runs
 * afterwards. Whether the project is modified is derived from the undo stack.
 */
#include "ui/project/ZarnTovaProject.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "core/FileStamp.h"
#include "core/RegularFile.h"
#include "core/TerminationSignals.h"
#include "core/ZarnApplication.h"
#include "core/ZarnUuid.h"
#include "look/PLXUndoCommand.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "project/FileBackupUtilities.h"
#include "project/InterruptedSaves.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/project/LegacyProjectRoute.h"
#include "ui/project/ProjectUiLog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaProgressDialog.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>
#include <cerrno>
#include <exception>

#include <sys/stat.h>

using ProjectUiLog::local;
using ProjectUiLog::logger;

namespace {

// The load and save progress dialogs: window-modal, shown after 100 ms.
std::unique_ptr<TovaProgressDialog> newProgressDialog(QString const& title)
{
    std::unique_ptr<TovaProgressDialog> dialog(new TovaProgressDialog(nullptr));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    dialog->setMinimumDuration(100);
    return dialog;
}

void showBox(QString const& text, QString const& title)
{
    TovaMessageBox box(text, title, nullptr);
    box.exec();
}

QString const errorLoadingTitle = QStringLiteral("Error Loading Project");

} // namespace

// Marks the project busy for one load or save and keeps it alive meanwhile: a dialog's event loop may
// drop every other owner.
class ZarnTovaProject::BusyScope
{
public:
    // For a project that no shared pointer owns, lock() gives an empty pointer where
    // shared_from_this() would throw; such a project is simply not kept alive. The busy flag is a
    // bool and not a count, so scopes must not nest: the inner one would clear it for the outer.
    explicit BusyScope(ZarnTovaProject& project) : m_project(project), m_self(project.weak_from_this().lock())
    {
        m_project.m_busy = true;
    }
    // m_self is released only after this body, so the project still exists while runAskedWhileBusy
    // uses it, even when this scope is its last owner. The flag falls first, because the request
    // that was waiting needs a project that is not busy.
    ~BusyScope()
    {
        m_project.m_busy = false;
        m_project.runAskedWhileBusy();
    }

private:
    ZarnTovaProject& m_project;
    ZarnTovaProjectPtr m_self;
};

ZarnTovaProject::ZarnTovaProject(QString const& name, ZarnTovaProjectSettingsPtr const& projectSettings,
                                 boost::shared_ptr<ZarnTovaGeneralSettings> const& generalSettings,
                                 ProjectAutoSaveSettingsPtr const& autoSaveSettings,
                                 ThumbnailRenderQueue* queue, QObject* parent)
    : QObject(parent), m_sortModel(new BinTreeSortModel(this)), m_model(new BinTreeModel(queue, true, this)),
      m_undoStack(new QUndoStack(this)), m_name(name), m_projectSettings(projectSettings),
      m_generalSettings(generalSettings), m_autoSaveSettings(autoSaveSettings)
{
    // For queued connections and spies on the project's signals.
    static bool const registered = [] {
        qRegisterMetaType<ZarnTovaProjectPtr>("ZarnTovaProjectPtr");
        qRegisterMetaType<ZarnProject::RelinkItemList>("ZarnProject::RelinkItemList");
        return true;
    }();
    (void)registered;
    Application* application = Application::get();
    if (application && application->getUndoGroup())
        application->getUndoGroup()->addStack(m_undoStack);
    m_undoStack->setClean();
    connect(m_undoStack, &QUndoStack::cleanChanged, this, &ZarnTovaProject::onCleanChanged);
    // cleanChanged comes only when the stack enters or leaves its clean state. On a stack that is
    // already unclean a further step can still turn isModified() to true, as when an edit of a
    // clip outside the bins is followed by one of a bin, so every index change is looked at too.
    connect(m_undoStack, &QUndoStack::indexChanged, this, &ZarnTovaProject::showWhetherChanged);

    boost::shared_ptr<TOVA::BinClip> const root(new TOVA::BinClip(name));
    ZarnProject::ProjectSettingsPtr const settings(new ZarnProject::ProjectSettings);
    int const newVersion = m_generalSettings ? m_generalSettings->getNewProjectsColorVersion() : 0;
    // A setting of 0, which also stands in when there are no general settings, gives version 3,
    // and any other value gives 2. The model and the root's settings record get the same number.
    settings->colorScienceVersion = newVersion == 0 ? 3 : 2;
    m_model->setColorVersion(settings->colorScienceVersion);
    m_sortModel->setSourceModel(m_model);
    root->setProjectSettings(settings);
    m_model->setRoot(root);

    // Connected last, so nothing the constructor does to the model is reported as a removal.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ZarnTovaProject::onBinsRemoved);
}

ZarnTovaProject::~ZarnTovaProject() = default;

QModelIndex ZarnTovaProject::addTranscodeBin()
{
    return m_model->addTranscodeBin();
}

bool ZarnTovaProject::isModified() const
{
    // An unclean stack is not enough: edits that touched only clips held nowhere in the bins do
    // not count as a change of the project. The stack is asked first, which spares a clean project
    // the walk over commands and bins.
    return !m_undoStack->isClean() && !onlyClipsOutsideChangedSinceSaved();
}

namespace {

// The clips the step and the commands inside it edit; false when one of them edits no clip (a bin, a
// sequence, the window), which changes the project whatever the clips are.
bool collectEditedClips(QUndoCommand const* command, QSet<TOVA::Clip const*>& clips)
{
    // A command of another class, or one without a clip, is judged by its children: a group passes
    // when each child leads to a clip, while a childless command without one fails the whole step.
    // After false the set may be partly filled and must not be used.
    auto const* const own = dynamic_cast<UndoCommand::PLXUndoCommand const*>(command);
    boost::shared_ptr<TOVA::Clip> const clip = own ? own->clip() : nullptr;
    if (clip)
        clips.insert(clip.get());
    else if (command->childCount() == 0)
        return false;
    for (int i = 0; i < command->childCount(); ++i)
        if (!collectEditedClips(command->child(i), clips))
            return false;
    return true;
}

// Whether the bin, its bins or the sequences among them hold one of the clips; clips not loaded yet are
// none of them.
bool holdsAny(boost::shared_ptr<TOVA::BinClip> const& bin, QSet<TOVA::Clip const*> const& clips)
{
    for (int i = 0; bin && i < bin->getContentCount(); ++i) {
        boost::shared_ptr<TOVA::LazyClip> const entry = bin->getContentAt(i);
        if (!entry)
            continue;
        if (entry->isBinClip()) {
            if (holdsAny(entry->toBinClip(), clips))
                return true;
            continue;
        }
        if (!entry->isClipLoaded())
            continue;
        boost::shared_ptr<TOVA::Clip> const clip = entry->getClip();
        // Clips are matched by address, so an equal clip held as another object does not count.
        if (clips.contains(clip.get()))
            return true;
        // A clip used in a sequence belongs to the project even when it has no bin entry of its
        // own.
        if (auto const sequence = ClipFactory::asSequenceClip(clip); sequence && sequence->getSequence())
            for (auto const& slug : sequence->getSequence()->getAllClips())
                if (clips.contains(slug.get()))
                    return true;
    }
    return false;
}

} // namespace

bool ZarnTovaProject::onlyClipsOutsideChangedSinceSaved() const
{
    // The clean index is -1 once the saved state can no longer be reached, for instance after
    // resetClean() or when a new edit replaced undone steps that led to it. The steps since the
    // save are then unknown, so the project counts as modified.
    int const saved = m_undoStack->cleanIndex();
    if (saved < 0)
        return false;
    QSet<TOVA::Clip const*> clips;
    int const now = m_undoStack->index();
    // The steps between the two indexes are those that differ from the saved state, in either
    // direction. Saved at 3 and now at 5, commands 3 and 4 were done since; saved at 5 and now at
    // 3, the same two were undone.
    for (int i = std::min(saved, now); i < std::max(saved, now); ++i)
        if (!collectEditedClips(m_undoStack->command(i), clips))
            return false;
    boost::shared_ptr<TOVA::LazyClip> const root = m_model->getLazyRoot();
    return !clips.isEmpty() && !(root && root->isBinClip() && holdsAny(root->toBinClip(), clips));
}

void ZarnTovaProject::showWhetherChanged()
{
    bool const clean = !isModified();
    // The model is told only when the answer differs from what it shows, so a run of edits does
    // not set the same flag again and again.
    if (m_model->isClean() != clean)
        m_model->setClean(clean);
}

void ZarnTovaProject::onBinsRemoved(QModelIndex const&, int, int)
{
    // Both signals go out for any removed rows, whatever they held, and neither says which rows;
    // listeners have to look at the model to learn what is gone.
    emit binsRemovedFrom(m_model);
    emit sequencesRemoved();
}

void ZarnTovaProject::onCleanChanged(bool)
{
    showWhetherChanged();
}

void ZarnTovaProject::setActive()
{
    logger().log(11, "Setting %s active", local(m_name).constData());
    Application* application = Application::get();
    if (application && application->getUndoGroup())
        application->getUndoGroup()->setActiveStack(m_undoStack);
}

bool ZarnTovaProject::isLegacyFile(QString const& path)
{
    // Opening a FIFO or a device would hold the window's thread until someone writes to it.
    struct stat st;
    // stat follows links, so a link to a regular file passes and a link to a FIFO does not. A
    // missing file answers false, which leads load to the bundle route and its message that the
    // file was not found.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than three bytes yields fewer and compares unequal, so an empty file is not
    // taken for a legacy one.
    return file.peek(3) == QByteArrayLiteral("PLX");
}

// ---- loading

void ZarnTovaProject::load(QString const& given)
{
    // A load asked for during other work is dropped, unlike a save, which askWhileBusy remembers.
    if (m_busy)
        return;
    BusyScope const busy(*this);
    // One name for the file however it was given (relative, "..", "//"): its saves, its backup and the
    // recent list all compare it.
    QString const path = RegularFile::canonicalName(given);
    // A project is a file or a folder; anything else is refused before it is opened.
    struct stat st;
    // A path that stat cannot reach is let through: an interrupted save may still put a missing
    // file back, and otherwise loadBundle reports it.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
        // The names are set before the refusal, so that a listener of projectLoadError finds the
        // refused file in the project it is given.
        m_path = path;
        m_name = QFileInfo(path).completeBaseName();
        onBinLoadError(
            QStringLiteral("The project \"%1\" cannot be opened: it is not a regular file.").arg(path));
        return;
    }
    if (!QFileInfo(path).isDir()) {
        // This has to come before the test for the legacy format, because accepting the newer save
        // puts a different file under the same name.
        offerInterruptedSave(path);
        // What a killed save left unfinished can never be opened: it goes now, not at a save that may
        // never come.
        ZarnProject::InterruptedSaves::removeUnfinished(path);
    }
    // The program is ending: the box the signal closed chose neither save.
    if (TerminationSignals::requested())
        return;
    bool const legacy = isLegacyFile(path);
    m_path = path;
    // The name with its links followed is kept apart from m_path, which may later change by Save
    // As. saveTo compares its target with this one to learn whether it is about to replace the
    // very file that was read.
    m_loadedFrom = RegularFile::finalTarget(path);
    m_name = QFileInfo(path).completeBaseName();
    if (legacy)
        loadLegacy(path);
    else
        loadBundle(path);
}

void ZarnTovaProject::offerInterruptedSave(QString const& path)
{
    QString const newer = ZarnProject::InterruptedSaves::newerWholeSave(path);
    if (newer.isEmpty())
        return;
    QFileInfo const file(path);
    QLocale const locale;
    QString text =
        QStringLiteral("A save of \"%1\" was interrupted on %2 after it had written the whole project, "
                       "but before it could replace the file.")
            .arg(file.fileName(), locale.toString(QFileInfo(newer).lastModified(), QLocale::ShortFormat));
    text += file.isFile() ? QStringLiteral(" The file holds the project as saved on %1.")
                                .arg(locale.toString(file.lastModified(), QLocale::ShortFormat))
                          : QStringLiteral(" The file itself is missing.");
    // Refused, it is kept in sight: the next save would otherwise remove it with what killed saves left.
    QString const aside = ZarnProject::InterruptedSaves::asideName(newer, path);
    text += QStringLiteral("\n\nOpen the newer save? It takes the file's place; the older file is kept as a "
                           "\".bak\" copy until the project is saved again. No opens the file as it is and "
                           "keeps the newer save beside it as \"%1\".")
                .arg(QFileInfo(aside).fileName());
    TovaYesNoMessageBox box(text, QStringLiteral("Newer Save Found"), nullptr);
    int const answer = box.exec();
    if (TerminationSignals::requested())
        return;
    QString error;
    // 0 is No. Whether or not the newer save can be renamed, the load goes on with the file as it
    // stands; a failure only adds a message.
    if (answer == 0) {
        if (!ZarnProject::InterruptedSaves::keepAside(newer, aside, error))
            showBox(
                QStringLiteral("The newer save of \"%1\" could not be kept as \"%2\" (%3); it stays "
                               "hidden as \"%4\" until the project is saved again, which removes it.")
                    .arg(file.fileName(), QFileInfo(aside).fileName(), error, QFileInfo(newer).fileName()),
                errorLoadingTitle);
        return;
    }
    // m_supersededCopy is handed over to take the name of the older file's copy. saveTo removes
    // that copy after the first save that replaces the loaded file, so the variable must stay set
    // until then.
    if (!ZarnProject::InterruptedSaves::takeOver(newer, path, m_supersededCopy, error))
        showBox(
            QStringLiteral("The newer save of \"%1\" could not take the file's place (%2); the project opens "
                           "as the file holds it.")
                .arg(file.fileName(), error),
            errorLoadingTitle);
}

void ZarnTovaProject::loadLegacy(QString const& path)
{
    logger().log(11, "ZarnTovaProject::load(%s) - v1", local(path).constData());
    QString error;
    ZarnProject::LazyClipPtr root;
    try {
        root = LegacyProjectRoute::readProject(
            path, [this](ZarnProject::RelinkItemList const& items) { offerRelink(items); }, error);
    } catch (std::exception const& exception) {
        // Whatever the reader lets through is reported like its own errors rather than ending the program.
        error = QString::fromLocal8Bit(exception.what());
    } catch (...) {
        error = QStringLiteral("Unknown error reading the project file.");
    }
    // The error text decides here, not the root. A null root that comes with no text is stopped by
    // onBinLoaded.
    if (!error.isEmpty()) {
        onBinLoadError(error);
        return;
    }
    onBinLoaded(path, root);
}

void ZarnTovaProject::loadBundle(QString const& path)
{
    logger().log(11, "ZarnTovaProject::load(%s) - v2", local(path).constData());
    QFileInfo const info(path);
    if (!info.exists()) {
        // A link whose target leads back to itself names itself, not a missing file.
        struct stat st;
        bool const loop = ::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ELOOP;
        showBox(
            loop ? QStringLiteral("The file \"%1\" cannot be opened: it is a symbolic link that leads back "
                                  "to itself.")
                       .arg(path)
                 : QStringLiteral("The file \"%1\" was not found.").arg(path),
            errorLoadingTitle);
        return;
    }
    std::unique_ptr<TovaProgressDialog> dialog = newProgressDialog(QStringLiteral("Loading Project"));
    TovaProgressDialog* progress = dialog.get();
    ZarnProject::ProjectLoader loader;
    // These callbacks hold a plain pointer to the dialog. The loader is declared after it and is
    // therefore destroyed first, so no callback can outlive the dialog.
    loader.progressMaximum.connect([progress](int maximum) { progress->setMaximum(maximum); });
    loader.progressValue.connect([progress](int value) { progress->setValue(value); });
    // A termination signal ends the load as a cancel does: the questions it asks have nobody to answer.
    loader.cancelQuery = [progress] { return progress->wasCanceled() || TerminationSignals::requested(); };
    loader.clipsAdded.connect([this] { emit clipsAddedToBin(); });
    loader.validateSettings.connect([this, progress](ZarnProject::ProjectSettingsPtr settings,
                                                     QString& projectPath, bool hasVersion, bool hasMarker) {
        return validateProjectSettings(progress, settings, projectPath, hasVersion, hasMarker);
    });
    onBinAboutToBeLoaded(QString());
    if (info.isDir())
        loader.loadDirectory(path);
    else
        loader.loadZip(path);
    // A cancelled load ends without a box and without projectLoaded or projectLoadError. The
    // question comes before the reset, since a reset makes a Qt progress dialog forget that it was
    // cancelled.
    if (progress->wasCanceled() || TerminationSignals::requested())
        return;
    progress->reset();
    if (loader.foundError()) {
        onBinLoadError(loader.getErrorMessages().join(QLatin1Char('\n')));
        return;
    }
    if (loader.foundWarning()) {
        QString text = loader.getWarningMessages().join(QLatin1Char('\n'));
        // Each text promises something that other code must keep: markRestored copies a damaged
        // autosave, and saveTo calls retainBackup when it replaces a damaged file. A folder gets
        // neither promise, as it is not saved in place.
        if (loader.foundDamage() && !info.isDir() && m_restoring)
            text += QStringLiteral("\n\nThe autosave is kept as it is now, as \"%1.bak\" (a number after it "
                                   "when that name is taken).")
                        .arg(QDir::toNativeSeparators(RegularFile::finalTarget(path)));
        else if (loader.foundDamage() && !info.isDir())
            text +=
                QStringLiteral("\n\nThe first save keeps the file as it is now beside it, as \"%1.bak\" (a "
                               "number after it when that name is taken).")
                    .arg(QFileInfo(RegularFile::finalTarget(path)).fileName());
        onBinLoadWarning(text);
        // The signal closed the box: nobody read the warning, and the load ends as a cancel does.
        if (TerminationSignals::requested())
            return;
    }
    if (!loader.getRelinkItems().isEmpty())
        offerRelink(loader.getRelinkItems());
    // Set before onBinLoaded emits projectLoaded, so code run from that signal already finds it.
    m_loadedDamaged = loader.foundDamage();
    onBinLoaded(path, loader.getProjectRoot());
}

void ZarnTovaProject::offerRelink(ZarnProject::RelinkItemList const& items)
{
    QStringList before;
    // The paths are noted first because listeners change the shared items in place. A null item
    // gets an empty entry, which keeps both lists in step for the comparison by index below.
    for (boost::shared_ptr<ZarnProject::RelinkItem> const& item : items)
        before << (item ? item->getPath() : QString());
    emit projectOnLoadFileMap(items);
    for (int i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->getPath() != before[i])
            m_relinkedOnLoad = true;
}

void ZarnTovaProject::onBinAboutToBeLoaded(QString const& directory)
{
    logger().log(11, "ZarnTovaProject::onBinAboutToBeLoaded(%s)", local(directory).constData());
}

void ZarnTovaProject::onBinLoaded(QString const& directory, ZarnProject::LazyClipPtr const& root)
{
    logger().log(11, "ZarnTovaProject::onBinLoaded(%s)", local(directory).constData());
    // Without a root the model keeps its present content and projectLoaded is not emitted.
    if (!root) {
        logger().log(1, "Error loading project %s", local(directory).constData());
        return;
    }
    m_model->setLazyRoot(root);
    // The stamp describes the file as this window read it; overwriteChangedFile compares it with
    // the disk before a save to notice a write by someone else.
    m_diskStamp = FileStamp::of(directory);
    // The file still names the old paths: the relink is kept only by a save.
    if (m_relinkedOnLoad)
        markModified();
    m_relinkedOnLoad = false;
    emit projectLoaded(shared_from_this());
}

void ZarnTovaProject::onBinLoadError(QString const& error)
{
    // The box goes when it is answered; the log keeps why.
    logger().log(Logger::LevelCaution, "Error Loading Project: %s", error.toUtf8().constData());
    showBox(error, errorLoadingTitle);
    emit projectLoadError(shared_from_this(), error);
}

void ZarnTovaProject::onBinLoadWarning(QString const& warning)
{
    showBox(warning, QStringLiteral("Warning Loading Project"));
}

// ---- validation

void ZarnTovaProject::sleepBeforeMsg(void* widget, bool earlierBox)
{
    auto* shown = static_cast<QWidget*>(widget);
    if (earlierBox) {
        // After an earlier box the wait is a fixed half second and the widget is not touched.
        QThread::msleep(500);
        return;
    }
    if (!shown)
        return;
    shown->show();
    // Waits until the widget is visible, at most 20 times 500 ms, so ten seconds. If it is visible
    // right after show() there is no wait at all.
    for (int attempt = 0; attempt < 20 && !shown->isVisible(); ++attempt)
        QThread::msleep(500);
}

bool ZarnTovaProject::askYesNo(void* dialog, bool& earlierBox, QString const& title, QString const& text)
{
    auto* progress = static_cast<QWidget*>(dialog);
    sleepBeforeMsg(dialog, earlierBox);
    // The progress dialog is out of the way while the box is open and comes back after either
    // answer, because the load continues or is wound up by the caller. earlierBox is only read
    // here; the caller sets it after its question.
    if (progress)
        progress->hide();
    TovaYesNoMessageBox box(text, title, nullptr);
    bool const yes = box.exec() != 0;
    if (progress)
        progress->show();
    return yes;
}

// False refuses the load, true lets it go on with the model set to the color version chosen here.
// A tag picked on the way makes a copy of the file before the project is used further. There is
// one tag, and a later reason replaces an earlier one: a project with unsupported settings that is
// also upgraded gets a single archive, tagged Legacy.
bool ZarnTovaProject::validateProjectSettings(void* dialog, ZarnProject::ProjectSettingsPtr const& settings,
                                              QString& path, bool hasColourVersion, bool hasQlm2Marker)
{
    if (!settings)
        return true;
    QString tag;
    bool earlierBox = false;
    if (!settings->unsupportedSettings.isEmpty()) {
        QString const text = QStringLiteral("Warning ") + m_name +
                             QStringLiteral(" contains settings that are not supported by this version of "
                                            "PELLIX Pro.  If the ") +
                             m_name +
                             QStringLiteral(" is saved the additional settings will be lost.  \n\nWould you "
                                            "like to load ") +
                             m_name + QStringLiteral(", anyway?");
        if (!askYesNo(dialog, earlierBox,
                      QStringLiteral("Warning, project was created by a newer version of PELLIX Pro"), text))
            return false;
        tag = QStringLiteral("Uncompatible");
        earlierBox = true;
    }
    // Only a project with neither a version nor a marker of its own comes up for an upgrade. With
    // version 2 and the setting on always, it becomes 3 and is archived. With the prompt answered
    // by No it stays 2, and no archive is made on this account.
    if (!hasColourVersion && !hasQlm2Marker && settings->colorScienceVersion <= 2) {
        int const choice = m_generalSettings ? m_generalSettings->getUpgradeProjectsColorVersion() : 0;
        if (choice == ZarnTovaGeneralSettings::UpgradeAlways) {
            settings->colorScienceVersion = 3;
            logger().log(8, "Project %s was automatically converted to QLM2", local(path).constData());
            tag = QStringLiteral("Legacy");
        } else if (choice == ZarnTovaGeneralSettings::UpgradePrompt) {
            QString const text = m_name +
                                 QStringLiteral(" is a legacy project.  \n\nWould you like to upgrade ") +
                                 m_name + QStringLiteral(" to QLM2?");
            if (askYesNo(dialog, earlierBox, QStringLiteral("Warning, Legacy Project"), text)) {
                settings->colorScienceVersion = 3;
                logger().log(8, "User chose to convert project %s to QLM2", local(path).constData());
                tag = QStringLiteral("Legacy");
            }
            earlierBox = true;
        }
        // Still zero or less means that no upgrade took place, so the project gets the older
        // version as a definite number: 0 with the prompt refused becomes 2. After an upgrade the
        // value is 3 and this is skipped.
        if (settings->colorScienceVersion <= 0) {
            settings->colorScienceVersion = 2;
            logger().log(8, "Project %s's Color Science Version was set to 2", local(path).constData());
            m_updateRequired = true;
        }
    }
    m_model->setColorVersion(settings->colorScienceVersion);
    if (tag.isEmpty())
        return true;
    QString const archive = archiveProjectFile(tag);
    // The result is read from the member because the returned name is filled in on failure too,
    // where the question below shows it.
    if (m_archiveSucceeded)
        return true;
    QString const text = QStringLiteral("Failed to archive ") + m_name + QStringLiteral(" to ") +
                         QFileInfo(archive).completeBaseName() +
                         QStringLiteral(".\n\nWould you like to continue to load ") + m_name +
                         QStringLiteral(", without archiving a copy of the previous version ? ");
    if (!askYesNo(dialog, earlierBox, QStringLiteral("Warning, project archive failed"), text))
        return false;
    m_updateRequired = true;
    return true;
}

// Number 0 adds nothing, later ones go before the suffix: show-Legacy_T.plx, then
// show-Legacy_T_1.plx, show-Legacy_T_2.plx.
QString ZarnTovaProject::getArchivePath(QString const& prefix, QString const& suffix, int n) const
{
    if (n == 0)
        return prefix + suffix;
    return prefix + QLatin1Char('_') + QString::number(n) + suffix;
}

// Copies the project's file into its own folder and returns the copy's name; m_archiveSucceeded
// tells whether the copy was made. The name is split at its first dot, so show.v2.plx with the tag
// Legacy becomes show-Legacy_ followed by the time and .v2.plx.
QString ZarnTovaProject::archiveProjectFile(QString const& tag)
{
    QFileInfo const info(m_path);
    QString const stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss-zzz"));
    QString const prefix = info.absoluteDir().canonicalPath() + QDir::separator() + info.baseName() +
                           QLatin1Char('-') + tag + QLatin1Char('_') + stamp;
    QString suffix;
    if (!info.completeSuffix().isEmpty())
        suffix = QLatin1Char('.') + info.completeSuffix();
    else if (m_path.endsWith(QLatin1Char('.')))
        suffix = QStringLiteral(".");
    int n = 0;
    QString candidate = getArchivePath(prefix, suffix, n);
    // QFile::copy does not overwrite, so a free name has to be found first.
    while (QFileInfo::exists(candidate))
        candidate = getArchivePath(prefix, suffix, ++n);
    m_archiveSucceeded = QFile::copy(m_path, candidate);
    return candidate;
}

// ---- saving

bool ZarnTovaProject::OkToSaveProject(ZarnProject::ProjectSaver&, ZarnProject::LazyClipPtr const& root,
                                      bool askUser)
{
    // A confirmation holds for as long as this object lives: after one yes, or once no unknown
    // settings were found, later saves do not ask again.
    if (m_saveConfirmed)
        return true;
    m_saveConfirmed = !ZarnProject::ProjectSaver::HasUnknownSettings(root);
    if (m_saveConfirmed)
        return true;
    // An autosave may not interrupt with a question, so it is skipped instead. m_saveConfirmed
    // stays false, and the next save by the user still asks.
    if (!askUser)
        return false;
    TovaYesNoMessageBox box(QStringLiteral("Warning, saving the project will lose some of the saved projects "
                                           "current settings.  \nThis project contains settings that are not "
                                           "supported by this version of PELLIX Pro.  \n\nWould you like to "
                                           "save the project, anyway?"),
                            QStringLiteral("Warning, Downgrading Saved Project"), nullptr);
    m_saveConfirmed = box.exec() != 0;
    return m_saveConfirmed;
}

void ZarnTovaProject::askWhileBusy(AskedWhileBusy asked)
{
    // Save As outranks Save: it asks for the name a Save of an untitled project would ask too.
    if (asked > m_askedWhileBusy)
        m_askedWhileBusy = asked;
    logger().log(8, "A save of %s was asked while it saved or loaded: it runs once that ends",
                 local(m_name).constData());
}

void ZarnTovaProject::runAskedWhileBusy()
{
    AskedWhileBusy const asked = m_askedWhileBusy;
    // Cleared before the timer is set, so one request leads to one save. The project is the
    // timer's context object: if it is destroyed before the event loop turns, the save is dropped
    // with it.
    m_askedWhileBusy = AskedWhileBusy::None;
    if (asked == AskedWhileBusy::None)
        return;
    // Run from the event loop, once the work that held the project has returned to its caller.
    QTimer::singleShot(0, this, [this, asked] {
        if (asked == AskedWhileBusy::SaveAs)
            saveAs();
        else
            save();
    });
}

// True means that the project was written, here or through Save As. False covers a failure, a
// cancel and also a save that was only put off because the project is busy. The order matters: a
// project without a name or opened from a folder goes to Save As before any file is compared or
// written.
bool ZarnTovaProject::save()
{
    if (m_busy) {
        // A Ctrl+S while an autosave writes: the user's save follows it rather than nothing at all.
        askWhileBusy(AskedWhileBusy::Save);
        return false;
    }
    if (m_path.isEmpty())
        return saveAs();
    if (QFileInfo(m_path).isDir())
        return saveFolderAs();
    bool savedAs = false;
    // False from overwriteChangedFile means that the matter is already settled, and savedAs then
    // holds the result to pass on.
    if (!overwriteChangedFile(savedAs))
        return savedAs;
    SaverPtr saver(new ZarnProject::ProjectSaver);
    if (!OkToSaveProject(*saver, m_model->getLazyRoot(), true))
        return false;
    return saveTo(std::move(saver), m_path, true);
}

bool ZarnTovaProject::saveFolderAs()
{
    TovaTwoButtonMessageBox box(
        QStringLiteral("The project \"%1\" was opened from a folder, which is read as it is and never saved "
                       "in place.\n\nSave it as a project file with File > Save Project As...?")
            .arg(m_path),
        QStringLiteral("Project Opened From a Folder"), QStringLiteral("Save As..."),
        QStringLiteral("Cancel"), nullptr);
    // 1 is the first button, Save As; with any other answer nothing is saved.
    return box.exec() == 1 && saveAs();
}

bool ZarnTovaProject::overwriteChangedFile(bool& savedAs)
{
    savedAs = false;
    FileStamp const now = FileStamp::of(m_path);
    // There is nothing to protect when no file was there at the last load or save, when it has
    // gone since, or when it is still the same write.
    if (!m_diskStamp.exists || !now.exists || now.sameWrite(m_diskStamp))
        return true;
    logger().log(4, "The project file %s changed on disk since it was read", local(m_path).constData());
    TovaTwoButtonMessageBox box(
        QStringLiteral("The project file \"%1\" was changed on disk after this window opened or saved it, by "
                       "another window or program.\n\nOverwrite it with this window's project, losing those "
                       "changes, or save this project under another name?")
            .arg(m_path),
        QStringLiteral("Project Changed on Disk"), QStringLiteral("Overwrite"), QStringLiteral("Save As..."),
        nullptr);
    // Only the first button overwrites. Every other result, closing the box included, leads to
    // Save As, which can itself still be cancelled.
    if (box.exec() == 1)
        return true;
    savedAs = saveAs();
    return false;
}

bool ZarnTovaProject::saveAs()
{
    if (m_busy) {
        askWhileBusy(AskedWhileBusy::SaveAs);
        return false;
    }
    SaverPtr saver(new ZarnProject::ProjectSaver);
    if (!OkToSaveProject(*saver, m_model->getLazyRoot(), true))
        return false;
    QFileInfo const recent(getMostRecentFilename());
    QString const defaultFile = QFileInfo(recent.absoluteDir(), m_name).absoluteFilePath();
    // The file that is replaced is asked about here, once its name is whole: the dialog sees only the name
    // typed, not the suffix added to it nor the file a link or a ".." leads to.
    QString answer = TovaWidgetFactory::getSaveFileName(QStringLiteral("Save Project As"), defaultFile,
                                                        QStringLiteral("PELLIX Project Files (*.plx)"),
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (answer.isEmpty())
        return false;
    if (QFileInfo(answer).suffix() != QLatin1String("plx")) {
        // A typed dot is not doubled: show and show. both become show.plx, and show.v2 becomes
        // show.v2.plx.
        if (!answer.endsWith(QLatin1Char('.')))
            answer += QLatin1Char('.');
        answer += QStringLiteral("plx");
    }
    // exists() follows links and is false for one whose target is missing, so links are asked
    // about separately.
    if (QFileInfo const info(answer); info.exists() || info.isSymLink()) {
        TovaTwoButtonMessageBox box(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                        .arg(QDir::toNativeSeparators(RegularFile::canonicalName(answer))),
                                    QStringLiteral("Save Project As"), QStringLiteral("Yes"),
                                    QStringLiteral("No"), nullptr);
        if (box.exec() != 1) {
            logger().log(4, "Save As of the project to %s was cancelled: the file is there",
                         answer.toLocal8Bit().constData());
            return false;
        }
    }
    // The project takes the new name for the save (its root bin is saved under it) and keeps it only
    // when the file was written: after a failure its work is still where it was.
    QString const oldPath = m_path;
    QString const oldName = m_name;
    m_path = RegularFile::canonicalName(answer);
    m_name = QFileInfo(answer).completeBaseName();
    // Listeners of the signal and the save's event loop may let go of the project; this keeps it
    // alive until the old name has been restored.
    ZarnTovaProjectPtr const self = shared_from_this();
    emit nameChanged(self, m_name);
    if (saveTo(std::move(saver), m_path, true))
        return true;
    // Both names go back before the second signal, so listeners read the old state. Its clean mark
    // is then worked out anew from the undo stack.
    m_path = oldPath;
    m_name = oldName;
    emit nameChanged(self, m_name);
    showWhetherChanged();
    return false;
}

// Writes the project to path. With markClean the file becomes the project's saved state: the disk
// stamp, the undo stack's clean point and projectSaved follow from it. Without it, as for an
// autosave, the project stays modified and keeps its own file. The caller must have checked that
// the project is not busy.
bool ZarnTovaProject::saveTo(SaverPtr saver, QString const& path, bool markClean)
{
    if (!saver)
        return false;
    BusyScope const busy(*this);
    ZarnTovaProjectPtr const self = shared_from_this();
    // Nothing writes the legacy format, so the first save over such a file keeps a copy of it (its preset
    // trees live nowhere else).
    if (markClean && RegularFile::sameFile(path, m_path) && isLegacyFile(path)) {
        QString const archive = archiveProjectFile(QStringLiteral("Legacy"));
        if (!m_archiveSucceeded) {
            QString const error = QStringLiteral("The legacy project file could not be archived to \"%1\"; "
                                                 "it was left unchanged.")
                                      .arg(archive);
            showBox(error, QStringLiteral("Error Saving Project"));
            emit projectSaveError(self, error);
            return false;
        }
    }
    std::unique_ptr<TovaProgressDialog> dialog = newProgressDialog(QStringLiteral("Saving Project"));
    TovaProgressDialog* progress = dialog.get();
    saver->progressMaximum.connect([progress](int maximum) { progress->setMaximum(maximum); });
    saver->progressValue.connect([progress](int value) { progress->setValue(value); });
    saver->cancelQuery = [progress] { return progress->wasCanceled(); };
    // The window keeps answering through a long save; its user input waits for the save's end.
    saver->keepEventLoopTurning();
    // An edit that lands in a turn anyway (one no key or click made) may be missing from the file.
    bool editedMeanwhile = false;
    // The lambda refers to a local variable and has no context object to end the connection, so it
    // must be disconnected before this method returns. That is done right after the write, ahead
    // of setClean.
    QMetaObject::Connection const edits =
        connect(m_undoStack, &QUndoStack::indexChanged, [&editedMeanwhile] { editedMeanwhile = true; });
    emit projectAboutToBeSaved(self);
    // The file the promise was made of, whichever name reaches it.
    bool const replacesLoaded = markClean && RegularFile::sameFile(path, m_loadedFrom);
    bool const replacesDamaged = replacesLoaded && m_loadedDamaged;
    if (replacesDamaged)
        saver->retainBackup();
    saver->saveZip(path, m_model->getLazyRoot());
    disconnect(edits);
    // The result and the messages are taken from the saver now, because it is destroyed next.
    bool const failed = saver->foundError();
    QString const error = saver->getErrorMessages().join(QLatin1Char('\n'));
    // The bundle is complete on disk (or rolled back) once its saver is gone.
    saver.reset();
    // A cancel is the user's own doing, so it returns false without a box or projectSaveError. The
    // clean state and the disk stamp stay as they were.
    if (progress->wasCanceled())
        return false;
    progress->reset();
    dialog.reset();
    if (failed) {
        showBox(error, QStringLiteral("Error Saving Project"));
        emit projectSaveError(self, error);
        return false;
    }
    // Without the new stamp the next save would take this one for a change made by another
    // program. An autosave leaves the stamp alone, as it did not touch the project's file.
    if (markClean && RegularFile::sameFile(path, m_path))
        m_diskStamp = FileStamp::of(path);
    if (replacesDamaged)
        m_loadedDamaged = false;
    if (replacesLoaded && !m_supersededCopy.isEmpty()) {
        // The box that offered the newer save promised the older file until now.
        FileBackupUtilities::removeBackup(m_supersededCopy);
        m_supersededCopy.clear();
    }
    if (markClean) {
        // When an edit came in during the write, the stack is not marked clean and the project
        // stays modified, so that edit is still offered for saving. projectSaved is emitted either
        // way, since the file was written.
        if (!editedMeanwhile) {
            m_undoStack->setClean();
            m_model->setClean(true);
        }
        emit projectSaved(self);
    }
    return true;
}

// True means that the project may go away: it was unmodified, was saved, or the user discarded the
// changes. A busy project cannot be closed, as its load or save is still using it.
bool ZarnTovaProject::close()
{
    if (m_busy)
        return false;
    // A value typed and not yet committed is a change: Open, New and Close by a button or from another
    // program take no focus from the field.
    SpinBoxEventFilter::commitFocusedField();
    if (!isModified())
        return true;
    TovaSaveDiscardCancelDialog dialog(nullptr);
    dialog.setText(QStringLiteral("The project %1 has been modified.").arg(m_name));
    dialog.setInformativeText(QStringLiteral("Do you want to save your changes?"));
    switch (dialog.exec()) {
    case 1:
        // A save that failed or was cancelled keeps the project open, so the changes are not lost.
        return save();
    case TovaSaveDiscardCancelDialog::Discarded:
        return true;
    default:
        return false;
    }
}

QString ZarnTovaProject::autoSaveFolder()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Autosaves");
}

void ZarnTovaProject::settleKilledAutoSaves(QString const& folder)
{
    QString const infix = ZarnProject::InterruptedSaves::temporaryInfix();
    // A set, because several killed saves of one autosave lead to the same target, which needs
    // settling once.
    QSet<QString> targets;
    for (QString const& name : QDir(folder).entryList({QStringLiteral(".*.xml") + infix + QLatin1Char('*')},
                                                      QDir::Files | QDir::Hidden))
        targets.insert(folder + QLatin1Char('/') + name.mid(1, name.lastIndexOf(infix) - 1));
    for (QString const& target : targets) {
        // A killed autosave that wrote the whole project becomes the autosave it was to be; the rest goes.
        QString const whole = ZarnProject::InterruptedSaves::newerWholeSave(target);
        QString kept;
        QString error;
        // An autosave already present under the target name is not replaced; the whole save is
        // then treated like any other leftover.
        if (!whole.isEmpty() && !QFileInfo::exists(target) &&
            !ZarnProject::InterruptedSaves::takeOver(whole, target, kept, error))
            logger().log(4, "The killed autosave %s could not be named %s: %s", local(whole).constData(),
                         local(target).constData(), local(error).constData());
        ZarnProject::InterruptedSaves::removeLeftovers(target, 0, 0, QString());
    }
}

// Makes room for one more autosave and returns false when the user cancelled. The killed ones are
// settled first, so that those which become proper autosaves are counted in the list below.
bool ZarnTovaProject::purgeAutoSaves(QString const& folder)
{
    std::unique_ptr<TovaProgressDialog> dialog = newProgressDialog(QStringLiteral("Purging Old Autosaves"));
    dialog->setRange(0, 1);
    dialog->setValue(0);
    dialog->setRange(0, 0);
    settleKilledAutoSaves(folder);
    QFileInfoList entries =
        QDir(folder).entryInfoList(QStringList() << QStringLiteral("*.xml"), QDir::Files, QDir::Time);
    // The list runs from newest to oldest, so the last entry is the oldest. With 12 files three
    // are removed and nine stay, and the new autosave makes ten. An entry leaves the list even
    // when its file cannot be deleted, so the loop ends.
    while (entries.size() >= 10 && !dialog->wasCanceled()) {
        QFile::remove(entries.takeLast().absoluteFilePath());
        dialog->setValue(dialog->value() + 1);
    }
    return !dialog->wasCanceled();
}

bool ZarnTovaProject::autoSave()
{
    // Skipped during a load or save, when nothing changed, and while a modal dialog is open, so
    // that no progress dialog appears on top of a question.
    if (m_busy || !isModified() || QApplication::activeModalWidget())
        return false;
    SaverPtr saver(new ZarnProject::ProjectSaver);
    if (!OkToSaveProject(*saver, m_model->getLazyRoot(), false))
        return false;
    QString const folder = autoSaveFolder();
    if (QFileInfo::exists(folder))
        purgeAutoSaves(folder);
    QDir().mkpath(folder);
    // Each autosave gets a fresh name, so a failed one cannot spoil an earlier one. A cancelled
    // purge does not stop it.
    QString const file = folder + QLatin1Char('/') + ZarnUuid::generateUuid() + QStringLiteral(".xml");
    logger().log(11, "Auto saving to %s", local(file).constData());
    // An untitled project, or one opened from a folder, has no file to pass on here.
    if (QFileInfo(m_path).isFile())
        saver->keepModeOf(m_path);
    // markClean is false: the project still counts as modified, so closing it asks as before and
    // the next autosave writes again.
    return saveTo(std::move(saver), file, false);
}

void ZarnTovaProject::updateProject(QString const& path)
{
    // Goes straight to saveTo, so unlike save() it asks neither about unknown settings nor about a
    // file changed on disk.
    saveTo(SaverPtr(new ZarnProject::ProjectSaver), path, true);
    logger().log(8, "%s was automatically saved with the new settings.",
                 local(QFileInfo(path).completeBaseName()).constData());
}

void ZarnTovaProject::markRestored()
{
    // The vault file's name is a UUID; the root bin keeps the name the project had.
    boost::shared_ptr<TOVA::BinClip> const root = m_model->getRoot();
    // Without a name on the root bin, the one taken from the autosave's file name remains.
    if (root && !root->name().isEmpty())
        m_name = root->name();
    // No save of the restored project writes the damaged autosave, and the vault's purge would take it: the
    // copy the load's box promised is made now.
    if (m_loadedDamaged && QFileInfo(m_loadedFrom).isFile()) {
        QString const kept = FileBackupUtilities::keepBeforeReplacing(m_loadedFrom);
        if (kept.isEmpty())
            logger().log(Logger::LevelSevere, "The damaged autosave %s could not be kept as a backup",
                         local(m_loadedFrom).constData());
        else
            logger().log(4, "The damaged autosave %s is kept as %s", local(m_loadedFrom).constData(),
                         local(kept).constData());
    }
    // From here on the project has no file. With m_path empty the next save asks for a name, and
    // with m_loadedFrom empty no save is taken for one that replaces the autosave. Both are
    // cleared only now, because the copy above is made from m_loadedFrom.
    m_loadedDamaged = false;
    m_path.clear();
    m_loadedFrom.clear();
    markModified();
}

void ZarnTovaProject::markModified()
{
    // After resetClean no undo or redo leads back to a clean state; only the next setClean does.
    // The model is set directly because the stack signals only when it was clean before, and it
    // may be unclean while the model still shows clean, as after edits of clips outside the bins.
    m_undoStack->resetClean();
    m_model->setClean(false);
}

QString ZarnTovaProject::getOpenFileName(QString const& folder)
{
    return TovaWidgetFactory::getOpenFileName(
        QStringLiteral("Open Project"), folder,
        QStringLiteral("PELLIX Project Files (*.plx);;All Files (*.*)"));
}

QString ZarnTovaProject::getMostRecentFilename() const
{
    if (!m_projectSettings || m_projectSettings->recentProjects.isEmpty())
        return QDir::homePath();
    return m_projectSettings->recentProjects.first();
}
