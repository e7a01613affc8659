/*
 * Writes FCPXML documents with FcpXmlFileExporter and compares their elements, ids, times and
 * names with values worked out by hand. Most tests build a timeline or a clip list, set up an
 * exporter, and pass it to the fixture's write, which saves, runs xmllint and parses the file
 * again. Free helpers then find the resources, the project data and the compound clip, whose
 * places depend on the document version. The exporter's lists of side files and of things left out
 * are read after the save. The last test sends its files through FcpXmlFileImporter instead and
 * compares the cuts.
 */
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/FcpXmlFileImporter.h"

#include "clip/ClipZarnInfo.h"
#include "core/CapturedLog.h"
#include "core/Logger.h"
#include "support/CapturingLogSink.h"

#include "ExportTestSupport.h"
#include "InterchangeTestSupport.h"

#include <QFileInfo>

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include <QFile>

#include <gtest/gtest.h>

using fileexport::FcpXmlFileExporter;
using namespace pellix::test;

namespace {

typedef boost::shared_ptr<TIMELINE::TimeLine_Core> TimelinePtr;

// The test framework builds a new fixture for each test, so each has its own file tree object and
// exporters share no state through it.
class FcpXmlFileExporterTest : public testing::Test
{
protected:
    // Calls that use the default name write over the same file. The returned document is parsed
    // into memory, so one from an earlier call stays usable after the next write.
    QDomDocument write(FcpXmlFileExporter& exporter, QString const& name = QStringLiteral("out.fcpxml"))
    {
        const QString path = tree.path(name);
        EXPECT_TRUE(exporter.save(path));
        EXPECT_EQ(xmllintErrors(path), QString());
        return parseDocumentFile(path);
    }
    // The version is given in tenths: 13 stands for 1.3. A test that needs the exporter
    // afterwards, or other settings, builds its own and calls write.
    QDomDocument writeSequence(TimelinePtr const& timeline, int version = 13)
    {
        FcpXmlFileExporter exporter;
        exporter.setSequence(timeline);
        exporter.setFcpXmlVersion(version);
        return write(exporter);
    }
    ExportClipPtr mediaClip(QString const& relative, long frames = 100, int type = 2)
    {
        // The clip's path comes from the tree, so it is the path that the asset's src is later
        // compared with.
        return exportClip(tree.make(relative), frames, type);
    }

    FileTree tree;
};

// A document of version 1.3 holds its resources and then a library's event beside them; an older one a
// project holding both.
QDomElement resourcesOf(QDomDocument const& doc)
{
    const QDomElement own = doc.documentElement().firstChildElement("resources");
    // A null element can be searched like a real one and gives null again, so the chain needs no
    // check at each step.
    return own.isNull() ? doc.documentElement().firstChildElement("project").firstChildElement("resources")
                        : own;
}

// The element that holds the project data: the project of a sequence, or where a list's clips stand.
QDomElement projectDataOf(QDomDocument const& doc)
{
    const QDomElement event = doc.documentElement().firstChildElement("library").firstChildElement("event");
    if (event.isNull())
        return doc.documentElement().firstChildElement("project");
    // A clip list in version 1.3 has no project element: its clips stand in the event itself,
    // which then carries the name too.
    const QDomElement project = event.firstChildElement("project");
    return project.isNull() ? event : project;
}

QStringList attributeTexts(QDomElement const& element)
{
    QStringList result;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.size(); ++i)
        result.append(map.item(i).nodeName() + "=" + map.item(i).nodeValue());
    // The attribute map has no dependable order, so the texts are sorted before they are compared
    // as a list.
    result.sort();
    return result;
}

// The compound clip of a sequence document.
QDomElement compoundClip(QDomDocument const& doc)
{
    // If a step is missing the result is a null element. Tests use that to see that a sequence was
    // left out.
    return projectDataOf(doc)
        .firstChildElement("sequence")
        .firstChildElement("spine")
        .firstChildElement("clip");
}

