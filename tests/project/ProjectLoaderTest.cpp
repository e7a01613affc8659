#include "ProjectTestTree.h"

#include "clip/kinds/BinClip.h"
#include "core/CapturedLog.h"
#include "core/ZarnUnzipFile.h"
#include "core/ZarnZipFile.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectMemoryBundle.h"
#include "project/ProjectSaver.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projecttest;

namespace {

struct Load
{
    explicit Load(QMap<QString, QByteArray> const& files, std::function<bool()> cancel = {},
                  std::function<bool(ProjectSettingsPtr, QString&, bool, bool)> validate = {})
    {
        for (auto it = files.begin(); it != files.end(); ++it)
            bundle->AddFile(it.value(), it.key());
        loader.cancelQuery = cancel;
        if (validate)
            loader.validateSettings.connect(validate);
        loader.progressMaximum.connect([this](int n) { maximum = n; });
        loader.progressValue.connect([this](int n) { values << n; });
        loader.load(bundle, "R");
    }
    boost::shared_ptr<TOVA::BinClip> root() const
    {
        return loader.getProjectRoot() ? loader.getProjectRoot()->toBinClip()
                                       : boost::shared_ptr<TOVA::BinClip>();
    }
    // The timeline of the sequence at a position of the root, as the saver reads it.
    SequenceRecord sequence(int index) const
    {
        LazyClipPtr const entry = root() ? root()->getContentAt(index) : LazyClipPtr();
        boost::shared_ptr<TOVA::SequenceClip> const clip = entry ? entry->toSequenceClip() : nullptr;
        return clip ? ProjectTimelineAccess::read(*clip) : SequenceRecord();
    }
    int groupCount(int index) const
    {
        return root()
            ->getContentAt(index)
            ->toSequenceClip()
            ->getSequence()
            ->getSlugGroupManager()
            ->getSlugGroups()
            .size();
    }

    boost::shared_ptr<ProjectMemoryBundle> bundle{new ProjectMemoryBundle};
    ProjectLoader loader;
    int maximum = -1;
    QList<int> values;
};

QByteArray const Corrupted = "Error loading index file: this project appears to be corrupted.";

TEST(ProjectLoader, RootIndexFields)
{
    Load const empty({{"R/index.xml", "<index name=\"E\"><metadata expanded=\"True\" /></index>"}});
    ASSERT_TRUE(empty.root());
    EXPECT_EQ(empty.maximum, 0);
    EXPECT_TRUE(empty.values.isEmpty());
    EXPECT_FALSE(empty.root()->getViewSettings().expanded);
    EXPECT_FALSE(empty.root()->getProjectSettings());
    EXPECT_FALSE(empty.loader.foundIndex2XmlFile());

    bool asked = false;
    Load const both(
        {{"R/index.xml", "<index name=\"old\" />"},
         {"R/index2.xml", "<index name=\"new\"><metadata timeline_version=\"2\"><project_settings>"
                          "<timeline_view open_sequence_ids=\",,a,,b,\" /><future x=\"1\" />"
                          "<color_science_version color_science_id=\"3\" /></project_settings>"
                          "</metadata></index>"}},
        {}, [&](ProjectSettingsPtr settings, QString& path, bool colorFound, bool index2) {
            asked = true;
            EXPECT_EQ(path, "R");
            EXPECT_TRUE(colorFound);
            EXPECT_TRUE(index2);
            EXPECT_EQ(settings->unsupportedSettings, QStringList{"future"});
            return true;
        });
    ASSERT_TRUE(both.root());
    EXPECT_TRUE(asked);
    EXPECT_EQ(both.root()->name(), "new");
    EXPECT_TRUE(both.loader.foundIndex2XmlFile());
    ProjectSettingsPtr const settings = both.root()->getProjectSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->timelineView.openSequenceIds, (QStringList{"a", "b"}));
    EXPECT_EQ(settings->timelineVersion, 2);
    EXPECT_EQ(settings->colorScienceVersion, 3);

    Load const noVersion({{"R/index.xml", "<index><metadata><project_settings /></metadata></index>"}});
    EXPECT_EQ(noVersion.root()->getProjectSettings()->timelineVersion, 1);

    Load const refused({{"R/index.xml", "<index><metadata><project_settings /></metadata></index>"}}, {},
                       [](ProjectSettingsPtr, QString&, bool, bool) { return false; });
    EXPECT_FALSE(refused.root());
    EXPECT_TRUE(refused.loader.getErrorMessages().isEmpty());
}

TEST(ProjectLoader, RootPathOfAZip)
{
    EXPECT_EQ(ProjectLoader::rootPathOfFirstEntry("Proj.plx/index.xml"), "Proj.plx");
    EXPECT_EQ(ProjectLoader::rootPathOfFirstEntry("ab/x"), "ab");
    EXPECT_EQ(ProjectLoader::rootPathOfFirstEntry("a/index.xml"), "a/index.xml");
    EXPECT_EQ(ProjectLoader::rootPathOfFirstEntry("/e"), "/e");
    EXPECT_EQ(ProjectLoader::rootPathOfFirstEntry("plain"), "plain");
}

