#include "interchange/EDLFileExporter.h"

#include "clip/kinds/Clip3d.h"
#include "interchange/EDLFileImporter.h"
#include "support/FailingDisk.h"
#include "support/TempDir.h"

#include "ExportTestSupport.h"
#include "InterchangeTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace pellix::test;
using fileexport::EDLFileExporter;
using fileexport::ExportReelName;
using fileexport::ExportTimeCode;
using fileexport::ExportTimeCodeInterpretation;

namespace {

// A clip whose edge time code runs one hour ahead of its absolute one.
class EdgeClip : public ExportTestClip
{
public:
    using ExportTestClip::ExportTestClip;
    bool getEdgeTimeCode(TimeCode& code, long frame) const override
    {
        code.setFromFrameNum(float(rate.fps), std::int32_t(startFrame + frame + 3600 * 24));
        return true;
    }
};

boost::shared_ptr<EdgeClip> edgeClip(QString const& path, long frames, long in, long out, int startFrame = 0)
{
    auto clip = boost::make_shared<EdgeClip>(path, frames);
    clip->in = in;
    clip->out = out;
    clip->startFrame = startFrame;
    return clip;
}

QStringList linesOf(EDLFileExporter& exporter, FileTree const& tree)
{
    const QString path = tree.path(QStringLiteral("cut.edl"));
    EXPECT_TRUE(exporter.save(path));
    return QString::fromUtf8(readFileBytes(path)).split(QLatin1Char('\n'));
}

TEST(EDLFileExporterTest, ThreeClipsAreTheHeaderAndThreeLinesPerEventByteForByte)
{
    FileTree tree;
    // V1, the main edit, is the lower of the two picture tracks.
    auto timeline = exportTimeline(QStringLiteral("Day 1"), 2, 0);
    place(*timeline, 1, edgeClip(QStringLiteral("/m/A001_C001_0101AB_001.K7Q"), 100, 10, 33, 86400), 0);
    place(*timeline, 1, edgeClip(QStringLiteral("/m/A001_C002_0101AB_001.K7Q"), 100, 0, 47), 24);
    place(*timeline, 1, edgeClip(QStringLiteral("/m/A001_C003_0101AB_001.K7Q"), 100, 50, 59), 72);

    EDLFileExporter exporter(timeline);
    const QString path = tree.path(QStringLiteral("cut.edl"));
    ASSERT_TRUE(exporter.save(path));
    // clang-format off
    EXPECT_EQ(readFileBytes(path), QByteArray("TITLE: Day 1\n"
                                              "FCM: NON-DROP FRAME\n"
                                              "* FRAME RATE: 24\n"
                                              "\n"
                                              "001 A001_C001_0101AB_001 V\tC\t01:00:00:10 01:00:01:09 00:00:00:00 00:00:01:00\n"
                                              "* FROM CLIP NAME: A001_C001_0101AB_001.K7Q\n"
                                              "\n"
                                              "002 A001_C002_0101AB_001 V\tC\t00:00:00:00 00:00:01:23 00:00:01:00 00:00:03:00\n"
                                              "* FROM CLIP NAME: A001_C002_0101AB_001.K7Q\n"
                                              "\n"
                                              "003 A001_C003_0101AB_001 V\tC\t00:00:02:02 00:00:02:11 00:00:03:00 00:00:03:10\n"
                                              "* FROM CLIP NAME: A001_C003_0101AB_001.K7Q\n"
                                              "\n"));
    // clang-format on

    // The edge time code is the other source; record times never move.
    exporter.setTimecodeType(ExportTimeCode::Edge);
    EXPECT_EQ(linesOf(exporter, tree).value(4),
              "001 A001_C001_0101AB_001 V\tC\t02:00:00:10 02:00:01:09 00:00:00:00 00:00:01:00");
}

// The list holds the main edit, V1 unless the timeline names another, whatever tracks stand above it; each
// other picture track holding clips is named as left out, in its header's words.
TEST(EDLFileExporterTest, TheMainEditIsWrittenAndEveryOtherPictureTrackNamed)
{
    FileTree tree;
    // Index 0 is the top track: V3, V2, then V1, the main edit.
    auto timeline = exportTimeline(QStringLiteral("Connected"), 3, 1);
    for (unsigned long i = 0; i < 6; ++i)
        place(*timeline, 2, edgeClip(QStringLiteral("/m/A001_C00%1_0101AB_001.K7Q").arg(i + 1), 100, 0, 9),
              10 * i);
    place(*timeline, 1, edgeClip(QStringLiteral("/m/B001_C001_0101AB_001.K7Q"), 100, 0, 4), 5);
    place(*timeline, 1, edgeClip(QStringLiteral("/m/B001_C002_0101AB_001.K7Q"), 100, 0, 4), 30);
    // Black alone leaves no clip out.
    placeGap(*timeline, 0, 0, 12);
    place(*timeline, 3, edgeClip(QStringLiteral("/m/A001_C001_0101AB_001.K7Q"), 100, 0, 59), 0);
    EXPECT_EQ(timeline->mainTrack(), timeline->getTrack(2));

    EDLFileExporter exporter(timeline);
    QStringList lines = linesOf(exporter, tree);
    QStringList reels;
    for (QString const& line : lines)
        if (line.startsWith(QLatin1Char('0')))
            reels << line.section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(reels, (QStringList{"A001_C001_0101AB_001", "A001_C002_0101AB_001", "A001_C003_0101AB_001",
                                  "A001_C004_0101AB_001", "A001_C005_0101AB_001", "A001_C006_0101AB_001"}));
    QString const sound = QStringLiteral("A1 (1 clip) is not in the EDL: its events are picture only");
    EXPECT_EQ(exporter.leftOut(),
              (QStringList{QStringLiteral("V2 (2 clips) is not in the EDL: an EDL holds one picture track"),
                           sound}));

    // A timeline whose main edit is V2 writes V2 and names V1; the copy keeps which track it is.
    timeline->setMainTrack(timeline->getTrack(1));
    EDLFileExporter second(timeline->copy(false, false));
    lines = linesOf(second, tree);
    EXPECT_EQ(lines.value(4).section(QLatin1Char(' '), 1, 1), QStringLiteral("BL"));
    EXPECT_EQ(lines.value(6).section(QLatin1Char(' '), 1, 1), QStringLiteral("B001_C001_0101AB_001"));
    EXPECT_EQ(second.leftOut(),
              (QStringList{QStringLiteral("V1 (6 clips) is not in the EDL: an EDL holds one picture track"),
                           sound}));

    // A sound track is never the main edit; a deleted main edit gives way to V1.
    timeline->setMainTrack(timeline->getTrack(3));
    EXPECT_EQ(timeline->mainTrack(), timeline->getTrack(2));
    timeline->setMainTrack(timeline->getTrack(0));
    timeline->DeleteTrack(timeline->getTrack(0));
    EXPECT_EQ(timeline->mainTrack(), timeline->getTrack(1));
    EXPECT_EQ(timeline->videoTrackNumber(timeline->getTrack(0)), 2);
    EXPECT_EQ(timeline->videoTrackNumber(timeline->getTrack(2)), 0);
}

// The list's events are picture only: every sound track that holds clips is named as left out, in its
// header's words (A1 the first), whether it holds sound files of its own or the picture clips' own sound,
// beside the picture tracks left out; a sound track of black only leaves nothing out.
TEST(EDLFileExporterTest, EverySoundTrackHoldingClipsIsNamedAsLeftOut)
{
    struct Case
    {
        char const* name;
        int videoTracks;
        int soundTracks;
        // Clips placed: track index, and whether the clip is the picture clip of V1 at the same index.
        std::vector<std::pair<int, int>> clips;
        std::vector<int> blackOnly; // track indexes holding only black
        QStringList leftOut;
    };
    QString const v2 = QStringLiteral("V2 (1 clip) is not in the EDL: an EDL holds one picture track");
    auto const a = [](int n, int clips) {
        return QStringLiteral("A%1 (%2 clip%3) is not in the EDL: its events are picture only")
            .arg(n)
            .arg(clips)
            .arg(clips == 1 ? "" : "s");
    };
    Case const cases[] = {
        {"sound files on A1 and A2", 1, 2, {{1, -1}, {1, -1}, {2, -1}}, {}, {a(1, 2), a(2, 1)}},
        // The picture clips' own sound beside them, as a clip with its channels lies on a timeline.
        {"picture and its own sound",
         1,
         2,
         {{0, -1}, {0, -1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}},
         {},
         {a(1, 2), a(2, 2)}},
        {"a picture track above and black on A2",
         2,
         2,
         {{1, -1}, {0, -1}, {2, -1}, {2, -1}, {2, -1}},
         {3},
         {v2, a(1, 3)}},
        {"no sound", 1, 1, {{0, -1}}, {1}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FileTree tree;
        auto timeline = exportTimeline(QStringLiteral("Sound"), c.videoTracks, c.soundTracks);
        std::vector<boost::shared_ptr<TOVA::Clip>> pictures;
        std::map<int, unsigned long> ends;
        int made = 0;
        for (auto const& [track, pictureOf] : c.clips) {
            boost::shared_ptr<TOVA::Clip> clip =
                pictureOf >= 0
                    ? pictures.at(std::size_t(pictureOf))
                    : edgeClip(QStringLiteral("/m/A001_C00%1_0101AB_001.K7Q").arg(++made), 100, 0, 9);
            if (track == c.videoTracks - 1)
                pictures.push_back(clip);
            place(*timeline, track, clip, ends[track]);
            ends[track] += 10;
        }
        for (int track : c.blackOnly)
            placeGap(*timeline, track, 0, 12);
        EDLFileExporter exporter(timeline);
        QStringList const lines = linesOf(exporter, tree);
        EXPECT_EQ(exporter.leftOut(), c.leftOut);
        // The main edit is all the list holds: one event a picture clip of V1, each on "V".
        int events = 0;
        for (QString const& line : lines)
            if (line.startsWith(QLatin1Char('0'))) {
                ++events;
                EXPECT_TRUE(line.contains(QStringLiteral(" V\tC\t"))) << line.toStdString();
            }
        EXPECT_EQ(events, int(ends[c.videoTracks - 1] / 10));
    }
}

TEST(EDLFileExporterTest, BlackSlugsAndTheSourceOutInterpretation)
{
    FileTree tree;
    auto timeline = exportTimeline(QStringLiteral("Gaps"), 1, 0);
    place(*timeline, 0, edgeClip(QStringLiteral("/m/A.K7Q"), 200, 0, 99), 0);
    placeGap(*timeline, 0, 100, 48);
    place(*timeline, 0, edgeClip(QStringLiteral("/m/B.K7Q"), 200, 0, 23), 148);

    struct Case
    {
        ExportTimeCodeInterpretation interpretation;
        char const* clipLine;
        char const* slugLine;
    };
    for (Case const& c :
         {Case{ExportTimeCodeInterpretation::Inclusive,
               "001 A                V\tC\t00:00:00:00 00:00:04:03 00:00:00:00 00:00:04:04",
               "002 BL               V\tC\t00:00:00:00 00:00:01:23 00:00:04:04 00:00:06:04"},
          // Exclusive: the source out is one frame after the last, for a black slug too.
          Case{ExportTimeCodeInterpretation::Exclusive,
               "001 A                V\tC\t00:00:00:00 00:00:04:04 00:00:00:00 00:00:04:04",
               "002 BL               V\tC\t00:00:00:00 00:00:02:00 00:00:04:04 00:00:06:04"}}) {
        EDLFileExporter exporter(timeline);
        exporter.setTimecodeInterpretation(c.interpretation);
        QStringList const lines = linesOf(exporter, tree);
        EXPECT_EQ(lines.value(4), QString::fromLatin1(c.clipLine));
        EXPECT_EQ(lines.value(7), QString::fromLatin1(c.slugLine));
        EXPECT_EQ(lines.value(8), QStringLiteral("* FROM CLIP NAME: SLUG"));
    }
}

TEST(EDLFileExporterTest, EmptySpaceOnTheTrackIsABlackEventAndReadsBackAsOne)
{
    FileTree tree;
    auto timeline = exportTimeline(QStringLiteral("Space"), 1, 0);
    place(*timeline, 0, edgeClip(QStringLiteral("/m/A001_C001_0101AB_001.K7Q"), 100, 0, 47), 12);
    place(*timeline, 0, edgeClip(QStringLiteral("/m/A001_C002_0101AB_001.K7Q"), 100, 0, 35), 84);
    EDLFileExporter exporter(timeline);
    exporter.setTimecodeInterpretation(ExportTimeCodeInterpretation::Exclusive);
    QStringList const lines = linesOf(exporter, tree);
    // Space before the first clip and between the two, numbered among the clips' events.
    EXPECT_EQ(lines.value(4),
              QStringLiteral("001 BL               V\tC\t00:00:00:00 00:00:00:12 00:00:00:00 00:00:00:12"));
    EXPECT_EQ(lines.value(5), QString());
    EXPECT_EQ(lines.value(6).left(24), QStringLiteral("002 A001_C001_0101AB_001"));
    EXPECT_EQ(lines.value(9),
              QStringLiteral("003 BL               V\tC\t00:00:00:00 00:00:01:00 00:00:02:12 00:00:03:12"));
    EXPECT_EQ(lines.value(11).left(24), QStringLiteral("004 A001_C002_0101AB_001"));

    // Read back, the black events are slugs of their length.
    TestProgress progress;
    import::EDLFileImporter importer({}, progress.progress);
    importer.load(tree.path(QStringLiteral("cut.edl")), QString());
    import::EditEntryList const entries = importer.getEditEntryList();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[0]->isSlug);
    EXPECT_FALSE(entries[1]->isSlug);
    EXPECT_TRUE(entries[2]->isSlug);
    EXPECT_EQ(entries[2]->sourceOutTimecode, QStringLiteral("00:00:01:00"));
}

TEST(EDLFileExporterTest, ReelNamesInBothWidths)
{
    struct Case
    {
        char const* path;
        ExportReelName type;
        char const* reel; // the event line's reel column, blanks included
    };
    for (Case const& c : {
             Case{"/m/Scene 12-take.3.K7Q", ExportReelName::EightChar, "Scene12t        "},
             // Blanks inside a reel would split its column: they become "_".
             Case{"/m/Scene 12-take.3.K7Q", ExportReelName::SixteenChar, "Scene_12-take.3 "},
             Case{"/m/A001_C001_0101AB_001_extra.K7Q", ExportReelName::SixteenChar,
                  "A001_C001_0101AB_001_extra"},
             Case{"/m/%1 and %2.K7Q", ExportReelName::SixteenChar, "%1_and_%2       "},
             Case{"/m/ab.K7Q", ExportReelName(7), "ab              "},
         }) {
        SCOPED_TRACE(c.path);
        FileTree tree;
        auto timeline = exportTimeline(QStringLiteral("Reels"), 1, 0);
        place(*timeline, 0, edgeClip(QString::fromUtf8(c.path), 10, 0, 9), 0);
        EDLFileExporter exporter(timeline);
        exporter.setReelNameType(c.type);
        QStringList const lines = linesOf(exporter, tree);
        EXPECT_EQ(lines.value(4).section(QLatin1Char('\t'), 0, 0),
                  QStringLiteral("001 ") + QString::fromUtf8(c.reel) + QStringLiteral(" V"));
        EXPECT_EQ(lines.value(5),
                  QStringLiteral("* FROM CLIP NAME: ") + QFileInfo(QString::fromUtf8(c.path)).fileName());
    }
}

TEST(EDLFileExporterTest, AStereoClipIsNamedByItsLeftEyeAndTimedByItself)
{
    FileTree tree;
    auto left = edgeClip(QStringLiteral("/m/L001_C001.K7Q"), 100, 0, 99, 240);
    auto right = edgeClip(QStringLiteral("/m/R001_C001.K7Q"), 100, 0, 99, 480);
    auto stereo = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    stereo->setInAndOut(5, 14);
    auto timeline = exportTimeline(QStringLiteral("3D"), 1, 0);
    place(*timeline, 0, stereo, 0);
    EDLFileExporter exporter(timeline);
    QStringList const lines = linesOf(exporter, tree);
    TimeCode in, out;
    stereo->getAbsoluteTimeCode(in, 5);
    stereo->getAbsoluteTimeCode(out, 14);
    EXPECT_EQ(lines.value(4), QStringLiteral("001 L001_C001        V\tC\t") + in.toString() +
                                  QLatin1Char(' ') + out.toString() +
                                  QStringLiteral(" 00:00:00:00 00:00:00:10"));
    EXPECT_EQ(lines.value(5), QStringLiteral("* FROM CLIP NAME: L001_C001.K7Q"));
}

TEST(EDLFileExporterTest, FastRatesStillSayNonDropFrame)
{
    FileTree tree;
    auto timeline = exportTimeline(QStringLiteral("NTSC"), 1, 0);
    auto clip = edgeClip(QStringLiteral("/m/A.K7Q"), 100, 0, 59);
    clip->rate = rateOf(60000, 1001);
    place(*timeline, 0, clip, 0);
    clip->startFrame = 57 * 60;
    auto later = edgeClip(QStringLiteral("/m/B.K7Q"), 100, 0, 9, 59 * 60 + 14);
    later->rate = clip->rate;
    place(*timeline, 0, later, 100);
    EDLFileExporter exporter(timeline);
    const QStringList lines = linesOf(exporter, tree);
    EXPECT_EQ(lines.value(1), QStringLiteral("FCM: NON-DROP FRAME"));
    // Which count the labels use is said: without it a list whose frames all stay below 30 reads as pairs.
    EXPECT_EQ(lines.value(2), QStringLiteral("* FRAME COUNT: SINGLE FRAMES"));
    EXPECT_EQ(lines.value(3), QStringLiteral("* FRAME RATE: 59.94"));
    // One label form under the mode line: ":" throughout, single frames counted at 59.94 (frame 59 of a clip
    // from 00:00:57:00 is 00:00:57:59), black between the clips too.
    EXPECT_EQ(lines.value(5).toStdString(),
              "001 A                V\tC\t00:00:57:00 00:00:57:59 00:00:00:00 00:00:01:00");
    EXPECT_EQ(lines.value(8).toStdString(),
              "002 BL               V\tC\t00:00:00:00 00:00:00:39 00:00:01:00 00:00:01:40");
    EXPECT_EQ(lines.value(10).toStdString(),
              "003 B                V\tC\t00:00:59:14 00:00:59:23 00:00:01:40 00:00:01:50");
}

// What we write, our reader reads back as the same cuts.
TEST(EDLFileExporterTest, OurReaderReadsBackTheCuts)
{
    FileTree tree;
    auto timeline = exportTimeline(QStringLiteral("Round trip"), 1, 0);
    place(*timeline, 0, edgeClip(tree.make(QStringLiteral("media/A001_C001_0101AB_001.K7Q"), 8), 100, 10, 33),
          0);
    placeGap(*timeline, 0, 24, 12);
    place(*timeline, 0, edgeClip(tree.make(QStringLiteral("media/A001_C002_0101AB_001.K7Q"), 8), 100, 0, 47),
          36);
    EDLFileExporter exporter(timeline);
    const QString path = tree.path(QStringLiteral("cut.edl"));
    ASSERT_TRUE(exporter.save(path));

    TestProgress progress;
    import::EDLFileImporter importer({tree.path(QStringLiteral("media"))}, progress.progress);
    importer.load(path, QString());
    import::EditEntryList const entries = importer.getEditEntryList();
    ASSERT_EQ(entries.size(), 3);
    struct Expected
    {
        char const* name;
        char const* in;
        char const* out;
        bool slug;
    };
    Expected const expected[] = {{"A001_C001_0101AB", "00:00:00:10", "00:00:01:09", false},
                                 {"", "00:00:00:00", "00:00:00:11", true},
                                 {"A001_C002_0101AB", "00:00:00:00", "00:00:01:23", false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]->name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(entries[i]->sourceInTimecode, QString::fromLatin1(expected[i].in));
        EXPECT_EQ(entries[i]->sourceOutTimecode, QString::fromLatin1(expected[i].out));
        EXPECT_EQ(entries[i]->isSlug, expected[i].slug);
    }
}

// A line break or another control character in a sequence's or a clip's name would start a line of its
// own, which every reader takes as an event: each becomes a space, and the list reads back as its one cut.
TEST(EDLFileExporterTest, ALineBreakInANameNeverBecomesAnEvent)
{
    QString const event = QStringLiteral("077  B001C002 V C 10:00:00:00 10:00:00:04 00:00:05:00 00:00:05:04");
    struct Case
    {
        char const* what;
        QString breakText;
    };
    Case const cases[] = {{"line feed", QStringLiteral("\n")},
                          {"carriage return", QStringLiteral("\r")},
                          {"both", QStringLiteral("\r\n")},
                          {"vertical tab", QStringLiteral("\v")},
                          {"next line", QString(QChar(0x85))},
                          {"line separator", QString(QChar(0x2028))},
                          {"paragraph separator", QString(QChar(0x2029))}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FileTree tree;
        QString const spaces = QString(c.breakText.size(), QLatin1Char(' '));
        auto timeline = exportTimeline(QStringLiteral("Day 1") + c.breakText + event, 1, 0);
        QString const clip = tree.make(QStringLiteral("media/A001_C001%1%2.K7Q").arg(c.breakText, event), 8);
        place(*timeline, 0, edgeClip(clip, 100, 10, 33), 0);
        EDLFileExporter exporter(timeline);
        const QString path = tree.path(QStringLiteral("cut.edl"));
        ASSERT_TRUE(exporter.save(path));
        QStringList const lines = QString::fromUtf8(readFileBytes(path)).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), QStringLiteral("TITLE: Day 1") + spaces + event);
        EXPECT_TRUE(lines.value(4).startsWith(QStringLiteral("001 A001_C001") + QString(spaces).fill('_')))
            << lines.value(4).toStdString();
        EXPECT_EQ(lines.value(5), QStringLiteral("* FROM CLIP NAME: A001_C001%1%2.K7Q").arg(spaces, event));
        EXPECT_EQ(lines.size(), 8) << lines.join('|').toStdString();

