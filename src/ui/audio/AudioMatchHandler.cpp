/*
 * Finds audio files for clips and runs the matching, attaching and re-timing commands. Matching
 * asked for by the user scans a chosen folder and replaces existing audio, while clips that arrive
 * in a bin or timeline are matched against a cached list from the preferred folder and keep valid
 * audio. Both paths meet in autoMatchClips, which matches first and puts a step on the undo stack
 * only if some clip took a file. A folder watcher keeps the cached list current. connectTo
 * supplies the clip sources and arrival signals, and initialize starts the watching.
 */
#include "ui/audio/AudioMatchHandler.h"

#include "audio/AudioClipData.h"
#include "audio/AudioMatchSettings.h"
#include "audio/ClipBaseAudio.h"
#include "ui/audio/AudioMatchCommands.h"
#include "clip/Clip.h"
#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BrowserActions.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaProgressDialog.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"
#include "ui/widgets/TovaFrameSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QUndoCommand>

namespace {

// Deeper folders of the preferred-folder scan are not read.
constexpr int maxScanLevel = 10;

// Goes by the name alone, in any letter case, so "TAKE1.WAV" passes and so does a folder called
// "x.wav". Callers have to test for a real file themselves.
bool isWavPath(QString const& path)
{
    return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

// Asks the dialog between directory entries; events are let through on the first ask and then at most
// every 50 ms, so a long folder stays cancellable without a round of events per entry.
class CancelPoll
{
public:
    explicit CancelPoll(QProgressDialog& dialog) : m_dialog(dialog) {}
    bool cancelled()
    {
        // A timer that was never started is invalid, which lets the first ask through at once.
        // Restarting it after the events, not before, leaves a full 50 ms of scanning even when
        // handling them was slow.
        if (!m_timer.isValid() || m_timer.elapsed() >= 50) {
            QCoreApplication::processEvents();
            m_timer.start();
        }
        return m_dialog.wasCanceled();
    }

private:
    QProgressDialog& m_dialog;
    QElapsedTimer m_timer;
};

// Equal ends turn a Qt progress bar into a busy indicator, which suits a scan of unknown length.
// The value is set while the range is still 0 to 1, because with equal ends 0 would be the maximum
// too, and reaching the maximum counts as finished.
void busy(QProgressDialog& dialog)
{
    dialog.setRange(0, 1);
    dialog.setValue(0);
    dialog.setRange(0, 0);
}

// Takes over the command. Without an application there is no one to run it, so it is deleted with
// its children; callers must not touch it afterwards in either case.
void execute(QUndoCommand* command)
{
    if (Application* app = Application::get())
        app->executeCommand(command);
    else
        delete command;
}

} // namespace

AudioMatchHandler::AudioMatchHandler(QObject* parent)
    : QObject(parent), m_connections(boost::make_shared<BoostConnectionList>()),
      m_watcher(new QFileSystemWatcher(this))
{
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &AudioMatchHandler::onDirectoryChanged);
}

AudioMatchHandler::~AudioMatchHandler() = default;

// Any of the four may be null: the methods that use the selection or the frame source check for
// that, and a missing signal is not connected. The connected lambdas hold this handler's address,
// so they must not outlive it.
void AudioMatchHandler::connectTo(ClipSelectionInterface* selection, TovaFrameSource* frames,
                                  BinClipsAddedSignal* binClipsAdded,
                                  TimelineClipsAddedSignal* timelineClipsAdded)
{
    m_selection = selection;
    m_frames = frames;
    if (binClipsAdded)
        m_connections->add(
            binClipsAdded->connect([this](LazyClipList const& clips) { clipsAddedToBinByUser(clips); }));
    if (timelineClipsAdded)
        m_connections->add(timelineClipsAdded->connect(
            [this](ClipptrList const& clips) { clipsAddedToTimelineByUser(clips); }));
}

// Takes the same route as a change of the folder in the settings, so the watcher and the cached
// list are also set up at start.
void AudioMatchHandler::initialize()
{
    onPreferredAutoMatchFolderChanged(AudioMatchSettings::instance().preferredMatchFolder);
}

QStringList AudioMatchHandler::watchedDirectories() const
{
    return m_watcher->directories();
}

QString AudioMatchHandler::askForFolder()
{
    QString const folder =
        TovaWidgetFactory::getExistingDirectory(tr("Open Audio Magazine"), m_lastDirectory);
    // A cancelled dialog returns an empty path, which must not replace the remembered folder. The
    // same folder is where the open dialog for a single file starts.
    if (!folder.isEmpty())
        m_lastDirectory = folder;
    return folder;
}

