/*
 * Builds the player's window around one viewer and joins it to colour correction, metadata,
 * snapshot export, preferences and the recent list. Clips arrive through loadFile, used by the
 * file dialog and the recent menu, or through onClipsDropped; a clip that opens replaces the
 * viewer's source, the memory of the one before is released, and a fault in its look is told in a
 * box that does not block. Full screen is switched through the checkable menu action, so that its
 * check mark and the window agree. onAboutToQuit does the closing work once, whichever way the
 * player ends.
 */
#include "apps/zarn-player/VideoPlayerAppWindow.h"

#include "apps/zarn-player/BatchMonitor.h"
#include "apps/zarn-player/RecentFilesHandler.h"
#include "apps/zarn-player/StandalonePlayerPreferences.h"
#include "apps/zarn-player/VideoPlayerPrefsDialog.h"
#include "clip/Clip.h"
#include "clip/ClipPath.h"
#include "clip/LookLutProblems.h"
#include "clip/SyncedSoundFault.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "decode/Context.h"
#include "export/catcher/ExportJobCatcher.h"
#include "frames/TimelineContext.h"
#include "grading/ColorCorrection.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/opencl/Context.h"
#include "platform/os/FileHandover.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ZarnVersion.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "ui/app/ZarnReportSaver.h"
#include "ui/app/ZarnReportShowLogsFolder.h"
#include "ui/browser/MetadataWindow.h"
#include "ui/export/jobs/WidgetExportPathDialogs.h"
#include "ui/prefs/UpdateChecker.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>

#include <boost/make_shared.hpp>

#include <functional>

namespace {

constexpr std::int64_t kGpuDecodeMemoryBound = 3210739711ll;
constexpr std::int64_t kLargeGpuMemoryBound = 4284481535ll;
constexpr std::uint64_t kDecodeJobs = 6;
constexpr std::uint64_t kOpenCLQueues = 6;
constexpr std::uint64_t kGpuMemoryPerFrame = 1342177280ull;

// Lets these types travel as arguments of queued connections and calls by name. Qt looks a type up
// by the name written in the signature, hence the alias names; a queued call with an unregistered
// type is dropped at run time with a warning.
void registerMetaTypes()
{
    qRegisterMetaType<std::size_t>("size_t");
    qRegisterMetaType<std::int64_t>("nframe_t");
    qRegisterMetaType<VideoPlayerAppWindow::Clipptr_t>("Clipptr_t");
    qRegisterMetaType<QList<VideoPlayerAppWindow::Clipptr_t>>("ClipptrList");
    qRegisterMetaType<QVariant>("QVariant");
    qRegisterMetaType<BatchJob::JobStatus>("BatchJob::JobStatus");
    qRegisterMetaType<BatchJobPtr>("BatchJobPtr");
}

// What the clip shown before held: its cached frames, and the pooled blocks of its frames' own sizes,
// which the frames of another clip never ask for again.
void releasePreviousClipMemory()
{
    if (boost::shared_ptr<TimelineContext> const context = TimelineContext::shared())
        context->releaseIdleMemory(true);
}

// Why the clip of the path cannot be shown, given the clip's own error text.
QString unopenedClipReason(QString const& path, QString const& error)
{
    // Existence is tested first, since a missing file is unreadable too. The clip's own text
    // counts only once the file is there and readable, and gets a full stop if it lacks one: "bad
    // header" becomes "bad header."
    QFileInfo const info(path);
    if (!info.exists())
        return QStringLiteral("The file does not exist.");
    if (!info.isReadable())
        return QStringLiteral("The file cannot be read.");
    if (error.isEmpty())
        return QStringLiteral("It is not a clip this player can show.");
    return error.endsWith(QLatin1Char('.')) ? error : error + '.';
}

} // namespace

