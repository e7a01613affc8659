/*
 * Runs XMLFileExporter on timelines, clips and bins built in memory and checks the xmeml document
 * it leaves on disk. Most tests place clips on tracks, set the exporter's options and then call
 * the fixture's write(), which saves, validates with libxml2 and parses the file again, so the
 * assertions see the text as another program would read it. Options have to be set before the
 * save, since that is when the document is made. Other tests call save() directly to look at raw
 * bytes, refusals and failed saves, and the last one also reads the process-wide logger and the
 * record of sent Apple events.
 */
#include "interchange/XMLFileExporter.h"

#include "clip/ClipLabel.h"
#include "clip/ClipZarnInfo.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "platform/os/AppleEvents.h"
#include "support/CapturingLogSink.h"

#include "ExportTestSupport.h"
#include "InterchangeTestSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

using fileexport::XMLFileExporter;
using namespace pellix::test;

namespace {

// The two inputs of an exporter: timelines, written as sequences, and browser items such as clips
// and bins. Either list may be empty.
typedef QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> Sequences;
typedef QList<boost::shared_ptr<TOVA::LazyClip>> Items;

// GoogleTest builds a new fixture for each test, so each one works in its own file tree and may
// reuse file names such as out.xml.
class XMLFileExporterTest : public testing::Test
{
protected:
    // Saves, checks the document with libxml2 and parses it.
    QDomDocument write(XMLFileExporter& exporter, QString const& name = QStringLiteral("out.xml"))
    {
        const QString path = tree.path(name);
        // These are EXPECT checks because an ASSERT can't be used in a function that returns a
        // value. After a failed save the parse still runs, so the caller's own assertions will
        // usually fail as well; the first failure is the one to read.
        EXPECT_TRUE(exporter.save(path));
        EXPECT_EQ(xmllintErrors(path), QString());
        return parseDocumentFile(path);
    }
    QDomDocument write(Sequences const& sequences, Items const& items = {})
    {
        XMLFileExporter exporter(sequences, items);
        return write(exporter);
    }
    // Makes the file in the tree before the clip that points at it, because the exporter writes
    // paths and sizes taken from the disk. Type 2 goes with picture and type 4 with sound
    // throughout these tests.
    ExportClipPtr mediaClip(QString const& relative, long frames = 100, int type = 2)
    {
        return exportClip(tree.make(relative), frames, type);
    }

