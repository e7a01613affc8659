/*
 * Checks that relink items report the media paths behind project entries, timeline slugs and
 * legacy resources, and that setting a new path on an item changes its owner. Each test builds an
 * owner, asks the factory for its items, sets paths on them and reads the result back from the
 * owner. The flag given to the factory for entries and slugs picks between files that aren't on
 * disk and all files. Real files in a temporary folder therefore count as present, while paths
 * such as "/gone/..." count as missing. Entries get a rewritten path, whereas slugs get another
 * clip in the same place on the timeline.
 */
#include "ProjectTestTree.h"

#include "clip/ClipFactory.h"
#include "clip/ClipPath.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/CapturedLog.h"
#include "project/RelinkItemFactory.h"
#include "project/RelinkItems.h"
#include "support/StillSequenceFixture.h"
#include "timeline/Slug.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projecttest;

namespace {

TEST(RelinkItems, LazyClipsOf3dPairsStillsAndPlainPaths)
{
    QTemporaryDir dir;
    QString const right = dir.filePath("R001.K7Q");
    // Only the right eye exists on disk, so the pair is half missing and the two values of the
    // flag give different lists.
    ASSERT_TRUE(writeFile(right, "r"));
    QString const pairPath = TOVA::ClipPath::make3dPath("/gone/L001.K7Q", right, -2);
    LazyClipPtr const pair = ProjectClipAccess::makeEntry(pairPath, "pair", 2);

    RelinkItemList const missing = RelinkItemFactory::makeLazyClipRelinkItems(pair, false);
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing.first()->getPath(), "/gone/L001.K7Q");
    // With all files asked for, the left eye is item 0 and the right eye item 1, whether or not
    // they exist.
    RelinkItemList const all = RelinkItemFactory::makeLazyClipRelinkItems(pair, true);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(1)->getPath(), right);
    all.at(0)->setPath("/new/L001.K7Q");
    // The second change has to build on the first. An item that put back the pair path it was made
    // from would restore "/gone/L001.K7Q" here. The offset -2 must survive both changes.
    all.at(1)->setPath("/new/R001.K7Q");
    EXPECT_EQ(pair->getPath(), TOVA::ClipPath::make3dPath("/new/L001.K7Q", "/new/R001.K7Q", -2));

    {
        // The log is captured in a block of its own, so the message can only come from this call.
        // The path has the 3D ending but doesn't split into a valid pair, which gives no items
        // even when all are asked for.
        CapturedLog const log;
        EXPECT_TRUE(RelinkItemFactory::makeLazyClipRelinkItems(
                        ProjectClipAccess::makeEntry("a|b.clip3d", "x", 2), true)
                        .isEmpty());
        EXPECT_TRUE(log.contains("3d clip has invalid path"));
    }

    // A still relinks its raw clip only: its id, start and end stay.
    QString const stillPath = TOVA::ClipPath::makeStillPath("/gone/S001.K7Q", "still-7", "10", "20");
    LazyClipPtr const still = ProjectClipAccess::makeEntry(stillPath, "still", 2);
    RelinkItemList const stillItems = RelinkItemFactory::makeLazyClipRelinkItems(still, false);
    ASSERT_EQ(stillItems.size(), 1);
    EXPECT_EQ(stillItems.first()->getPath(), "/gone/S001.K7Q");
    stillItems.first()->setPath("/new/S001.K7Q");
    EXPECT_EQ(still->getPath(), TOVA::ClipPath::makeStillPath("/new/S001.K7Q", "still-7", "10", "20"));
    EXPECT_TRUE(
        RelinkItemFactory::makeLazyClipRelinkItems(ProjectClipAccess::makeEntry("a|b|.still", "x", 2), true)
            .isEmpty());

    // This path names the real file, so it yields nothing while only missing files are asked for,
    // and one item otherwise.
    LazyClipPtr const plain = ProjectClipAccess::makeEntry(right, "plain", 2);
    EXPECT_TRUE(RelinkItemFactory::makeLazyClipRelinkItems(plain, false).isEmpty());
    RelinkItemList const plainItems = RelinkItemFactory::makeLazyClipRelinkItems(plain, true);
    ASSERT_EQ(plainItems.size(), 1);
    plainItems.first()->setPath("/else/R001.K7Q");
    EXPECT_EQ(plain->getPath(), "/else/R001.K7Q");
    // A null entry is accepted and gives an empty list.
    EXPECT_TRUE(RelinkItemFactory::makeLazyClipRelinkItems(LazyClipPtr(), true).isEmpty());
}