TEST_F(FcpXmlFileExporterTest, WithoutInputTheProjectIsNamedAfterTheFileAndHoldsEmptyResources)
{
    FcpXmlFileExporter exporter;
    const QDomDocument doc = write(exporter);
    // Version 1.3 holds its resources and a library beside them, the library's event named as the project.
    EXPECT_EQ(readFileBytes(tree.path("out.fcpxml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n"
              "<fcpxml version=\"1.3\">\n    <resources/>\n    <library>\n"
              "        <event name=\"out\"/>\n    </library>\n</fcpxml>\n");
    EXPECT_EQ(doc.doctype().name(), "fcpxml");
    EXPECT_EQ(doc.documentElement().tagName(), "fcpxml");
    EXPECT_EQ(doc.documentElement().attribute("version"), "1.3");
    EXPECT_EQ(childNames(doc.documentElement()), QStringList({"resources", "library"}));
    // The resources element is written even when it is empty, because the document structure
    // expects it.
    EXPECT_FALSE(resourcesOf(doc).hasChildNodes());
    // Up to 1.2 a project holds its resources.
    {
        FcpXmlFileExporter older;
        older.setFcpXmlVersion(12);
        const QDomDocument twelve = write(older, "older.fcpxml");
        EXPECT_EQ(childNames(twelve.documentElement()), QStringList({"project"}));
        const QDomElement project = twelve.documentElement().firstChildElement();
        EXPECT_EQ(project.attribute("name"), "older");
        EXPECT_EQ(childNames(project), QStringList({"resources"}));
    }

    // The versions 10 to 13 are written as asked. The numbers just outside, 9 and 14, fall back to
    // 1.3.
    const std::pair<int, char const*> versions[] = {{10, "1.0"}, {11, "1.1"}, {12, "1.2"},
                                                    {13, "1.3"}, {9, "1.3"},  {14, "1.3"}};
    for (auto const& version : versions) {
        FcpXmlFileExporter versioned;
        versioned.setFcpXmlVersion(version.first);
        EXPECT_EQ(write(versioned, "My.Cut.fcpxml").documentElement().attribute("version"), version.second);
    }
    // Only the last suffix is cut from the file name, so the dot in My.Cut stays. The file read
    // here is the one from the last turn of the loop, version 1.3, where the event carries the
    // name.
    EXPECT_EQ(projectDataOf(parseDocumentFile(tree.path("My.Cut.fcpxml"))).attribute("name"), "My.Cut");
}

// The format takes r1 and the asset r2, so an id is unique across both kinds of element and a
// reference to it is unambiguous.
TEST_F(FcpXmlFileExporterTest, FormatsAndAssetsShareOneIdCounter)
{
    auto timeline = exportTimeline("Cut", 1, 0);
    const ExportClipPtr clip = mediaClip("Shot_004.K7Q", 500);
    clip->rate = rateOf(24000, 1001);
    clip->in = 10;
    clip->out = 59;
    clip->startFrame = 240; // 00:00:10:00
    place(*timeline, 0, clip, 0);
    place(*timeline, 0, clip, 50); // one clip twice: one asset
    const QDomDocument doc = writeSequence(timeline);
    EXPECT_EQ(childNames(resourcesOf(doc)), QStringList({"format", "asset"}));
    const QDomElement format = resourcesOf(doc).firstChildElement("format");
    // The name is made of the size and the rate: 24000/1001 is about 23.98 and is written as
    // p2398.
    EXPECT_EQ(attributeTexts(format), QStringList({"frameDuration=1001/24000s", "height=2160", "id=r1",
                                                   "name=FFVideoFormat4096x2160p2398", "width=4096"}));
    const QDomElement asset = resourcesOf(doc).firstChildElement("asset");
    EXPECT_EQ(asset.attribute("id"), "r2");
    EXPECT_EQ(asset.attribute("format"), "r1");
    // The number at the end of the file name, _004, is not part of the asset's name.
    EXPECT_EQ(asset.attribute("name"), "Shot");
    EXPECT_EQ(asset.attribute("hasVideo"), "1");
    // The asset covers the whole media, not the 50 frames in use: 500 frames of 1001/24000 s make
    // 500 * 1001 = 500500.
    EXPECT_EQ(asset.attribute("duration"), "500500/24000s");
    EXPECT_EQ(asset.attribute("src"), QString::fromLatin1(QUrl::fromLocalFile(clip->path()).toEncoded()));
    EXPECT_EQ(projectDataOf(doc).firstChildElement("sequence").attribute("format"), "r1");
    // The asset and the media element start at the media's first frame, the clip at its in point.
    EXPECT_EQ(asset.attribute("start"), "240240/24000s");
    const QDomElement node = compoundClip(doc).firstChildElement("spine").firstChildElement("clip");
    // Frame 240 + 10 = 250 of the media's count, and 250 * 1001 = 250250. The asset's own start is
    // 240 * 1001 = 240240.
    EXPECT_EQ(node.attribute("start"), "250250/24000s");
    EXPECT_EQ(node.firstChildElement("video").attribute("start"), "240240/24000s");
    // The picture's offset equals its start, so the clip's start picks the in point inside the
    // picture: 250250 - 240240 = 10010, which is 10 frames.
    EXPECT_EQ(node.firstChildElement("video").attribute("offset"), "240240/24000s");
    EXPECT_EQ(node.firstChildElement("video").attribute("ref"), "r2");
}

// A name depends on size and rate together. A pair that is not in the set gets
// FFVideoFormatRateUndefined, as 1920x1080 does at 48 although the same size has a name at 24.
TEST_F(FcpXmlFileExporterTest, TimelineFormatNamesComeFromTheValidSet)
{
    struct Row
    {
        int width, height;
        std::uint64_t numerator, denominator;
        char const* name;
    };
    // The rates are given with different denominators on purpose: 60000/1000 has to be found as
    // 60, and 30000/1001 as 2997.
    const Row rows[] = {
        {1920, 1080, 24000, 1001, "FFVideoFormat1080p2398"},
        {1280, 720, 60000, 1000, "FFVideoFormat720p60"},
        {3840, 2160, 24000, 1001, "FFVideoFormatRateUndefined"},
        {1920, 1080, 48000, 1000, "FFVideoFormatRateUndefined"},
        // Rates are looked up by value: 24/1 is 24 frames per second.
        {1920, 1080, 24, 1, "FFVideoFormat1080p24"},
        {720, 576, 25000, 1000, "FFVideoFormat720x576p25"},
        {720, 576, 30000, 1000, "FFVideoFormatRateUndefined"},
        {2048, 1556, 30000, 1001, "FFVideoFormat2048x1556p2997"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto timeline = exportTimeline("Cut", 1, 0);
        const ExportClipPtr clip = mediaClip("A.K7Q");
        clip->rate = rateOf(row.numerator, row.denominator);
        clip->sourceSize = QSize(row.width, row.height);
        place(*timeline, 0, clip, 0);
        // The timeline holds a single clip, so that clip's size and rate decide the first format,
        // which is the one checked.
        EXPECT_EQ(resourcesOf(writeSequence(timeline)).firstChildElement("format").attribute("name"),
                  row.name);
    }
}

// Wrappers take the format size from the clip's mode and quicktimes from the size passed in. The
// URL comes from the map when the clip is in it, otherwise from the base path and a file name made
// from the clip.
TEST_F(FcpXmlFileExporterTest, MediaSettingsChooseUrlsAndFormatSizes)
{
    struct Row
    {
        char const* label;
        int wrapperMode; // -1: no wrappers
        bool quicktimes;
        char const* baseName;
        char const* mapped; // the media map's path, or null
        char const* src;
        QStringList formats; // width x height of each format in order
    };
    // A wrapper file name ends in a letter for its mode. For a mapped path ending in _F that
    // letter is replaced, by _H for mode 2 and by _P for mode 8, and a segment ending such as
    // _S001 stays behind it. Wrappers are expected to give two formats, 1920x1080 first and then
    // the mode's size; quicktimes give one.
    const Row rows[] = {
        {"quicktimes, not mapped", -1, true, "Shot_004", nullptr, "file:///Out/Shot.mov", {"1280x720"}},
        {"wrappers, not mapped",
         1,
         false,
         "A001_C001_0101AB",
         nullptr,
         "file:///Out/A001_C001_0101AB_F.mov",
         {"1920x1080", "2048x1080"}},
        {"wrappers, mapped",
         2,
         false,
         "A001_C001_0101AB",
         "/M/A001_C001_0101AB_F.mov",
         "file:///M/A001_C001_0101AB_H.mov",
         {"1920x1080", "1024x540"}},
        {"wrappers, mapped segment",
         8,
         false,
         "A001_C001_0101AB",
         "/M/A001_C001_0101AB_F_S001.mov",
         "file:///M/A001_C001_0101AB_P_S001.mov",
         {"1920x1080", "256x135"}},
        {"quicktimes, mapped",
         -1,
         true,
         "B",
         "/qt/Day 1/B 1.mov",
         "file:///qt/Day%201/B%201.mov",
         {"1280x720"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        auto timeline = exportTimeline("Cut", 1, 0);
        const ExportClipPtr clip = mediaClip(QString::fromLatin1(row.baseName) + ".K7Q");
        // The keys are the wrapperMode numbers of the rows. The three sizes differ, so a format
        // made from the wrong mode shows up.
        clip->modeSizes[1] = QSize(2048, 1080);
        clip->modeSizes[2] = QSize(1024, 540);
        clip->modeSizes[8] = QSize(256, 135);
        place(*timeline, 0, clip, 0);
        // The map is keyed by the clip object. Left empty, it makes the exporter build the path
        // from /Out.
        std::map<boost::shared_ptr<TOVA::Clip>, QString> map;
        if (row.mapped)
            map[clip] = QString::fromLatin1(row.mapped);
        FcpXmlFileExporter exporter;
        exporter.setSequence(timeline);
        exporter.setBasePath("/Out");
        if (row.wrapperMode >= 0)
            exporter.useQtWrappers(map, row.wrapperMode);
        if (row.quicktimes)
            exporter.useQuicktimes(map, QSize(1280, 720));
        const QDomDocument doc = write(exporter);
        EXPECT_EQ(resourcesOf(doc).firstChildElement("asset").attribute("src"), row.src);
        QStringList sizes;
        // Asking for the next sibling by name steps over assets that stand between two formats.
        for (QDomElement f = resourcesOf(doc).firstChildElement("format"); !f.isNull();
             f = f.nextSiblingElement("format"))
            sizes.append(f.attribute("width") + "x" + f.attribute("height"));
        EXPECT_EQ(sizes, row.formats);
    }
}

// A rate with a numerator of 0 must not lead to a division by zero: its times are written as 0s
// and a message is logged.
TEST_F(FcpXmlFileExporterTest, ZeroRatesAndAudioAssets)
{
    // The level and the sink are set on the shared logger before the write, because the message
    // appears while the document is being written.
    Logger::Instance().setLogLevel(11);
    auto sink = boost::make_shared<CapturingSink>();
    Logger::Instance().addSink(sink);
    const ExportClipPtr still = mediaClip("still.K7Q");
    still->rate = rateOf(0, 1000);
    const ExportClipPtr sound = mediaClip("sound.wav", 100, 4);
    FcpXmlFileExporter exporter;
    exporter.setClips({lazyOf(still), lazyOf(sound)});
    const QDomDocument doc = write(exporter);
    // The sink is taken off before the first ASSERT. A failing ASSERT leaves the test at once and
    // would leave the sink on the logger for the tests after it.
    Logger::Instance().removeAllSinks();
    const QList<QDomElement> assets = elementsNamed(doc, "asset");
    ASSERT_EQ(assets.size(), 2);
    EXPECT_EQ(assets[0].attribute("start"), "0s");
    EXPECT_EQ(assets[0].attribute("duration"), "0s");
    // A frame's duration is the rate turned over, 1000/0 here; the 0 is replaced by 1, which gives
    // 1000/1s.
    EXPECT_EQ(elementsNamed(doc, "format")[0].attribute("frameDuration"), "1000/1s");
    EXPECT_TRUE(sink->contains("Zero frame rate numerator passed into frameToTime, defaulting to 0s."));
    // The assets follow the order of the entries, so the second one is the sound.
    EXPECT_EQ(assets[1].attribute("hasAudio"), "1");
    EXPECT_FALSE(assets[1].hasAttribute("format"));
    EXPECT_FALSE(assets[1].hasAttribute("hasVideo"));
    // The sound has no picture format of its own.
    EXPECT_EQ(elementsNamed(doc, "format").size(), 1);
}

// Track 0 holds two clips with gaps before and between them, track 1 the longest clip, and track 2
// the sound. The lengths differ so that each duration can be traced to one item.
TEST_F(FcpXmlFileExporterTest, LanesGapsAndTheCompoundDuration)
{
    auto timeline = exportTimeline("Lanes", 2, 1);
    const ExportClipPtr a = mediaClip("a.K7Q", 1000);
    a->rate = rateOf(24000, 1001);
    a->in = 0;
    a->out = 4;
    const ExportClipPtr b = mediaClip("b.K7Q", 1000);
    b->rate = rateOf(24000, 1001);
    b->in = 0;
    b->out = 9;
    const ExportClipPtr c = mediaClip("c.K7Q", 1000);
    c->rate = rateOf(24000, 1001);
    c->in = 0;
    c->out = 239;
    const ExportClipPtr d = mediaClip("d.wav", 1000, 4);
    d->rate = rateOf(24000, 1001);
    d->in = 0;
    d->out = 99;
    place(*timeline, 0, a, 10); // V1: gap 10, 5 frames, gap 5, 10 frames
    place(*timeline, 0, b, 20);
    place(*timeline, 1, c, 0); // V2: 240 frames from 0
    place(*timeline, 2, d, 0); // A1: 100 frames

    const QDomElement clip = compoundClip(writeSequence(timeline));
    EXPECT_EQ(clip.attribute("name"), "Lanes");
    EXPECT_EQ(clip.attribute("offset"), "0s");
    // The longest track sets the duration: 240 frames * 1001 / 24000 = 10.01 s, written as the
    // reduced fraction 1001/100.
    EXPECT_EQ(clip.attribute("duration"), "1001/100s");
    EXPECT_EQ(childNames(clip), QStringList({"spine", "spine", "spine"}));
    QStringList lanes;
    for (QDomElement spine = clip.firstChildElement("spine"); !spine.isNull();
         spine = spine.nextSiblingElement("spine"))
        lanes.append(spine.attribute("lane") + ":" + childNames(spine).join(","));
    // Video spines are written from the last track to the first. Track 1 with the clip c comes
    // first as lane 0, track 0 with its gaps lies above it as lane 1, and the sound takes -1.
    EXPECT_EQ(lanes, QStringList({"0:clip", "1:gap,clip,gap,clip", "-1:clip"}));
    const QDomElement v1 = clip.firstChildElement("spine").nextSiblingElement("spine");
    const QDomElement gap = v1.firstChildElement("gap");
    // Item times keep the rate's denominator unreduced: 10 frames * 1001 = 10010. The second gap,
    // from frame 15 to frame 20, is 5 * 1001 = 5005.
    EXPECT_EQ(gap.attribute("duration"), "10010/24000s");
    EXPECT_EQ(gap.nextSiblingElement("gap").attribute("duration"), "5005/24000s");
    EXPECT_EQ(v1.firstChildElement("clip").attribute("duration"), "5005/24000s");

    // The main edit is lane 0: named the upper track, the track below it and the sound take the lanes below.
    timeline->setMainTrack(timeline->getTrack(0));
    // The order of the spines stays the same and only the numbers move. Track 1 goes from 0 to -1,
    // track 0 becomes 0, and the sound moves from -1 to -2 to make room.
    QStringList mainLanes;
    const QDomElement main = compoundClip(writeSequence(timeline));
    for (QDomElement spine = main.firstChildElement("spine"); !spine.isNull();
         spine = spine.nextSiblingElement("spine"))
        mainLanes.append(spine.attribute("lane"));
    EXPECT_EQ(mainLanes, QStringList({"-1", "0", "-2"}));

    // Without slugs there is neither a rate nor a size: the sequence is left out, and no format of nothing
    // is written for it.
    const QDomDocument empty = writeSequence(exportTimeline("Empty", 1, 1));
    EXPECT_TRUE(compoundClip(empty).isNull());
    EXPECT_TRUE(elementsNamed(empty, "format").isEmpty());
    EXPECT_TRUE(elementsNamed(empty, "sequence").isEmpty());
}

// A spine lays its items end to end; a dissolve read from another editor overlaps two slugs.
TEST_F(FcpXmlFileExporterTest, AnOverlapIsTrimmedToTheCutSoLaterClipsKeepTheirPlace)
{
    auto timeline = exportTimeline("Dissolve", 1, 0);
    const ExportClipPtr a = mediaClip("a.K7Q", 1000);
    // Clip a has 120 frames from 0 and clip b starts at 96, so 120 - 96 = 24 frames overlap.
    // Trimming a to 96 keeps b at 96 and c at 96 + 72 = 168; without it both would start 24 frames
    // late.
    a->out = 119;
    const ExportClipPtr b = mediaClip("b.K7Q", 1000);
    b->out = 71;
    const ExportClipPtr c = mediaClip("c.K7Q", 1000);
    c->out = 23;
    place(*timeline, 0, a, 0);
    place(*timeline, 0, b, 96); // 24 frames over the end of a
    place(*timeline, 0, c, 168);
    // Has to exist before the write, since the message about the trim is logged during it.
    const CapturedLog log;
    const QDomElement spine = compoundClip(writeSequence(timeline)).firstChildElement("spine");
    QStringList durations;
    // The tag name is kept beside the duration, so a gap slipped in between the clips would show.
    for (QDomElement item = spine.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        durations.append(item.tagName() + " " + item.attribute("duration"));
    // Starts 0, 96 and 168, as on the timeline.
    EXPECT_EQ(durations, QStringList({"clip 96/24s", "clip 72/24s", "clip 24/24s"}));
    EXPECT_TRUE(log.contains("overlaps the next clip by 24 frames; it is trimmed to the cut."));
}

// The three writers name a clip's source by one time code, the absolute one, whatever the clip prefers.
TEST_F(FcpXmlFileExporterTest, AssetsAndClipsStartAtTheAbsoluteTimeCode)
{
    // Makes the preferred time code differ from the absolute one, which the base class still
    // answers from startFrame. A writer that asked for the wrong one would start the asset at 1
    // hour, 86400/24s, instead of at 10 hours.
    class EdgePreferred : public ExportTestClip
    {
    public:
        using ExportTestClip::ExportTestClip;
        bool getPreferredTimeCode(TimeCode& code, long frame) const override
        {
            code.setFromFrameNum(24.0f, std::int32_t(frame + 3600 * 24));
            return true;
        }
    };
    auto clip = boost::make_shared<EdgePreferred>(tree.make("edge.K7Q"), 100);
    clip->startFrame = 10 * 3600 * 24;
    clip->in = 5;
    clip->out = 20;
    auto timeline = exportTimeline("Start", 1, 0);
    place(*timeline, 0, clip, 0);
    const QDomDocument doc = writeSequence(timeline);
    ASSERT_EQ(elementsNamed(doc, "asset").size(), 1);
    // Ten hours at 24 frames are 10 * 3600 * 24 = 864000. The clip adds its in point of 5, and the
    // picture does not.
    EXPECT_EQ(elementsNamed(doc, "asset")[0].attribute("start"), "864000/24s");
    const QDomElement node = compoundClip(doc).firstChildElement("spine").firstChildElement("clip");
    EXPECT_EQ(node.attribute("start"), "864005/24s");
    EXPECT_EQ(node.firstChildElement("video").attribute("start"), "864000/24s");
}

// A clip whose time code passes midnight goes on counting on its own time: its start, its picture's and its
// markers' stand that far past its asset's start, as its asset's duration reaches, where its time code's
// label starts again at 00:00:00:00.
TEST_F(FcpXmlFileExporterTest, AClipPastMidnightStartsAsFarPastItsAssetsStart)
{
    auto clip = boost::make_shared<ExportTestClip>(tree.make("midnight.K7Q"), 100);
    // 23:59:58:00 at 24, cut from two seconds in.
    clip->startFrame = 2073552;
    // A day at 24 frames has 86400 * 24 = 2073600 frames and the media starts 48 before that, so
    // the in point falls exactly on midnight. Wrapped to its label the start would be 0, which
    // lies before the start of the asset.
    clip->in = 48;
    clip->out = 71;
    // Frame 50 is inside the range 48 to 71 and past midnight, so the marker's start has to keep
    // counting too: 2073552 + 50 = 2073602.
    clip->markers.append(MarkerFactory::makeMarker(50, 0, "After", QString(), QString()));
    auto timeline = exportTimeline("Midnight", 1, 0);
    place(*timeline, 0, clip, 0);
    const QDomDocument doc = writeSequence(timeline);
    ASSERT_EQ(elementsNamed(doc, "asset").size(), 1);
    EXPECT_EQ(elementsNamed(doc, "asset")[0].attribute("start"), "2073552/24s");
    const QDomElement node = compoundClip(doc).firstChildElement("spine").firstChildElement("clip");
    EXPECT_EQ(node.attribute("start"), "2073600/24s");
    EXPECT_EQ(node.firstChildElement("video").attribute("start"), "2073552/24s");
    EXPECT_EQ(node.firstChildElement("marker").attribute("start"), "2073602/24s");
}

// The first clip gives the timeline its rate of 24000/1001. The second runs at the rate of the
// row, so a conform-rate is expected where the two differ in value, the version has the element,
// and the rate has a name in it.
TEST_F(FcpXmlFileExporterTest, ClipElementsCarryConformRateRatingMarkersAndMetadata)
{
    struct Row
    {
        char const* label;
        std::uint64_t numerator, denominator;
        int version;
        int rating;
        char const* conform; // srcFrameRate, or null for none
        char const* tcFormat;
        char const* ratingValue; // or null
    };
    // Ratings 1 and 2 are written as reject, 4 and 5 as favorite, and 0 and 3 as no element. The
    // same 24 on 23.976 appears for versions 1.3 and 1.0, and only the newer one carries the
    // conform-rate.
    const Row rows[] = {
        {"24 on 23.976, v13", 24000, 1000, 13, 1, "24", "NDF", "reject"},
        {"24 on 23.976, v10", 24000, 1000, 10, 2, nullptr, "NDF", "reject"},
        // Its time is counted from its non-drop time code, and says so.
        {"29.97", 30000, 1001, 13, 4, "29.97", "NDF", "favorite"},
        {"59.94", 60000, 1001, 13, 5, "59.94", "NDF", "favorite"},
        {"same rate", 24000, 1001, 13, 3, nullptr, "NDF", nullptr},
        // One rate written over another denominator conforms nothing.
        {"same rate over 1001000", 24000000, 1001000, 13, 3, nullptr, "NDF", nullptr},
        {"25 over one", 25, 1, 13, 0, "25", "NDF", nullptr},
        // A rate the element cannot name gets none; the user is told instead.
        {"48", 48, 1, 13, 0, nullptr, "NDF", nullptr},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        auto timeline = exportTimeline("Cut", 2, 0);
        const ExportClipPtr first = mediaClip("first.K7Q", 100);
        first->rate = rateOf(24000, 1001);
        place(*timeline, 0, first, 0);
        const ExportClipPtr clip = mediaClip("second.K7Q", 100);
        clip->rate = rateOf(row.numerator, row.denominator);
        // With equal sizes the two clips differ in rate alone, so the size has no part in the
        // result.
        clip->sourceSize = first->sourceSize;
        clip->rating = row.rating;
        // The range 0 to 20 takes in both markers below, at 12 and at 3; markers outside the range
        // are not written.
        clip->out = 20;
        clip->markers.append(MarkerFactory::makeMarker(12, 0, "Hero", "take 2", QString()));
        clip->markers.append(MarkerFactory::makeMarker(3, 0, "Hero", QString(), QString()));
        clip->getZarnInfo()->setValue("take", "3", "string");
        place(*timeline, 1, clip, 0);
        FcpXmlFileExporter exporter;
        exporter.setSequence(timeline);
        exporter.setFcpXmlVersion(row.version);
        // The video spines start with the last track, so the first spine is track 1 and this is
        // the second clip.
        const QDomElement node =
            compoundClip(write(exporter)).firstChildElement("spine").firstChildElement("clip");
        // The list is filled by the save just above. The expectation works both ways: the message
        // must appear for the 48 row and must be absent from the others.
        EXPECT_EQ(exporter.leftOut().join("\n").contains("second runs at 48 frames per second"),
                  row.numerator == 48);
        ASSERT_FALSE(node.isNull());
        EXPECT_EQ(node.attribute("name"), "second");
        EXPECT_EQ(node.attribute("tcFormat"), row.tcFormat);
        // The list is compared in order, because the document type fixes the order of these
        // children as well as their names.
        QStringList expected;
        if (row.conform)
            expected.append("conform-rate");
        expected.append("video");
        if (row.ratingValue)
            expected.append("rating");
        expected << "marker"
                 << "marker"
                 << "metadata";
        EXPECT_EQ(childNames(node), expected);
        if (row.conform) {
            // The timeline shows a source frame a sequence frame: scaled, as another editor reads it.
            EXPECT_EQ(node.firstChildElement("conform-rate").attribute("scaleEnabled"), "1");
            EXPECT_EQ(node.firstChildElement("conform-rate").attribute("srcFrameRate"), row.conform);
        }
        if (row.ratingValue) {
            EXPECT_EQ(node.firstChildElement("rating").attribute("value"), row.ratingValue);
        }
        // Markers come in the order in which the clip lists them, not by frame: the one at 12
        // precedes the one at 3. Name and comment are joined with a dash, and an empty comment
        // adds nothing to the name.
        const QDomElement marker = node.firstChildElement("marker");
        EXPECT_EQ(marker.attribute("value"), "Hero - take 2");
        EXPECT_EQ(marker.nextSiblingElement("marker").attribute("value"), "Hero");
        const QDomElement md = node.firstChildElement("metadata").firstChildElement();
        EXPECT_EQ(childNames(node.firstChildElement("metadata")), QStringList({"md"}));
        // The clip's "take" value is written under this key, and it is the only entry in the
        // metadata.
        EXPECT_EQ(md.attribute("key"), "com.apple.proapps.studio.shot");
        EXPECT_EQ(md.attribute("value"), "3");
    }
}

// Bit n of the mask stands for channel n + 1: 4 has bit 2 set and gives channel 3, and 12 has bits
// 2 and 3 set and gives "3, 4". The entry -1 is no mask but marks the case without an audio
// object.
TEST_F(FcpXmlFileExporterTest, AudioChannelsAndQuicktimeDurations)
{
    // Each channel the sound plays; sound that plays none names no channel (there is no channel 0).
    const std::pair<long, char const*> masks[] = {
        {1, "1"}, {4, "3"}, {12, "3, 4"}, {0, nullptr}, {-1, nullptr}};
    for (auto const& mask : masks) {
        SCOPED_TRACE(mask.first);
        auto timeline = exportTimeline("Cut", 1, 1);
        place(*timeline, 0, mediaClip("v.K7Q"), 0);
        const ExportClipPtr sound = mediaClip("s.wav", 100, 4);
        if (mask.first < 0)
            sound->hasBaseAudio = false;
        else
            sound->getBaseAudio()->setPlaybackAudioChannelMask(static_cast<unsigned long>(mask.first));
        place(*timeline, 1, sound, 0);
        // The sound's spine is written after the video, so it is the last one.
        const QDomElement lane = compoundClip(writeSequence(timeline)).lastChildElement("spine");
        ASSERT_EQ(lane.attribute("lane"), "-1");
        const QDomElement audio = lane.firstChildElement("clip").firstChildElement("audio");
        ASSERT_FALSE(audio.isNull());
        // Checked apart from the value, because a missing attribute reads as an empty string, just
        // like one written empty.
        EXPECT_EQ(audio.hasAttribute("srcCh"), mask.second != nullptr);
        if (mask.second) {
            EXPECT_EQ(audio.attribute("srcCh"), mask.second);
        }
    }

    // A quicktime holds just the used range and its handles: 24 + 100 + 24 = 148 frames. Otherwise
    // the picture spans the whole media of 1000 frames.
    for (bool quicktimes : {false, true}) {
        const ExportClipPtr clip = mediaClip("q.K7Q", 1000);
        clip->in = 100;
        clip->out = 199;
        clip->handleIn = 24;
        clip->handleOut = 24;
        FcpXmlFileExporter exporter;
        exporter.setClips({lazyOf(clip)});
        if (quicktimes)
            exporter.useQuicktimes({}, QSize(1920, 1080));
        const QDomElement video = elementsNamed(write(exporter), "video").first();
        EXPECT_EQ(video.attribute("duration"), quicktimes ? "148/24s" : "1000/24s");
        EXPECT_EQ(video.attribute("start"), "0/24s");
        EXPECT_EQ(video.attribute("offset"), "0/24s");
    }
}

// The tree is Root with bin A and clip top; A holds bin B, and B holds clip deep. The entries are
// nodes of this tree, so the writer can follow their parents to find the bin names.
TEST_F(FcpXmlFileExporterTest, ClipListsNameProjectsByTheirFirstBinAndKeywordTheirClips)
{
    auto root = binOf("Root", {});
    auto a = binOf("A", {}, root);
    const ExportClipPtr deep = mediaClip("deep.K7Q", 50);
    deep->in = 5;
    deep->out = 14;
    auto b = binOf("B", {lazyOf(deep)}, a);
    const ExportClipPtr top = mediaClip("top.K7Q", 50);
    auto topNode = lazyOf(top);
    // Done by hand because binOf links bins only; the node must be both listed in the root and
    // pointed back at it, as binOf does for its children.
    boost::dynamic_pointer_cast<TOVA::BinClip>(root->getClip())->appendClip(topNode);
    topNode->setParent(root);

    struct Row
    {
        QList<boost::shared_ptr<TOVA::LazyClip>> entries;
        char const* project;
    };
    // A list opened by A, a bin directly below the root, takes its name. One opened by a clip, or
    // by B, which lies a level deeper, takes the file's name "list".
    const Row rows[] = {{{a, topNode}, "A"}, {{topNode, a}, "list"}, {{b}, "list"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.project);
        FcpXmlFileExporter exporter;
        exporter.setClips(row.entries);
        const QDomDocument doc = write(exporter, "list.fcpxml");
        const QDomElement project = projectDataOf(doc);
        EXPECT_EQ(project.attribute("name"), row.project);
        for (QDomElement clip = project.firstChildElement("clip"); !clip.isNull();
             clip = clip.nextSiblingElement("clip")) {
            const QDomElement keyword = clip.firstChildElement("keyword");
            if (clip.attribute("name") == "deep") {
                // The bins are named from the innermost outwards and the root is left out. The
                // result is the same when only B is exported, since A is found through the parent.
                EXPECT_EQ(keyword.attribute("value"), "B, A");
                // The keyword covers the used range: frames 5 to 14 are 10 frames.
                EXPECT_EQ(keyword.attribute("duration"), "10/24s");
                EXPECT_EQ(clip.attribute("duration"), "10/24s");
            } else {
                // The clip top lies directly in the root, which is not used as a keyword.
                EXPECT_TRUE(keyword.isNull());
            }
        }
    }
}

// One sequence is an entry itself and the other lies in a bin; both are found and numbered in the
// order of the walk.
TEST_F(FcpXmlFileExporterTest, SequencesAmongTheEntriesAreWrittenFirstAsDocumentsOfTheirOwn)
{
    auto first = exportTimeline("First", 1, 0);
    place(*first, 0, mediaClip("one.K7Q"), 0);
    auto second = exportTimeline("Second", 1, 0);
    place(*second, 0, mediaClip("two.K7Q"), 0);
    auto bin = binOf("Bin", {lazyOf(boost::make_shared<TOVA::SequenceClip>(second))});
    // The folder has to exist before the save, which puts the side files beside the main one.
    tree.folder("a/b");
    FcpXmlFileExporter exporter;
    // The version is carried over to the side files. In 1.2 the project is the root's first child,
    // which is where the names are read below.
    exporter.setFcpXmlVersion(12);
    exporter.setClips({lazyOf(boost::make_shared<TOVA::SequenceClip>(first)), bin});
    const QDomDocument main = write(exporter, "a/b/project.fcpxml");
    const QDomDocument one = parseDocumentFile(tree.path("a/b/project-sequence-1.fcpxml"));
    const QDomDocument two = parseDocumentFile(tree.path("a/b/project-sequence-2.fcpxml"));
    EXPECT_EQ(xmllintErrors(tree.path("a/b/project-sequence-2.fcpxml")), QString());
    EXPECT_EQ(one.documentElement().firstChildElement().attribute("name"), "First");
    EXPECT_EQ(two.documentElement().firstChildElement().attribute("name"), "Second");
    EXPECT_EQ(two.documentElement().attribute("version"), "1.2");
    // Each separate document counts its own ids from r1.
    EXPECT_EQ(resourcesOf(two).firstChildElement().attribute("id"), "r1");
    EXPECT_FALSE(compoundClip(two).isNull());
    // The side files are written before the main file, so they can't be newer. Equal times are
    // accepted because two quick writes may get the same stamp.
    EXPECT_LE(QFileInfo(tree.path("a/b/project-sequence-2.fcpxml")).lastModified(),
              QFileInfo(tree.path("a/b/project.fcpxml")).lastModified());
    // The main document holds both timelines' resources.
    EXPECT_EQ(elementsNamed(main, "asset").size(), 2);
    // The paths are listed in the order of writing, each named after the main file.
    EXPECT_EQ(exporter.sideFiles(), (QStringList{tree.path("a/b/project-sequence-1.fcpxml"),
                                                 tree.path("a/b/project-sequence-2.fcpxml")}));
    EXPECT_TRUE(exporter.failedSideFiles().isEmpty());

    // A second export into the same folder, of other sequences, leaves the first one's documents be.
    const QByteArray firstSequence = readFileBytes(tree.path("a/b/project-sequence-1.fcpxml"));
    // The prefix comes from the name of the main file, so later-sequence-1 and project-sequence-1
    // can stand in one folder.
    FcpXmlFileExporter later;
    later.setClips({lazyOf(boost::make_shared<TOVA::SequenceClip>(second))});
    write(later, "a/b/later.fcpxml");
    EXPECT_EQ(later.sideFiles(), QStringList{tree.path("a/b/later-sequence-1.fcpxml")});
    EXPECT_EQ(readFileBytes(tree.path("a/b/project-sequence-1.fcpxml")), firstSequence);
    EXPECT_FALSE(QFile::exists(tree.path("a/b/sequence-1.fcpxml")));
}

// An empty sequence has no format of its own: it gets no document and no "0/1s" format of 0 by 0.
TEST_F(FcpXmlFileExporterTest, AnEmptySequenceIsLeftOutWithoutAFormatOfNothing)
{
    auto cut = exportTimeline("Cut", 1, 0);
    place(*cut, 0, mediaClip("one.K7Q"), 0);
    auto empty = exportTimeline("Empty", 1, 0);
    tree.folder("out");
    FcpXmlFileExporter exporter;
    // The empty sequence comes second, so the first still gets the number 1 and no file with the
    // number 2 may appear.
    exporter.setClips({lazyOf(boost::make_shared<TOVA::SequenceClip>(cut)),
                       lazyOf(boost::make_shared<TOVA::SequenceClip>(empty))});
    const QDomDocument main = write(exporter, "out/project.fcpxml");
    EXPECT_EQ(exporter.sideFiles(), QStringList{tree.path("out/project-sequence-1.fcpxml")});
    EXPECT_FALSE(QFile::exists(tree.path("out/project-sequence-2.fcpxml")));
    // The main document is checked as well, because it gathers the resources of every sequence it
    // is given, and an empty one would have neither a rate nor a size to offer.
    for (QDomElement const& format : elementsNamed(main, "format")) {
        EXPECT_NE(format.attribute("frameDuration"), "0/1s");
        EXPECT_NE(format.attribute("width"), "0");
    }
}

// A clip on the timeline carries only the markers within the frames it uses, in its own time, which starts
// at its in point's time code.
TEST_F(FcpXmlFileExporterTest, AClipCarriesOnlyTheMarkersInsideItsRange)
{
    auto timeline = exportTimeline("Cut", 1, 0);
    const ExportClipPtr clip = mediaClip("shot.K7Q", 100);
    clip->startFrame = 10 * 3600 * 24;
    clip->in = 10;
    clip->out = 29;
    // Both ends of the range count as inside: 10 and 29 lie exactly on them, while 5, 30 and 80
    // are outside, 30 by a single frame.
    for (long frame : {5L, 10L, 29L, 30L, 80L})
        clip->markers.append(
            MarkerFactory::makeMarker(frame, 0, QStringLiteral("m%1").arg(frame), QString(), QString()));
    place(*timeline, 0, clip, 0);
    const QDomElement node =
        compoundClip(writeSequence(timeline)).firstChildElement("spine").firstChildElement("clip");
    ASSERT_FALSE(node.isNull());
    QStringList values, starts;
    for (QDomElement marker = node.firstChildElement("marker"); !marker.isNull();
         marker = marker.nextSiblingElement("marker")) {
        values << marker.attribute("value");
        starts << marker.attribute("start");
    }
    EXPECT_EQ(values, (QStringList{"m10", "m29"}));
    // Ten hours are 864000 frames, so the clip and its first marker both start at 864010/24s.
    EXPECT_EQ(node.attribute("start"), QString::number(10 * 3600 * 24 + 10) + "/24s");
    EXPECT_EQ(starts, (QStringList{QString::number(10 * 3600 * 24 + 10) + "/24s",
                                   QString::number(10 * 3600 * 24 + 29) + "/24s"}));
}

} // namespace

namespace {

// The sound of a camera file shares its picture's asset: the sound item starts at that asset's start plus
// its in point, and neither a format nor the sequence's size is made from the sound clip's size.
TEST_F(FcpXmlFileExporterTest, SoundItemsStartInTheirAssetAndMakeUpNoSize)
{
    // Picture and sound use the same range of the same file, so their items must start at the same
    // time although their clips count frames from different starts.
    auto timeline = exportTimeline("Sound", 1, 1);
    const ExportClipPtr picture = mediaClip("A001_C001_0101AB_001.K7Q", 100);
    picture->sourceSize = QSize(64, 32);
    // The expected start is 240 + 12 = 252 frames. Counted from the sound clip's own start of 0 it
    // would be 12, which lies before the start of the shared asset.
    picture->startFrame = 240;
    picture->in = 12;
    picture->out = 35;
    // The sound clip of the same file counts its own frames from 0, and its size is its icon's.
    const ExportClipPtr sound = exportClip(picture->path(), 100, 4);
    sound->sourceSize = QSize(62, 62);
    sound->in = 12;
    sound->out = 35;
    place(*timeline, 0, picture, 0);
    place(*timeline, 1, sound, 0);
    const QDomDocument doc = writeSequence(timeline);
    const QList<QDomElement> formats = elementsNamed(doc, "format");
    QStringList sizes;
    for (QDomElement const& format : formats)
        sizes << format.attribute("width") + "x" + format.attribute("height");
    // The 62x62 of the sound must not appear, neither as a format of its own nor as the size of
    // the sequence.
    EXPECT_EQ(sizes, QStringList({"64x32"}));
    EXPECT_EQ(elementsNamed(doc, "asset").size(), 1);
    // The first spine of the compound clip is the video and the last the sound.
    const QDomElement spines = compoundClip(doc);
    const QDomElement video = spines.firstChildElement("spine").firstChildElement("clip");
    const QDomElement audio = spines.lastChildElement("spine").firstChildElement("clip");
    ASSERT_FALSE(video.isNull());
    ASSERT_FALSE(audio.isNull());
    EXPECT_EQ(audio.attribute("start"), video.attribute("start"));
    EXPECT_FALSE(audio.hasAttribute("format"));
    EXPECT_EQ(audio.firstChildElement("audio").attribute("start"),
              video.firstChildElement("video").attribute("start"));
}

} // namespace

namespace {

// What the reader makes of a written lane: "record:in-out" for each entry.
QStringList laneSpans(import::EditEntrySequenceTrack const& track)
{
    // The out point is the last frame used, as in the clips, so 100-139 is 40 frames.
    QStringList spans;
    for (auto const& entry : track.entries)
        spans << QStringLiteral("%1:%2-%3").arg(entry->recordIn).arg(entry->sourceIn).arg(entry->sourceOut);
    return spans;
}

// Every rate a timeline can have, written and read back by our own reader: the same cuts, the same points
// and the same rate. The media's time code starts at 10:00:00:00.
TEST_F(FcpXmlFileExporterTest, EveryRateReadsBackToTheSameCuts)
{
    // Whole rates are given over 1 and the others over 1001, so both ways of writing a time are
    // read back.
    const std::pair<std::uint64_t, std::uint64_t> rates[] = {
        {24000, 1001}, {24, 1},       {25, 1}, {30000, 1001}, {30, 1},        {48000, 1001}, {48, 1},
        {50, 1},       {60000, 1001}, {60, 1}, {100, 1},      {120000, 1001}, {120, 1}};
    for (auto const& [numerator, denominator] : rates) {
        // The slash is fine in the sequence's name, but the file name below joins the two numbers
        // with a hyphen, as a slash there would name a folder.
        const QString label = QStringLiteral("%1/%2").arg(numerator).arg(denominator);
        SCOPED_TRACE(label.toStdString());
        auto timeline = exportTimeline(QStringLiteral("Cut ") + label, 1, 1);
        const ExportClipPtr picture = mediaClip("A001_C001_0101AB_001.K7Q", 600);
        picture->rate = rateOf(numerator, denominator);
        // Ten hours are 36000 seconds, counted at the rounded rate: 24000/1001 rounds to 24 and
        // gives 864000.
        picture->startFrame = int(36000 * std::lround(double(numerator) / double(denominator)));
        picture->in = 100;
        picture->out = 139;
        // The sound keeps its start at 0, unlike the picture of the same file, and must still read
        // back with the points 100 to 139.
        const ExportClipPtr sound = exportClip(picture->path(), 600, 4);
        sound->rate = picture->rate;
        sound->in = 100;
        sound->out = 139;
        place(*timeline, 0, picture, 0);
        const ExportClipPtr second = mediaClip("A001_C002_0101AB_001.K7Q", 600);
        second->rate = picture->rate;
        second->startFrame = picture->startFrame;
        second->in = 250;
        second->out = 309;
        // The first clip ends after frame 39, so 48 empty frames lie before this one. The gap must
        // survive the round trip for the reader to give 88 again.
        place(*timeline, 0, second, 88);
        place(*timeline, 1, sound, 0);

        const QString path = tree.path(QStringLiteral("round-%1-%2.fcpxml").arg(numerator).arg(denominator));
        FcpXmlFileExporter exporter;
        exporter.setSequence(timeline);
        ASSERT_TRUE(exporter.save(path));
        EXPECT_EQ(xmllintErrors(path), QString());

        TestProgress progress;
        import::FcpXmlFileImporter importer;
        // The importer gets its progress object before load is called.
        importer.setProgress(&progress.progress);
        importer.load(path, QString());
        // A missing first item gives a null pointer and the cast keeps it null, so the ASSERT
        // below reports it before it is used.
        const auto bin = boost::dynamic_pointer_cast<import::EditEntryBin>(
            importer.getEditEntryProject().root->items.value(0));
        ASSERT_TRUE(bin);
        const auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(bin->items.value(0));
        ASSERT_TRUE(sequence);
        // The lanes are looked up by number, 0 for the video and -1 for the sound. The count is
        // checked first, so at is not called for a lane that is absent.
        ASSERT_EQ(sequence->videoLanes.count(0), 1u);
        EXPECT_EQ(laneSpans(*sequence->videoLanes.at(0)), (QStringList{"0:100-139", "88:250-309"}));
        ASSERT_EQ(sequence->audioLanes.count(-1), 1u);
        EXPECT_EQ(laneSpans(*sequence->audioLanes.at(-1)), QStringList{"0:100-139"});
        // Cross-multiplied, so the same rate over another denominator passes: 24000/1000 and 24/1
        // both give 24000.
        EXPECT_EQ(sequence->rateNumerator * denominator, sequence->rateDenominator * numerator);
        // The path has gone through the encoded URL of the asset and has to come back as it was.
        EXPECT_EQ(sequence->videoLanes.at(0)->entries.value(0)->file->getPath(), picture->path());
    }
}

} // namespace
