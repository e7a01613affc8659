/*
 * Runs the relinker over hand-built edit entries and checks the outcome on the entries themselves.
 * Each test lays out real files in a temporary folder tree, records a path in every entry, calls
 * relinkFiles with a list of search folders, then reads back the linked flag and the path. An
 * empty list leaves just the recorded paths to go by, while a given folder is searched down
 * through its subfolders. Entries and expected results are matched by index, so their order
 * matters.
 */
#include "interchange/FcpXmlRelinker.h"

#include "interchange/InterchangeTestSupport.h"

namespace {

using pellix::test::FileTree;
using pellix::test::TestProgress;

// The entry's file resource comes from namedEntry, so it can be dereferenced here without a check.
boost::shared_ptr<import::EditEntry> recordedEntry(QString const& name, QString const& recordedPath)
{
    auto entry = pellix::test::namedEntry(name);
    entry->file->setPath(recordedPath);
    return entry;
}

TEST(FcpXmlRelinkerTest, WithoutSearchFoldersOnlyRecordedFilesThatExistAreLinked)
{
    FileTree tree;
    const QString present = tree.make(QStringLiteral("Media/A001_C002_0102XY_001.mov"));
    const QString missing = QStringLiteral("/Volumes/Media/A001_C002_0102XY_001.mov");
    // A directory that bears a movie's name: existing on disk is not enough, since this entry has
    // to stay unlinked.
    const QString folder = tree.folder(QStringLiteral("Media/A002_C002_0102XY_001.mov"));
    import::EditEntryList entries{recordedEntry(QStringLiteral("A001_C002_0102XY"), present),
                                  recordedEntry(QStringLiteral("A001_C002_0102XY"), missing),
                                  recordedEntry(QStringLiteral("A002_C002_0102XY"), folder)};
    TestProgress progress;
    import::FcpXmlRelinker(entries, progress.progress).relinkFiles({});
    // The recorded path stays absolute.
    EXPECT_TRUE(entries[0]->file->linked);
    EXPECT_EQ(entries[0]->file->getPath(), present);
    EXPECT_FALSE(entries[1]->file->linked);
    // A failed lookup leaves the recorded path as it was instead of clearing it.
    EXPECT_EQ(entries[1]->file->getPath(), missing);
    EXPECT_FALSE(entries[2]->file->linked);
    EXPECT_EQ(progress.labels, QStringList{QStringLiteral("Finding source files...")});
}

TEST(FcpXmlRelinkerTest, FirstPassTrustsTheRecordedFolderSecondTakesAnyFileOfTheName)
{
    FileTree tree;
    const QString recordedHere = tree.make(QStringLiteral("old/Day1/A001_C001_0101AA_001.K7Q"));
    const QString foundBeside = tree.make(QStringLiteral("search/Day1/A001_C001_0101AA_001.K7Q"));
    // The suffix is lower case here but upper case in the recorded path, so the match has to
    // ignore case.
    const QString foundMoved = tree.make(QStringLiteral("search/Day2/A002_C001_0101AA_001.k7q"));
    // Shares both folder name and file name with its entry's recorded path, yet is expected to
    // stay unlinked.
    tree.make(QStringLiteral("search/Day1/A003_C001_0101AA_001.mov"));
    const QString wave = tree.make(QStringLiteral("search/x/Sound_A004.WAV"));
    const QString mp3 = tree.make(QStringLiteral("search/x/Sound_A005.mp3"));
    // Matches the last entry's recorded file name, but that entry has no name and so is not
    // linked.
    tree.make(QStringLiteral("search/x/Unnamed.K7Q"));
    import::EditEntryList entries{
        // The recorded file still exists in a folder of the found one's name: the recorded path is kept.
        recordedEntry(QStringLiteral("A001_C001_0101AA"), recordedHere),
        // Recorded under a folder of the found one's name, gone from there: the found file.
        recordedEntry(QStringLiteral("A001_C001_0101AA"),
                      QStringLiteral("/gone/Day1/A001_C001_0101AA_001.K7Q")),
        // Recorded under another folder: only the second pass finds it.
        recordedEntry(QStringLiteral("A002_C001_0101AA"),
                      QStringLiteral("/gone/Day1/A002_C001_0101AA_001.K7Q")),
        recordedEntry(QStringLiteral("A003_C001_0101AA"),
                      QStringLiteral("/gone/Day1/A003_C001_0101AA_001.mov")),
        recordedEntry(QStringLiteral("Sound_A004"), QStringLiteral("/gone/Sound_A004.WAV")),
        recordedEntry(QStringLiteral("sound_a005"), QString()),
        recordedEntry(QString(), QStringLiteral("/gone/x/Unnamed.K7Q")),
    };
    TestProgress progress;
    import::FcpXmlRelinker(entries, progress.progress).relinkFiles({tree.path(QStringLiteral("search"))});
    // One result per entry, in list order; an empty string means the entry must stay unlinked, as
    // at index 3 (A003) and index 6 (the nameless one).
    const QString expected[] = {recordedHere, foundBeside, foundMoved, QString(), wave, mp3, QString()};
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->file->linked, !expected[i].isEmpty()) << i;
        if (!expected[i].isEmpty()) {
            EXPECT_EQ(entries[i]->file->getPath(), expected[i]) << i;
        }
    }
}

} // namespace