    FileTree tree;
};

// Collects the items of all tracks in document order, video before audio, which is why tests can
// pick them by index.
QList<QDomElement> clipItems(QDomDocument const& doc)
{
    return elementsNamed(doc, QStringLiteral("clipitem"));
}

TEST_F(XMLFileExporterTest, WithoutInputOnlyTheFrameIsWrittenAtTheChosenVersion)
{
    XMLFileExporter empty({}, {});
    // Compares bytes and not elements, which pins what a parser would hide: the declaration, the
    // DOCTYPE without an identifier, the line breaks and the final newline. It also fixes 5 as the
    // version written when none is set.
    ASSERT_TRUE(empty.save(tree.path("empty.xml")));
    EXPECT_EQ(readFileBytes(tree.path("empty.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\"/>\n");
    EXPECT_EQ(xmllintErrors(tree.path("empty.xml")), QString());

    XMLFileExporter four({}, {});
    four.setFcpXmlVersion(4);
    EXPECT_EQ(write(four).documentElement().attribute("version"), "4");
}

TEST_F(XMLFileExporterTest, RatesAreLookedUpByValue)
{
    struct Row
    {
        std::uint64_t numerator, denominator;
        char const* timebase;
        char const* ntsc;
        char const* display;
    };
    // Rates match by value, not by their numbers: 60000/2002 is the same 29.97 as 30000/1001 and
    // gets the same timebase. Rounded forms count too: 2997/125 is 23.976 and reads as 24 with
    // ntsc TRUE, 2997/50 is 59.94 and reads as 60. DF appears at 29.97 alone; 59.94 stays NDF. A
    // rate of 0/0 falls back to 24.
    const Row rows[] = {
        {24000, 1001, "24", "TRUE", "NDF"},   {24, 1, "24", "FALSE", "NDF"},
        {25000, 1000, "25", "FALSE", "NDF"},  {25, 1, "25", "FALSE", "NDF"},
        {30000, 1001, "30", "TRUE", "DF"},    {60000, 2002, "30", "TRUE", "DF"},
        {30000, 1000, "30", "FALSE", "NDF"},  {50, 1, "50", "FALSE", "NDF"},
        {2997, 50, "60", "TRUE", "NDF"},      {60, 1, "60", "FALSE", "NDF"},
        {24000, 1000, "24", "FALSE", "NDF"},  {48, 1, "48", "FALSE", "NDF"},
        {0, 0, "24", "FALSE", "NDF"},         {60000, 1001, "60", "TRUE", "NDF"},
        {48000, 1001, "48", "TRUE", "NDF"},   {100, 1, "100", "FALSE", "NDF"},
        {120000, 1001, "120", "TRUE", "NDF"}, {120000, 1000, "120", "FALSE", "NDF"},
        {72000, 1001, "72", "TRUE", "NDF"},   {2997, 125, "24", "TRUE", "NDF"},
    };
    QDomDocument doc;
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.numerator << "/" << row.denominator);
        TOVA::framerate_t rate = rateOf(row.numerator, row.denominator);
        const QDomElement timecode = XMLFileExporter::createTimecodeNode(doc, rate, 0);
        // A time code node built this way has no string child; the ones inside file elements do,
        // and other tests read it there.
        EXPECT_EQ(childNames(timecode), QStringList({"rate", "frame", "source", "displayformat"}));
        const QDomElement node = timecode.firstChildElement("rate");
        EXPECT_EQ(childNames(node), QStringList({"ntsc", "timebase"}));
        EXPECT_EQ(textOf(node, "timebase"), row.timebase);
        EXPECT_EQ(textOf(node, "ntsc"), row.ntsc);
        EXPECT_EQ(textOf(timecode, "displayformat"), row.display);
    }
}

// A 59.94 timeline: its sequence and files read at timebase 60 with ntsc TRUE, and a file's time code is the
// ":" label that counts single frames, frame 59:14 of a clip starting 59 seconds and 14 frames in.
TEST_F(XMLFileExporterTest, ASixtyThousandOver1001TimelineIsTimebase60Ntsc)
{
    auto timeline = exportTimeline(QStringLiteral("HFR"), 1, 0);
    auto clip = mediaClip(QStringLiteral("m/A001_C001_0101AB_001.K7Q"), 200);
    clip->rate = rateOf(60000, 1001);
    // 3554 single frames. Counting 60 to the second leaves 59 seconds and 14 frames, and since the
    // display format is NDF no labels are skipped on the way.
    clip->startFrame = 59 * 60 + 14;
    clip->in = 0;
    clip->out = 99;
    place(*timeline, 0, clip, 0);
    const QDomDocument doc = write({timeline});
    const QList<QDomElement> rates = elementsNamed(doc, QStringLiteral("rate"));
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(rates.isEmpty());
    // Covers the rate elements at every level, so a nested one left at the default of 24 would
    // show up here.
    for (QDomElement const& rate : rates) {
        EXPECT_EQ(textOf(rate, "timebase"), "60");
        EXPECT_EQ(textOf(rate, "ntsc"), "TRUE");
    }
    const QList<QDomElement> files = elementsNamed(doc, QStringLiteral("file"));
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(textOf(files[0].firstChildElement("timecode"), "string"), "00:00:59:14");
    EXPECT_EQ(textOf(files[0].firstChildElement("timecode"), "displayformat"), "NDF");
}

// A rate the document cannot state is not written as another: nothing is written, an earlier file at the
// path stays, and the refusal names the timeline or clip and its rate. A clip-less timeline has no rate of
// its own and is written at 24.
TEST_F(XMLFileExporterTest, ARateTheDocumentCannotStateIsRefused)
{
    struct Case
    {
        std::uint64_t numerator;
        std::uint64_t denominator;
        char const* said;
    };
    // 12.5 has no whole timebase to go with it. 23.98 is near 23.976 but not near enough: it is
    // refused, while 2997/125 in the table of rates above is accepted. The tolerance of the lookup
    // lies between the two.
    const Case cases[] = {{25, 2, "runs at 12.5 frames per second"},
                          {2398, 100, "runs at 23.98 frames per second"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.said);
        auto timeline = exportTimeline(QStringLiteral("Odd"), 1, 0);
        auto clip = mediaClip(QStringLiteral("m/A001_C001_0101AB_001.K7Q"), 100);
        clip->rate = rateOf(c.numerator, c.denominator);
        place(*timeline, 0, clip, 0);
        // Puts known bytes at the target path. A save that opened the file before checking the
        // rates would leave it truncated, and the comparison at the end of the loop would fail.
        const QString path = tree.write(QStringLiteral("earlier.xml"), "earlier");
        XMLFileExporter exporter({timeline}, {});
        EXPECT_FALSE(exporter.save(path));
        EXPECT_TRUE(exporter.refusal().contains(QLatin1String(c.said))) << exporter.refusal().toStdString();
        EXPECT_TRUE(exporter.refusal().startsWith(QStringLiteral("\"Odd\"")))
            << exporter.refusal().toStdString();
        EXPECT_EQ(readFileBytes(path), QByteArray("earlier"));
    }
    // With no clips there is no rate to refuse, so the save succeeds and refusal() stays empty.
    // Callers can take an empty refusal as "not turned down for its rate".
    XMLFileExporter black({exportTimeline(QStringLiteral("Black"), 1, 0)}, {});
    EXPECT_TRUE(black.save(tree.path(QStringLiteral("black.xml"))));
    EXPECT_TRUE(black.refusal().isEmpty());
}

TEST_F(XMLFileExporterTest, SequencesAreNumberedAndListTheirTracks)
{
    // Three video tracks and two audio tracks. place() counts through both kinds, video first, so
    // index 3 is the first audio track.
    auto first = exportTimeline("One", 3, 2);
    auto second = exportTimeline("Two", 1, 0);
    auto third = exportTimeline("Three", 1, 0);
    const ExportClipPtr clips[] = {mediaClip("v0.K7Q"), mediaClip("v1.K7Q"), mediaClip("v2.K7Q"),
                                   mediaClip("a.wav", 100, 4)};
    for (int track = 0; track < 3; ++track)
        place(*first, track, clips[track], 0);
    place(*first, 3, clips[3], 0);
    // The middle track is the hidden and locked one, so it stays in the middle when the order of
    // the tracks is reversed in the document.
    first->getTrack(1)->setVisible(false);
    first->getTrack(1)->setLocked(true);
    // This timeline can be reached only through the bin. It still takes the next number, Sequence
    // 2, after the two that are passed in directly.
    auto bin = binOf("Day 1", {lazyOf(boost::make_shared<TOVA::SequenceClip>(third))});

    const QDomDocument doc = write({first, second}, {bin});
    const QList<QDomElement> sequences = elementsNamed(doc, "sequence");
    ASSERT_EQ(sequences.size(), 3);
    EXPECT_EQ(sequences[0].attribute("id"), "Sequence 0");
    EXPECT_EQ(sequences[1].attribute("id"), "Sequence 1");
    EXPECT_EQ(sequences[2].attribute("id"), "Sequence 2");
    EXPECT_EQ(textOf(sequences[2], "name"), "Three");
    // The order of the children is part of what is checked here, not just their presence.
    EXPECT_EQ(childNames(sequences[0]), QStringList({"uuid", "updatebehavior", "name", "duration", "rate",
                                                     "timecode", "in", "out", "media", "ismasterclip"}));
    EXPECT_EQ(textOf(sequences[0], "uuid"), first->getId());
    EXPECT_EQ(textOf(sequences[0], "duration"), "100");

    const QDomElement video = sequences[0].firstChildElement("media").firstChildElement("video");
    EXPECT_EQ(childNames(video), QStringList({"track", "track", "track", "format"}));
    // Video tracks are written from the top down: track 2 of the timeline comes first and track 0
    // last. Each track holds one clip with a file of its own, so the file ids show the order.
    QStringList order;
    for (QDomElement track = video.firstChildElement("track"); !track.isNull();
         track = track.nextSiblingElement("track"))
        order.append(track.firstChildElement("clipitem").firstChildElement("file").attribute("id"));
    EXPECT_EQ(order, QStringList({"v2.K7Q", "v1.K7Q", "v0.K7Q"}));
    // The flags follow the clip items inside a track, and enabled is the plain visible state,
    // FALSE for a hidden track.
    const QDomElement hidden = video.firstChildElement("track").nextSiblingElement("track");
    EXPECT_EQ(childNames(hidden), QStringList({"clipitem", "enabled", "locked"}));
    EXPECT_EQ(textOf(hidden, "enabled"), "FALSE");
    EXPECT_EQ(textOf(hidden, "locked"), "TRUE");
    const QDomElement audio = sequences[0].firstChildElement("media").firstChildElement("audio");
    // The second audio track has no clips and is written all the same, so the number of tracks
    // survives the export.
    EXPECT_EQ(childNames(audio), QStringList({"track", "track"}));

    const QDomElement format = video.firstChildElement("format").firstChildElement("samplecharacteristics");
    EXPECT_EQ(childNames(format),
              QStringList({"width", "height", "pixelaspectratio", "fielddominance", "rate"}));
    EXPECT_EQ(textOf(format, "width"), "4096");
    EXPECT_EQ(textOf(format, "height"), "2160");

    // A timeline without clips has no rate.
    const QDomElement rate = sequences[1].firstChildElement("rate");
    EXPECT_EQ(textOf(rate, "timebase"), "24");
    EXPECT_EQ(textOf(rate, "ntsc"), "FALSE");
    EXPECT_EQ(textOf(sequences[1].firstChildElement("timecode"), "displayformat"), "NDF");
}

TEST_F(XMLFileExporterTest, AGapIsAClipItemWithAPlaceholderFileAndItsLength)
{
    auto timeline = exportTimeline("Gaps", 1, 0);
    const ExportClipPtr clip = mediaClip("A001_C001.K7Q");
    clip->rate = rateOf(25, 1);
    // Both ends belong to the clip, so 10 to 19 is 10 frames. Three copies at 0, 10 and 20 then
    // fill the track exactly up to frame 30, where the gap begins. In the document the out point
    // becomes the frame after the last, 20.
    clip->in = 10;
    clip->out = 19;
    for (int i = 0; i < 3; ++i)
        place(*timeline, 0, clip, 10 * i);
    // A gap of 48 frames from 30 ends at 78, where the next clip is placed. A different length
    // here would need a different start there.
    const TIMELINE::SlugPtr gap = placeGap(*timeline, 0, 30, 48);
    place(*timeline, 0, clip, 78);

    const QList<QDomElement> items = clipItems(write({timeline}));
    ASSERT_EQ(items.size(), 5);
    const QDomElement item = items[3];
    // A gap has no clip to take an id from, so the id of its slug is used.
    EXPECT_EQ(item.attribute("id"), "Slug " + gap->getId());
    EXPECT_EQ(childNames(item),
              QStringList({"name", "rate", "in", "out", "start", "end", "duration", "file"}));
    EXPECT_EQ(textOf(item, "name"), "Slug 0003");
    // The gap is written at 25, the rate of the clips beside it, and not at the default of 24.
    EXPECT_EQ(textOf(item.firstChildElement("rate"), "timebase"), "25");
    EXPECT_EQ(textOf(item, "in"), "0");
    // The end points are exclusive: in 0 and out 48 are 48 frames, just as start 30 and end 78
    // are.
    EXPECT_EQ(textOf(item, "out"), "48");
    EXPECT_EQ(textOf(item, "start"), "30");
    EXPECT_EQ(textOf(item, "end"), "78");
    EXPECT_EQ(textOf(item, "duration"), "48");
    const QDomElement file = item.firstChildElement("file");
    // The placeholder file does not take over the number of its item: the item is Slug 0003, its
    // file Slug 0000.
    EXPECT_EQ(file.attribute("id"), "Slug 0000");
    EXPECT_EQ(childNames(file), QStringList({"name", "mediaSource", "duration", "media"}));
    EXPECT_EQ(textOf(file, "mediaSource"), "Slug");
    const QDomElement characteristics =
        file.firstChildElement("media").firstChildElement("video").firstChildElement();
    // The placeholder has a fixed size of its own, unrelated to the 4096 by 2160 of the sequences
    // in these tests.
    EXPECT_EQ(textOf(characteristics, "width"), "640");
    EXPECT_EQ(textOf(characteristics, "height"), "480");
    EXPECT_TRUE(file.firstChildElement("media")
                    .firstChildElement("audio")
                    .firstChildElement("samplecharacteristics")
                    .hasChildNodes() == false);

    // The clip items around it: generated names, the full clip id, the clip's own points.
    EXPECT_EQ(textOf(items[0], "name"), "A001_C 0000");
    EXPECT_EQ(items[0].attribute("id"), "A001_C " + clip->getId());
    EXPECT_EQ(textOf(items[0], "in"), "10");
    EXPECT_EQ(textOf(items[0], "out"), "20");
    // The number in a generated name is the item's position, counted through clips and gaps alike:
    // the gap took 0003, so the clip after it is 0004.
    EXPECT_EQ(textOf(items[4], "name"), "A001_C 0004");
    // One clip used again and again: the first file describes it, the later ones name its id only.
    EXPECT_EQ(childNames(items[0].firstChildElement("file")).size(), 9);
    for (int i : {1, 2, 4}) {
        const QDomElement again = items[i].firstChildElement("file");
        EXPECT_EQ(again.attribute("id"), "A001_C001.K7Q");
        EXPECT_FALSE(again.hasChildNodes());
    }
}

// A camera clip's own sound: its sound items point at the camera file that holds it, which exists, not at a
// WAV of the clip's name.
TEST_F(XMLFileExporterTest, SoundItemsOfACameraClipPointAtTheFileThatHoldsTheSound)
{
    auto timeline = exportTimeline("Camera sound", 1, 2);
    // All three clips share this one file. The space in the folder name makes sure that the URL
    // has to be decoded before it is looked up on disk.
    const QString camera = tree.make(QStringLiteral("day 1/A001_C001_0101AB_001.K7Q"));
    const ExportClipPtr video = exportClip(camera, 100, 2);
    const ExportClipPtr first = exportClip(camera, 100, 4);
    const ExportClipPtr second = exportClip(camera, 100, 4);
    // The masks give the two sound clips different channels of the same file, as happens when a
    // stereo recording lies on two tracks.
    first->getBaseAudio()->setPlaybackAudioChannelMask(1);
    second->getBaseAudio()->setPlaybackAudioChannelMask(2);
    place(*timeline, 0, video, 0);
    place(*timeline, 1, first, 0);
    place(*timeline, 2, second, 0);
    const QList<QDomElement> items = clipItems(write({timeline}));
    ASSERT_EQ(items.size(), 3);
    const QString id = items[0].firstChildElement("file").attribute("id");
    EXPECT_EQ(id, "A001_C001_0101AB_001.K7Q");
    const QString url = textOf(items[0].firstChildElement("file"), "pathurl");
    // path() drops the scheme and the localhost part, and FullyDecoded turns %20 back into a
    // space, which leaves a plain path that QFile can test.
    EXPECT_TRUE(QFile::exists(QUrl(url).path(QUrl::FullyDecoded))) << url.toStdString();
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QDomElement file = items[i].firstChildElement("file");
        EXPECT_EQ(file.attribute("id"), id);
        const QString itsUrl = textOf(file, "pathurl");
        // An empty URL is accepted because a file already described earlier in the document is
        // repeated by its id alone.
        EXPECT_TRUE(itsUrl.isEmpty() || QFile::exists(QUrl(itsUrl).path(QUrl::FullyDecoded)))
            << itsUrl.toStdString();
    }
}