QByteArray track(int type, QByteArray const& children)
{
    return "<index><children>" + children + "</children><metadata track_type=\"" + QByteArray::number(type) +
           "\" /></index>";
}

TEST(ProjectLoader, SlugsGroupsProgressAndSkippedEntries)
{
    QMap<QString, QByteArray> const files{
        {"R/index.xml",
         "<index><children><child id=\"s\" type=\"sequence\"/><child id=\"s2\" type=\"sequence\"/>"
         "<child id=\"c\" type=\"clip\" path=\"/m/c.K7Q\" name=\"c\"/></children></index>"},
        {"R/c.VMK", "<sidecar version='2.0' c='1'/>"},
        {"R/s/v/v1.VMK", "<sidecar version='2.0' v='1'/>"},
        {"R/s/v/v2.VMK", "<sidecar version='2.0' v='2'/>"},
        {"R/s/a/a1.VMK", "<sidecar version='2.0' a='1'/>"},
        {"R/s/index.xml",
         "<index name=\"S\"><children><child id=\"v\"/><child id=\"a\"/></children></index>"},
        {"R/s/v/index.xml",
         track(0, "<child id=\"v1\" type=\"clip\" path=\"/m/v1.K7Q\" name=\"V one\" start=\"0\" end=\"10\" "
                  "sluggroup=\"7\"/>"
                  "<child id=\"g\" type=\"slug\" start=\"10\" end=\"5\"/>"
                  "<child id=\"v2\" type=\"clip\" path=\"/m/v2.K7Q\" name=\"V two\" start=\"20\" end=\"30\"/>"
                  "<child id=\"w\" type=\"audioclip\" path=\"/m/w.wav\" start=\"0\" end=\"10\"/>"
                  "<child id=\"bad\" type=\"clip\" path=\"x|.clip3d\" start=\"40\" end=\"50\"/>"
                  "<child id=\"u\" type=\"future\"/>")},
        {"R/s/a/index.xml",
         track(1,
               "<child id=\"a1\" type=\"audioclip\" path=\"/m/a1.wav\" name=\"A one\" start=\"0\" end=\"10\" "
               "sluggroup=\"7\" audiomask=\"3\"/>")},
        {"R/s2/index.xml", "<index><children><child id=\"v\"/></children></index>"},
        {"R/s2/v/index.xml",
         track(0, "<child id=\"x\" type=\"slug\" start=\"0\" end=\"4\" sluggroup=\"7\"/>")},
    };
    Load const load(files);
    ASSERT_TRUE(load.root()) << load.loader.getErrorMessages().join("\n").toStdString();
    EXPECT_EQ(load.maximum, 8);
    EXPECT_EQ(load.values, (QList<int>{0, 1, 2, 3, 4, 5}));
    SequenceRecord const s = load.sequence(0);
    EXPECT_EQ(s.name, "S");
    ASSERT_EQ(s.tracks.size(), 3);
    QList<SlugRecord> const video = s.tracks.at(0).slugs;
    // The bad gap and the clip that gave none are out; the audio clip on the video track keeps its place
    // on a sound track of its own, after the picture tracks.
    ASSERT_EQ(video.size(), 2);
    EXPECT_EQ(video.at(0).id, "v1");
    EXPECT_EQ(video.at(1).id, "v2");
    ASSERT_TRUE(video.at(0).clip && video.at(1).clip);
    EXPECT_EQ(video.at(0).clip->name(), "V one");
    EXPECT_EQ(video.at(1).clip->name(), "V two");
    EXPECT_EQ(video.at(0).clip->path(), "/m/v1.K7Q");
    EXPECT_EQ(video.at(1).start, 20);
    ASSERT_EQ(s.tracks.at(1).slugs.size(), 1);
    EXPECT_EQ(s.tracks.at(1).type, 1);
    EXPECT_EQ(s.tracks.at(1).slugs.at(0).id, "w");
    ASSERT_EQ(s.tracks.at(2).slugs.size(), 1);
    SlugRecord const audio = s.tracks.at(2).slugs.at(0);
    ASSERT_TRUE(audio.clip);
    EXPECT_EQ(audio.clip->name(), "A one");
    EXPECT_EQ(ProjectClipAccess::audioMask(*audio.clip), 3u);
    EXPECT_EQ(audio.clip->audio_channel_mask(), 3u);
    // Group 7 links v1 and a1; v2 and w have groups of their own.
    EXPECT_EQ(audio.group, video.at(0).group);
    EXPECT_NE(video.at(1).group, video.at(0).group);
    EXPECT_EQ(load.groupCount(0), 3);
    // The same number in another sequence is another group; that sequence gets an audio track.
    SequenceRecord const s2 = load.sequence(1);
    ASSERT_EQ(s2.tracks.size(), 2);
    EXPECT_EQ(s2.tracks.at(1).type, 1);
    ASSERT_EQ(s2.tracks.at(0).slugs.size(), 1);
    EXPECT_NE(s2.tracks.at(0).slugs.at(0).group, video.at(0).group);
    EXPECT_EQ(load.groupCount(1), 1);
    EXPECT_EQ(load.loader.getWarningMessages().size(), 5)
        << load.loader.getWarningMessages().join("\n").toStdString();
    // An entry of no kind that reads, naming neither a clip nor frames, is named, not passed over unsaid.
    EXPECT_TRUE(load.loader.getWarningMessages().contains(
        "Entry 6 of track 1 of the sequence \"S\" (s) does not read: its kind reads \"future\", and it names "
        "no clip and no frames. It was left out."))
        << load.loader.getWarningMessages().join("\n").toStdString();
    EXPECT_TRUE(load.loader.getWarningMessages().contains(
        "Track 1 of the sequence \"S\" (s) is a picture track but held 1 sound clip: it was put on a sound "
        "track of its own."))
        << load.loader.getWarningMessages().join("\n").toStdString();
    EXPECT_TRUE(load.loader.getErrorMessages().isEmpty());
    // The bin entry is not opened and keeps its sidecar bytes for the next save.
    QByteArray held;
    ASSERT_EQ(load.root()->getContents().size(), 3);
    EXPECT_TRUE(ProjectClipAccess::heldSidecar(*load.root()->getContentAt(2), held));
    EXPECT_EQ(held, "<sidecar version='2.0' c='1'/>");
    // Every medium is missing: the slugs' relink items, then the bin entry's.
    QStringList paths;
    for (auto const& item : load.loader.getRelinkItems())
        paths << item->getPath();
    EXPECT_EQ(paths, (QStringList{"/m/v1.K7Q", "/m/v2.K7Q", "/m/w.wav", "/m/a1.wav", "/m/c.K7Q"}));
}

