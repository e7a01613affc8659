/*
 * Lays out folders of small files, runs the relinker over them and checks which path each entry
 * received. The relinker writes its results into the entries it is given, so the tests read paths
 * and flags from their own lists afterwards. Under LastFileWins a later match replaces an earlier
 * one, while RecordedSize settles on the first file of the recorded size and holds others
 * provisionally. Provisional files become linked only when checkFiles runs after relinkFiles. The
 * last test skips the walk and hands files straight to updateFileInEditMap.
 */
#include "interchange/ClipNameRelinker.h"

#include "core/CapturedLog.h"
#include "interchange/InterchangeTestSupport.h"

#include <QRandomGenerator>

#include <sys/stat.h>

namespace {

using pellix::test::FileTree;
using pellix::test::namedEntry;
using pellix::test::nestedFolders;
using pellix::test::TestProgress;
using Match = import::ClipNameRelinker::Match;

// Ordinary folders are searched nine levels down. A media folder such as M001.VQK lifts that limit
// for all below it, but only if the walk reaches it: A004 has a .vdf folder of its own below ten
// levels and is still not found.
TEST(ClipNameRelinkerTest, WalkReachesNineLevelsAndAnyDepthInsideMediaFolders)
{
    FileTree tree;
    const QString nine = nestedFolders(9);
    struct Case
    {
        char const* name;
        QString file;
        bool found;
    };
    // The rows also fix that names and extensions match in either case, and that a .MOV file, a
    // hidden folder and a folder outside base yield nothing. The A009 file lies in elsewhere,
    // which base reaches only through the symbolic link made below.
    const Case cases[] = {
        {"A001_C001_0101AA", tree.make(nine + "/A001_C001_0101AA_001.K7Q"), true},
        {"A002_C001_0101AA", tree.make(nestedFolders(10) + "/A002_C001_0101AA_001.K7Q"), false},
        {"A003_C001_0101AA",
         tree.make(nine + "/M001.VQK/a/b/c/A003_C001_0101AA.VDF/A003_C001_0101AA_001.K7Q"), true},
        {"A004_C001_0101AA", tree.make(nestedFolders(10) + "/A004_C001_0101AA.vdf/A004_C001_0101AA_001.K7Q"),
         false},
        // The name stands only in the clip folder's name: the whole path is searched.
        {"A005_C001_0101AA", tree.make(QStringLiteral("base/A005_C001_0101AA.VDF/clip_001.K7Q")), true},
        {"A006_C001_0101AA", tree.make(QStringLiteral("base/x/a006_c001_0101aa_001.k7q")), true},
        {"A007_C001_0101AA", tree.make(QStringLiteral("base/x/A007_C001_0101AA_001.MOV")), false},
        {"A008_C001_0101AA", tree.make(QStringLiteral("base/.hidden/A008_C001_0101AA_001.K7Q")), false},
        {"A009_C001_0101AA", tree.make(QStringLiteral("elsewhere/A009_C001_0101AA_001.K7Q")), false},
        {"A010_C001_0101AA", tree.path(QStringLiteral("base/A010_C001_0101AA_001.K7Q")), false},
    };
    // Links are not followed, nor is anything but a regular file taken.
    ASSERT_EQ(::symlink(tree.folder(QStringLiteral("elsewhere")).toLocal8Bit().constData(),
                        tree.path(QStringLiteral("base/link")).toLocal8Bit().constData()),
              0);
    // Index 9 is the A010 row, whose path was only composed and not created. A named pipe is put
    // there, so the name and extension match but the file type does not. The index has to follow
    // if rows are inserted before it.
    ASSERT_EQ(::mkfifo(cases[9].file.toLocal8Bit().constData(), 0600), 0);
    import::EditEntryList entries;
    // One entry is made for each row in the same order, so index i below means the same clip in
    // both lists.
    for (Case const& c : cases)
        entries.append(namedEntry(QString::fromLatin1(c.name)));
    TestProgress progress;
    import::ClipNameRelinker(entries, Match::LastFileWins, progress.progress)
        .relinkFiles({tree.path(QStringLiteral("base"))});
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->file->linked, cases[i].found) << cases[i].name;
        EXPECT_EQ(entries[i]->file->getPath(), cases[i].found ? cases[i].file : QString()) << cases[i].name;
    }
    // The label is set once for the whole walk, not once for each folder.
    EXPECT_EQ(progress.labels, QStringList{QStringLiteral("Finding source files...")});

    // A search folder that is itself a magazine is searched to any depth.
    const QString deep =
        tree.make(QStringLiteral("mag.VQK/") + nestedFolders(14) + "/A011_C001_0101AA_001.K7Q");
    import::EditEntryList magazine{namedEntry(QStringLiteral("A011_C001_0101AA"))};
    import::ClipNameRelinker(magazine, Match::LastFileWins, progress.progress)
        .relinkFiles({tree.path(QStringLiteral("mag.VQK"))});
    // Fourteen nested folders is well past the limit of nine, so the file is found only because
    // the starting folder itself counts as a media folder.
    EXPECT_EQ(magazine[0]->file->getPath(), deep);
}

