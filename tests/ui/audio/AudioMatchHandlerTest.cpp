/*
 * Runs AudioMatchHandler against real WAV files and folders made for each test, and judges the
 * outcome by the undo stack and by the file a clip's external audio ends up with. Requests reach
 * the handler as direct calls, or through the two signals that report clips added to a bin or
 * timeline. Two fakes supply the bin contents and the viewer frame. The handler reads its options
 * from the AudioMatchSettings singleton, so a test sets them before the call that uses them.
 * Answers to modal dialogs are likewise scripted before the call that opens them, because that
 * call does not return until the dialog is closed.
 */
#include "ui/audio/AudioMatchHandler.h"

#include "audio/AudioTestSupport.h"
#include "ui/audio/AudioUiTestSupport.h"
#include "clip/kinds/LazyClip.h"
#include "support/ModalScript.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/widgets/TovaFrameSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTimer>

using namespace pellix::test;

namespace {

using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;
using LazyList = QList<boost::shared_ptr<TOVA::LazyClip>>;

// Stands in for the browser: a test fills the public lists, and the handler reads them at the time
// of the request. The two adding methods do nothing, so nothing a test does can change the lists
// behind its back.
class FakeSelection : public ClipSelectionInterface
{
public:
    void addClipsToActiveBin(ClipList const&) override {}
    void openNewBinWithFiles(QString const&, QStringList const&, QString const&) override {}
    LazyList getCurrentBinLazyClips() const override { return bin; }
    LazyList getCurrentBinSelectedLazyClips() const override { return selected; }

    // Empty until a test fills it, which the empty-bin request relies on.
    LazyList bin;
    // No test here fills this list, so a request for the selected clips meets an empty selection
    // and ends in the notice that no clips were selected.
    LazyList selected;
};

// Stands in for the viewer by handing back whatever frame the test stored. Left
// default-constructed, the frame belongs to no timeline, which is the viewer-without-timeline
// case.
class FakeFrames : public TovaFrameSource
{
public:
    TIMELINE::frame_t getFrame() override { return frame; }
    void setFrame(TIMELINE::frame_t const& f) override { frame = f; }
    TIMELINE::frame_t frame;
};

// Wraps a clip for the bin lists. The test keeps its own pointer to the same clip and can read the
// matched file from it afterwards.
boost::shared_ptr<TOVA::LazyClip> lazy(boost::shared_ptr<TOVA::Clip> const& clip)
{
    return boost::make_shared<TOVA::LazyClip>(clip, 0);
}

// Cancels the first progress dialog once events run, as a user pressing Cancel at once.
void cancelProgressSoon()
{
    // The zero timer does not fire here but once events are processed, which happens inside the
    // search, when its dialog already exists. All widgets are walked because the test holds no
    // pointer to that dialog.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                dialog->cancel();
        }
    });
}

// Gives each test a handler already wired to the fakes and signals, plus helpers that lay out
// files under the fixture's dir.
class AudioMatchHandlerTest : public ::testing::Test, protected AudioUiFixtureBase
{
protected:
    // Wires the handler but does not call initialize(), so a test that needs the preferred folder
    // watched from the start has to call it itself.
    void SetUp() override { handler.connectTo(&selection, &frames, &binAdded, &timelineAdded); }

    // mkpath also succeeds when the folder exists, so this can be called before or after files are
    // written into it.
    QString folder(QString const& relative) const
    {
        QString const path = QString::fromStdString(dir.file(relative.toStdString()));
        QDir().mkpath(path);
        return path;
    }
    // Writes two seconds of mono 16-bit sound whose bext time reference is the given hour, counted
    // in samples since midnight: 10 hours is 10 * 3600 * 48000 = 1728000000. The hour decides
    // whether the file can overlap a clip's time code.
    QString bwfIn(QString const& relative, uint64_t hours = 10)
    {
        QString const path = QString::fromStdString(dir.file(relative.toStdString()));
        QDir().mkpath(QFileInfo(path).absolutePath());
        WavFileBuilder()
            .fmt(1, 1, 48000, 16)
            .bext("", "2026-01-01", hours * 3600 * 48000)
            .data(WavFileBuilder::samples(48000 * 2, 1, 2))
            .write(path.toStdString());
        return path;
    }
    // Makes a file that has the right name but no sound in it. The function must return void
    // because of ASSERT_TRUE, and a failure there leaves this helper but not the test that called
    // it.
    static void touch(QString const& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not audio");
    }
    // Directory listings come in no promised order, so lists of several files are sorted on both
    // sides before they are compared. The list is taken by value, which leaves the caller's order
    // alone.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    FakeSelection selection;
    FakeFrames frames;
    AudioMatchHandler::BinClipsAddedSignal binAdded;
    AudioMatchHandler::TimelineClipsAddedSignal timelineAdded;
    // Declared last so that it is destroyed first, while the selection, frames and signals whose
    // addresses SetUp gave it still exist.
    AudioMatchHandler handler;
};

