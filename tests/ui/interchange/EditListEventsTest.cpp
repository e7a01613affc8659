// Edit lists as other editors write them, through the import command: frame pairs above 30 frames per
// second, the list's record count, sound with its own source, freeze frames, reels with spaces, the closing
// message, and files that hold nothing to import.
#include "InterchangeUiTestSupport.h"

#include "support/ModalScript.h"
#include "timeline/Slug.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace interchangeui;
using pellix::test::ModalScript;

namespace {

QString const eventListClip = QStringLiteral("A001_C001_0101AB");

// The texts of the boxes the import shows, each answered with OK.
QStringList eventListBoxesOf(ImportFixture& f, QString const& path)
{
    ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    script.answer(QStringLiteral("File Importer Parse Error"), QStringLiteral("OK"));
    f.manager->importFrom(path);
    QStringList texts;
    for (auto const& seen : script.seen())
        texts << seen.text;
    return texts;
}

// One list at 59.94 and at 50, written in frame pairs (a "." marks the second frame of a pair) and in
// single frames: each cuts the same frames.
TEST(EditListEventsTest, ListsInFramePairsCutAsTheSameListInSingleFrames)
{
    struct Case
    {
        char const* name;
        unsigned numerator;
        unsigned denominator;
        QByteArray events;
    };
    // Frames 20 to 40 and 5 to 34 of the second 01:00:59, recorded at frames 0 and 21.
    QByteArray const single = "001  A001C001 V     C        01:00:59:20 01:00:59:41 00:00:00:00 00:00:00:21\n"
                              "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                              "002  A001C001 V     C        01:00:59:05 01:00:59:35 00:00:00:21 00:00:00:51\n"
                              "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";
    QByteArray const pairs = "001  A001C001 V     C        01:00:59:10 01:00:59.20 00:00:00:00 00:00:00.10\n"
                             "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                             "002  A001C001 V     C        01:00:59.02 01:00:59.17 00:00:00.10 00:00:00.25\n"
                             "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";
    Case const cases[] = {{"59.94 single frames", 60000, 1001, single},
                          {"59.94 frame pairs", 60000, 1001, pairs},
                          {"50 single frames", 50, 1, single},
                          {"50 frame pairs", 50, 1, pairs}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        unsigned const rounded = (c.numerator / c.denominator + 1) / 2 * 2;
        f.makeClip(1, (3600 + 59) * rounded, c.numerator, 200, c.denominator);
        f.manager->importFrom(
            f.write(QStringLiteral("hfr.edl"), "TITLE: HFR\nFCM: NON-DROP FRAME\n\n" + c.events));
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
                  (std::vector<SlugView>{{0, 21, eventListClip, 20, 40}, {21, 30, eventListClip, 5, 34}}));
    }
}

// "FCM: DROP FRAME" counts the records drop-frame though they are written with ":"; the sources keep the
// camera's non-drop count their ":" says.
TEST(EditListEventsTest, TheModeLineCountsRecordsWrittenWithColons)
{
    ImportFixture f;
    f.makeClip(1, 3600 * 30, 30000, 100, 1001);
    f.manager->importFrom(
        f.write(QStringLiteral("df.edl"),
                "TITLE: DF\nFCM: DROP FRAME\n\n"
                "001  A001C001 V     C        01:00:00:00 01:00:00:20 00:00:59:10 00:01:00:02\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                "002  A001C001 V     C        01:00:01:00 01:00:01:10 00:01:00:02 00:01:00:12\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    // 00:00:59:10 to 00:01:00:02 is twenty frames: no hole before the second event.
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 20, eventListClip, 0, 19}, {20, 10, eventListClip, 30, 39}}));
}