// Translates the user's image processing settings into the options of the processing, decoding and
// OpenCL parts, then starts the shared context with all three at once.
void initPlayerProcessingContext(ImageProcessingSettings const& settings)
{
    ZarnImageProcessing::ContextOptions processing;
    processing.simultaneousRenders = settings.simultaneousRenders;
    processing.maxMemory = std::uint64_t(settings.maxMemory);
    processing.maxGpuMemory = std::uint64_t(settings.maxGpuMemory);

    K7Q::ContextOptions decode;
    decode.asyncDecodeCount = kDecodeJobs;
    decode.gpuDecodeEnabled = settings.gpuDecodeEnabled;
    decode.gpuOpenGLInteropEnabled = settings.gpuOpenGLInteropEnabled;
    decode.openCLEnabled = settings.openCLEnabled;
    decode.cudaEnabled = settings.cudaEnabled;
    // One of the two counts as in use only when it is enabled, the other is not, and it has a
    // device listed. With both enabled neither is in use, and the three capable flags below stay
    // false whatever the memory.
    bool const openCLInUse = settings.openCLEnabled && !settings.cudaEnabled && !settings.openCLDevices.empty();
    bool const cudaInUse = settings.cudaEnabled && !settings.openCLEnabled && !settings.cudaDevices.empty();
    // Both memory bounds are exclusive. With OpenCL in use and maxGpuMemory at 4000000000, GPU
    // decoding is capable, but the OpenGL interop flags stay false because the larger bound is not
    // passed.
    decode.gpuDecodeCapable = (openCLInUse || cudaInUse) && settings.maxGpuMemory > kGpuDecodeMemoryBound;
    bool const largeMemory = settings.maxGpuMemory > kLargeGpuMemoryBound;
    decode.cudaOpenGLInteropCapable = cudaInUse && largeMemory;
    decode.openCLOpenGLInteropCapable = openCLInUse && largeMemory;

    OpenCL::ContextOptions openCL;
    // Follows the setting alone, not openCLInUse: with OpenCL and CUDA both enabled there are
    // still six queues.
    openCL.queueCount = settings.openCLEnabled ? kOpenCLQueues : 0;
    openCL.memoryPerQueue = kGpuMemoryPerFrame;

    TimelineContext::shared()->init(&processing, &decode, &openCL, settings.openCLDevices);
}

bool openFileInPLX(char const* utf8Path, bool* refused)
{
    using zarn::os::HandoverResult;
    HandoverResult const result =
        zarn::os::openFileWithProgram(QStringLiteral("PellixPro"), QString::fromUtf8(utf8Path));
    // Refused is kept apart from the other failures so that the caller can tell a program that
    // runs but did not answer from one that could not be started. A null pointer means the caller
    // does not care.
    if (refused)
        *refused = result == HandoverResult::Refused;
    return result == HandoverResult::Delivered || result == HandoverResult::Started;
}

