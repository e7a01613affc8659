// Edit lists as other editors write them, through the import command: frame pairs above 30 frames per
// second, the list's record count, sound with its own source, freeze frames, reels with spaces, the closing
// message, and files that hold nothing to import.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "interchange/EDLFileExporter.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ModalScript.h"
#include "tests/audio/WavFileBuilder.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimelineTestSupport.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

using namespace interchangeui;
using pellix::test::ModalScript;

namespace {

QString const eventListClip = QStringLiteral("A001_C001_0101AB");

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

// A list whose records drop labels is written back so, each record as the list labelled it and its sources
// in the clips' own non-drop labels, and reads back to the same cut; a non-drop list at the same rate stays
// non-drop. The sequence keeps its count through a project's save and reopening.
TEST(EditListEventsTest, OurEdlOfADropFrameListCountsItsRecordsAsTheListDid)
{
    struct Case
    {
        char const* name;
        unsigned numerator;
        unsigned denominator;
        char const* mode;
        QByteArray events;
    };
    // Each crosses a minute whose first labels a drop-frame count skips.
    Case const cases[] = {
        {"29.97 drop frame", 30000, 1001, "FCM: DROP FRAME",
         "001  A001C001 V     C        01:00:00:00 01:00:00:20 00:00:59;10 00:01:00;02\n"
         "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
         "002  A001C001 V     C        01:00:01:00 01:00:01:10 00:01:00;02 00:01:00;12\n"
         "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"},
        {"59.94 drop frame", 60000, 1001, "FCM: DROP FRAME",
         "001  A001C001 V     C        01:00:00:00 01:00:00:20 00:00:59;50 00:01:00;14\n"
         "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
         "002  A001C001 V     C        01:00:00:40 01:00:00:50 00:01:00;14 00:01:00;24\n"
         "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"},
        {"29.97 non-drop", 30000, 1001, "FCM: NON-DROP FRAME",
         "001  A001C001 V     C        01:00:00:00 01:00:00:20 00:00:59:10 00:01:00:00\n"
         "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
         "002  A001C001 V     C        01:00:01:00 01:00:01:10 00:01:00:00 00:01:00:10\n"
         "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"},
    };
    // The record labels of a list's event lines, in order.
    auto const records = [](QByteArray const& text) {
        QStringList labels;
        for (QByteArray const& line : text.split('\n')) {
            QStringList const fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
            if (fields.size() >= 8 && fields[0].size() == 3 && fields[0].at(0).isDigit())
                labels << fields[6] << fields[7];
        }
        return labels;
    };
    // An import answering its closing message, which is kept.
    auto const import = [](ImportFixture& f, QString const& path, QString& message) {
        ModalScript script;
        script.then([&message](QWidget* dialog) {
            QAbstractButton* const ok = pellix::test::findButton(dialog, QStringLiteral("OK"));
            if (!ok)
                return false;
            message = pellix::test::dialogText(dialog);
            ok->click();
            return true;
        });
        f.manager->importFrom(path);
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        unsigned const rounded = (c.numerator / c.denominator + 1) / 2 * 2;
        f.makeClip(1, 3600 * std::int64_t(rounded), c.numerator, 200, c.denominator);
        QByteArray const list = QByteArray("TITLE: DF\n") + c.mode + "\n\n" + c.events;
        QString said;
        import(f, f.write(QStringLiteral("list.edl"), list), said);
        EXPECT_EQ(said.toStdString(), std::string());
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        SequencePtr const timeline = f.receiver.sequences[0];
        std::vector<SlugView> const cut = slugsOf(*timeline->getTrack(0));

        QString const ours = f.tree.path(QStringLiteral("ours.edl"));
        fileexport::EDLFileExporter edl(timeline);
        ASSERT_TRUE(edl.save(ours));
        QByteArray const written = pellix::test::readFileBytes(ours.toStdString());
        EXPECT_TRUE(written.contains(QByteArray("\n") + c.mode + "\n")) << written.toStdString();
        EXPECT_EQ(records(written).join(QLatin1Char(' ')).toStdString(),
                  records(list).join(QLatin1Char(' ')).toStdString())
            << written.toStdString();
        QString saidAgain;
        import(f, ours, saidAgain);
        EXPECT_EQ(saidAgain.toStdString(), std::string());
        ASSERT_EQ(f.receiver.sequences.size(), 2);
        EXPECT_EQ(slugsOf(*f.receiver.sequences[1]->getTrack(0)), cut) << written.toStdString();

        // Saved and reopened, the sequence writes the same list.
        ZarnProject::LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(
            ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project")), 0);
        ZarnProject::LazyClipPtr const entry =
            ZarnProject::ProjectClipAccess::wrap(boost::make_shared<TOVA::SequenceClip>(timeline), 0);
        root->toBinClip()->appendClip(entry);
        entry->setParent(root);
        QString const project = f.tree.path(QStringLiteral("Cut.plx"));
        ZarnProject::ProjectSaver saver;
        saver.saveZip(project, root);
        ASSERT_EQ(saver.getErrorMessages(), QStringList());
        ZarnProject::ProjectLoader loader;
        loader.loadZip(project);
        ASSERT_EQ(loader.getErrorMessages(), QStringList());
        ZarnProject::LazyClipPtr const reopened = loader.getProjectRoot();
        ASSERT_TRUE(reopened && reopened->toBinClip() && !reopened->toBinClip()->getContents().isEmpty());
        auto const sequence = reopened->toBinClip()->getContents().first()->toSequenceClip();
        ASSERT_TRUE(sequence && sequence->getSequence());
        fileexport::EDLFileExporter again(sequence->getSequence());
        QString const againPath = f.tree.path(QStringLiteral("again.edl"));
        ASSERT_TRUE(again.save(againPath));
        EXPECT_EQ(pellix::test::readFileBytes(againPath.toStdString()).toStdString(), written.toStdString());
    }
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

// The channels of one sound event are one clip's sound: one group, with the picture where the event names it
// too ("AA/V"). A channel of an event of its own stays alone, and a picture event at another record (a sound
// that starts before its picture) is not linked to the sound.
TEST(EditListEventsTest, EachEventsSoundComesInAsOneGroup)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 120, 1, true);
    f.manager->importFrom(
        f.write(QStringLiteral("groups.edl"),
                "TITLE: GROUPS\nFCM: NON-DROP FRAME\n\n"
                "001  A001C001 AA/V  C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                "002  A001C001 AA    C        10:00:02:00 10:00:03:00 01:00:01:00 01:00:02:00\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                "003  A001C001 V     C        10:00:02:12 10:00:03:00 01:00:01:12 01:00:02:00\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                "004  A001C001 A2    C        10:00:04:00 10:00:04:12 01:00:02:00 01:00:02:12\n"
                "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(pellix::test::groupsOf(f.receiver.sequences[0]->getTracks()).toStdString(),
              "V:0-24a 36-48b|A:0-24a 24-48c|A:0-24a 24-48c 48-60d");
}

// A freeze frame holds its source in for its whole record, and the event after it keeps its place; a reel
// name with a space neither drops its event nor moves the others.
TEST(EditListEventsTest, AFreezeFrameHoldsItsRecordAndASpacedReelComesIn)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 60);
    f.makeClip(2, 10 * 3600 * 24, 24, 60);
    QStringList const boxes =
        importBoxesOf(f, f.write(QStringLiteral("freeze.edl"),
                                 pellix::test::interchangeFixture(QStringLiteral("freeze-spaced-reel.edl"))));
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
    QStringList const boxes = importBoxesOf(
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

// A log's End is the frame after the last, as the import settings show it before anything is chosen: its
// clips come in at their own length, whatever the case of their names, and nothing is said.
TEST(EditListEventsTest, ALogsEndIsTheFrameAfterItsLast)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 60);
    f.makeClip(2, 10 * 3600 * 24, 24, 60);
    f.settings().destination = 0;
    QStringList const boxes =
        importBoxesOf(f, f.write(QStringLiteral("log.ale"),
                                 pellix::test::interchangeFixture(QStringLiteral("log-end-exclusive.ale"))));
    EXPECT_EQ(boxes, QStringList());
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    std::vector<SlugView> clips;
    for (auto const& lazy : f.receiver.clipLists[0])
        clips.push_back({0, 0, lazy->getClip()->name(), lazy->getClip()->getIn(), lazy->getClip()->getOut()});
    EXPECT_EQ(clips, (std::vector<SlugView>{{0, 0, eventListClip, 0, 59},
                                            {0, 0, QStringLiteral("A001_C002_0101AB"), 12, 35}}));
}