// The files hold plain text, so being found here depends on name and place alone. The suffix has
// to be wav in upper, lower or mixed case; mp3 and wave are passed over.
TEST_F(AudioMatchHandlerTest, SearchTakesWavFilesAtAnyDepthWithoutHiddenOrLinkedFolders)
{
    QString const root = folder(QStringLiteral("search"));
    touch(root + QStringLiteral("/A.WAV"));
    touch(root + QStringLiteral("/b.wav"));
    touch(root + QStringLiteral("/c.mp3"));
    touch(root + QStringLiteral("/d.wave"));
    touch(root + QStringLiteral("/.hidden.wav"));
    touch(root + QStringLiteral("/.cache/e.wav"));
    // Five folders down with a mixed-case suffix, which covers depth and case in one file.
    touch(root + QStringLiteral("/1/2/3/4/5/deep.Wav"));
    QString const outside = folder(QStringLiteral("outside"));
    touch(outside + QStringLiteral("/linked.wav"));
    // Following this link would add linked.wav, which lies outside the searched root.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link")));
    // Points back at the folder that contains it. A search that followed it would meet deep.Wav
    // again under ever longer paths.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/1/2/3/4/5"), root + QStringLiteral("/1/2/3/4/5/loop")));

    QProgressDialog progress;
    QStringList const found = AudioMatchHandler::findWavFiles(root, progress);
    EXPECT_EQ(sorted(found),
              sorted(QStringList{root + QStringLiteral("/A.WAV"), root + QStringLiteral("/b.wav"),
                                 root + QStringLiteral("/1/2/3/4/5/deep.Wav")}));
}

// Both clips are matched in one request, and both take ten.wav although twelve.wav is found too,
// because a 12-hour start does not overlap these clips.
TEST_F(AudioMatchHandlerTest, BinMatchIsOneUndoStepWithTheMetadataCopyAfterTheMatch)
{
    QString const root = folder(QStringLiteral("day1"));
    QString const ten = bwfIn(QStringLiteral("day1/sound/ten.wav"), 10);
    bwfIn(QStringLiteral("day1/twelve.wav"), 12);
    auto const clip = boost::make_shared<ExternalAudioClip>();
    auto const other = boost::make_shared<ExternalAudioClip>(QStringLiteral("B001"));
    selection.bin = {lazy(clip), lazy(other)};
    // This option is what adds the second child command. With it on, the step holds the match as
    // child 0 and one more command after it.
    AudioMatchSettings::instance().copyMetadata = true;

    handler.autoMatchCurrentBin(root);
    // Has to stop the test on failure: command(0) is null on an empty stack, and the lines below
    // dereference it.
    ASSERT_EQ(stack().count(), 1);
    QUndoCommand const* step = stack().command(0);
    EXPECT_EQ(step->text(), QStringLiteral("Auto Match Audio"));
    ASSERT_EQ(step->childCount(), 2);
    EXPECT_EQ(step->child(0)->text(), QStringLiteral("Auto Match Audio"));
    EXPECT_EQ(fileOf(clip), ten);
    EXPECT_EQ(fileOf(other), ten);

    // A single undo must take the audio from both clips, which shows that they share the step.
    stack().undo();
    EXPECT_EQ(fileOf(clip), QString());
    EXPECT_EQ(fileOf(other), QString());
}