VideoPlayerAppWindow::VideoPlayerAppWindow(QWidget* parent) : QMainWindow(parent)
{
    // Created first: the processing context and the viewer below are both set up from the settings
    // it has loaded.
    m_preferences = new StandalonePlayerPreferences(this);
    m_jobCatcher = new ExportJobCatcher(boost::shared_ptr<PluginManager>(), this);
    m_exportPathDialogs = std::make_unique<WidgetExportPathDialogs>();
    // Installs a plain pointer for general use; this window keeps the ownership, and the
    // destructor takes the pointer back.
    ExportPathDialogs::install(m_exportPathDialogs.get());
    m_batchMonitor = new BatchMonitor(this);
    registerMetaTypes();
    initPlayerProcessingContext(*m_preferences->ipsSettings());

    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("ZARN PLAYER"));
    setGeometry(200, 100, 1024, 768);
    // Below y = 100 a laptop's 768 lines leave less than the window's height.
    ScreenFit::install(this);

    auto* const frame = new QFrame(this);
    auto* const layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);

    m_viewer = new VideoWindow(m_preferences->snapshotSettings(), nullptr, m_preferences->akbSettings(), nullptr,
                               QMap<ModeSettings, AppWorkspaces>(), nullptr, PlayerTypeStandalone, false);
    m_colorCorrection = new ColorCorrection(this);
    m_metadataWindow = new MetadataWindow(false, this);
    // Set up as a window that follows the viewer's clip, so closing it only hides it.
    m_metadataWindow->setClip(VideoWindow::Clipptr_t());

    // One slug without a clip gives the viewer a source to show before the first clip is loaded.
    TIMELINE::SlugList slugs;
    slugs << boost::make_shared<TIMELINE::Slug>(VideoWindow::Clipptr_t(), 0, 0, 0);
    auto const empty = boost::make_shared<TIMELINE::TimeLine_Core>(slugs, true);
    m_viewer->setSource(TIMELINE::frame_t(empty, 0));

    connect(qApp, &QCoreApplication::aboutToQuit, this, &VideoPlayerAppWindow::onAboutToQuit);
    connect(m_viewer, &VideoWindow::exportSnapshot, m_jobCatcher, &ExportJobCatcher::exportJobs);
    connect(m_jobCatcher, &ExportJobCatcher::addBatchJob, m_batchMonitor, &BatchMonitor::addBatchJob);
    connect(m_viewer, &VideoWindow::clipsDropped, this, &VideoPlayerAppWindow::onClipsDropped);
    connect(m_preferences, &StandalonePlayerPreferences::setPlayerInstantaneousFrameRateEnabled, m_viewer,
            &VideoWindow::setFrameRateDisplay);
    connect(m_viewer, &VideoWindow::sigExitFullScreenMode, this, &VideoPlayerAppWindow::endFullscreen);
    connect(m_viewer, &VideoWindow::sigDisplayChangedCC, m_colorCorrection, &ColorCorrection::onClipChanged);
    connect(m_viewer, &VideoWindow::sigDisplayChangedCC, m_metadataWindow, &MetadataWindow::setClip);
    connect(m_viewer, &VideoWindow::openMetadataViewer, this, &VideoPlayerAppWindow::onShowMetadataToggled);
    connect(m_viewer, &VideoWindow::loadLookRequested, m_colorCorrection, &ColorCorrection::loadLook);
    // Connections made with SIGNAL and SLOT are matched as text at run time: after a rename the
    // code still compiles, but Qt only prints a warning and the link is gone.
    connect(m_colorCorrection, SIGNAL(colorCorrectionStarted()), m_viewer, SLOT(onColorCorrectionStarted()));
    connect(m_colorCorrection, SIGNAL(colorCorrectionFinished()), m_viewer, SLOT(onColorCorrectionFinished()));
    connect(m_colorCorrection, &ColorCorrection::colorCorrectionChanged, m_viewer,
            &VideoWindow::onColorCorrectionChanged);
    connect(m_viewer, SIGNAL(requestPushLook()), m_colorCorrection, SLOT(pushLook()));
    connect(m_viewer, SIGNAL(requestPopLook()), m_colorCorrection, SLOT(popLook()));
    connect(m_viewer, &VideoWindow::requestResetColorCorrectionToMeta, m_colorCorrection,
            &ColorCorrection::resetAllToMetaTemporarily);
    connect(m_viewer, &VideoWindow::requestResetColorCorrectionToDefault, m_colorCorrection,
            &ColorCorrection::resetAllToDefaultTemporarily);
    VideoWindow* const viewer = m_viewer;
    // These two signals have a connect of their own, outside QObject, so Qt does not cut them when
    // the viewer goes. The lambdas hold the bare viewer pointer, and the connections are handed to
    // that same viewer.
    m_viewer->addGlobalConnection(
        m_colorCorrection->batchStarted.connect([viewer] { viewer->onColorCorrectionBatchStarted(); }));
    m_viewer->addGlobalConnection(
        m_colorCorrection->batchFinished.connect([viewer] { viewer->onColorCorrectionBatchFinished(); }));

    // The same key as the full-screen menu entry. Two enabled shortcuts on one key are ambiguous
    // to Qt and neither would be activated, so this one is off except while the menu bar is
    // hidden.
    m_exitShortcut = new QShortcut(QKeySequence(QStringLiteral("CTRL+F")), this);
    connect(m_exitShortcut, &QShortcut::activated, this, &VideoPlayerAppWindow::endFullscreen);
    m_exitShortcut->setEnabled(false);
    layout->addWidget(m_viewer);

    // Needs the viewer, whose signal it connects, and creates the recent list and the full-screen
    // action that loadFile and endFullscreen use unchecked.
    buildMenus();
    setCentralWidget(frame);
    // The preferences were loaded before the viewer was connected to them, so the stored
    // frame-rate choice is sent again now.
    m_preferences->triggerSignals();

    // With the window context the key works whichever child of the active window has the focus,
    // not just the viewer.
    m_playShortcut = new QShortcut(QKeySequence(Qt::Key_Space), m_viewer, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_playShortcut, &QShortcut::activated, m_viewer, &VideoWindow::togglePlay);
    m_forwardShortcut = new QShortcut(QKeySequence(Qt::Key_Right), m_viewer, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_forwardShortcut, &QShortcut::activated, m_viewer, &VideoWindow::frameForward);
    m_backwardShortcut = new QShortcut(QKeySequence(Qt::Key_Left), m_viewer, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_backwardShortcut, &QShortcut::activated, m_viewer, &VideoWindow::frameBackward);
}

