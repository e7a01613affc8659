/*
 * Feeds edit decision lists to EDLFileImporter and checks the entries, sequence, notes, log lines
 * and exceptions that come out. The tests mostly pass list text to loadEdl, which writes it to a
 * file, loads it and returns the importer together with its entries, so that a test can go on to
 * ask the same importer for its project or notes. Malformed lists go through edlParseError, which
 * turns the parse exception into a value that can be compared. Expectations about record order are
 * checked on the first track of the project's sequence, those about single events mostly on the
 * flat entry list.
 */
#include "interchange/EDLFileImporter.h"

#include "core/CapturedLog.h"
#include "interchange/FileImporterException.h"
#include "interchange/InterchangeTestSupport.h"

#include <sys/stat.h>

#include <memory>

namespace {

using pellix::test::FileTree;
using pellix::test::TestProgress;

// The importer travels with its entries because getEditEntryProject and importNotes are asked of
// it after the load. Holding it by unique_ptr lets the struct be returned from loadEdl without
// copying the importer.
struct LoadedEdl
{
    std::unique_ptr<import::EDLFileImporter> importer;
    import::EditEntryList entries;
};

// Exceptions from load pass through to the caller, which edlParseError relies on. The importer is
// built on the caller's progress object, so declare that object before the LoadedEdl, as the tests
// do; it is then destroyed after the importer.
LoadedEdl loadEdl(QByteArray const& text, TestProgress& progress, QStringList const& searchPaths = {})
{
    // The tree lives only for this call, so the returned importer must be asked only for what it
    // has already read, not made to open the list again.
    FileTree tree;
    const QString path = tree.write(QStringLiteral("list.edl"), text);
    LoadedEdl loaded;
    loaded.importer = std::make_unique<import::EDLFileImporter>(searchPaths, progress.progress);
    loaded.importer->load(path, QString());
    loaded.entries = loaded.importer->getEditEntryList();
    return loaded;
}

// The message and line of the parse error the text raises; empty when it raises none.
std::pair<QString, int> edlParseError(QByteArray const& text)
{
    TestProgress progress;
    try {
        loadEdl(text, progress);
    } catch (import::FileImporterParseException const& error) {
        return {error.message(), error.line()};
    }
    return {};
}

// As another editor writes it: no blank line between events, two blanks after the comment prefix.
const QByteArray otherEditorList =
    "TITLE:   Reel One Cut  \n"
    "FCM: NON-DROP FRAME\n"
    "\n"
    "001  AX       V     C        01:00:00:00 01:00:02:00 00:00:00:00 00:00:02:00\n"
    "* FROM CLIP NAME:  A001_C002_0102XY_001.K7Q\n"
    "003  A002_C004_0203AB_002 B/V K B   02:00:00:00 02:00:01:00 00:00:04:00 00:00:05:00\n"
    "002  BL       V     C        00:00:00:00 00:00:01:00 00:00:02:00 00:00:03:00\n"
    "* FROM CLIP NAME:  SLUG\n"
    "004  AX       AA/V  C        03:00:00;00 03:00:01;00 00:00:05:00 00:00:06:00\n"
    "004  AX       AA/V  D    025 03:00:01;00 03:00:03;00 00:00:06:00 00:00:08:00\n"
    "* SOURCE FILE: A003_C001_0301ZZ_001.K7Q\n"
    "FINAL CUT PRO REEL: B001_C001_0101AA\n";

// Covers a whole list at once: ordering, clip names cut down to the camera clip, a slug, a key, a
// dissolve and a title. The title is stored without the blanks around it, and the closing FINAL
// CUT PRO REEL line does not change the name edit 4 took from its SOURCE FILE comment.
TEST(EDLFileImporterTest, ReadsCutsInEditNumberOrderWithTheirClipNames)
{
    TestProgress progress;
    const LoadedEdl edl = loadEdl(otherEditorList, progress);
    // Five event lines give five entries, the two lines numbered 004 giving one each. The
    // assertion stops the test here on a wrong count, before the loop indexes the list.
    ASSERT_EQ(edl.entries.size(), 5);
    struct Expected
    {
        char const* name;
        char const* in;
        char const* out;
        bool slug;
        bool linked;
    };
    // Rows run by edit number, 1, 2, 3, 4, 4, although the text puts 003 before 002. Edit 2 counts
    // as linked with the clip name SLUG after its BL reel, while a BL reel with no such comment
    // stays unlinked, as ReelBlackIsAnUnlinkedSlug checks.
    const Expected expected[] = {
        {"A001_C002_0102XY", "01:00:00:00", "01:00:02:00", false, false},
        {"", "00:00:00:00", "00:00:01:00", true, true},
        // A key with "B" has one field more; the source range is still the two before the record range.
        {"A002_C004_0203AB", "02:00:00:00", "02:00:01:00", false, false},
        // The dissolve line repeats edit 4: the cut stays stored and takes the comments after it, and the
        // incoming clip follows it with the dissolve line's own source range.
        {"A003_C001_0301ZZ", "03:00:00;00", "03:00:01;00", false, false},
        {"", "03:00:01;00", "03:00:03;00", false, false},
    };
    for (int i = 0; i < 5; ++i) {
        import::EditEntry const& entry = *edl.entries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(entry.sourceInTimecode, QString::fromLatin1(expected[i].in));
        EXPECT_EQ(entry.sourceOutTimecode, QString::fromLatin1(expected[i].out));
        EXPECT_EQ(entry.isSlug, expected[i].slug);
        // An entry has a file object even when no media was found for it; whether media was found
        // is told by linked. The assertion guards the dereference that follows.
        ASSERT_TRUE(entry.file);
        EXPECT_EQ(entry.file->linked, expected[i].linked);
        EXPECT_TRUE(entry.useTimecodes);
        // Times are held as timecode text after a load, so the numeric record position is still at
        // its unset value of -1.
        EXPECT_EQ(entry.recordIn, -1);
    }
    const import::EditEntryProject project = edl.importer->getEditEntryProject();
    // value(0) yields a null pointer for an empty list and the cast passes null on, so a project
    // without items fails at the assertion below instead of reading out of range.
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(project.root->items.value(0));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->name, QStringLiteral("Reel One Cut"));
    // The lists hold pointers, so this asks for the same entry objects in the same order, not for
    // equal copies. The record times start at 0, 2, 4, 5 and 6 seconds in edit-number order, so
    // ordering by record gives the same sequence here.
    EXPECT_EQ(sequence->tracks.value(0)->entries, edl.entries);
    // Comparing the whole list shows that the label is announced exactly once, and also when there
    // are no search paths.
    EXPECT_EQ(progress.labels, QStringList{QStringLiteral("Finding source files...")});
}