// An event left black (its source outside the clip, its reel away with Replace With Slug) keeps its record
// place and length at the end of a list, on the timeline and in the list written of it; a log's row left
// black takes its room.
TEST(EditListEventsTest, ABlackEventKeepsItsPlaceAndLength)
{
    struct Case
    {
        char const* fixture;
        bool relink;
        std::vector<SlugView> cut;
        QString note;
        // A reason the message must not give instead.
        char const* unsaid = nullptr;
    };
    Case const cases[] = {
        {"black-at-the-end.edl",
         true,
         {{0, 24, eventListClip, 0, 23}, {24, 12, QString(), 0, 11}},
         "Event 002 (A001_C001_0101AB): the source 11:00:00:00 to 11:00:00:12 lies outside the clip; the "
         "event "
         "is left black."},
        {"reel-away-at-the-end.edl",
         false,
         {{0, 24, eventListClip, 0, 23}, {24, 12, QString(), 1241520, 1241531}},
         "Event 002 (B007_C013_0622ZZ): its clip is not found; the event is left black."},
        {"black-first-row.ale",
         true,
         {{0, 12, QString(), 950400, 950411}, {12, 24, eventListClip, 0, 23}},
         "A001_C001_0101AB: the source 11:00:00:00 to 11:00:00:12 lies outside the clip; the event is left "
         "black."},
        // A nested sequence is no clip to look for, relinking or not.
        {"nested-sequence.xml",
         false,
         {{0, 24, eventListClip, 0, 23}, {24, 12, QString(), 12, 23}},
         "Clip item Nest 1  (Nest 1): a nested sequence, which an import does not take; its place stays "
         "black.",
         "not found"},
        {"nested-sequence.xml",
         true,
         {{0, 24, eventListClip, 0, 23}, {24, 12, QString(), 12, 23}},
         "Clip item Nest 1  (Nest 1): a nested sequence, which an import does not take; its place stays "
         "black.",
         "offline"},
        // Nor is a multicam clip, nor a transition, which becomes a cut at its middle.
        {"multicam-and-transition.xml",
         false,
         {{0, 24, eventListClip, 0, 23}, {24, 24, eventListClip, 24, 47}, {48, 12, QString(), 0, 11}},
         "Clip item clipitem-3 (Multicam 1): a multicam clip, which an import does not take; its place stays "
         "black.",
         "not found"},
        {"multicam-and-transition.xml",
         true,
         {{0, 24, eventListClip, 0, 23}, {24, 24, eventListClip, 24, 47}, {48, 12, QString(), 0, 11}},
         "Clip item clipitem-3 (Multicam 1): a multicam clip, which an import does not take; its place stays "
         "black.",
         "offline"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fixture);
        ImportFixture f;
        f.makeClip(1, 10 * 3600 * 24, 24, 60);
        f.settings().relink = c.relink;
        QString const list = f.write(QString::fromLatin1(c.fixture),
                                     pellix::test::interchangeFixture(QString::fromLatin1(c.fixture)));
        QStringList const boxes = importBoxesOf(f, list);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(c.note)) << boxes[0].toStdString();
        if (c.unsaid) {
            EXPECT_FALSE(boxes[0].contains(QLatin1String(c.unsaid))) << boxes[0].toStdString();
        }
        ASSERT_EQ(f.receiver.received(), 1);
        SequencePtr const timeline = importedTimeline(f.receiver);
        ASSERT_TRUE(timeline);
        EXPECT_EQ(slugsOf(*timeline->getTrack(0)), c.cut);
        // The list's length, its last slug's end, at 24 frames a second.
        unsigned long const total = c.cut.empty() ? 0ul : c.cut.back().start + c.cut.back().duration;
        EXPECT_EQ(timeline->getTrack(0)->Total(), total);

        // The list written of it runs as long, and reads back as long.
        fileexport::EDLFileExporter edl(timeline);
        QString const written = f.tree.path(QStringLiteral("ours.edl"));
        ASSERT_TRUE(edl.save(written));
        QString const text = QString::fromUtf8(pellix::test::readFileBytes(written.toStdString()));
        // Its last record out is the record time code of its end, from the record start the list gave it.
        EXPECT_TRUE(
            text.contains(QLatin1Char(' ') + timeline->recordTimeCode(total).toString() + QLatin1Char('\n')))
            << text.toStdString();
        f.receiver.sequences.clear();
        f.receiver.clipLists.clear();
        importBoxesOf(f, written);
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        EXPECT_EQ(f.receiver.sequences[0]->getTrack(0)->Total(), total) << text.toStdString();
    }
}

// One clip name on two cards: each event takes the file whose time codes hold it, and an event that fits
// neither names the files weighed.
TEST(EditListEventsTest, OfOneNameOnTwoCardsEachEventTakesTheFileThatHoldsIt)
{
    ImportFixture f;
    QStringList cards;
    for (int card = 0; card < 2; ++card) {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = 1;
        format.absTimecodeStart = (card + 1) * 3600 * 24;
        QString const folder = f.tree.folder(QStringLiteral("media/card%1").arg(QChar('A' + card)));
        cards << QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), format, 60));
    }
    QStringList const boxes =
        importBoxesOf(f, f.write(QStringLiteral("cards.edl"),
                                 pellix::test::interchangeFixture(QStringLiteral("one-name-two-cards.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    TIMELINE::TrackPtr const track = f.receiver.sequences[0]->getTrack(0);
    EXPECT_EQ(slugsOf(*track), (std::vector<SlugView>{{0, 24, eventListClip, 0, 23},
                                                      {24, 24, eventListClip, 12, 35},
                                                      {48, 24, QString(), 0, 23}}));
    ASSERT_GE(track->getSlugs().size(), 2);
    EXPECT_EQ(track->getSlugs()[0]->getClip()->path(), cards[0]);
    EXPECT_EQ(track->getSlugs()[1]->getClip()->path(), cards[1]);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("Event 001"))) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("Event 002"))) << boxes[0].toStdString();
    EXPECT_TRUE(
        boxes[0].contains(QStringLiteral("Event 003 (A001_C001_0101AB): the source 03:00:00:00 to "
                                         "03:00:01:00 lies in none of the files of its name weighed (")))
        << boxes[0].toStdString();
    for (QString const& card : cards)
        EXPECT_TRUE(boxes[0].contains(card)) << boxes[0].toStdString();

    // A third card holding the first card's time codes: the first event fits two files, and says so.
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.clip = 1;
    format.absTimecodeStart = 3600 * 24;
    pellix::test::makeK7QClip(f.tree.folder(QStringLiteral("media/cardC")).toStdString(), format, 60);
    QStringList const again = importBoxesOf(f, f.tree.path(QStringLiteral("cards.edl")));
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again[0].contains(QStringLiteral("Event 001 (A001_C001_0101AB): the source 01:00:00:00 to "
                                                 "01:00:01:00 lies in more than one of the files of its name "
                                                 "weighed (")))
        << again[0].toStdString();
    EXPECT_FALSE(again[0].contains(QStringLiteral("Event 002"))) << again[0].toStdString();
}