VideoPlayerAppWindow::~VideoPlayerAppWindow()
{
    if (m_fullscreenAction && m_fullscreenAction->isChecked()) {
        m_viewer->setFullscreenMode(false);
        showNormal();
    }
    // Deleted by hand, ahead of the window's other children, which Qt deletes only after this
    // destructor's body and the members are done.
    delete m_preferences;
    m_preferences = nullptr;
    // The dialogs die with their member, so the installed pointer must not outlive them. One that
    // somebody else has installed since is left in place.
    if (ExportPathDialogs::current() == m_exportPathDialogs.get())
        ExportPathDialogs::install(nullptr);
}

void VideoPlayerAppWindow::buildMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("standalonePlayerMenu"));
    setMenuBar(m_menuBar);

    QMenu* const file = m_menuBar->addMenu(tr("File"));
    QAction* const open = file->addAction(QStringLiteral("Open &Clip..."));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(open, &QAction::triggered, this, &VideoPlayerAppWindow::openClip);
    QAction* const openInPlx = file->addAction(QStringLiteral("Open in PELLIX PRO"));
    openInPlx->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    connect(openInPlx, &QAction::triggered, this, &VideoPlayerAppWindow::onOpenInPLXAction);
    connect(m_viewer, &VideoWindow::openInPLX, this, &VideoPlayerAppWindow::onOpenInPLXAction);
    QMenu* const recent = file->addMenu(QStringLiteral("Recent Clips"));
    // Reads the stored list and fills the submenu at once. The window is passed as the object
    // whose loadFile is called when an entry is chosen.
    m_recentClips = new RecentFilesHandler(recent, this);
    file->addSeparator();
    QAction* const quit = file->addAction(tr("&Quit"));
    // The roles matter on macOS, where Qt moves such entries into the application menu.
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &VideoPlayerAppWindow::onAboutToQuit);

    QMenu* const edit = m_menuBar->addMenu(tr("Edit"));
    m_preferencesAction = edit->addAction(tr("Preferences..."));
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    connect(m_preferencesAction, &QAction::triggered, this, &VideoPlayerAppWindow::showPreferences);

    QMenu* const view = m_menuBar->addMenu(tr("View"));
    m_fullscreenAction = view->addAction(tr("View Fullscreen"));
    m_fullscreenAction->setCheckable(true);
    m_fullscreenAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    connect(m_fullscreenAction, &QAction::toggled, this, &VideoPlayerAppWindow::onFullscreenToggled);
    m_metadataAction = view->addAction(tr("Metadata"));
    m_metadataAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    connect(m_metadataAction, &QAction::triggered, this, &VideoPlayerAppWindow::onShowMetadataToggled);

    QMenu* const help = m_menuBar->addMenu(tr("Help"));
    auto* const logs = new ZarnReportShowLogsFolder(this);
    auto* const saver = new ZarnReportSaver(ZarnReportSaver::Player, this);
    help->addAction(logs->createShowLogsFolderAction(this));
    help->addAction(saver->createSaveReportAction(this));
    help->addAction(saver->createSaveSystemInformationAction(this));
    if (ZarnVersion::getFeedType() != 0) {
        help->addSeparator();
        QAction* const check = help->addAction(tr("Check for updates..."));
        check->setMenuRole(QAction::ApplicationSpecificRole);
        new UpdateChecker(m_preferences->updaterSettings(), check, QStringLiteral("ZARN PLAYER"), nullptr, this);
    }
    help->addSeparator();
    help->addAction(QString::fromUtf8(ZarnVersion::fullVersionString()));

    // Full screen hides the menu bar and with it the keys of its entries: the window carries them too. Ctrl+F
    // is the exit shortcut's there, so the full-screen entry stays the menu's alone.
    std::function<void(QMenu*)> const carry = [&](QMenu* menu) {
        for (QAction* const action : menu->actions()) {
            if (action->menu() != nullptr)
                carry(action->menu());
            else if (!action->shortcut().isEmpty() && action != m_fullscreenAction)
                addAction(action);
        }
    };
    // Comes last because it covers just the entries that exist now: a shortcut added to a menu
    // after this loop would not work in full screen.
    for (QAction* const entry : m_menuBar->actions())
        if (entry->menu() != nullptr)
            carry(entry->menu());
}

