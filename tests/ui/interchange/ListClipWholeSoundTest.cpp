// A clip's sound as an fcpxml brings it with its picture: every channel, each on an audio track of its own,
// grouped with the picture as a clip dropped from the bin is, over the range the sound's own times give.
#include "InterchangeUiTestSupport.h"

#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "tests/interchange/ExportTestSupport.h"
#include "timeline/Slug.h"

#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace interchangeui;

namespace wholesound {

// Imports small fcpxml documents and checks where the two channels of one clip's sound land:
// record start, source in, length, track and group. document() wraps a spine in a 25p project,
// importBoxesOf() imports it, importedTimeline() hands back the sequence, and slugsOfClip() picks
// out the slugs to compare with the expected frames. Two of the tests run a table of cases, each
// with the media there and with a path on a card; the last also saves the timeline in two formats
// and imports it again. Slugs are found by this file name alone, so it has to be the name
// makeClip(1, ...) gives its file.
QString const clipFile = QStringLiteral("A001_C001_0101AB_001.K7Q");

// A 25p document of one two-channel 25p asset whose spine holds `spine` after a second's gap; `resources`
// adds to its resources.
QByteArray document(QString const& path, QByteArray const& spine, QByteArray const& resources = {})
{
    // The frame duration 100/2500s is 1/25 s, so a time in seconds times 25 is the frame the tests
    // expect. The gap before `spine` fills record frames 0 to 24, which is why a spine element has
    // to carry offset="1s" and starts at record 25. The asset's 6s are the 150 frames asked of
    // makeClip, and its two declared audio channels are what the tests count.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.7\">\n"
           "<resources><format id=\"f1\" frameDuration=\"100/2500s\" width=\"64\" height=\"32\"/>"
           "<asset id=\"r1\" name=\"A001_C001_0101AB\" src=\"" +
           QUrl::fromLocalFile(path).toEncoded() +
           "\" start=\"0s\" duration=\"6s\" hasVideo=\"1\" hasAudio=\"1\" audioSources=\"1\" "
           "audioChannels=\"2\" format=\"f1\"/>" +
           resources +
           "</resources>\n<library><event name=\"Sound\"><project name=\"Sound\"><sequence format=\"f1\" "
           "tcStart=\"0s\"><spine><gap offset=\"0s\" duration=\"1s\"/>" +
           spine + "</spine></sequence></project></event></library>\n</fcpxml>\n";
}

// One way for an fcpxml to place the clip, with the frames expected of it. The rows fill the
// fields by position, so a new field belongs at the end with a default, as `picture` has; put
// anywhere else it would shift the numbers of every row.
struct Road
{
    char const* name;
    QByteArray spine;
    // Filled only by the compound clip, whose media has to stand among the resources for its
    // ref-clip to point at.
    QByteArray resources;
    // The picture's record and source in; its length.
    long start;
    long in;
    long length;
    // The sound's.
    long soundStart;
    // Equal to soundStart in most rows only because the clip's offset and start are both 1s; the
    // row whose sound would start before its media tells the two apart, with record 25 and source
    // 0.
    long soundIn;
    long soundLength;
    // Its picture comes too (else the sound alone, its channels one group).
    bool picture = true;
};

std::vector<Road> roads()
{
    // Left without its closing "/>" so that a row can add audioStart and audioDuration before
    // closing the element.
    QByteArray const clip =
        "<asset-clip ref=\"r1\" offset=\"1s\" start=\"1s\" duration=\"2s\" audioRole=\"dialogue\"";
    // audioStart counts in the clip's source time, so the sound's record start is the clip's
    // record start plus audioStart less the clip's start. For the J cut that is 25 + 20 - 25 = 20,
    // and its 55 frames end at 75 together with the picture. In the row starting at -10/25s the
    // sound would begin at record 15 and source -10; the ten frames ahead of the media are
    // dropped, leaving record 25, source 0 and 60 - 10 = 50 frames.
    return {
        {"an asset clip on the storyline", clip + "/>", {}, 25, 25, 50, 25, 25, 50},
        {"an asset clip picked in an audition",
         "<audition offset=\"1s\">" + clip + "/></audition>",
         {},
         25,
         25,
         50,
         25,
         25,
         50},
        {"an asset clip connected above a gap",
         "<gap offset=\"1s\" duration=\"2s\"><asset-clip ref=\"r1\" lane=\"1\" offset=\"0s\" start=\"1s\" "
         "duration=\"2s\" audioRole=\"dialogue\"/></gap>",
         {},
         25,
         25,
         50,
         25,
         25,
         50},
        {"a compound clip whose first clip has sound",
         "<ref-clip name=\"Compound\" ref=\"m1\" offset=\"1s\" start=\"1s\" duration=\"2s\"/>",
         "<media id=\"m1\" name=\"Compound\"><sequence format=\"f1\" tcStart=\"0s\"><spine><asset-clip "
         "ref=\"r1\" offset=\"0s\" start=\"0s\" duration=\"5s\" audioRole=\"dialogue\"/></spine></sequence>"
         "</media>",
         25, 25, 50, 25, 25, 50},
        // Split edits: the sound leads its picture (J) or outlasts it (L).
        {"an asset clip whose sound starts before its picture",
         clip + " audioStart=\"20/25s\" audioDuration=\"55/25s\"/>",
         {},
         25,
         25,
         50,
         20,
         20,
         55},
        {"an asset clip whose sound outlasts its picture",
         clip + " audioStart=\"1s\" audioDuration=\"60/25s\"/>",
         {},
         25,
         25,
         50,
         25,
         25,
         60},
        {"an asset clip whose sound starts later and ends sooner",
         clip + " audioStart=\"30/25s\" audioDuration=\"1s\"/>",
         {},
         25,
         25,
         50,
         30,
         30,
         25},
        // Before the clip's first frame there is no sound to hear.
        {"an asset clip whose sound would start before its media",
         "<asset-clip ref=\"r1\" offset=\"1s\" start=\"0s\" duration=\"2s\" audioRole=\"dialogue\" "
         "audioStart=\"-10/25s\" audioDuration=\"60/25s\"/>",
         {},
         25,
         0,
         50,
         25,
         0,
         50},
        {"an asset clip connected below a gap, sound alone",
         "<gap offset=\"1s\" duration=\"2s\"><asset-clip ref=\"r1\" lane=\"-1\" offset=\"0s\" start=\"1s\" "
         "duration=\"2s\"/></gap>",
         {},
         0,
         0,
         0,
         25,
         25,
         50,
         false},
    };
}

// Collects the slugs of one track type that play the clip, in track order and then in the order
// each track lists them. When `tracks` is given it is appended to in step with the result, so
// tracks[i] is the track of the i-th slug; it is not cleared, so pass an empty vector.
std::vector<TIMELINE::SlugPtr> slugsOfClip(TIMELINE::TimeLine_Core const& timeline, TIMELINE::Track_Type type,
                                           std::vector<int>* tracks = nullptr)
{
    std::vector<TIMELINE::SlugPtr> found;
    int index = 0;
    for (TIMELINE::TrackPtr const& track : timeline.getTracks()) {
        // Slugs without a clip are passed over, and only the file name is compared, so that the
        // same search works for the generated file and for the path on the card.
        if (track->trackType() == type)
            for (TIMELINE::SlugPtr const& slug : track->getSlugs())
                if (slug->getClip() && QFileInfo(slug->getClip()->path()).fileName() == clipFile) {
                    found.push_back(slug);
                    if (tracks)
                        tracks->push_back(index);
                }
        // Counts tracks of every type, not just those that match, so the number is a place in
        // getTracks() and two slugs share it only if they lie on one track.
        ++index;
    }
    return found;
}

// The ASSERT checks guard what the lines after them index or dereference, and a failing one ends
// the whole test, with the remaining rows unrun. The EXPECT checks let the loop go on, and the
// trace names the row and the state of the media.
TEST(ListClipWholeSoundTest, EveryElementBringsItsClipsWholeSoundGroupedOverItsOwnRange)
{
    for (Road const& road : roads())
        for (bool const there : {true, false}) {
            SCOPED_TRACE(std::string(road.name) + (there ? "" : ", media away"));
            ImportFixture f;
            f.settings().fps = 0;
            // Both paths end in the same file name. With the media away the import has only the
            // document to go by, and it must still come to the same frames, channels and group.
            QString const path =
                there ? f.makeClip(1, 0, 25, 150, 1, true) : QStringLiteral("/Volumes/CARD/") + clipFile;
            QStringList const boxes = importBoxesOf(
                f, f.write(QStringLiteral("sound.fcpxml"), document(path, road.spine, road.resources)));
            SequencePtr const timeline = importedTimeline(f.receiver);
            ASSERT_TRUE(timeline) << boxes.join(QLatin1Char('\n')).toStdString();
            auto const pictures = slugsOfClip(*timeline, TIMELINE::TrackVideo);
            // The row of sound alone must bring no picture at all, so zero is checked as strictly
            // as one.
            ASSERT_EQ(pictures.size(), road.picture ? 1u : 0u);
            TIMELINE::SlugPtr const picture = road.picture ? pictures[0] : nullptr;
            if (picture) {
                EXPECT_EQ(long(picture->Start()), road.start);
                EXPECT_EQ(picture->getClip()->getIn(), road.in);
                EXPECT_EQ(long(picture->Duration()), road.length);
            }
            std::vector<int> tracks;
            auto const sounds = slugsOfClip(*timeline, TIMELINE::TrackAudio, &tracks);
            // Both channels, one a track.
            ASSERT_EQ(sounds.size(), 2u);
            // Two slugs could also lie one after another on a single track, so the count alone
            // does not show that the channels are apart.
            EXPECT_NE(tracks[0], tracks[1]);
            // Gathers the channel bits of both slugs. Channels one and two give 1 | 2 = 3, while
            // the first channel brought in twice would give 1.
            unsigned long masks = 0;
            for (TIMELINE::SlugPtr const& sound : sounds) {
                masks |= sound->getClip()->audio_channel_mask();
                EXPECT_EQ(long(sound->Start()), road.soundStart);
                EXPECT_EQ(sound->getClip()->getIn(), road.soundIn);
                EXPECT_EQ(long(sound->Duration()), road.soundLength);
                // One group with its picture.
                TIMELINE::SlugPtr const& with = picture ? picture : sounds[0];
                // Checked before the comparison, because two slugs in no group would have equal
                // null groups and pass. Without a picture the first sound stands in for it, so the
                // second one is held to the first one's group.
                ASSERT_NE(with->getSlugGroup(), nullptr);
                EXPECT_EQ(sound->getSlugGroup(), with->getSlugGroup());
            }
            EXPECT_EQ(masks, 3ul);
        }
}

// A clip holding its asset's picture and, below it, its sound: the two are one group, as linked items are.
TEST(ListClipWholeSoundTest, AClipsPictureAndSoundOfOneAssetAreOneGroup)
{
    ImportFixture f;
    f.settings().fps = 0;
    QString const path = f.makeClip(1, 0, 25, 150, 1, true);
    // The sound is an element of its own here, on lane -1 with srcCh naming both channels, rather
    // than part of an asset clip, so the group has to come from the two elements sharing one asset
    // and one range.
    importBoxesOf(
        f, f.write(QStringLiteral("clip.fcpxml"),
                   document(path, "<clip name=\"Clip\" offset=\"1s\" duration=\"2s\" format=\"f1\">"
                                  "<video ref=\"r1\" start=\"1s\" duration=\"2s\"/><audio ref=\"r1\" "
                                  "lane=\"-1\" start=\"1s\" duration=\"2s\" srcCh=\"1, 2\"/></clip>")));
    SequencePtr const timeline = importedTimeline(f.receiver);
    ASSERT_TRUE(timeline);
    auto const pictures = slugsOfClip(*timeline, TIMELINE::TrackVideo);
    auto const sounds = slugsOfClip(*timeline, TIMELINE::TrackAudio);
    ASSERT_EQ(pictures.size(), 1u);
    // Without a sound the loop below would have nothing to check and the test would pass.
    ASSERT_FALSE(sounds.empty());
    ASSERT_NE(pictures[0]->getSlugGroup(), nullptr);
    for (TIMELINE::SlugPtr const& sound : sounds)
        EXPECT_EQ(sound->getSlugGroup(), pictures[0]->getSlugGroup());
}

// Sound under sound: a clip with sound connected above another's keeps its sound on tracks of its own.
TEST(ListClipWholeSoundTest, TheSoundOfAConnectedClipKeepsTracksOfItsOwn)
{
    ImportFixture f;
    f.settings().fps = 0;
    QString const path = f.makeClip(1, 0, 25, 150, 1, true);
    // The inner clip's offset counts in its parent's source time: 2s less the parent's start of
    // 1s, plus the parent's offset of 1s, puts it at record 50. It runs to 75 under the parent's
    // 25 to 75, so for 25 frames four channels sound at once.
    importBoxesOf(f,
                  f.write(QStringLiteral("lanes.fcpxml"),
                          document(path, "<asset-clip ref=\"r1\" offset=\"1s\" start=\"1s\" duration=\"2s\" "
                                         "audioRole=\"dialogue\"><asset-clip ref=\"r1\" lane=\"1\" "
                                         "offset=\"2s\" start=\"3s\" duration=\"1s\" "
                                         "audioRole=\"dialogue\"/></asset-clip>")));
    SequencePtr const timeline = importedTimeline(f.receiver);
    ASSERT_TRUE(timeline);
    std::vector<int> tracks;
    auto const sounds = slugsOfClip(*timeline, TIMELINE::TrackAudio, &tracks);
    ASSERT_EQ(sounds.size(), 4u);
    // Two clips of two channels make four slugs, and a set as large as the list means no track
    // index came twice.
    EXPECT_EQ(std::set<int>(tracks.begin(), tracks.end()).size(), 4u) << "sound on sound shares no track";
    for (TIMELINE::TrackPtr const& track : timeline->getTracks()) {
        auto const slugs = track->getSlugs();
        // Compares neighbours only, so it also expects a track to list its slugs in record order.
        // Ends are exclusive: a slug may start on the frame where the one before it ends.
        for (int i = 1; i < slugs.size(); ++i)
            EXPECT_LE(slugs[i - 1]->End(), slugs[i]->Start());
    }
}

// Split edits beside other clips' sound: three clips of the asset cut one after another (record 25, 75 and
// 125; source 0, 50 and 100), the lead or tail of a split edit lying over its neighbour's sound.
struct SplitCut
{
    // `first` and `second` are extra attributes for the first and second of the three clips; an
    // empty one leaves that clip's sound the length of its picture. The third clip is never split.
    char const* name;
    QByteArray first;
    QByteArray second;
    // Each clip's sound: record start, source in, length.
    std::array<std::array<long, 3>, 3> sounds;
};

TEST(ListClipWholeSoundTest, ASplitEditsSoundOverItsNeighboursTakesTracksOfItsOwn)
{
    // The L cut gives the first clip 60 frames of sound for 50 of picture, so it runs from record
    // 25 to 85, ten frames into the second clip. The J cut starts the second clip's sound at
    // source 40 instead of 50, so it lies at 65 to 125, ten frames into the first. With both, the
    // two sounds overlap from 65 to 85.
    QByteArray const lCut = " audioStart=\"0s\" audioDuration=\"60/25s\"";
    QByteArray const jCut = " audioStart=\"40/25s\" audioDuration=\"60/25s\"";
    std::vector<SplitCut> const cuts = {
        {"a J cut into a clip with sound", {}, jCut, {{{25, 0, 50}, {65, 40, 60}, {125, 100, 25}}}},
        {"an L cut into a clip with sound", lCut, {}, {{{25, 0, 60}, {75, 50, 50}, {125, 100, 25}}}},
        {"an L cut into a J cut", lCut, jCut, {{{25, 0, 60}, {65, 40, 60}, {125, 100, 25}}}},
    };
    for (SplitCut const& cut : cuts)
        for (bool const there : {true, false}) {
            SCOPED_TRACE(std::string(cut.name) + (there ? "" : ", media away"));
            ImportFixture f;
            f.settings().fps = 0;
            QString const path =
                there ? f.makeClip(1, 0, 25, 150, 1, true) : QStringLiteral("/Volumes/CARD/") + clipFile;
            QByteArray const spine =
                "<asset-clip ref=\"r1\" offset=\"1s\" start=\"0s\" duration=\"2s\" audioRole=\"dialogue\"" +
                cut.first +
                "/><asset-clip ref=\"r1\" offset=\"3s\" start=\"2s\" duration=\"2s\" "
                "audioRole=\"dialogue\"" +
                cut.second +
                "/><asset-clip ref=\"r1\" offset=\"5s\" start=\"4s\" duration=\"1s\" "
                "audioRole=\"dialogue\"/>";
            QStringList const boxes =
                importBoxesOf(f, f.write(QStringLiteral("split.fcpxml"), document(path, spine)));
            SequencePtr const timeline = importedTimeline(f.receiver);
            ASSERT_TRUE(timeline) << boxes.join(QLatin1Char('\n')).toStdString();
            // Looks at each pair on a track in both directions, so it holds whatever order the
            // slugs are listed in. It covers picture tracks too.
            for (TIMELINE::TrackPtr const& track : timeline->getTracks()) {
                auto const slugs = track->getSlugs();
                for (int i = 0; i < slugs.size(); ++i)
                    for (int k = i + 1; k < slugs.size(); ++k)
                        EXPECT_TRUE(slugs[i]->End() <= slugs[k]->Start() ||
                                    slugs[k]->End() <= slugs[i]->Start())
                            << "track " << track->getTrackIndex() << ": [" << slugs[i]->Start() << ", "
                            << slugs[i]->End() << ") over [" << slugs[k]->Start() << ", " << slugs[k]->End()
                            << ")";
            }
            // Taken to be in cut order: pictures[c] is matched with cut.sounds[c] below.
            auto const pictures = slugsOfClip(*timeline, TIMELINE::TrackVideo);
            ASSERT_EQ(pictures.size(), 3u);
            std::vector<int> tracks;
            auto const sounds = slugsOfClip(*timeline, TIMELINE::TrackAudio, &tracks);
            EXPECT_EQ(sounds.size(), 6u) << "every channel of every clip is heard";
            for (int c = 0; c < 3; ++c) {
                SCOPED_TRACE("clip " + std::to_string(c + 1));
                TIMELINE::SlugPtr const& picture = pictures[size_t(c)];
                ASSERT_NE(picture->getSlugGroup(), nullptr);
                std::set<int> onTracks;
                unsigned long masks = 0;
                // A sound is assigned to its clip by group, not by position, since split edits may
                // move it to another track. A sound left in no group is skipped for every clip and
                // shows up as a missing track below.
                for (size_t i = 0; i < sounds.size(); ++i) {
                    TIMELINE::SlugPtr const& sound = sounds[i];
                    if (sound->getSlugGroup() != picture->getSlugGroup())
                        continue;
                    onTracks.insert(tracks[i]);
                    masks |= sound->getClip()->audio_channel_mask();
                    EXPECT_EQ(long(sound->Start()), cut.sounds[size_t(c)][0]);
                    EXPECT_EQ(sound->getClip()->getIn(), cut.sounds[size_t(c)][1]);
                    EXPECT_EQ(long(sound->Duration()), cut.sounds[size_t(c)][2]);
                }
                // A group shared by all three clips would fail as well, since each picture would
                // then meet sounds with the other clips' times.
                EXPECT_EQ(onTracks.size(), 2u) << "both channels, one a track, grouped with the picture";
                EXPECT_EQ(masks, 3ul);
            }
            // The round trip through the writers is made only with the media there.
            if (!there)
                continue;
            fileexport::XMLFileExporter xml({timeline}, {});
            fileexport::FcpXmlFileExporter fcpxml;
            fcpxml.setSequence(timeline);
            std::pair<char const*, fileexport::FileExporter*> const writers[] = {{"ours.xml", &xml},
                                                                                 {"ours.fcpxml", &fcpxml}};
            for (auto const& [name, writer] : writers) {
                SCOPED_TRACE(name);
                QString const out = f.tree.path(QString::fromLatin1(name));
                ASSERT_TRUE(writer->save(out)) << writer->refusal().toStdString();
                // Emptied before each import, so that the sequence read back cannot be the first
                // import's or the previous writer's.
                f.receiver.sequences.clear();
                f.receiver.clipLists.clear();
                QStringList const again = importBoxesOf(f, out);
                SequencePtr const back = importedTimeline(f.receiver);
                ASSERT_TRUE(back) << again.join(QLatin1Char('\n')).toStdString();
                // A multiset, because the two channels of a clip have the same start, source in
                // and length; a set would merge them and hide a lost channel.
                std::multiset<std::array<long, 3>> heard;
                for (TIMELINE::TrackPtr const& track : back->getTracks()) {
                    auto const slugs = track->getSlugs();
                    for (int i = 0; i < slugs.size(); ++i) {
                        if (track->trackType() == TIMELINE::TrackAudio)
                            heard.insert({long(slugs[i]->Start()), long(slugs[i]->getClip()->getIn()),
                                          long(slugs[i]->Duration())});
                        for (int k = i + 1; k < slugs.size(); ++k)
                            EXPECT_TRUE(slugs[i]->End() <= slugs[k]->Start() ||
                                        slugs[k]->End() <= slugs[i]->Start());
                    }
                }
                // Each triple goes in twice, once a channel, which makes six entries. Track
                // numbers are left out of the comparison, so a writer may lay the sounds out on
                // other tracks as long as none overlap.
                std::multiset<std::array<long, 3>> expected;
                for (auto const& sound : cut.sounds)
                    expected.insert({sound, sound});
                EXPECT_EQ(heard, expected) << pellix::test::readFileBytes(out).toStdString();
            }
        }
}

} // namespace wholesound
