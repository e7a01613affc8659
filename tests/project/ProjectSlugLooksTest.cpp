// Slug sidecars in a saved project: a slug whose look is the one its clip opens with stores no look, the
// others keep theirs, and a project whose slugs store full looks (as every earlier save wrote) still loads.
#include "ProjectTestTree.h"
#include "project/legacy/LegacyProjectFixture.h"

#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClip.h"
#include "timeline/SequenceClip.h"
#include "look/ClipLookSettings.h"
#include "look/K7QClipLookSettings.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projecttest;

namespace {

// A small project kept in memory: one sequence with one video track, holding two slugs cut from
// the same camera file. Only the grade and the range tell the two apart, so a difference between
// their sidecars comes from those and not from the media. The clips stay reachable as members
// because the tests change them after the tree is built.
struct SlugTree
{
    explicit SlugTree(legacytest::LegacyMedia& media)
    {
        root = makeBinEntry("root-id", "Project");
        timeline.reset(new TIMELINE::TimeLine_Core(false));
        sequence.reset(new TOVA::SequenceClip(timeline));
        timeline->setId("seq");
        TIMELINE::TrackPtr const video = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
        video->setId("trackV");
        QString const file = media.cameraClip(1, 24);
        plain = ClipFactory::clipWithoutVmk(file, 0);
        graded = ClipFactory::clipWithoutVmk(file, 0);
        // The two ranges differ at both ends, so a sidecar read into the wrong slug shows up as
        // wrong points and not only as a wrong look.
        plain->setInAndOut(2, 9);
        graded->setInAndOut(5, 20);
        graded->getLookSettings()->Kelvin().set(3210.0f);
        // The slug's name becomes its sidecar's file name: with the ids set above, this one is
        // saved as seq/trackV/plain.VMK.
        addSlug(video, "plain", plain, 0);
        addSlug(video, "graded", graded, 8);
        append(root, ProjectClipAccess::wrap(sequence, 2));
    }