void VideoPlayerAppWindow::loadFile(QString const& path)
{
    if (!m_viewer || path.isEmpty())
        return;
    // A still sequence is named as the bins name it, by the name ahead of its frame number.
    QString const name = TOVA::StillSequenceClip::isStillSequencePath(path)
                             ? TOVA::ClipPath::parseFileName(path)
                             : QFileInfo(path).baseName();
    // Set before the clip is opened, so the title names the path asked for even when opening
    // fails. baseName stops at the first dot: "A001.v2.k7q" gives "ZARN PLAYER - A001".
    setWindowTitle(QStringLiteral("ZARN PLAYER - %1").arg(name));
    QString error;
    VideoWindow::Clipptr_t opened;
    if (m_viewer->setTimelineFromFilename(path, &error, &opened)) {
        // Comes after the viewer has taken its new source, so the frames of the clip before are no
        // longer wanted. A failed opening skips it.
        releasePreviousClipMemory();
        // What it said was about a clip no longer asked for.
        if (m_openFailure)
            m_openFailure->close();
        reportLookFault(opened, path);
    } else {
        reportUnopenedClip(path, error);
    }
    // Done for a clip that failed too, so that it can be tried again from the menu.
    m_recentClips->fileOpened(path);
}

QMessageBox* VideoPlayerAppWindow::newWordBox(QString const& name)
{
    auto* const box = new QMessageBox(QMessageBox::Warning, QStringLiteral("ZARN PLAYER"), QString(),
                                      QMessageBox::Ok, this);
    box->setObjectName(name);
    // Closing the box deletes it. The callers therefore test their pointer before each use and ask
    // for a new box when it is null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    return box;
}

void VideoPlayerAppWindow::reportUnopenedClip(QString const& path, QString const& error)
{
    Logger::Instance().log(4, "Could not open %s", path.toLocal8Bit().constData());
    // One box, not modal: the clip may have come from the command line or the launcher, with nobody to
    // answer at once, and a later failure only replaces the text.
    if (!m_openFailure)
        m_openFailure = newWordBox(QStringLiteral("openFailureMessage"));
    m_openFailure->setText(
        QStringLiteral("The clip \"%1\" could not be opened.").arg(QFileInfo(path).fileName()));
    m_openFailure->setInformativeText(
        QStringLiteral("%1\n%2").arg(unopenedClipReason(path, error), QDir::toNativeSeparators(path)));
    m_openFailure->show();
    m_openFailure->raise();
}