// An xmeml of one picture track at the rate, holding the items.
QByteArray xmeml(int timebase, bool ntsc, QByteArray const& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
           "<sequence id=\"sequence-1\"><name>Cut</name><rate><timebase>" +
           QByteArray::number(timebase) + "</timebase><ntsc>" + (ntsc ? "TRUE" : "FALSE") +
           "</ntsc></rate>\n<media><video><track>\n" + items +
           "</track></video><audio/></media></sequence>\n</xmeml>\n";
}

// A clip item of camera clip `clip` (1 to 3), as editors write one: its file named by the clip's file name.
QByteArray clipItem(int id, int clip, int start, int end, int in, int out, QByteArray const& more = {})
{
    return QStringLiteral("<clipitem id=\"clipitem-%1\"><name>A001_C00%2_0101AB_001</name><start>%3</start>"
                          "<end>%4</end><in>%5</in><out>%6</out>")
               .arg(id)
               .arg(clip)
               .arg(start)
               .arg(end)
               .arg(in)
               .arg(out)
               .toUtf8() +
           more +
           QStringLiteral("<file id=\"file-%1\"><name>A001_C00%1_0101AB_001.K7Q</name></file></clipitem>\n")
               .arg(clip)
               .toUtf8();
}

QByteArray dissolve(int start, int end, char const* alignment)
{
    return QByteArray("<transitionitem><start>") + QByteArray::number(start) + "</start><end>" +
           QByteArray::number(end) + "</end><alignment>" + alignment +
           "</alignment><effect><name>Cross Dissolve</name><effectid>Cross Dissolve</effectid>"
           "</effect></transitionitem>\n";
}

QByteArray const edlHeader = "TITLE: LIST\nFCM: NON-DROP FRAME\n\n";

// A second of each of three clips recorded around midnight, in drop-frame labels or not: the first ends a
// second before midnight, the second runs across it from the frame `at` of its last second (past 29 above 30
// frames a second, so that the labels count single frames), the third follows.
QByteArray midnightEdl(bool dropFrame, int at)
{
    auto const label = [dropFrame](char const* time, int frame) {
        return QByteArray(time) + (dropFrame ? ';' : ':') + QByteArray::number(frame).rightJustified(2, '0');
    };
    auto const event = [&](int number, int clip, QByteArray const& in, QByteArray const& out) {
        return QStringLiteral("%1  A001C00%2 V     C        ")
                   .arg(number, 3, 10, QLatin1Char('0'))
                   .arg(clip)
                   .toUtf8() +
               label("10:00:00", 0) + ' ' + label("10:00:01", 0) + ' ' + in + ' ' + out +
               "\n* FROM CLIP NAME:  A001_C00" + QByteArray::number(clip) + "_0101AB_001.K7Q\n";
    };
    return QByteArray("TITLE: MIDNIGHT\nFCM: ") + (dropFrame ? "DROP FRAME" : "NON-DROP FRAME") + "\n\n" +
           event(1, 1, label("23:59:58", 0), label("23:59:59", 0)) +
           event(2, 2, label("23:59:59", at), label("00:00:00", at)) +
           event(3, 3, label("00:00:00", at), label("00:00:01", at));
}