void AudioMatchHandler::autoMatchCurrentBin()
{
    QString const folder = askForFolder();
    if (!folder.isEmpty())
        autoMatchCurrentBin(folder);
}

void AudioMatchHandler::autoMatchCurrentBin(QString const& directory)
{
    if (!m_selection)
        return;
    // A picture slug matched alone would name another file than its sound slugs play: a cut sequence keeps
    // the sound it was cut with.
    LazyClipList const clips = m_selection->getCurrentBinClipsOutsideSequences();
    if (!clips.isEmpty())
        autoMatchClips(directory, clips, true, true);
}

void AudioMatchHandler::autoMatchSelectedInCurrentBin()
{
    QString const folder = askForFolder();
    if (!folder.isEmpty())
        autoMatchSelectedInCurrentBin(folder);
}

void AudioMatchHandler::autoMatchSelectedInCurrentBin(QString const& directory)
{
    if (!m_selection)
        return;
    LazyClipList const clips = m_selection->getCurrentBinSelectedLazyClips();
    // The user asked for this, so an empty selection is answered with a message; the LazyClipList
    // overload of autoMatchClips would just return.
    if (clips.isEmpty()) {
        std::unique_ptr<TovaMessageBox> box(
            TovaWidgetFactory::newMessageBox(tr("No clips were selected!"), tr("Notification")));
        box->setModal(true);
        box->exec();
        return;
    }
    autoMatchClips(directory, clips, true, true);
}

void AudioMatchHandler::autoMatchClipInPlayer(QString const& directory)
{
    if (!m_frames)
        return;
    TIMELINE::frame_t const frame = m_frames->getFrame();
    // The player may be showing nothing, and the source may have no clip at this frame. Either way
    // nothing is matched.
    if (!frame.source)
        return;
    if (Clipptr_t const clip = frame.source->getClip(long(frame.frame)))
        autoMatchClip(directory, clip);
}

void AudioMatchHandler::autoMatchClip(QString const& directory, Clipptr_t const& clip)
{
    autoMatchClips(directory, ClipptrList{clip}, true, true);
}

void AudioMatchHandler::autoMatchClips(QString const& directory, LazyClipList const& clips, bool scan,
                                       bool override)
{
    if (clips.isEmpty())
        return;
    // Matching needs real clips, so the lazy ones are loaded first. If none can be loaded, the
    // request ends here without a message.
    ClipptrList const loaded = LazyClipGuiLoader::loadClips(clips);
    if (!loaded.isEmpty())
        autoMatchClips(directory, loaded, scan, override);
}

// Returns paths picked by name only; whether a file can be read is found out later, when the match
// loads it. An empty list stands for "cancelled" as well as "none found", and the caller stops in
// both cases.
QStringList AudioMatchHandler::findWavFiles(QString const& directory, QProgressDialog& progress)
{
    CancelPoll poll(progress);
    QStringList files;
    // Hidden entries are not listed; links are, but linked folders are not entered.
    QDirIterator it(directory, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The paths found so far are thrown away on cancel, so a half-read folder is never
        // matched.
        if (poll.cancelled())
            return {};
        QString const path = it.next();
        if (it.fileInfo().isFile() && isWavPath(path))
            files << path;
    }
    return files;
}

namespace {

// Why a match the user asked for attached nothing, in a message box and the log.
void tellNothingMatched(AudioMatchCommands::AutoMatchCommand const& match)
{
    // The causes are tested from the outside in, and the first that holds is told. With 3 clips
    // and 5 files of which 2 are valid but have no time reference, the first two tests fail and
    // the message speaks of 2 files.
    QString why;
    if (match.clipCount() == 0)
        why = AudioMatchHandler::tr("No clip can take external audio.");
    else if (match.validFiles() == 0)
        why = AudioMatchHandler::tr("None of the audio files found is a valid broadcast WAV file.");
    else if (!match.anyTimeReference())
        why = AudioMatchHandler::tr("None of the %n audio file(s) has a time reference.", nullptr,
                                    match.validFiles());
    else
        why = AudioMatchHandler::tr(
            "The time references of the %n audio file(s) do not overlap the clips' time codes.", nullptr,
            match.validFiles());
    QString const text = AudioMatchHandler::tr("No audio file matched.") + QLatin1Char('\n') + why;
    Logger::Instance().log(Logger::LevelCaution, "Auto match audio: %s", text.toLocal8Bit().constData());
    std::unique_ptr<TovaMessageBox> box(
        TovaWidgetFactory::newMessageBox(text, AudioMatchHandler::tr("Auto Match Audio")));
    box->setModal(true);
    box->exec();
}

} // namespace