TEST_F(XMLFileExporterTest, LinkedVideoAndAudioNameEachOtherInGroupOrder)
{
    auto timeline = exportTimeline("Linked", 1, 2);
    const ExportClipPtr video = mediaClip("shot_0042_001.K7Q");
    const ExportClipPtr left = mediaClip("sound_01.wav", 100, 4);
    const ExportClipPtr right = mediaClip("sound_02.wav", 100, 4);
    // The mask has one bit for each channel: 4 is binary 100, the third channel, and becomes
    // trackindex 3 below. A mask of 1 becomes trackindex 1, so the index counts from one.
    right->getBaseAudio()->setPlaybackAudioChannelMask(4);
    left->getBaseAudio()->setPlaybackAudioChannelMask(1);
    SlugGroup group;
    const TIMELINE::SlugPtr slugs[] = {place(*timeline, 0, video, 0), place(*timeline, 1, left, 0),
                                       place(*timeline, 2, right, 0)};
    // The order in which slugs join the group is the order of the links in the document, so video
    // goes in first here.
    for (auto const& slug : slugs)
        group.addSlugToGroup(slug);

    const QDomDocument doc = write({timeline});
    const QList<QDomElement> items = clipItems(doc);
    ASSERT_EQ(items.size(), 3);
    QStringList ids;
    for (auto const& item : items)
        ids.append(item.attribute("id"));
    // The id is the trimmed base name followed by the full clip id. Digits at the end go, together
    // with an underscore before them: shot_0042_001 becomes shot_0042 and sound_01 becomes sound.
    EXPECT_EQ(ids[0], "shot_0042 " + video->getId());
    EXPECT_EQ(ids[1], "sound " + left->getId());
    for (auto const& item : items) {
        QStringList refs, types;
        for (QDomElement link = item.firstChildElement("link"); !link.isNull();
             link = link.nextSiblingElement("link")) {
            refs.append(textOf(link, "linkclipref"));
            types.append(textOf(link, "mediatype"));
        }
        // Each item lists the whole group, itself included, in the same order. A link that names
        // an id not written for an item would break the connection, which is why the ids are
        // collected from the document first.
        EXPECT_EQ(refs, ids);
        EXPECT_EQ(types, QStringList({"video", "audio", "audio"}));
        // The links are the last children of an item, after its file and filters.
        EXPECT_EQ(childNames(item).mid(childNames(item).size() - 3), QStringList({"link", "link", "link"}));
    }
    // Audio items: source track and channel, a WAV file of the trimmed base name, no metadata or filters.
    const QDomElement audio = items[2];
    EXPECT_EQ(textOf(audio.firstChildElement("sourcetrack"), "mediatype"), "audio");
    EXPECT_EQ(textOf(audio.firstChildElement("sourcetrack"), "trackindex"), "3");
    EXPECT_EQ(textOf(items[1].firstChildElement("sourcetrack"), "trackindex"), "1");
    EXPECT_EQ(audio.firstChildElement("file").attribute("id"), "sound_02.wav");
    EXPECT_TRUE(audio.firstChildElement("file").firstChildElement("metadata").isNull());
    EXPECT_TRUE(audio.firstChildElement("filter").isNull());
    const QDomElement sample = audio.firstChildElement("file")
                                   .firstChildElement("media")
                                   .firstChildElement("audio")
                                   .firstChildElement();
    EXPECT_EQ(textOf(sample, "samplerate"), "48000");
    EXPECT_EQ(textOf(sample, "depth"), "24");
    // The video item carries its three (disabled) framing filters and its QuickTime metadata.
    EXPECT_EQ(elementsNamed(doc, "filter").size(), 3);
    EXPECT_EQ(textOf(items[0].firstChildElement("sourcetrack"), "mediatype"), "video");
}

