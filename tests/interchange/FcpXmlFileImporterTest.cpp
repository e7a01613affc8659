// The Final Cut X reader over small documents: versions, the result tree, storyline placement, clip
// source ranges and every error text.
#include "interchange/FcpXmlFileImporter.h"
#include "core/CapturedLog.h"
#include "core/EntityBomb.h"
#include "interchange/FileImporterException.h"
#include "interchange/InterchangeTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

using pellix::test::FileTree;
using pellix::test::TestProgress;

struct Loaded
{
    QString error;
    import::EditEntryList entries;
    import::EditEntryProject project;
    QStringList notes;
    boost::shared_ptr<import::EditEntryBin> bin() const
    {
        return boost::dynamic_pointer_cast<import::EditEntryBin>(project.root->items.value(0));
    }
    boost::shared_ptr<import::EditEntrySequence> sequence() const
    {
        return boost::dynamic_pointer_cast<import::EditEntrySequence>(bin()->items.value(0));
    }
};

Loaded load(QByteArray const& xml, QString const& projectName = QString(), int cancelFrom = -1)
{
    FileTree tree;
    const QString path = tree.write(QStringLiteral("list.fcpxml"), xml);
    TestProgress progress;
    progress.cancelFrom = cancelFrom;
    import::FcpXmlFileImporter importer;
    importer.setProgress(&progress.progress);
    Loaded result;
    try {
        importer.load(path, projectName);
    } catch (import::FileImporterException const& error) {
        // The reader's own text, without the heading every importer error carries.
        result.error = error.message()
                           .remove(QStringLiteral("File Importer Error: "))
                           .remove(QRegularExpression(QStringLiteral(" at line \\d+$")));
    }
    result.entries = importer.getEditEntryList();
    result.project = importer.getEditEntryProject();
    result.notes = importer.importNotes();
    return result;
}

QByteArray resources(QByteArray const& rate = "1/24s", QByteArray const& assetStart = "")
{
    return "<resources><format id=\"f24\" frameDuration=\"" + rate +
           "\" width=\"1920\" height=\"1080\"/><format id=\"f25\" frameDuration=\"1/25s\"/>"
           "<asset id=\"r1\" src=\"file:///Media/My%20Clip_P.mov\"" +
           (assetStart.isEmpty() ? QByteArray() : " start=\"" + assetStart + "\"") +
           "/><asset id=\"r2\" src=\"file:///Media/A001_C002_0915XY_001.wav\"/></resources>";
}

// A 1.x document with one event, one project and its sequence's primary storyline.
QByteArray document(QByteArray const& spine, QByteArray const& version = "1.4",
                    QByteArray const& res = resources(), QByteArray const& sequenceAttributes = "")
{
    if (version.startsWith("1.") && version.mid(2, 1).toInt() <= 3)
        return "<fcpxml version=\"" + version + "\"><project name=\"P\">" + res +
               "<sequence format=\"f24\" " + sequenceAttributes + "><spine>" + spine +
               "</spine></sequence></project></fcpxml>";
    return "<fcpxml version=\"" + version + "\">" + res +
           "<library><event name=\"E\"><project name=\"P\"><sequence format=\"f24\" " + sequenceAttributes +
           "><spine>" + spine + "</spine></sequence></project></event></library></fcpxml>";
}

struct Range
{
    std::int32_t recordIn;
    std::int64_t sourceIn;
    std::int64_t sourceOut;
};

// The first entry's source in point, or a marker value with the error when nothing was read.
std::int64_t firstSourceIn(Loaded const& loaded)
{
    EXPECT_EQ(loaded.error, QString());
    return loaded.entries.isEmpty() ? std::int64_t(-99999) : loaded.entries[0]->sourceIn;
}

Range range(boost::shared_ptr<import::EditEntry> const& entry)
{
    return {entry->recordIn, entry->sourceIn, entry->sourceOut};
}

void expectRange(boost::shared_ptr<import::EditEntry> const& entry, Range expected)
{
    ASSERT_TRUE(entry);
    const Range got = range(entry);
    EXPECT_EQ(got.recordIn, expected.recordIn);
    EXPECT_EQ(got.sourceIn, expected.sourceIn);
    EXPECT_EQ(got.sourceOut, expected.sourceOut);
}

TEST(FcpXmlFileImporterTest, TimeValuesBecomeTruncatedFrameCounts)
{
    // An asset clip with neither offset nor asset start runs from 0 for its duration; -2: left out as
    // unreadable, -3: as longer than any timeline.
    const struct
    {
        char const* frameDuration;
        char const* duration;
        std::int64_t frames;
    } cases[] = {
        {"1001/24000s", "1001/24000s", 1},
        {"1/24s", "86400/2400s", 864},
        {"1/24s", "3003/24000s", 3},
        {"1001/24000s", "-1001/24000s", -2}, // a length below zero is none
        {"1/24s", "3.5s", -2},
        {"1/24s", "1/0s", -2},
        {"1/24s", "0s", 0},
        {"1/24s", "5s", 120},
        {"1/24s", "9223372036854775807/3s", -3}, // the product needs 128 bits
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.frameDuration) + " " + c.duration);
        const Loaded loaded =
            load(document("<asset-clip ref=\"r1\" duration=\"" + QByteArray(c.duration) + "\"/>", "1.6",
                          resources(c.frameDuration)));
        ASSERT_EQ(loaded.error, QString());
        if (c.frames == -2) {
            // A time that reads as nothing leaves the clip out, and the import names it.
            EXPECT_TRUE(loaded.entries.isEmpty());
            EXPECT_EQ(loaded.notes,
                      QStringList{QStringLiteral("Asset clip \"My Clip\": its duration \"%1\" cannot be "
                                                 "read; the clip is left out.")
                                      .arg(QLatin1String(c.duration))});
            continue;
        }
        if (c.frames == -3) {
            EXPECT_TRUE(loaded.entries.isEmpty());
            EXPECT_EQ(loaded.notes,
                      QStringList{QStringLiteral("Asset clip \"My Clip\": its duration \"%1\" lies "
                                                 "outside any timeline; the clip is left out.")
                                      .arg(QLatin1String(c.duration))});
            continue;
        }
        ASSERT_EQ(loaded.entries.size(), 1);
        EXPECT_TRUE(loaded.notes.isEmpty());
        EXPECT_EQ(loaded.entries[0]->sourceOut - loaded.entries[0]->sourceIn + 1, c.frames);
    }
}

