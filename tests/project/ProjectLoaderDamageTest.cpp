// A saved project damaged as a disk, a copy or another tool damages one, entry by entry (each checksum made
// anew), opened by the loader and saved again: a track whose kind does not read or is contradicted by its
// clips, ids repeated or crossed between parts. Each part is named and kept; the file saved again holds
// every name once, and a fresh loader reads it whole without a word.
#include "ProjectTestTree.h"

#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ZipEntries.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace projecttest;
using pellix::test::ZipEntry;

namespace {

// The example project with its sound track and an empty picture track between the two, a second clip in
// the root bin and a bin inside the sub-bin, saved at `file`.
void saveDamageExample(QString const& file)
{
    // The sequence, its slugs and the bins come from ExampleTree, and the steps below add the rest
    // by id. Those ids (trackE, clipG, sel, clipF) are what the damage cases search for in the
    // saved indexes and what WholeExample spells out, so a change here must be carried into both.
    ExampleTree tree;
    tree.addLinkedAudio();
    // This track is added after the sound track, yet it reads back between the two: WholeExample
    // shows V, V, A, and the warnings below call trackE track 2 and trackA track 3.
    tree.timeline->AppendNewTrack(TIMELINE::TrackVideo, true)->setId("trackE");
    // The sidecar is a short text of its own (g='7', with f='6' for clipF below), so a listing of
    // the saved file shows whose sidecar an entry carries. The case that gives clipG the id clipA
    // relies on this: g='7' must be gone from its line.
    append(tree.root, ProjectClipAccess::wrap(
                          testClip("clipG", "/media/G001.K7Q", "G001", "<sidecar version='2.0' g='7'/>"), 2));
    // A bin two levels down, listed by the index of sub alone. When that index is cut short, sel
    // must come back from its folder, with clipF still inside it.
    LazyClipPtr const selects = makeBinEntry("sel", "Selects");
    append(tree.sub, selects);
    append(selects, ProjectClipAccess::wrap(
                        testClip("clipF", "/media/F001.K7Q", "F001", "<sidecar version='2.0' f='6'/>"), 2));
    ProjectSaver saver;
    saver.saveZip(file, tree.root);
    // A fatal assertion leaves just this helper, not the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a file that was not
    // saved.
    ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
}

// The notation of contentsOf: a clip by its id, a bin with its items in square brackets, a
// sequence with its tracks in braces. Each track starts with V: or A: and lists its slugs and gaps
// with commas, so the lone "V:" in the middle is the empty trackE.
QString const WholeExample = "clipA sub[clipB sel[clipF]] seq{V:slugC,gap1 V: A:slugD,slugE} clipG";

// One text of one entry replaced, as another tool rewrites the archive.
void replaceInEntry(QString const& file, QString const& name, QByteArray const& from, QByteArray const& to)
{
    // All entries are read into memory and the whole archive is written again at the end. An
    // assertion that fails on the way returns before that write and leaves the file as it was.
    std::vector<ZipEntry> entries = pellix::test::zipEntries(file);
    int found = 0;
    for (ZipEntry& entry : entries)
        if (entry.name == name) {
            // QByteArray::replace changes every occurrence, so the text must stand in the entry
            // exactly once. Two matches would damage two places, and none would leave the project
            // whole while the test expects a warning.
            ASSERT_EQ(entry.bytes.count(from), 1) << name.toStdString() << ": " << entry.bytes.constData();
            entry.bytes.replace(from, to);
            ++found;
        }
    // A mistyped entry path matches nothing and would otherwise show up later as a missing
    // warning. Two entries of one name fail here as well.
    ASSERT_EQ(found, 1) << name.toStdString();
    pellix::test::writeZipEntries(file, entries);
}

// The loader's reading of the damaged file, then a save of what it read: the saved file holds every name
// once, and a fresh loader reads `contents` from it without a word.
void expectNamedAndSavedWhole(QString const& damaged, QStringList const& warnings, QString const& contents)
{
    // The loader is used directly, as foundDamage is asked of it below and its tree is the one
    // saved again.
    ProjectLoader loader;
    loader.loadZip(damaged);
    // Fatal, since the root is read and saved below. The damage in these cases must never cost the
    // whole project.
    ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
    // The lists are compared whole and in order: a warning too many, one missing or two swapped
    // all fail.
    EXPECT_EQ(loader.getWarningMessages(), warnings) << loader.getWarningMessages().join("\n").toStdString();
    EXPECT_TRUE(loader.foundDamage());
    EXPECT_EQ(contentsOf(loader.getProjectRoot()), contents);

    // The second file gets a name of its own beside the damaged one, so the save does not write
    // over the file it was read from.
    QString const again = damaged + ".again.plx";
    {
        // The saver's scope ends before the archive is read back.
        ProjectSaver saver;
        saver.saveZip(again, loader.getProjectRoot());
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    }
    QStringList names;
    for (ZipEntry const& entry : pellix::test::zipEntries(again))
        names << entry.name;
    // A set drops duplicates, so it has as many members as the list just when no name occurs
    // twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join("\n").toStdString();
    Loaded const back = loadProject(again, true);
    ASSERT_TRUE(back.root) << back.errors.join("\n").toStdString();
    // The same contents are expected as after the damaged load, but now without warnings: what the
    // loader repaired must have been written out in its repaired form, not as it was found.
    EXPECT_TRUE(back.warnings.isEmpty()) << back.warnings.join("\n").toStdString();
    EXPECT_EQ(contentsOf(back.root), contents);
}

// One damage and what must come of it. The cases fill it by position, so a new field or another
// order of fields changes the meaning of every case below.
struct EntryDamage
{
    // Shown by SCOPED_TRACE when a check in the case fails.
    char const* name;
    char const* entry; // below the root folder
    // Must occur exactly once in the entry, which replaceInEntry asserts. Some cases therefore
    // take in a neighbouring attribute to be unique.
    QByteArray from;
    QByteArray to;
    // Every warning of the load, in the loader's order.
    QStringList warnings;
    // Expected twice, in the notation of WholeExample: from the damaged file and from the file
    // saved after it.
    QString contents;
};

// Each case starts from a freshly saved project, so no damage carries over into the next one. The
// list's array lives until the end of the call's full expression, which covers the loop.
void runDamageCases(std::initializer_list<EntryDamage> cases)
{
    QTemporaryDir dir;
    for (EntryDamage const& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's place in the list gives the file name: the first is p0.plx, the second
        // p1.plx. The loop variable has to be a reference, since the address of a copy would not
        // lie in the list.
        QString const file = dir.filePath(QStringLiteral("p%1.plx").arg(&c - cases.begin()));
        // If the example cannot be saved or damaged, the run stops here. A failure in the check
        // that ends the loop body does not stop it, so the remaining cases are still tried.
        ASSERT_NO_FATAL_FAILURE(saveDamageExample(file));
        // The folder at the root of the archive bears the file's own name: for p0.plx and
        // seq/trackA/index.xml, the entry is p0.plx/seq/trackA/index.xml.
        ASSERT_NO_FATAL_FAILURE(replaceInEntry(
            file, QFileInfo(file).fileName() + "/" + QString::fromLatin1(c.entry), c.from, c.to));
        expectNamedAndSavedWhole(file, c.warnings, c.contents);
    }
}

} // namespace

