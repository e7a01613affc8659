/*
 * Feeds small XML edit documents, mostly built inline, to the importer and checks the tree of
 * bins, sequences, tracks and entries it yields, along with its log lines, notes and exceptions.
 * loadXml writes the bytes into a file tree, runs the importer on that file and hands back a
 * LoadedXml, through which a test reads the flat entry list or casts the items of the root.
 * sequence and videoTrack wrap a fragment in the structure around it, so a test spells out just
 * the part it is about. Tests that relink first make media in a second tree, then pass its root as
 * a search path or write a path into the document.
 */
#include "interchange/XMLFileImporter.h"

#include "clip/K7QMarker.h"
#include "core/CapturedLog.h"
#include "interchange/FileImporterException.h"
#include "interchange/InterchangeTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using pellix::test::FileTree;
using pellix::test::TestProgress;

// Keeps all that an import used together. Members are destroyed in reverse order, so the importer
// goes before the progress object it was constructed with and before the tree that holds its
// document.
struct LoadedXml
{
    std::unique_ptr<FileTree> tree = std::make_unique<FileTree>();
    std::unique_ptr<TestProgress> progress = std::make_unique<TestProgress>();
    // Null until loadXml fills it; the accessors below dereference it without a check.
    std::unique_ptr<import::XMLFileImporter> importer;
    QString path;

    import::EditEntryList entries() const {return importer->getEditEntryList();
} boost::shared_ptr<import::EditEntryBin> root() const
{
    return importer->getEditEntryProject().root;
}
template <typename T> boost::shared_ptr<T> item(int index) const
{
    // Gives null both for an index past the end and for an item of another kind, so one
    // ASSERT_TRUE on the result covers a wrong count and a wrong type.
    return boost::dynamic_pointer_cast<T>(root()->items.value(index));
}
}; // namespace

// Exceptions from the importer pass straight through to the caller; xmlParseError depends on that.
std::unique_ptr<LoadedXml> loadXml(QByteArray const& xml, QStringList const& searchPaths = {},
                                   int cancelFrom = -1)
{
    auto loaded = std::make_unique<LoadedXml>();
    // Must be set before load, because the import asks for cancellation while that call runs.
    loaded->progress->cancelFrom = cancelFrom;
    loaded->path = loaded->tree->write(QStringLiteral("doc.xml"), xml);
    loaded->importer = std::make_unique<import::XMLFileImporter>(searchPaths, loaded->progress->progress);
    loaded->importer->load(loaded->path, QString());
    return loaded;
}

std::pair<QString, int> xmlParseError(QByteArray const& xml)
{
    try {
        loadXml(xml);
    } catch (import::FileImporterParseException const& error) {
        return {error.message(), error.line()};
    }
    return {};
}

// Whether xmllint, without the network, takes the document as well-formed; unknown without xmllint.
std::optional<bool> xmllintAccepts(QString const& path)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    // Waits up to ten minutes (600000 ms), since the exit status read next has a meaning only once
    // the process has ended.
    process.waitForFinished(600000);
    // After a crash the exit code says nothing, so a normal exit is required as well as code 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The body lands after the rate, inside the one sequence element, so it can be a whole media
// element or empty. A caller that passes its own rate replaces the default of 25 frames without
// the NTSC flag.
QByteArray sequence(QByteArray const& body,
                    QByteArray const& rate = "<rate><ntsc>FALSE</ntsc><timebase>25</timebase></rate>")
{
    return "<xmeml version=\"4\"><sequence id=\"s1\"><name>Cut</name>" + rate + body + "</sequence></xmeml>";
}

// Puts all items on a single video track, which tests then find as the first track of the
// sequence. The audio element holds no track and so adds none.
QByteArray videoTrack(QByteArray const& items)
{
    return "<media><video><track>" + items + "</track></video><audio/></media>";
}

// As another editor writes version 4: a project with children, files given once and then referred to.
const QByteArray otherEditorDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xmeml>
<xmeml version="4">
  <project>
    <name>Show</name>
    <children>
      <sequence id="sequence-1">
        <uuid>5E1F</uuid>
        <name>Assembly</name>
        <rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate>
        <media>
          <video>
            <track>
              <clipitem id="clipitem-1">
                <name>A001_C002_0101AB_001.K7Q</name>
                <rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate>
                <start>0</start><end>48</end><in>10</in><out>58</out>
                <file id="file-1">
                  <name>A001_C002_0101AB_001.K7Q</name>
                  <pathurl>file://localhost/Volumes/X/A001_C002_0101AB_001.K7Q</pathurl>
                  <timecode><string>01:00:00:00</string><frame>86313</frame></timecode>
                  <metadata><key>com.zarn.pellix.k7qfilesize</key><value>1000</value></metadata>
                </file>
                <sourcetrack><mediatype>video</mediatype><trackindex>1</trackindex></sourcetrack>
                <link><linkclipref>clipitem-1</linkclipref></link>
                <link><linkclipref>clipitem-2</linkclipref></link>
              </clipitem>
              <enabled>TRUE</enabled>
            </track>
          </video>
          <audio>
            <track>
              <clipitem id="clipitem-2">
                <name>A001_C002_0101AB_001.K7Q</name>
                <start>0</start><end>48</end><in>10</in><out>58</out>
                <file id="file-1"/>
                <sourcetrack><mediatype>audio</mediatype><trackindex>2</trackindex></sourcetrack>
                <link><linkclipref>clipitem-1</linkclipref></link>
                <link><linkclipref>clipitem-2</linkclipref></link>
              </clipitem>
            </track>
          </audio>
        </media>
      </sequence>
    </children>
  </project>