// With an application and a cancel query the clip is awaited in an event loop that keeps asking it.
TEST(ProjectLoader, TimelineClipsAreAwaitedWhileTheCancelQueryIsAsked)
{
    // Kept to the end of the process: the global thread pool does not outlive its application.
    static int argc = 1;
    static char name[] = "test_project";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    int asked = 0;
    Load const load(
        {{"R/index.xml", "<index><children><child id=\"s\" type=\"sequence\"/></children></index>"},
         {"R/s/index.xml", "<index><children><child id=\"v\"/></children></index>"},
         {"R/s/v/index.xml",
          track(0, "<child id=\"c\" type=\"clip\" path=\"/m/c.K7Q\" start=\"5\" end=\"9\"/>")}},
        [&] {
            ++asked;
            return false;
        });
    ASSERT_TRUE(load.root()) << load.loader.getErrorMessages().join("\n").toStdString();
    SequenceRecord const s = load.sequence(0);
    ASSERT_EQ(s.tracks.size(), 2);
    ASSERT_EQ(s.tracks.first().slugs.size(), 1);
    EXPECT_TRUE(s.tracks.first().slugs.first().clip);
    EXPECT_EQ(s.tracks.first().slugs.first().start, 5);
    EXPECT_GE(asked, 4);
}

TEST(ProjectLoader, CancelAndMissingIndexes)
{
    QMap<QString, QByteArray> const files{
        {"R/index.xml",
         "<index><children><child id=\"c\" type=\"clip\" path=\"/m/c.K7Q\"/></children></index>"}};
    Load const canceled(files, [] { return true; });
    EXPECT_FALSE(canceled.root());
    EXPECT_EQ(canceled.loader.getErrorMessages(), (QStringList{"Canceled by user", "Canceled by user"}));

    Load const missing({{"R/x.xml", "<index/>"}});
    EXPECT_FALSE(missing.root());
    EXPECT_EQ(missing.loader.getErrorMessages().first(), QString(Corrupted));
}

// A project of the older layout is told apart in words a user reads in the log: "a QLM2".
TEST(ProjectLoader, AProjectWithoutTheNewIndexIsNamedInPlainWords)
{
    CapturedLog const log;
    Load const older({{"R/index.xml", "<index><children/></index>"}});
    EXPECT_EQ(log.count("This is not a QLM2 project file."), 1) << log.text();
}

// A root that does not read, or bins nested past any real project, give a clear error and nothing loads.
TEST(ProjectLoader, CorruptInputTable)
{
    QMap<QString, QByteArray> deepFiles;
    QString folder = "R";
    for (int i = 0; i < 80; ++i) {
        deepFiles.insert(folder + "/index.xml",
                         "<index><children><child id=\"b\" type=\"bin\"/></children></index>");
        folder += "/b";
    }
    QMap<QString, QByteArray> const cases[] = {
        {{"R/index.xml", "<index><children><child"}},
        {{"R/index.xml", QByteArray("\0<index/>", 9)}},
        deepFiles,
    };
    for (auto const& files : cases) {
        Load const load(files);
        EXPECT_FALSE(load.root()) << files.first().left(80).constData();
        ASSERT_FALSE(load.loader.getErrorMessages().isEmpty());
        EXPECT_EQ(load.loader.getErrorMessages().first(), QString(Corrupted))
            << files.first().left(80).constData();
    }
}