void VideoPlayerAppWindow::reportLookFault(Clipptr_t const& clip, QString const& path)
{
    // A sidecar fault comes first, and the LUT is looked at only without one, so a clip with both
    // gets the sidecar message. A null clip has no fault and ends in the branch that closes the
    // box.
    QString fault = clip ? TOVA::sidecarFault(*clip) : QString();
    bool const asShot = !fault.isEmpty();
    if (!asShot && clip)
        fault = TOVA::lookLutFault(*clip);
    if (fault.isEmpty()) {
        // A box still open speaks of an earlier clip and goes away.
        if (m_lookFault)
            m_lookFault->close();
        return;
    }
    Logger::Instance().log(Logger::LevelCaution, "%s", fault.toLocal8Bit().constData());
    // Not modal, as an unopened clip's box: the clip plays on, shown as it was shot or without the LUT.
    if (!m_lookFault)
        m_lookFault = newWordBox(QString());
    // The one box serves both kinds of fault, so its object name is set anew with each report, not
    // when it is made.
    m_lookFault->setObjectName(asShot ? QStringLiteral("sidecarFaultMessage")
                                      : QStringLiteral("lookLutFaultMessage"));
    QString const name = QFileInfo(path).fileName();
    m_lookFault->setText(
        asShot ? QStringLiteral("The clip \"%1\" is shown as it was shot, without its look.").arg(name)
               : QStringLiteral("The clip \"%1\" is shown without a LUT its look applies.").arg(name));
    // The copy is made into a sentence while the log keeps the text as it came: "missing table"
    // becomes "Missing table."
    QString why = fault;
    if (!why.isEmpty())
        why[0] = why[0].toUpper();
    m_lookFault->setInformativeText(why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.'));
    m_lookFault->show();
    m_lookFault->raise();
}

void VideoPlayerAppWindow::openClip()
{
    if (!m_viewer)
        return;
    TovaSettings settings;
    m_lastFile = settings.value(QStringLiteral("open_clip/last_dir"), QDir::homePath()).toString();
    QString const chosen = TovaWidgetFactory::getOpenFileName(
        this, QStringLiteral("Select .K7Q File"), m_lastFile, QStringLiteral("ZARN Video Files (*.k7q);;All Files (*.*)"));
    if (chosen.isEmpty())
        return;
    m_lastFile = chosen;
    // The key holds the full path of the chosen file, not just its folder, and the next dialog
    // starts from it. It is synced before loading, so the choice is stored however the opening
    // goes.
    settings.setValue(QStringLiteral("open_clip/last_dir"), chosen);
    settings.sync();
    loadFile(chosen);
}

void VideoPlayerAppWindow::showPreferences()
{
    VideoPlayerPrefsDialog dialog(m_preferences, this);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // saveSettings writes what the settings objects hold, so the dialog's choices have to be
    // applied first. A cancelled dialog changes and writes nothing here.
    dialog.apply();
    m_preferences->saveSettings();
}

void VideoPlayerAppWindow::onFullscreenToggled(bool on)
{
    m_viewer->savePlayState();
    if (on) {
        // Taken only from a window that is not yet full screen; otherwise the full-screen size
        // would be kept as the one to return to.
        if (!isFullScreen())
            m_normalGeometry = saveGeometry();
        // The player itself stays mapped: hidden and at once shown again, the window manager could take it
        // for the window it still managed and leave its full-screen state unread, so the first Ctrl+F did
        // nothing.
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            // Only windows visible now are hidden and remembered, so leaving full screen does not
            // bring up one that was closed before.
            if (widget != this && widget->isVisible() && (widget->windowType() & 0xB)) {
                m_hiddenWindows << widget;
                widget->hide();
            }
        }
        m_menuBar->hide();
        m_exitShortcut->setEnabled(true);
        showFullScreen();
    } else {
        // Turned off before the menu bar returns, so that Ctrl+F does not belong to two enabled
        // shortcuts at once.
        m_exitShortcut->setEnabled(false);
        m_menuBar->show();
        showNormal();
        // The window manager brings back a place of its own (below its panels): the window's own is asked
        // for.
        if (!m_normalGeometry.isEmpty())
            restoreGeometry(m_normalGeometry);
        for (QWidget* const widget : m_hiddenWindows)
            widget->show();
        m_hiddenWindows.clear();
    }
    m_viewer->setFullscreenMode(on);
}

void VideoPlayerAppWindow::onShowMetadataToggled()
{
    // Placed once; after that it opens where the user left it.
    if (!m_metadataWindow->testAttribute(Qt::WA_Moved))
        placeMetadataWindow();
    m_metadataWindow->show();
    m_metadataWindow->raise();
}

void VideoPlayerAppWindow::placeMetadataWindow()
{
    // Shown unplaced, a dialog is centred over its parent: over the player's menus. It goes to the player's
    // right where the screen has room, else to its left, else just below the menu bar.
    QRect const player = frameGeometry();
    QRect const room = ScreenFit::availableArea(this);
    // A size that was set earlier, by the user or by a call to resize, is kept.
    if (!m_metadataWindow->testAttribute(Qt::WA_Resized))
        m_metadataWindow->adjustSize();
    // Its frame is not known before it is shown; the player's is the same window manager's.
    QSize const size = m_metadataWindow->size() + (player.size() - geometry().size());
    // Taken in screen coordinates, to match frameGeometry and the available area.
    int const menusBottom = m_menuBar->mapToGlobal(QPoint(0, m_menuBar->height())).y();
    // QRect's right() is the last column inside, hence the + 1. With a player frame from 200 to
    // 1239, a window 400 wide takes 1240 to 1639. That fits a screen ending at 1919; on one ending
    // at 1365 it moves to -200, which is off the left edge too, so the place below the menus is
    // used.
    QRect placed(QPoint(player.right() + 1, player.top()), size);
    if (placed.right() > room.right())
        placed.moveLeft(player.left() - size.width());
    if (placed.left() < room.left()) {
        // Below the menus, shorter where the screen leaves less than its height there.
        QRect const below(room.left(), menusBottom, room.width(), room.bottom() + 1 - menusBottom);
        placed.moveTopLeft(QPoint(player.left(), menusBottom));
        placed = ScreenFit::fitted(placed, below);
        // The rectangle includes the window frame but resize does not, so the frame's height is
        // taken off: 500 lines with a frame of 30 leave 470. The minimum means the window can
        // shrink here but not grow.
        m_metadataWindow->resize(m_metadataWindow->width(),
                                 std::min(m_metadataWindow->height(), placed.height() - (size.height() - m_metadataWindow->height())));
    }
    // move sets WA_Moved, which is what keeps onShowMetadataToggled from placing the window again.
    m_metadataWindow->move(ScreenFit::fitted(placed, room).topLeft());
}