// Lists as editors write them, over clips made at their rate (three clips of 200 frames from 10:00:00:00):
// each comes in as these cuts, and the closing message holds these lines in this order and none of the
// lines it must not say (a list without lines to say shows none).
TEST(EditListEventsTest, ListsComeInAsTheirCutsAndTheMessageSaysWhatChanged)
{
    QString const a = QStringLiteral("A001_C001_0101AB");
    QString const b = QStringLiteral("A001_C002_0101AB");
    QString const c = QStringLiteral("A001_C003_0101AB");
    struct Case
    {
        char const* file;
        unsigned fps;
        unsigned denominator;
        QByteArray text;
        std::vector<SlugView> cuts;
        std::vector<char const*> said;
        std::vector<char const*> unsaid;
    };
    Case const cases[] = {
        // No "." and no frame above 29: read in frame pairs, and said so.
        {"ambiguous-50.edl",
         50,
         1,
         edlHeader + "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                     "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                     "002  A001C002 V     C        10:00:00:10 10:00:00:20 01:00:01:00 01:00:01:10\n"
                     "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n",
         {{0, 50, a, 0, 49}, {50, 20, b, 20, 39}},
         {"The list is counted in frame pairs: no label has a \".\" and no frame number is above 29; a list "
          "counted in single frames comes in at twice its length."},
         {}},
        // A key pair: the background comes in, and the key is named.
        {"key.edl",
         24,
         1,
         edlHeader + "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                     "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                     "002  A001C001 V     K    B   10:00:01:00 10:00:02:00 01:00:01:00 01:00:02:00\n"
                     "002  A001C002 V     K    000 10:00:00:00 10:00:01:00 01:00:01:00 01:00:02:00\n"
                     "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n",
         {{0, 24, a, 0, 23}, {24, 24, a, 24, 47}},
         {"Event 002 (A001C002): a key; it is left out and only its background comes in."},
         {}},
        // An event left black is not also placed later; the notes come in event order, the rate as
        // editors write it.
        {"notes-5994.edl",
         60000,
         1001,
         edlHeader + "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                     "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                     "002  A001C002 V     C        11:00:00:00 11:00:00:12 01:00:00:12 01:00:01:00\n"
                     "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n"
                     "003  A001C003 V     C        25:00:00:00 25:00:00:12 01:00:01:00 01:00:01:12\n"
                     "* FROM CLIP NAME:  A001_C003_0101AB_001.K7Q\n"
                     "004  A001C003 V     K        10:00:00:00 10:00:00:12 01:00:01:00 01:00:01:12\n",
         {{0, 60, a, 0, 59}},
         {"Event 002 (A001_C002_0101AB): the source 11:00:00:00 to 11:00:00:12 lies outside the clip; the "
          "event is left black.",
          "Event 003 (A001_C003_0101AB): the source time code 25:00:00:00 is out of range at 59.94 frames "
          "per "
          "second",
          "Event 004 (A001C003): a key without its background"},
         {"placed", "59.94006", "59.9401"}},
        // A dissolve on a number of its own after a cut: its clip is the one its reel or its comment names,
        // a "TO" before a "FROM" (which then names the outgoing clip).
        {"lone-dissolve.edl",
         24,
         1,
         pellix::test::interchangeFixture(QStringLiteral("lone-dissolve.edl")),
         {{0, 48, a, 0, 47},
          {48, 48, b, 24, 71},
          {96, 60, c, 60, 119},
          {156, 24, a, 0, 23},
          {180, 12, b, 0, 11}},
         {"Event 003 (A001C003): the dissolve of 24 frames became a cut at its start, 01:00:04:00.",
          "Event 004 (A001C001): the dissolve of 12 frames became a cut at its start, 01:00:06:12.",
          "Event 005 (A001_C002_0101AB): the wipe W001 of 10 frames became a cut"},
         {"placed"}},
        // At 59.94 the first events count drop-frame and a mode line half way counts the rest non-drop:
        // each record is read in its own count, and the events follow one another without a gap.
        {"fcm-change-5994.edl",
         60000,
         1001,
         pellix::test::interchangeFixture(QStringLiteral("fcm-change-5994.edl")),
         {{0, 60, a, 30, 89}, {60, 60, b, 30, 89}, {120, 60, c, 30, 89}, {180, 30, a, 60, 89}},
         {},
         {"overlaps", "placed"}},
        // A speed line speeds the reel it names: the outgoing clip's freeze before a dissolve leaves the
        // incoming clip moving, and an outgoing clip's speed after the incoming clip's freeze leaves it held.
        {"freeze-in-dissolves.edl",
         24,
         1,
         pellix::test::interchangeFixture(QStringLiteral("freeze-in-dissolves.edl")),
         {{0, 24, a, 0, 23},
          {24, 24, b, 0, 23},
          {48, 12, b, 24, 35},
          {60, 1, a, 10, 10},
          {61, 1, a, 10, 10},
          {62, 1, a, 10, 10},
          {63, 1, a, 10, 10}},
         {"Event 002 (A001C001): the speed line for the outgoing clip is not applied; its transition "
          "became a cut at its start, where no frame of it plays.",
          "Event 003 (A001_C001_0101AB): a freeze frame; its source in 10:00:00:10 is held for its 4 record "
          "frames"},
         {"Event 002 (A001_C002_0101AB): a freeze frame", "speed of 24.0", "none of the event's"}},
        // A dissolve from a clip to itself: each speed line goes to the side whose source in it names, in
        // either order; the outgoing side's freeze shows no frame and is named as not applied.
        {"dissolve-into-itself.edl",
         24,
         1,
         pellix::test::interchangeFixture(QStringLiteral("dissolve-into-itself.edl")),
         {{0, 48, a, 0, 47}, {48, 24, a, 72, 95}},
         {"Event 002 (A001C001): the speed line for the outgoing clip is not applied; its transition "
          "became a cut at its start, where no frame of it plays."},
         {"a freeze frame", "speed of"}},
        {"dissolve-into-itself-speeds-swapped.edl",
         24,
         1,
         pellix::test::interchangeFixture(QStringLiteral("dissolve-into-itself-speeds-swapped.edl")),
         {{0, 48, a, 0, 47}, {48, 24, a, 72, 95}},
         {"Event 002 (A001C001): the speed line for the outgoing clip is not applied; its transition "
          "became a cut at its start, where no frame of it plays."},
         {"a freeze frame", "speed of"}},
        // A naming comment longer than any path is not read, and said: event 001 has no other name and
        // stands offline under its reel, event 002 is found by its reel.
        {"long-name.edl",
         24,
         1,
         edlHeader +
             "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
             "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q" +
             QByteArray(10 * 1024 * 1024, 'A') +
             "\n"
             "002  A001_C002_0101AB V     C        10:00:00:00 10:00:01:00 01:00:01:00 01:00:02:00\n"
             "* SOURCE FILE: " +
             QByteArray(65 * 1024 - 15, 'x') + "\n",
         {{0, 24, QStringLiteral("A001C001"), 0, 23}, {24, 24, b, 0, 23}},
         {"line 5: a clip name of 10 MB is not read; event 001 came in without its clip.",
          "line 7: a clip name of 65 KB is not read; event 002 is found by its other name A001_C002_0101AB.",
          "Event 001: A001C001 names no camera clip; it is offline."},
         {}},
        // Of an audition only its chosen pick, the first, comes in; the others are named.
        {"audition-1.7.fcpxml",
         24,
         1,
         pellix::test::interchangeFixture(QStringLiteral("audition-1.7.fcpxml")),
         {{0, 48, a, 0, 47}, {48, 24, b, 24, 47}, {72, 12, a, 48, 59}},
         {"Asset clip \"Take 1\" is an audition's pick not chosen; it is not imported.",
          "Asset clip \"Take 3\" is an audition's pick not chosen; it is not imported."},
         {"Take 2"}},
        // A centred dissolve becomes a cut at its middle: the outgoing clip ends there, the incoming one
        // starts there with its source moved on as far.
        {"centred.xml",
         24,
         1,
         xmeml(24, false,
               clipItem(1, 1, 0, -1, 60, 190) + dissolve(110, 130, "center") +
                   clipItem(2, 2, -1, 191, 60, 141)),
         {{0, 120, a, 60, 179}, {120, 71, b, 70, 140}},
         {"Frames 110 to 130: the transition \"Cross Dissolve\" became a cut at frame 120, to "
          "A001_C002_0101AB."},
         {}},
        {"start-aligned.xml",
         24,
         1,
         xmeml(24, false,
               clipItem(1, 1, 0, -1, 60, 190) + dissolve(110, 130, "start") +
                   clipItem(2, 2, -1, 191, 60, 141)),
         {{0, 110, a, 60, 169}, {110, 81, b, 60, 140}},
         {"became a cut at frame 110"},
         {}},
        // A time remap is named, and the clip fills its record: no black after it, the next cut in place.
        {"remap.xml",
         24,
         1,
         xmeml(24, false,
               clipItem(1, 1, 0, 48, 10, 34,
                        "<filter><effect><name>Time Remap</name><effectid>timeremap</effectid>"
                        "<parameter><parameterid>speed</parameterid><value>50</value></parameter>"
                        "</effect></filter>") +
                   clipItem(2, 2, 48, 72, 0, 24)),
         {{0, 48, a, 10, 57}, {48, 24, b, 0, 23}},
         {"Clip item clipitem-1 (A001_C001_0101AB): a time remap to 50 % was not applied; it plays at the "
          "clip's own speed for its record length."},
         {}},
        // A log's rows that miss a cell, and those after a blank line, are each named with their line.
        {"log-rows-left-out.ale",
         24,
         1,
         pellix::test::interchangeFixture(QStringLiteral("log-rows-left-out.ale")),
         {{0, 24, a, 0, 23}},
         {"Line 12 (A001_C002_0101AB_001): its End cell is empty; the row is left out.",
          "Line 13 (A001_C003_0101AB_001): its Start cell is empty; the row is left out.",
          "Line 15 (A001_C002_0101AB_001): the log's rows end at the blank line 14; this row is not read.",
          "Line 16 (A001_C003_0101AB_001): the log's rows end at the blank line 14; this row is not read."},
         {}},
        // A disabled item is not seen in its sequence: it is left out, and named.
        {"disabled.xml",
         48,
         1,
         xmeml(48, false,
               clipItem(1, 1, 0, 48, 0, 48) + clipItem(2, 2, 48, 96, 0, 48, "<enabled>FALSE</enabled>") +
                   clipItem(3, 3, 96, 144, 0, 48)),
         {{0, 48, a, 0, 47}, {96, 48, c, 0, 47}},
         {"Clip item clipitem-2 (A001_C002_0101AB): disabled in the file; it is left out and its place stays "
          "empty."},
         {}},
    };
    // One case's failed assertion ends that case only.
    auto const check = [&](Case const& k) {
        ImportFixture f;
        unsigned const rounded = (k.fps + k.denominator / 2) / k.denominator;
        for (unsigned clip = 1; clip <= 3; ++clip)
            f.makeClip(clip, 10 * 3600 * std::int64_t(rounded), k.fps, 200, k.denominator);
        f.settings().fps = 0;
        QStringList const boxes = importBoxesOf(f, f.write(QString::fromLatin1(k.file), k.text));
        ASSERT_EQ(f.receiver.received(), 1);
        SequencePtr const timeline = importedTimeline(f.receiver);
        ASSERT_TRUE(timeline);
        std::vector<SlugView> cuts;
        for (SlugView const& slug : slugsOf(*timeline->getTrack(0)))
            if (!slug.clip.isEmpty())
                cuts.push_back(slug);
        EXPECT_EQ(cuts, k.cuts);
        // A list the import changes nothing of ends without a message.
        ASSERT_EQ(boxes.size(), k.said.empty() ? 0 : 1);
        QString const box = boxes.value(0);
        int at = 0;
        for (char const* line : k.said) {
            int const found = box.indexOf(QLatin1String(line), at);
            EXPECT_GE(found, 0) << line << "\n" << box.toStdString();
            at = found < 0 ? at : found;
        }
        for (char const* line : k.unsaid)
            EXPECT_FALSE(box.contains(QLatin1String(line))) << line << "\n" << box.toStdString();
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.file);
        check(k);
    }
    // Records that pass midnight follow the ones before it, a second each, at every rate, drop-frame
    // or not.
    struct Rate
    {
        unsigned numerator;
        unsigned denominator;
        bool dropFrame;
    };
    for (Rate const& rate :
         {Rate{24000, 1001, false}, Rate{24, 1, false}, Rate{25, 1, false}, Rate{30000, 1001, true},
          Rate{30, 1, false}, Rate{50, 1, false}, Rate{60000, 1001, true}, Rate{60, 1, false}}) {
        long const r = long((rate.numerator + rate.denominator / 2) / rate.denominator);
        long const at = r > 30 ? r * 4 / 5 : r / 2;
        Case const k{"midnight.edl",
                     rate.numerator,
                     rate.denominator,
                     midnightEdl(rate.dropFrame, int(at)),
                     {{0, r, a, 0, r - 1}, {r + at, r, b, 0, r - 1}, {2 * r + at, r, c, 0, r - 1}},
                     {},
                     {}};
        SCOPED_TRACE(
            QStringLiteral("midnight at %1/%2").arg(rate.numerator).arg(rate.denominator).toStdString());
        check(k);
    }
}

