/*
 * Writes small tab-separated logs to disk, loads them through the importer and checks the entries,
 * the sequence built around them, the notes on rows left out and the parse errors. The tests go
 * through loadAle, which can also hand back the importer when a test needs the project or the
 * notes, while aleParseError turns a thrown parse error into a message and line. The logs follow
 * one form: the lines Heading, Column and Data open the sections, the column names stand right
 * after Column, and the rows run from Data to the first blank line.
 */
#include "interchange/ALEFileImporter.h"

#include "core/CapturedLog.h"
#include "interchange/FileImporterException.h"
#include "interchange/InterchangeTestSupport.h"

#include <memory>

namespace {

using pellix::test::FileTree;
using pellix::test::TestProgress;

import::EditEntryList loadAle(QByteArray const& text, TestProgress& progress,
                              std::unique_ptr<import::ALEFileImporter>* keep = nullptr){FileTree tree;
auto importer = std::make_unique<import::ALEFileImporter>(QStringList(), progress.progress);
// The file's base name matters: a log names no sequence, so the first test expects the sequence to
// be called "log".
importer->load(tree.write(QStringLiteral("log.ale"), text), QString());
const import::EditEntryList entries = importer->getEditEntryList();
// The importer is moved out only after the entries are fetched. A caller that passes keep owns it
// from here on, and otherwise it is destroyed on return while the returned list keeps its entries.
if (keep)
    *keep = std::move(importer);
return entries;
} // namespace

std::pair<QString, int> aleParseError(QByteArray const& text)
{
    TestProgress progress;
    try {
        loadAle(text, progress);
    } catch (import::FileImporterParseException const& error) {
        return {error.message(), error.line()};
    }
    return {};
}

// A log as other tools write it: heading keys, more columns than are read, empty cells kept by tabs.
const QByteArray otherToolLog = "Heading\n"
                                "FIELD_DELIM\tTABS\n"
                                "VIDEO_FORMAT\t1080\n"
                                "AUDIO_FORMAT\t48khz\n"
                                "FPS\t23.976\n"
                                "\n"
                                "Column\n"
                                "Name\tTracks\tStart\tEnd\tCamera\tClip\tTape\n"
                                "\n"
                                "Data\n"
                                "A001_C002_0102XY_001\tV\t01:00:00:00\t01:00:10:00\t\t\tA001\n"
                                "Interview\tV\t02:00:00:00\t02:00:01:00\tA\tC002\t\n"
                                "B001_C001_0101AA\tV\t\t03:00:01:00\t\t\t\n"
                                "B002_C001_0101AA\tV\t04:00:00:00\t04:00:01:00";

TEST(ALEFileImporterTest, ReadsNameStartAndEndOfEveryRowInFileOrder)
{
    TestProgress progress;
    std::unique_ptr<import::ALEFileImporter> importer;
    const import::EditEntryList entries = loadAle(otherToolLog, progress, &importer);
    // The row with an empty Start is skipped; the last row, without a line feed, is read.
    ASSERT_EQ(entries.size(), 3);
    // Index 2 is the log's fourth row, because the third row produced no entry.
    EXPECT_EQ(entries[2]->name, QStringLiteral("B002_C001_0101AA"));
    EXPECT_EQ(entries[2]->sourceOutTimecode, QStringLiteral("04:00:01:00"));
    // The log's cell is A001_C002_0102XY_001. The entry keeps only the clip name, without the
    // trailing segment number.
    EXPECT_EQ(entries[0]->name, QStringLiteral("A001_C002_0102XY"));
    EXPECT_EQ(entries[0]->sourceInTimecode, QStringLiteral("01:00:00:00"));
    EXPECT_EQ(entries[0]->sourceOutTimecode, QStringLiteral("01:00:10:00"));
    EXPECT_TRUE(entries[0]->useTimecodes);
    // Each entry gets a file object even though no media has been found for it, so later code can
    // fill in the path.
    ASSERT_TRUE(entries[0]->file);
    EXPECT_FALSE(entries[0]->file->linked);
    // Not a camera clip name: the row is still an entry, without a name.
    EXPECT_TRUE(entries[1]->name.isEmpty());
    EXPECT_EQ(entries[1]->sourceInTimecode, QStringLiteral("02:00:00:00"));
    // QList::value gives a null pointer when the list is empty, so a missing sequence is caught by
    // the assertion below instead of by an invalid access.
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(
        importer->getEditEntryProject().root->items.value(0));
    ASSERT_TRUE(sequence);
    // The log names no sequence: it takes the file's name, and its heading's rate.
    EXPECT_EQ(sequence->name, QStringLiteral("log"));
    // The heading's 23.976 is a rounded figure. It becomes the exact ratio 24000/1001, about
    // 23.97602.
    EXPECT_EQ(sequence->rateNumerator, 24000u);
    EXPECT_EQ(sequence->rateDenominator, 1001u);
    // Its rows' Tracks name no sound.
    EXPECT_FALSE(entries[0]->withAudio);
    // The track holds the same entries in the same order as the flat list, without the skipped
    // row.
    EXPECT_EQ(sequence->tracks.value(0)->entries, entries);
}

TEST(ALEFileImporterTest, EveryTabSeparatesSoEmptyCellsKeepTheirColumn)
{
    TestProgress progress;
    std::unique_ptr<import::ALEFileImporter> importer;
    // Our own writer leaves Camera and Clip empty when a clip has no such metadata.
    const import::EditEntryList entries = loadAle("Heading\nColumn\nName\t\tCamera\tClip\tStart\tEnd\nData\n"
                                                  "A001_C002_0102XY\t\t\t\t01:00:00:00\t01:00:01:00\n"
                                                  "A002_C002_0102XY\t\tA\tC\t02:00:00:00\t02:00:01:00\n"
                                                  "A003_C002_0102XY\t01:00:00:00\t01:00:01:00\n"
                                                  "\t\t\t\t01:00:00:00\n"
                                                  "\n"
                                                  "A004_C002_0102XY\t\t\t\t01:00:00:00\t01:00:01:00\n",
                                                  progress, &importer);
    // The third row ends before the Start column, the fourth has only a Start; rows after the blank line
    // are not read. Each is named with its line.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(
        importer->importNotes(),
        (QStringList{"Line 7 (A003_C002_0102XY): its Start and End cells are empty; the row is left out.",
                     "Line 8: its Name and End cells are empty; the row is left out.",
                     "Line 10 (A004_C002_0102XY): the log's rows end at the blank line 9; this row is not "
                     "read."}));
    EXPECT_EQ(entries[0]->sourceInTimecode, QStringLiteral("01:00:00:00"));
    EXPECT_EQ(entries[0]->sourceOutTimecode, QStringLiteral("01:00:01:00"));
    EXPECT_EQ(entries[1]->name, QStringLiteral("A002_C002_0102XY"));
}