void VideoPlayerAppWindow::endFullscreen()
{
    // Goes through the action, whose toggled signal runs onFullscreenToggled, so the check mark
    // stays right. When it is already unchecked nothing happens.
    m_fullscreenAction->setChecked(false);
}

void VideoPlayerAppWindow::onOpenInPLXAction()
{
    Logger& logger = Logger::Instance();
    logger.log(11, "Received open in PLX action.");
    VideoWindow::Clipptr_t const clip = m_viewer ? m_viewer->getCurrentClip() : VideoWindow::Clipptr_t();
    if (!clip)
        return;
    QString const path = clip->path();
    logger.log(11, "Opening %s in PELLIX", path.toLocal8Bit().constData());
    logger.log(11, "Saving active thrumms");
    logger.log(11, "Disabling cache and thrumms");
    // Switched off for the time of the hand-over; the failure path below has to switch it on
    // again, as the player then carries on.
    m_viewer->view()->disableCache();
    // The processing context stays up: the viewer's drawing threads still read its frames, and shutting
    // it down under them crashed the player. The shut-down after the event loop releases it, the window
    // first.
    bool refused = false;
    if (openFileInPLX(path.toUtf8().constData(), &refused)) {
        logger.log(11, "PLX Launched.  Exiting ZARN PLAYER");
        // exit only tells the event loop to end and then comes back here, hence the return. The
        // aboutToQuit signal that follows runs onAboutToQuit.
        QCoreApplication::exit(0);
        return;
    }
    if (refused)
        logger.log(Logger::LevelCaution,
                   "PELLIX PRO runs but did not take %s in time; no second one is started",
                   path.toLocal8Bit().constData());
    logger.log(11, "PLX Launch Failed.  Re-enabling thrumms");
    m_viewer->view()->enableCache();
    // The player plays on; the user learns why nothing else happened.
    auto* const box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("ZARN PLAYER"),
                        QStringLiteral("The clip could not be opened in PELLIX PRO."), QMessageBox::Ok, this);
    box->setInformativeText(
        refused ? QStringLiteral("PELLIX PRO is running but did not take the clip in time (it "
                                 "may be busy or still starting). Try again once it answers.")
                : QStringLiteral("PELLIX PRO is not running and could not be started."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void VideoPlayerAppWindow::onClipsDropped(QList<Clipptr_t> clips, QMimeData const*)
{
    // The dropped clips become one timeline, shown from its first frame.
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clips, true);
    m_viewer->setSource(TIMELINE::frame_t(timeline, 0));
    releasePreviousClipMemory();
    Clipptr_t faulty;
    for (Clipptr_t const& clip : clips) {
        if (!clip)
            continue;
        // Each clip goes to the front in turn, so the last one dropped ends up newest; of twelve
        // different clips the first two fall off the list of ten.
        m_recentClips->fileOpened(clip->path());
        // Only the first faulty clip is kept, as there is one box for the report, and the clips
        // after it are not checked.
        if (!faulty && (!TOVA::sidecarFault(*clip).isEmpty() || !TOVA::lookLutFault(*clip).isEmpty()))
            faulty = clip;
    }
    // Called without a faulty clip as well: the null clip closes a box left from before.
    reportLookFault(faulty, faulty ? faulty->path() : QString());
}

void VideoPlayerAppWindow::onAboutToQuit()
{
    // Reached from the Quit entry and from aboutToQuit, so it can be called twice. The flag is set
    // before anything closes, so a call that comes in meanwhile returns at once.
    if (m_closed)
        return;
    m_closed = true;
    if (m_viewer) {
        if (m_fullscreenAction->isChecked()) {
            m_viewer->savePlayState();
            // Unchecking runs onFullscreenToggled directly, so the menu bar, the hidden windows
            // and the window's geometry are back before the viewer is paused and closed.
            m_fullscreenAction->setChecked(false);
        }
        m_viewer->pause();
        m_viewer->close();
    }
    close();
}