TEST(EDLFileImporterTest, LineEndsOfEveryKindNumberLinesAlike)
{
    const QByteArray lines[] = {"TITLE: x", "", "001  AX V C 1 2 3", "", "005  AX V C 1 2 3 4"};
    for (QByteArray const& ending : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        QByteArray text;
        for (QByteArray const& line : lines)
            text += line + ending;
        // The ending is printed in hex, for example 0d0a, because the characters themselves would
        // not show in a failure message.
        EXPECT_EQ(
            edlParseError(text),
            std::make_pair(QStringLiteral("File Importer Error: Incorrect number of entries, expecting a "
                                          "minimum of 8 at line 3"),
                           3))
            << ending.toHex().toStdString();
    }
}

// The whole field has to be a number: "01a" and "1-2" are refused although they begin with digits.
// 2147483647 is the largest signed 32-bit value, so 2147483648 is the first number refused for its
// size.
TEST(EDLFileImporterTest, EditNumbersAreDigitsWithinThirtyTwoBits)
{
    const QString invalid = QStringLiteral("File Importer Error: Invalid edit number at line 4");
    struct Case
    {
        char const* number;
        bool valid;
    };
    const Case cases[] = {
        {"001", true},   {"9999", true},       {"10000", true},
        {"12345", true}, {"2147483647", true}, {"2147483648", false},
        {"01a", false},  {"1-2", false},       {"99999999999999999999", false},
    };
    for (Case const& c : cases) {
        const QByteArray text = "TITLE: t\n\n\n" + QByteArray(c.number) +
                                "  A001_C001_0101AA V C 01:00:00:00 01:00:01:00 00:00:00:00 00:00:01:00\n";
        if (c.valid) {
            TestProgress progress;
            const LoadedEdl edl = loadEdl(text, progress);
            ASSERT_EQ(edl.entries.size(), 1) << c.number;
            EXPECT_EQ(edl.entries[0]->name, QStringLiteral("A001_C001_0101AA"));
        } else {
            // The message alone is compared, since it already carries the line number. If nothing
            // were raised it would be empty and the check would fail.
            EXPECT_EQ(edlParseError(text).first, invalid) << c.number;
        }
    }
    // Event 10000 as our writer numbers it sorts after event 9999.
    TestProgress progress;
    // The larger number comes first in the text, and compared as text "10000" would also sort
    // before "9999". The order expected below therefore needs the numbers to be compared by value.
    const LoadedEdl edl =
        loadEdl("10000  A001_C001_0101AA V C 1 2 3 4\n9999  A002_C001_0101AA V C 1 2 3 4\n", progress);
    ASSERT_EQ(edl.entries.size(), 2);
    EXPECT_EQ(edl.entries[0]->name, QStringLiteral("A002_C001_0101AA"));
}