// A sound event at the picture's record with a source of its own keeps that source on its channel's
// track; the picture brings no sound of its own then.
TEST(EditListEventsTest, SoundAtThePicturesRecordKeepsItsOwnSource)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 60, 1, true);
    f.manager->importFrom(
        f.write(QStringLiteral("sound.edl"),
                "TITLE: SPLIT\nFCM: NON-DROP FRAME\n\n"
                "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                "002  A001C001 A     C        10:00:00:12 10:00:01:12 01:00:00:00 01:00:01:00\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    SequencePtr const timeline = f.receiver.sequences[0];
    EXPECT_EQ(slugsOf(*timeline->getTrack(0)), (std::vector<SlugView>{{0, 24, eventListClip, 0, 23}}));
    ASSERT_GE(timeline->getTracks().size(), 2u);
    EXPECT_EQ(slugsOf(*timeline->getTrack(1)),
              (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C001_0101AB_ch1"), 12, 35}}));
}

// A freeze frame holds its source in for its whole record, and the event after it keeps its place; a reel
// name with a space neither drops its event nor moves the others.
TEST(EditListEventsTest, AFreezeFrameHoldsItsRecordAndASpacedReelComesIn)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 60);
    f.makeClip(2, 10 * 3600 * 24, 24, 60);
    QStringList const boxes = eventListBoxesOf(
        f, f.write(QStringLiteral("freeze.edl"),
                   "TITLE: FREEZE\nFCM: NON-DROP FRAME\n\n"
                   "001  A 001    V     C        10:00:00:05 10:00:00:06 01:00:00:00 01:00:00:04\n"
                   "M2   A 001          000.0    10:00:00:05\n"
                   "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                   "002  B002     V     C        10:00:00:00 10:00:00:12 01:00:00:04 01:00:00:16\n"
                   "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n"));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 1, eventListClip, 5, 5},
                                     {1, 1, eventListClip, 5, 5},
                                     {2, 1, eventListClip, 5, 5},
                                     {3, 1, eventListClip, 5, 5},
                                     {4, 12, QStringLiteral("A001_C002_0101AB"), 0, 11}}));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Event 001 (A001_C001_0101AB): a freeze frame")))
        << boxes[0].toStdString();
}

// The closing message names each event the import changed or left out.
TEST(EditListEventsTest, TheClosingMessageNamesEachEventChanged)
{
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, 10 * 3600 * 24, 24, 60);
    QStringList const boxes = eventListBoxesOf(
        f, f.write(QStringLiteral("changed.edl"),
                   "TITLE: CHANGED\nFCM: NON-DROP FRAME\n\n"
                   "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                   "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                   "002  A001C002 V     C        10:00:00:00 10:00:00:12 01:00:00:12 01:00:01:00\n"
                   "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n"
                   "003  A001C003 V     K        10:00:00:00 10:00:00:12 01:00:01:12 01:00:02:00\n"
                   "* FROM CLIP NAME:  A001_C003_0101AB_001.K7Q\n"
                   "004  A001C003 V     C        25:00:00:00 25:00:00:12 01:00:02:00 01:00:02:12\n"
                   "* FROM CLIP NAME:  A001_C003_0101AB_001.K7Q\n"));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)),
              (std::vector<SlugView>{{0, 24, eventListClip, 0, 23},
                                     {24, 12, QStringLiteral("A001_C002_0101AB"), 0, 11}}));
    ASSERT_EQ(boxes.size(), 1);
    for (char const* line :
         {"Event 002 (A001_C002_0101AB): its record in 01:00:00:12 overlaps the event before it; it is "
          "placed "
          "12 frames later",
          "Event 003 (A001C003): a key without its background (\"K B\") line; the event is left out.",
          "Event 004 (A001_C003_0101AB): the source time code 25:00:00:00 is out of range"})
        EXPECT_TRUE(boxes[0].contains(QLatin1String(line))) << line << "\n" << boxes[0].toStdString();
}

// A file that holds nothing to import is refused in words that name it and what it lacks; nothing comes in.
TEST(EditListEventsTest, AFileWithNothingToImportIsRefusedByName)
{
    ImportFixture f;
    QByteArray noise(200 * 1024, '\0');
    QRandomGenerator random(170);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    QByteArray const noRate =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
        "  <sequence id=\"sequence-1\">\n    <name>Rateless</name>\n    <duration>24</duration>\n"
        "    <media><video><track>\n"
        "      <clipitem id=\"clipitem-1\"><name>A001_C001_0101AB_001</name><start>0</start><end>24</end>"
        "<in>0</in><out>24</out></clipitem>\n"
        "    </track></video></media>\n  </sequence>\n</xmeml>\n";
    QByteArray const noProject =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.8\">\n"
        "  <resources><format id=\"r1\" frameDuration=\"1/24s\" width=\"1920\" "
        "height=\"1080\"/></resources>\n"
        "  <library><event name=\"Day 1\"/></library>\n</fcpxml>\n";
    struct Case
    {
        char const* file;
        QByteArray text;
        char const* reason;
    };
    Case const cases[] = {
        {"noise.edl", noise, nullptr},
        {"notes.edl", "TITLE: Notes\nFCM: NON-DROP FRAME\n\nNothing was cut today.\n", "holds no edit event"},
        {"rateless.xml", noRate, "its sequence \"Rateless\" has no frame rate"},
        {"empty.fcpxml", noProject, "it holds no project"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        QStringList const boxes = eventListBoxesOf(f, f.write(QString::fromLatin1(c.file), c.text));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QLatin1String(c.file))) << boxes[0].toStdString();
        if (c.reason) {
            EXPECT_TRUE(boxes[0].contains(QLatin1String(c.reason))) << boxes[0].toStdString();
        }
        EXPECT_EQ(f.receiver.received(), 0);
    }
}

} // namespace