TEST(FcpXmlFileImporterTest, VersionsAndDocumentShapes)
{
    const QString unknown = QStringLiteral("Unknown FCPXML version: supported are 1.0 - 1.7.");
    const QByteArray topProject = "<project name=\"Top\">" + resources() +
                                  "<sequence format=\"f24\"><spine><asset-clip ref=\"r1\" duration=\"1s\"/>"
                                  "</spine></sequence></project>";
    const struct
    {
        QByteArray xml;
        QString error;
    } cases[] = {
        {document("<asset-clip ref=\"r1\" duration=\"1s\"/>", "1.7"), QString()},
        {document("<asset-clip ref=\"r1\" duration=\"1s\"/>", "1.5d1"), QString()},
        {document("", "1.8"), unknown},
        {document("", "2.0"), unknown},
        {"<fcpxml>" + topProject + "</fcpxml>", QString()},
        {"<fcpxml version=\"1.3\">" + topProject + "</fcpxml>", QString()},
        {"<xmeml version=\"4\"/>", QStringLiteral("Unexpected element xmeml within the element root")},
        // A 1.3 document may hold its resources and library as later versions do.
        {"<fcpxml version=\"1.3\">" + resources() +
             "<library><event name=\"E\"><project name=\"P\"><sequence format=\"f24\"><spine>"
             "<asset-clip ref=\"r1\" duration=\"1s\"/></spine></sequence></project></event></library>"
             "</fcpxml>",
         QString()},
        {"<fcpxml version=\"1.3\"><clip/></fcpxml>",
         QStringLiteral("Unexpected element clip within the element fcpxml")},
        {"<fcpxml version=\"1.4\"><broken></fcpxml>", QStringLiteral("Opening and ending tag mismatch.")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        const Loaded loaded = load(c.xml);
        EXPECT_EQ(loaded.error, c.error);
        if (c.error.isEmpty()) {
            ASSERT_EQ(loaded.entries.size(), 1);
            EXPECT_EQ(loaded.entries[0]->name, QStringLiteral("My Clip"));
            EXPECT_EQ(loaded.entries[0]->file->getPath(), QStringLiteral("/Media/My Clip_P.mov"));
        }
    }
}

TEST(FcpXmlFileImporterTest, EventsNameTheBinAndOnlyTheSelectedProjectFillsTheSequence)
{
    const QByteArray xml = "<fcpxml version=\"1.5\">" + resources() +
                           "<library><event name=\"E1\"><clip name=\"c1\" format=\"f24\" duration=\"1s\">"
                           "<video ref=\"r1\"/></clip><project name=\"A\"/></event>"
                           "<event name=\"E2\"><project name=\"B\"><sequence format=\"f24\"><spine>"
                           "<asset-clip ref=\"r2\" duration=\"2s\"/></spine></sequence></project>"
                           "<project name=\"A\"/><unknown><deep/></unknown></event></library></fcpxml>";
    const Loaded loaded = load(xml, QStringLiteral("B"));
    ASSERT_EQ(loaded.error, QString());
    EXPECT_EQ(loaded.bin()->name, QStringLiteral("E2"));
    EXPECT_EQ(loaded.sequence()->name, QStringLiteral("E2"));
    ASSERT_EQ(loaded.bin()->items.size(), 2); // the sequence, then the event's clip
    ASSERT_EQ(loaded.sequence()->tracks.size(), 1);
    EXPECT_EQ(loaded.sequence()->tracks[0]->entries[0]->name, QStringLiteral("A001_C002_0915XY"));

    FileTree tree;
    import::FcpXmlFileImporter importer;
    // The two projects named A are told apart by their events.
    EXPECT_EQ(importer.GetProjectNames(tree.write(QStringLiteral("n.fcpxml"), xml)),
              (QStringList{QStringLiteral("A (E1)"), QStringLiteral("B"), QStringLiteral("A (E2)")}));
    EXPECT_THROW(importer.GetProjectNames(tree.path(QStringLiteral("missing.fcpxml"))),
                 import::FileImporterOpenException);
}

TEST(FcpXmlFileImporterTest, CancelStopsTheRead)
{
    EXPECT_EQ(load(document("<asset-clip ref=\"r1\" duration=\"1s\"/>"), QString(), 3).error,
              QStringLiteral("Canceled by user"));
}

TEST(FcpXmlFileImporterTest, StorylinePlacement)
{
    // Clips without offsets follow each other; a gap moves the next one on.
    const Loaded laid = load(document("<clip format=\"f24\" duration=\"2s\"><video ref=\"r1\"/></clip>"
                                      "<clip format=\"f24\" duration=\"1s\"><video ref=\"r1\"/></clip>"
                                      "<gap duration=\"0.5s\"/><gap duration=\"12/24s\"/>"
                                      "<clip format=\"f24\" duration=\"1s\"><video ref=\"r1\"/></clip>"));
    ASSERT_EQ(laid.error, QString());
    ASSERT_EQ(laid.entries.size(), 3);
    EXPECT_EQ(laid.entries[0]->recordIn, 0);
    EXPECT_EQ(laid.entries[1]->recordIn, 48);
    EXPECT_EQ(laid.entries[2]->recordIn, 84);

    // A gap's offset is a time of its parent placed on the timeline: 100 + 500 − 80.
    const Loaded gap =
        load(document("<clip format=\"f24\" offset=\"500/24s\" start=\"80/24s\" duration=\"100s\">"
                      "<gap offset=\"100/24s\"><video ref=\"r2\"/></gap></clip>"));
    ASSERT_EQ(gap.error, QString());
    ASSERT_EQ(gap.entries.size(), 1);
    EXPECT_EQ(gap.entries[0]->recordIn, 520);

    // Lanes: a blank spine lane still gets its track; the order is video ascending, then audio descending.
    const Loaded lanes = load(document(
        "<clip format=\"f24\" lane=\"1\" duration=\"1s\"><spine lane=\"2\"/><video ref=\"r1\"/></clip>"
        "<clip format=\"f24\" duration=\"1s\"><video ref=\"r1\"/><audio ref=\"r2\" lane=\"-2\"/>"
        "<audio ref=\"r2\"/><audio ref=\"r2\" lane=\"-1\"/></clip>"));
    ASSERT_EQ(lanes.error, QString());
    auto const& sequence = *lanes.sequence();
    std::vector<std::pair<bool, int>> order;
    for (auto const& track : sequence.tracks) {
        for (auto const& lane : sequence.videoLanes)
            if (lane.second == track)
                order.push_back({true, lane.first});
        for (auto const& lane : sequence.audioLanes)
            if (lane.second == track)
                order.push_back({false, lane.first});
    }
    const std::vector<std::pair<bool, int>> expected{{true, 0},  {true, 1},   {true, 3},
                                                     {false, 0}, {false, -1}, {false, -2}};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(sequence.videoLanes.at(3)->entries.isEmpty());
    EXPECT_FALSE(sequence.audioLanes.at(0)->isVideo);
}

TEST(FcpXmlFileImporterTest, AuditionsAndRatings)
{
    const Loaded audition = load(
        document("<clip format=\"f24\" duration=\"1s\"><video ref=\"r1\"/></clip>"
                 "<audition><video ref=\"r2\"/><clip duration=\"1s\"><video ref=\"r1\"/></clip></audition>"
                 "<audition><title/><clip duration=\"1s\"><video ref=\"r1\"/></clip></audition>"));
    ASSERT_EQ(audition.error, QString());
    ASSERT_EQ(audition.entries.size(), 2); // the clip, then the audition's video completing it again
    EXPECT_EQ(audition.entries[1]->name, QStringLiteral("A001_C002_0915XY"));

    const struct
    {
        char const* value;
        int rating;
    } ratings[] = {{"favorite", 5}, {"reject", 1}, {"Favorite", 0}};
    for (auto const& r : ratings) {
        const Loaded loaded = load(document("<asset-clip ref=\"r1\" duration=\"1s\"><rating value=\"" +
                                            QByteArray(r.value) + "\"/></asset-clip>"));
        ASSERT_EQ(loaded.entries.size(), 1);
        EXPECT_EQ(loaded.entries[0]->rating, r.rating) << r.value;
    }
}

TEST(FcpXmlFileImporterTest, ClipSourceRanges)
{
    const QByteArray clip = "<clip format=\"f24\" offset=\"0s\" start=\"10s\" duration=\"5s\">"
                            "<video ref=\"r1\" offset=\"0s\" start=\"0s\" duration=\"20s\"/></clip>";
    const Loaded plain = load(document(clip));
    ASSERT_EQ(plain.entries.size(), 1);
    expectRange(plain.entries[0], {0, 240, 359});
    EXPECT_EQ(plain.entries[0]->sourceTrack, 0);

    const QByteArray late =
        "<clip format=\"f24\" start=\"0s\" duration=\"5s\"><video ref=\"r1\" offset=\"10s\"/>"
        "</clip>";
    EXPECT_EQ(firstSourceIn(load(document(late, "1.5"))), -240);
    EXPECT_EQ(firstSourceIn(load(document(late, "1.2"))), 0);

    // A 25 fps clip in a 24 fps sequence: the offset is read again at the clip's rate in old versions.
    const QByteArray mixed =
        "<clip format=\"f25\" start=\"10s\" duration=\"5s\"><video ref=\"r1\" offset=\"4s\"/>"
        "</clip>";
    EXPECT_EQ(firstSourceIn(load(document(mixed, "1.5"))), 150);
    EXPECT_EQ(firstSourceIn(load(document(mixed, "1.2"))), 146);

    // Read into an event, a bin without a format: no warning, and the offset is not read again.
    {
        const CapturedLog log;
        const Loaded event = load("<fcpxml version=\"1.2\"><project name=\"P\">" + resources() + mixed +
                                  "</project></fcpxml>");
        EXPECT_EQ(firstSourceIn(event), 150);
        EXPECT_FALSE(log.contains("clip framerate"));
    }

    // The sound of another asset below the clip is an item of its own: the clip keeps its picture.
    const Loaded separate =
        load(document("<clip format=\"f24\" duration=\"5s\"><video ref=\"r1\" duration=\"5s\"/>"
                      "<audio ref=\"r2\" lane=\"-1\"/></clip>"));
    ASSERT_EQ(separate.entries.size(), 2);
    EXPECT_EQ(separate.entries[0]->name, QStringLiteral("My Clip"));
    EXPECT_EQ(separate.entries[0]->sourceTrack, 0);
    EXPECT_EQ(separate.entries[1]->name, QStringLiteral("A001_C002_0915XY"));
    EXPECT_EQ(separate.entries[1]->sourceTrack, 1);
    expectRange(separate.entries[1], {0, 0, 119});
    EXPECT_EQ(separate.sequence()->audioLanes.at(-1)->entries.value(0), separate.entries[1]);

    // The clip's own sound below it, of the same asset, is the one entry on both lanes.
    const Loaded shared =
        load(document("<clip format=\"f24\" duration=\"5s\"><video ref=\"r1\" duration=\"5s\">"
                      "<audio ref=\"r1\" lane=\"-1\"/></video></clip>"));
    ASSERT_EQ(shared.entries.size(), 2);
    EXPECT_EQ(shared.entries[0], shared.entries[1]);
    EXPECT_EQ(shared.entries[0]->recordIn, 0);

    // Beside its picture, in either order, the clip's own sound is the same piece: at the clip's offset, for
    // its duration, from its start; not after the picture's duration and as the whole asset.
    for (QByteArray const& media :
         {QByteArray("<video ref=\"r1\" offset=\"0s\" duration=\"5s\" start=\"0s\"/>"
                     "<audio ref=\"r1\" lane=\"-1\" offset=\"0s\" duration=\"5s\" start=\"0s\"/>"),
          QByteArray("<audio ref=\"r1\" lane=\"-1\" offset=\"0s\" duration=\"5s\" start=\"0s\"/>"
                     "<video ref=\"r1\" offset=\"0s\" duration=\"5s\" start=\"0s\"/>")}) {
        SCOPED_TRACE(media.toStdString());
        const Loaded piece =
            load(document("<clip format=\"f24\" offset=\"1s\" duration=\"1s\" start=\"3s\">" + media +
                          "</clip><clip format=\"f24\" duration=\"1s\">"
                          "<video ref=\"r1\" duration=\"5s\"/></clip>"));
        ASSERT_EQ(piece.entries.size(), 3);
        EXPECT_EQ(piece.entries[0], piece.entries[1]);
        expectRange(piece.entries[0], {24, 72, 95});
        EXPECT_EQ(piece.sequence()->videoLanes.at(0)->entries.value(0), piece.entries[0]);
        EXPECT_EQ(piece.sequence()->audioLanes.at(-1)->entries.value(0), piece.entries[0]);
        // The next clip on the storyline follows the first one's duration.
        expectRange(piece.entries[2], {48, 0, 23});
    }
}

// Sound on the third lane below, in the shape our writer gives it: the channels its "srcCh" lists are the
// ones it plays; a channel its asset does not have (past its "audioChannels", past the 32 a mask holds, 0,
// not a number) is left out and named with what the sound plays instead: those left, else its lane's.
TEST(FcpXmlFileImporterTest, AnAudioElementsSourceChannelsWinOverItsLane)
{
    struct Case
    {
        QByteArray asset; // what the sound asset says of its channels
        QByteArray attribute;
        std::int64_t sourceTrack;
        std::uint64_t soundChannels;
        char const* note;
    };
    const Case cases[] = {
        {"", "", 3, 0, nullptr},
        {"", " srcCh=\"1\"", 1, 1, nullptr},
        {"", " srcCh=\"3, 4\"", 3, 12, nullptr},
        {"", " srcCh=\"0\"", 3, 0,
         "its srcCh \"0\" names channel 0, which its asset (channels 1 to 32 at most) does not have; it "
         "plays channel 3, its lane's."},
        {"", " srcCh=\"33\"", 3, 0,
         "its srcCh \"33\" names channel 33, which its asset (channels 1 to 32 at most) does not have; it "
         "plays channel 3, its lane's."},
        {"", " srcCh=\"L\"", 3, 0,
         "its srcCh \"L\" names channel L, which its asset (channels 1 to 32 at most) does not have; it "
         "plays channel 3, its lane's."},
        {"audioChannels=\"2\"", " srcCh=\"2\"", 2, 2, nullptr},
        {"audioSources=\"2\" audioChannels=\"2\"", " srcCh=\"3, 4\"", 3, 12, nullptr},
        {"audioChannels=\"2\"", " srcCh=\"99\"", 1, 0,
         "its srcCh \"99\" names channel 99, which its asset (2 channels) does not have; it plays channel 1, "
         "its asset's first."},
        {"audioChannels=\"2\"", " srcCh=\"99, 4294967296, -1, 0\"", 1, 0,
         "its srcCh \"99, 4294967296, -1, 0\" names channels 99, 4294967296, -1, 0, which its asset (2 "
         "channels) does not have; it plays channel 1, its asset's first."},
        {"audioChannels=\"2\"", " srcCh=\"2, 3\"", 2, 2,
         "its srcCh \"2, 3\" names channel 3, which its asset (2 channels) does not have; it plays channel 2 "
         "of those it names."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.asset.toStdString() + c.attribute.toStdString());
        QByteArray res = resources();
        if (!c.asset.isEmpty())
            res.replace(".wav\"", ".wav\" " + c.asset);
        const Loaded loaded = load(document("<clip format=\"f24\" duration=\"2s\"><spine lane=\"-3\">"
                                            "<clip format=\"f24\" offset=\"0s\" duration=\"1s\"><audio "
                                            "ref=\"r2\"" +
                                                c.attribute + "/></clip></spine></clip>",
                                            "1.4", res));
        ASSERT_EQ(loaded.error, QString());
        ASSERT_EQ(loaded.sequence()->audioLanes.count(-3), 1u);
        auto const entry = loaded.sequence()->audioLanes.at(-3)->entries.value(0);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->sourceTrack, c.sourceTrack);
        EXPECT_EQ(entry->soundChannels, c.soundChannels);
        if (c.note) {
            EXPECT_EQ(loaded.notes,
                      QStringList{QStringLiteral("Sound \"A001_C002_0915XY\" at frame 0 of lane -3: ") +
                                  QString::fromLatin1(c.note)});
        } else {
            EXPECT_EQ(loaded.notes, QStringList());
        }
    }
}

