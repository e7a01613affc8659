/*
 * Saves small project trees into an in-memory bundle and checks what comes out: the paths, their
 * order, the bytes, the progress signals and the error and warning lists. Most tests build an
 * ExampleTree, change it first where the case needs it, and then hand it to SaveRun, whose
 * constructor performs the whole save, so later edits to the tree would not show in the results.
 * The bundle subclass records the calls the saver makes on it, which lets a test tell a finished
 * save from a stopped one. One test feeds the saved bundle back through ProjectLoader to prove
 * that renamed items still find their own data.
 */
#include "ProjectTestTree.h"

#include "clip/kinds/TranscodeBinClip.h"
#include "project/ProjectLoader.h"
#include "project/ProjectMemoryBundle.h"
#include "project/ProjectSaver.h"
#include "project/ProjectZipBundle.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projecttest;

namespace {

// Keeps the order in which files arrive.
class OrderedBundle : public ProjectMemoryBundle
{
public:
    bool AddFile(QByteArray const& data, QString const& path) override
    {
        // A list keeps a path that arrives twice, whereas files() is looked up by path and could
        // not show the repeat; the duplicate check in the one-id test relies on this.
        order << path;
        return ProjectMemoryBundle::AddFile(data, path);
    }
    bool PostSave() override
    {
        // Counted rather than flagged, so tests can tell exactly one call from none after an
        // error.
        ++postSaves;
        return true;
    }
    void RetainBackup() override { retained = true; }
    QStringList order;
    int postSaves = 0;
    bool retained = false;
};

// Runs one save on construction and keeps the bundle, the saver and the progress values for the
// checks that follow.
struct SaveRun
{
    // An empty root stands for the tree's own root.
    explicit SaveRun(ExampleTree& tree, LazyClipPtr const& root = LazyClipPtr())
    {
        // Both handlers must be connected before save(), since the signals are emitted during it.
        // They write through this, which is fine in the constructor body because the members are
        // initialised by then.
        saver.progressMaximum.connect([this](int n) { maximum = n; });
        saver.progressValue.connect([this](int n) { values << n; });
        saver.save(bundle, "R", root ? root : tree.root);
    }
    // A path that was not written gives an empty array, so comparing with non-empty text also
    // proves that the file exists.
    QByteArray file(QString const& path) const { return bundle->files().value(path); }