        TestProgress progress;
        import::EDLFileImporter importer({tree.path(QStringLiteral("media"))}, progress.progress);
        importer.load(path, QString());
        import::EditEntryList const entries = importer.getEditEntryList();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0]->sourceInTimecode, QStringLiteral("00:00:00:10"));
    }
}

TEST(EDLFileExporterTest, AFailedSaveSaysSoAndKeepsTheOldFile)
{
    auto timeline = exportTimeline(QStringLiteral("Disk"), 1, 0);
    for (int i = 0; i < 200; ++i)
        place(*timeline, 0,
              edgeClip(QStringLiteral("/m/A001_C%1.K7Q").arg(i, 3, 10, QLatin1Char('0')), 10, 0, 9),
              unsigned(i * 10));
    EDLFileExporter exporter(timeline);
    EXPECT_FALSE(exporter.save(QStringLiteral("/nonexistent-folder/cut.edl")));
    for (FailingDisk kind : {FailingDisk::FullTmpfs, FailingDisk::FileSizeLimit}) {
        TempDir dir;
        int const code = runOnFailingDisk(kind, dir.path(), [&] {
            return failedSaveKeepsOld(kind, dir.path(), QByteArray(4096, 'x'),
                                      [&](QString const& path) { return exporter.save(path); });
        });
        if (code == 77)
            GTEST_SKIP() << "no rights to mount a private tmpfs";
        EXPECT_EQ(code, SaveHeld);
    }
}

} // namespace