// The requests run one after another on the same stack and clip, so the two checks after them
// cover the whole series: a command made by one of them would still be counted.
TEST_F(AudioMatchHandlerTest, RequestsThatFindNothingMakeNoCommand)
{
    QString const root = folder(QStringLiteral("day1"));
    bwfIn(QStringLiteral("day1/ten.wav"));
    auto const clip = boost::make_shared<ExternalAudioClip>();

    // An empty bin asks for the folder first, then ends quietly.
    {
        // The block ends this script before the quiet requests below, which are expected to open
        // no box that needs an answer.
        ModalScript script;
        QString caption;
        script.chooseFile(root, &caption);
        handler.autoMatchCurrentBin();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(caption, QStringLiteral("Open Audio Magazine"));
        // The chosen folder is remembered even though the empty bin left nothing to match.
        EXPECT_EQ(handler.lastDirectory(), root);
    }
    // A folder without WAV files.
    selection.bin = {lazy(clip)};
    // The bin now holds a clip, so it is the folder that makes this request come to nothing.
    handler.autoMatchCurrentBin(folder(QStringLiteral("empty")));
    // The search cancelled at once.
    cancelProgressSoon();
    // The folder does hold a file at the clip's hour, so the clip staying without audio shows that
    // the cancel took effect.
    handler.autoMatchClip(root, clip);
    // The clip under the viewer's frame when the viewer shows no timeline.
    handler.autoMatchClipInPlayer(root);
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(fileOf(clip), QString());

    // Nothing selected: the user is told so.
    ModalScript script;
    script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
    handler.autoMatchSelectedInCurrentBin(root);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text, QStringLiteral("No clips were selected!"));
    EXPECT_EQ(stack().count(), 0);
}

// Two clips lie end to end on one video track, and the request must pick the one under the
// viewer's frame, leaving the other untouched.
TEST_F(AudioMatchHandlerTest, ClipInTheViewerIsMatchedAtTheViewerFrame)
{
    QString const root = folder(QStringLiteral("day1"));
    QString const ten = bwfIn(QStringLiteral("day1/ten.wav"));
    auto const first = boost::make_shared<ExternalAudioClip>(QStringLiteral("A001"));
    auto const second = boost::make_shared<ExternalAudioClip>(QStringLiteral("B001"));
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    auto const track = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
    // Each slug is 100 frames long, source frames 0 to 99. The first covers timeline frames 0 to
    // 99 and the second 100 to 199, so frame 150 falls in the second clip.
    track->Insert(boost::make_shared<TIMELINE::Slug>(first, 0, 0, 99));
    track->Insert(boost::make_shared<TIMELINE::Slug>(second, 100, 0, 99));
    frames.frame = TIMELINE::frame_t(timeline, 150);

    handler.autoMatchClipInPlayer(root);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(fileOf(first), QString());
    EXPECT_EQ(fileOf(second), ten);
}

