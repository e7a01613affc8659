// Edit entries into clips, slugs, tracks and timelines, against generated raw clips.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/AudioClip.h"
#include "clip/kinds/K7QClip.h"
#include "timeline/SequenceClip.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "ui/interchange/FileImportManager.h"

#include "tests/audio/WavFileBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace interchangeui;

namespace {

// Turns edit entries into clips, slugs and sequences and checks the frames, names and groups that
// come out. The entry helpers describe a source by path, with frames or time codes; a test passes
// the entry to the manager of its own ImportFixture, whose makeClip writes the media to cut from.
// The builders take a flag that picks the entry's time code strings (true) or its frame numbers
// (false). Settings are made before the build that reads them. Hours are counted at 24 frames per
// second, so one hour is 86400 frames.
constexpr std::int64_t oneHour = 3600 * 24;

// Gives an entry whose file is marked linked and whose name is the file name without its last
// extension. The source points stay at their defaults, so a test sets the ones it relies on.
boost::shared_ptr<import::EditEntry> linkedEntry(QString const& path)
{
    auto entry = boost::make_shared<import::EditEntry>();
    entry->file = boost::make_shared<import::ImporterFileResource>();
    entry->file->setPath(path);
    entry->file->linked = true;
    entry->name = QFileInfo(path).completeBaseName();
    return entry;
}

// The codes stay text here; the builder turns them into frames once it knows the clip's start and
// rate.
boost::shared_ptr<import::EditEntry> timedEntry(QString const& path, QString const& in, QString const& out)
{
    auto entry = linkedEntry(path);
    entry->useTimecodes = true;
    entry->sourceInTimecode = in;
    entry->sourceOutTimecode = out;
    return entry;
}

// A mono 16-bit PCM WAV of `samples` samples at 48 kHz.
QString writeWav(pellix::test::FileTree const& tree, QString const& name, int samples)
{
    // At 48 kHz, 48000 samples last one second, which is 24 frames at 24 fps. The edits cut from
    // these files end by frame 11 and so stay inside them.
    return tree.write(name, pellix::test::WavFileBuilder()
                                .fmt(1, 1, 48000, 16)
                                .data(pellix::test::WavFileBuilder::samples(samples, 1, 2))
                                .bytes());
}

struct SourceRangeCase
{
    char const* label;
    // The clip's first time code, as a frame count at 24 fps.
    std::int64_t clipStart;
    // With 0 the out time code names the last frame used; with 1 it names the frame after it.
    int tcSourceOut;
    char const* in;
    char const* out;
    // The wanted points count from the clip's own first frame, not from midnight.
    long wantIn;
    long wantOut;
};

TEST(ImportBuildersTest, SourceTimeCodesBecomeClipFramesAgainstTheClipsOwnStart)
{
    // 01:00:10:00 lies 10 seconds after a start of 01:00:00:00, so the in is 10 * 24 = 240; two
    // seconds later is 288, or 287 when the out is exclusive. An exclusive out equal to the in
    // stays at 240, since 239 would end before it begins. The last clip starts at 23:59:50:00, so
    // 00:00:05:00 is 15 seconds on, across midnight: 15 * 24 = 360.
    const SourceRangeCase cases[] = {
        {"inclusive", oneHour, 0, "01:00:10:00", "01:00:12:00", 240, 288},
        {"exclusive", oneHour, 1, "01:00:10:00", "01:00:12:00", 240, 287},
        {"exclusive out equal to in", oneHour, 1, "01:00:10:00", "01:00:10:00", 240, 240},
        {"past midnight", (23 * 3600 + 59 * 60 + 50) * 24, 0, "00:00:05:00", "00:00:06:00", 360, 384},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        ImportFixture f;
        f.settings().tcSourceOut = c.tcSourceOut;
        f.settings().tcSourceOutChosen = true;
        // 400 frames keep the furthest out, 384, inside the clip, so no row passes or fails
        // through clamping.
        const QString path = f.makeClip(1, c.clipStart, 24, 400);
        auto clip = f.manager->buildClip(*timedEntry(path, c.in, c.out), true);
        ASSERT_TRUE(clip && clip->is_loaded());
        EXPECT_EQ(clip->getIn(), c.wantIn);
        EXPECT_EQ(clip->getOut(), c.wantOut);
    }
}

TEST(ImportBuildersTest, RecordedFileStartMovesPointsOnlyLaterAndPointsStayInsideTheClip)
{
    ImportFixture f;
    const QString path = f.makeClip(1, 10 * oneHour, 24, 100);
    auto entry = linkedEntry(path);
    entry->sourceIn = 20;
    entry->sourceOut = 30;

    // The label is 10 frames after the clip's real start of 10:00:00:00, so both points move 10
    // later: 20..30 becomes 30..40.
    entry->file->startTimecode = QStringLiteral("10:00:00:10");
    auto later = f.manager->buildClip(*entry, false);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->getIn(), 30);
    EXPECT_EQ(later->getOut(), 40);