TEST_F(XMLFileExporterTest, MediaSubstitutionsNameTheFilesAndSizes)
{
    // One row for each way of naming the media. The width here is that of the sequence format; the
    // width inside the file element is worked out separately at the end of the loop.
    struct Row
    {
        char const* label;
        int proxyOption; // -1: no proxies
        bool quicktimes;
        bool mapped;
        char const* fileName;
        char const* width;
    };
    // Proxies add a suffix that depends on the option and leave the sequence width at -1, since no
    // size is passed along with them. Transcoded QuickTimes take the size given to
    // encodeQuicktimes, and the clip's own media keeps the clip's size.
    const Row rows[] = {
        {"proxies half", 2, false, false, "A001_C001_0101AB_001_H.mov", "-1"},
        {"proxies eighth", 8, false, false, "A001_C001_0101AB_001_P.mov", "-1"},
        {"proxies option 0", 0, false, false, "A001_C001_0101AB_001_M.mov", "-1"},
        {"quicktimes, not in map", -1, true, false, "A001_C001_0101AB_001.mov", "1920"},
        {"quicktimes, in map", -1, true, true, "transcode_7.mov", "1920"},
        {"own media", -1, false, false, "A001_C001_0101AB_001.K7Q", "4096"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        auto timeline = exportTimeline("Media", 1, 0);
        const ExportClipPtr clip = mediaClip("A001_C001_0101AB_001.K7Q", 300);
        clip->modeSizes[2] = QSize(2048, 1080);
        clip->modeSizes[8] = QSize(512, 270);
        // The range in use is 100 to 199, with 24 frames of handle on each side, out of 300
        // frames. A transcode that holds just the range and its handles therefore begins at frame
        // 76 of the clip.
        clip->in = 100;
        clip->out = 199;
        clip->handleIn = 24;
        clip->handleOut = 24;
        clip->startFrame = 240; // 00:00:10:00
        place(*timeline, 0, clip, 0);
        XMLFileExporter exporter({timeline}, {});
        // Maps a clip to the file made for it. With quicktimes on, a mapped clip is named by that
        // file; a clip that is not in the map gets its own base name with .mov.
        std::map<boost::shared_ptr<TOVA::Clip>, QString> map;
        if (row.mapped)
            map[clip] = "/qt/transcode_7.mov";
        if (row.proxyOption >= 0)
            exporter.encodeQTProxies(map, row.proxyOption);
        if (row.quicktimes)
            exporter.encodeQuicktimes(map, QSize(1920, 1080));
        const QDomDocument doc = write(exporter);
        const QDomElement item = clipItems(doc).first();
        const QDomElement file = item.firstChildElement("file");
        EXPECT_EQ(file.attribute("id"), row.fileName);
        EXPECT_TRUE(textOf(file, "pathurl").endsWith(QString("/") + row.fileName));
        // The first format in the document belongs to the sequence, which comes before those of
        // any clip items inside it.
        const QDomElement format = elementsNamed(doc, "format").first().firstChildElement();
        EXPECT_EQ(textOf(format, "width"), row.width);
        QStringList keys;
        for (QDomElement m = file.firstChildElement("metadata"); !m.isNull();
             m = m.nextSiblingElement("metadata"))
            keys.append(textOf(m, "key"));
        // The path and size of the camera file are recorded whatever media is named, so the way
        // back to the original is kept. The in point is added except with proxies.
        QStringList expectedKeys = {"com.zarn.pellix.k7qpath", "com.zarn.pellix.k7qfilesize"};
        if (row.proxyOption < 0)
            expectedKeys.append("com.zarn.pellix.k7qin");
        EXPECT_EQ(keys, expectedKeys);
        // The file's time code names its first frame; a transcoded QuickTime starts at in less the handle.
        const QString timecode = textOf(file.firstChildElement("timecode"), "string");
        // The clip starts at frame 240, which is 10 seconds at 24 frames. With quicktimes the file
        // begins at 240 + 100 - 24 = 316, and 316 is 13 times 24 plus 4, hence 00:00:13:04.
        // Proxies cover the whole clip and keep its own start.
        EXPECT_EQ(timecode, row.quicktimes ? "00:00:13:04" : "00:00:10:00");
        // The in point counts from the first frame of the named file. In a transcode only the
        // handle of 24 frames lies before it; in the other files the full 100 frames do.
        EXPECT_EQ(textOf(item, "in"), row.quicktimes ? "24" : "100");
        EXPECT_EQ(textOf(item, "out"), row.quicktimes ? "76" : "200");
        const QDomElement size = file.firstChildElement("media").firstChildElement("video").firstChildElement(
            "samplecharacteristics");
        // A proxy file states the size the clip has at that mode, 2048 for option 2 and 512 for
        // option 8, even though the sequence format above it says -1. In the other rows file and
        // sequence agree.
        const char* expectedWidth = row.proxyOption == 2 ? "2048" : row.proxyOption == 8 ? "512" : row.width;
        if (row.proxyOption == 0)
            expectedWidth = "4096"; // no size of its own at mode 0: the clip answers its source size
        EXPECT_EQ(textOf(size, "width"), expectedWidth);
    }
}

TEST_F(XMLFileExporterTest, PathUrlsEncodeEveryReservedCharacter)
{
    auto timeline = exportTimeline("Paths", 1, 0);
    // The name holds characters that a URL can't carry as they are. A bare # would start a
    // fragment and cut the path short, and ä has to become its two UTF-8 bytes, %C3%A4.
    const ExportClipPtr clip = mediaClip(QStringLiteral("Media A/Day #1/Szene ä.K7Q"));
    place(*timeline, 0, clip, 0);
    const QDomElement file = clipItems(write({timeline})).first().firstChildElement("file");
    const QString expected =
        "file://localhost" +
        QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(tree.root()).canonicalFilePath())
                                .toEncoded(QUrl::FullyEncoded)
                                .mid(7)) +
        "/Media%20A/Day%20%231/Szene%20%C3%A4.K7Q";
    EXPECT_EQ(textOf(file, "pathurl"), expected);
    // The way back: decoding the URL must lead to the file on disk again.
    EXPECT_EQ(QUrl(textOf(file, "pathurl")).path(), QFileInfo(clip->path()).canonicalFilePath());

    // A clip whose file is not there (its card unmounted) is named where it was.
    auto lost = exportTimeline("Lost", 1, 0);
    // QFileInfo gives an empty canonical path for a file that does not exist, so here the clip's
    // path has to be used unresolved. Otherwise the URL would end after localhost.
    place(*lost, 0, exportClip("/nowhere/at/all/B.K7Q", 10), 0);
    const QDomElement lostFile = clipItems(write({lost})).first().firstChildElement("file");
    EXPECT_EQ(textOf(lostFile, "pathurl"), "file://localhost/nowhere/at/all/B.K7Q");
    // The metadata come in the order path, size, in point, so the one before the last is the size,
    // which is 0 for a file that can't be found.
    EXPECT_EQ(lostFile.lastChildElement("metadata")
                  .previousSiblingElement("metadata")
                  .firstChildElement("value")
                  .text(),
              "0");
}