// Four segments met one after another: each folder's files are matched before its subfolders.
QStringList segments(FileTree const& tree)
{
    QStringList files;
    QString folder = QStringLiteral("base/A001_C001_0101AA.VDF");
    // Each segment lies one folder deeper than the one before and has its own size: 001 has 100
    // bytes in the clip folder, 002 has 200 in more, 003 has 300 in more/more and 004 has 400
    // below that. The returned list is therefore in the order the walk meets the files.
    for (int i = 1; i <= 4; ++i) {
        files.append(tree.make(folder + QStringLiteral("/A001_C001_0101AA_00%1.K7Q").arg(i), 100 * i));
        folder += QStringLiteral("/more");
    }
    return files;
}

TEST(ClipNameRelinkerTest, ListsTakeTheLastSegmentMetAndXmemlTheFirstOfTheRecordedSize)
{
    FileTree tree;
    const QStringList files = segments(tree);
    TestProgress progress;
    import::EditEntryList list{namedEntry(QStringLiteral("A001_C001_0101AA"))};
    import::ClipNameRelinker(list, Match::LastFileWins, progress.progress).relinkFiles({tree.path("base")});
    EXPECT_EQ(list[0]->file->getPath(), files[3]);

    // recorded is the size stored in the entry, expected is an index into files, and mismatchMet
    // tells whether a file of another size was met on the way.
    struct Case
    {
        int recorded;
        int expected;
        bool linked;
        bool mismatchMet;
    };
    // Exact size: the first of that size, and the walk stops looking. No size: the first met. Another
    // size: the last met, taken provisionally.
    const Case cases[] = {
        {200, 1, true, true}, {-1, 0, true, false}, {0, 0, true, false}, {999, 3, false, true}};
    // With 200 recorded, the 100-byte file is met first and sets sizeMismatch, then the 200-byte
    // file is linked and the flag stays set. With 999 recorded none of the four fits, so the path
    // ends at the fourth file and linked stays false. Sizes of 0 and -1 both count as no size, so
    // the first file is linked without a mismatch.
    for (Case const& c : cases) {
        import::EditEntryList xml{namedEntry(QStringLiteral("a001_c001_0101aa"))};
        xml[0]->file->setFileSize(c.recorded);
        import::ClipNameRelinker(xml, Match::RecordedSize, progress.progress)
            .relinkFiles({tree.path("base")});
        // The entry's name is in lower case and the files' names in upper case, so this also needs
        // matching that ignores case.
        EXPECT_EQ(xml[0]->file->getPath(), files[c.expected]) << c.recorded;
        EXPECT_EQ(xml[0]->file->linked, c.linked) << c.recorded;
        EXPECT_EQ(xml[0]->file->sizeMismatch, c.mismatchMet) << c.recorded;
    }
}

TEST(ClipNameRelinkerTest, CheckAcceptsProvisionalFilesAndLogsTheMissingOnce)
{
    FileTree tree;
    tree.make(QStringLiteral("base/A001_C001_0101AA_001.K7Q"), 999);
    import::EditEntryList entries{namedEntry(QStringLiteral("A001_C001_0101AA")),
                                  namedEntry(QStringLiteral("Interview"))};
    // One byte more than the file on disk, so the match can only be provisional.
    entries[0]->file->setFileSize(1000);
    TestProgress progress;
    EXPECT_TRUE(import::ClipNameRelinker::needToRelink(entries));
    import::ClipNameRelinker(entries, Match::RecordedSize, progress.progress)
        .relinkFiles({tree.path("base")});
    EXPECT_FALSE(entries[0]->file->linked);
    // The capture starts after the walk, so the count below covers checkFiles alone.
    CapturedLog log;
    import::ClipNameRelinker::checkFiles(entries, progress.progress);
    // The provisional file already has a path, which is enough for checkFiles to link it.
    // Interview has none, so it stays unlinked and is the one entry logged.
    EXPECT_TRUE(entries[0]->file->linked);
    EXPECT_FALSE(entries[1]->file->linked);
    EXPECT_EQ(log.count("XML - could not relink clipitem"), 1);
    EXPECT_TRUE(log.contains("XML - could not relink clipitem Interview."));
    // With Interview gone the one entry left is linked, so no further search is needed. An empty
    // list needs none either.
    entries.removeLast();
    EXPECT_FALSE(import::ClipNameRelinker::needToRelink(entries));
    EXPECT_FALSE(import::ClipNameRelinker::needToRelink({}));
}