// A track's kind changed by one byte or gone, or a picture track marked as sound: its clips say what it
// is, and it opens as that, every slug in place; a track of no clips takes the kind its place gives.
TEST(ProjectLoaderDamage, ATrackWhoseKindDoesNotReadKeepsItsClipsByWhatTheyAre)
{
    // The cases show 0 for pictures and 1 for sound. The first two leave a kind that cannot be
    // read, so the clips decide. The third leaves a valid kind that the clips contradict, and the
    // clips win. The last damages the track without clips, where just its place is left to go by.
    // The missing kind is cut out with the space after it, so the element stays well formed. All
    // four must end as WholeExample.
    runDamageCases({
        {"sound 1 to l",
         "seq/trackA/index.xml",
         "track_type=\"1\"",
         "track_type=\"l\"",
         {"Track 3 of the sequence \"Edit 1\" (seq) does not say whether it holds pictures or sound (its "
          "kind reads \"l\"): it was opened as a sound track, as its clips are."},
         WholeExample},
        {"sound kind missing",
         "seq/trackA/index.xml",
         "track_type=\"1\" ",
         "",
         {"Track 3 of the sequence \"Edit 1\" (seq) does not say whether it holds pictures or sound (its "
          "kind is missing): it was opened as a sound track, as its clips are."},
         WholeExample},
        {"picture 0 to 1",
         "seq/trackV/index.xml",
         "track_type=\"0\"",
         "track_type=\"1\"",
         {"Track 1 of the sequence \"Edit 1\" (seq) is marked as a sound track but holds picture clips only: "
          "it "
          "was opened as a picture track."},
         WholeExample},
        {"empty picture track 0 to ?",
         "seq/trackE/index.xml",
         "track_type=\"0\"",
         "track_type=\"?\"",
         {"Track 2 of the sequence \"Edit 1\" (seq) does not say whether it holds pictures or sound (its "
          "kind "
          "reads \"?\") and holds no clips: it was opened as a picture track, as its place among the tracks "
          "gives."},
         WholeExample},
    });
}