TEST_F(XMLFileExporterTest, ColourCompatibleFilesShareTheirFolder)
{
    auto timeline = exportTimeline("Colour", 1, 0);
    // Two different files in one folder, which is what decides the sharing below.
    place(*timeline, 0, mediaClip("day/A.K7Q"), 0);
    place(*timeline, 0, mediaClip("day/B.K7Q"), 100);
    XMLFileExporter exporter({timeline}, {});
    exporter.setColorCompatible(true);
    const QList<QDomElement> items = clipItems(write(exporter));
    ASSERT_EQ(items.size(), 2);
    const QDomElement first = items[0].firstChildElement("file");
    // In this mode the URL names the folder, with its closing slash, and not the file.
    EXPECT_TRUE(textOf(first, "pathurl").endsWith("/day/"));
    // The second clip refers to the first file's id and brings no description of its own, although
    // its media is B.K7Q: files in a folder that has been described already are not described
    // again.
    EXPECT_EQ(items[1].firstChildElement("file").attribute("id"), "A.K7Q");
    EXPECT_FALSE(items[1].firstChildElement("file").hasChildNodes());
}

TEST_F(XMLFileExporterTest, FramingFiltersAreEnabledOnlyWhenIncluded)
{
    // Both passes use the same clip settings, so any difference in the enabled flags comes from
    // includeFraming alone.
    for (bool include : {false, true}) {
        SCOPED_TRACE(include);
        auto timeline = exportTimeline("Framing", 1, 0);
        const ExportClipPtr clip = mediaClip("F.K7Q");
        clip->getFramingSettings()->setRotation(90.0f);
        clip->getFramingSettings()->setCropSetting(ClipFramingSettings::CropSetting(1));
        place(*timeline, 0, clip, 0);
        XMLFileExporter exporter({timeline}, {});
        exporter.includeFraming(include);
        const QList<QDomElement> filters = elementsNamed(write(exporter), "filter");
        ASSERT_EQ(filters.size(), 3);
        QStringList kinds, enabled;
        for (auto const& filter : filters) {
            kinds.append(textOf(filter.firstChildElement("effect"), "name"));
            enabled.append(textOf(filter, "enabled"));
        }
        // The filters are written in this order in both passes. Leaving framing out switches them
        // off but does not remove them.
        EXPECT_EQ(kinds, QStringList({"Rotate", "Flop", "Crop"}));
        // With framing included, each filter still follows its own setting: rotation and crop were
        // set above, but no flip was, so Flop stays FALSE.
        EXPECT_EQ(enabled, include ? QStringList({"TRUE", "FALSE", "TRUE"})
                                   : QStringList({"FALSE", "FALSE", "FALSE"}));
    }
}