TEST_F(AudioMatchHandlerTest, AttachOffersWavAndMp3AndTakesTheRateOverride)
{
    QString const ten = bwfIn(QStringLiteral("ten.wav"));
    auto const clip = boost::make_shared<ExternalAudioClip>();
    // Set before the attach, which copies the value to the clip's audio as its time-code rate
    // override.
    AudioMatchSettings::instance().matchRateOverride = 48048;

    QStringList filters;
    ModalScript script;
    // Drives the file dialog by hand rather than with chooseFile, so that its name filters can be
    // read before it closes. A widget that is not a file dialog is refused by returning false.
    script.then([&filters, ten](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        filters = dialog->nameFilters();
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(ten);
        // Called by name because QFileDialog declares accept() protected.
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    handler.attachAudioOnSelectedClip(clip);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(filters, QStringList{QStringLiteral("Audio (*.wav *.mp3)")});
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Attach Audio"));
    EXPECT_EQ(stack().command(0)->childCount(), 1);
    EXPECT_EQ(fileOf(clip), ten);
    EXPECT_EQ(clip->external()->getAudioTCFrequencyOverride(), 48048);
    // Attaching a file does not change the remembered folder, unlike a bin match that asks for
    // one.
    EXPECT_TRUE(handler.lastDirectory().isEmpty());

    // Re-timing takes the current override; a clip without audio data is left alone.
    AudioMatchSettings::instance().matchRateOverride = 47952;
    handler.updateAttachedAudioTCRateOverrideOnSelectedClip(clip);
    EXPECT_EQ(clip->external()->getAudioTCFrequencyOverride(), 47952);
    auto const bare = boost::make_shared<ExternalAudioClip>(QStringLiteral("B001"));
    handler.updateAttachedAudioTCRateOverrideOnSelectedClip(bare);
    handler.updateAttachedAudioTCRateOverrideOnSelectedClip(nullptr);
    // The attach made the first step and the re-timing of the clip the second. The clip without
    // data and the null pointer added none.
    EXPECT_EQ(stack().count(), 2);
}

TEST_F(AudioMatchHandlerTest, AnAttachOfAFileThatCannotBeReadSaysWhyAndKeepsTheClipsAudio)
{
    auto const clip = boost::make_shared<ExternalAudioClip>();
    QString const own = bwfIn(QStringLiteral("own.wav"), 10);
    // Set directly on the audio object and not through a command, so the stack starts empty and a
    // count of 0 below means that the failed attach added nothing.
    clip->external()->setExternalAudioFile(own, QStringLiteral("own"), 0, 0, 0);
    // 32-bit float samples, as editors write them, a text file named .wav, and damaged takes.
    QString const floating = QString::fromStdString(dir.file("float.wav"));
    // Format tag 3 marks IEEE float samples in a WAV header; the other files written here use tag
    // 1, integer PCM.
    WavFileBuilder().fmt(3, 2, 48000, 32).data(WavFileBuilder::samples(4800, 2, 4)).write(floating.toStdString());
    QString const text = QString::fromStdString(dir.file("notes.wav"));
    touch(text);
    // Takes whose sound a chunk before it runs past the end of, or whose rate no recording has.
    QString const cut = QString::fromStdString(dir.file("bext_huge.wav"));
    // The chunk holds 602 bytes while its size field claims 0x7FFFFFFF, or 2147483647. It starts
    // at byte 36: 12 bytes of RIFF header, then the fmt chunk with 8 bytes of header and 16 of
    // content.
    WavFileBuilder()
        .fmt(1, 2, 48000, 24)
        .chunk("bext", QByteArray(602, 0), 0x7FFFFFFF)
        .data(WavFileBuilder::samples(4800, 2, 3))
        .write(cut.toStdString());
    QString const rate0 = QString::fromStdString(dir.file("rate0.wav"));
    WavFileBuilder().fmt(1, 2, 0, 24).data(WavFileBuilder::samples(4800, 2, 3)).write(rate0.toStdString());
    QString const rateMax = QString::fromStdString(dir.file("rate_max.wav"));
    // The largest value the 32-bit rate field can hold, 4294967295, is the opposite end from the
    // zero rate above.
    WavFileBuilder().fmt(1, 2, 0xFFFFFFFF, 24).data(WavFileBuilder::samples(4800, 2, 3)).write(rateMax.toStdString());
    struct Case
    {
        QString chosen;
        QString why;
    };
    Case const cases[] = {
        {floating, QStringLiteral("32-bit floating-point sound is not read")},
        {text, QStringLiteral("It is not a WAV file: it does not start with a RIFF WAVE header.")},
        {cut, QStringLiteral("It is damaged: its \"bext\" chunk at byte 36 says it holds 2147483647 bytes")},
        {rate0, QStringLiteral("Its sample rate of 0 Hz is not one sound is recorded at")},
        {rateMax, QStringLiteral("Its sample rate of 4294967295 Hz is not one sound is recorded at")},
    };
    // The same clip goes through all the cases, so losing its audio in one would also show in
    // those that follow.
    for (Case const& c : cases) {
        QString const& chosen = c.chosen;
        SCOPED_TRACE(chosen.toStdString());
        ModalScript script;
        // Two dialogs are expected in this order: the file dialog, then the message box that gives
        // the reason.
        script.chooseFile(chosen).answer(QStringLiteral("Attach Audio"), QStringLiteral("OK"));
        handler.attachAudioOnSelectedClip(clip);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        // The closing quote in the searched text ties the file name to the end of the quoted name
        // in the message.
        EXPECT_TRUE(script.seen()[0].text.contains(QFileInfo(chosen).fileName() + QStringLiteral("\" could not")))
            << script.seen()[0].text.toStdString();
        EXPECT_TRUE(script.seen()[0].text.contains(c.why)) << script.seen()[0].text.toStdString();
        EXPECT_TRUE(script.seen()[0].text.contains(QLatin1String("keeps its audio")));
        EXPECT_EQ(stack().count(), 0);
        EXPECT_EQ(fileOf(clip), own);
    }
}

// A higher scan depth means fewer folder levels here. From 1 to 11 the number of levels is 11
// minus the depth, while 0 and negative values set no limit.
TEST_F(AudioMatchHandlerTest, PreferredFolderScanFollowsTheScanDepth)
{
    // One valid file at each level 0 to 11 below the folder, an invalid one and an MP3 at the top.
    QString const root = folder(QStringLiteral("preferred"));
    QString path = QStringLiteral("preferred");
    for (int level = 0; level <= 11; ++level) {
        // The path grows after the file is written, so level0.wav lies in the preferred folder
        // itself and level11.wav eleven folders below.
        bwfIn(path + QStringLiteral("/level%1.wav").arg(level));
        path += QStringLiteral("/sub");
    }
    touch(root + QStringLiteral("/broken.wav"));
    // Valid WAV data under an mp3 name, so the suffix alone keeps it out. broken.wav is the
    // reverse case: its name fits, but its content does not.
    bwfIn(QStringLiteral("preferred/other.mp3"));
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    settings.preferredMatchingEnabled = true;
    settings.preferredMatchFolder = root;

    struct Case
    {
        int depth;
        int levels; // files found: levels 0 .. levels-1
    };
    // Depth 1 gives 11 - 1 = 10 files, 10 gives the top folder alone and 11 gives none. Depth 0
    // must give 12 and not 11, which is why files exist down to level 11.
    for (Case const c : {Case{1, 10}, Case{9, 2}, Case{10, 1}, Case{11, 0}, Case{0, 12}, Case{-3, 12}}) {
        settings.scanDepth = c.depth;
        // The call carries no value, so the new depth must already be in the settings when it
        // rescans.
        handler.onPreferredAutoMatchScanDepthChanged();
        QStringList found = handler.preferredWavFiles();
        EXPECT_EQ(found.size(), c.levels) << "scan depth " << c.depth;
        for (QString const& file : found)
            EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("level"))) << file.toStdString();
    }
}