TEST(FcpXmlFileImporterTest, AssetClipSourceRanges)
{
    const QByteArray res = resources("1/24s", "3600s");
    const Loaded loaded =
        load(document("<asset-clip ref=\"r1\" offset=\"3600s\" start=\"3610s\" duration=\"5s\"/>"
                      "<asset-clip ref=\"r1\" offset=\"3605s\" start=\"3620s\" duration=\"2s\"/>",
                      "1.6", res, "tcStart=\"3600s\""));
    ASSERT_EQ(loaded.error, QString());
    ASSERT_EQ(loaded.entries.size(), 2);
    expectRange(loaded.entries[0], {0, 240, 359});
    expectRange(loaded.entries[1], {120, 480, 527});

    const Loaded tc = load(
        document("<asset-clip ref=\"r1\" start=\"3610s\" tcStart=\"3612s\" duration=\"1s\"/>", "1.6", res));
    EXPECT_EQ(firstSourceIn(tc), 288);

    const Loaded role =
        load(document("<asset-clip ref=\"r1\" lane=\"1\" audioRole=\"dialogue\" duration=\"1s\"/>"));
    // Its sound comes with its picture, on the parent's lane: the clip's whole sound, not one lane's.
    ASSERT_EQ(role.entries.size(), 1);
    EXPECT_EQ(role.sequence()->videoLanes.count(0), 1u);
    EXPECT_EQ(role.sequence()->audioLanes.count(0), 0u);
    EXPECT_EQ(role.sequence()->videoLanes.count(1), 0u);
    EXPECT_TRUE(role.entries[0]->withAudio);
    EXPECT_EQ(role.entries[0]->soundChannels, 0u);
}

// An asset clip's own start less its asset's (0 where the asset says 0s or nothing, as a movie without time
// code does) is its source in, in every version.
TEST(FcpXmlFileImporterTest, AssetClipsOfAnAssetStartingAtZeroComeInFromTheirOwnStart)
{
    for (QByteArray const& assetStart : {QByteArray("0s"), QByteArray()})
        for (char const* version : {"1.3", "1.4", "1.6", "1.7"}) {
            SCOPED_TRACE(std::string(version) + " asset start \"" + assetStart.toStdString() + "\"");
            const Loaded loaded = load(document(
                "<asset-clip ref=\"r1\" offset=\"0s\" start=\"1001/200s\" duration=\"1001/500s\"/>"
                "<asset-clip ref=\"r1\" offset=\"1001/500s\" start=\"1001/24s\" duration=\"1001/1000s\"/>",
                version, resources("1001/24000s", assetStart)));
            ASSERT_EQ(loaded.error, QString());
            ASSERT_EQ(loaded.entries.size(), 2);
            expectRange(loaded.entries[0], {0, 120, 167});
            expectRange(loaded.entries[1], {48, 1000, 1023});
        }
    // Without a start of its own it begins at its media's first frame.
    EXPECT_EQ(firstSourceIn(load(document("<asset-clip ref=\"r1\" offset=\"0s\" duration=\"1s\"/>", "1.6",
                                          resources("1/24s", "0s")))),
              0);
}