TEST_F(XMLFileExporterTest, UserMetadataFillsCommentsAndLogging)
{
    // The text is read as a whole number, and anything but zero means circled: 7 is true. Text
    // that is no number, empty or "yes", counts as zero and gives false.
    const std::pair<char const*, char const*> circles[] = {
        {"1", "true"}, {"0", "false"}, {"", "false"}, {"yes", "false"}, {"7", "true"}};
    for (auto const& circle : circles) {
        SCOPED_TRACE(circle.first);
        const ExportClipPtr clip = mediaClip("0815.K7Q");
        // A reference to the clip's own info, so the values set through it are the ones the
        // exporter reads.
        ClipZarnInfo& info = *clip->getZarnInfo();
        info.setValue("circle", circle.first, "int");
        info.setValue("cam_notes", "dusty lens", "string");
        info.setValue("scene", "12A", "string");
        info.setValue("shot", "3", "string");
        // The marker sits at frame 5 and has no length. It is written with in 5 and out -1, so -1
        // stands for "no end" and is not a frame.
        clip->markers.append(MarkerFactory::makeMarker(5, 0, "Hero", "take 2", QString()));
        clip->internalSetLabel(boost::make_shared<ClipLabel>());
        clip->getLabel()->setType(ClipLabel::Red);
        // Given as an item and not on a timeline, the clip becomes a clip element directly under
        // the root, without start, end or a running number in its name.
        const QDomDocument doc = write({}, {lazyOf(clip)});
        const QDomElement node = doc.documentElement().firstChildElement("clip");
        // Comments, logging, labels and markers all come before the duration and the file, and
        // sourcetrack closes the list.
        EXPECT_EQ(childNames(node),
                  QStringList({"name", "rate", "uuid", "in", "out", "comments", "logginginfo", "labels",
                               "marker", "duration", "file", "filter", "filter", "filter", "sourcetrack"}));
        // A name made up of digits only is kept whole. Trimming its end digits, as is done for
        // sound_01, would leave nothing of it.
        EXPECT_EQ(node.attribute("id"), "0815 " + clip->getId());
        EXPECT_EQ(textOf(node, "name"), "0815");
        EXPECT_EQ(textOf(node, "duration"), "100");
        EXPECT_EQ(textOf(node.firstChildElement("comments"), "mastercomment2"), "dusty lens");
        EXPECT_EQ(textOf(node.firstChildElement("comments"), "mastercomment1"), "");
        const QDomElement logging = node.firstChildElement("logginginfo");
        EXPECT_EQ(childNames(logging), QStringList({"description", "lognote", "good", "scene", "shottake",
                                                    "scenenote", "shotnote", "takenote"}));
        EXPECT_EQ(textOf(logging, "good"), circle.second);
        EXPECT_EQ(textOf(logging, "scene"), "12A");
        EXPECT_EQ(textOf(logging, "shottake"), "3");
        // The expected text is taken from ClipLabel, so this checks that the label is passed
        // through and not how a colour is spelled.
        EXPECT_EQ(textOf(node.firstChildElement("labels"), "label"),
                  ClipLabel::toFCPXMLString(ClipLabel::Red));
        const QDomElement marker = node.firstChildElement("marker");
        EXPECT_EQ(childNames(marker), QStringList({"name", "in", "out", "comment"}));
        EXPECT_EQ(textOf(marker, "in"), "5");
        EXPECT_EQ(textOf(marker, "out"), "-1");
    }
}