// An event stays open for comments until something closes it. An empty line closes it, and so does
// an indented line, which opens no event itself even when it looks like one; FCM and title lines
// leave it open.
TEST(EDLFileImporterTest, CommentsApplyOnlyToTheOpenEdit)
{
    struct Case
    {
        char const* what;
        QByteArray text;
        char const* name;
        int count;
    };
    // The name expected is that of the first entry and the count is that of all entries. In the
    // repeated-number case the comment belongs to the second event, so the first keeps the name
    // from its own reel. A plain clip name gives way to a reel that already names a clip, while
    // the 3D form, two names split by "|", overrides it.
    const Case cases[] = {
        {"blank line closes", "001  AX V C 1 2 3 4\n\n* FROM CLIP NAME: A001_C002_0102XY\n", "", 1},
        {"indented line closes",
         "001  AX V C 1 2 3 4\n  002  AX V C 1 2 3 4\n* FROM CLIP NAME: A001_C002_0102XY\n", "", 1},
        {"reel name wins", "001  A001_C002_0102XY V C 1 2 3 4\n* FROM CLIP NAME: B001_C002_0102XY\n",
         "A001_C002_0102XY", 1},
        {"segment and suffix dropped", "001  AX V C 1 2 3 4\n* from clip name: A001_C002_0102XY_001.K7Q\n",
         "A001_C002_0102XY", 1},
        {"title and fcm keep it open",
         "001  AX V C 1 2 3 4\nFCM: DROP\nTitle: t\n* SOURCE FILE: A001_C002_0102XY\n", "A001_C002_0102XY",
         1},
        {"sound-only edit is its channel's entry",
         "001  AX A C 1 2 3 4\n* FROM CLIP NAME: A001_C002_0102XY\n", "A001_C002_0102XY", 1},
        {"a repeated number is an event of its own",
         "001  A002_C002_0102XY V C 5 6 7 8\n001  AX V C 1 2 3 4\n* FROM CLIP NAME: A001_C002_0102XY\n",
         "A002_C002_0102XY", 2},
        {"3D name replaces the reel",
         "001  A001_C002_0102XY V C 1 2 3 4\n* FROM CLIP NAME: "
         "B001_C001_0101AA_001.K7Q|B002_C001_0101AA_001.K7Q|0|.clip3d\n",
         "B001_C001_0101AA", 1},
    };
    for (Case const& c : cases) {
        TestProgress progress;
        const LoadedEdl edl = loadEdl(c.text, progress);
        ASSERT_EQ(edl.entries.size(), c.count) << c.what;
        if (c.count) {
            EXPECT_EQ(edl.entries[0]->name, QString::fromLatin1(c.name)) << c.what;
        }
    }
    TestProgress progress;
    // Index 7 is the 3D case, the last in the table. A case added before it shifts the index, so
    // add new ones at the end or change this number too.
    const LoadedEdl pair = loadEdl(cases[7].text, progress);
    import::EditEntry const& entry = *pair.entries[0];
    EXPECT_TRUE(entry.is3d);
    EXPECT_EQ(entry.rightName, QStringLiteral("B002_C001_0101AA"));
    ASSERT_TRUE(entry.rightFile);
    // No search paths were given, so the second eye's clip is named and has a file object but
    // nothing is linked to it.
    EXPECT_FALSE(entry.rightFile->linked);
}