    boost::shared_ptr<OrderedBundle> bundle{new OrderedBundle};
    ProjectSaver saver;
    // Starts at -1 so that a maximum that was never signalled differs from a signalled 0.
    int maximum = -1;
    QList<int> values;
};

TEST(ProjectSaver, WritesTheExampleTreeInItsOrder)
{
    ExampleTree tree;
    SaveRun const run(tree);
    ASSERT_FALSE(run.saver.foundError()) << run.saver.getErrorMessages().join("\n").toStdString();
    // Children come before the index of the node that holds them, so R/index.xml arrives last. The
    // gap slug has no file of its own and appears only in its track's index.
    EXPECT_EQ(run.bundle->order,
              (QStringList{"R/clipA.VMK", "R/sub/clipB.VMK", "R/sub/index.xml", "R/seq/trackV/slugC.VMK",
                           "R/seq/trackV/index.xml", "R/seq/index.xml", "R/index.xml"}));
    EXPECT_EQ(run.maximum, 3);
    // The count covers the three clips, not bins, tracks or the gap. Values run from 0 to 2 and
    // stop one short of the maximum.
    EXPECT_EQ(run.values, (QList<int>{0, 1, 2}));
    EXPECT_EQ(run.bundle->postSaves, 1);
    EXPECT_EQ(run.file("R/clipA.VMK"), "<sidecar version='2.0' a='1'/>");
    EXPECT_EQ(run.file("R/seq/trackV/index.xml"),
              "<index type=\"sequence_track\">\n"
              "    <children>\n"
              "        <child id=\"slugC\" type=\"clip\" path=\"/media/C001.K7Q\" name=\"C001\" start=\"10\" "
              "end=\"58\" "
              "audiomask=\"0\" sluggroup=\"1\" />\n"
              "        <child id=\"gap1\" type=\"slug\" start=\"100\" end=\"148\" />\n"
              "    </children>\n"
              "    <metadata track_type=\"0\" track_locked=\"true\" />\n"
              "</index>\n");
    QByteArray const root = run.file("R/index.xml");
    // Only the beginning is pinned here; the keys are matched separately below, wherever they
    // stand in the file.
    EXPECT_TRUE(root.startsWith(
        "<index type=\"bin\" name=\"Project\">\n"
        "    <children>\n"
        "        <child id=\"clipA\" path=\"/media/A001.K7Q\" name=\"A001\" type=\"clip\" />\n"
        "        <child id=\"sub\" type=\"bin\" />\n"
        "        <child id=\"seq\" type=\"sequence\" />\n"
        "    </children>\n"
        "    <metadata timeline_version=\"2\" view_type=\"list\" expanded=\"true\" label=\"none\" "
        "rating=\"4\">\n"
        "        <project_settings>\n"
        "            <timeline_view active_sequence_id=\"seq\" open_sequence_ids=\"seq,other\" />\n"
        "            <color_science_version color_science_id=\"2\" />\n"
        "        </project_settings>\n"
        "        <visible_table_columns count=\"2\" i0=\"Name\" i1=\"Duration\" />\n"))
        << root.constData();
    EXPECT_TRUE(
        root.contains("    <keys>\n"
                      "        <key key_name=\"alpha\" public_key=\"pub-a\" private_key=\"priv-a\" />\n"
                      "        <key key_name=\"zeta\" public_key=\"pub-z\" private_key=\"priv-z\" />\n"
                      "    </keys>\n"));
}

TEST(ProjectSaver, ColourVersionThreeWritesIndex2ForTheRootOnly)
{
    ExampleTree tree(3);
    SaveRun const run(tree);
    EXPECT_TRUE(run.bundle->files().contains("R/index2.xml"));
    EXPECT_FALSE(run.bundle->files().contains("R/index.xml"));
    EXPECT_TRUE(run.bundle->files().contains("R/sub/index.xml"));
    // Saving must leave the version in the settings as it was.
    EXPECT_EQ(tree.settings->colorScienceVersion, 3);
}

TEST(ProjectSaver, GroupsTranscodeBinsHeldSidecarsAndFailingSidecars)
{
    ExampleTree tree;
    TIMELINE::TrackPtr const audio = tree.timeline->AppendNewTrack(TIMELINE::TrackAudio, true);
    audio->setId("trackA");
    QList<TIMELINE::SlugPtr> slugs;
    for (char const* id : {"s1", "s2", "s3"})
        slugs << addSlug(audio, id, testClip(id, "/media/a.wav", id, "", 4), 0);
    // Sets up the three group cases: s1 joins slugC's existing group, s2 gets a new group of its
    // own, and s3 has none. They are expected as 1, 2 and 0 in the track's index.
    tree.slugC->getSlugGroup()->addSlugToGroup(slugs.at(0));
    tree.timeline->getSlugGroupManager()->addSlugGroup(TIMELINE::SlugList() << slugs.at(1));
    slugs.at(2)->setSlugGroup(nullptr);
    append(tree.root, ProjectClipAccess::wrap(ClipPtr(new TOVA::TranscodeBinClip("Transcodes")), 2));
    append(tree.root, ProjectClipAccess::makeEntry("/media/held.K7Q", "held", 2, "held bytes"));
    append(tree.root, ProjectClipAccess::wrap(
                          testClip("broken", "/media/broken.K7Q", "Broken", "partial", 2, false), 2));

    SaveRun const run(tree);
    ASSERT_FALSE(run.saver.foundError());
    EXPECT_EQ(run.maximum, 3 + 3 + 3); // the transcode bin counts as one item
    QByteArray const track = run.file("R/seq/trackA/index.xml");
    EXPECT_TRUE(track.contains("id=\"s1\" type=\"audioclip\"")) << track.constData();
    // The match runs on into the next child's line, which ties the number to the slug before it: 1
    // belongs to s1 and 2 to s2.
    EXPECT_TRUE(track.contains("sluggroup=\"1\" />\n        <child id=\"s2\""));
    EXPECT_TRUE(track.contains("sluggroup=\"2\" />\n        <child id=\"s3\""));
    EXPECT_TRUE(track.contains("sluggroup=\"0\" />"));
    EXPECT_FALSE(run.file("R/index.xml").contains("Transcodes"));
    // The root holds clipA, sub and seq at 0 to 2 and the transcode bin at 3, so the held entry is
    // at 4. Its id is read from the entry because the sidecar's file name is built from it.
    QString const heldId = tree.root->toBinClip()->getContents().at(4)->getId();
    EXPECT_EQ(run.file("R/" + heldId + ".VMK"), "held bytes");
    // A sidecar that failed is still written, named in a warning, and the backup is kept.
    EXPECT_EQ(run.file("R/broken.VMK"), "partial");
    ASSERT_EQ(run.saver.getWarningMessages().size(), 1);
    EXPECT_TRUE(run.saver.getWarningMessages().first().contains("Broken"));
    EXPECT_TRUE(run.bundle->retained);
    EXPECT_EQ(run.bundle->postSaves, 1);
}

TEST(ProjectSaver, ErrorsStopTheSave)
{
    ExampleTree tree;
    {
        // A cancel while counting stops the save at the root's first child.
        boost::shared_ptr<OrderedBundle> const bundle(new OrderedBundle);
        ProjectSaver saver;
        saver.cancelQuery = [] { return true; };
        saver.save(bundle, "R", tree.root);
        EXPECT_TRUE(saver.foundError());
        EXPECT_TRUE(bundle->order.isEmpty());
        EXPECT_EQ(bundle->postSaves, 0);
        EXPECT_EQ(saver.getErrorMessages().first(), "Canceled by user");
    }
    {
        ProjectSaver saver;
        saver.save(boost::shared_ptr<OrderedBundle>(new OrderedBundle), "R",
                   ProjectClipAccess::wrap(testClip("c", "/m/c.K7Q", "c", ""), 2));
        // A plain clip as the root cannot be saved as a project and ends in exactly this one
        // message.
        EXPECT_EQ(saver.getErrorMessages(), QStringList{"Unknown error"});
    }
    {
        // An id that can't name a file is an error, not a project the loader would refuse.
        append(tree.sub, ProjectClipAccess::wrap(testClip("../x", "/m/x.K7Q", "x", ""), 2));
        SaveRun const run(tree);
        EXPECT_TRUE(run.saver.foundError());
        // The root index is written after its children, so an error down in sub must keep it from
        // appearing.
        EXPECT_FALSE(run.bundle->files().contains("R/index.xml"));
        EXPECT_EQ(run.bundle->postSaves, 0);
    }
}

// Items of one id in one node (a 3D pair keeps its left eye's id, a copy may keep its original's) are each
// written under a name of their own, the first keeping the id: no name is written twice, and every item
// reads back with its own sidecar.
TEST(ProjectSaver, ItemsOfOneIdInOneNodeAreWrittenUnderNamesOfTheirOwn)
{
    ExampleTree tree;
    tree.addLinkedAudio();
    TIMELINE::TrackPtr const sound = tree.timeline->getTracks().last();
    // Gives the sound track the video track's id, and its last slug the id of its first, so that
    // names collide at two levels.
    sound->setId("trackV");
    sound->getSlugs().last()->setId("slugD");
    append(tree.root, ProjectClipAccess::wrap(
                          testClip("clipA", "/media/A002.K7Q", "A002", "<sidecar version='2.0' a='2'/>"), 2));
    // A bin with the sequence's id: both would be stored under R/seq, so ids must be unique across
    // kinds of item, not just among clips.
    append(tree.root, makeBinEntry("seq", "Bin"));

    SaveRun const run(tree);
    ASSERT_FALSE(run.saver.foundError()) << run.saver.getErrorMessages().join("\n").toStdString();
    QStringList const written = run.bundle->order;
    // A set drops repeats, so equal sizes mean that no path was written twice.
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()).size(), written.size())
        << written.join("\n").toStdString();

    ProjectLoader loader;
    loader.load(run.bundle, "R");
    ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
    EXPECT_TRUE(loader.getWarningMessages().isEmpty())
        << loader.getWarningMessages().join("\n").toStdString();
    QList<LazyClipPtr> const items = loader.getProjectRoot()->toBinClip()->getContents();
    ASSERT_EQ(items.size(), 5);
    QStringList ids;
    for (LazyClipPtr const& item : items)
        ids << item->getId();
    // The first holder of an id keeps it, so the original three are unchanged and only the two
    // appended items are renamed.
    EXPECT_EQ(ids.mid(0, 3), (QStringList{"clipA", "sub", "seq"}));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 5) << ids.join(",").toStdString();
    // The new name is not fixed by the test; it takes the loaded id and checks that the second
    // clip's bytes (a='2') lie under it, not those of the first.
    EXPECT_EQ(run.file("R/" + ids[3] + ".VMK"), "<sidecar version='2.0' a='2'/>");
    EXPECT_TRUE(items[4]->isBinClip());
    SequenceRecord const sequence = ProjectTimelineAccess::read(*items[2]->toSequenceClip());
    ASSERT_EQ(sequence.tracks.size(), 2);
    EXPECT_EQ(sequence.tracks[0].id, "trackV");
    QString const soundId = sequence.tracks[1].id;
    EXPECT_NE(soundId, "trackV");
    ASSERT_EQ(sequence.tracks[1].slugs.size(), 2);
    EXPECT_EQ(sequence.tracks[1].slugs[0].id, "slugD");
    QString const second = sequence.tracks[1].slugs[1].id;
    EXPECT_NE(second, "slugD");
    // The slug that keeps its id sits inside the renamed track, so its path combines the new track
    // id with the old slug id.
    EXPECT_EQ(run.file("R/seq/" + soundId + "/slugD.VMK"), "<sidecar version='2.0' d='4'/>");
    EXPECT_EQ(run.file("R/seq/" + soundId + "/" + second + ".VMK"), "<sidecar version='2.0' e='5'/>");
}

TEST(ProjectSaver, UnknownSettingsAndKeyStore)
{
    ExampleTree tree;
    EXPECT_FALSE(ProjectSaver::HasUnknownSettings(tree.root));
    // Asked of a bin below the root while nothing unknown is set.
    EXPECT_FALSE(ProjectSaver::HasUnknownSettings(tree.sub));
    tree.settings->unsupportedSettings << "future";
    EXPECT_TRUE(ProjectSaver::HasUnknownSettings(tree.root));

    KeyStore store;
    store.addKey("b", {"1", "2"});
    store.addKey("a", {"3", "4"});
    // Adding b again replaces its pair: the lookup gives 5 instead of 1, and the store still holds
    // two keys.
    store.addKey("b", {"5", "6"});
    KeyStoreStruct key;
    EXPECT_FALSE(store.getKey("c", key));
    ASSERT_TRUE(store.getKey("b", key));
    EXPECT_EQ(key.publicKey, "5");
    ASSERT_EQ(store.getAllKeys().size(), 2u);
    // Keys come back sorted by name, not in the order added: a is first although b went in before
    // it.
    EXPECT_EQ(store.getAllKeys().front().name, "a");
}

} // namespace