    // This label is 24 - 14 = 10 frames before the clip's start. Points are not moved earlier, so
    // 20..30 stays.
    entry->file->startTimecode = QStringLiteral("09:59:59:14");
    auto earlier = f.manager->buildClip(*entry, false);
    EXPECT_EQ(earlier->getIn(), 20);
    EXPECT_EQ(earlier->getOut(), 30);

    // A negative in would wrap to the clip's end in the unsigned setter.
    entry->file->startTimecode.clear();
    entry->sourceIn = -5;
    entry->sourceOut = 500;
    // With no label left to shift them, the points are only held to the clip's 100 frames: -5
    // becomes 0 and 500 becomes 99.
    auto clamped = f.manager->buildClip(*entry, false);
    EXPECT_EQ(clamped->getIn(), 0);
    EXPECT_EQ(clamped->getOut(), 99);
}

// Above 30 frames per second a file's start label counts single frames, as the files' writers count it:
// the label of the clip's own first frame moves nothing.
TEST(ImportBuildersTest, AFileStartLabelAbove30FramesCountsSingleFrames)
{
    struct Case
    {
        unsigned numerator;
        unsigned denominator;
        char const* label;
        long wantIn;
    };
    // Each clip starts at the label 01:00:59:00, which therefore adds nothing to the in of 20.
    // Label :30 adds 30 frames and gives 50, and :45 adds 45 and gives 65.
    Case const cases[] = {{60000, 1001, "01:00:59:00", 20},
                          {60000, 1001, "01:00:59:30", 50},
                          {50, 1, "01:00:59:00", 20},
                          {50, 1, "01:00:59:45", 65}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + " " + c.label);
        ImportFixture f;
        // The whole number of frames a label counts per second: 60000 / 1001 divides to 59, and
        // (59 + 1) / 2 * 2 = 60; 50 stays 50. This suits even rates only, as 25 would come out as
        // 26.
        unsigned const rounded = (c.numerator / c.denominator + 1) / 2 * 2;
        const QString path = f.makeClip(1, (3600 + 59) * rounded, c.numerator, 200, c.denominator);
        auto entry = linkedEntry(path);
        entry->sourceIn = 20;
        entry->sourceOut = 40;
        entry->file->startTimecode = QString::fromLatin1(c.label);
        auto clip = f.manager->buildClip(*entry, false);
        ASSERT_TRUE(clip && clip->is_loaded());
        EXPECT_EQ(clip->getIn(), c.wantIn);
        // Both points move by the same amount, so the range keeps its 20 frame distance.
        EXPECT_EQ(clip->getOut(), c.wantIn + 20);
    }
}