</xmeml>
)";

TEST(XMLFileImporterTest, ReadsAProjectOfAnotherEditorWithFileReferences)
{
    FileTree media;
    // The 1000 bytes equal the file size in the document's metadata, and the file lies one folder
    // below the search root, so the search has to descend to find it.
    const QString clip = media.make(QStringLiteral("A001_C002_0101AB.VDF/A001_C002_0101AB_001.K7Q"), 1000);
    const auto xml = loadXml(otherEditorDocument, {media.root()});
    // Without xmllint the answer is unknown and counts as accepted, so the test still passes on a
    // machine that lacks the tool.
    EXPECT_EQ(xmllintAccepts(xml->path).value_or(true), true);
    EXPECT_FALSE(xml->importer->isSequenceOnly());
    // A project element arrives as a bin, with the contents of its children element as items.
    auto project = xml->item<import::EditEntryBin>(0);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, QStringLiteral("Show"));
    ASSERT_EQ(project->items.size(), 1);
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(project->items[0]);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->name, QStringLiteral("Assembly"));
    // The id comes from the uuid element, not from the id attribute, which is "sequence-1" here.
    EXPECT_EQ(sequence->id, QStringLiteral("5E1F"));
    EXPECT_FLOAT_EQ(sequence->frameRate, 23.976f);
    // The exact rate is kept as a fraction beside the rounded float: timebase 24 with the NTSC
    // flag gives 24 * 1000 over 1001.
    EXPECT_EQ(sequence->rateNumerator, 24000u);
    EXPECT_EQ(sequence->rateDenominator, 1001u);
    ASSERT_EQ(sequence->tracks.size(), 2);
    EXPECT_TRUE(sequence->tracks[0]->isVideo);
    EXPECT_FALSE(sequence->tracks[1]->isVideo);
    EXPECT_FALSE(sequence->tracks[0]->disabled);
    auto video = sequence->tracks[0]->entries.value(0);
    auto audio = sequence->tracks[1]->entries.value(0);
    ASSERT_TRUE(video && audio);
    // The camera clip name loses its "_001.K7Q" ending.
    EXPECT_EQ(video->name, QStringLiteral("A001_C002_0101AB"));
    EXPECT_EQ(video->editId, QStringLiteral("clipitem-1"));
    EXPECT_EQ(video->sourceIn, 10);
    // The out point in the file is exclusive and the stored one inclusive, so 58 becomes 57. The
    // record out below stays exclusive, as the file has it: 48.
    EXPECT_EQ(video->sourceOut, 57);
    EXPECT_EQ(video->recordIn, 0);
    EXPECT_EQ(video->recordOut, 48);
    EXPECT_EQ(video->sourceTrack, 1);
    EXPECT_EQ(audio->sourceTrack, 2);
    EXPECT_FALSE(video->useTimecodes);
    // The reference shares the resource the first file element filled, and relinking found it by size.
    EXPECT_EQ(video->file, audio->file);
    EXPECT_EQ(video->file->startTimecode, QStringLiteral("01:00:00:00"));
    EXPECT_EQ(video->file->getFileSize(), 1000);
    EXPECT_TRUE(video->file->linked);
    EXPECT_EQ(video->file->getPath(), clip);
    // Keyed by clip item id. Both items list both ids, so there are two keys, and the two lead to
    // the same group.
    ASSERT_EQ(sequence->linkGroups.size(), 2u);
    EXPECT_EQ(sequence->linkGroups.at(QStringLiteral("clipitem-1")),
              sequence->linkGroups.at(QStringLiteral("clipitem-2")));
    // The list has one entry for each clip item, even where two items share a file.
    EXPECT_EQ(xml->entries().size(), 2);
}