TEST(ALEFileImporterTest, ColumnsAreFoundByNameInAnyOrderTheLaterOfTwoNamesRead)
{
    TestProgress progress;
    const import::EditEntryList entries = loadAle(
        "Heading\nColumn\nEnd\tName\tStart\tName\nData\nx\tInterview\t01:00:00:00\tA001_C002_0102XY\n",
        progress);
    ASSERT_EQ(entries.size(), 1);
    // Had the first Name column been read, the cell would be Interview, which is not a clip name,
    // and the entry's name would be empty.
    EXPECT_EQ(entries[0]->name, QStringLiteral("A001_C002_0102XY"));
    // The End cell is copied as it stands. Text that is no time code does not stop the load or
    // drop the row.
    EXPECT_EQ(entries[0]->sourceOutTimecode, QStringLiteral("x"));
}

// Section lines must match exactly, so a trailing blank after Heading or a tab before Column
// counts as a missing section. Their order is free: a log with Data before Column gets past the
// section checks and fails only for lack of headers.
TEST(ALEFileImporterTest, MissingSectionsAndColumnsFailWithTheirTexts)
{
    struct Case
    {
        QByteArray text;
        char const* message;
        // 0 means that the error carries no line, and it also selects the message form without "at
        // line".
        int line;
        char const* logged;
    };
    // A missing section names no line; missing headers name the line after "Column", counted from 1.
    const Case cases[] = {
        {"Column\nName\tStart\tEnd\nData\n", "No Heading section found.", 0, nullptr},
        {"Heading\nData\n", "No Column section found.", 0, nullptr},
        {"Heading\nColumn\nName\tStart\tEnd\n", "No Data section found.", 0, nullptr},
        {"Heading \nColumn\nName\tStart\tEnd\nData\n", "No Heading section found.", 0, nullptr},
        {"Heading\n\tColumn\nData\n", "No Column section found.", 0, nullptr},
        {"Heading\nFPS\t25\nColumn\n\nData\n", "No Column headers found.", 4, "ALE - empty Column section 3"},
        {"Heading\nData\nColumn", "No Column headers found.", 4, "ALE - empty Column section 3"},
        {"Heading\nColumn\nStart\tEnd\nData\n", "No Column headers found.", 3,
         "ALE - no Name column present 2"},
        {"Heading\nColumn\nName\tEnd\nData\n", "No Column headers found.", 3,
         "ALE - no Start column present 2"},
        {"Heading\nColumn\nName\tStart\nData\n", "No Column headers found.", 3,
         "ALE - no End column present 2"},
    };
    for (Case const& c : cases) {
        // A new capture for each case keeps a message logged by an earlier case from satisfying a
        // later one, since two cases expect the same text.
        CapturedLog log;
        const auto error = aleParseError(c.text);
        const QString expected =
            c.line > 0 ? QStringLiteral("File Importer Error: %1 at line %2")
                             .arg(QString::fromLatin1(c.message))
                             .arg(c.line)
                       : QStringLiteral("File Importer Error: %1").arg(QString::fromLatin1(c.message));
        // The log's text is printed on failure because the table's rows have no names.
        EXPECT_EQ(error.first, expected) << c.text.toStdString();
        EXPECT_EQ(error.second, c.line);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        }
    }
    // A Data line followed by a blank line has no rows and no error.
    TestProgress progress;
    EXPECT_TRUE(
        loadAle("Heading\nColumn\nName\tStart\tEnd\nData\n\nA001_C002_0102XY\t1\t2\n", progress).isEmpty());
}

TEST(ALEFileImporterTest, CancelSkipsTheRemainingRows)
{
    TestProgress progress;
    // The first row is read before the cancel answer turns true, and the second is not. Cancelling
    // does not throw: load returns normally and the entry already read is kept.
    progress.cancelFrom = 1;
    const import::EditEntryList entries = loadAle("Heading\nColumn\nName\tStart\tEnd\nData\n"
                                                  "A001_C002_0102XY\t1\t2\nA002_C002_0102XY\t1\t2\n",
                                                  progress);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->name, QStringLiteral("A001_C002_0102XY"));
}

} // namespace