TEST(ImportBuildersTest, AnUnlinkedNameIsNeverOpenedFromTheWorkingFolder)
{
    ImportFixture f;
    const QString path = f.makeClip(1, 0);
    const QString folder = QFileInfo(path).absolutePath();
    // The working folder belongs to the whole process, so it is kept here and put back for the
    // tests that follow.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.toLocal8Bit().constData()), 0);
    auto entry = boost::make_shared<import::EditEntry>();
    // The file has neither a path nor the linked mark, which leaves the bare name as the only lead
    // to the clip. Opened relative to the working folder, that name would find the file.
    entry->file = boost::make_shared<import::ImporterFileResource>();
    entry->name = QFileInfo(path).fileName();
    auto clip = f.manager->buildClip(*entry, false);
    // Put back before the result is checked, so the second build below no longer runs in the media
    // folder.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_FALSE(clip);

    // The same name under its full path is a clip.
    entry->name = path;
    EXPECT_TRUE(f.manager->buildClip(*entry, false));
}

TEST(ImportBuildersTest, AudioEditsAreNamedForTheirChannelAndDroppedWhenTheFileDoesNotLoad)
{
    ImportFixture f;
    const QString wav = writeWav(f.tree, QStringLiteral("media/Take_12.wav"), 48000);
    auto sequence = boost::make_shared<import::EditEntrySequence>();
    sequence->rateNumerator = 24;
    sequence->rateDenominator = 1;
    auto track = boost::make_shared<import::EditEntrySequenceTrack>();
    track->isVideo = false;
    auto audio = linkedEntry(wav);
    // Source tracks count from 1: track 3 gives the suffix ch3 and the mask bit 1 << 2 = 4. The
    // entry below with track 0 gets the first channel, mask 1.
    audio->sourceTrack = 3;
    audio->sourceIn = 2;
    audio->sourceOut = 11;
    auto missing = linkedEntry(f.tree.path(QStringLiteral("media/none.wav")));
    auto second = linkedEntry(wav);
    second->sourceTrack = 0;
    second->sourceIn = 0;
    second->sourceOut = 4;
    // The missing file sits between two good ones, so a gap left for it would show in the start of
    // the second slug.
    track->entries = {audio, missing, second};
    sequence->tracks.append(track);

    pellix::test::TestProgress progress;
    auto lazy = f.manager->loadSequence(*sequence, progress.progress, false);
    ASSERT_TRUE(lazy);
    auto timeline = boost::dynamic_pointer_cast<TOVA::SequenceClip>(lazy->getClip())->getSequence();
    // No video track in the sequence: an empty one comes first.
    ASSERT_EQ(timeline->getTracks().size(), 2);
    EXPECT_EQ(timeline->getTrack(0)->trackType(), TIMELINE::TrackVideo);
    auto slugs = timeline->getTrack(1)->getSlugs();
    ASSERT_EQ(slugs.size(), 2);
    auto clip = boost::dynamic_pointer_cast<TOVA::AudioClip>(slugs[0]->getClip());
    ASSERT_TRUE(clip);
    // The channel takes the place of the trailing number in Take_12.
    EXPECT_EQ(clip->name(), QStringLiteral("Take_ch3"));
    EXPECT_EQ(clip->audio_channel_mask(), 4u);
    // The missing file leaves no gap.
    EXPECT_EQ(slugs[1]->Start(), 10u);
    EXPECT_EQ(boost::dynamic_pointer_cast<TOVA::AudioClip>(slugs[1]->getClip())->audio_channel_mask(), 1u);
}