// An id that cannot name one file of the bundle (empty, a dot or two, a separator, a climb out, longer than
// a file name) is never followed: its entry alone is left out, named, and the rest of its node loads.
TEST(ProjectLoader, AnEntryWhoseIdCannotNameAPartIsLeftOutAndNamed)
{
    QByteArray const good = "<child id=\"c\" type=\"clip\" path=\"/m/c.K7Q\"/>";
    struct Case
    {
        QByteArray child;
        QString shown;
    } const cases[] = {
        {"<child id=\"\" type=\"bin\"/>", ""},
        {"<child id=\".\" type=\"bin\"/>", "."},
        {"<child id=\"..\" type=\"bin\"/>", ".."},
        {"<child id=\"a/b\" type=\"clip\"/>", "a/b"},
        {"<child id=\"a\\b\" type=\"sequence\"/>", "a\\b"},
        {"<child id=\"../../e\" type=\"bin\"/>", "../../e"},
        {"<child id=\"" + QByteArray(5000, 'n') + "\" type=\"bin\"/>", QString(64, 'n') + "..."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.child.left(60).constData());
        Load const load(
            {{"R/index.xml", "<index name=\"P\"><children>" + c.child + good + "</children></index>"},
             {"R/c.VMK", "<sidecar version='2.0' c='1'/>"}});
        ASSERT_TRUE(load.root()) << load.loader.getErrorMessages().join("\n").toStdString();
        EXPECT_EQ(
            load.loader.getWarningMessages(),
            QStringList{QStringLiteral("An entry of the bin \"P\" was left out: its id \"%1\" cannot name a "
                                       "part of the project.")
                            .arg(c.shown)});
        EXPECT_TRUE(load.loader.foundDamage());
        ASSERT_EQ(load.root()->getContents().size(), 1);
        EXPECT_EQ(load.root()->getContentAt(0)->getId(), "c");
    }

    // A track of such an id stays, empty; a slug of one is left out of its track.
    Load const tracks(
        {{"R/index.xml", "<index><children><child id=\"s\" type=\"sequence\"/></children></index>"},
         {"R/s/index.xml", "<index name=\"Cut\"><children><child id=\"../t\"/><child "
                           "id=\"a\"/></children></index>"},
         {"R/s/a/index.xml", track(1, "<child id=\"x/y\" type=\"slug\" start=\"0\" end=\"5\"/>"
                                      "<child id=\"g\" type=\"slug\" start=\"5\" end=\"9\"/>")}});
    ASSERT_TRUE(tracks.root()) << tracks.loader.getErrorMessages().join("\n").toStdString();
    EXPECT_EQ(
        tracks.loader.getWarningMessages(),
        (QStringList{"Track 1 of the sequence \"Cut\" (s) was left empty: its id \"../t\" cannot name a part "
                     "of the project.",
                     "An entry of the track R/s/a was left out: its id \"x/y\" cannot name a part of the "
                     "project."}));
    SequenceRecord const cut = tracks.sequence(0);
    ASSERT_EQ(cut.tracks.size(), 2);
    EXPECT_TRUE(cut.tracks[0].slugs.isEmpty());
    ASSERT_EQ(cut.tracks[1].slugs.size(), 1);
    EXPECT_EQ(cut.tracks[1].slugs[0].id, "g");
}