TEST_F(XMLFileExporterTest, BinsBecomeProjectsWithChildren)
{
    auto sequence = exportTimeline("Cut", 1, 0);
    place(*sequence, 0, mediaClip("S.K7Q"), 0);
    auto sequenceClip = boost::make_shared<TOVA::SequenceClip>(sequence);
    sequenceClip->internalSetLabel(boost::make_shared<ClipLabel>());
    sequenceClip->getLabel()->setType(ClipLabel::Blue);
    // The root bin is made empty first because the day bin needs it as its parent. The sequence
    // clip is appended afterwards and so comes second among the children.
    auto root = binOf("Project", {});
    auto day = binOf("Day 1", {lazyOf(mediaClip("D.K7Q"))}, root);
    boost::dynamic_pointer_cast<TOVA::BinClip>(root->getClip())->appendClip(lazyOf(sequenceClip));

    // The same sequence clip is exported twice, once inside the bin and once directly, to compare
    // the two forms.
    const QDomDocument doc = write({}, {root, lazyOf(sequenceClip)});
    const QDomElement project = doc.documentElement().firstChildElement("project");
    // A bin at the top becomes a project, while a bin inside another one stays a bin. Both keep
    // their contents under children.
    EXPECT_EQ(childNames(project), QStringList({"uuid", "labels", "name", "children"}));
    EXPECT_EQ(textOf(project, "name"), "Project");
    const QDomElement children = project.firstChildElement("children");
    EXPECT_EQ(childNames(children), QStringList({"bin", "sequence"}));
    EXPECT_EQ(textOf(children.firstChildElement("bin"), "name"), "Day 1");
    EXPECT_EQ(childNames(children.firstChildElement("bin").firstChildElement("children")),
              QStringList({"clip"}));
    // Inside a bin the label of the sequence clip is added after everything else the sequence
    // writes.
    EXPECT_EQ(children.firstChildElement("sequence").lastChildElement().tagName(), "labels");
    // The same sequence clip given directly carries no labels.
    const QDomElement direct = doc.documentElement().firstChildElement("sequence");
    EXPECT_EQ(direct.lastChildElement().tagName(), "ismasterclip");
}