// The document gives sequence, bin, clip, project, and the root holds project, clip, bin,
// sequence. The order therefore comes from the kind of item and not from the position in the file.
TEST(XMLFileImporterTest, RootItemsAreGroupedByKindWhateverTheRootIsCalled)
{
    const auto xml =
        loadXml("<anything><sequence><name>S</name></sequence><bin><name>B</name></bin>"
                "<clip id=\"c\"><name>Interview</name></clip><project><name>P</name></project></anything>");
    ASSERT_EQ(xml->root()->items.size(), 4);
    EXPECT_EQ(xml->item<import::EditEntryBin>(0)->name, QStringLiteral("P"));
    auto clip = xml->item<import::EditEntryClip>(1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(xml->item<import::EditEntryBin>(2)->name, QStringLiteral("B"));
    auto sequence = xml->item<import::EditEntrySequence>(3);
    ASSERT_TRUE(sequence);
    // A sequence without a rate keeps its new values and has no tracks.
    EXPECT_FLOAT_EQ(sequence->frameRate, 24.0f);
    EXPECT_TRUE(sequence->tracks.isEmpty());
    // The bin clip is listed, though it stands on no track.
    EXPECT_EQ(xml->entries(), import::EditEntryList{clip->entry});
}

// The numerator is the timebase times 1000 and the denominator is 1001 with the NTSC flag or 1000
// without it. The float is matched separately, and falls back to 24 when the pair is not a rate it
// knows.
TEST(XMLFileImporterTest, RatesFromTheNtscFlagAndTimebase)
{
    struct Case
    {
        char const* ntsc;
        char const* timebase;
        float rate;
        std::uint64_t numerator;
        std::uint64_t denominator;
    };
    // TRUE with 25 shows the two results parting: the fraction is 25000/1001, about 24.975, while
    // the float becomes 24. A timebase that is negative or no number gives numerator 0 and the
    // same fallback. The flag is read in either letter case.
    const Case cases[] = {
        {"TRUE", "24", 23.976f, 24000, 1001}, {"true", "24", 23.976f, 24000, 1001},
        {"false", "24", 24.0f, 24000, 1000},  {"FALSE", "25", 25.0f, 25000, 1000},
        {"TRUE", "25", 24.0f, 25000, 1001},   {"TRUE", "30", 29.97f, 30000, 1001},
        {"FALSE", "30", 30.0f, 30000, 1000},  {"FALSE", "50", 50.0f, 50000, 1000},
        {"TRUE", "50", 24.0f, 50000, 1001},   {"TRUE", "60", 59.94f, 60000, 1001},
        {"FALSE", "60", 60.0f, 60000, 1000},  {"FALSE", "abc", 24.0f, 0, 1000},
        {"TRUE", "abc", 24.0f, 0, 1001},      {"FALSE", "-25", 24.0f, 0, 1000},
    };
    // Each message names its flag and timebase, because a failed EXPECT lets the loop go on to the
    // next case.
    for (Case const& c : cases) {
        const auto xml = loadXml(sequence("", QByteArray("<rate><ntsc>") + c.ntsc + "</ntsc><timebase>" +
                                                  c.timebase + "</timebase></rate>"));
        auto seq = xml->item<import::EditEntrySequence>(0);
        ASSERT_TRUE(seq);
        EXPECT_FLOAT_EQ(seq->frameRate, c.rate) << c.ntsc << " " << c.timebase;
        EXPECT_EQ(seq->rateNumerator, c.numerator) << c.ntsc << " " << c.timebase;
        EXPECT_EQ(seq->rateDenominator, c.denominator) << c.ntsc << " " << c.timebase;
    }
}

// Video tracks come before audio tracks even though the audio element stands first here.
TEST(XMLFileImporterTest, TracksKeepTheirKindOrderAndSwitch)
{
    CapturedLog log;
    const auto xml =
        loadXml(sequence("<media><audio><track/></audio><video><track><enabled>true</enabled></track>"
                         "<track><enabled>TRUE</enabled></track></video></media>"));
    auto seq = xml->item<import::EditEntrySequence>(0);
    ASSERT_EQ(seq->tracks.size(), 3);
    EXPECT_TRUE(seq->tracks[0]->isVideo && seq->tracks[1]->isVideo && !seq->tracks[2]->isVideo);
    // The switch of a track is compared exactly: "true" in lower case leaves it disabled and
    // "TRUE" enables it. The NTSC flag, by contrast, accepts both.
    EXPECT_TRUE(seq->tracks[0]->disabled);
    EXPECT_FALSE(seq->tracks[1]->disabled);

    // Without a video element the audio track is not read either, and the log says what was
    // expected.
    const auto noVideo = loadXml(sequence("<media><audio><track/></audio></media>"));
    EXPECT_TRUE(noVideo->item<import::EditEntrySequence>(0)->tracks.isEmpty());
    EXPECT_TRUE(log.contains("XML - \"video\" element expected, not found"));
    loadXml("<xmeml><sequence><rate><ntsc>TRUE</ntsc></rate></sequence></xmeml>");
    EXPECT_TRUE(log.contains("XML - \"timebase\" child of \"rate\" not found"));
}

TEST(XMLFileImporterTest, TransitionsLendTheirPositionsAndLeaveTheTrack)
{
    const auto xml =
        loadXml(sequence(videoTrack("<clipitem id=\"a\"><start>-1</start><end>-1</end></clipitem>"
                                    "<clipitem id=\"b\"><start>0</start><end>-1</end></clipitem>"
                                    "<transitionitem><start>90</start><end>110</end></transitionitem>"
                                    "<clipitem id=\"c\"><start>-1</start><end>200</end></clipitem>"
                                    "<generatoritem><start>200</start></generatoritem>"
                                    "<clipitem id=\"d\"><start>300</start><end>-1</end></clipitem>")));
    // The casts and lookups give null when nothing is there, so the track is asserted before its
    // entries are read.
    auto track = xml->item<import::EditEntrySequence>(0)->tracks.value(0);
    ASSERT_TRUE(track);
    // Six elements go in. The transition and the generator item do not stay on the track, which
    // leaves a, b, c and d in that order.
    ASSERT_EQ(track->entries.size(), 4);
    // Neighbours lend what they hold at that moment (the next item is not compensated yet), then the
    // transition becomes a cut at its middle, frame 100.
    const std::pair<int, int> expected[] = {{-1, -1}, {0, 100}, {100, 200}, {300, -1}};
    // For b and c the -1 next to the transition is replaced by (90 + 110) / 2 = 100. The -1 values
    // of a and d have no transition beside them and stay.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(track->entries[i]->recordIn, expected[i].first) << i;
        EXPECT_EQ(track->entries[i]->recordOut, expected[i].second) << i;
    }
    // The transition is no clip: it is not listed to be looked for on disk, nor does it share the resource
    // of a file without an id.
    const import::EditEntryList all = xml->entries();
    ASSERT_EQ(all.size(), 4);
    for (auto const& entry : all)
        EXPECT_FALSE(entry->isTransition);
    const auto shared = loadXml(sequence(videoTrack("<transitionitem/><clipitem><file/></clipitem>")));
    ASSERT_EQ(shared->entries().size(), 1);
    EXPECT_FALSE(shared->entries()[0]->isTransition);
}