// One byte of one part's index changed, in a project file (its checksum then fails) and in a project folder
// (the XML then does not read): a bin, a sequence or a track costs itself only, named with its sequence,
// and a save writes the rest whole; a damaged root opens nothing. A damaged track keeps its place and, where
// the others show it, its kind.
TEST(ProjectLoader, ADamagedIndexCostsItsPartOnlyAndASaveWritesTheRestWhole)
{
    QTemporaryDir dir;
    ExampleTree tree;
    tree.addLinkedAudio();
    QString const whole = "clipA sub[clipB] seq{V:slugC,gap1 A:slugD,slugE}";
    struct Case
    {
        char const* part;
        QByteArray anchor; // text of that index only; its first quote is changed
        QString warning;
        QString left;
    } const cases[] = {
        {"track V", "id=\"gap1\"",
         "Track 1 of the sequence \"Edit 1\" (seq) was left empty: its index file trackV/index.xml is "
         "damaged.",
         "clipA sub[clipB] seq{V: A:slugD,slugE}"},
        {"track A", "id=\"slugE\"",
         "Track 2 of the sequence \"Edit 1\" (seq) was left empty: its index file trackA/index.xml is "
         "damaged.",
         "clipA sub[clipB] seq{V:slugC,gap1 A:}"},
        {"sequence", "name=\"Edit 1\"", "The sequence seq was left out: its index file is damaged.",
         "clipA sub[clipB]"},
        {"bin", "name=\"Sub bin\"", "The bin sub was left out: its index file is damaged.",
         "clipA seq{V:slugC,gap1 A:slugD,slugE}"},
        {"root", "active_sequence_id=", "", ""},
    };
    for (bool const zip : {true, false}) {
        QString const saved = dir.filePath(zip ? "p.plx" : "folder");
        {
            ProjectSaver saver;
            if (zip)
                saver.saveZip(saved, tree.root);
            else
                saver.save(ProjectBundleFactory::makeDirectoryBundle(), saved, tree.root);
            ASSERT_FALSE(saver.foundError());
        }
        Loaded const first = loadProject(saved, zip);
        ASSERT_TRUE(first.root);
        ASSERT_EQ(contentsOf(first.root), whole);
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(zip ? "zip, " : "folder, ") + c.part);
            // The file of the project, or the one index file of the folder, that holds the anchor.
            QString file = saved;
            if (!zip)
                for (char const* index : {"/index.xml", "/index2.xml", "/sub/index.xml", "/seq/index.xml",
                                          "/seq/trackV/index.xml", "/seq/trackA/index.xml"})
                    if (readFile(saved + index).contains(c.anchor))
                        file = saved + index;
            QByteArray const bytes = readFile(file);
            int const at = bytes.indexOf(c.anchor);
            ASSERT_GE(at, 0);
            ASSERT_EQ(bytes.indexOf(c.anchor, at + 1), -1);
            QByteArray damaged = bytes;
            int const quote = damaged.indexOf('"', at);
            damaged[quote] = '#';
            ASSERT_TRUE(writeFile(file, damaged));

            ProjectLoader loader;
            if (zip)
                loader.loadZip(saved);
            else
                loader.loadDirectory(saved);
            ASSERT_TRUE(writeFile(file, bytes));
            if (c.warning.isEmpty()) {
                EXPECT_FALSE(loader.getProjectRoot());
                EXPECT_EQ(loader.getErrorMessages(), QStringList{QString(Corrupted)});
                continue;
            }
            ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
            EXPECT_EQ(loader.getWarningMessages(), QStringList{c.warning});
            EXPECT_TRUE(loader.foundDamage());
            EXPECT_EQ(contentsOf(loader.getProjectRoot()), c.left);

            // Saved and read back in a new loader: the rest whole, and no word of damage.
            QString const again = dir.filePath(QStringLiteral("again-%1.plx").arg(c.part));
            ProjectSaver saver;
            saver.saveZip(again, loader.getProjectRoot());
            ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
            Loaded const back = loadProject(again, true);
            ASSERT_TRUE(back.root) << back.errors.join("\n").toStdString();
            EXPECT_TRUE(back.warnings.isEmpty()) << back.warnings.join("\n").toStdString();
            EXPECT_EQ(contentsOf(back.root), c.left);
        }
    }
}

// A project on disk whose root lists thousands of sequences, and a bin, that are gone from its folder: each
// is named once, by its id, and left out; the rest of the project loads.
TEST(ProjectLoader, EntriesWithoutAnIndexFileAreNamedOnceAndLeftOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const project = folder.filePath("Damaged");
    {
        ExampleTree tree;
        ProjectSaver saver;
        saver.save(ProjectBundleFactory::makeDirectoryBundle(), project, tree.root);
        ASSERT_FALSE(saver.foundError());
    }
    QByteArray gone;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        QByteArray const id = "gone" + QByteArray::number(i);
        gone += "<child id=\"" + id + "\" type=\"sequence\"/>";
        expected
            << QStringLiteral("The sequence %1 was left out: its index file is missing.").arg(QString(id));
    }
    // A sequence folder without its index, and a bin that is not there at all.
    ASSERT_TRUE(QDir(project).mkdir("emptied"));
    gone += "<child id=\"emptied\" type=\"sequence\"/><child id=\"lost\" type=\"bin\"/>";
    expected << "The sequence emptied was left out: its index file is missing."
             << "The bin lost was left out: its index file is missing.";
    int edited = 0;
    for (char const* name : {"/index.xml", "/index2.xml"}) {
        QByteArray index = readFile(project + name);
        int const end = index.lastIndexOf("</children>");
        if (end < 0)
            continue;
        index.insert(end, gone);
        ASSERT_TRUE(writeFile(project + name, index));
        ++edited;
    }
    ASSERT_GT(edited, 0);

    CapturedLog const log;
    ProjectLoader loader;
    loader.loadDirectory(project);
    EXPECT_FALSE(loader.foundError()) << loader.getErrorMessages().mid(0, 3).join('\n').toStdString();
    EXPECT_EQ(loader.getWarningMessages(), expected);
    EXPECT_EQ(log.count(QString(Corrupted).toStdString()), 0);
    boost::shared_ptr<TOVA::BinClip> const root =
        loader.getProjectRoot() ? loader.getProjectRoot()->toBinClip() : nullptr;
    ASSERT_TRUE(root);
    QStringList ids;
    for (LazyClipPtr const& entry : root->getContents())
        ids << entry->getId();
    EXPECT_EQ(ids, (QStringList{"clipA", "sub", "seq"}));
}