TEST(ImportBuildersTest, LinkedEditsShareOneGroupThatTheTimelineOwns)
{
    ImportFixture f;
    const QString path = f.makeClip(1, 0);
    const QString wav = writeWav(f.tree, QStringLiteral("media/A001_C001_0101AB.wav"), 48000);
    auto sequence = boost::make_shared<import::EditEntrySequence>();
    sequence->rateNumerator = 24;
    sequence->rateDenominator = 1;
    auto video = boost::make_shared<import::EditEntrySequenceTrack>();
    auto audio = boost::make_shared<import::EditEntrySequenceTrack>();
    audio->isVideo = false;
    auto picture = linkedEntry(path);
    picture->editId = QStringLiteral("clipitem-1");
    picture->sourceOut = 9;
    auto sound = linkedEntry(wav);
    sound->editId = QStringLiteral("clipitem-2");
    sound->sourceOut = 9;
    auto alone = linkedEntry(path);
    alone->editId = QStringLiteral("clipitem-3");
    alone->sourceOut = 9;
    video->entries = {picture, alone};
    audio->entries = {sound};
    // Disabled tracks are built and hidden.
    video->disabled = true;
    sequence->tracks = {video, audio};
    // Raw pointers whose owner changes: the sequence's map frees the groups it still holds, and a
    // group that a built slug uses passes to the timeline. The test must delete neither.
    auto* linked = new SlugGroup;
    auto* unused = new SlugGroup;
    sequence->linkGroups[QStringLiteral("clipitem-1")] = linked;
    sequence->linkGroups[QStringLiteral("clipitem-2")] = linked;
    // No entry carries this id, so its group is never used.
    sequence->linkGroups[QStringLiteral("clipitem-9")] = unused;

    pellix::test::TestProgress progress;
    auto lazy = f.manager->loadSequence(*sequence, progress.progress, false);
    ASSERT_TRUE(lazy);
    auto timeline = boost::dynamic_pointer_cast<TOVA::SequenceClip>(lazy->getClip())->getSequence();
    // value() gives a null slug when the index is out of range, so a slug that was not built fails
    // the assertion below instead of crashing.
    auto const pictureSlug = timeline->getTrack(0)->getSlugs().value(0);
    auto const aloneSlug = timeline->getTrack(0)->getSlugs().value(1);
    auto const soundSlug = timeline->getTrack(1)->getSlugs().value(0);
    ASSERT_TRUE(pictureSlug && soundSlug && aloneSlug);
    EXPECT_EQ(pictureSlug->getSlugGroup(), linked);
    EXPECT_EQ(soundSlug->getSlugGroup(), linked);
    EXPECT_EQ(linked->getGroupSlugList().size(), 2);
    EXPECT_NE(aloneSlug->getSlugGroup(), linked);
    EXPECT_FALSE(timeline->getTrack(0)->isVisible());
    EXPECT_TRUE(timeline->getTrack(1)->isVisible());

    // The used group moved to the timeline; the sequence keeps (and frees) only the unused one.
    EXPECT_TRUE(timeline->getSlugGroupManager()->getSlugGroups().contains(linked));
    // Both ids that named the used group must leave the map; one left behind would have the
    // sequence free a group the timeline owns.
    ASSERT_EQ(sequence->linkGroups.size(), 1u);
    EXPECT_EQ(sequence->linkGroups.begin()->second, unused);
    // Destroys the sequence and its unused group while the timeline lives on.
    sequence.reset();
    EXPECT_EQ(soundSlug->getSlugGroup(), linked);
}