TEST_F(XMLFileExporterTest, ForbiddenCharactersAreLeftOutOfTheTexts)
{
    // XML 1.0 has no way to write most control characters, lone surrogates or U+FFFE, not even as
    // character references, so a single one would make the whole document unreadable. The name
    // mixes one of each kind with ordinary text.
    QString name = QStringLiteral("Cut");
    name += QChar(0x01);
    name += QStringLiteral(" ");
    name += QChar(0xD800); // a lone surrogate
    name += QStringLiteral("one");
    name += QChar(0x1F);
    name += QChar(0xFFFE);
    auto timeline = exportTimeline(name, 1, 0);
    place(*timeline, 0, mediaClip("T.K7Q"), 0);
    const QDomDocument doc = write({timeline});
    // The characters are removed and not replaced: the ordinary space between them stays, and
    // nothing is put in their place. The libxml2 check in write() would also fail if one were left
    // in.
    EXPECT_EQ(textOf(doc.documentElement().firstChildElement("sequence"), "name"), "Cut one");
}

TEST_F(XMLFileExporterTest, SendingRecordsTheDocumentEventAndLogsThatNoApplicationRuns)
{
    Logger::Instance().setLogLevel(11);
    auto sink = boost::make_shared<CapturingSink>();
    Logger::Instance().addSink(sink);
    // The record of sent events belongs to the process, so it is emptied before anything is
    // counted. The sink likewise has to be in place before the first save, or its messages would
    // be missed.
    zarn::os::clearSentAppleEvents();

    // The folder does not exist, so the save fails, and then no event may be sent: there is no
    // document to hand over.
    XMLFileExporter unwritable({}, {});
    unwritable.sendToFcp(true);
    EXPECT_FALSE(unwritable.save(tree.path("missing/folder/out.xml")));
    EXPECT_TRUE(zarn::os::sentAppleEvents().isEmpty());

    XMLFileExporter exporter({}, {});
    exporter.sendToFcp(true);
    // write() expects save() to return true. The send fails because nothing is there to receive
    // it, yet that is only logged and does not turn a written file into a failed save.
    write(exporter, "sent.xml");
    // The request gets no answer and returns an empty list, but it is recorded as the second
    // event.
    EXPECT_TRUE(XMLFileExporter::requestFCPProjectList().isEmpty());
    // Done before the assertions, because ASSERT_EQ leaves the test at once and would leave the
    // sink attached for later tests. The messages stay readable through the pointer held here.
    Logger::Instance().removeAllSinks();

    const QList<zarn::os::SentAppleEvent> events = zarn::os::sentAppleEvents();
    // Guards the indexing below. Two events means one for the successful save and one for the list
    // request, with none from the failed save.
    ASSERT_EQ(events.size(), 2);
    using zarn::os::fourCharCode;
    EXPECT_EQ(events[0].targetSignature, fourCharCode("KeyG"));
    EXPECT_EQ(events[0].eventClass, fourCharCode("KeyG"));
    EXPECT_EQ(events[0].eventId, fourCharCode("iXML"));
    EXPECT_EQ(events[0].sendMode, 0x21);
    ASSERT_EQ(events[0].parameters.size(), 1);
    EXPECT_EQ(events[0].parameters[0].keyword, fourCharCode("xmlD"));
    EXPECT_EQ(events[0].parameters[0].type, fourCharCode("utf8"));
    // The event carries the very bytes of the saved file, not a second rendering of the document.
    EXPECT_EQ(events[0].parameters[0].data, readFileBytes(tree.path("sent.xml")));
    EXPECT_EQ(events[1].eventId, fourCharCode("fcLP"));
    EXPECT_EQ(events[1].sendMode, 3);
    // The error code comes from the attempt to send, so an event is recorded even when its
    // delivery fails.
    EXPECT_TRUE(sink->contains("Unable to send XML to FCP. AESend error: -600"));
    EXPECT_TRUE(sink->contains("Unable to send FCP project list request. AESend error: -600"));
}

} // namespace