// The example project saved as a zip; its bytes.
QByteArray saveExample(QString const& file)
{
    ExampleTree tree;
    ProjectSaver saver;
    saver.saveZip(file, tree.root);
    EXPECT_FALSE(saver.foundError());
    return readFile(file);
}

// The sidecar bytes a bin entry holds, empty when none.
QByteArray heldBy(LazyClipPtr const& entry)
{
    QByteArray bytes;
    if (entry)
        ProjectClipAccess::heldSidecar(*entry, bytes);
    return bytes;
}

// A flipped byte in a stored sidecar fails the entry's checksum: that clip comes without its sidecar and
// a warning names it and the entry, and everything else loads. A bin entry opens with the sidecar beside its
// media, and its warning says so; a slug's clip takes nothing from there.
TEST(ProjectLoader, ADamagedSidecarIsLeftOutWithAWarning)
{
    QTemporaryDir dir;
    QString const file = dir.filePath("p.plx");
    QByteArray const bytes = saveExample(file);
    struct Case
    {
        char const* sidecar;
        char const* clip;
        char const* warning;
    } const cases[] = {
        {"<sidecar version='2.0' a='1'/>", "A001",
         "The clip A001 was loaded without its sidecar: p.plx/clipA.VMK is damaged; it takes the sidecar "
         "beside its media, if any."},
        {"<sidecar version='2.0' c='3'/>", "C001",
         "The clip C001 at frames 10 to 57 of track 1 of the sequence \"Edit 1\" (seq) was loaded without "
         "its sidecar: p.plx/seq/trackV/slugC.VMK is damaged; its source range and look went with it: it "
         "plays from the clip's first frame, as shot."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.clip);
        int const at = bytes.indexOf(c.sidecar);
        ASSERT_GT(at, 0);
        QByteArray flipped = bytes;
        flipped[at + 5] = char(flipped[at + 5] ^ 0x01);
        ASSERT_TRUE(writeFile(file, flipped));
        ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
        EXPECT_TRUE(loader.getErrorMessages().isEmpty());
        EXPECT_EQ(loader.getWarningMessages(), QStringList{QString::fromUtf8(c.warning)});
        auto const root = loader.getProjectRoot()->toBinClip();
        ASSERT_EQ(root->getContents().size(), 3);
        bool const binClipDamaged = QByteArray(c.sidecar) == "<sidecar version='2.0' a='1'/>";
        EXPECT_EQ(heldBy(root->getContentAt(0)),
                  binClipDamaged ? QByteArray() : QByteArray("<sidecar version='2.0' a='1'/>"));
        EXPECT_EQ(heldBy(root->getContentAt(1)->toBinClip()->getContentAt(0)),
                  "<sidecar version='2.0' b='2'/>");
        SequenceRecord const sequence = ProjectTimelineAccess::read(*root->getContentAt(2)->toSequenceClip());
        ASSERT_FALSE(sequence.tracks.isEmpty());
        ASSERT_EQ(sequence.tracks.first().slugs.size(), 2);
        EXPECT_TRUE(sequence.tracks.first().slugs.first().clip);
    }
}