// An entry that names another part's folder or names a folder twice leaves that part as it is, and the
// part whose folder it took, listed by no entry now, comes back: nothing is read twice or passed over.
TEST(ProjectLoaderDamage, ARepeatedOrCrossedIdIsNamedAndLosesNothing)
{
    // What the folder holds decides over what an entry claims. In the first case the false bin
    // entry stands ahead of the true one, yet it does not use up the folder, so the sequence still
    // opens. In the third, sub has lost its entry and returns at the end of the root bin, hence
    // clipG before sub in the result. In the last, trackV returns as the second picture track,
    // after the empty one and before the sound. Track numbers in the warnings count the entries as
    // the damaged index lists them.
    runDamageCases({
        {"a bin listed under the sequence's id",
         "index.xml",
         "<child id=\"seq\" type=\"sequence\" />",
         "<child id=\"seq\" type=\"bin\" />\n<child id=\"seq\" type=\"sequence\" />",
         {"An entry of the bin \"Project\" lists seq as a bin, but its folder holds a sequence: the entry "
          "was "
          "left out."},
         WholeExample},
        {"a sequence listed twice",
         "index.xml",
         "<child id=\"seq\" type=\"sequence\" />",
         "<child id=\"seq\" type=\"sequence\" />\n<child id=\"seq\" type=\"sequence\" />",
         {"The sequence seq is listed twice in the bin \"Project\": the second entry was left out."},
         WholeExample},
        {"a bin's entry naming the sequence's folder",
         "index.xml",
         "<child id=\"sub\" type=\"bin\" />",
         "<child id=\"seq\" type=\"bin\" />",
         {"An entry of the bin \"Project\" lists seq as a bin, but its folder holds a sequence: the entry "
          "was "
          "left out.",
          "The bin \"Sub bin\" (its folder sub) was listed by no entry of the bin \"Project\": it was added "
          "at "
          "the bin's end."},
         "clipA seq{V:slugC,gap1 V: A:slugD,slugE} clipG sub[clipB sel[clipF]]"},
        {"a track listed twice",
         "seq/index.xml",
         "<child id=\"trackA\" />",
         "<child id=\"trackV\" />",
         {"Track 3 of the sequence \"Edit 1\" (seq) names the folder trackV of track 1 again: it was left "
          "out.",
          "A sound track of the sequence \"Edit 1\" (seq) that no entry lists (its folder trackA) was added "
          "to "
          "it."},
         WholeExample},
        {"the sound track's entry naming the picture track's folder",
         "seq/index.xml",
         "<child id=\"trackV\" />",
         "<child id=\"trackA\" />",
         {"Track 3 of the sequence \"Edit 1\" (seq) names the folder trackA of track 1 again: it was left "
          "out.",
          "A picture track of the sequence \"Edit 1\" (seq) that no entry lists (its folder trackV) was "
          "added to "
          "it."},
         "clipA sub[clipB sel[clipF]] seq{V: V:slugC,gap1 A:slugD,slugE} clipG"},
    });
}

namespace {

// Each index of a saved project and each entry in it, in the archive's order, with the entry's sidecar: what
// a reader other than ours finds there. Below the root folder; ids, which a repeat renews, are left out, and
// the folders of tracks made anew read "*".
QString entriesIn(QString const& file)
{
    // New ids differ from run to run, so they are masked to make two listings comparable as text.
    QRegularExpression const uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::vector<ZipEntry> const entries = pellix::test::zipEntries(file);
    QStringList lines;
    for (ZipEntry const& index : entries) {
        // With the slash in front, the whole file name has to match, not just the end of a longer
        // one.
        if (!index.name.endsWith("/index.xml") && !index.name.endsWith("/index2.xml"))
            continue;
        // Everything before the last slash: whole.plx/seq/trackA/index.xml gives
        // whole.plx/seq/trackA, and the line below drops the root folder to leave seq/trackA. For
        // the root's own index nothing is left, so its lines begin with a space, as the expected
        // texts of clipG do.
        QString const folder = index.name.section('/', 0, -2);
        QString const shown = QString(folder.section('/', 1)).replace(uuid, "*");
        QXmlStreamReader reader(index.bytes);
        // atEnd also turns true on a parse error, so an index that is not well formed ends the
        // loop, and the lines read up to there are kept.
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Attributes keep the order in which they stand in the file, so a changed order counts
            // as a difference too.
            QStringList values;
            // Kept apart from the values: it does not appear in the line but is needed to find the
            // entry's sidecar.
            QString id;
            for (QXmlStreamAttribute const& a : reader.attributes()) {
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
                else
                    values << a.name() + "=" + a.value();
            }
            // An element without other attributes still ends in a space: a track's entry, which
            // has just an id, reads "seq <child> ". The expected texts below have to keep that
            // space.
            QString line = shown + " <" + reader.name() + "> " + values.join(' ');
            if (reader.name() == QLatin1String("child") && !id.isEmpty()) {
                // The sidecar lies beside the index, named by the entry's id. The unmasked folder
                // is used here, since the masked one would not be found for a track made anew.
                QByteArray const sidecar = pellix::test::zipEntry(entries, folder + "/" + id + ".VMK");
                // Sixty bytes are enough to tell sidecars apart. The short ones of the example
                // show whole, while a full XML sidecar shows its 55 characters of declaration, a
                // line break that simplified() turns into a space, and the first four characters
                // of what follows: "<!DO".
                if (!sidecar.isEmpty())
                    line += " sidecar=" + QString::fromUtf8(sidecar.left(60)).simplified();
            }
            // Every start element gets a line, not just the children, so a lost or added list,
            // metadata or index element shows in the comparison as well.
            lines << line;
        }
    }
    return lines.join('\n');
}

// Like EntryDamage, but the file saved again is compared with the undamaged project entry by
// entry, and the damage may also cut an entry short. It too is filled by position.
struct EntryRead
{
    char const* name;
    char const* entry; // below the root folder
    // Must occur once in the entry. The loop below asserts it before changing anything.
    QByteArray from;
    QByteArray to;
    // With true, everything behind the replaced text goes as well, which leaves an XML file that
    // breaks off in the middle of a tag.
    bool cut; // the entry ends after `to`
    // Compared as one text joined by line breaks, so order and number count. An id made anew is
    // written as "*".
    QStringList warnings;
    QString contents; // ids renewed read "*"
    // What the saved file holds other than the whole project saved again: texts of its entries replaced.
    std::vector<std::pair<QString, QString>> changes;
};

// Takes its text by value and changes that copy, so the caller's string stays as it was. The
// pattern is the one entriesIn masks folders with, and the two have to agree for "*" to mean the
// same in both.
QString withoutUuids(QString text)
{
    return text.replace(QRegularExpression("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"),
                        "*");
}

} // namespace

