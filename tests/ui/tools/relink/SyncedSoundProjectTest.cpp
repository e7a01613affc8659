// A 25 fps clip with a synced broadcast WAV (offset 25, slate 48000), in its bin and on a one-clip timeline,
// saved as a project: its four attachments (the bin clip's, the picture's and the two sound slugs') keep
// their sync through a fresh process's load and save with the sound there, away and moved and relinked in
// the Clip Relinker, and the timeline's sound has its pips on the same frames as before the save.
#include "ui/tools/ToolsTestSupport.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/BinClip.h"
#include "playback/BWFWriter.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"
#include "support/CapturingLogSink.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/RelinkerAnswer.h"
#include "support/SyncedSoundRecords.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using ZarnProject::ClipPtr;

char const* const kChildVariable = "PELLIX_SYNCED_SOUND_CHILD";
char const* const kStepVariable = "PELLIX_SYNCED_SOUND_STEP";
char const* const kFolderVariable = "PELLIX_SYNCED_SOUND_FOLDER";

int const kRate = 25;
int const kOffset = 25;
int const kSlate = 48000;
// The frames of the picture whose sound holds a pip; in the file they lie a second (the slate) later.
std::vector<long> const kPipFrames{5, 17, 40};

using Attachment = pellix::test::SyncedAttachment;
using pellix::test::attachmentsIn;
using pellix::test::soundSlugsIn;

void writePipWav(QString const& path, int seconds = 8, int rate = 48000)
{
    pellix::test::writePipWav(path, kPipFrames, kRate, seconds, rate);
}

// The timeline's two sound tracks rendered to a broadcast WAV and read back with sox: for each channel,
// the frames that hold sound.
std::vector<std::vector<long>> soundFrames(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                           QString const& out)
{
    EXPECT_TRUE(bwf::save_bwf_file(
        out, timeline, TimeCode(QStringLiteral("01:00:00:00"), float(kRate)), 0b11, false, [] {}, 0, -1));
    return pellix::test::soundFramesIn(out, kRate);
}

class SyncedSoundProjectTest : public ToolsTest
{
protected:
    static QString folderOf(char const* part)
    {
        return QString::fromLocal8Bit(std::getenv(kFolderVariable)) + QLatin1Char('/') + QLatin1String(part);
    }
    static QString soundName() { return QStringLiteral("S012_T003.WAV"); }