// The sound channels a picture event brings: those its own channel field names, and those of the sound
// events of its clip, source and record joined to it.
TEST(EDLFileImporterTest, APictureBringsTheSoundChannelsItsEventsName)
{
    // The lines share reel, source times and record times and differ only in number and channel
    // field. That match is what joins the sound events to the picture.
    const char picture[] = "001  A001_C002_0102XY V     C 01:00:00:00 01:00:01:00 00:00:00:00 00:00:01:00\n";
    const char a[] = "002  A001_C002_0102XY A     C 01:00:00:00 01:00:01:00 00:00:00:00 00:00:01:00\n";
    const char a2[] = "003  A001_C002_0102XY A2    C 01:00:00:00 01:00:01:00 00:00:00:00 00:00:01:00\n";
    const char aa[] = "002  A001_C002_0102XY AA    C 01:00:00:00 01:00:01:00 00:00:00:00 00:00:01:00\n";
    const QByteArray combined =
        "001  A001_C002_0102XY %1 C 01:00:00:00 01:00:01:00 00:00:00:00 00:00:01:00\n";
    // The expected value is a bit mask: A sets bit 0 (1), A2 sets bit 1 (2) and AA sets both (3).
    // Contributions are combined, so "B", which brings 1, followed by an A2 event gives 1 | 2 = 3.
    // Each replace works on a fresh copy because it changes the array it is called on.
    const std::pair<QByteArray, std::uint64_t> cases[] = {
        {QByteArray(picture), 0},
        {QByteArray(picture) + a, 1},
        {QByteArray(picture) + a2, 2},
        {QByteArray(picture) + aa, 3},
        {QByteArray(picture) + a + a2, 3},
        {QByteArray(combined).replace("%1", "B"), 1},
        {QByteArray(combined).replace("%1", "A/V"), 1},
        {QByteArray(combined).replace("%1", "A2/V"), 2},
        {QByteArray(combined).replace("%1", "AA/V"), 3},
        {QByteArray(combined).replace("%1", "B") + a2, 3},
    };
    for (auto const& [text, channels] : cases) {
        SCOPED_TRACE(text.toStdString());
        TestProgress progress;
        const LoadedEdl edl = loadEdl(text, progress);
        // A joined sound event leaves no entry of its own; it shows only in the mask of the
        // picture.
        ASSERT_EQ(edl.entries.size(), 1);
        EXPECT_EQ(edl.entries[0]->withAudio, channels != 0);
        EXPECT_EQ(edl.entries[0]->soundChannels, channels);
    }
}

TEST(EDLFileImporterTest, SkippedEditsAreLoggedWithTheirLineNumbers)
{
    // Set up before the load, so that it is in place when the importer writes its messages.
    CapturedLog log;
    TestProgress progress;
    const LoadedEdl edl = loadEdl("TITLE: t\n"
                                  "001  AX A C 1 2 3 4\n"
                                  "\n"
                                  "002  AX V K 030 1 2 3 4\n"
                                  "003  AX V C 1 2 3 4\n"
                                  "* FROM CLIP NAME: Interview\n",
                                  progress);
    EXPECT_TRUE(log.contains("EDL - only cut edits supported 4"));
    EXPECT_TRUE(log.contains("EDL - edit 3 unknown clip name type: Interview."));
    // The sound-only event of line 2 is kept, after the picture.
    EXPECT_FALSE(log.contains("EDL - only video edits supported"));
    // Of three events only the key is dropped. Edit 3 comes first because it has a picture and the
    // sound-only edit 1 follows, so the flat list is not sorted by edit number alone.
    ASSERT_EQ(edl.entries.size(), 2);
    EXPECT_TRUE(edl.entries[0]->name.isEmpty());
    EXPECT_EQ(edl.entries[1]->editNumber, 1);
}

// The reel BL is enough to make a slug without any clip name comment. The list also has two title
// lines, of which the later one names the sequence.
TEST(EDLFileImporterTest, ReelBlackIsAnUnlinkedSlug)
{
    TestProgress progress;
    const LoadedEdl edl = loadEdl("TITLE: first\nTITLE: second\n001  BL V C 1 2 3 4\n", progress);
    ASSERT_EQ(edl.entries.size(), 1);
    EXPECT_TRUE(edl.entries[0]->isSlug);
    EXPECT_FALSE(edl.entries[0]->file->linked);
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(
        edl.importer->getEditEntryProject().root->items[0]);
    EXPECT_EQ(sequence->name, QStringLiteral("second"));
}

TEST(EDLFileImporterTest, ReadingStopsAtAZeroByteAndAtCancel)
{
    // The literal is split after \0 on purpose: written in one piece, the digits of "002" would be
    // taken into the octal escape and the second event would be damaged.
    static const char withZero[] = "001  A001_C001_0101AA V C 1 2 3 4\n\0"
                                   "002  A002_C001_0101AA V C 1 2 3 4\n";
    TestProgress progress;
    // The length is passed explicitly because a QByteArray made from the pointer alone would end
    // at the embedded zero, and the importer would never see it. One is taken off for the
    // terminating zero the compiler adds.
    const LoadedEdl edl = loadEdl(QByteArray(withZero, sizeof(withZero) - 1), progress);
    EXPECT_EQ(edl.entries.size(), 1);
    // Without a title line the sequence has no name.
    auto untitled = boost::dynamic_pointer_cast<import::EditEntrySequence>(
        edl.importer->getEditEntryProject().root->items[0]);
    EXPECT_TRUE(untitled->name.isEmpty());

    TestProgress cancelled;
    // Cancelling is not an error: load returns normally and what was read up to then is kept. The
    // third line, "0x1", has no valid edit number and would raise a parse error if it were still
    // read.
    cancelled.cancelFrom = 1;
    const LoadedEdl partial = loadEdl("001  A001_C001_0101AA V C 1 2 3 4\n002  A002_C001_0101AA V C 1 2 3 4\n"
                                      "0x1\n",
                                      cancelled);
    // The first line is read, the rest passed over (the bad third line among them).
    EXPECT_EQ(partial.entries.size(), 1);

    // A list without events still yields a sequence with one track, so code that takes the first
    // track needs no special case for an empty list.
    TestProgress empty;
    const LoadedEdl none = loadEdl("TITLE: nothing\n", empty);
    EXPECT_TRUE(none.entries.isEmpty());
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(
        none.importer->getEditEntryProject().root->items[0]);
    ASSERT_EQ(sequence->tracks.size(), 1);
    EXPECT_TRUE(sequence->tracks[0]->entries.isEmpty());
}