// One flipped byte in a sidecar entry's name in the archive's directory, the entry itself whole: the
// project no longer holds the sidecar its clip writes, and the warning says so as it does for a damaged one;
// a bin entry also says that it takes the sidecar beside its media. Kinds that write none are not named.
TEST(ProjectLoader, ASidecarTheProjectNamesButDoesNotHoldIsNamed)
{
    QTemporaryDir dir;
    QString const file = dir.filePath("p.plx");
    QByteArray const bytes = saveExample(file);
    struct Case
    {
        QByteArray entry;
        QString warning;
    } const cases[] = {
        {"p.plx/clipA.VMK",
         "The clip A001 was loaded without its sidecar: p.plx/clipA.VMK is missing from the "
         "project; it takes the sidecar beside its media, if any."},
        {"p.plx/seq/trackV/slugC.VMK",
         "The clip C001 at frames 10 to 57 of track 1 of the sequence \"Edit 1\" (seq) was loaded without "
         "its sidecar: p.plx/seq/trackV/slugC.VMK is missing from the project; its source range and look "
         "went with it: it plays from the clip's first frame, as shot."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry.constData());
        // The directory at the archive's end names each entry once more after its local header.
        int const at = bytes.lastIndexOf(c.entry);
        ASSERT_GT(at, bytes.indexOf(c.entry));
        QByteArray renamed = bytes;
        int const letter = at + c.entry.size() - 5;
        renamed[letter] = char(renamed[letter] ^ 0x20);
        ASSERT_TRUE(writeFile(file, renamed));
        ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
        EXPECT_TRUE(loader.getErrorMessages().isEmpty());
        EXPECT_EQ(loader.getWarningMessages(), QStringList{c.warning});
        auto const root = loader.getProjectRoot()->toBinClip();
        ASSERT_EQ(root->getContents().size(), 3);
        bool const binClip = c.entry == "p.plx/clipA.VMK";
        EXPECT_EQ(heldBy(root->getContentAt(0)),
                  binClip ? QByteArray() : QByteArray("<sidecar version='2.0' a='1'/>"));
        EXPECT_EQ(heldBy(root->getContentAt(1)->toBinClip()->getContentAt(0)),
                  "<sidecar version='2.0' b='2'/>");
        SequenceRecord const sequence = ProjectTimelineAccess::read(*root->getContentAt(2)->toSequenceClip());
        ASSERT_FALSE(sequence.tracks.isEmpty());
        ASSERT_EQ(sequence.tracks.first().slugs.size(), 2);
        EXPECT_TRUE(sequence.tracks.first().slugs.first().clip);
    }

    // A still writes no sidecar of its own: its entry stands without one.
    QFile::remove(file);
    {
        ZarnZipFile zip(file);
        ASSERT_TRUE(zip.AddFile(
            QByteArray("<index><children><child id=\"s\" type=\"clip\" path=\"/m/A001.K7Q|s|0|9|.still\" "
                       "name=\"S\"/></children></index>"),
            QStringLiteral("p.plx/index.xml")));
    }
    ProjectLoader stills;
    stills.loadZip(file);
    ASSERT_TRUE(stills.getProjectRoot()) << stills.getErrorMessages().join("\n").toStdString();
    EXPECT_TRUE(stills.getWarningMessages().isEmpty())
        << stills.getWarningMessages().join("\n").toStdString();
}

// An entry whose checksum holds but whose bytes are junk or half a sidecar is left out the same way as
// one that fails its checksum: the warning names the clip and the entry, and the clip gets no bytes that
// the next save would write back as its settings.
TEST(ProjectLoader, AJunkOrCutSidecarEntryIsLeftOutWithTheSameWarning)
{
    QTemporaryDir dir;
    QString const file = dir.filePath("p.plx");
    ExampleTree tree;
    struct Case
    {
        char const* name;
        QByteArray sidecar;
        bool damaged;
    } const cases[] = {
        {"junk", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true},
        {"cut in half", QByteArray("<sidecar><looks><look id=\"1\"><primary type=\"kelvin\" val"), true},
        {"plain text", QByteArray("kelvin 5600, tint 0\n"), true},
        {"empty", QByteArray(), true},
        {"XML of another kind", QByteArray("<foo/>"), true},
        {"another kind after a prolog", QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE ZARNXIF>\n<foo/>"),
         true},
        {"a bundle with text beside its files",
         QByteArray("<file path=\"left\"><![CDATA[<sidecar/>]]></file>stray"), true},
        // Shells that read as XML but hold no settings: the clip would take its defaults silently.
        {"an empty sidecar element", QByteArray("<sidecar/>"), true},
        {"text in place of settings", QByteArray("<sidecar>garbage here</sidecar>"), true},
        {"an empty bundle entry", QByteArray("<file/>"), true},
        {"a 3D clip's eyes for a plain clip",
         QByteArray(
             "<file path=\"left\"><![CDATA[<sidecar/>]]></file>\n<file path=\"right\"><![CDATA[<sidecar/>]]>"
             "</file>\n"),
         true},
        // What the saver writes reads as before.
        {"a sidecar after its prolog",
         QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE ZARNXIF>\n<sidecar version=\"2.0\" type=\"TLQ\"/>"),
         false},
        {"a sidecar holding settings only", QByteArray("<sidecar><looks/></sidecar>"), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        {
            // The zip whole, written as another program would: only the bin clip's entry is replaced.
            ProjectSaver saver;
            saver.saveZip(file, tree.root);
            ASSERT_FALSE(saver.foundError());
            ZarnUnzipFile unzip(file);
            QMap<QString, QByteArray> entries;
            for (bool more = unzip.GotoFirstFile(); more; more = unzip.GotoNextFile()) {
                QByteArray content;
                ASSERT_TRUE(unzip.ReadCurrentFile(content));
                entries.insert(unzip.GetCurrentFileName(), content);
            }
            ASSERT_TRUE(entries.contains("p.plx/clipA.VMK"));
            entries["p.plx/clipA.VMK"] = c.sidecar;
            QString const rewritten = dir.filePath("rewritten.plx");
            {
                ZarnZipFile zip(rewritten);
                for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                    ASSERT_TRUE(zip.AddFile(it.value(), it.key()));
            }
            QFile::remove(file);
            ASSERT_TRUE(QFile::rename(rewritten, file));
        }
        ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
        EXPECT_TRUE(loader.getErrorMessages().isEmpty());
        auto const root = loader.getProjectRoot()->toBinClip();
        if (!c.damaged) {
            EXPECT_TRUE(loader.getWarningMessages().isEmpty())
                << loader.getWarningMessages().join('|').toStdString();
            EXPECT_EQ(heldBy(root->getContentAt(0)), c.sidecar);
            continue;
        }
        ASSERT_EQ(loader.getWarningMessages().size(), 1);
        EXPECT_EQ(loader.getWarningMessages().first(),
                  QStringLiteral(
                      "The clip A001 was loaded without its sidecar: p.plx/clipA.VMK is damaged; it takes "
                      "the sidecar beside its media, if any."));
        EXPECT_TRUE(heldBy(root->getContentAt(0)).isEmpty());
        EXPECT_EQ(heldBy(root->getContentAt(1)->toBinClip()->getContentAt(0)),
                  "<sidecar version='2.0' b='2'/>");
    }
}