    // The project as the loader reads it in this process: its bin clip (opened, as a look at it opens it)
    // and its timeline.
    struct Opened
    {
        ZarnProject::LazyClipPtr root;
        ClipPtr binClip;
        boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
        ZarnProject::RelinkItemList items;
        // What the load said, and whether of a part it left out.
        QStringList warnings;
        bool damage = false;
    };
    static Opened open(QString const& file)
    {
        ZarnProject::ProjectLoader loader;
        loader.loadZip(file);
        EXPECT_TRUE(loader.getErrorMessages().isEmpty())
            << loader.getErrorMessages().join("\n").toStdString();
        Opened opened;
        opened.root = loader.getProjectRoot();
        opened.items = loader.getRelinkItems();
        opened.warnings = loader.getWarningMessages();
        opened.damage = loader.foundDamage();
        if (!opened.root || !opened.root->toBinClip())
            return opened;
        for (ZarnProject::LazyClipPtr const& entry : opened.root->toBinClip()->getContents()) {
            if (entry->isSequenceClip())
                opened.timeline = entry->toSequenceClip()->getSequence();
            else
                opened.binClip = entry->getClip();
        }
        return opened;
    }
    static void save(Opened const& opened, QString const& file)
    {
        ZarnProject::ProjectSaver saver;
        saver.saveZip(file, opened.root);
        EXPECT_TRUE(saver.getErrorMessages().isEmpty()) << saver.getErrorMessages().join("\n").toStdString();
    }
    // The clips of the opened project that carry the synced sound: the bin clip, the picture and the sound
    // slugs, in that order.
    static QList<ClipPtr> carriers(Opened const& opened)
    {
        QList<ClipPtr> clips{opened.binClip};
        if (opened.timeline)
            for (TIMELINE::TrackPtr const& track : opened.timeline->getTracks())
                for (TIMELINE::SlugPtr const& slug : track->getSlugs())
                    if (slug->getClip())
                        clips << slug->getClip();
        return clips;
    }
    // How a clip's own audio is synced now: its current file, or the attachment it keeps offline.
    static Attachment syncOf(ClipPtr const& clip)
    {
        auto const audio =
            clip ? boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio()) : nullptr;
        if (!audio)
            return {};
        if (auto const file = audio->getAudioClip())
            return {file->GetFileName(), long(file->GetOffset()), long(file->GetSlatePosition())};
        if (auto const offline = audio->offlineFile())
            return {offline->path, long(offline->offset), long(offline->slatePosition)};
        return {};
    }
    static void expectPipsInPlace(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                  QString const& out)
    {
        ASSERT_TRUE(timeline);
        EXPECT_EQ(soundFrames(timeline, out), (std::vector<std::vector<long>>{kPipFrames, kPipFrames}));
    }
    // The saved timeline, and a new one the bin clip is put on, play the pips on their frames.
    static void expectPipsInPlace(Opened const& opened, QString const& name)
    {
        expectPipsInPlace(opened.timeline, folderOf("render-") + name + QStringLiteral(".wav"));
        ASSERT_TRUE(opened.binClip);
        expectPipsInPlace(boost::make_shared<TIMELINE::TimeLine_Core>(
                              TIMELINE::TimeLine_Core::ClipList{opened.binClip}, false),
                          folderOf("render-new-") + name + QStringLiteral(".wav"));
    }

    // One step of the story in a process of its own, so that what it reads comes from the files.
    static void runStep(QString const& step, QString const& folder)
    {
        pellix::test::ChildRun const run = pellix::test::runCaseInFreshProcess(
            kChildVariable, QStringLiteral("SyncedSoundProjectTest.OneStepInAFreshProcess"),
            {{QString::fromLatin1(kStepVariable), step}, {QString::fromLatin1(kFolderVariable), folder}});
        ASSERT_TRUE(run.finished) << step.toStdString();
        EXPECT_EQ(run.exitCode, 0) << step.toStdString() << ":\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    }
};

} // namespace