// A missing file, a directory and a pipe must all end in the same open exception, with the path in
// its message. Opening a pipe for reading normally blocks until something writes to it, so an
// importer that simply opened the path could hang here.
TEST(EDLFileImporterTest, OnlyARegularFileIsOpened)
{
    FileTree tree;
    const QString fifo = tree.path(QStringLiteral("pipe.edl"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (QString const& path :
         {tree.path(QStringLiteral("missing.edl")), tree.folder(QStringLiteral("dir.edl")), fifo}) {
        TestProgress progress;
        import::EDLFileImporter importer({}, progress.progress);
        try {
            importer.load(path, QString());
            // Reached only when load returns without throwing. An exception of another type leaves
            // the test body, and GoogleTest reports that as a failure too.
            ADD_FAILURE() << path.toStdString();
        } catch (import::FileImporterOpenException const& error) {
            EXPECT_EQ(error.message(), QStringLiteral("File Importer Error: failed to open file ") + path);
        }
    }
}

// Lines that add to an event neither open a new one nor close the current one. The count of two
// shows the first, and the names, which come from comments after those lines, show the second.
TEST(EDLFileImporterTest, SupplementaryLinesBelongToTheOpenEvent)
{
    // A speed line, a split, an audio-channel line and a source line between an event and its comments.
    TestProgress progress;
    const LoadedEdl edl =
        loadEdl(pellix::test::interchangeFixture(QStringLiteral("speed-and-split.edl")), progress);
    ASSERT_EQ(edl.entries.size(), 2);
    EXPECT_EQ(edl.entries[0]->name, QStringLiteral("A001_C001_0101AB"));
    EXPECT_EQ(edl.entries[0]->sourceInTimecode, QStringLiteral("10:00:00:00"));
    EXPECT_EQ(edl.entries[1]->name, QStringLiteral("A001_C002_0101AB"));
    EXPECT_EQ(edl.entries[1]->sourceOutTimecode, QStringLiteral("10:00:01:12"));
}

TEST(EDLFileImporterTest, DropFrameIsTheModeLinesOrTheLabelsWord)
{
    TestProgress progress;
    const LoadedEdl edl =
        loadEdl(pellix::test::interchangeFixture(QStringLiteral("drop-frame.edl")), progress);
    ASSERT_EQ(edl.entries.size(), 3);
    // "FCM: DROP FRAME", then "FCM: NON-DROP FRAME" for the events after it, where ";" still marks a label.
    EXPECT_TRUE(edl.entries[0]->dropFrame);
    EXPECT_FALSE(edl.entries[1]->dropFrame);
    EXPECT_TRUE(edl.entries[2]->dropFrame);
    EXPECT_EQ(edl.entries[0]->name, QStringLiteral("A001_C001_0101AB"));
    // The timecode is kept as the list writes it, with its ";" rather than a colon before the
    // frames.
    EXPECT_EQ(edl.entries[0]->sourceInTimecode, QStringLiteral("01:11:00;02"));
}

} // namespace

namespace {

// A source's separator says how it counts, the mode line only defaulting; records count as the mode line
// says.
TEST(EDLFileImporterTest, SourceSeparatorsDecideAndTheModeLineCountsTheRecords)
{
    TestProgress progress;
    const LoadedEdl edl =
        loadEdl("TITLE: MIX\nFCM: DROP FRAME\n\n"
                "001  A001C001 V     C        01:00:59:20 01:01:00:10 01:00:59;00 01:00:59;20\n"
                "002  A001C001 V     C        01:00:55.00 01:00:55.10 01:00:59:20 01:01:00:00\n"
                "FCM: NON-DROP FRAME\n"
                "003  A001C001 V     C        010055 010056 010059 010100\n",
                progress);
    ASSERT_EQ(edl.entries.size(), 3);
    // Event 1 has colons in its source under a DROP FRAME mode line, so its source counts non-drop
    // while its records, written with ";", follow the mode line.
    EXPECT_FALSE(edl.entries[0]->dropFrame);
    EXPECT_TRUE(edl.entries[0]->recordDropFrame);
    // A "." before the frames marks drop frame just as ";" does. The records of this event are
    // written with colons and still count as drop frame, because their separators are not
    // consulted.
    EXPECT_TRUE(edl.entries[1]->dropFrame);
    EXPECT_TRUE(edl.entries[1]->recordDropFrame);
    // Without a separator the mode line says.
    EXPECT_FALSE(edl.entries[2]->dropFrame);
    EXPECT_FALSE(edl.entries[2]->recordDropFrame);
    EXPECT_EQ(edl.entries[0]->editNumber, 1);
}

// Speeds are checked on the flat list and record order on the track, since the two lists may be
// ordered differently.
TEST(EDLFileImporterTest, ASpeedLineGivesItsEventsSpeedAndRecordTimesOrderTheTrack)
{
    TestProgress progress;
    const LoadedEdl edl = loadEdl(pellix::test::interchangeFixture(QStringLiteral("speed-m2.edl")), progress);
    ASSERT_EQ(edl.entries.size(), 2);
    EXPECT_DOUBLE_EQ(edl.entries[0]->speed, 12.0);
    EXPECT_DOUBLE_EQ(edl.entries[1]->speed, 24.0);

    // A speed that does not read is named, and the event keeps its own speed.
    for (char const* line : {"M2   A001C001       nan                 10:00:00:00",
                             "M2   A001C001       fast                10:00:00:00", "M2   A001C001 12.0"}) {
        SCOPED_TRACE(line);
        TestProgress progress;
        LoadedEdl const loaded = loadEdl(
            QByteArray("TITLE: SPEED\nFCM: NON-DROP FRAME\n\n001  A001C001 V     C        10:00:00:00 "
                       "10:00:01:00 01:00:00:00 01:00:01:00\n") +
                line + "\n",
            progress);
        ASSERT_EQ(loaded.entries.size(), 1);
        // An event without a usable speed line has speed 0, which is what remains here. "nan" is
        // refused although number parsers commonly accept it, and the last line is refused
        // although 12.0 is a number, because the timecode after it is absent.
        EXPECT_EQ(loaded.entries[0]->speed, 0.0);
        // The whole list is compared, so there must be exactly one note. It quotes the speed line
        // in full and gives the event number as the list writes it, 001 rather than 1.
        EXPECT_EQ(
            loaded.importer->importNotes(),
            QStringList(QStringLiteral("Event 001: the speed line \"%1\" gives no speed that can be read; "
                                       "it is not applied.")
                            .arg(QLatin1String(line))));
    }

    const LoadedEdl renumbered =
        loadEdl(pellix::test::interchangeFixture(QStringLiteral("record-order.edl")), progress);
    ASSERT_EQ(renumbered.entries.size(), 3);
    EXPECT_EQ(renumbered.entries[0]->editNumber, 1);
    const import::EditEntryProject project = renumbered.importer->getEditEntryProject();
    auto const sequence =
        boost::dynamic_pointer_cast<import::EditEntrySequence>(project.root->items.value(0));
    ASSERT_TRUE(sequence);
    QStringList order;
    // The entries come from the track, which is ordered by record time. The flat list of the same
    // import starts with edit 1.
    for (auto const& entry : sequence->tracks.first()->entries)
        order << entry->name;
    EXPECT_EQ(order, (QStringList{QStringLiteral("A001_C003_0101AB"), QStringLiteral("A001_C001_0101AB"),
                                  QStringLiteral("A001_C002_0101AB")}));
}

// A number used again opens an event of its own; a transition's or a key's second line, a speed line and
// comments stay with the event they follow. Each event is read as "name speed record-in", in record order.
TEST(EDLFileImporterTest, ARepeatedNumberIsAnEventOfItsOwnAndItsLinesStayWithIt)
{
    struct Case
    {
        char const* what;
        QByteArray text;
        QStringList events;
    };
    // In the dissolve case the first 001 line has equal in and out times, so it adds no event to
    // the track. The D line supplies the times and takes its name from TO CLIP NAME, which gives
    // A001_C002_0101AB at 01:00:01:00. The earlier event 002 and the later one of the same number
    // remain two events.
    const Case cases[] = {
        {"two cuts of one number",
         "001  AX V C 10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n* FROM CLIP NAME: A001_C001_0101AB\n"
         "001  AX V C 10:00:00:00 10:00:01:00 01:00:01:00 01:00:02:00\n* FROM CLIP NAME: A001_C002_0101AB\n",
         {"A001_C001_0101AB 0 01:00:00:00", "A001_C002_0101AB 0 01:00:01:00"}},
        {"a dissolve's second line on a number used before",
         "002  AX V C 10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n* FROM CLIP NAME: A001_C001_0101AB\n"
         "001  AX V C 10:00:01:00 10:00:01:00 01:00:01:00 01:00:01:00\n"
         "001  AX V D 012 10:00:00:00 10:00:01:00 01:00:01:00 01:00:02:00\n"
         "* FROM CLIP NAME: A001_C001_0101AB\n* TO CLIP NAME: A001_C002_0101AB\n"
         "002  AX V C 10:00:00:00 10:00:01:00 01:00:02:00 01:00:03:00\n* FROM CLIP NAME: A001_C003_0101AB\n",
         {"A001_C001_0101AB 0 01:00:00:00", "A001_C002_0101AB 0 01:00:01:00",
          "A001_C003_0101AB 0 01:00:02:00"}},
        {"a speed line after a number used before",
         "001  AX V C 10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n* FROM CLIP NAME: A001_C001_0101AB\n"
         "001  AX V C 10:00:00:00 10:00:02:00 01:00:01:00 01:00:02:00\nM2   AX       048.0   10:00:00:00\n"
         "* FROM CLIP NAME: A001_C002_0101AB\n",
         {"A001_C001_0101AB 0 01:00:00:00", "A001_C002_0101AB 48 01:00:01:00"}},
        {"a key pair",
         "001  AX V K B 10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
         "001  AX V K 000 10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
         "* FROM CLIP NAME: A001_C001_0101AB\n",
         {"A001_C001_0101AB 0 01:00:00:00"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestProgress progress;
        const LoadedEdl edl = loadEdl("TITLE: t\nFCM: NON-DROP FRAME\n" + c.text, progress);
        auto const sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(
            edl.importer->getEditEntryProject().root->items.value(0));
        ASSERT_TRUE(sequence);
        QStringList events;
        // Numbers are formatted in their shortest form, so a speed written 048.0 reads "48" and an
        // event without a speed line reads "0".
        for (auto const& entry : sequence->tracks.first()->entries)
            events
                << QStringLiteral("%1 %2 %3").arg(entry->name).arg(entry->speed).arg(entry->recordInTimecode);
        EXPECT_EQ(events, c.events);
    }
}

// Records read in list order, each on the day nearest the one before it: one that goes back past midnight
// lies on the next day and follows the events before it; one that goes back a little is an event placed
// earlier, before midnight too.
TEST(EDLFileImporterTest, ARecordBackPastMidnightIsOnTheNextDay)
{
    TestProgress progress;
    // Event 3 starts at 00:00:00:12, which is nearer to event 2 on day 1 than on day 0. Event 4
    // goes back 12 frames and stays on day 1, before event 3. Event 5, at 23:59:57:00, lies three
    // seconds before event 4 if put on day 0 and almost a day after it on day 1, so it returns to
    // day 0 and sorts first.
    const LoadedEdl edl =
        loadEdl("TITLE: t\nFCM: NON-DROP FRAME\n"
                "001  A001_C001_0101AB V C 10:00:00:00 10:00:01:00 23:59:58:00 23:59:59:00\n"
                "002  A001_C002_0101AB V C 10:00:00:00 10:00:01:00 23:59:59:12 00:00:00:12\n"
                "003  A001_C003_0101AB V C 10:00:00:00 10:00:01:00 00:00:00:12 00:00:01:12\n"
                "004  A001_C004_0101AB V C 10:00:00:00 10:00:01:00 00:00:00:00 00:00:00:12\n"
                "005  A001_C005_0101AB V C 10:00:00:00 10:00:01:00 23:59:57:00 23:59:58:00\n",
                progress);
    auto const sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(
        edl.importer->getEditEntryProject().root->items.value(0));
    ASSERT_TRUE(sequence);
    QStringList days;
    // Each entry becomes its clip part and two times, every time followed by "+" and its day.
    // mid(5, 4) takes "C001" out of "A001_C001_0101AB". An event across midnight has different
    // days at its two ends, as C002 does.
    for (auto const& entry : sequence->tracks.first()->entries)
        days << QStringLiteral("%1 %2+%3 %4+%5")
                    .arg(entry->name.mid(5, 4), entry->recordInTimecode)
                    .arg(entry->recordInDay)
                    .arg(entry->recordOutTimecode)
                    .arg(entry->recordOutDay);
    EXPECT_EQ(days, (QStringList{"C005 23:59:57:00+0 23:59:58:00+0", "C001 23:59:58:00+0 23:59:59:00+0",
                                 "C002 23:59:59:12+0 00:00:00:12+1", "C004 00:00:00:00+1 00:00:00:12+1",
                                 "C003 00:00:00:12+1 00:00:01:12+1"}));
}

} // namespace

// A camera clip is named in either case; a reel or clip name of no camera clip is kept as the list gives it
// and never searched for, so that a truncated reel cannot take another clip's file.
TEST(EDLFileImporterTest, NamesAreReadInEitherCaseAndOtherNamesAreKept)
{
    FileTree media;
    const QString file = media.write(QStringLiteral("card/A001_C001_0101AB_001.K7Q"), "raw");
    // This file is there to be wrongly matched: the list has the cut-off reel A002_C00, which is a
    // prefix of its name. The entry must stay unlinked even though the file lies in the searched
    // folder.
    media.write(QStringLiteral("card/A002_C001_0101AB_001.K7Q"), "raw");
    TestProgress progress;
    const LoadedEdl edl = loadEdl(pellix::test::interchangeFixture(QStringLiteral("names-no-clip.edl")),
                                  progress, {media.folder(QStringLiteral("card"))});
    struct Expected
    {
        char const* name;
        char const* listName;
        bool linked;
    };
    // Exactly one of the two names is filled in. A camera clip goes into name and may be linked;
    // other text goes unchanged into listName, and name stays empty.
    const Expected expected[] = {{"A001_C001_0101AB", "", true},
                                 {"", "TAPE01", false},
                                 {"", "A002_C00", false},
                                 {"", "my clip 01.mov", false}};
    ASSERT_EQ(edl.entries.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        import::EditEntry const& entry = *edl.entries[i];
        EXPECT_EQ(entry.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(entry.listName, QString::fromUtf8(expected[i].listName));
        EXPECT_FALSE(entry.isSlug);
        EXPECT_EQ(entry.file->linked, expected[i].linked);
    }
    EXPECT_EQ(edl.entries[0]->file->getPath(), file);
    // The reel's picture brings both channels.
    EXPECT_TRUE(edl.entries[1]->withAudio);
    // The value 3 has bits 0 and 1 set, one for each of the two channels.
    EXPECT_EQ(edl.entries[1]->soundChannels, 3u);
}

// Our lists say the rate their records count at on a comment line before the events, which the sequence
// takes; a value that is no rate is named and leaves the sequence without one.
TEST(EDLFileImporterTest, TheFrameRateLineGivesTheSequenceItsRate)
{
    struct Case
    {
        char const* line;
        std::uint64_t numerator;
        std::uint64_t denominator;
        char const* said;
    };
    Case const cases[] = {
        {"* FRAME RATE: 25\n", 25, 1, nullptr},
        {"* FRAME RATE: 23.976\n", 24000, 1001, nullptr},
        {"* frame rate: 59.94\n", 60000, 1001, nullptr},
        {"", 0, 0, nullptr},
        {"* FRAME RATE: fast\n", 0, 0, "Line 3: the list's frame rate \"fast\" is no frame rate"},
        {"* FRAME RATE: 0\n", 0, 0, "Line 3: the list's frame rate \"0\" is no frame rate"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        TestProgress progress;
        LoadedEdl const loaded =
            loadEdl(QByteArray("TITLE: RATE\nFCM: NON-DROP FRAME\n") + c.line +
                        "\n001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n",
                    progress);
        import::EditEntryProject const project = loaded.importer->getEditEntryProject();
        auto const sequence =
            boost::dynamic_pointer_cast<import::EditEntrySequence>(project.root->items.value(0));
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->rateNumerator, c.numerator);
        EXPECT_EQ(sequence->rateDenominator, c.denominator);
        // The flag goes with the rate: 0/0 means that the list gave none, and then the records are
        // not said to count at one.
        EXPECT_EQ(sequence->recordsAtRate, c.numerator != 0);
        // A rate that cannot be read costs only the rate; the event after it is still imported.
        EXPECT_EQ(loaded.entries.size(), 1);
        QString const notes = loaded.importer->importNotes().join(QLatin1Char('\n'));
        if (c.said)
            EXPECT_TRUE(notes.contains(QLatin1String(c.said))) << notes.toStdString();
        else
            EXPECT_TRUE(notes.isEmpty()) << notes.toStdString();
    }
}
