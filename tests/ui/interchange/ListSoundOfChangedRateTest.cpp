// A 24 fps clip whose rate was changed to 25 (its sidecar holds the rate) with a broadcast WAV synced to it:
// in a 25 fps list its sound is at the sequence's rate, so it comes in, counted at the clip's changed rate:
// the synced file's, as a clip dropped from the bin brings it; its pips fall on the frames they fall on
// there.
#include "InterchangeUiTestSupport.h"

#include "playback/BWFWriter.h"
#include "support/SyncedSoundRecords.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace interchangeui;

namespace changedrate {

// Builds one clip with a changed rate and a synced WAV, renders the sound it gives when placed
// directly on a timeline, and holds four imported lists to that same result. The pips are the
// frames, counted at 25 fps, at which the WAV sounds; heard() renders a timeline and reports the
// frames where sound is found. The clip's changes have to be saved before it is opened again, and
// the reference has to be rendered before the lists are compared with it. The fixture `media` owns
// the clip and the WAV, so it has to outlive the imports.
std::vector<long> const pips{5, 17, 40, 60};

// The frames of each of the timeline's two first sound channels that hold sound, rendered with its own
// writer and read with sox.
std::vector<std::vector<long>> heard(ImportFixture& f, SequencePtr const& timeline)
{
    // The file goes into the folder of the fixture passed in, under a fixed name, so a second call
    // with the same fixture writes to the same path. The save is checked with EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    QString const out = f.tree.folder(QStringLiteral("out")) + QStringLiteral("/sound.wav");
    EXPECT_TRUE(bwf::save_bwf_file(
        out, timeline, TimeCode(QStringLiteral("00:00:00:00"), 25.0f), 0b11, false, [] {}, 0, -1));
    return pellix::test::soundFramesIn(out, 25);
}

TEST(ListSoundOfChangedRateTest, EveryListBringsTheSoundOfAClipWhoseRateWasChangedAtThatRate)
{
    ImportFixture media;
    // 3600 * 24 frames are one hour at 24 fps, the hour the EDL events count their source times
    // from: 01:00:01:00 is one second into the clip, which is frame 25 at the changed rate.
    QString const path = media.makeClip(1, 3600 * 24, 24, 100, 1, true);
    QString const wav = media.tree.folder(QStringLiteral("media")) + QStringLiteral("/S001.WAV");
    pellix::test::writePipWav(wav, pips, 25);
    {
        // The rate and the synced file are set on an object that lives only in this block. What
        // the reference and the imports see of them has to come through saveToVmk().
        auto const clip = ClipFactory::clipWithoutVmk(path, 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        clip->set_frame_rate(TOVA::framerate_t{25, 1, 25.0});
        clip->getBaseAudio()->setExternalAudioFile(wav, QString(), 48000, 10, 0);
        ASSERT_TRUE(clip->saveToVmk());
    }
    // The clip dropped from the bin, trimmed to the second second on.
    auto const dropped = ClipFactory::clip(path, 0);
    ASSERT_TRUE(dropped && dropped->is_loaded());
    // Turned off ahead of the trim, so that the in and out set here are not saved with the clip
    // the imports open later.
    dropped->setAutoSaveEnabled(false);
    // The out is the last frame itself: 25 to 74 are 50 frames, the same range as the
    // <in>25</in><out>75</out> of the XML items, whose out is the frame after.
    dropped->setInAndOut(25, 74);
    auto const bin =
        boost::make_shared<TIMELINE::TimeLine_Core>(TIMELINE::TimeLine_Core::ClipList{dropped}, false);
    // The reference goes through the same writer and reader as the imports, so the comparison
    // rests on the sound's place alone.
    auto const expected = heard(media, bin);
    // If the reference were silent, an import that brought silence would match it.
    ASSERT_FALSE(expected[0].empty());

    QByteArray const url = QUrl::fromLocalFile(path).toEncoded();
    QByteArray const rate = "<rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>";
    // Picture and sound items share one record and source range, and each lists the links of all
    // three, itself included.
    auto const item = [&](QByteArray const& id, QByteArray const& file, QByteArray const& track) {
        return "<clipitem id=\"" + id + "\"><name>A001_C001_0101AB</name>" + rate +
               "<start>0</start><end>50</end><in>25</in><out>75</out>" + file + track +
               "<link><linkclipref>v1</linkclipref></link><link><linkclipref>a1</linkclipref></link>"
               "<link><linkclipref>a2</linkclipref></link></clipitem>";
    };
    auto const sourceTrack = [](char const* index) {
        return QByteArray("<sourcetrack><mediatype>audio</mediatype><trackindex>") + index +
               "</trackindex></sourcetrack>";
    };
    // Written in full only in the picture's item; the two sound items refer back to it by id and
    // name their channel in a sourcetrack.
    QByteArray const file = "<file id=\"file-1\"><name>A001_C001_0101AB_001.K7Q</name><pathurl>" + url +
                            "</pathurl>" + rate +
                            "<duration>100</duration><media><video/><audio><channelcount>2</channelcount>"
                            "</audio></media></file>";
    struct Road
    {
        char const* name;
        char const* file;
        QByteArray list;
        // Its picture comes too.
        bool picture;
    };
    // All four ask for the same two seconds from one second in. The sound-alone EDL states its
    // rate in a comment line, while the other EDL gives none.
    std::vector<Road> const roads{
        {"fcpxml asset clip", "list.fcpxml",
         "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.7\"><resources><format id=\"f1\" "
         "frameDuration=\"100/2500s\" width=\"64\" height=\"32\"/><asset id=\"r1\" name=\"A001_C001_0101AB\" "
         "src=\"" +
             url +
             "\" start=\"0s\" duration=\"4s\" hasVideo=\"1\" hasAudio=\"1\" audioChannels=\"2\" "
             "format=\"f1\"/></resources><library><event name=\"E\"><project name=\"P\"><sequence "
             "format=\"f1\" tcStart=\"0s\"><spine><asset-clip ref=\"r1\" offset=\"0s\" start=\"1s\" "
             "duration=\"2s\" audioRole=\"dialogue\"/></spine></sequence></project></event></library>"
             "</fcpxml>",
         true},
        {"EDL event of sound alone", "list.edl",
         "TITLE: X\nFCM: NON-DROP FRAME\n* FRAME RATE: 25\n\n001  A001C001 AA    C        01:00:01:00 "
         "01:00:03:00 01:00:00:00 "
         "01:00:02:00\n* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n",
         false},
        {"EDL event of picture and sound", "list.edl",
         "TITLE: X\nFCM: NON-DROP FRAME\n\n001  A001C001 AA/V  C        01:00:01:00 01:00:03:00 01:00:00:00 "
         "01:00:02:00\n* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n",
         true},
        {"FCP 7 linked clip items", "list.xml",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\"><sequence id=\"s\"><name>S</name>" +
             rate + "<media><video><track>" + item("v1", file, "") + "</track></video><audio><track>" +
             item("a1", "<file id=\"file-1\"/>", sourceTrack("1")) + "</track><track>" +
             item("a2", "<file id=\"file-1\"/>", sourceTrack("2")) +
             "</track></audio></media></sequence></xmeml>",
         true},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        ImportFixture f;
        f.settings().fps = 0;
        // The EDL events name the clip by its file name, without a path, so the import is given
        // the folder that holds it.
        f.settings().sources = QStringList{media.tree.folder(QStringLiteral("media"))};
        QStringList const boxes = importBoxesOf(f, f.write(QLatin1String(road.file), road.list));
        SequencePtr const timeline = importedTimeline(f.receiver);
        ASSERT_TRUE(timeline);
        QString const said = boxes.join(QLatin1Char('\n'));
        // An import that took the clip to be at another rate than the sequence would leave its
        // sound out and say so in these words.
        EXPECT_FALSE(said.contains(QStringLiteral("is left out"))) << said.toStdString();
        TIMELINE::SlugPtr picture;
        std::vector<TIMELINE::SlugPtr> sounds;
        for (TIMELINE::TrackPtr const& track : timeline->getTracks())
            for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
                // Slugs without a clip hold nothing to compare and would be dereferenced below.
                if (!slug->getClip())
                    continue;
                if (track->trackType() == TIMELINE::TrackVideo)
                    picture = slug;
                else
                    sounds.push_back(slug);
            }
        if (road.picture) {
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->getClip()->getIn(), 25);
            EXPECT_EQ(long(picture->Duration()), 50);
        }
        // One slug for each of the two channels, also for the event of sound alone.
        ASSERT_EQ(sounds.size(), 2u) << said.toStdString();
        for (TIMELINE::SlugPtr const& sound : sounds) {
            // Counted at the clip's changed rate.
            TOVA::framerate_t const own = sound->getClip()->frame_rate_ex();
            // Compared as a fraction, so 25/1 and 2500/100 both pass without rounding. At the old
            // 24 fps, source frame 25 would lie at about 1.04 s instead of 1 s, and the pips would
            // shift.
            EXPECT_EQ(own.numerator, own.denominator * 25);
            if (picture) {
                EXPECT_EQ(sound->Start(), picture->Start());
            }
        }
        // Compares the frames channel by channel, so sound that is early, late or missing on one
        // channel fails even if the slugs' numbers are right.
        EXPECT_EQ(heard(f, timeline), expected);
    }
}

} // namespace changedrate