// Covers the name and the four points of a clip item, including points that are missing or are no
// number, and then its markers.
TEST(XMLFileImporterTest, ClipItemNamesPointsAndMarkers)
{
    struct Case
    {
        QByteArray item;
        char const* name;
        std::int64_t in;
        std::int64_t out;
        std::int32_t start;
        std::int32_t end;
    };
    // An out point is stored less one: 100 becomes 99 and -1 becomes -2, but text that is no
    // number gives 2147483647 without the subtraction. A missing start is -1, while an unreadable
    // one is 0. The out of -2147483648 becomes -2147483649, which is why the field has 64 bits. A
    // name in the file element wins over the item's own, and "Interview take 2" stays whole there
    // although the item's own name would lose its last word.
    const Case cases[] = {
        {"<name>A001_C002_0101AB_001.K7Q</name><in>5</in><out>100</out>", "A001_C002_0101AB", 5, 99, -1, 0},
        {"<name>Interview take 2</name><out>-1</out><start>x</start>", "Interview take", 0, -2, 0, 0},
        {"<name>Interview</name><out>x</out><in>x</in><end>x</end>", "Interview", 0, 2147483647, -1,
         2147483647},
        {"<name> Scene  4</name><in>-1</in><out>-2147483648</out>", "Scene", -1, -2147483649LL, -1, 0},
        {"<name>a001_c002_0101ab</name>", "a001_c002_0101ab", 0, 0, -1, 0},
        {"<name>Other</name><file><name>A001_C002_0101AB_001.K7Q</name></file>", "A001_C002_0101AB", 0, 0, -1,
         0},
        {"<name>Other</name><file><name>Interview take 2</name></file>", "Interview take 2", 0, 0, -1, 0},
    };
    for (Case const& c : cases) {
        const auto xml = loadXml(sequence(videoTrack("<clipitem>" + c.item + "</clipitem>")));
        // Read from the flat list and not from the track, because an item that its track leaves
        // out is still listed.
        auto entry = xml->entries().value(0);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, QString::fromLatin1(c.name)) << c.item.toStdString();
        EXPECT_EQ(entry->sourceIn, c.in) << c.item.toStdString();
        EXPECT_EQ(entry->sourceOut, c.out) << c.item.toStdString();
        EXPECT_EQ(entry->recordIn, c.start) << c.item.toStdString();
        EXPECT_EQ(entry->recordOut, c.end) << c.item.toStdString();
    }
    const auto xml =
        loadXml(sequence(videoTrack("<clipitem><marker><in>12</in><name>Cue</name><comment>Loud</comment>"
                                    "</marker><marker><name>Late</name></marker></clipitem>")));
    // The list returned by entries() is gone after this statement; the reference relies on xml
    // keeping the importer, and with it the entry, alive.
    auto const& markers = xml->entries()[0]->markers;
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0]->getFrameNumber(), 12);
    EXPECT_EQ(markers[0]->getName(), QStringLiteral("Cue"));
    EXPECT_EQ(markers[0]->getComment(), QStringLiteral("Loud"));
    EXPECT_EQ(markers[0]->getRating(), 0);
    // A marker without an in point stands at frame 0.
    EXPECT_EQ(markers[1]->getFrameNumber(), 0);
}