// Every element that names an asset gives its entry the asset's start (05:00:00:00 here) and where the list
// says its file is: a clip that is away counts its points from there, as an asset clip's always did. The
// clip's video, in the form our own writer gives it, in every version.
TEST(FcpXmlFileImporterTest, EveryElementNamingAnAssetTakesItsStart)
{
    const QByteArray res = resources("1/24s", "18000s");
    const QByteArray video = "<clip format=\"f24\" offset=\"0s\" start=\"432024/24s\" duration=\"1s\">"
                             "<video ref=\"r1\" offset=\"432000/24s\" start=\"432000/24s\" duration=\"10s\"/>"
                             "</clip>";
    struct Case
    {
        char const* what;
        QByteArray document;
        int entry;
    };
    const Case cases[] = {
        {"asset clip",
         document("<asset-clip ref=\"r1\" offset=\"0s\" start=\"18001s\" duration=\"1s\"/>", "1.6", res), 0},
        {"clip video 1.3", document(video, "1.3", res), 0},
        {"clip video 1.6", document(video, "1.6", res), 0},
        {"clip audio",
         document(QByteArray(video).replace("<video", "<audio").replace("/video>", "/audio>"), "1.6", res),
         0},
        {"audition pick", document("<audition>" + video + "</audition>", "1.6", res), 0},
        {"connected asset clip",
         document("<asset-clip ref=\"r2\" offset=\"0s\" duration=\"2s\"><asset-clip ref=\"r1\" lane=\"1\" "
                  "offset=\"0s\" start=\"18001s\" duration=\"1s\"/></asset-clip>",
                  "1.6", res),
         1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded loaded = load(c.document);
        ASSERT_EQ(loaded.error, QString());
        ASSERT_GT(loaded.entries.size(), c.entry);
        auto const entry = loaded.entries[c.entry];
        EXPECT_EQ(entry->name, QStringLiteral("My Clip"));
        EXPECT_EQ(entry->sourceIn, 24);
        EXPECT_EQ(entry->file->listStartTimecode, QStringLiteral("05:00:00:00"));
        EXPECT_EQ(entry->file->listPath, QStringLiteral("/Media/My Clip_P.mov"));
    }
}

// On a 24p sequence, an asset of 29.97 or 25 fps counts its start and a start into it at its own rate,
// whichever element names it: its source in is the frame of the asset shown there.
TEST(FcpXmlFileImporterTest, AnAssetOfAnotherRateCountsItsStartAtItsOwnRate)
{
    const QByteArray res =
        "<resources><format id=\"f24\" frameDuration=\"1/24s\" width=\"1920\" height=\"1080\"/>"
        "<format id=\"f25\" frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>"
        "<format id=\"f2997\" frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080\"/>"
        "<asset id=\"r1\" src=\"file:///Media/A001_C001_0101AB_001.K7Q\" start=\"0s\" format=\"f24\"/>"
        "<asset id=\"r25\" src=\"file:///Media/B002_C004_0101AB_001.K7Q\" start=\"43200s\" format=\"f25\"/>"
        "<asset id=\"r2997\" src=\"file:///Media/C003_C007_0101AB_001.K7Q\" start=\"1405404000/30000s\" "
        "format=\"f2997\"/>"
        "<media id=\"m1\"><sequence format=\"f24\" tcStart=\"0s\"><spine><asset-clip ref=\"r25\" "
        "offset=\"0s\" "
        "start=\"43204s\" duration=\"1s\"/></spine></sequence></media>"
        "<media id=\"m2\"><sequence format=\"f2997\" tcStart=\"3600s\"><spine><asset-clip ref=\"r2997\" "
        "offset=\"3600s\" start=\"1405404000/30000s\" "
        "duration=\"5s\"/></spine></sequence></media></resources>";
    struct Case
    {
        char const* what;
        QByteArray spine;
        int entry;
        std::int64_t sourceIn;
        char const* start;
    };
    const Case cases[] = {
        {"29.97 asset clip",
         "<asset-clip ref=\"r2997\" offset=\"0s\" start=\"1405494090/30000s\" duration=\"1s\" "
         "format=\"f2997\"/>",
         0, 90, "13:00:00:00"},
        {"25p asset clip", "<asset-clip ref=\"r25\" offset=\"0s\" start=\"43204s\" duration=\"1s\"/>", 0, 100,
         "12:00:00:00"},
        {"25p asset clip by tcStart",
         "<asset-clip ref=\"r25\" offset=\"0s\" tcStart=\"43204s\" duration=\"1s\"/>", 0, 100, "12:00:00:00"},
        {"25p video in a clip",
         "<clip format=\"f24\" offset=\"0s\" duration=\"1s\"><video ref=\"r25\" start=\"43202s\" "
         "duration=\"1s\"/></clip>",
         0, 50, "12:00:00:00"},
        {"25p sound in a clip",
         "<clip format=\"f24\" offset=\"0s\" duration=\"1s\"><audio ref=\"r25\" lane=\"-1\" start=\"43202s\" "
         "duration=\"1s\"/></clip>",
         0, 50, "12:00:00:00"},
        {"connected 25p asset clip",
         "<asset-clip ref=\"r1\" offset=\"0s\" duration=\"2s\"><asset-clip ref=\"r25\" lane=\"1\" "
         "offset=\"0s\" "
         "start=\"43204s\" duration=\"1s\"/></asset-clip>",
         1, 100, "12:00:00:00"},
        {"connected 25p video",
         "<asset-clip ref=\"r1\" offset=\"0s\" duration=\"2s\"><video ref=\"r25\" lane=\"1\" offset=\"0s\" "
         "start=\"43202s\" duration=\"1s\"/></asset-clip>",
         1, 50, "12:00:00:00"},
        {"compound of a 25p asset clip", "<ref-clip ref=\"m1\" offset=\"0s\" duration=\"1s\"/>", 0, 100,
         "12:00:00:00"},
        // A start into the compound is a time of its clip: a second in is 25 of its frames, and two seconds
        // past the compound's first clip's offset are 59 frames at 29.97 (not each time counted apart).
        {"compound of a 25p asset clip, a second in",
         "<ref-clip ref=\"m1\" offset=\"0s\" start=\"1s\" duration=\"1s\"/>", 0, 125, "12:00:00:00"},
        {"compound of a 29.97 asset clip, two seconds in",
         "<ref-clip ref=\"m2\" offset=\"0s\" start=\"3602s\" duration=\"1s\"/>", 0, 59, "13:00:00:00"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded loaded = load(document(c.spine, "1.7", res));
        ASSERT_EQ(loaded.error, QString());
        ASSERT_GT(loaded.entries.size(), c.entry);
        auto const entry = loaded.entries[c.entry];
        EXPECT_EQ(entry->sourceIn, c.sourceIn);
        EXPECT_EQ(entry->recordIn, 0);
        EXPECT_EQ(entry->sourceOut - entry->sourceIn, 23) << "its record length, one frame a frame";
        EXPECT_EQ(entry->file->listStartTimecode, QLatin1String(c.start));
    }
}

TEST(FcpXmlFileImporterTest, ErrorTexts)
{
    const struct
    {
        QByteArray xml;
        QString error;
    } cases[] = {
        {"<fcpxml version=\"1.4\">" + resources() +
             "<library><event><project><sequence><spine/></sequence></project></event></library></fcpxml>",
         QStringLiteral("The sequence element is missing the required format attribute")},
        {"<fcpxml version=\"1.4\"><library><event><project><sequence "
         "format=\"nope\"/></project></event></library>"
         "</fcpxml>",
         QStringLiteral("Unrecognized clip format reference nope")},
        {document("<clip><spine format=\"x\"/></clip>"),
         QStringLiteral("Unrecognized spine format reference x")},
        {document("<clip format=\"y\"/>"), QStringLiteral("Unrecognized clip format reference y")},
        {document("<asset-clip format=\"z\" ref=\"r1\"/>"),
         QStringLiteral("Unrecognized clip format reference z")},
        {document("<asset-clip/>"), QStringLiteral("Video element missing required ref attribute")},
        {document("<clip><video/></clip>"), QStringLiteral("Video element missing required ref attribute")},
        {document("<clip><video ref=\"r9\"/></clip>"),
         QStringLiteral("Unrecognized video asset reference r9")},
        // A sequence at a frame duration of no rate would put every item at the first frame.
        {document("<clip/>", "1.4", resources("0/24s")),
         QStringLiteral(
             "the sequence's format \"f24\" gives the frame duration \"0/24s\", which is no frame rate")},
        {document("<clip/>", "1.4", resources("1/0s")),
         QStringLiteral(
             "the sequence's format \"f24\" gives the frame duration \"1/0s\", which is no frame rate")},
        {document("<clip/>", "1.4", resources("-1/24s")),
         QStringLiteral(
             "the sequence's format \"f24\" gives the frame duration \"-1/24s\", which is no frame rate")},
        {document("<clip/>", "1.4", resources("1.5/24s")),
         QStringLiteral(
             "the sequence's format \"f24\" gives the frame duration \"1.5/24s\", which is no frame rate")},
        {document("<clip/>", "1.4",
                  "<resources><format id=\"f24\" width=\"1920\" height=\"1080\"/></resources>"),
         QStringLiteral("the sequence's format \"f24\" gives no frame duration")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(load(c.xml).error, c.error) << c.error.toStdString();
    // A still's format of no rate, as our writer gives one, is no error: the sequence's rate times the edit.
    QByteArray stills = resources();
    stills.replace("<format id=\"f25\"", "<format id=\"still\" frameDuration=\"0/1s\"/><format id=\"f25\"")
        .replace("<asset id=\"r1\"", "<asset id=\"r1\" format=\"still\"");
    const Loaded withStill = load(document("<asset-clip ref=\"r1\" duration=\"1s\"/>", "1.4", stills));
    EXPECT_EQ(withStill.error, QString());
    EXPECT_EQ(withStill.entries.size(), 1);
}

TEST(FcpXmlFileImporterTest, OpenPointsAreSkipped)
{
    // A video before any clip, and a marker without a format, have nothing to attach to.
    const Loaded loaded =
        load("<fcpxml version=\"1.5\">" + resources() +
             "<library><event name=\"E\"><clip duration=\"1s\"><marker start=\"1s\" value=\"m\"/>"
             "<video ref=\"r1\"/></clip></event></library></fcpxml>");
    ASSERT_EQ(loaded.error, QString());
    ASSERT_EQ(loaded.entries.size(), 1);
    EXPECT_TRUE(loaded.entries[0]->markers.isEmpty());
    EXPECT_EQ(load(document("<gap duration=\"1s\"><video ref=\"r1\"/></gap>")).entries.size(), 0);
}

TEST(FcpXmlFileImporterTest, HostileDocumentsEndInAParseError)
{
    QByteArray deep = "<fcpxml version=\"1.4\">" + resources() +
                      "<library><event><project name=\"P\">"
                      "<sequence format=\"f24\"><spine>" +
                      QByteArray("<clip>").repeated(100000) +
                      "</spine></sequence></project></event></library></fcpxml>";
    EXPECT_EQ(load(deep).error, QStringLiteral("elements nest deeper than 256 levels"));
    // Declared entities are refused before any is expanded, as the other XML readers refuse them.
    EXPECT_EQ(load(entityBomb("fcpxml")).error, QStringLiteral("entity declarations are not read"));
}

TEST(FcpXmlFileImporterTest, WarningsAreLoggedUnderTheFileHeading)
{
    const CapturedLog log;
    const Loaded loaded = load("<fcpxml version=\"1.5\"><library><event name=\"E\"><odd><clip/></odd></event>"
                               "</library></fcpxml>");
    // Nothing of it is taken: it is refused, and what was passed over is logged all the same.
    EXPECT_EQ(loaded.error, QStringLiteral("list.fcpxml was not imported: it holds no project where one is "
                                           "read: in an event, in a library's event or in the document "
                                           "itself."));
    EXPECT_TRUE(log.contains("Warnings when parsing FCP-X XML file "));
    EXPECT_TRUE(log.contains("list.fcpxml:\n    Unexpected element odd within the element event"));
    EXPECT_TRUE(loaded.entries.isEmpty());
}

TEST(FcpXmlFileImporterTest, EventsOutsideALibraryAndRepeatedProjectNames)
{
    const Loaded bare =
        load("<fcpxml version=\"1.5\">" + resources() +
             "<event name=\"E\"><clip format=\"f24\" duration=\"1s\"><video ref=\"r1\"/></clip>"
             "</event></fcpxml>");
    // An event outside a library is read as within one: its clip comes into its bin beside the sequence,
    // which it names.
    ASSERT_EQ(bare.error, QString());
    ASSERT_EQ(bare.bin()->items.size(), 2);
    EXPECT_TRUE(boost::dynamic_pointer_cast<import::EditEntryClip>(bare.bin()->items[1]));
    EXPECT_EQ(bare.bin()->name, QStringLiteral("E"));
    EXPECT_EQ(bare.sequence()->name, QStringLiteral("E"));
    EXPECT_TRUE(bare.sequence()->tracks.isEmpty());

    // Of one name in two events (and twice in one), only the project chosen by the chooser's text comes
    // in, under its event's name; the bare name cannot choose and is refused.
    auto const project = [](char const* asset, char const* duration) {
        return "<project name=\"A\"><sequence format=\"f24\"><spine><asset-clip ref=\"" + QByteArray(asset) +
               "\" duration=\"" + duration + "\"/></spine></sequence></project>";
    };
    const QByteArray xml = "<fcpxml version=\"1.5\">" + resources() + "<library><event name=\"E1\">" +
                           project("r1", "1s") + "</event><event name=\"E2\">" + project("r2", "2s") +
                           project("r1", "3s") + "</event></library></fcpxml>";
    FileTree tree;
    EXPECT_EQ(
        import::FcpXmlFileImporter().GetProjectNames(tree.write(QStringLiteral("n.fcpxml"), xml)),
        (QStringList{QStringLiteral("A (E1)"), QStringLiteral("A (E2) #1"), QStringLiteral("A (E2) #2")}));
    struct Case
    {
        char const* chosen;
        char const* sequence;
        char const* clip;
        std::int64_t frames;
    };
    const Case cases[] = {{"A (E1)", "E1", "My Clip", 24},
                          {"A (E2) #1", "E2", "A001_C002_0915XY", 48},
                          {"A (E2) #2", "E2", "My Clip", 72}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.chosen);
        const Loaded one = load(xml, QLatin1String(c.chosen));
        ASSERT_EQ(one.error, QString());
        EXPECT_EQ(one.sequence()->name, QLatin1String(c.sequence));
        ASSERT_EQ(one.sequence()->tracks.size(), 1);
        ASSERT_EQ(one.sequence()->tracks[0]->entries.size(), 1);
        EXPECT_EQ(one.sequence()->tracks[0]->entries[0]->name, QLatin1String(c.clip));
        EXPECT_EQ(one.sequence()->tracks[0]->entries[0]->sourceOut + 1, c.frames);
    }
    EXPECT_EQ(load(xml, QStringLiteral("A")).error,
              QStringLiteral("list.fcpxml was not imported: 3 of its projects are named \"A\" (A (E1), "
                             "A (E2) #1, A (E2) #2); the import cannot choose between them."));
    // Two projects standing alone in a 1.3 document are told apart too: each comes in alone.
    const QByteArray alone = "<fcpxml version=\"1.3\"><project name=\"A\">" + resources() +
                             "<sequence format=\"f24\"><spine><asset-clip ref=\"r1\" duration=\"1s\"/>"
                             "</spine></sequence></project>" +
                             project("r2", "2s") + "</fcpxml>";
    EXPECT_EQ(import::FcpXmlFileImporter().GetProjectNames(tree.write(QStringLiteral("a.fcpxml"), alone)),
              (QStringList{QStringLiteral("A #1"), QStringLiteral("A #2")}));
    const Loaded second = load(alone, QStringLiteral("A #2"));
    ASSERT_EQ(second.error, QString());
    ASSERT_EQ(second.entries.size(), 1);
    EXPECT_EQ(second.entries[0]->name, QStringLiteral("A001_C002_0915XY"));
}

// The start time code of a movie asset, looked up only for a lower-case ".mov".
TEST(FcpXmlFileImporterTest, MovieAssetsGiveTheirStartTimecode)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    FileTree tree;
    const QString movie = tree.path(QStringLiteral("tc.mov"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=32x32:rate=24", "-frames:v", "2",
                  "-timecode", "01:00:00:00", movie});
    ASSERT_TRUE(ffmpeg.waitForFinished(600000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    ASSERT_TRUE(QFile::copy(movie, tree.path(QStringLiteral("TC.MOV"))));
    const QString missing = tree.path(QStringLiteral("missing.mov"));
    const QByteArray res = "<resources><format id=\"f24\" frameDuration=\"1/24s\"/>"
                           "<asset id=\"m\" src=\"" +
                           QUrl::fromLocalFile(movie).toEncoded() +
                           "\"/>"
                           "<asset id=\"caps\" src=\"" +
                           QUrl::fromLocalFile(tree.path("TC.MOV")).toEncoded() +
                           "\"/>"
                           "<asset id=\"gone\" src=\"" +
                           QUrl::fromLocalFile(missing).toEncoded() + "\"/></resources>";
    const CapturedLog log;
    const Loaded loaded = load(document("<asset-clip ref=\"m\" duration=\"1s\"/>"
                                        "<asset-clip ref=\"caps\" duration=\"1s\"/>"
                                        "<asset-clip ref=\"gone\" duration=\"1s\"/>",
                                        "1.6", res));
    ASSERT_EQ(loaded.error, QString());
    ASSERT_EQ(loaded.entries.size(), 3);
    EXPECT_EQ(loaded.entries[0]->file->startTimecode, QStringLiteral("01:00:00:00"));
    EXPECT_EQ(loaded.entries[1]->file->startTimecode, QString());
    EXPECT_EQ(loaded.entries[2]->file->startTimecode, QString());
    EXPECT_TRUE(log.contains("Unable to load QuickTime file " + missing.toStdString() + ": "));
    EXPECT_EQ(log.count("Unable to load QuickTime file"), 1);
}

// Fixtures as the editor writes them: every spine item carries its own offset, gaps among asset clips.
TEST(FcpXmlFileImporterTest, AGapOnASpineOfAssetClipsMovesTheClipsAfterIt)
{
    const Loaded loaded =
        load(pellix::test::interchangeFixture(QStringLiteral("asset-clip-gaps-1.6.fcpxml")));
    ASSERT_EQ(loaded.error, QString());
    ASSERT_EQ(loaded.sequence()->tracks.size(), 1);
    const import::EditEntryList lane = loaded.sequence()->tracks[0]->entries;
    ASSERT_EQ(lane.size(), 3);
    // 48 frames, a gap of 24, then 36 and 24: the cuts at 0, 72 and 108.
    expectRange(lane[0], {0, 0, 47});
    expectRange(lane[1], {72, 24, 59});
    expectRange(lane[2], {108, 12, 35});
}

// A title, a multicam or synchronized clip, a generator, a bare audio item: each item the reader leaves out
// holds its time on the spine as a gap does, and what is nested inside it stays out; a transition holds none.
// A compound clip comes in at its place as the first clip of its contents.
TEST(FcpXmlFileImporterTest, ItemsLeftOutOfASpineKeepTheClipsAfterThemInPlace)
{
    const QByteArray file = pellix::test::interchangeFixture(QStringLiteral("items-holding-time-1.7.fcpxml"));
    QByteArray dropFrame = file;
    dropFrame.replace("/24000s", "/30000s").replace("FFVideoFormat1080p2398", "FFVideoFormat1080p2997");
    dropFrame.replace("tcFormat=\"NDF\"", "tcFormat=\"DF\"");
    for (QByteArray const& xml : {file, dropFrame}) {
        const CapturedLog log;
        const Loaded loaded = load(xml);
        ASSERT_EQ(loaded.error, QString());
        // The synchronized clip comes in: its picture on the storyline, its storyline above, its sound below,
        // a track a channel.
        auto const& s = *loaded.sequence();
        ASSERT_EQ(s.tracks.size(), 4);
        ASSERT_EQ(s.videoLanes.count(1), 1u);
        ASSERT_EQ(s.audioLanes.count(-1), 1u);
        const import::EditEntryList lane = s.videoLanes.at(0)->entries;
        const std::vector<int> cuts{0, 72, 108, 156, 180, 216, 288, 312, 348, 396, 444};
        ASSERT_EQ(lane.size(), int(cuts.size())) << log.text();
        for (int i = 0; i < lane.size(); ++i)
            EXPECT_EQ(range(lane[i]).recordIn, cuts[size_t(i)]) << i;
        EXPECT_EQ(lane[7]->name, QStringLiteral("B001_C001_0101CD"));
        expectRange(lane[7], {312, 12, 47});
        const import::EditEntryList above = s.videoLanes.at(1)->entries;
        ASSERT_EQ(above.size(), 2);
        expectRange(above[0], {324, 12, 23});
        expectRange(above[1], {336, 12, 23});
        const import::EditEntryList below = s.audioLanes.at(-1)->entries;
        ASSERT_EQ(below.size(), 1);
        EXPECT_EQ(below[0]->name, QStringLiteral("ZOOM0001"));
        EXPECT_EQ(range(below[0]).recordIn, 312);
        EXPECT_EQ(below[0]->soundChannels, 1u);
        ASSERT_EQ(s.tracks[3]->entries.size(), 1);
        EXPECT_EQ(s.tracks[3]->entries[0]->soundChannels, 2u);
        EXPECT_EQ(range(s.tracks[3]->entries[0]).recordIn, 312);
        EXPECT_EQ(s.tracks[3]->entries[0]->editId, below[0]->editId);
        for (char const* warning :
             {"Element title \"Lower Third - Name\" (ref r5) within the element spine is not imported",
              "Element mc-clip \"Interview multicam\" (ref r10) within the element spine is not imported",
              "Element video \"Custom\" (ref r11) within the element spine is not imported",
              "Element audio \"ZOOM0001\" (ref r9) within the element spine is not imported"})
            EXPECT_TRUE(log.contains(warning)) << warning;
    }
}

// An hour in at 23.976 a float no longer holds the frame: the in point must come out exact.
TEST(FcpXmlFileImporterTest, ClipInPointsAnHourInAt23976AreFrameExact)
{
    const Loaded loaded = load(pellix::test::interchangeFixture(QStringLiteral("clip-23976-1.2.fcpxml")));
    ASSERT_EQ(loaded.error, QString());
    ASSERT_EQ(loaded.entries.size(), 2);
    // The media starts at 01:00:10:00, the clip 12 frames later, for 36 frames.
    expectRange(loaded.entries[0], {0, 12, 47});
    ASSERT_EQ(loaded.sequence()->tracks.size(), 2);
    EXPECT_EQ(loaded.sequence()->tracks[0]->entries.value(0), loaded.entries[0]);
}

TEST(FcpXmlFileImporterTest, ACompoundComesInAndAMulticamClipIsNamedInTheWarnings)
{
    const CapturedLog log;
    const Loaded loaded =
        load(pellix::test::interchangeFixture(QStringLiteral("unimported-clips-1.6.fcpxml")));
    ASSERT_EQ(loaded.error, QString());
    // The compound comes in as its first clip for its length, and the message says so.
    ASSERT_EQ(loaded.entries.size(), 2);
    expectRange(loaded.entries[0], {0, 0, 47});
    EXPECT_TRUE(
        loaded.notes.contains(QStringLiteral("Compound clip \"Opening compound\" comes in as its first clip "
                                             "\"A001_C001_0101AB_001\" for its length; the rest of its "
                                             "contents is not imported.")))
        << loaded.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains("Warnings when parsing FCP-X XML file "));
    EXPECT_TRUE(
        log.contains("Element mc-clip \"Two cameras\" (ref r5) within the element spine is not imported"));
}

} // namespace

namespace {

// Each clip of the storyline stands at its own offset, also after one whose duration cannot be read; a clip
// connected to another (lane 1) comes in on the track above at its offset into its parent; a title and a
// compound clip left out are named in the import's message.
TEST(FcpXmlFileImporterTest, ConnectedClipsOwnOffsetsAndItemsLeftOutNamed)
{
    const QByteArray spine =
        "<asset-clip name=\"A\" ref=\"r1\" offset=\"0s\" duration=\"2s\">"
        "<asset-clip name=\"Above\" ref=\"r1\" lane=\"1\" offset=\"1/2s\" start=\"1s\" duration=\"1s\"/>"
        "</asset-clip>"
        "<asset-clip name=\"B\" ref=\"r1\" offset=\"2s\" duration=\"1.5s\"/>"
        "<asset-clip name=\"C\" ref=\"r1\" offset=\"4s\" duration=\"1s\"/>"
        "<title name=\"Lower Third\" ref=\"r9\" offset=\"5s\" duration=\"1s\"/>"
        "<ref-clip name=\"Scene 4\" ref=\"r8\" offset=\"6s\" duration=\"2s\"/>"
        "<asset-clip name=\"D\" ref=\"r1\" offset=\"8s\" duration=\"1s\"/>";
    const Loaded loaded = load(document(spine, "1.6"));
    ASSERT_EQ(loaded.error, QString());
    QStringList placed;
    for (auto const& track : loaded.sequence()->tracks) {
        QStringList cuts;
        for (auto const& entry : track->entries)
            cuts << QStringLiteral("%1@%2:%3-%4")
                        .arg(entry->name)
                        .arg(entry->recordIn)
                        .arg(entry->sourceIn)
                        .arg(entry->sourceOut);
        placed << (track->isVideo ? "V " : "A ") + cuts.join(QLatin1Char(' '));
    }
    // C at its 4 s and D at its 8 s though B's length is unknown; the connected clip half a second into A.
    EXPECT_EQ(placed, (QStringList{QStringLiteral("V My Clip@0:0-47 My Clip@96:0-23 My Clip@192:0-23"),
                                   QStringLiteral("V My Clip@12:24-47")}))
        << placed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        loaded.notes,
        (QStringList{
            QStringLiteral("Asset clip \"B\": its duration \"1.5s\" cannot be read; the clip is left out."),
            QStringLiteral("Title \"Lower Third\" is not imported; its place stays empty."),
            QStringLiteral("Compound clip \"Scene 4\" is not imported; its place stays empty.")}))
        << loaded.notes.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// A length below zero reads as no length: the clip, on the storyline or connected, is left out and named, and
// the clips after it keep their places.
TEST(FcpXmlFileImporterTest, ANegativeDurationLeavesTheClipOutNamed)
{
    for (char const* duration : {"-24/24s", "24/-24s", "-1s", "24/0s"}) {
        SCOPED_TRACE(duration);
        const QByteArray d(duration);
        const QByteArray spine =
            "<asset-clip name=\"A\" ref=\"r1\" offset=\"0s\" duration=\"2s\">"
            "<asset-clip name=\"Above\" ref=\"r1\" lane=\"1\" offset=\"1/2s\" duration=\"" +
            d + "\"/></asset-clip><asset-clip name=\"B\" ref=\"r1\" duration=\"" + d +
            "\"/><asset-clip name=\"C\" ref=\"r1\" duration=\"1s\"/>";
        const Loaded loaded = load(document(spine, "1.6"));
        ASSERT_EQ(loaded.error, QString());
        ASSERT_TRUE(loaded.sequence());
        QStringList placed;
        for (auto const& track : loaded.sequence()->tracks)
            for (auto const& entry : track->entries)
                placed << QStringLiteral("%1@%2:%3-%4")
                              .arg(entry->name)
                              .arg(entry->recordIn)
                              .arg(entry->sourceIn)
                              .arg(entry->sourceOut);
        EXPECT_EQ(placed, (QStringList{QStringLiteral("My Clip@0:0-47"), QStringLiteral("My Clip@48:0-23")}))
            << placed.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(
            loaded.notes,
            (QStringList{QStringLiteral("Connected clip \"Above\": its duration \"%1\" cannot be read; the "
                                        "clip is left out.")
                             .arg(QLatin1String(duration)),
                         QStringLiteral("Asset clip \"B\": its duration \"%1\" cannot be read; the clip is "
                                        "left out.")
                             .arg(QLatin1String(duration))}))
            << loaded.notes.join(QLatin1Char('\n')).toStdString();
    }
}

// The sequence carries its format's rate, which the sound items made for it take.
TEST(FcpXmlFileImporterTest, TheSequenceCarriesItsFormatsRate)
{
    for (auto const& [duration, numerator, denominator] :
         {std::tuple{"1001/60000s", 60000u, 1001u}, std::tuple{"1/50s", 50u, 1u}}) {
        SCOPED_TRACE(duration);
        const Loaded loaded = load(document("<asset-clip ref=\"r2\" offset=\"0s\" duration=\"2s\" "
                                            "audioRole=\"dialogue\"/>",
                                            "1.6", resources(duration)));
        ASSERT_EQ(loaded.error, QString());
        ASSERT_TRUE(loaded.sequence());
        EXPECT_EQ(loaded.sequence()->rateNumerator, numerator);
        EXPECT_EQ(loaded.sequence()->rateDenominator, denominator);
        EXPECT_NEAR(loaded.sequence()->frameRate, double(numerator) / denominator, 0.001);
    }
}

} // namespace

namespace {

// Every lane's cuts as "lane name@record:in-out", video lanes first.
QStringList laneCuts(Loaded const& loaded)
{
    QStringList lanes;
    auto add = [&lanes](QString const& kind,
                        std::pair<int const, boost::shared_ptr<import::EditEntrySequenceTrack>> const& lane) {
        QStringList cuts;
        for (auto const& entry : lane.second->entries)
            cuts << QStringLiteral("%1@%2:%3-%4")
                        .arg(entry->name)
                        .arg(entry->recordIn)
                        .arg(entry->sourceIn)
                        .arg(entry->sourceOut);
        lanes << kind + QString::number(lane.first) + QLatin1Char(' ') + cuts.join(QLatin1Char(' '));
    };
    for (auto const& lane : loaded.sequence()->videoLanes)
        add(QStringLiteral("V"), lane);
    for (auto const& lane : loaded.sequence()->audioLanes)
        add(QStringLiteral("A"), lane);
    return lanes;
}

// Items connected to a clip, as the editor writes them at 50 fps from 10:00:00:00 over media whose time
// code starts at 10:00:00:00: each comes in at its parent's record in plus its offset from the parent's
// start, on the track of its lane, or is named in the import's message.
TEST(FcpXmlFileImporterTest, ConnectedItemsComeInWithinTheirParent)
{
    const QByteArray res =
        "<resources><format id=\"f50\" name=\"FFVideoFormat1080p50\" frameDuration=\"1/50s\" width=\"1920\" "
        "height=\"1080\"/>"
        "<asset id=\"r2\" name=\"A001_C001_0101AB_001\" "
        "src=\"file:///Volumes/Shoot/A001_C001_0101AB_001.mov\" "
        "start=\"36000s\" duration=\"600s\" hasVideo=\"1\" hasAudio=\"1\" format=\"f50\"/>"
        "<asset id=\"r3\" name=\"A001_C002_0101AB_001\" "
        "src=\"file:///Volumes/Shoot/A001_C002_0101AB_001.mov\" "
        "start=\"36000s\" duration=\"600s\" hasVideo=\"1\" hasAudio=\"1\" format=\"f50\"/>"
        "<asset id=\"r4\" name=\"Score\" src=\"file:///Volumes/Sound/Score.wav\" start=\"0s\" "
        "duration=\"300s\" "
        "hasAudio=\"1\"/>"
        "<effect id=\"r5\" name=\"Basic Title\" uid=\".../Titles.localized/Basic Title.moti\"/></resources>";
    const QByteArray a =
        "<asset-clip name=\"A\" ref=\"r2\" offset=\"36000s\" start=\"36010s\" duration=\"10s\" "
        "format=\"f50\" tcFormat=\"NDF\">";
    const QByteArray v0 = "V0 A001_C001_0101AB@0:500-999";
    const struct
    {
        char const* form;
        QByteArray spine;
        QStringList cuts;
        QStringList notes;
    } cases[] = {
        {"a storyline connected to an asset clip",
         a + "<spine lane=\"2\" offset=\"36011s\" format=\"f50\">"
             "<asset-clip name=\"B1\" ref=\"r3\" offset=\"0s\" start=\"36020s\" duration=\"2s\" "
             "format=\"f50\"/>"
             "<asset-clip name=\"B2\" ref=\"r3\" offset=\"2s\" start=\"36030s\" duration=\"1s\" "
             "format=\"f50\"/>"
             "</spine></asset-clip>",
         {v0, "V2 A001_C002_0101AB@50:1000-1099 A001_C002_0101AB@150:1500-1549"},
         {}},
        {"clips connected to a clip, before and after its picture",
         "<clip name=\"C\" offset=\"36000s\" start=\"36100s\" duration=\"10s\" format=\"f50\" "
         "tcFormat=\"NDF\">"
         "<clip name=\"Insert\" lane=\"1\" offset=\"36102s\" start=\"36200s\" duration=\"3s\" format=\"f50\">"
         "<video ref=\"r3\" offset=\"36000s\" start=\"36000s\" duration=\"600s\"/></clip>"
         "<video ref=\"r2\" offset=\"36000s\" start=\"36000s\" duration=\"600s\"/>"
         "<clip name=\"Cutaway\" lane=\"2\" offset=\"36107s\" start=\"36300s\" duration=\"1s\" "
         "format=\"f50\">"
         "<video ref=\"r3\" offset=\"36000s\" start=\"36000s\" duration=\"600s\"/></clip></clip>",
         {"V0 A001_C001_0101AB@0:5000-5499", "V1 A001_C002_0101AB@100:10000-10149",
          "V2 A001_C002_0101AB@350:15000-15049"},
         {}},
        {"the sound of another asset inside an asset clip",
         a + "<audio ref=\"r4\" lane=\"-1\" offset=\"36012s\" start=\"30s\" duration=\"4s\" "
             "role=\"dialogue\"/>"
             "</asset-clip>",
         {v0, "A-1 Score@100:1500-1699"},
         {}},
        {"an asset clip connected below: music",
         a + "<asset-clip name=\"Music\" ref=\"r4\" lane=\"-1\" offset=\"36011s\" start=\"20s\" "
             "duration=\"5s\" "
             "audioRole=\"music\"/></asset-clip>",
         {v0, "A-1 Score@50:1000-1249"},
         {}},
        {"an asset clip connected below, past any timeline",
         a + "<asset-clip name=\"Hum\" ref=\"r4\" lane=\"-1\" offset=\"-99999999999s\" start=\"0s\" "
             "duration=\"9223372036854775807s\" audioRole=\"effects\"/></asset-clip>",
         {v0},
         {"Asset clip \"Hum\": its offset \"-99999999999s\" and duration \"9223372036854775807s\" lie "
          "outside "
          "any timeline; the clip is left out."}},
        {"a clip over a gap, and a title connected to a clip",
         "<gap name=\"Gap\" offset=\"36000s\" start=\"3600s\" duration=\"4s\">"
         "<asset-clip name=\"Over\" ref=\"r3\" lane=\"1\" offset=\"3601s\" start=\"36060s\" duration=\"2s\"/>"
         "</gap>"
         "<asset-clip name=\"A\" ref=\"r2\" offset=\"36004s\" start=\"36010s\" duration=\"10s\" "
         "format=\"f50\">"
         "<title name=\"Lower Third\" ref=\"r5\" lane=\"1\" offset=\"36011s\" duration=\"2s\"/></asset-clip>",
         {"V0 A001_C001_0101AB@200:500-999", "V1 A001_C002_0101AB@50:3000-3099"},
         {"Title \"Lower Third\" is not imported; its place stays empty."}},
        {"an audition of asset clips on the storyline, between a clip and an asset clip",
         "<clip name=\"C\" offset=\"36000s\" start=\"36100s\" duration=\"2s\" format=\"f50\">"
         "<video ref=\"r2\" offset=\"36000s\" start=\"36000s\" duration=\"600s\"/></clip>"
         "<audition offset=\"36002s\">"
         "<asset-clip name=\"Take 2\" ref=\"r3\" offset=\"36002s\" start=\"36040s\" duration=\"3s\"/>"
         "<asset-clip name=\"Take 1\" ref=\"r2\" offset=\"36002s\" start=\"36040s\" duration=\"3s\"/>"
         "</audition>"
         "<asset-clip name=\"D\" ref=\"r2\" start=\"36050s\" duration=\"1s\"/>",
         {"V0 A001_C001_0101AB@0:5000-5099 A001_C002_0101AB@100:2000-2149 A001_C001_0101AB@250:2500-2549"},
         {"Asset clip \"Take 1\" is an audition's pick not chosen; it is not imported."}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.form);
        const Loaded loaded = load(document(c.spine, "1.7", res, "tcStart=\"36000s\" tcFormat=\"NDF\"")
                                       .replace("format=\"f24\" tcStart", "format=\"f50\" tcStart"));
        ASSERT_EQ(loaded.error, QString());
        EXPECT_EQ(laneCuts(loaded), c.cuts) << laneCuts(loaded).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(loaded.notes, c.notes) << loaded.notes.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace

namespace {

// A synchronized clip on a timeline comes in as its picture at its place; a multicam clip, and either kind
// where nothing is read into (an event, a project, a video element), is named in the import's message.
TEST(FcpXmlFileImporterTest, SynchronizedAndMulticamClipsComeInOrAreNamedOnEveryRoad)
{
    auto const sync = [](QByteArray const& lane) {
        return "<sync-clip name=\"S\" " + lane +
               "offset=\"0s\" duration=\"1s\" start=\"0s\"><asset-clip ref=\"r1\" offset=\"0s\" start=\"0s\" "
               "duration=\"1s\"/><sync-source sourceID=\"storyline\"/></sync-clip>";
    };
    auto const multicam = [](QByteArray const& lane) {
        return "<mc-clip name=\"M\" ref=\"m9\" " + lane + "offset=\"0s\" duration=\"1s\"/>";
    };
    auto const onTimeline = [](QByteArray const& item) { return document(item, "1.7"); };
    auto const inEvent = [](QByteArray const& item) {
        return "<fcpxml version=\"1.7\">" + resources() + "<library><event name=\"E\">" + item +
               "<project name=\"P\"><sequence format=\"f24\"><spine/></sequence></project></event></library>"
               "</fcpxml>";
    };
    auto const inProject = [](QByteArray const& item) {
        return "<fcpxml version=\"1.7\">" + resources() + "<library><event name=\"E\"><project name=\"P\">" +
               item + "<sequence format=\"f24\"><spine/></sequence></project></event></library></fcpxml>";
    };
    struct Road
    {
        char const* name;
        std::function<QByteArray(QByteArray const&)> document;
        QByteArray before;
        QByteArray after;
        QByteArray lane;
        int readOnLane; // the video lane a synchronized clip comes in on; none where it cannot
        bool read;
    };
    std::vector<Road> const roads{
        {"on the storyline", onTimeline, "", "", "", 0, true},
        {"connected to a gap", onTimeline, "<gap offset=\"0s\" duration=\"2s\">", "</gap>", "lane=\"1\" ", 1,
         true},
        {"connected to a clip", onTimeline,
         "<clip offset=\"0s\" duration=\"2s\" format=\"f24\"><video ref=\"r1\" duration=\"2s\"/>", "</clip>",
         "lane=\"1\" ", 1, true},
        {"picked in an audition", onTimeline, "<audition offset=\"0s\">", "</audition>", "", 0, true},
        {"inside a video element", onTimeline,
         "<clip offset=\"0s\" duration=\"2s\" format=\"f24\"><video ref=\"r1\" duration=\"2s\">",
         "</video></clip>", "lane=\"1\" ", 0, false},
        {"in an event", inEvent, "", "", "", 0, false},
        {"in a project", inProject, "", "", "", 0, false},
    };
    for (Road const& road : roads)
        for (bool const isSync : {true, false}) {
            SCOPED_TRACE(std::string(isSync ? "a synchronized clip " : "a multicam clip ") + road.name);
            const QByteArray item = isSync ? sync(road.lane) : multicam(road.lane);
            const Loaded loaded = load(road.document(road.before + item + road.after));
            ASSERT_EQ(loaded.error, QString());
            const QString named = isSync ? QStringLiteral("Synchronized clip \"S\" is not imported")
                                         : QStringLiteral("Multicam clip \"M\" is not imported");
            const bool noted = std::any_of(loaded.notes.begin(), loaded.notes.end(),
                                           [&](QString const& note) { return note.startsWith(named); });
            if (!isSync || !road.read) {
                EXPECT_TRUE(noted) << loaded.notes.join(QLatin1Char('\n')).toStdString();
                continue;
            }
            EXPECT_FALSE(noted);
            auto const& lanes = loaded.sequence()->videoLanes;
            ASSERT_EQ(lanes.count(road.readOnLane), 1u);
            auto const& entries = lanes.at(road.readOnLane)->entries;
            ASSERT_FALSE(entries.isEmpty());
            EXPECT_EQ(entries.last()->name, QStringLiteral("My Clip"));
            expectRange(entries.last(), {0, 0, 23});
        }
}

} // namespace