// The directory is read only when scan is true; otherwise the cached preferred files are used and
// the argument has no effect. The scan flag also decides whether a failed match is explained to
// the user.
void AudioMatchHandler::autoMatchClips(QString const& directory, ClipptrList const& clips, bool scan,
                                       bool override)
{
    if (clips.isEmpty())
        return;
    QStringList candidates = m_preferredWavFiles;
    if (scan) {
        auto const progress =
            AudioMatchCommands::newProgressDialog(tr("Auto Matching Clips"), tr("Finding audio files..."), 1);
        busy(*progress);
        candidates = findWavFiles(directory, *progress);
        if (candidates.isEmpty())
            return;
        // Hides the search dialog before the match opens its own.
        progress->reset();
    }
    AudioMatchSettings const& settings = AudioMatchSettings::instance();
    // The parent groups matching and metadata copying into one undo step. It owns the match
    // command, so an early return deletes both, and the bare match pointer is good only as long as
    // the parent is.
    auto parent = std::make_unique<QUndoCommand>(tr("Auto Match Audio"));
    AudioMatchCommands::AutoMatchCommand* const match = AudioMatchCommands::makeAutoMatchCommand(
        clips, candidates, settings.matchRateOverride, override, parent.get());
    // Matched before the step is made, so a match that attaches nothing leaves no step behind.
    if (!match->matchNow()) {
        // A match without a hit has still emptied the clips it went through, so their former audio
        // is put back by hand, as no undo step will exist. The counters read below are not changed
        // by undo.
        match->undo();
        // Matching on a clip's arrival only logs; a match the user asked for tells why.
        if (!match->wasCancelled() && scan)
            tellNothingMatched(*match);
        else
            Logger::Instance().log(Logger::LevelInfo, "Auto match audio: no file matched.");
        return;
    }
    if (settings.copyMetadata)
        BrowserActions::copyAudioMetadataCommand(clips, settings.copyMetadataFields, parent.get());
    // Children run in the order they were created: the match comes first and just keeps the result
    // it already has, then the metadata is copied. Undo goes in the reverse order.
    execute(parent.release());
}

void AudioMatchHandler::attachAudioOnSelectedClip(Clipptr_t const& clip)
{
    if (!clip)
        return;
    // MP3 is offered here, unlike in the folder scans, which take only WAV files.
    QString const path =
        TovaWidgetFactory::getOpenFileName(tr("Open Audio"), m_lastDirectory, tr("Audio (*.wav *.mp3)"));
    if (path.isEmpty())
        return;
    // Attaching drops the clip's audio first: a file that cannot be read would leave the clip without any.
    if (AudioClipData const file(path); !file.isValid()) {
        QString const why = file.refusal();
        QString const text = tr("\"%1\" could not be attached.").arg(QFileInfo(path).fileName()) +
                             QLatin1Char('\n') +
                             (why.isEmpty() ? tr("It is not a WAV or MP3 file whose sound can be read.") : why) +
                             QLatin1Char(' ') + tr("The clip keeps its audio.");
        Logger::Instance().log(Logger::LevelCaution, "Attach audio: %s", text.toLocal8Bit().constData());
        std::unique_ptr<TovaMessageBox> box(TovaWidgetFactory::newMessageBox(text, tr("Attach Audio")));
        box->setModal(true);
        box->exec();
        return;
    }
    AudioMatchSettings const& settings = AudioMatchSettings::instance();
    auto* parent = new QUndoCommand(tr("Attach Audio"));
    // The return value is not needed, because the new command registers itself with the parent,
    // which owns it from then on.
    AudioMatchCommands::makeAttachAudioCommand(clip, path, settings.matchRateOverride, parent);
    if (settings.copyMetadata)
        BrowserActions::copyAudioMetadataCommand(ClipptrList{clip}, settings.copyMetadataFields, parent);
    execute(parent);
}