// A timeline slug has no enabled state: a disabled item, unseen in the file's sequence, is left out of its
// track, and the log and the closing message say which.
TEST(XMLFileImporterTest, ADisabledClipItemIsLeftOutAndNamed)
{
    const CapturedLog log;
    const auto xml = loadXml(sequence(
        videoTrack("<clipitem id=\"clipitem-1\"><name>A001_C002_0101AB_001.K7Q</name><enabled>TRUE</enabled>"
                   "<start>0</start><end>24</end></clipitem>"
                   "<clipitem id=\"clipitem-2\"><name>A001_C003_0101AB_001.K7Q</name><enabled>FALSE</enabled>"
                   "<start>24</start><end>48</end></clipitem>")));
    // The disabled item is still in the flat list; just the track goes without it.
    EXPECT_EQ(xml->entries().size(), 2);
    auto track = xml->item<import::EditEntrySequence>(0)->tracks.value(0);
    ASSERT_TRUE(track);
    ASSERT_EQ(track->entries.size(), 1);
    EXPECT_EQ(track->entries[0]->name, QStringLiteral("A001_C002_0101AB"));
    EXPECT_TRUE(log.contains("XML - clip item clipitem-2 (A001_C003_0101AB) is disabled and left out"));
    // A count of one shows that the enabled item caused no such line.
    EXPECT_EQ(log.count("is disabled"), 1);
    EXPECT_EQ(xml->importer->importNotes(),
              QStringList{QStringLiteral("Clip item clipitem-2 (A001_C003_0101AB): disabled "
                                         "in the file; it is left out and its place stays "
                                         "empty.")});
}

// A clip item whose range no timeline can hold is left out and named; one beside it still comes in, and a
// record point a transition gives (-1) is no fault.
TEST(XMLFileImporterTest, AClipItemWhoseRangeNoTimelineHoldsIsLeftOutAndNamed)
{
    const struct
    {
        // The four point elements as they go into the first clip item. The second item is the same
        // in each case and always valid.
        char const* points;
        char const* named; // the range the note quotes, empty when the item comes in
    } cases[] = {
        {"<start>10</start><end>5</end><in>20</in><out>10</out>", "start 10, end 5, in 20, out 10"},
        {"<start>-5</start><end>1099511627776</end><in>-100</in><out>4611686018427387904</out>",
         "start -5, end 1099511627776, in -100, out 4611686018427387904"},
        {"<start>0</start><end>24</end><in>30</in><out>30</out>", "start 0, end 24, in 30, out 30"},
        {"<start>0</start><end>24</end><in>-1</in><out>23</out>", "start 0, end 24, in -1, out 23"},
        {"<start>0</start><end>twelve</end><in>0</in><out>24</out>", "start 0, end twelve, in 0, out 24"},
        {"<start>0</start><end>24</end><in>0</in><out>24</out>", ""},
        {"<start>-1</start><end>24</end><in>0</in><out>24</out>", ""},
    };
    // A range fails when it runs backwards, when in equals out (30 and 30), when a point is too
    // large or no number, or when in is negative. The note quotes the text of the file, so
    // "twelve" appears as written and an out of 10 is not shown as 9.
    for (auto const& c : cases) {
        // Adds the points to any failure in this pass, so the case can be told from the output.
        SCOPED_TRACE(c.points);
        const auto xml = loadXml(sequence(videoTrack(
            "<clipitem id=\"clipitem-1\"><name>A001_C002_0101AB_001.K7Q</name>" + QByteArray(c.points) +
            "</clipitem><clipitem id=\"clipitem-2\"><name>A001_C003_0101AB_001.K7Q</name><start>24</start>"
            "<end>48</end><in>0</in><out>24</out></clipitem>")));
        auto track = xml->item<import::EditEntrySequence>(0)->tracks.value(0);
        ASSERT_TRUE(track);
        const bool left = *c.named != '\0';
        ASSERT_EQ(track->entries.size(), left ? 1 : 2);
        // The valid item stands last whether or not the first one came in, so this check needs no
        // branch.
        EXPECT_EQ(track->entries.last()->name, QStringLiteral("A001_C003_0101AB"));
        EXPECT_EQ(
            xml->importer->importNotes(),
            left ? QStringList{QStringLiteral("Clip item clipitem-1 (A001_C002_0101AB): its range (%1) is "
                                              "not one a timeline can hold; it is left out and its "
                                              "place stays empty.")
                                   .arg(QLatin1String(c.named))}
                 : QStringList());
    }
}