    LazyClipPtr root;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    boost::shared_ptr<TOVA::SequenceClip> sequence;
    ClipPtr plain;
    ClipPtr graded;
};

// What a reloaded slug is checked by. These are plain numbers copied out of the clip, so they stay
// usable after the loader that produced them is gone.
struct LoadedSlug
{
    long in = -1;
    long out = -1;
    float kelvin = 0;
};

// Opens the saved folder with a loader of its own and walks root bin, first entry, first track, so
// the result is in track order. The list behind errors is replaced by errors followed by warnings;
// a caller expecting it to be empty therefore rules out both. Without a root, or when the first
// entry is no sequence, the list comes back empty, which is why callers assert the size before
// indexing.
QList<LoadedSlug> loadSlugs(QString const& folder, QStringList* errors)
{
    ProjectLoader loader;
    loader.loadDirectory(folder);
    *errors = loader.getErrorMessages() + loader.getWarningMessages();
    QList<LoadedSlug> result;
    LazyClipPtr const root = loader.getProjectRoot();
    if (!root)
        return result;
    auto const sequence = root->toBinClip()->getContentAt(0)->toSequenceClip();
    if (!sequence)
        return result;
    for (TIMELINE::SlugPtr const& slug : sequence->getSequence()->getTracks().first()->getSlugs())
        result << LoadedSlug{slug->getClip()->getIn(), slug->getClip()->getOut(),
                             slug->getClip()->getLookSettings()->Kelvin().get()};
    return result;
}

// A file that can't be opened reads as empty bytes, the same as an empty file.
QByteArray readBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ProjectSlugLooks, ADefaultLookIsLeftOutAndReadsBackAsTheDefault)
{
    legacytest::LegacyMedia media;
    SlugTree tree(media);
    // The reference comes from a separately opened clip, so nothing done to the tree's clips can
    // shift it.
    float const asShot = ClipFactory::clipWithoutVmk(media.cameraClip(1, 24), 0)->getLookSettings()->Kelvin().get();
    // If the file opened at 3210 already, the graded slug would have the default look and the two
    // cases could not be told apart.
    ASSERT_NE(asShot, 3210.0f);
    QTemporaryDir dir;
    QString const folder = dir.filePath("Slugs.plx");
    ProjectSaver saver;
    saver.save(ProjectBundleFactory::makeDirectoryBundle(), folder, tree.root);
    ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();

    QByteArray const plain = readBytes(folder + "/seq/trackV/plain.VMK");
    QByteArray const graded = readBytes(folder + "/seq/trackV/graded.VMK");
    EXPECT_FALSE(plain.contains("<look ")) << plain.toStdString();
    // A missing sidecar would also pass the check for an absent look, since it reads as empty;
    // finding the edits shows the file was really written.
    EXPECT_TRUE(plain.contains("<edits>"));
    EXPECT_TRUE(graded.contains("<look "));
    // The look makes up most of a full sidecar: a plain one of 500 bytes needs a graded one of
    // more than 2000 to pass.
    EXPECT_LT(plain.size() * 4, graded.size());

    QStringList errors;
    QList<LoadedSlug> const slugs = loadSlugs(folder, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_EQ(slugs.size(), 2);
    EXPECT_EQ(slugs[0].in, 2);
    EXPECT_EQ(slugs[0].out, 9);
    // The sidecar holds no look, so this value can only come from opening the media again.
    EXPECT_FLOAT_EQ(slugs[0].kelvin, asShot);
    EXPECT_EQ(slugs[1].in, 5);
    EXPECT_EQ(slugs[1].out, 20);
    EXPECT_FLOAT_EQ(slugs[1].kelvin, 3210.0f);
}

// A project of an earlier save: each slug's sidecar holds its whole look, the default one included, and
// one of them a look of its own that the clip's own default would not give.
TEST(ProjectSlugLooks, SlugSidecarsWithWholeLooksStillLoad)
{
    legacytest::LegacyMedia media;
    SlugTree tree(media);
    QTemporaryDir dir;
    QString const folder = dir.filePath("Old.plx");
    ProjectSaver saver;
    // An ordinary save lays out the folder and its indexes; only the two sidecars are overwritten
    // afterwards.
    saver.save(ProjectBundleFactory::makeDirectoryBundle(), folder, tree.root);
    ASSERT_FALSE(saver.foundError());

    QByteArray whole;
    // Saving the clip directly writes its look even when it is the default, unlike the project
    // save. These bytes must be taken before the clip is changed below.
    ASSERT_TRUE(tree.plain->saveToVmk(whole));
    ASSERT_TRUE(whole.contains("<look "));
    QByteArray warm;
    tree.plain->getLookSettings()->Kelvin().set(6543.0f);
    // The graded slug's own range, as its index gives it.
    tree.plain->setInAndOut(5, 20);
    ASSERT_TRUE(tree.plain->saveToVmk(warm));
    for (auto const& [name, bytes] : {std::pair{QStringLiteral("plain"), whole}, std::pair{QStringLiteral("graded"), warm}}) {
        // The file object ends with each pass of the loop, which closes it and flushes the bytes
        // before the project is loaded.
        QFile file(folder + "/seq/trackV/" + name + ".VMK");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QStringList errors;
    QList<LoadedSlug> const slugs = loadSlugs(folder, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_EQ(slugs.size(), 2);
    // The tree's own plain clip now stands at 6543, so the default is read from a newly opened
    // one.
    EXPECT_FLOAT_EQ(slugs[0].kelvin, ClipFactory::clipWithoutVmk(media.cameraClip(1, 24), 0)->getLookSettings()->Kelvin().get());
    EXPECT_EQ(slugs[0].in, 2);
    // The project save wrote 3210 for this slug; 6543 shows that the replaced sidecar is the one
    // being read.
    EXPECT_FLOAT_EQ(slugs[1].kelvin, 6543.0f);
    // The second slug's sidecar came from the first slug's clip, with the second slug's own points.
    EXPECT_EQ(slugs[1].in, 5);
    EXPECT_EQ(slugs[1].out, 20);
}

// Slugs of one file reopened share the file's look until one is graded: the slug graded after the reopen
// changes alone, and the next save and open give every slug its own look, range and markers.
TEST(ProjectSlugLooks, ASlugGradedAfterAReopenChangesAloneThroughTheNextSave)
{
    legacytest::LegacyMedia media;
    SlugTree tree(media);
    float const asShot = ClipFactory::clipWithoutVmk(media.cameraClip(1, 24), 0)->getLookSettings()->Kelvin().get();
    ASSERT_NE(asShot, 4400.0f);
    tree.plain->addMarker(boost::make_shared<MarkerNamespace::FrameMarker>(3, 1, "plain", "", "m-plain"));
    tree.graded->addMarker(boost::make_shared<MarkerNamespace::FrameMarker>(7, 2, "graded", "", "m-graded"));
    // A third slug with the default look and no markers: it shares the file's look with the first
    // one after loading and is the one graded later.
    ClipPtr const other = ClipFactory::clipWithoutVmk(media.cameraClip(1, 24), 0);
    other->setInAndOut(10, 12);
    addSlug(tree.timeline->getTracks().first(), "other", other, 30);
    QTemporaryDir dir;
    QString const first = dir.filePath("First.plx");
    {
        ProjectSaver saver;
        saver.save(ProjectBundleFactory::makeDirectoryBundle(), first, tree.root);
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    }

    // This loader's project is the one edited and saved again below, so the second save starts
    // from reopened clips and not from the tree.
    ProjectLoader loader;
    loader.loadDirectory(first);
    ASSERT_TRUE(loader.getErrorMessages().isEmpty()) << loader.getErrorMessages().join("\n").toStdString();
    ASSERT_TRUE(loader.getProjectRoot());
    auto const sequence = loader.getProjectRoot()->toBinClip()->getContentAt(0)->toSequenceClip();
    ASSERT_TRUE(sequence);
    QList<TIMELINE::SlugPtr> const slugs = sequence->getSequence()->getTracks().first()->getSlugs();
    ASSERT_EQ(slugs.size(), 3);
    QList<boost::shared_ptr<TOVA::K7QClip>> clips;
    for (TIMELINE::SlugPtr const& slug : slugs)
        clips << boost::dynamic_pointer_cast<TOVA::K7QClip>(slug->getClip());
    // The cast gives null for a clip of another kind, so all are checked before the first is used.
    for (auto const& clip : clips)
        ASSERT_TRUE(clip);
    // Slugs 0 and 2 hold the file's look; only the graded one made its own.
    EXPECT_FALSE(clips[0]->holdsOwnLook());
    EXPECT_FALSE(clips[2]->holdsOwnLook());
    EXPECT_FLOAT_EQ(clips[0]->getLookSettingsForFrames()->Kelvin().get(), asShot);

    // Asking for the editable settings gives this clip its own look before the value is set. Were
    // 4400 written into the shared look, slug 0 would read it too.
    clips[2]->getLookSettings()->Kelvin().set(4400.0f);
    EXPECT_FLOAT_EQ(clips[2]->getLookSettingsForFrames()->Kelvin().get(), 4400.0f);
    EXPECT_FLOAT_EQ(clips[0]->getLookSettingsForFrames()->Kelvin().get(), asShot);
    EXPECT_FLOAT_EQ(clips[1]->getLookSettingsForFrames()->Kelvin().get(), 3210.0f);
    EXPECT_FALSE(clips[0]->holdsOwnLook());

    QString const second = dir.filePath("Second.plx");
    {
        ProjectSaver saver;
        saver.save(ProjectBundleFactory::makeDirectoryBundle(), second, loader.getProjectRoot());
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    }
    EXPECT_FALSE(clips[0]->holdsOwnLook()) << "the save made a look the slug never asked for";

    QStringList errors;
    QList<LoadedSlug> const loaded = loadSlugs(second, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_EQ(loaded.size(), 3);
    struct Expected
    {
        long in;
        long out;
        float kelvin;
    };
    // In track order. Only the last row's look differs from what the first save held: as-shot
    // then, 4400 now.
    Expected const expected[] = {{2, 9, asShot}, {5, 20, 3210.0f}, {10, 12, 4400.0f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i].in, expected[i].in);
        EXPECT_EQ(loaded[i].out, expected[i].out);
        EXPECT_FLOAT_EQ(loaded[i].kelvin, expected[i].kelvin);
    }
    // Each slug's markers are its own.
    ProjectLoader again;
    // The helper returns only points and Kelvin, so the markers need a load of their own.
    again.loadDirectory(second);
    ASSERT_TRUE(again.getProjectRoot());
    auto const reread = again.getProjectRoot()->toBinClip()->getContentAt(0)->toSequenceClip();
    ASSERT_TRUE(reread);
    QList<TIMELINE::SlugPtr> const back = reread->getSequence()->getTracks().first()->getSlugs();
    ASSERT_EQ(back.size(), 3);
    QList<QStringList> markers;
    for (TIMELINE::SlugPtr const& slug : back) {
        QStringList names;
        for (auto const& marker : slug->getClip()->getMarkers())
            names << QStringLiteral("%1@%2").arg(marker->getName()).arg(marker->getFrameNumber());
        markers << names;
    }
    // The empty third list matters as much as the others: it shows that no marker spread between
    // slugs of the same file.
    EXPECT_EQ(markers, (QList<QStringList>{{"plain@3"}, {"graded@7"}, {}}));
}