// A clip, bin or slug entry whose kind or element name does not read or that stands in a second list, a
// number that does not read, an id of another clip or slug, a nested bin's index cut short: each is named
// with what it was, read for what it can be or kept aside, and the saved file holds the rest as the whole
// project saved again does, entry by entry.
TEST(ProjectLoaderDamage, AnEntryThatDoesNotReadWholeIsNamedAndKeptAsTheFileHoldsIt)
{
    // Holds the undamaged project, the baseline and two files for each case, and goes away with
    // the test.
    QTemporaryDir dir;
    QString const whole = dir.filePath("whole.plx");
    // Saved once and copied for each case, so all of them start from the same bytes and the same
    // ids.
    ASSERT_NO_FATAL_FAILURE(saveDamageExample(whole));
    QString baseline;
    {
        ProjectLoader loader;
        // The baseline is the whole project loaded and saved again, not the first save, as each
        // damaged file takes the same way. The two differ even without damage: slugC is first
        // written with end 58, but its offline clip is one frame long once loaded, so it is saved
        // again as start 10, end 11.
        loader.loadZip(whole);
        ASSERT_TRUE(loader.getProjectRoot());
        // A warning about the undamaged project would turn up in every case, so it stops the test
        // here.
        ASSERT_TRUE(loader.getWarningMessages().isEmpty())
            << loader.getWarningMessages().join('\n').toStdString();
        ProjectSaver saver;
        saver.saveZip(dir.filePath("baseline.plx"), loader.getProjectRoot());
        baseline = entriesIn(dir.filePath("baseline.plx"));
    }
    // Saved again, an undamaged project gains nothing: no size is written of a clip never opened.
    EXPECT_FALSE(baseline.contains(QStringLiteral("listwidth"))) << baseline.toStdString();
    // What entriesIn shows of a full XML sidecar: its first sixty bytes, ending in the middle of a
    // word. A change to the sidecar's declaration or to that length has to be followed here.
    QString const sidecarXml = "sidecar=<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?> <!DO";
    QString const slugC =
        "seq/trackV <child> type=clip path=/media/C001.K7Q name=C001 start=10 end=11 audiomask=0 "
        "sluggroup=1 " +
        sidecarXml;
    QString const slugD =
        "seq/trackA <child> type=audioclip path=/media/C001.wav name=C001 audio start=10 end=11 "
        "audiomask=0 sluggroup=1 " +
        sidecarXml;
    // The whole line of slugE in the baseline. The case where neither its start nor its end reads
    // takes this line out of trackA and expects the clip on a new sound track at frames 0 to 1.
    QString const slugE = "seq/trackA <child> type=audioclip path=/media/E001.wav name=E001 start=70 end=71 "
                          "audiomask=0 sluggroup=2 " +
                          sidecarXml;
    // The clips of this project are offline, one frame long: a slug placed by its end and length ends where
    // it ended.
    std::vector<EntryRead> const cases = {
        {"a clip's kind",
         "index.xml",
         "name=\"A001\" type=\"clip\"",
         "name=\"A001\" type=\"cIip\"",
         false,
         {"Entry 1 of the bin \"Project\" (the clip A001) does not read whole: its kind reads \"cIip\". It "
          "was "
          "read as a clip, as it names a clip's path."},
         WholeExample,
         {}},
        {"a nested bin's element",
         "index.xml",
         "<child id=\"sub\"",
         "<chiId id=\"sub\"",
         false,
         {"Entry 2 of the bin \"Project\" (the bin in its folder sub) does not read whole: it is written as "
          "<chiId> rather than <child>. It was read as a bin."},
         WholeExample,
         {}},
        {"a nested bin's clip's element",
         "sub/index.xml",
         "<child id=\"clipB\"",
         "<chiId id=\"clipB\"",
         false,
         {"Entry 1 of the bin \"Sub bin\" (the clip B001) does not read whole: it is written as <chiId> "
          "rather "
          "than <child>. It was read as a clip."},
         WholeExample,
         {}},
        {"a clip in a second list",
         "index.xml",
         "\n        <child id=\"clipG\" path=\"/media/G001.K7Q\" name=\"G001\" type=\"clip\" />\n    "
         "</children>",
         "\n    </children>\n    <children>\n        <child id=\"clipG\" path=\"/media/G001.K7Q\" "
         "name=\"G001\" type=\"clip\" />\n    </children>",
         false,
         {"Entry 4 of the bin \"Project\" (the clip G001) does not read whole: it stands in a list of "
          "entries "
          "after the first. It was read as a clip."},
         WholeExample,
         {}},
        {"a clip's source width",
         "index.xml",
         "name=\"A001\" type=",
         "name=\"A001\" listwidth=\"19x0\" listheight=\"1080\" type=",
         false,
         {"Entry 1 of the bin \"Project\" (the clip A001) does not read whole: its \"listwidth\" reads "
          "\"19x0\". It was read as a clip."},
         WholeExample,
         {}},
        // A start kept of a clip away from its file: lists count its source from it.
        {"a clip's start time code",
         "index.xml",
         "name=\"A001\" type=",
         "name=\"A001\" tcstart=\"1O:00:00:00\" type=",
         false,
         {"Entry 1 of the bin \"Project\" (the clip A001) does not read whole: its \"tcstart\" reads "
          "\"1O:00:00:00\". It was read as a clip."},
         WholeExample,
         {}},
        {"a clip's edge time code",
         "index.xml",
         "name=\"A001\" type=",
         "name=\"A001\" edgetcstart=\"10:00:61:00\" type=",
         false,
         {"Entry 1 of the bin \"Project\" (the clip A001) does not read whole: its \"edgetcstart\" reads "
          "\"10:00:61:00\". It was read as a clip."},
         WholeExample,
         {}},
        {"a picture slug's kind",
         "seq/trackV/index.xml",
         "type=\"clip\"",
         "type=\"Clip\"",
         false,
         {"Entry 1 of track 1 of the sequence \"Edit 1\" (seq), the clip C001, does not read whole: its kind "
          "reads \"Clip\". It was read as a picture clip, as its path and its track give."},
         WholeExample,
         {}},
        {"a sound slug's kind",
         "seq/trackA/index.xml",
         "id=\"slugE\" type=\"audioclip\"",
         "id=\"slugE\" type=\"audioclip \"",
         false,
         {"Entry 2 of track 3 of the sequence \"Edit 1\" (seq), the clip E001, does not read whole: its kind "
          "reads \"audioclip \". It was read as a sound clip, as its path and its track give."},
         WholeExample,
         {}},
        {"a gap's kind",
         "seq/trackV/index.xml",
         "type=\"slug\"",
         "type=\"sIug\"",
         false,
         {"Entry 2 of track 1 of the sequence \"Edit 1\" (seq), a gap, does not read whole: its kind reads "
          "\"sIug\". It was read as a gap, as it names frames and no clip."},
         WholeExample,
         {}},
        {"a slug in a second list",
         "seq/trackA/index.xml",
         "\n        <child id=\"slugE\"",
         "\n    </children>\n    <children>\n        <child id=\"slugE\"",
         false,
         {"Entry 2 of track 3 of the sequence \"Edit 1\" (seq), the clip E001, does not read whole: it "
          "stands "
          "in a list of entries after the first."},
         WholeExample,
         {}},
        {"a track's element",
         "seq/index.xml",
         "<child id=\"trackE\"",
         "<chiId id=\"trackE\"",
         false,
         {"Track 2 of the sequence \"Edit 1\" (seq) does not read whole: it is written as <chiId> rather "
          "than "
          "<child>. It was read as a track."},
         WholeExample,
         {}},
        {"a picture slug's start",
         "seq/trackV/index.xml",
         "start=\"10\"",
         "start=\"1O\"",
         false,
         {"Entry 1 of track 1 of the sequence \"Edit 1\" (seq), the clip C001, does not read whole: its "
          "\"start\" reads \"1O\". It was placed at frame 57, where its end and its length put it."},
         WholeExample,
         {{"name=C001 start=10 end=11", "name=C001 start=57 end=58"}}},
        {"a picture slug's end",
         "seq/trackV/index.xml",
         "end=\"58\"",
         "end=\"5B\"",
         false,
         {"Entry 1 of track 1 of the sequence \"Edit 1\" (seq), the clip C001, does not read whole: its "
          "\"end\" "
          "reads \"5B\". It ends at frame 11, where its start and its length put it."},
         WholeExample,
         {}},
        {"a sound slug's start and end",
         "seq/trackA/index.xml",
         "start=\"70\" end=\"118\"",
         "start=\"7O\" end=\"1l8\"",
         false,
         {"Entry 2 of track 3 of the sequence \"Edit 1\" (seq), the clip E001, does not read whole: its "
          "\"start\" reads \"7O\" and its \"end\" reads \"1l8\". Its place does not read: it was put on a "
          "sound "
          "track of its own at frames 0 to 0."},
         "clipA sub[clipB sel[clipF]] seq{V:slugC,gap1 V: A:slugD A:slugE} clipG",
         {{"\n" + slugE, ""},
          {"seq/trackA <metadata> track_type=1 track_locked=false\n",
           "seq/trackA <metadata> track_type=1 track_locked=false\nseq/* <index> type=sequence_track\nseq/* "
           "<children> \nseq/* <child> type=audioclip path=/media/E001.wav name=E001 start=0 end=1 "
           "audiomask=0 "
           "sluggroup=2 " +
               sidecarXml + "\nseq/* <metadata> track_type=1 track_locked=false\n"},
          {"seq <children> \n", "seq <children> \nseq <child> \n"}}},
        {"a gap's start",
         "seq/trackV/index.xml",
         "start=\"100\"",
         "start=\"1OO\"",
         false,
         {"Entry 2 of track 1 of the sequence \"Edit 1\" (seq), a gap, does not read whole: its \"start\" "
          "reads "
          "\"1OO\". It was left out: the track is empty there."},
         "clipA sub[clipB sel[clipF]] seq{V:slugC V: A:slugD,slugE} clipG",
         {{"\nseq/trackV <child> type=slug start=100 end=148", ""}}},
        {"a sound slug's mask",
         "seq/trackA/index.xml",
         "audiomask=\"0\" sluggroup=\"1\"",
         "audiomask=\"0.\" sluggroup=\"1\"",
         false,
         {"Entry 1 of track 3 of the sequence \"Edit 1\" (seq), the clip C001 audio, does not read whole: "
          "its "
          "\"audiomask\" reads \"0.\". It plays every channel of its file."},
         WholeExample,
         {{"audio start=10 end=11 audiomask=0", "audio start=10 end=11 audiomask=-1"}}},
        {"a sound slug's group",
         "seq/trackA/index.xml",
         "sluggroup=\"1\"",
         "sluggroup=\"I\"",
         false,
         {"Entry 1 of track 3 of the sequence \"Edit 1\" (seq), the clip C001 audio, does not read whole: "
          "its "
          "\"sluggroup\" reads \"I\". It is linked to no other slug."},
         WholeExample,
         {{"audio start=10 end=11 audiomask=0 sluggroup=1", "audio start=10 end=11 audiomask=0 sluggroup=2"},
          {"start=70 end=71 audiomask=0 sluggroup=2", "start=70 end=71 audiomask=0 sluggroup=3"}}},
        {"a bin's rating",
         "index.xml",
         "rating=\"4\"",
         "rating=\"four\"",
         false,
         {"The index of the bin \"Project\" does not read whole: its \"rating\" reads \"four\". It was left "
          "unrated."},
         WholeExample,
         {{"label=none rating=4", "label=none rating=0"}}},
        {"the timeline version",
         "index.xml",
         "timeline_version=\"2\"",
         "timeline_version=\"2.0\"",
         false,
         {"The index of the bin \"Project\" does not read whole: its \"timeline_version\" reads \"2.0\". Its "
          "timeline version was read as 2, the one this program writes."},
         WholeExample,
         {}},
        {"the colour science version",
         "index.xml",
         "color_science_id=\"2\"",
         "color_science_id=\"2b\"",
         false,
         {"The index of the bin \"Project\" does not read whole: its \"color_science_id\" reads \"2b\". Its "
          "colour science version was read as 2, as the name of its index file gives."},
         WholeExample,
         {}},
        {"a sequence's sound layout",
         "seq/index.xml",
         "audio_layout=\"3\"",
         "audio_layout=\"3x\"",
         false,
         {"The index of the sequence \"Edit 1\" (seq) does not read whole: its \"audio_layout\" reads "
          "\"3x\". "
          "Its sound layout was left at the first."},
         WholeExample,
         {{"audio_layout=3", "audio_layout=0"}}},
        {"a sequence's rate",
         "seq/index.xml",
         "audio_layout=\"3\"",
         "audio_layout=\"3\" frame_rate=\"24/O\"",
         false,
         {"The index of the sequence \"Edit 1\" (seq) does not read whole: its \"frame_rate\" reads "
          "\"24/O\". It runs at the rate of its first clip."},
         WholeExample,
         {}},
        {"a sequence's record start",
         "seq/index.xml",
         "audio_layout=\"3\"",
         "audio_layout=\"3\" record_start=\"1h\"",
         false,
         {"The index of the sequence \"Edit 1\" (seq) does not read whole: its \"record_start\" reads "
          "\"1h\". Its record time code counts from 00:00:00:00."},
         WholeExample,
         {}},
        // The second clip holds no look of the first: it is loaded as a clip of no sidecar is.
        {"a clip given another's id",
         "index.xml",
         "<child id=\"clipG\"",
         "<child id=\"clipA\"",
         false,
         {"Entry 4 of the bin \"Project\" (the clip G001) has the id clipA of another item of its bin, and "
          "the "
          "project holds no sidecar of its own under it: it was loaded without one, with an id of its own "
          "now "
          "(*); it takes the sidecar beside its media, if any."},
         "clipA sub[clipB sel[clipF]] seq{V:slugC,gap1 V: A:slugD,slugE} *",
         {{" <child> path=/media/G001.K7Q name=G001 type=clip sidecar=<sidecar "
           "version='2.0' g='7'/>",
           " <child> path=/media/G001.K7Q name=G001 type=clip " + sidecarXml}}},
        {"a slug given another's id",
         "seq/trackA/index.xml",
         "<child id=\"slugE\"",
         "<child id=\"slugD\"",
         false,
         {"The clip E001 at frames 70 to 117 of track 3 of the sequence \"Edit 1\" (seq) has the id slugD of "
          "another slug of its track, and the project holds no sidecar of its own under it: it was loaded "
          "without one, with an id of its own now (*); its source range and look went with it: it plays from "
          "the clip's first frame, as shot."},
         "clipA sub[clipB sel[clipF]] seq{V:slugC,gap1 V: A:slugD,*} clipG",
         {}},
        // Cut inside its second entry: the bin keeps its name, its first entry and the bin in its folder.
        {"a nested bin's index cut after its first entry",
         "sub/index.xml",
         "<child id=\"sel\"",
         "<child id=\"s",
         true,
         {"The index file of the bin \"Sub bin\" (its folder sub in the bin \"Project\") is damaged: the 1 "
          "entry that reads before the damage was kept, and the bins and sequences in its folder come back; "
          "what else it listed is lost.",
          "The bin \"Selects\" (its folder sel) was listed by no entry of the bin \"Sub bin\": it was added "
          "at "
          "the bin's end."},
         WholeExample,
         {}},
        // Cut inside its first entry: the bin keeps its name and the bin in its folder.
        {"a nested bin's index cut short",
         "sub/index.xml",
         "<child id=\"clipB\"",
         "<child id=\"cl",
         true,
         {"The index file of the bin \"Sub bin\" (its folder sub in the bin \"Project\") is damaged: none of "
          "its entries reads before the damage, and the bins and sequences in its folder come back; what "
          "else "
          "it listed is lost.",
          "The bin \"Selects\" (its folder sel) was listed by no entry of the bin \"Sub bin\": it was added "
          "at "
          "the bin's end."},
         "clipA sub[sel[clipF]] seq{V:slugC,gap1 V: A:slugD,slugE} clipG",
         {{"\nsub <child> path=/media/B001.K7Q name=B001 type=clip sidecar=<sidecar "
           "version='2.0' b='2'/>",
           ""}}},
    };
    // A failed assertion in this loop ends the whole test, as the body stands in the test itself,
    // while a failed expectation lets the remaining cases run.
    for (EntryRead const& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered by the case's place in the vector, which again needs a reference as loop
        // variable.
        QString const file = dir.filePath(QStringLiteral("p%1.plx").arg(&c - cases.data()));
        ASSERT_TRUE(QFile::copy(whole, file));
        std::vector<ZipEntry> entries = pellix::test::zipEntries(file);
        // Copying renamed the archive but not its entries, so the root folder is still whole.plx
        // and not p0.plx.
        QString const name = QFileInfo(whole).fileName() + "/" + QString::fromLatin1(c.entry);
        // The lambda's return type has to be written out as a reference: a deduced one would be a
        // copy, and the damage would never reach the entries that are written back. For a name
        // that is not found it gives an empty array, which fails the count below before anything
        // is changed.
        QByteArray& bytes = [&]() -> QByteArray& {
            for (ZipEntry& e : entries)
                if (e.name == name)
                    return e.bytes;
            static QByteArray none;
            return none;
        }();
        ASSERT_EQ(bytes.count(c.from), 1) << bytes.constData();
        int const at = bytes.indexOf(c.from);
        // Replaced by position and length, so `at` still points at the start of the new text, and
        // the cut below can be measured from there.
        bytes.replace(at, c.from.size(), c.to);
        // In the case cut after its first entry, <child id="sel" becomes <child id="s and the file
        // ends after that s, inside the attribute's value.
        if (c.cut)
            bytes.truncate(at + c.to.size());
        pellix::test::writeZipEntries(file, entries);

        ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
        // The ids are masked here because a warning names the new id it gave, which no case can
        // know beforehand.
        EXPECT_EQ(withoutUuids(loader.getWarningMessages().join('\n')), c.warnings.join('\n'));
        // Asked in every case, including those whose contents come out whole: damage that was
        // fully made good still counts as damage.
        EXPECT_TRUE(loader.foundDamage());
        EXPECT_EQ(withoutUuids(contentsOf(loader.getProjectRoot())), c.contents);

        QString const again = file + ".again.plx";
        ProjectSaver saver;
        saver.saveZip(again, loader.getProjectRoot());
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
        // What the save must hold is written as a difference from the baseline, so a case without
        // changes demands exactly what the undamaged project gives. A start that reads "1O" beside
        // the end 58 is placed one frame before that end, and its change says start 57, end 58.
        QString expected = baseline;
        // The changes are applied in order, each to the text the one before it left, and each must
        // match once. In the case of the unread sound group, slugD is saved with group 2 and slugE
        // moves from 2 to 3. The second change names slugE's frames too, since group 2 alone would
        // by then fit both lines.
        for (auto const& [from, to] : c.changes) {
            EXPECT_EQ(expected.count(from), 1) << from.toStdString();
            expected.replace(from, to);
        }
        // Compared as std::string, which gtest prints line by line when the two differ.
        EXPECT_EQ(entriesIn(again).toStdString(), expected.toStdString());
        // The contents are not compared again here, since the listing above has checked the
        // entries. What is left to show is that the repaired file opens without warnings.
        Loaded const back = loadProject(again, true);
        ASSERT_TRUE(back.root) << back.errors.join("\n").toStdString();
        EXPECT_TRUE(back.warnings.isEmpty()) << back.warnings.join("\n").toStdString();
    }
}