// File elements with the same id fill one resource between them, and each one can add what the
// others lack.
TEST(XMLFileImporterTest, FileElementsOfOneIdShareOneResource)
{
    FileTree media;
    const QString clip = media.make(QStringLiteral("A001_C002_0101AB_001.K7Q"));
    const QString folder = media.folder(QStringLiteral("A002_C002_0101AB_001.K7Q"));
    // Wraps one file element in a clip item of its own, so the entries come out in the order of
    // the calls below.
    auto file = [](char const* id, QByteArray const& metadata) {
        return "<clipitem><name>x</name><file id=\"" + QByteArray(id) + "\">" + metadata +
               "</file></clipitem>";
    };
    auto key = [](char const* k, QByteArray const& v) {
        return "<metadata><key>" + QByteArray(k) + "</key><value>" + v + "</value></metadata>";
    };
    // The first f1 gives the size and the second the path. Its later sizes 0, -3 and "big" are
    // ignored, so 500 stays. The upper-case key shows that keys match in any letter case.
    const auto xml = loadXml(sequence(videoTrack(
        file("f1", key("com.zarn.pellix.k7qfilesize", "500")) +
        file("f1", key("COM.ZARN.PELLIX.K7QPATH", clip.toUtf8()) + key("com.zarn.pellix.k7qfilesize", "0") +
                       key("com.zarn.pellix.k7qfilesize", "-3") + key("com.zarn.pellix.k7qfilesize", "big")) +
        file("f2", key("com.zarn.pellix.k7qpath", folder.toUtf8())) +
        file("f3", key("com.zarn.clip.originalsourcepath", "/Volumes/A/B%20C/A001_C002_0101AB_001.K7Q")) +
        file("f4", key("com.zarn.clip.originalsourcepath", "/Volumes/A/B%20C/Interview.mov") +
                       "<mediaSource>slug</mediaSource>") +
        file("f5", "<mediaSource>Slug</mediaSource>"))));
    const import::EditEntryList entries = xml->entries();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0]->file, entries[1]->file);
    EXPECT_EQ(entries[0]->file->getPath(), clip);
    EXPECT_EQ(entries[0]->file->getFileSize(), 500);
    EXPECT_TRUE(entries[0]->file->linked);
    // A folder of that name is no media file.
    EXPECT_EQ(entries[2]->file->getPath(), folder);
    EXPECT_FALSE(entries[2]->file->linked);
    // The original source path is percent-decoded, so "B%20C" becomes "B C". It is kept even
    // though the file is not there, but then the entry is not linked.
    EXPECT_EQ(entries[3]->file->getPath(), QStringLiteral("/Volumes/A/B C/A001_C002_0101AB_001.K7Q"));
    EXPECT_FALSE(entries[3]->file->linked);
    // An original source path that does not end in a camera clip name is not taken over.
    EXPECT_TRUE(entries[4]->file->getPath().isEmpty());
    // The media source is compared exactly, so "slug" makes no slug and "Slug" does.
    EXPECT_FALSE(entries[4]->isSlug);
    EXPECT_TRUE(entries[5]->isSlug);
    // A slug counts as linked although the document gives it no path.
    EXPECT_TRUE(entries[5]->file->linked);
}