// A list of 10,000 events numbered in three digits, the numbers going round after 999: every event comes in
// at its record, and nothing is said.
TEST(EditListEventsTest, ATenThousandEventListNumberedInThreeDigitsKeepsEveryEvent)
{
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 60);
    int const events = 10000;
    QByteArray text = edlHeader;
    auto const label = [](int frame) {
        TimeCode code;
        code.setFromFrameNum(24.0f, frame);
        return code.toString().toUtf8();
    };
    for (int i = 0; i < events; ++i)
        text += QByteArray::number((i + 1) % 1000).rightJustified(3, '0') + "  A001C001 V     C        " +
                label(10 * 3600 * 24 + i % 60) + ' ' + label(10 * 3600 * 24 + i % 60 + 1) + ' ' +
                label(3600 * 24 + i) + ' ' + label(3600 * 24 + i + 1) +
                "\n* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";
    QStringList const boxes = importBoxesOf(f, f.write(QStringLiteral("long.edl"), text));
    EXPECT_EQ(boxes, QStringList());
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    std::vector<SlugView> const cut = slugsOf(*f.receiver.sequences[0]->getTrack(0));
    ASSERT_EQ(cut.size(), size_t(events));
    std::vector<SlugView> misplaced;
    for (int i = 0; i < events; ++i)
        if (cut[size_t(i)] != SlugView{i, 1, eventListClip, i % 60, i % 60})
            misplaced.push_back(cut[size_t(i)]);
    EXPECT_EQ(misplaced, std::vector<SlugView>());
}

// In a list of clips of several rates each event counts its source at its own clip's rate and its record at
// the timeline's, the first clip's, which it fills: a 25 frames a second event is as exact after a 23.976 one
// as first.
TEST(EditListEventsTest, EachEventCountsItsSourceAtItsOwnClipsRate)
{
    QString const a = eventListClip;
    QString const b = QStringLiteral("A001_C002_0101AB");
    QString const c = QStringLiteral("A001_C003_0101AB");
    QString const d = QStringLiteral("A001_C004_0101AB");
    QString const e = QStringLiteral("A001_C005_0101AB");
    auto const event = [](int number, int clip, char const* source, char const* record) {
        return QStringLiteral(
                   "%1  A001C00%2 V     C        %3 %4\n* FROM CLIP NAME:  A001_C00%2_0101AB_001.K7Q\n")
            .arg(number, 3, 10, QLatin1Char('0'))
            .arg(clip)
            .arg(QLatin1String(source), QLatin1String(record))
            .toUtf8();
    };
    struct Case
    {
        char const* name;
        QByteArray list;
        std::vector<SlugView> cut;
    };
    Case const cases[] = {
        {"23.976 first",
         edlHeader + event(1, 1, "10:00:00:00 10:00:01:00", "01:00:00:00 01:00:01:00") +
             event(2, 2, "10:00:00:05 10:00:01:04", "01:00:01:00 01:00:02:00") +
             event(3, 3, "10:00:00:00 10:00:00:24", "01:00:02:00 01:00:03:00"),
         {{0, 24, a, 0, 23}, {24, 24, b, 5, 28}, {48, 24, c, 0, 23}}},
        {"25 first",
         edlHeader + event(1, 2, "10:00:00:05 10:00:01:04", "01:00:00:00 01:00:00:24") +
             event(2, 3, "10:00:00:00 10:00:00:24", "01:00:00:24 01:00:01:23") +
             event(3, 1, "10:00:00:00 10:00:01:00", "01:00:01:23 01:00:02:22"),
         {{0, 24, b, 5, 28}, {24, 24, c, 0, 23}, {48, 24, a, 0, 23}}},
        // A clip of another rate plays a frame a timeline frame: each event fills its second of record
        // from its source in, whether its source's second holds fewer frames (23.976) or more (29.97, 30),
        // and no black frame is left after it.
        {"25 first, a second of each",
         edlHeader + event(1, 2, "10:00:00:00 10:00:01:00", "01:00:00:00 01:00:01:00") +
             event(2, 1, "10:00:00:00 10:00:01:00", "01:00:01:00 01:00:02:00") +
             event(3, 4, "10:00:00:00 10:00:01:00", "01:00:02:00 01:00:03:00") +
             event(4, 5, "10:00:00:10 10:00:01:10", "01:00:03:00 01:00:04:00"),
         {{0, 25, b, 0, 24}, {25, 25, a, 0, 24}, {50, 25, d, 0, 24}, {75, 25, e, 10, 34}}},
        // The same list written with its source outs on the last frame: the 25 fps event tells so for the
        // list, and the 23.976 event fills its record all the same.
        {"25 first, inclusive",
         edlHeader + event(1, 2, "10:00:00:00 10:00:00:24", "01:00:00:00 01:00:01:00") +
             event(2, 1, "10:00:00:00 10:00:00:23", "01:00:01:00 01:00:02:00"),
         {{0, 25, b, 0, 24}, {25, 25, a, 0, 24}}},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        ImportFixture f;
        f.makeClip(1, 10 * 3600 * 24, 24000, 60, 1001);
        f.makeClip(2, 10 * 3600 * 25, 25, 60);
        // Exactly as long as the event of it.
        f.makeClip(3, 10 * 3600 * 25, 25, 24);
        f.makeClip(4, 10 * 3600 * 30, 30000, 60, 1001);
        f.makeClip(5, 10 * 3600 * 30, 30, 60);
        f.settings().fps = 0;
        QStringList const boxes = importBoxesOf(f, f.write(QStringLiteral("mixed.edl"), k.list));
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)), k.cut);
        EXPECT_EQ(boxes, QStringList());
    }
}