TEST_F(SyncedSoundProjectTest, OneStepInAFreshProcess)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "a step of SyncedSoundKeepsItsSyncThroughSavesAwayAndARelink";
    QString const step = QString::fromLocal8Bit(std::getenv(kStepVariable));
    QString const sound = folderOf("sound/") + soundName();
    QString const moved = folderOf("moved/") + soundName();
    Attachment const synced{sound, kOffset, kSlate};

    if (step == QLatin1String("resave") || step == QLatin1String("back")) {
        // With the sound there every carrier has it as it was synced, and plays it where it was.
        Opened const opened = open(folderOf(step == QLatin1String("back") ? "away.plx" : "project.plx"));
        QList<ClipPtr> const clips = carriers(opened);
        ASSERT_EQ(clips.size(), 4);
        for (ClipPtr const& clip : clips) {
            EXPECT_EQ(syncOf(clip), synced) << clip->name().toStdString();
            auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
            EXPECT_TRUE(audio && audio->getAudioClip()) << clip->name().toStdString();
        }
        expectPipsInPlace(opened, step);
        if (step == QLatin1String("resave"))
            save(opened, folderOf("resaved.plx"));
    } else if (step == QLatin1String("away")) {
        // The relinker comes up for the sound and is cancelled; the sound is said to be missing once for
        // each clip that reads it, and every carrier keeps its attachment as it was.
        auto const sink = boost::make_shared<pellix::test::CapturingSink>();
        Logger::Instance().addSink(sink);
        Opened const opened = open(folderOf("project.plx"));
        int shown = 0;
        {
            ClipRelinkingTool tool;
            pellix::test::ModalScript script;
            script.then(pellix::test::relinkerAnswer(QStringList{folderOf("moved")}, false, &shown));
            tool.onProjectLoadFileMap(opened.items);
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(shown, 1);
        QList<ClipPtr> const clips = carriers(opened);
        ASSERT_EQ(clips.size(), 4);
        for (ClipPtr const& clip : clips)
            EXPECT_EQ(syncOf(clip), synced) << clip->name().toStdString();
        EXPECT_EQ(sink->count(1, "Error loading external audio file " + sound.toStdString()), clips.size());
        save(opened, folderOf("away.plx"));
    } else if (step == QLatin1String("relink")) {
        // The sound moved to another folder and chosen in the relinker: the path changes and nothing else.
        Opened const opened = open(folderOf("project.plx"));
        pellix::test::relinkThroughTheRelinker(opened.items, folderOf("moved"));
        QList<ClipPtr> const clips = carriers(opened);
        ASSERT_EQ(clips.size(), 4);
        for (ClipPtr const& clip : clips)
            EXPECT_EQ(syncOf(clip), (Attachment{moved, kOffset, kSlate})) << clip->name().toStdString();
        expectPipsInPlace(opened, step);
        save(opened, folderOf("relinked.plx"));
    } else if (step == QLatin1String("short")) {
        // The file cut at two seconds: the sound slugs keep their range as saved, the project says so, and
        // a save writes the edit as it was.
        Opened const opened = open(folderOf("project.plx"));
        EXPECT_FALSE(opened.damage);
        EXPECT_EQ(
            opened.warnings,
            QStringList{QStringLiteral("The sound file %1 does not hold all that the sequence \"Edit\" (edit) "
                                       "plays of it: it holds frames 0 to 49 and the edit plays it to frame "
                                       "124. The edit is kept; what the file lacks plays silence.")
                            .arg(sound)});
        ASSERT_TRUE(opened.timeline);
        // What the file still holds plays where it did: the two pips before its end.
        EXPECT_EQ(soundFrames(opened.timeline, folderOf("render-short.wav")),
                  (std::vector<std::vector<long>>{{5, 17}, {5, 17}}));
        save(opened, folderOf("short.plx"));
    } else if (step == QLatin1String("rate")) {
        // The file delivered again at 96 kHz: every carrier keeps its sync at the file's rate, the load
        // says so once, and the sound plays where it did.
        Opened const opened = open(folderOf("project.plx"));
        EXPECT_EQ(
            opened.warnings,
            QStringList{QStringLiteral("The synced sound %1 is at 96000 Hz where its sync was recorded at "
                                       "48000 Hz: its slate was converted to the file's rate (sample "
                                       "48000 is now 96000), so that it plays in sync.")
                            .arg(sound)});
        expectPipsInPlace(opened.timeline, folderOf("render-rate.wav"));
        save(opened, folderOf("rate.plx"));
    } else if (step == QLatin1String("whole")) {
        Opened const opened = open(folderOf("short.plx"));
        expectPipsInPlace(opened.timeline, folderOf("render-whole.wav"));
    } else {
        FAIL() << "unknown step " << step.toStdString();
    }
}