// A long list's picture track counts its events as their clips are made, so the progress moves from the
// first event; a cancel stops the building and lets every clip object made so far go.
TEST(ImportBuildersTest, APictureTracksProgressMovesFromItsFirstEventAndCancelLetsItsClipsGo)
{
    ImportFixture f;
    const QString path = f.makeClip(1, 0);
    auto sequence = boost::make_shared<import::EditEntrySequence>();
    auto video = boost::make_shared<import::EditEntrySequenceTrack>();
    // All 200 entries cut the same file, each six frames long, with ins that cycle through 0..9.
    for (int i = 0; i < 200; ++i) {
        auto entry = linkedEntry(path);
        entry->sourceIn = i % 10;
        entry->sourceOut = i % 10 + 5;
        video->entries.append(entry);
    }
    sequence->tracks = {video};

    pellix::test::TestProgress progress;
    progress.cancelFrom = 1 << 30; // counts the questions, answers no
    int steps = 0;
    int questionsBeforeFirstStep = -1;
    // Notes how many cancel questions had been asked when the first step came. Zero means that no
    // stretch of work polled for a cancel before the bar moved.
    progress.progress.valueInc = [&] {
        if (steps++ == 0)
            questionsBeforeFirstStep = progress.questions;
    };
    ASSERT_TRUE(f.manager->loadSequence(*sequence, progress.progress, false));
    EXPECT_EQ(steps, 200) << "one step per event, as the range counts them";
    EXPECT_EQ(questionsBeforeFirstStep, 0) << "the bar stood still while clips were made";

    pellix::test::TestProgress cancelled;
    cancelled.cancelFrom = 20;
    EXPECT_FALSE(f.manager->loadSequence(*sequence, cancelled.progress, false));
    // Cancelling starts at question 20, and a couple more may be asked while the build unwinds.
    EXPECT_LE(cancelled.questions, 22) << "the build went on after the cancel";
    // The count is per path, so it covers the first import too; that result was a temporary and is
    // already gone.
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 0) << "clip objects outlived the cancelled import";
}

TEST(ImportBuildersTest, SlugsTakeTheirLengthFromTheSourceRangeAndNeverWrap)
{
    ImportFixture f;
    // A choice from the settings' list of rates, not a rate: 3 stands for 25 fps.
    f.settings().fps = 3;
    // Inclusive outs, as chosen in the settings.
    f.settings().tcSourceOut = 0;
    f.settings().tcSourceOutChosen = true;
    auto entry = boost::make_shared<import::EditEntry>();
    entry->isSlug = true;
    entry->sourceInTimecode = QStringLiteral("00:00:00:00");
    entry->sourceOutTimecode = QStringLiteral("00:00:01:24");
    auto slug = f.manager->buildSlug(*entry, true, 100);
    ASSERT_TRUE(slug);
    EXPECT_EQ(slug->Start(), 100u);
    // 00:00:01:24 is frame 25 + 24 = 49, and an inclusive range 0..49 holds 50 frames. The start
    // is the position passed in, 100.
    EXPECT_EQ(slug->Duration(), 50u);

    entry->sourceOutTimecode = QStringLiteral("00:00:01:25"); // no such frame at 25 fps
    EXPECT_FALSE(f.manager->buildSlug(*entry, true, 100));

    // A reversed range is one frame, not four billion.
    entry->sourceIn = 10;
    entry->sourceOut = 5;
    // The build by frames places the slug at its own record in, 7, in place of the 100 passed in.
    entry->recordIn = 7;
    slug = f.manager->buildSlug(*entry, false, 100);
    ASSERT_TRUE(slug);
    EXPECT_EQ(slug->Start(), 7u);
    // 5 - 10 + 1 is -4, which would wrap to 4294967292 in an unsigned 32-bit length; the length is
    // held to at least one frame.
    EXPECT_EQ(slug->Duration(), 1u);
}

TEST(ImportBuildersTest, ClipListsSkipSlugsAndKeepEntryOrder)
{
    ImportFixture f;
    const QString first = f.makeClip(1, 0);
    const QString second = f.makeClip(2, 0);
    auto slug = boost::make_shared<import::EditEntry>();
    slug->isSlug = true;
    pellix::test::TestProgress progress;
    // The second clip is listed first, so a result sorted by name or clip number would fail the
    // order checks.
    auto clips = f.manager->getClipListFromEditEntryMap({linkedEntry(second), slug, linkedEntry(first)},
                                                        progress.progress, false);
    ASSERT_EQ(clips.size(), 2);
    EXPECT_EQ(clips[0]->path(), second);
    EXPECT_EQ(clips[1]->path(), first);

    // Cancelled: nothing at all.
    progress.cancelFrom = 0;
    EXPECT_TRUE(
        f.manager->getClipListFromEditEntryMap({linkedEntry(first)}, progress.progress, false).isEmpty());
}

} // namespace