// On a timeline at the 25 fps of its first clip, a 24 fps clip's picture plays a frame a timeline frame and
// its sound cannot follow it: whether the event brings its picture's sound or a sound event of its own names
// the clip, that sound is left out, and named in the words a drop of the clip uses. The 25 fps clip's sound
// stays.
TEST(EditListEventsTest, TheSoundOfAClipOfAnotherRateIsLeftOutAndNamed)
{
    auto const event = [](int number, int clip, char const* channel, char const* source, char const* record) {
        return QStringLiteral(
                   "%1  A001C00%2 %3 C        %4 %5\n* FROM CLIP NAME:  A001_C00%2_0101AB_001.K7Q\n")
            .arg(number, 3, 10, QLatin1Char('0'))
            .arg(clip)
            .arg(QString::fromLatin1(channel).leftJustified(5), QLatin1String(source), QLatin1String(record))
            .toUtf8();
    };
    char const* const first = "10:00:00:00 10:00:01:00";
    char const* const second = "10:00:10:00 10:00:11:00";
    char const* const firstRecord = "01:00:00:00 01:00:01:00";
    char const* const secondRecord = "01:00:01:00 01:00:02:00";
    struct Case
    {
        char const* road;
        QByteArray list;
    };
    Case const cases[] = {
        {"picture with its sound",
         edlHeader + event(1, 1, "AA/V", first, firstRecord) + event(2, 2, "AA/V", second, secondRecord)},
        {"picture and sound in one channel",
         edlHeader + event(1, 1, "B", first, firstRecord) + event(2, 2, "B", second, secondRecord)},
        {"a sound event of its own",
         edlHeader + event(1, 1, "V", first, firstRecord) + event(2, 1, "A", first, firstRecord) +
             event(3, 2, "V", second, secondRecord) + event(4, 2, "A", second, secondRecord)},
    };
    // One case's failed assertion ends that case only.
    auto const check = [&](Case const& k) {
        ImportFixture f;
        f.makeClip(1, 10 * 3600 * 25, 25, 60, 1, true);
        QString const other = f.makeClip(2, 10 * 3600 * 24, 24, 300, 1, true);
        f.settings().fps = 0;
        QStringList const boxes = importBoxesOf(f, f.write(QStringLiteral("mixed sound.edl"), k.list));
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        SequencePtr const timeline = f.receiver.sequences[0];
        ASSERT_EQ(timeline->getFrameRateEx().numerator, 25u);
        std::vector<SlugView> pictures = slugsOf(*timeline->getTrack(0));
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(pictures[1].start, 25);
        EXPECT_EQ(pictures[1].in, 240);
        int sounds = 0;
        for (TIMELINE::TrackPtr const& track : timeline->getTracks()) {
            if (track->trackType() != TIMELINE::TrackAudio)
                continue;
            for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
                ++sounds;
                EXPECT_LT(slug->Start(), 25u) << "a sound slug of the 24 fps clip";
            }
        }
        EXPECT_GT(sounds, 0) << "the 25 fps clip's sound is left out too";
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(
            boxes[0].contains(QStringLiteral("The sound of %1 is left out: the clip runs at 24.00 fps "
                                             "and is conformed to the sequence's 25.00 fps.")
                                  .arg(QFileInfo(other).fileName())))
            << boxes[0].toStdString();
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.road);
        check(k);
    }
}