TEST_F(SyncedSoundProjectTest, SyncedSoundKeepsItsSyncThroughSavesAwayAndARelink)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child's own run";
    QString const folder = QString::fromStdString(m_dir.path()) + QStringLiteral("/synced");
    QString const sound = folder + QStringLiteral("/sound/") + soundName();
    writePipWav(sound);

    QString const project = folder + QStringLiteral("/project.plx");
    auto const timeline =
        pellix::test::saveSyncedProject(project, folder + "/card", sound, kRate, kOffset, 208, true);
    ASSERT_TRUE(timeline);
    // Before any save: the picture and the two channels of the sound, each channel's pips on its frames.
    expectPipsInPlace(timeline, folder + QStringLiteral("/render-before.wav"));
    Attachment const synced{sound, kOffset, kSlate};
    ASSERT_EQ(attachmentsIn(project), std::vector<Attachment>(4, synced));

    // Loaded and saved again with the sound there.
    runStep(QStringLiteral("resave"), folder);
    EXPECT_EQ(attachmentsIn(folder + QStringLiteral("/resaved.plx")), std::vector<Attachment>(4, synced));

    // Opened with the sound away, saved, then opened again with the sound back.
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("/sound"), folder + QStringLiteral("/moved")));
    runStep(QStringLiteral("away"), folder);
    EXPECT_EQ(attachmentsIn(folder + QStringLiteral("/away.plx")), std::vector<Attachment>(4, synced));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("/moved"), folder + QStringLiteral("/sound")));
    runStep(QStringLiteral("back"), folder);

    // Moved to another folder and relinked: every attachment follows it.
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral("/sound"), folder + QStringLiteral("/moved")));
    runStep(QStringLiteral("relink"), folder);
    EXPECT_EQ(attachmentsIn(folder + QStringLiteral("/relinked.plx")),
              std::vector<Attachment>(
                  4, Attachment{folder + QStringLiteral("/moved/") + soundName(), kOffset, kSlate}));
}

// A project cut with the synced file whole, opened after the file was replaced by its first two seconds (a
// half-copied or re-delivered file): the sound slugs keep the range they were cut with, the load names the
// file, and the project saved then plays the whole edit again once the whole file is back.
TEST_F(SyncedSoundProjectTest, AShorterSyncedFileNeverCutsTheEditThatASaveKeeps)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child's own run";
    QString const folder = QString::fromStdString(m_dir.path()) + QStringLiteral("/short");
    QString const sound = folder + QStringLiteral("/sound/") + soundName();
    writePipWav(sound);
    QString const project = folder + QStringLiteral("/project.plx");
    ASSERT_TRUE(pellix::test::saveSyncedProject(project, folder + "/card", sound, kRate, kOffset, 214, false));
    // Both channels of the file, placed a slate after the picture's start and as long as the picture.
    std::vector<QString> const cut = soundSlugsIn(project);
    ASSERT_EQ(cut, (std::vector<QString>{"0-100 25-124", "0-100 25-124"}));

    writePipWav(sound, 2);
    runStep(QStringLiteral("short"), folder);
    EXPECT_EQ(soundSlugsIn(folder + QStringLiteral("/short.plx")), cut);
    writePipWav(sound);
    runStep(QStringLiteral("whole"), folder);
}

// A project cut with its synced file at 48 kHz, opened after the file was delivered again at 96 kHz: the
// slate its sidecars recorded in 48 kHz samples is converted to the file's rate, so that the picture and its
// sound slugs keep their sync, the load says so, and a save records the sync at the file's rate.
TEST_F(SyncedSoundProjectTest, ASyncedFileAtAnotherRateKeepsItsSyncAndIsSaid)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child's own run";
    QString const folder = QString::fromStdString(m_dir.path()) + QStringLiteral("/rate");
    QString const sound = folder + QStringLiteral("/sound/") + soundName();
    writePipWav(sound);
    ASSERT_TRUE(pellix::test::saveSyncedProject(folder + QStringLiteral("/project.plx"), folder + "/card", sound,
                                                kRate, kOffset, 2143, false));

    writePipWav(sound, 8, 96000);
    runStep(QStringLiteral("rate"), folder);
    // The picture and its two sound slugs, synced at the file's rate now.
    EXPECT_EQ(attachmentsIn(folder + QStringLiteral("/rate.plx")),
              std::vector<Attachment>(3, Attachment{sound, kOffset, 2 * kSlate}));
}