TEST_F(AudioMatchHandlerTest, ClipsAddedByTheUserAreMatchedOnlyWithPreferredMatchingOn)
{
    QString const root = folder(QStringLiteral("preferred"));
    QString const ten = bwfIn(QStringLiteral("preferred/ten.wav"), 10);
    // Lies outside the preferred folder, so it never belongs to the scanned list.
    QString const twelve = bwfIn(QStringLiteral("twelve.wav"), 12);
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    settings.preferredMatchFolder = root;
    handler.initialize();
    EXPECT_EQ(handler.watchedDirectories(), QStringList{root});
    EXPECT_TRUE(handler.preferredWavFiles().isEmpty()); // off: watched but not scanned

    auto const dropped = boost::make_shared<ExternalAudioClip>(QStringLiteral("A001"));
    // Calling the signal runs the handler before the next line, so the result can be checked
    // without waiting for events.
    binAdded(LazyList{lazy(dropped)});
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(fileOf(dropped), QString());

    settings.preferredMatchingEnabled = true;
    // The folder is the same as before. The call is needed because switching the setting on does
    // not by itself fill the list.
    handler.onPreferredAutoMatchFolderChanged(root);
    EXPECT_EQ(handler.preferredWavFiles(), QStringList{ten});
    binAdded(LazyList{lazy(dropped)});
    EXPECT_EQ(fileOf(dropped), ten);

    // No replacing: a clip that has valid audio keeps it, and no empty step is made.
    auto const kept = boost::make_shared<ExternalAudioClip>(QStringLiteral("B001"));
    kept->external()->setExternalAudioFile(twelve, QString(), 0, 0, 0);
    timelineAdded(ClipList{kept});
    EXPECT_EQ(fileOf(kept), twelve);
    // The one step is the match of the dropped clip; the clip that kept its audio added nothing.
    EXPECT_EQ(stack().count(), 1);
}