TEST(RelinkItems, LegacyResourcesAndBarePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("there"), "x"));
    ExternalFileResource const fresh;
    EXPECT_TRUE(fresh.getPath().isEmpty());
    EXPECT_TRUE(fresh.getId().isEmpty());
    // A resource without a path reports -1 and not 0, which would also be the size of an empty
    // file.
    EXPECT_EQ(fresh.getFileSize(), -1);

    QList<boost::shared_ptr<ExternalFileResource>> resources;
    // The file that exists sits between the two missing ones, so positions in the item list and in
    // the resource list differ: item 1 belongs to resource 2.
    for (QString const& path : {dir.filePath("gone1"), dir.filePath("there"), dir.filePath("gone2")}) {
        resources << boost::shared_ptr<ExternalFileResource>(new ExternalFileResource);
        resources.last()->setPath(path);
    }
    RelinkItemList const items = RelinkItemFactory::makeLegacyRelinkList(resources);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1)->getPath(), dir.filePath("gone2"));
    // The item writes through to the resource it was made from, so the change shows in the
    // original list.
    items.at(0)->setPath("/new");
    EXPECT_EQ(resources.first()->getPath(), "/new");
    // The call for a single resource doesn't filter: it gives an item even though this file
    // exists.
    EXPECT_EQ(RelinkItemFactory::makeLegacyRelinkItem(resources.at(1))->getPath(), dir.filePath("there"));

    // This item has no clip or resource behind it and simply keeps the path it is given.
    auto const simple = RelinkItemFactory::makeSimpleRelinkItem("/a");
    simple->setPath("/b");
    EXPECT_EQ(simple->getPath(), "/b");
}

} // namespace