TEST(ProjectLoader, CorruptZipTable)
{
    QTemporaryDir dir;
    QString const file = dir.filePath("p.plx");
    QByteArray const bytes = saveExample(file);
    // Where each entry's content lies in the archive (entries are stored, so the bytes stand as they are).
    QList<QPair<int, int>> contents;
    {
        ZarnUnzipFile unzip(file);
        for (bool more = unzip.GotoFirstFile(); more; more = unzip.GotoNextFile()) {
            QByteArray content;
            ASSERT_TRUE(unzip.ReadCurrentFile(content));
            int const at = bytes.indexOf(content);
            ASSERT_GT(at, 0);
            contents << qMakePair(at, int(content.size()));
        }
    }
    ASSERT_EQ(contents.size(), 7);
    auto const loadBytes = [&](QByteArray const& zip, bool damagedContent) {
        ASSERT_TRUE(writeFile(file, zip));
        QStringList const before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ProjectLoader loader;
        loader.loadZip(file);
        EXPECT_EQ(bool(loader.getProjectRoot()), !loader.foundError());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // Damaged content never loads silently, and no clip is handed damaged sidecar bytes.
        if (damagedContent) {
            EXPECT_TRUE(loader.foundError() || loader.foundWarning());
        }
        if (LazyClipPtr const root = loader.getProjectRoot()) {
            QByteArray const held = heldBy(root->toBinClip()->getContentAt(0));
            EXPECT_TRUE(held.isEmpty() || held == "<sidecar version='2.0' a='1'/>") << held.constData();
        }
    };
    for (int cut : {0, 21, 64, bytes.size() / 3, bytes.size() / 2, bytes.size() - 23})
        loadBytes(bytes.left(cut), true);
    QList<int> flips;
    for (int at = 0; at < bytes.size(); at += 13)
        flips << at;
    for (auto const& content : contents)
        flips << content.first << content.first + content.second / 2 << content.first + content.second - 1;
    for (int at : flips) {
        SCOPED_TRACE(at);
        QByteArray flipped = bytes;
        flipped[at] = char(flipped[at] ^ 0x41);
        bool inContent = false;
        for (auto const& content : contents)
            inContent = inContent || (at >= content.first && at < content.first + content.second);
        loadBytes(flipped, inContent);
    }
    // A file with no readable entry says what is wrong with the file, once.
    struct Case
    {
        QByteArray bytes;
        char const* said;
    };
    for (Case const& c : {Case{QByteArray(), "The project file %1 is empty."},
                          Case{bytes.left(bytes.size() / 2),
                               "The project file %1 is cut short: its list of contents is missing."},
                          Case{QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'),
                               "The project file %1 is an empty archive: it holds no project."},
                          Case{QByteArray("name,take\nA001,1\n"),
                               "The project file %1 is not a project: it holds no project archive."}}) {
        SCOPED_TRACE(c.said);
        ASSERT_TRUE(writeFile(file, c.bytes));
        ProjectLoader loader;
        loader.loadZip(file);
        EXPECT_FALSE(loader.getProjectRoot());
        EXPECT_EQ(loader.getErrorMessages(), QStringList{QString::fromLatin1(c.said).arg(file)});
    }
    for (QString const& name : {QString("../e"), QString("/e"), QString(5000, 'e')}) {
        QFile::remove(file);
        {
            ZarnZipFile zip(file);
            zip.AddFile(QByteArray("<index><children><child id=\"b\" type=\"bin\"/></children></index>"),
                        name);
            zip.AddFile(QByteArray("<index/>"), name + "/index.xml");
        }
        ProjectLoader loader;
        loader.loadZip(file);
        EXPECT_FALSE(dir.path().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("../e")));
    }
}

} // namespace
