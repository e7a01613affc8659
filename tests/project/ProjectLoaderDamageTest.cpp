// A saved project damaged as a disk, a copy or another tool damages one, entry by entry (each checksum made
// anew), opened by the loader and saved again: a track whose kind does not read or is contradicted by its
// clips, ids repeated or crossed between parts. Each part is named and kept; the file saved again holds
// every name once, and a fresh loader reads it whole without a word.
#include "ProjectTestTree.h"

#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ZipEntries.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projecttest;
using pellix::test::ZipEntry;

namespace {

// The example project with its sound track and an empty picture track between the two, saved at `file`.
void saveDamageExample(QString const& file)
{
    ExampleTree tree;
    tree.addLinkedAudio();
    tree.timeline->AppendNewTrack(TIMELINE::TrackVideo, true)->setId("trackE");
    ProjectSaver saver;
    saver.saveZip(file, tree.root);
    ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
}

QString const WholeExample = "clipA sub[clipB] seq{V:slugC,gap1 V: A:slugD,slugE}";

// One text of one entry replaced, as another tool rewrites the archive.
void replaceInEntry(QString const& file, QString const& name, QByteArray const& from, QByteArray const& to)
{
    std::vector<ZipEntry> entries = pellix::test::zipEntries(file);
    int found = 0;
    for (ZipEntry& entry : entries)
        if (entry.name == name) {
            ASSERT_EQ(entry.bytes.count(from), 1) << name.toStdString() << ": " << entry.bytes.constData();
            entry.bytes.replace(from, to);
            ++found;
        }
    ASSERT_EQ(found, 1) << name.toStdString();
    pellix::test::writeZipEntries(file, entries);
}

// The loader's reading of the damaged file, then a save of what it read: the saved file holds every name
// once, and a fresh loader reads `contents` from it without a word.
void expectNamedAndSavedWhole(QString const& damaged, QStringList const& warnings, QString const& contents)
{
    ProjectLoader loader;
    loader.loadZip(damaged);
    ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
    EXPECT_EQ(loader.getWarningMessages(), warnings) << loader.getWarningMessages().join("\n").toStdString();
    EXPECT_TRUE(loader.foundDamage());
    EXPECT_EQ(contentsOf(loader.getProjectRoot()), contents);

    QString const again = damaged + ".again.plx";
    {
        ProjectSaver saver;
        saver.saveZip(again, loader.getProjectRoot());
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    }
    QStringList names;
    for (ZipEntry const& entry : pellix::test::zipEntries(again))
        names << entry.name;
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join("\n").toStdString();
    Loaded const back = loadProject(again, true);
    ASSERT_TRUE(back.root) << back.errors.join("\n").toStdString();
    EXPECT_TRUE(back.warnings.isEmpty()) << back.warnings.join("\n").toStdString();
    EXPECT_EQ(contentsOf(back.root), contents);
}

struct EntryDamage
{
    char const* name;
    char const* entry; // below the root folder
    QByteArray from;
    QByteArray to;
    QStringList warnings;
    QString contents;
};

void runDamageCases(std::initializer_list<EntryDamage> cases)
{
    QTemporaryDir dir;
    for (EntryDamage const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const file = dir.filePath(QStringLiteral("p%1.plx").arg(&c - cases.begin()));
        ASSERT_NO_FATAL_FAILURE(saveDamageExample(file));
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
          "The bin sub was listed by no entry of the bin \"Project\": it was added at the bin's end."},
         "clipA seq{V:slugC,gap1 V: A:slugD,slugE} sub[clipB]"},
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
         "clipA sub[clipB] seq{V: V:slugC,gap1 A:slugD,slugE}"},
    });
}