namespace {

// The slug starts at frame 30 with the range 0 to 9. A clip's own points override that range: the
// sound below, set to 100 to 123, makes a slug of 24 frames.
TIMELINE::SlugPtr slugOf(ClipPtr const& clip)
{
    return TIMELINE::SlugPtr(new TIMELINE::Slug(clip, 30, 0, 9));
}

TEST(RelinkItems, SlugsOfStillsAudioPicturesAndGaps)
{
    QTemporaryDir dir;
    QString const there = dir.filePath("R001.K7Q");
    ASSERT_TRUE(writeFile(there, "r"));

    // A still relinks its raw clip only: its id, start and end stay.
    QString const stillPath = TOVA::ClipPath::makeStillPath("/gone/S001.K7Q", "still-7", "10", "20");
    TIMELINE::SlugPtr const still = slugOf(testClip("st", stillPath, "still", "", 13));
    RelinkItemList const stillItems = RelinkItemFactory::makeSlugRelinkItems(still, "sidecar", false);
    ASSERT_EQ(stillItems.size(), 1);
    EXPECT_EQ(stillItems.first()->getPath(), "/gone/S001.K7Q");
    stillItems.first()->setPath("/new/S001.K7Q");
    // The checks below go through the clip, so the test stops here if relinking left the slug
    // without one.
    ASSERT_TRUE(still->getClip());
    EXPECT_EQ(still->getClip()->path(),
              TOVA::ClipPath::makeStillPath("/new/S001.K7Q", "still-7", "10", "20"));
    EXPECT_EQ(still->Start(), 30u);

    // One eye of a 3D pair is missing.
    TIMELINE::SlugPtr const pair =
        slugOf(testClip("p", TOVA::ClipPath::make3dPath("/gone/L001.K7Q", there, 2), "pair", "", 3));
    RelinkItemList const pairItems = RelinkItemFactory::makeSlugRelinkItems(pair, QByteArray(), false);
    ASSERT_EQ(pairItems.size(), 1);
    EXPECT_EQ(pairItems.first()->getPath(), "/gone/L001.K7Q");
    // Item 1 is again the right eye, listed now although its file exists.
    EXPECT_EQ(RelinkItemFactory::makeSlugRelinkItems(pair, QByteArray(), true).at(1)->getPath(), there);
    {
        CapturedLog const log;
        EXPECT_TRUE(RelinkItemFactory::makeSlugRelinkItems(slugOf(testClip("b", "a|b.clip3d", "b", "", 3)),
                                                           QByteArray(), true)
                        .isEmpty());
        EXPECT_TRUE(log.contains("makeSlugRelinkItems() - 3d clip has invalid path"));
    }

    // Audio does not replace a picture; a picture path does, keeping the slug where it is.
    ClipPtr const picture = testClip("pic", "/gone/P001.K7Q", "pic", "");
    // The first clip is kept at hand so that the checks can compare identity: a rejected path
    // leaves this very object in the slug, and an accepted one puts another object there.
    TIMELINE::SlugPtr const pictureSlug = slugOf(picture);
    RelinkItemList const pictureItems =
        RelinkItemFactory::makeSlugRelinkItems(pictureSlug, QByteArray(), false);
    ASSERT_EQ(pictureItems.size(), 1);
    pictureItems.first()->setPath("/new/sound.wav");
    EXPECT_EQ(pictureSlug->getClip(), picture);
    // The same item still works after the refused sound path. The file exists now, so the later
    // request for missing files comes back empty.
    pictureItems.first()->setPath(there);
    ASSERT_NE(pictureSlug->getClip(), picture);
    EXPECT_EQ(pictureSlug->getClip()->path(), there);
    EXPECT_EQ(pictureSlug->Start(), 30u);
    EXPECT_TRUE(RelinkItemFactory::makeSlugRelinkItems(pictureSlug, QByteArray(), false).isEmpty());

    // Relinked audio keeps its playback channels, the channel's name, its points (offline too) and the rate
    // they count in.
    ClipPtr const sound = ClipFactory::audioclipWithoutVmk("/gone/a.wav", 25, 1);
    // The mask has one bit per channel: 3 is binary 11, channels 1 and 2.
    ProjectClipAccess::setAudioMask(*sound, 3);
    sound->setName("S012_T003_ch2");
    // 100 to 123 with both ends counted is 24 frames, the duration checked below.
    sound->setInAndOut(100, 123);
    TIMELINE::SlugPtr const soundSlug = slugOf(sound);
    EXPECT_EQ(soundSlug->Duration(), 24u);
    RelinkItemList const soundItems = RelinkItemFactory::makeSlugRelinkItems(soundSlug, QByteArray(), false);
    ASSERT_EQ(soundItems.size(), 1);
    soundItems.first()->setPath("/new/b.wav");
    ClipPtr const relinked = soundSlug->getClip();
    ASSERT_EQ(relinked->getClipType(), 4);
    EXPECT_EQ(relinked->path(), "/new/b.wav");
    EXPECT_EQ(ProjectClipAccess::audioMask(*relinked), 3u);
    // The channels it plays and draws are those too, not every channel of the file.
    EXPECT_EQ(relinked->audio_channel_mask(), 3u);
    EXPECT_EQ(relinked->name(), "S012_T003_ch2");
    EXPECT_EQ(relinked->getIn(), 100);
    EXPECT_EQ(relinked->getOut(), 123);
    EXPECT_EQ(relinked->frame_rate_ex().numerator, 25u);
    EXPECT_EQ(relinked->frame_rate_ex().denominator, 1u);

    // A gap has an item only when all are asked for; audio set on it plays channel 1.
    TIMELINE::SlugPtr const gap = slugOf(ClipPtr());
    EXPECT_TRUE(RelinkItemFactory::makeSlugRelinkItems(gap, QByteArray(), false).isEmpty());
    RelinkItemList const gapItems = RelinkItemFactory::makeSlugRelinkItems(gap, QByteArray(), true);
    ASSERT_EQ(gapItems.size(), 1);
    EXPECT_TRUE(gapItems.first()->getPath().isEmpty());
    gapItems.first()->setPath("/new/c.wav");
    ASSERT_TRUE(gap->getClip());
    // Mask 1 has only the lowest bit set, which is channel 1.
    EXPECT_EQ(ProjectClipAccess::audioMask(*gap->getClip()), 1u);
    EXPECT_TRUE(RelinkItemFactory::makeSlugRelinkItems(TIMELINE::SlugPtr(), QByteArray(), true).isEmpty());
}

} // namespace