// A log sent to a timeline as a log's editor writes one: the timeline runs at its heading's FPS and is named
// after the file; each row holds its own second there whatever its clip's rate, and brings the sound its
// Tracks name where its clip runs at the timeline's rate; the sound of the others is left out and named. An
// FPS that is no rate is named, and the timeline takes its first clip's.
TEST(EditListEventsTest, ALogSentToATimelineRunsAtItsHeadingsRateAndEachRowHoldsItsSecond)
{
    auto const log = [](char const* fps, bool tracks) {
        QByteArray text =
            QByteArray("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nAUDIO_FORMAT\t48khz\nFPS\t") + fps +
            "\n\nColumn\nName\t" + (tracks ? "Tracks\t" : "") + "Start\tEnd\tTape\tSource File\n\nData\n";
        auto const row = [&](int clip, char const* track) {
            QByteArray const name = "A001_C00" + QByteArray::number(clip) + "_0101AB";
            text += name + "_001\t" + (tracks ? QByteArray(track) + "\t" : QByteArray()) +
                    "10:00:00:00\t10:00:01:00\t" + name + "\t" + name + "_001.K7Q\n";
        };
        row(1, "VA1A2");
        row(2, "VA1A2");
        row(3, "VA1A2");
        row(4, "V");
        return text;
    };
    QString const c50 = QStringLiteral("A001_C001_0101AB");
    QString const c30 = QStringLiteral("A001_C002_0101AB");
    QString const c25 = QStringLiteral("A001_C003_0101AB");
    QString const mute = QStringLiteral("A001_C004_0101AB");
    struct Case
    {
        char const* what;
        QByteArray log;
        unsigned numerator;
        std::vector<SlugView> pictures;
        std::vector<SlugView> sound; // of every audio track, in track order
        QStringList said;
    };
    auto const leftOut = [](int clip, char const* own, char const* sequence) {
        return QStringLiteral(
                   "The sound of A001_C00%1_0101AB_001.K7Q is left out: the clip runs at %2 fps and is "
                   "conformed to the sequence's %3 fps.")
            .arg(clip)
            .arg(QLatin1String(own), QLatin1String(sequence));
    };
    Case const cases[] = {
        {"FPS 25",
         log("25", true),
         25,
         {{0, 25, c50, 0, 24}, {25, 25, c30, 0, 24}, {50, 25, c25, 0, 24}, {75, 25, mute, 0, 24}},
         {{50, 25, c25 + QStringLiteral("_ch1"), 0, 24}, {50, 25, c25 + QStringLiteral("_ch2"), 0, 24}},
         {leftOut(1, "50.00", "25.00"), leftOut(2, "30.00", "25.00")}},
        // Without a Tracks column each row brings all its clip's sound, as a clip dropped on a timeline does.
        {"FPS 25.000, no Tracks",
         log("25.000", false),
         25,
         {{0, 25, c50, 0, 24}, {25, 25, c30, 0, 24}, {50, 25, c25, 0, 24}, {75, 25, mute, 0, 24}},
         {{50, 25, c25 + QStringLiteral("_ch1"), 0, 24},
          {75, 25, mute + QStringLiteral("_ch1"), 0, 24},
          {50, 25, c25 + QStringLiteral("_ch2"), 0, 24},
          {75, 25, mute + QStringLiteral("_ch2"), 0, 24}},
         {leftOut(1, "50.00", "25.00"), leftOut(2, "30.00", "25.00")}},
        {"FPS that is no rate",
         log("fast", true),
         50,
         {{0, 50, c50, 0, 49}, {50, 50, c30, 0, 49}, {100, 50, c25, 0, 49}, {150, 50, mute, 0, 49}},
         {{0, 50, c50 + QStringLiteral("_ch1"), 0, 49}, {0, 50, c50 + QStringLiteral("_ch2"), 0, 49}},
         {QStringLiteral(
              "Line 5: the heading's FPS \"fast\" is no frame rate; the timeline runs at its first "
              "clip's."),
          leftOut(2, "30.00", "50.00"), leftOut(3, "25.00", "50.00")}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ImportFixture f;
        f.makeClip(1, 10 * 3600 * 50, 50, 120, 1, true);
        f.makeClip(2, 10 * 3600 * 30, 30, 120, 1, true);
        f.makeClip(3, 10 * 3600 * 25, 25, 120, 1, true);
        f.makeClip(4, 10 * 3600 * 25, 25, 120, 1, true);
        f.settings().fps = 0;
        QStringList const boxes = importBoxesOf(f, f.write(QStringLiteral("dailies.ale"), c.log));
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        SequencePtr const timeline = f.receiver.sequences[0];
        EXPECT_EQ(timeline->getName(), QStringLiteral("dailies"));
        EXPECT_EQ(timeline->getFrameRateEx().numerator, c.numerator);
        EXPECT_EQ(timeline->getFrameRateEx().denominator, 1u);
        EXPECT_EQ(slugsOf(*timeline->getTrack(0)), c.pictures);
        std::vector<SlugView> sound;
        for (TIMELINE::TrackPtr const& track : timeline->getTracks())
            if (track->trackType() == TIMELINE::TrackAudio)
                for (SlugView const& slug : slugsOf(*track))
                    sound.push_back(slug);
        EXPECT_EQ(sound, c.sound);
        ASSERT_EQ(boxes.size(), 1);
        for (QString const& note : c.said)
            EXPECT_TRUE(boxes[0].contains(note)) << boxes[0].toStdString();
    }
    // Sent to the bin, even after a timeline of another rate, each row's clip keeps its own source range.
    ImportFixture f;
    for (unsigned clip = 1; clip <= 4; ++clip)
        f.makeClip(clip, 10 * 3600 * (clip == 1 ? 50 : 25), clip == 1 ? 50 : 25, 120, 1, true);
    f.settings().fps = 0;
    QString const path = f.write(QStringLiteral("dailies.ale"), log("25", true));
    importBoxesOf(f, path);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    f.settings().destination = 0;
    importBoxesOf(f, path);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    ASSERT_FALSE(f.receiver.clipLists[0].isEmpty());
    auto const first = f.receiver.clipLists[0][0]->getClip();
    EXPECT_EQ(first->name(), c50);
    EXPECT_EQ(first->getIn(), 0);
    EXPECT_EQ(first->getOut(), 49);
}

// A log above 30 frames a second as other programs write one: counting single frames (a frame at or past half
// the rate says so), or frame pairs marked as the time code shows them (ours: the first of a pair with dots,
// the second with colons), or as an edit list marks them (a "." before the frames for the second), or pairs
// without a mark, each label then the first frame of its pair, which the import says. Each row's points count
// from its clip's own start, which need not fall on a second.
TEST(EditListEventsTest, ALogAboveThirtyFramesASecondIsReadAsItsLabelsCount)
{
    struct Case
    {
        char const* what;
        char const* fps;
        unsigned numerator;
        unsigned denominator;
        std::int64_t startFrames; // the clip's first frame past 10:00:00:00
        char const* start;
        char const* end;
        long in;
        long out;
        bool framePairsSaid;
    };
    Case const cases[] = {
        {"50, single frames", "50.00", 50, 1, 10, "10:00:00:30", "10:00:01:10", 20, 49, false},
        {"59.94, single frames", "59.94", 60000, 1001, 0, "10:00:00:45", "10:00:01:20", 45, 79, false},
        {"50, marked pairs", "50.000", 50, 1, 0, "10.00.00.15", "10:00:01:05", 30, 60, false},
        {"59.94, marked pairs", "59.940", 60000, 1001, 4, "10:00:00:15", "10.00.01.05", 27, 65, false},
        {"50, pairs marked as an edit list marks them", "50.00", 50, 1, 0, "10:00:00:15", "10:00:01.05", 30,
         60, false},
        {"50, unmarked pairs", "50", 50, 1, 0, "10:00:00:10", "10:00:00:20", 20, 39, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ImportFixture f;
        unsigned const rounded = (c.numerator + c.denominator / 2) / c.denominator;
        f.makeClip(1, 10 * 3600 * std::int64_t(rounded) + c.startFrames, c.numerator, 120, c.denominator);
        f.settings().fps = 0;
        QByteArray const log = QByteArray("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFPS\t") + c.fps +
                               "\n\nColumn\nName\tStart\tEnd\n\nData\nA001_C001_0101AB_001\t" + c.start +
                               "\t" + c.end + "\n";
        QStringList const boxes = importBoxesOf(f, f.write(QStringLiteral("high.ale"), log));
        SequencePtr const timeline = importedTimeline(f.receiver);
        ASSERT_TRUE(timeline);
        EXPECT_EQ(
            slugsOf(*timeline->getTrack(0)),
            (std::vector<SlugView>{{0, c.out - c.in + 1, QStringLiteral("A001_C001_0101AB"), c.in, c.out}}));
        bool const said = boxes.join(QLatin1Char('\n')).contains(QStringLiteral("counted in frame pairs"));
        EXPECT_EQ(said, c.framePairsSaid) << boxes.join(QLatin1Char('\n')).toStdString();
    }
}

// A list whose first record, sequence time code or start is 01:00:00:00 gives its timeline that record
// start: its frames count their record time codes from there, and it is kept through the project. A start
// that does not read is named, and the timeline counts from 00:00:00:00.
TEST(EditListEventsTest, ATimelineKeepsTheRecordStartOfItsList)
{
    QByteArray const edl = "TITLE: START\nFCM: DROP FRAME\n\n"
                           "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00;00 01:00:01;00\n"
                           "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";
    auto const xmeml = [](char const* timebase, QByteArray const& timecode) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\"><sequence "
               "id=\"s\"><name>Start</name><rate><timebase>" +
               QByteArray(timebase) + "</timebase><ntsc>FALSE</ntsc></rate>" + timecode +
               "<media><video><track><clipitem id=\"c1\"><name>A001_C001_0101AB_001</name><start>0</start>"
               "<end>24</end><in>0</in><out>24</out><file id=\"f1\"><name>A001_C001_0101AB_001.K7Q</name>"
               "</file></clipitem></track></video></media></sequence></xmeml>\n";
    };
    auto const fcpxml = [](char const* tcStart) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.7\"><resources><format "
               "id=\"f\" "
               "frameDuration=\"1/25s\"/><asset id=\"a\" src=\"file:///Volumes/A/A001_C001_0101AB_001.K7Q\" "
               "start=\"36000s\"/></resources><library><event name=\"E\"><project name=\"P\"><sequence "
               "format=\"f\" tcStart=\"" +
               QByteArray(tcStart) + "\"><spine><asset-clip ref=\"a\" offset=\"" + tcStart +
               "\" start=\"36000s\" "
               "duration=\"1s\"/></spine></sequence></project></event></library></fcpxml>\n";
    };
    struct Case
    {
        char const* file;
        QByteArray list;
        char const* first; // the record time code of its first frame
        char const* later; // of its frame 24
        char const* said = nullptr;
    };
    Case const cases[] = {
        // A drop-frame list's first label stands at the first frame; the timeline counts on non-drop.
        {"start.edl", edl, "01:00:00:00", "01:00:01:00"},
        {"frame.xml",
         xmeml("24", "<timecode><rate><timebase>24</timebase><ntsc>FALSE</ntsc></rate><string>01:00:00:00"
                     "</string><frame>86400</frame><displayformat>NDF</displayformat></timecode>"),
         "01:00:00:00", "01:00:01:00"},
        {"label.xml", xmeml("25", "<timecode><string>00:59:50:00</string></timecode>"), "00:59:50:00",
         "00:59:50:24"},
        {"unread.xml", xmeml("25", "<timecode><frame>soon</frame></timecode>"), "00:00:00:00", "00:00:00:24",
         "The sequence \"Start\": its time code \"soon\" does not read at 25.00 frames per second; its "
         "timeline "
         "counts from 00:00:00:00."},
        {"start.fcpxml", fcpxml("3600s"), "01:00:00:00", "01:00:00:24"},
        {"before.fcpxml", fcpxml("-5s"), "00:00:00:00", "00:00:00:24"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        ImportFixture f;
        f.makeClip(1, 10 * 3600 * 24, 24, 60);
        QString const path = f.write(QLatin1String(c.file), c.list);
        // The FCP 7 document names the clip where it lies.
        if (QFileInfo(path).suffix() == QLatin1String("xml"))
            f.write(QLatin1String(c.file),
                    QByteArray(c.list).replace(
                        "</name></file>", "</name><pathurl>" +
                                              QUrl::fromLocalFile(f.tree.folder(QStringLiteral("media")) +
                                                                  QStringLiteral("/A001_C001_0101AB_001.K7Q"))
                                                  .toEncoded() +
                                              "</pathurl></file>"));
        QStringList const boxes = importBoxesOf(f, path);
        SequencePtr const timeline = importedTimeline(f.receiver);
        ASSERT_TRUE(timeline);
        EXPECT_EQ(timeline->recordTimeCode(0).toString(), QLatin1String(c.first));
        EXPECT_EQ(timeline->recordTimeCode(24).toString(), QLatin1String(c.later));
        // A copy (a duplicated sequence) keeps it.
        EXPECT_EQ(timeline->copy(true, false)->recordTimeCode(0).toString(), QLatin1String(c.first));
        if (c.said) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(QLatin1String(c.said))) << boxes[0].toStdString();
        }
    }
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
    // Entities a document type declares are never expanded, in either XML dialect.
    QByteArray const entities = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE fcpxml [\n  <!ENTITY a \"aaaaaaaaaaaaaaaa\">\n"
                                "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n";
    QByteArray const entityDocument =
        entities +
        "<fcpxml version=\"1.7\">\n  <resources><format id=\"r1\" frameDuration=\"1/24s\"/></resources>\n"
        "  <library><event name=\"&b;\"><project name=\"Cut\"><sequence format=\"r1\"><spine/></sequence>"
        "</project></event></library>\n</fcpxml>\n";
    QByteArray xmemlEntities = noRate;
    xmemlEntities.replace("<!DOCTYPE xmeml>", "<!DOCTYPE xmeml [\n  <!ENTITY a \"aaaaaaaaaaaaaaaa\">\n]>");
    struct Case
    {
        char const* file;
        QByteArray text;
        char const* reason;
    };
    // A sequence at a frame duration of no frame rate would stack every clip at the first frame.
    QByteArray const clipsAtRate =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.6\">\n"
        "  <resources><format id=\"r1\" name=\"FFVideoFormat1080p24\" frameDuration=\"@RATE@\" "
        "width=\"1920\" "
        "height=\"1080\"/>\n"
        "    <asset id=\"r2\" name=\"A001_C001_0101AB_001\" "
        "src=\"file:///Volumes/A001/A001_C001_0101AB_001.K7Q\" "
        "start=\"36000s\" duration=\"5s\" hasVideo=\"1\" format=\"r1\"/></resources>\n"
        "  <library><event name=\"Day 1\"><project name=\"Cut\"><sequence format=\"r1\" "
        "tcStart=\"0s\"><spine>\n"
        "    <asset-clip ref=\"r2\" offset=\"0s\" duration=\"1s\" start=\"36000s\"/>\n"
        "    <asset-clip ref=\"r2\" offset=\"1s\" duration=\"1s\" start=\"36001s\"/>\n"
        "  </spine></sequence></project></event></library>\n</fcpxml>\n";
    Case const cases[] = {
        {"zero-frame-duration.fcpxml", QByteArray(clipsAtRate).replace("@RATE@", "0/24s"),
         "the sequence's format \"r1\" gives the frame duration \"0/24s\", which is no frame rate"},
        {"zero-timescale.fcpxml", QByteArray(clipsAtRate).replace("@RATE@", "1/0s"),
         "the sequence's format \"r1\" gives the frame duration \"1/0s\", which is no frame rate"},
        {"rateless-sequence.fcpxml", QByteArray(clipsAtRate).replace(" frameDuration=\"@RATE@\"", ""),
         "the sequence's format \"r1\" gives no frame duration"},
        {"entities.fcpxml", entityDocument, "entity declarations are not read"},
        {"entities.xml", xmemlEntities, "entity declarations are not read"},
        {"noise.edl", noise, nullptr},
        {"notes.edl", "TITLE: Notes\nFCM: NON-DROP FRAME\n\nNothing was cut today.\n", "holds no edit event"},
        {"rateless.xml", noRate, "its sequence \"Rateless\" has no frame rate"},
        {"empty.fcpxml", noProject, "it holds no project"},
        // A project where no reader looks for one, and one that holds no sequence, give nothing either.
        {"project-in-resources.fcpxml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.7\">\n"
         "  <resources><format id=\"r1\" frameDuration=\"1/24s\"/>\n"
         "    <project name=\"Cut\"><sequence format=\"r1\"><spine/></sequence></project></resources>\n"
         "</fcpxml>\n",
         "it holds no project where one is read"},
        {"project-without-sequence.fcpxml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.7\">\n"
         "  <resources><format id=\"r1\" frameDuration=\"1/24s\"/></resources>\n"
         "  <project name=\"Cut\"/>\n</fcpxml>\n",
         "its project \"Cut\" holds no sequence."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        QStringList const boxes = importBoxesOf(f, f.write(QString::fromLatin1(c.file), c.text));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QLatin1String(c.file))) << boxes[0].toStdString();
        if (c.reason) {
            EXPECT_TRUE(boxes[0].contains(QLatin1String(c.reason))) << boxes[0].toStdString();
        }
        EXPECT_EQ(f.receiver.received(), 0);
    }
}

} // namespace