// A match the user asks for that attaches nothing says why, leaves the clip as it was and makes no step.
TEST_F(AudioMatchHandlerTest, AMatchThatAttachesNothingSaysWhyAndMakesNoStep)
{
    QString const twelve = bwfIn(QStringLiteral("late/twelve.wav"), 12);
    QString const untimed = QString::fromStdString(dir.file("untimed/untimed.wav"));
    QDir().mkpath(QFileInfo(untimed).absolutePath());
    // No bext chunk is written, so the file has no time reference to match by.
    WavFileBuilder()
        .fmt(1, 1, 48000, 16)
        .data(WavFileBuilder::samples(48000, 1, 2))
        .write(untimed.toStdString());
    // This file does have a bext chunk, but its reference is 0, and it is reported in the same
    // words as a file without one.
    QString const zero = bwfIn(QStringLiteral("zero/zero.wav"), 0);
    auto const clip = boost::make_shared<ExternalAudioClip>();
    QString const own = bwfIn(QStringLiteral("own.wav"), 10);
    clip->external()->setExternalAudioFile(own, QStringLiteral("own"), 0, 0, 0);

    struct Case
    {
        char const* folder;
        char const* why;
    } const cases[] = {
        {"late", "do not overlap"}, {"untimed", "has a time reference"}, {"zero", "has a time reference"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.folder);
        // A new script for each case, so that seen() holds the box of that case alone.
        ModalScript script;
        script.answer(QStringLiteral("Auto Match Audio"), QStringLiteral("OK"));
        handler.autoMatchClip(folder(QLatin1String(c.folder)), clip);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.contains(QLatin1String("No audio file matched.")))
            << script.seen()[0].text.toStdString();
        EXPECT_TRUE(script.seen()[0].text.contains(QLatin1String(c.why)))
            << script.seen()[0].text.toStdString();
        EXPECT_EQ(stack().count(), 0);
        EXPECT_EQ(fileOf(clip), own) << "search and replace gave the clip's audio back";
    }
}

TEST_F(AudioMatchHandlerTest, WatchedPreferredFolderFollowsChangesAndReportsItsRemoval)
{
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    settings.preferredMatchingEnabled = true;
    QString const first = folder(QStringLiteral("first"));
    QString const second = folder(QStringLiteral("second"));
    QString const one = bwfIn(QStringLiteral("first/one.wav"));
    QString const two = bwfIn(QStringLiteral("second/two.wav"));
    settings.preferredMatchFolder = first;
    handler.onPreferredAutoMatchFolderChanged(first);
    EXPECT_EQ(handler.preferredWavFiles(), QStringList{one});
    // The setting and the argument change together, and the old folder must drop out of both the
    // file list and the watch list.
    settings.preferredMatchFolder = second;
    handler.onPreferredAutoMatchFolderChanged(second);
    EXPECT_EQ(handler.preferredWavFiles(), QStringList{two});
    EXPECT_EQ(handler.watchedDirectories(), QStringList{second});

    // A file written into the folder is found through the watcher.
    QSignalSpy changed(handler.findChild<QFileSystemWatcher*>(), &QFileSystemWatcher::directoryChanged);
    QString const three = bwfIn(QStringLiteral("second/three.wav"));
    // The wait runs the event loop that delivers the change. The file is completely written by
    // then, because bwfIn has already returned.
    ASSERT_TRUE(changed.wait(60000));
    EXPECT_EQ(sorted(handler.preferredWavFiles()), sorted(QStringList{two, three}));

    LogCatcher log;
    QSignalSpy removed(&handler, &AudioMatchHandler::preferredAudioMatchDirectoryRemoved);
    // Emptied while matching is off (no rescans), then the folder itself goes.
    settings.preferredMatchingEnabled = false;
    // rmdir removes empty folders only, so both files have to go first.
    ASSERT_TRUE(QFile::remove(two) && QFile::remove(three));
    // Delivers pending change notices while matching is still off. If they arrived after it is on
    // again, a rescan could empty the list that the last check counts.
    QCoreApplication::processEvents();
    settings.preferredMatchingEnabled = true;
    ASSERT_TRUE(QDir().rmdir(second));
    ASSERT_TRUE(removed.wait(60000));
    EXPECT_EQ(
        log.count(
            QStringLiteral("The preferred auto match match directory %1 has been removed.").arg(second)),
        1);
    // The two entries are two.wav and three.wav, which no longer exist on disk: a removed folder
    // is reported but does not clear the list.
    EXPECT_EQ(handler.preferredWavFiles().size(), 2); // the list keeps what it had
}

} // namespace