TEST(XMLFileImporterTest, LoggingInfoAndCommentsBecomeUserMetadata)
{
    auto good = [](char const* value) {
        // Imports a document with just this one field, so each value is tried on a fresh entry.
        const auto xml = loadXml(sequence(videoTrack("<clipitem><logginginfo><good>" + QByteArray(value) +
                                                     "</good></logginginfo></clipitem>")));
        return xml->entries()[0]->info.getString(QStringLiteral("circle"));
    };
    EXPECT_EQ(good("True"), QStringLiteral("1"));
    EXPECT_EQ(good("FALSE"), QStringLiteral("0"));
    // Anything other than "true", in whatever letter case, is stored as 0 rather than dropped.
    EXPECT_EQ(good("yes"), QStringLiteral("0"));
    const auto xml = loadXml(sequence(videoTrack(
        "<clipitem><logginginfo><description>Wide</description><lognote>n</lognote><scene>12</scene>"
        "<shottake>3</shottake><scenenote>a</scenenote><shotnote>b</shotnote><takenote>c</takenote><good/>"
        "</logginginfo><comments><mastercomment1>s</mastercomment1><mastercomment2>k</mastercomment2>"
        "<mastercomment3>e</mastercomment3><mastercomment4>p</mastercomment4></comments></clipitem>")));
    ClipZarnInfo const& info = xml->entries()[0]->info;
    // Pairs each metadata key with the text of the element that fills it. The four master comments
    // go to the script, camera, edit and post notes in that order, so swapping two of them would
    // show here.
    const std::pair<char const*, char const*> expected[] = {
        {"scene_description", "Wide"},
        {"notes", "n"},
        {"scene", "12"},
        {"shot", "3"},
        {"scenenote", "a"},
        {"shotnote", "b"},
        {"takenote", "c"},
        {"script_notes", "s"},
        {"cam_notes", "k"},
        {"edit_notes", "e"},
        {"post_notes", "p"},
    };
    for (auto const& [key, value] : expected) {
        EXPECT_EQ(info.getString(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
        // Even a value that looks like a number, such as scene 12, is stored as a string.
        EXPECT_EQ(info.getType(QString::fromLatin1(key)), QStringLiteral("string")) << key;
    }
    // The good element is present but empty here, and that writes no key at all, unlike "yes"
    // above, which writes 0.
    EXPECT_FALSE(info.contains(QStringLiteral("circle")));
}

// Each linked item repeats the full list of links, its own id included. The group is made once and
// found again by the later items, even from another track.
TEST(XMLFileImporterTest, LinkedClipItemsShareTheGroupOfTheFirst)
{
    const QByteArray links =
        "<link><linkclipref>c1</linkclipref></link><link><linkclipref>c2</linkclipref></link>"
        "<link><linkclipref>c3</linkclipref></link>";
    const auto xml =
        loadXml(sequence("<media><video><track><clipitem id=\"c1\">" + links +
                         "</clipitem></track></video><audio><track><clipitem id=\"c2\">" + links +
                         "</clipitem></track><track><clipitem id=\"c3\">" + links +
                         "</clipitem><clipitem id=\"c4\"><link/></clipitem></track></audio></media>"));
    auto seq = xml->item<import::EditEntrySequence>(0);
    // The keys are c1, c2, c3 and the empty id. c4 is not among them, because its link names
    // nothing, and the keys come from the references and not from the items.
    ASSERT_EQ(seq->linkGroups.size(), 4u);
    SlugGroup* group = seq->linkGroups.at(QStringLiteral("c1"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(seq->linkGroups.at(QStringLiteral("c2")), group);
    EXPECT_EQ(seq->linkGroups.at(QStringLiteral("c3")), group);
    // A link without a reference enters the empty id, under a group of its own.
    ASSERT_EQ(seq->linkGroups.count(QString()), 1u);
    EXPECT_NE(seq->linkGroups.at(QString()), group);
}

// The clip items inside a bin clip get no entries of their own. They are read one after another
// into the entry of the clip, so a later value replaces an earlier one.
TEST(XMLFileImporterTest, NestedClipItemsOfABinClipAreReadIntoItsEntry)
{
    const auto xml =
        loadXml("<xmeml><bin><name>Dailies</name><children><clip id=\"clip\"><name>A001_C002_0101AB</name>"
                "<uuid>U1</uuid><media><video><track><clipitem id=\"v\"><file id=\"f\"><name>x</name>"
                "</file><marker><in>3</in></marker></clipitem></track></video><audio><track>"
                "<clipitem id=\"a\"><in>4</in><marker><in>5</in></marker></clipitem></track></audio>"
                "</media></clip></children></bin></xmeml>");
    auto bin = xml->item<import::EditEntryBin>(0);
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->name, QStringLiteral("Dailies"));
    auto clip = boost::dynamic_pointer_cast<import::EditEntryClip>(bin->items.value(0));
    ASSERT_TRUE(clip);
    import::EditEntry const& entry = *clip->entry;
    EXPECT_EQ(entry.editId, QStringLiteral("a"));
    // As with a sequence, the uuid element supplies the id and not the id attribute "clip".
    EXPECT_EQ(entry.clipId, QStringLiteral("U1"));
    // The name from the video item's file replaced the name of the clip. The audio item brings no
    // name, so it stays.
    EXPECT_EQ(entry.name, QStringLiteral("x"));
    EXPECT_EQ(entry.sourceIn, 4);
    // Markers are the exception to replacing: the one from the video item and the one from the
    // audio item are both kept.
    EXPECT_EQ(entry.markers.size(), 2);
    // The audio item, read last, has no file: the entry ends with an empty one of its own.
    ASSERT_TRUE(entry.file);
    EXPECT_TRUE(entry.file->getPath().isEmpty());
}

TEST(XMLFileImporterTest, RelinkingIsSkippedWhenEveryFileIsKnownAndReportsTheMissing)
{
    FileTree media;
    // One byte short of the 1000 that the second document records, so the match there has to come
    // from the name and not from the size.
    const QString clip = media.make(QStringLiteral("A001_C002_0101AB_001.K7Q"), 999);
    // Made before both imports, so its counts span the two of them.
    CapturedLog log;
    const auto known =
        loadXml(sequence(videoTrack("<clipitem><file><metadata><key>com.zarn.pellix.k7qpath</key><value>" +
                                    clip.toUtf8() + "</value></metadata></file></clipitem>")),
                {media.root()});
    EXPECT_TRUE(log.contains("XMLFileImporter: All files found, don't need to relink."));
    // No progress label was set, which shows that the search did not start even though a search
    // path was given.
    EXPECT_TRUE(known->progress->labels.isEmpty());

    const auto found = loadXml(
        sequence(videoTrack("<clipitem><name>A001_C002_0101AB</name><file><metadata><key>com.zarn.pellix."
                            "k7qfilesize</key><value>1000</value></metadata></file></clipitem>"
                            "<clipitem><name>Interview</name><file id=\"i\"/></clipitem>")),
        {media.root()});
    EXPECT_EQ(found->progress->labels, QStringList{QStringLiteral("Finding source files...")});
    EXPECT_TRUE(found->entries()[0]->file->linked);
    EXPECT_EQ(found->entries()[0]->file->getPath(), clip);
    // Just the missing item is reported; neither the known file nor the found one adds a line.
    EXPECT_EQ(log.count("could not relink clipitem"), 1);
    EXPECT_TRUE(log.contains("XML - could not relink clipitem Interview."));
}

// The document names its sequence "Cut", yet the name stays empty. The sequence object is already
// in the tree when the cancel is noticed, but nothing has been read into it.
TEST(XMLFileImporterTest, CancelLeavesTheSequenceWithItsNewValues)
{
    const auto xml = loadXml(sequence(videoTrack("<clipitem/>")), {}, 0);
    auto seq = xml->item<import::EditEntrySequence>(0);
    ASSERT_TRUE(seq);
    EXPECT_TRUE(seq->name.isEmpty());
    EXPECT_TRUE(seq->tracks.isEmpty());
}

TEST(XMLFileImporterTest, UnreadableFilesThrow)
{
    FileTree tree;
    // A path that does not exist and a path that is a folder must both fail at opening, before any
    // parsing.
    for (QString const& path :
         {tree.path(QStringLiteral("missing.xml")), tree.folder(QStringLiteral("dir.xml"))}) {
        TestProgress progress;
        import::XMLFileImporter importer({}, progress.progress);
        EXPECT_THROW(importer.load(path, QString()), import::FileImporterOpenException) << path.toStdString();
    }
    // An empty file can be opened, so it fails as a parse error with a message instead.
    EXPECT_FALSE(xmlParseError("").first.isEmpty());
    EXPECT_EQ(xmlParseError("<xmeml>\n\n<a></b></xmeml>").second, 3);
}

// Imports share only the process-wide logger and the readers' constant patterns.
TEST(XMLFileImporterTest, ImportersOnSeveralThreadsReadAlike)
{
    // Made before the threads start and shared by them as the search root; the documents
    // themselves go into a separate tree for each import.
    FileTree media;
    media.make(QStringLiteral("A001_C002_0101AB.VDF/A001_C002_0101AB_001.K7Q"), 1000);
    // Sized up front so that each thread writes an element of its own. Growing the vector while
    // they run would move the elements and need a lock.
    std::vector<QString> paths(6);
    std::vector<std::thread> threads;
    // The index is captured by copy, because the loop changes it while earlier threads are still
    // running.
    for (std::size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] {
            const auto xml = loadXml(otherEditorDocument, {media.root()});
            // Entry 1 is the audio item, which only refers to the file by id, so its path also
            // proves that the sharing worked within this import.
            paths[i] = xml->entries().value(1)->file->getPath();
        });
    // All threads must be joined before the paths are read, and before the vector of threads is
    // destroyed.
    for (std::thread& thread : threads)
        thread.join();
    for (QString const& path : paths)
        EXPECT_EQ(path, media.path(QStringLiteral("A001_C002_0101AB.VDF/A001_C002_0101AB_001.K7Q")));
}

// The sound as the editor names it: by the location in its "pathurl", not by a camera clip name.
TEST(XMLFileImporterTest, AudioItemsLinkToTheFileTheirPathUrlNames)
{
    FileTree media;
    // The spaces in the folder and in the file name make sure that percent-decoding is needed to
    // find the file.
    const QString wav = media.make(QStringLiteral("Sound Roll 3/music bed.wav"), 64);
    QByteArray xml = pellix::test::interchangeFixture(QStringLiteral("audio-only-items.xml"));
    // The slash is exempt from encoding so that the path keeps its separators: "Sound Roll 3"
    // becomes "Sound%20Roll%203".
    xml.replace("@MEDIA@", QUrl::toPercentEncoding(QFileInfo(wav).absolutePath(), "/"));
    const CapturedLog log;
    // No search path is given, so a link can come only from the location in the document.
    const auto loaded = loadXml(xml);
    const import::EditEntryList entries = loaded->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->file->linked);
    EXPECT_EQ(entries[0]->file->getPath(), wav);
    EXPECT_EQ(entries[0]->sourceOut, 47);
    // Not there: left unlinked, and said so.
    EXPECT_FALSE(entries[1]->file->linked);
    EXPECT_TRUE(entries[1]->file->getPath().isEmpty());
    EXPECT_TRUE(log.contains("XML - could not relink clipitem room tone.wav."));
    // One line in total, so the item that was linked is not reported as missing.
    EXPECT_EQ(log.count("XML - could not relink clipitem"), 1);
}

// An empty host, "localhost" and a bare absolute path are accepted. Another host, a folder, a
// relative path and another scheme leave the file unlinked.
TEST(XMLFileImporterTest, OnlyALocalRegularFileLinksFromAPathUrl)
{
    FileTree media;
    // Has the name of a sound file, so only a check of what the path really is can reject it.
    const QString folder = media.folder(QStringLiteral("music bed.wav"));
    const QString file = media.make(QStringLiteral("take.wav"));
    // Already starts with a slash, so a scheme and a host can be put directly in front of it.
    const QByteArray encodedFile = QUrl::toPercentEncoding(file, "/");
    const struct
    {
        QByteArray url;
        bool linked;
    } cases[] = {
        {"file://localhost" + encodedFile, true},
        {"file://" + encodedFile, true},
        {encodedFile, true},
        {"file://fileserver" + encodedFile, false},
        {"file://localhost" + QUrl::toPercentEncoding(folder, "/"), false},
        {"take.wav", false},
        {"http://localhost" + encodedFile, false},
    };
    for (auto const& c : cases) {
        QByteArray xml = pellix::test::interchangeFixture(QStringLiteral("audio-only-items.xml"));
        // Replaces the whole location of the first item, placeholder included, so the table
        // decides scheme, host and path together. That item is the one checked below.
        xml.replace("file://localhost@MEDIA@/music%20bed.wav", c.url);
        const auto loaded = loadXml(xml);
        EXPECT_EQ(loaded->entries().value(0)->file->linked, c.linked) << c.url.toStdString();
    }
}

} // namespace