TEST(ClipNameRelinkerTest, ListSlugsAndThreeDimensionalPairs)
{
    FileTree tree;
    const QString left = tree.make(QStringLiteral("base/A001_C001_0101AA_001.K7Q"));
    const QString right = tree.make(QStringLiteral("base/sub/B001_C001_0101AA_001.K7Q"));
    auto namedSlug = namedEntry(QStringLiteral("A001_C001_0101AA"));
    namedSlug->isSlug = true;
    namedSlug->file->linked = true; // "SLUG" in the list: nothing to find
    auto blackReel = namedEntry(QStringLiteral("A001_C001_0101AA"));
    // A slug that is not yet linked is still searched for by its reel name, and finding a file
    // turns it into an ordinary clip. The linked slug above is left alone although it has the same
    // name.
    blackReel->isSlug = true;
    auto pair = namedEntry(QStringLiteral("A001_C001_0101AA"));
    pair->is3d = true;
    // The right eye is matched by its own name and gets its own file, independently of the left
    // one.
    pair->rightName = QStringLiteral("B001_C001_0101AA");
    pair->rightFile = boost::make_shared<import::ImporterFileResource>();
    // This entry is given a name but no file object, and the relinker has to pass over it without
    // failing.
    auto noFile = boost::make_shared<import::EditEntry>();
    noFile->name = QStringLiteral("A001_C001_0101AA");
    import::EditEntryList entries{namedSlug, blackReel, pair, noFile, namedEntry(QString())};
    TestProgress progress;
    import::ClipNameRelinker(entries, Match::LastFileWins, progress.progress)
        .relinkFiles({tree.path("base")});
    EXPECT_TRUE(namedSlug->isSlug);
    EXPECT_TRUE(namedSlug->file->getPath().isEmpty());
    EXPECT_FALSE(blackReel->isSlug);
    // One file can serve several entries: the former slug and the pair's left eye both receive it.
    EXPECT_EQ(blackReel->file->getPath(), left);
    EXPECT_EQ(pair->file->getPath(), left);
    EXPECT_EQ(pair->rightFile->getPath(), right);
    EXPECT_TRUE(pair->rightFile->linked);
    // An entry without a name stays unlinked, although an empty text is contained in every path.
    EXPECT_FALSE(entries[4]->file->linked);
}

TEST(ClipNameRelinkerTest, CancelStopsWithinOneListingAndKeepsWhatWasFound)
{
    FileTree tree;
    // Each folder holds one file, and the number is padded to three digits, so folder f7 holds
    // A007 and each file matches exactly one entry.
    for (int i = 0; i < 20; ++i)
        tree.make(QStringLiteral("base/f%1/A%2_C001_0101AA_001.K7Q").arg(i).arg(i, 3, 10, QLatin1Char('0')));
    import::EditEntryList entries;
    for (int i = 0; i < 20; ++i)
        entries.append(namedEntry(QStringLiteral("A%1_C001_0101AA").arg(i, 3, 10, QLatin1Char('0'))));
    TestProgress progress;
    // The search folder's check and its 20 entries, then the first subfolder's check, its file and its
    // match; the answer turns while the second subfolder is listed.
    progress.cancelFrom = 25;
    import::ClipNameRelinker(entries, Match::LastFileWins, progress.progress)
        .relinkFiles({tree.path("base")});
    int linked = 0;
    for (auto const& entry : entries)
        linked += entry->file->linked;
    // The search folder takes 1 + 20 answers and the first subfolder 3, so 24 are used before the
    // second subfolder. The match made by then is kept. The count is checked and not which clip it
    // is.
    EXPECT_EQ(linked, 1);
}

// The name index answers what the plain search of every name in every stem answers.
TEST(ClipNameRelinkerTest, IndexedLookupMatchesThePlainSearch)
{
    // The fixed seed gives the same names and paths on each run, so a failure can be repeated.
    QRandomGenerator random(66);
    auto pick = [&](QString const& alphabet, int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        return text;
    };
    // Seven characters, or five when case is ignored, are few enough for short names to occur in
    // many paths and overlap one another.
    const QString letters = QStringLiteral("AB01ab_");
    // Nothing is created on disk: a QFileInfo can hold a path that does not exist, and
    // LastFileWins does not compare sizes.
    QList<QFileInfo> files;
    for (int i = 0; i < 300; ++i)
        files.append(QFileInfo(QStringLiteral("/m/") + pick(letters, 6) + QLatin1Char('/') +
                               pick(letters, 20) + QStringLiteral("_001.K7Q")));
    import::EditEntryList entries;
    // bounded excludes its upper limit, so names are one to five characters long. Short ones are
    // likely to repeat, which also tries several entries under one name.
    for (int i = 0; i < 200; ++i)
        entries.append(namedEntry(pick(letters, 1 + random.bounded(5))));
    TestProgress progress;
    import::ClipNameRelinker relinker(entries, Match::LastFileWins, progress.progress);
    // The files are fed in the order the plain search below reads them. Both keep the last match,
    // so another order could give a different path.
    for (QFileInfo const& file : files)
        relinker.updateFileInEditMap(file);
    for (auto const& entry : entries) {
        QString expected;
        // The last 8 characters, _001.K7Q, are the same in each path and are cut off, since a name
        // such as 01 would otherwise match every file. The folder part stays in, so a name found
        // only there counts too. Without a match expected stays empty, like the entry's path.
        for (QFileInfo const& file : files)
            if (file.filePath().chopped(8).contains(entry->name, Qt::CaseInsensitive))
                expected = file.filePath();
        EXPECT_EQ(entry->file->getPath(), expected) << entry->name.toStdString();
    }
}

} // namespace