// A project's edited still sequence moved with its media: the slug relinked to the sequence's new folder
// reads, from the sidecar the project holds, the frames of its edit in that folder.
TEST(RelinkItems, AStillSequenceSlugRelinkedToItsMovedFolderPlaysItsEditOfThatFolder)
{
    QTemporaryDir dir;
    QString const plates = dir.filePath("plates");
    QDir().mkpath(plates);
    auto const frame = [](QString const& folder, int i) {
        return folder + QStringLiteral("/p_%1.tif").arg(i, 4, 10, QLatin1Char('0'));
    };
    // File numbers start at 1 while frame indexes start at 0, so frame 0 is p_0001.tif before the
    // edit.
    for (int i = 1; i <= 3; ++i)
        pellix::test::writeStill(frame(plates, i).toStdString(), 8, 4, i);
    auto const clip = boost::make_shared<TOVA::StillSequenceClip>(frame(plates, 1));
    ASSERT_TRUE(clip->is_loaded());
    clip->getFileMapTransaction();
    // The edit runs inside a transaction. Files 1, 2, 3 lose the first and become 2, 3; file 1
    // then goes in at index 1, giving 2, 1, 3.
    ASSERT_TRUE(clip->applyCmd(TOVA::DeleteCmd{0, 1}));
    ASSERT_TRUE(clip->applyCmd(TOVA::InsertCmd{1, {TOVA::StillSequenceFile(0, frame(plates, 1))}, false}));
    clip->commitFileMapTransaction();
    QByteArray sidecar;
    // Saved after the commit, so the sidecar holds the edited order and the old folder's files.
    ASSERT_TRUE(clip->saveToVmk(sidecar));
    TIMELINE::SlugPtr const slug = slugOf(clip);

    QString const moved = dir.filePath("project media/plates");
    // Only the parent folder is created. The rename needs it, and the target folder itself must
    // not exist yet.
    QDir().mkpath(QFileInfo(moved).path());
    ASSERT_TRUE(QDir().rename(plates, moved));
    RelinkItemList const items = RelinkItemFactory::makeSlugRelinkItems(slug, sidecar, true);
    ASSERT_EQ(items.size(), 1);
    // Any frame file would name the folder; this one isn't the first frame of the edit, so the
    // order has to come from the sidecar.
    items.first()->setPath(frame(moved, 1));
    auto const relinked = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(slug->getClip());
    ASSERT_TRUE(relinked);
    QStringList paths;
    for (long i = 0; i < relinked->frame_count(); ++i)
        paths << relinked->getFilenameForFrame(i);
    // Both halves are checked at once: the order 2, 1, 3 from the sidecar and the moved folder
    // from the new path.
    EXPECT_EQ(paths, (QStringList{frame(moved, 2), frame(moved, 1), frame(moved, 3)}));
}