// A sequence's own rate comes back from its project file as it was saved; a file without one (an older
// save, or a sequence that never had one) runs at its first clip's as before; a rate that does not read is
// named, and the sequence runs at its first clip's. Its record start comes back too.
TEST(ProjectLoaderDamage, ASequencesOwnRateComesBackAndOneThatDoesNotReadIsNamed)
{
    QTemporaryDir dir;
    // Finds the first sequence among the root bin's own items and does not look into nested bins.
    // A null root counts as an empty bin, and null is returned when there is no sequence, so
    // callers assert the result. The return type is written out because the two returns differ in
    // type.
    auto const sequenceOf = [](LazyClipPtr const& root) -> boost::shared_ptr<TIMELINE::TimeLine_Core> {
        for (LazyClipPtr const& item : root ? root->toBinClip()->getContents() : QList<LazyClipPtr>())
            if (item && item->isSequenceClip())
                return item->toSequenceClip()->getSequence();
        return nullptr;
    };
    // Both numbers are compared as they stand, without reducing the fraction, so 50/2 would not
    // pass for 25/1. As text, a failure shows the rates themselves.
    auto const rateText = [](TOVA::framerate_t const& rate) {
        return QStringLiteral("%1/%2").arg(rate.numerator).arg(rate.denominator).toStdString();
    };
    struct Kept
    {
        std::uint64_t numerator;
        std::uint64_t denominator;
    };
    // Two rates with a denominator of 1001, a whole one, and 0/0, which stands for a sequence
    // without a rate of its own.
    for (Kept const& kept : {Kept{24000, 1001}, Kept{25, 1}, Kept{30000, 1001}, Kept{0, 0}}) {
        SCOPED_TRACE(kept.numerator);
        ExampleTree tree;
        TOVA::framerate_t rate;
        rate.numerator = kept.numerator;
        rate.denominator = kept.denominator;
        tree.timeline->setOwnFrameRate(rate);
        // The four numerators differ, so each project gets its own file.
        QString const file = dir.filePath(QStringLiteral("kept%1.plx").arg(kept.numerator));
        {
            ProjectSaver saver;
            saver.saveZip(file, tree.root);
            ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
        }
        QByteArray index;
        for (ZipEntry const& entry : pellix::test::zipEntries(file))
            if (entry.name.endsWith(QLatin1String("/seq/index.xml")))
                index = entry.bytes;
        // A rate of 0/0 must leave the attribute out altogether rather than write zeros, so that
        // the file looks like one saved without a rate.
        EXPECT_EQ(index.contains("frame_rate="), kept.numerator != 0) << index.constData();
        Loaded const back = loadProject(file, true);
        ASSERT_TRUE(back.root) << back.errors.join("\n").toStdString();
        EXPECT_TRUE(back.warnings.isEmpty()) << back.warnings.join("\n").toStdString();
        auto const timeline = sequenceOf(back.root);
        ASSERT_TRUE(timeline);
        // Holds for 0/0 as well: the sequence still has no rate of its own after loading, and the
        // first clip's rate is not stored as if it were one.
        EXPECT_EQ(rateText(timeline->ownFrameRate()), rateText(rate));
        // Without its own rate, the effective rate from getFrameRateEx must be that of the first
        // clip, while ownFrameRate stays at zero.
        if (kept.numerator == 0) {
            ASSERT_TRUE(timeline->getFirstClip());
            EXPECT_EQ(rateText(timeline->getFrameRateEx()),
                      rateText(timeline->getFirstClip()->frame_rate_ex()));
        }
    }

    // A sequence's record start (an imported list's 01:00:00:00) comes back with it; one at 00:00:00:00 is
    // not written, as before.
    for (long const start : {86400L, 0L}) {
        SCOPED_TRACE(start);
        ExampleTree tree;
        tree.timeline->setRecordStart(start);
        QString const file = dir.filePath(QStringLiteral("start%1.plx").arg(start));
        {
            ProjectSaver saver;
            saver.saveZip(file, tree.root);
            ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
        }
        QByteArray index;
        for (ZipEntry const& entry : pellix::test::zipEntries(file))
            if (entry.name.endsWith(QLatin1String("/seq/index.xml")))
                index = entry.bytes;
        // As with the rate, zero is told by leaving the attribute out, and the loader has to give
        // 0 back for it below.
        EXPECT_EQ(index.contains("record_start="), start != 0) << index.constData();
        Loaded const back = loadProject(file, true);
        ASSERT_TRUE(back.root) << back.errors.join("\n").toStdString();
        EXPECT_TRUE(back.warnings.isEmpty()) << back.warnings.join("\n").toStdString();
        auto const timeline = sequenceOf(back.root);
        ASSERT_TRUE(timeline);
        EXPECT_EQ(timeline->recordStart(), start);
    }

    // In order: a zero below and a zero above the line, no line, two of them, a minus sign, a
    // space inside, a plus sign, a number past 32 bits, and no number at all. Some of these would
    // pass a lenient number parser, so the loader has to accept plain digits on both sides and
    // nothing else around them.
    for (char const* bad : {"24/0", "0/1", "24", "24/1/1", "-24/1", "24 /1", "+24/1", "99999999999/1", "x"}) {
        SCOPED_TRACE(bad);
        ExampleTree tree;
        TOVA::framerate_t rate;
        // A valid rate is saved first, so that the index holds an attribute whose text can be
        // replaced below.
        rate.numerator = 24000;
        rate.denominator = 1001;
        tree.timeline->setOwnFrameRate(rate);
        // Named by the length of the text, since the text itself may hold a slash. Lengths repeat:
        // "-24/1", "24 /1" and "+24/1" all give bad5.plx, which is why a file left by an earlier
        // turn is removed before saving.
        QString const file = dir.filePath(QStringLiteral("bad%1.plx").arg(QString::fromLatin1(bad).size()));
        QFile::remove(file);
        {
            ProjectSaver saver;
            saver.saveZip(file, tree.root);
            ASSERT_FALSE(saver.foundError());
        }
        // The exact text 24000/1001 is searched for, so this also checks that the saver wrote the
        // rate unreduced and in this form.
        ASSERT_NO_FATAL_FAILURE(replaceInEntry(file, QFileInfo(file).fileName() + "/seq/index.xml",
                                               "frame_rate=\"24000/1001\"",
                                               QByteArray("frame_rate=\"") + bad + "\""));
        ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
        // The warning quotes the value just as it stands in the file, including the space in "24
        // /1", and it must be the only one.
        EXPECT_EQ(
            loader.getWarningMessages(),
            QStringList{QStringLiteral("The index of the sequence \"Edit 1\" (seq) does not read whole: its "
                                       "\"frame_rate\" reads \"%1\". It runs at the rate of its first clip.")
                            .arg(QLatin1String(bad))});
        EXPECT_TRUE(loader.foundDamage());
        auto const timeline = sequenceOf(loader.getProjectRoot());
        ASSERT_TRUE(timeline);
        // A numerator of zero is the state of a sequence that never had a rate, so no half-read
        // value such as the 24 of "24/0" may remain.
        EXPECT_EQ(timeline->ownFrameRate().numerator, 0u);
    }
}
