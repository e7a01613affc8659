// The sound of a clip of another rate than its sequence, through every list and element that places sound:
// a clip of another rate plays a frame a timeline frame, so its sound is left out and named in the import's
// closing message; the sound of a clip of the sequence's rate comes in under its picture, at its source.
#include "InterchangeUiTestSupport.h"

#include "timeline/Slug.h"

#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace interchangeui;

namespace {

struct Rate
{
    unsigned numerator;
    unsigned denominator;
    char const* frameDuration;
    char const* fps; // as the closing message writes it
    int timebase;
    bool ntsc;
    // The clip's frames in one second, as the lists count them
    long second;
};

Rate const rates[] = {
    {24000, 1001, "1001/24000s", "23.98", 24, true, 23}, {24, 1, "100/2400s", "24.00", 24, false, 24},
    {25, 1, "100/2500s", "25.00", 25, false, 25},        {30000, 1001, "1001/30000s", "29.97", 30, true, 29},
    {30, 1, "100/3000s", "30.00", 30, false, 30},        {50, 1, "100/5000s", "50.00", 50, false, 50},
    {60000, 1001, "1001/60000s", "59.94", 60, true, 59},
};
constexpr int clipCount = int(sizeof(rates) / sizeof(rates[0]));

// The lists name each clip by its place: clip i+1 runs at rates[i].
QString clipFile(int i)
{
    return QStringLiteral("A001_C%1_0101AB_001.K7Q").arg(i + 1, 3, 10, QLatin1Char('0'));
}

QString clipName(int i)
{
    return QStringLiteral("A001_C%1_0101AB").arg(i + 1, 3, 10, QLatin1Char('0'));
}

// Where a list says clip i is: its file in the media folder, or on a card that is not here.
QString listedPath(ImportFixture& f, int i, bool there)
{
    return there ? f.tree.folder(QStringLiteral("media")) + QLatin1Char('/') + clipFile(i)
                 : QStringLiteral("/Volumes/CARD/") + clipFile(i);
}

QByteArray xmemlRate(Rate const& rate)
{
    return QStringLiteral("<rate><timebase>%1</timebase><ntsc>%2</ntsc></rate>")
        .arg(rate.timebase)
        .arg(rate.ntsc ? "TRUE" : "FALSE")
        .toUtf8();
}

// An FCP 7 document as its editors write one: each clip a second long on V1 from one second into it, linked
// to its two channels of sound on A1 and A2; each item's points at its file's rate, or (`atSequenceRate`) at
// the sequence's, as the item's own rate says.
QByteArray xmeml(ImportFixture& f, Rate const& sequence, bool there, bool atSequenceRate)
{
    QByteArray video;
    QByteArray audio[2];
    for (int i = 0; i < clipCount; ++i) {
        Rate const& own = rates[i];
        QByteArray const id = QByteArray::number(i + 1);
        QByteArray links;
        for (QByteArray const& item : {"v" + id, "a1-" + id, "a2-" + id})
            links += "<link><linkclipref>" + item + "</linkclipref></link>";
        Rate const& points = atSequenceRate ? sequence : own;
        // From one second in, a second of its source (as many of its frames as that is at the rate its
        // points count at) for the second of its record.
        long const in = atSequenceRate ? sequence.second : own.second;
        long const out = 2 * in;
        auto const item = [&](QByteArray const& itemId, QByteArray const& file) {
            return "<clipitem id=\"" + itemId + "\"><name>" + clipName(i).toUtf8() + "</name>" +
                   xmemlRate(points) + "<start>" + QByteArray::number(qlonglong(sequence.second * i)) +
                   "</start><end>" + QByteArray::number(qlonglong(sequence.second * (i + 1))) + "</end><in>" +
                   QByteArray::number(qlonglong(in)) + "</in><out>" + QByteArray::number(qlonglong(out)) +
                   "</out>" + file;
        };
        QByteArray const file =
            "<file id=\"file-" + id + "\"><name>" + clipFile(i).toUtf8() + "</name><pathurl>" +
            QUrl::fromLocalFile(listedPath(f, i, there)).toEncoded() + "</pathurl>" + xmemlRate(own) +
            "<duration>150</duration><timecode>" + xmemlRate(own) +
            "<string>00:00:00:00</string></timecode><media><video><samplecharacteristics><width>64</width>"
            "<height>32</height></samplecharacteristics></video><audio><channelcount>2</channelcount>"
            "</audio></media></file>";
        video += item("v" + id, file) + links + "</clipitem>\n";
        for (int channel = 1; channel <= 2; ++channel)
            audio[channel - 1] +=
                item("a" + QByteArray::number(channel) + "-" + id, "<file id=\"file-" + id + "\"/>") +
                "<sourcetrack><mediatype>audio</mediatype><trackindex>" + QByteArray::number(channel) +
                "</trackindex></sourcetrack>" + links + "</clipitem>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
           "<sequence id=\"sequence-1\"><name>Rates</name>" +
           xmemlRate(sequence) + "<media><video><track>\n" + video + "</track></video><audio><track>\n" +
           audio[0] + "</track><track>\n" + audio[1] + "</track></audio></media></sequence></xmeml>\n";
}

enum class Element
{
    AssetClip,      // an asset clip with an audio role
    ClipWithSound,  // a clip holding its asset's video and, below it, its audio
    ConnectedSound, // an asset clip connected below a gap: sound alone
    Audition,       // an audition whose pick is an asset clip with an audio role
    Compound,       // a compound clip whose first clip has an audio role
};

// An fcpxml document (1.7 unless said): each clip placed by the element, a second long at one second into it.
QByteArray fcpxml(ImportFixture& f, Rate const& sequence, bool there, Element element,
                  QByteArray const& version = "1.7")
{
    QByteArray resources = QByteArray("<format id=\"fs\" frameDuration=\"") + sequence.frameDuration +
                           "\" width=\"64\" height=\"32\"/>";
    QByteArray spine;
    for (int i = 0; i < clipCount; ++i) {
        QByteArray const id = QByteArray::number(i + 1);
        QByteArray const at = "offset=\"" + QByteArray::number(i) + "s\"";
        resources += QByteArray("<format id=\"f") + id + "\" frameDuration=\"" + rates[i].frameDuration +
                     "\" width=\"64\" height=\"32\"/><asset id=\"r" + id + "\" name=\"" +
                     clipName(i).toUtf8() + "\" src=\"" +
                     QUrl::fromLocalFile(listedPath(f, i, there)).toEncoded() +
                     "\" start=\"0s\" duration=\"6s\" hasVideo=\"1\" hasAudio=\"1\" audioSources=\"1\" "
                     "audioChannels=\"2\" format=\"f" +
                     id + "\"/>";
        QByteArray const assetClip = "<asset-clip ref=\"r" + id +
                                     "\" start=\"1s\" duration=\"1s\" format=\"f" + id +
                                     "\" audioRole=\"dialogue\"";
        switch (element) {
        case Element::AssetClip:
            spine += assetClip + " " + at + "/>";
            break;
        case Element::ClipWithSound:
            spine += "<clip name=\"Clip " + id + "\" " + at +
                     " duration=\"1s\" format=\"fs\"><video ref=\"r" + id +
                     "\" start=\"1s\" duration=\"1s\"/><audio ref=\"r" + id +
                     "\" lane=\"-1\" start=\"1s\" duration=\"1s\" srcCh=\"1, 2\"/></clip>";
            break;
        case Element::ConnectedSound:
            spine += "<asset-clip ref=\"r" + id + "\" lane=\"-1\" " + at + " start=\"1s\" duration=\"1s\"/>";
            break;
        case Element::Audition:
            spine += "<audition " + at + ">" + assetClip + "/></audition>";
            break;
        case Element::Compound:
            resources += "<media id=\"m" + id + "\" name=\"Compound " + id + "\"><sequence format=\"f" + id +
                         "\" tcStart=\"0s\"><spine><asset-clip ref=\"r" + id +
                         "\" offset=\"0s\" start=\"0s\" duration=\"5s\" audioRole=\"dialogue\"/></spine>"
                         "</sequence></media>";
            spine += "<ref-clip name=\"Compound " + id + "\" ref=\"m" + id + "\" " + at +
                     " start=\"1s\" duration=\"1s\"/>";
            break;
        }
    }
    if (element == Element::ConnectedSound)
        spine = "<gap offset=\"0s\" duration=\"" + QByteArray::number(clipCount) + "s\">" + spine + "</gap>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"" + version +
           "\">\n"
           "<resources>" +
           resources +
           "</resources>\n<library><event name=\"Rates\"><project name=\"Rates\"><sequence format=\"fs\" "
           "tcStart=\"0s\"><spine>" +
           spine + "</spine></sequence></project></event></library>\n</fcpxml>\n";
}

// A CMX 3600 list led by the clip of the sequence's rate, each event a second with its two channels.
QByteArray edl(int leader)
{
    QByteArray list = "TITLE: RATES\nFCM: NON-DROP FRAME\n\n";
    int event = 0;
    auto const add = [&](int i) {
        QByteArray const record = QStringLiteral("01:00:%1:00 01:00:%2:00")
                                      .arg(event, 2, 10, QLatin1Char('0'))
                                      .arg(event + 1, 2, 10, QLatin1Char('0'))
                                      .toUtf8();
        list += QStringLiteral("%1  A001C%2 AA/V  C        00:00:01:00 00:00:02:00 ")
                    .arg(++event, 3, 10, QLatin1Char('0'))
                    .arg(i + 1, 3, 10, QLatin1Char('0'))
                    .toUtf8() +
                record + "\n* FROM CLIP NAME:  " + clipFile(i).toUtf8() + "\n\n";
    };
    add(leader);
    for (int i = 0; i < clipCount; ++i)
        if (i != leader)
            add(i);
    return list;
}

struct Road
{
    char const* name;
    char const* file;
    std::function<QByteArray(ImportFixture&, Rate const&, bool)> list;
    bool picture;
    bool away; // the list names each file's rate, so that it holds with the media away too
    // The source frame a clip's second starts at, counted at its rate as the list counts it.
    long (*in)(Rate const& own, Rate const& sequence);
    // The timeline frames of a second of record.
    long (*record)(Rate const& sequence);
};

long secondIn(Rate const& own, Rate const&)
{
    return own.second;
}

// The clip's frame of the time the sequence's frames of its one second give.
long sequenceSecondIn(Rate const& own, Rate const& sequence)
{
    return long(std::int64_t(sequence.second) * own.numerator * sequence.denominator /
                (std::int64_t(own.denominator) * sequence.numerator));
}

long labelIn(Rate const& own, Rate const&)
{
    return own.timebase;
}

long frames(Rate const& sequence)
{
    return sequence.second;
}

long seconds(Rate const& sequence)
{
    return sequence.timebase;
}

std::vector<Road> roads()
{
    auto const element = [](Element e) {
        return [e](ImportFixture& f, Rate const& s, bool there) { return fcpxml(f, s, there, e); };
    };
    auto const xml = [](bool atSequenceRate) {
        return [atSequenceRate](ImportFixture& f, Rate const& s, bool there) {
            return xmeml(f, s, there, atSequenceRate);
        };
    };
    return {
        {"FCP 7 clip items", "rates.xml", xml(false), true, true, secondIn, frames},
        {"FCP 7 clip items counted at the sequence's rate", "rates.xml", xml(true), true, true,
         sequenceSecondIn, frames},
        {"fcpxml asset clips", "rates.fcpxml", element(Element::AssetClip), true, true, secondIn, frames},
        {"fcpxml 1.3 asset clips", "rates.fcpxml",
         [](ImportFixture& f, Rate const& s, bool there) {
             return fcpxml(f, s, there, Element::AssetClip, "1.3");
         },
         true, true, secondIn, frames},
        {"fcpxml 1.5 asset clips", "rates.fcpxml",
         [](ImportFixture& f, Rate const& s, bool there) {
             return fcpxml(f, s, there, Element::AssetClip, "1.5");
         },
         true, true, secondIn, frames},
        {"fcpxml clips of picture and sound", "rates.fcpxml", element(Element::ClipWithSound), true, true,
         secondIn, frames},
        {"fcpxml sound connected below", "rates.fcpxml", element(Element::ConnectedSound), false, true,
         secondIn, frames},
        {"fcpxml auditions", "rates.fcpxml", element(Element::Audition), true, true, secondIn, frames},
        {"fcpxml compound clips", "rates.fcpxml", element(Element::Compound), true, true, secondIn, frames},
        {"EDL events", "rates.edl", [](ImportFixture&, Rate const& s, bool) { return edl(int(&s - rates)); },
         true, false, labelIn, seconds},
    };
}

// The sound slugs of each clip, by the clip's place in `rates`.
std::map<int, std::vector<TIMELINE::SlugPtr>> soundOf(TIMELINE::TimeLine_Core const& timeline,
                                                      TIMELINE::Track_Type type)
{
    std::map<int, std::vector<TIMELINE::SlugPtr>> found;
    for (TIMELINE::TrackPtr const& track : timeline.getTracks()) {
        if (track->trackType() != type)
            continue;
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            for (int i = 0; i < clipCount; ++i)
                if (slug->getClip() && QFileInfo(slug->getClip()->path()).fileName() == clipFile(i))
                    found[i].push_back(slug);
    }
    return found;
}

// With its media there and away, through every list and element that places media, on sequences at 25 and
// at 29.97: each picture starts at its source counted at its clip's own rate and holds its second of record;
// only the clip of the sequence's rate brings its sound, under its picture and from the frame its picture
// starts at; each other clip's sound is named once, at its own rate.
TEST(ListSoundOfOtherRatesTest, EveryRoadLeavesOutTheSoundOfAClipOfAnotherRateAndNamesIt)
{
    for (int const sequenceRate : {2, 3}) {
        Rate const& sequence = rates[sequenceRate];
        for (Road const& road : roads())
            for (bool const there : {true, false}) {
                if (!there && !road.away)
                    continue;
                SCOPED_TRACE(std::string(road.name) + " on a " + sequence.fps + " fps sequence" +
                             (there ? "" : ", media away"));
                ImportFixture f;
                f.settings().fps = 0;
                if (there)
                    for (int i = 0; i < clipCount; ++i)
                        f.makeClip(unsigned(i + 1), 0, rates[i].numerator, 150, rates[i].denominator, true);
                QStringList const boxes =
                    importBoxesOf(f, f.write(QLatin1String(road.file), road.list(f, sequence, there)));
                SequencePtr const timeline = importedTimeline(f.receiver);
                ASSERT_TRUE(timeline);
                EXPECT_EQ(timeline->getFrameRateEx().numerator * sequence.denominator,
                          timeline->getFrameRateEx().denominator * sequence.numerator);
                auto const pictures = soundOf(*timeline, TIMELINE::TrackVideo);
                auto const sounds = soundOf(*timeline, TIMELINE::TrackAudio);
                QString const said = boxes.join(QLatin1Char('\n'));
                for (int i = 0; i < clipCount; ++i) {
                    SCOPED_TRACE(rates[i].fps);
                    if (road.picture) {
                        // Its source counted at its own rate, its record held at the sequence's.
                        ASSERT_EQ(pictures.count(i), 1u) << "the clip's picture";
                        ASSERT_EQ(pictures.at(i).size(), 1u);
                        EXPECT_EQ(pictures.at(i)[0]->getClip()->getIn(), road.in(rates[i], sequence));
                        EXPECT_EQ(long(pictures.at(i)[0]->Duration()), road.record(sequence));
                    }
                    QString const note =
                        QStringLiteral("The sound of %1 is left out: the clip runs at %2 fps "
                                       "and is conformed to the sequence's %3 fps.")
                            .arg(clipFile(i), QLatin1String(rates[i].fps), QLatin1String(sequence.fps));
                    if (i != sequenceRate) {
                        EXPECT_EQ(sounds.count(i), 0u);
                        EXPECT_EQ(said.count(note), 1) << said.toStdString();
                        continue;
                    }
                    EXPECT_FALSE(said.contains(note)) << said.toStdString();
                    ASSERT_EQ(sounds.count(i), 1u) << "the sound of the clip at the sequence's rate";
                    for (TIMELINE::SlugPtr const& sound : sounds.at(i)) {
                        EXPECT_EQ(sound->getClip()->getIn(), road.in(rates[i], sequence)) << "in step";
                        if (road.picture) {
                            EXPECT_EQ(sound->Start(), pictures.at(i)[0]->Start());
                            EXPECT_EQ(sound->getClip()->getIn(), pictures.at(i)[0]->getClip()->getIn());
                        }
                    }
                }
            }
    }
}

} // namespace