void AudioMatchHandler::updateAttachedAudioTCRateOverrideOnSelectedClip(Clipptr_t const& clip)
{
    if (!clip)
        return;
    boost::shared_ptr<ClipBaseAudio> const audio = clip->getBaseAudio();
    if (!audio || !audio->audioDataExists())
        return;
    // The rate is the one in the settings at the moment of the click. It goes through a command so
    // that it can be undone.
    execute(AudioMatchCommands::makeSetAudioTCRateOverrideCommand(
        clip, AudioMatchSettings::instance().matchRateOverride, nullptr));
}

// The old folder is dropped before the new one is looked at, so an empty path switches watching
// off. A new folder is scanned at once, because the watcher only reports later changes.
void AudioMatchHandler::onPreferredAutoMatchFolderChanged(QString const& directory)
{
    QStringList const watched = m_watcher->directories();
    // QFileSystemWatcher warns when it is given an empty list, hence the check.
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (directory.isEmpty())
        return;
    m_watcher->addPath(directory);
    onDirectoryChanged(directory);
}

void AudioMatchHandler::onPreferredAutoMatchScanDepthChanged()
{
    onDirectoryChanged(AudioMatchSettings::instance().preferredMatchFolder);
}

// Files are appended to the caller's list, and a cancel leaves those found so far in it. Unlike
// findWavFiles, this opens each WAV file to test it, so the cached list holds only files that were
// valid when scanned.
void AudioMatchHandler::scanDirectory(QString const& directory, int level, QStringList& files,
                                      QProgressDialog& progress)
{
    if (level > maxScanLevel || progress.wasCanceled())
        return;
    CancelPoll poll(progress);
    QStringList folders;
    // The iterator stays within one folder because the recursion below has to count levels. Links
    // are left out, so a link back to a parent folder cannot make it go round in circles.
    QDirIterator it(directory, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        if (poll.cancelled())
            return;
        QString const path = it.next();
        QFileInfo const info = it.fileInfo();
        if (info.isDir()) {
            folders << path;
        } else if (isWavPath(path)) {
            AudioClipData const data(path, QString());
            if (data.isValid())
                files << path;
        }
    }
    // A start level of 9 reads the folder itself and its direct subfolders at level 10; those at
    // 11 are refused. A start level of 0 is passed on as 0 and so never meets the limit.
    for (QString const& folder : folders)
        scanDirectory(folder, level > 0 ? level + 1 : level, files, progress);
}

// Serves the watcher as well as the settings changes, so the enabled flag and the empty path are
// checked here for all callers. The watcher reports changes in the watched folder itself and not
// deeper down, but each call rescans everything.
void AudioMatchHandler::onDirectoryChanged(QString const& directory)
{
    if (!AudioMatchSettings::instance().preferredMatchingEnabled || directory.isEmpty())
        return;
    // The watcher also reports when the folder itself is deleted or renamed. The scan is skipped
    // then and listeners are told.
    if (!QFileInfo(directory).isDir()) {
        Logger::Instance().log(Logger::LevelCaution,
                               "The preferred auto match match directory %s has been removed.",
                               directory.toLocal8Bit().constData());
        emit preferredAudioMatchDirectoryRemoved();
        return;
    }
    // The list is rebuilt from nothing, so files deleted since the last scan drop out of it.
    m_preferredWavFiles.clear();
    auto progress =
        AudioMatchCommands::newProgressDialog(tr("Finding BWF Files"), tr("Finding audio files..."), 1);
    busy(*progress);
    scanDirectory(directory, AudioMatchSettings::instance().scanDepth, m_preferredWavFiles, *progress);
    if (!m_preferredWavFiles.isEmpty())
        progress->reset();
    progress->close();
}

void AudioMatchHandler::clipsAddedToBinByUser(LazyClipList const& clips)
{
    AudioMatchSettings const& settings = AudioMatchSettings::instance();
    // Arrivals are matched with scan and override off: no folder is read while clips are being
    // added, audio that a clip already has is kept, and a miss is only logged.
    if (settings.preferredMatchingEnabled && !settings.preferredMatchFolder.isEmpty())
        autoMatchClips(settings.preferredMatchFolder, clips, false, false);
}

void AudioMatchHandler::clipsAddedToTimelineByUser(ClipptrList const& clips)
{
    AudioMatchSettings const& settings = AudioMatchSettings::instance();
    // The clips come here already loaded, so this goes straight to the overload that does the
    // matching.
    if (settings.preferredMatchingEnabled && !settings.preferredMatchFolder.isEmpty())
        autoMatchClips(settings.preferredMatchFolder, clips, false, false);
}
