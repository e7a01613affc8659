// Clips of every rate a camera writes on sequences of another rate, placed as a drop places them (each at its
// own rate, its sound left out unless it runs at the sequence's), written by our EDL, xmeml and fcpxml
// writers and read back by our readers: the same cuts, each source at its clip's own rate and time codes.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "interchange/EDLFileExporter.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "project/XmlUtilities.h"
#include "support/ModalScript.h"
#include "tests/interchange/ExportTestSupport.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

using namespace interchangeui;

namespace {

struct ClipRate
{
    unsigned numerator;
    unsigned denominator;
};

TOVA::framerate_t exact(ClipRate const& rate)
{
    return TOVA::framerate_t{rate.numerator, rate.denominator, double(rate.numerator) / rate.denominator};
}

unsigned rounded(ClipRate const& rate)
{
    return (rate.numerator + rate.denominator / 2) / rate.denominator;
}

// The sequence an import sent after the receiver held `sequences` sequences: to the timeline, or as the
// document's bin.
SequencePtr sentSequence(Receiver const& receiver, int sequences)
{
    if (receiver.sequences.size() > sequences)
        return receiver.sequences.last();
    if (receiver.clipLists.isEmpty())
        return {};
    boost::shared_ptr<TOVA::Clip> item = receiver.clipLists.last().value(0)->getClip();
    if (auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(item))
        item = bin->getContents().value(0) ? bin->getContents().value(0)->getClip() : nullptr;
    auto const clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(item);
    return clip ? clip->getSequence() : SequencePtr();
}

std::vector<SlugView> clipsOf(TIMELINE::Track const& track)
{
    std::vector<SlugView> clips;
    for (SlugView const& slug : slugsOf(track))
        if (!slug.clip.isEmpty())
            clips.push_back(slug);
    return clips;
}

// The sound slugs of the timeline, as "start+length@in" in start order over all sound tracks.
QStringList soundOf(TIMELINE::TimeLine_Core const& timeline)
{
    QStringList sound;
    for (auto const& track : timeline.getTracks()) {
        if (track->trackType() != TIMELINE::TrackAudio)
            continue;
        for (auto const& slug : track->getSortedSlugs())
            if (slug->getClip())
                sound << QStringLiteral("%1+%2@%3")
                             .arg(slug->Start())
                             .arg(slug->Duration())
                             .arg(slug->getClip()->getIn());
    }
    sound.sort();
    return sound;
}

} // namespace

// A 25 fps and a 24 fps sequence, each holding a clip of every rate as a drop places it: the clip at the
// sequence's rate with its two channels of sound beside it, the others picture only. Our EDL names each
// source by its clip's own time codes at its clip's own rate (the 24 fps clip's past midnight from
// 00:00:00:00), and the EDL, the xmeml and the fcpxml each read back as the same cuts and the same sound.
TEST(OtherRateListsTest, EveryWriterOfClipsOfEveryRateReadsBackAsCut)
{
    struct Clip
    {
        ClipRate rate;
        std::int64_t startSeconds; // of its time code, at its own count
        long in;
    };
    Clip const clips[] = {
        {{24000, 1001}, 10 * 3600, 10},
        // 23:59:58:00, cut from two seconds in: its source starts at 00:00:00:00.
        {{24, 1}, 24 * 3600 - 2, 48},
        {{25, 1}, 12 * 3600, 10},
        {{30000, 1001}, 13 * 3600, 10},
        {{30, 1}, 14 * 3600, 10},
        {{50, 1}, 15 * 3600, 10},
        {{60000, 1001}, 16 * 3600, 10},
    };
    long const length = 30;
    for (ClipRate const& sequenceRate : {ClipRate{25, 1}, ClipRate{24, 1}}) {
        SCOPED_TRACE(rounded(sequenceRate));
        ImportFixture f;
        auto timeline = pellix::test::exportTimeline(QStringLiteral("Rates"), 1, 2);
        timeline->setOwnFrameRate(exact(sequenceRate));
        TIMELINE::SlugList video;
        QList<TIMELINE::SlugList> rows;
        QList<TIMELINE::SlugList> groups;
        long position = 0;
        QStringList sources;
        unsigned number = 0;
        // The clip of the sequence's rate leads: an EDL names no rate, and is read at its first clip's.
        std::vector<Clip> order(std::begin(clips), std::end(clips));
        std::stable_partition(order.begin(), order.end(), [&](Clip const& c) {
            return c.rate.numerator == sequenceRate.numerator &&
                   c.rate.denominator == sequenceRate.denominator;
        });
        for (Clip const& c : order) {
            ++number;
            bool const sound =
                c.rate.numerator == sequenceRate.numerator && c.rate.denominator == sequenceRate.denominator;
            auto const clip = ClipFactory::clip(f.makeClip(number, c.startSeconds * rounded(c.rate),
                                                           c.rate.numerator, 150, c.rate.denominator, sound),
                                                0);
            ASSERT_TRUE(clip && clip->is_loaded());
            auto const copy = clip->copy(false, false);
            copy->setInAndOut(c.in, c.in + length - 1);
            bool const other = TIMELINE::TimeLine_Core::runsAtOtherRate(*copy, timeline->getFrameRateEx());
            EXPECT_EQ(other, !sound);
            timeline->generateVideoAudioGroup(copy, 2, video, rows, position, groups, !other);
            TimeCode in, out;
            copy->getAbsoluteTimeCode(in, c.in);
            copy->getAbsoluteTimeCode(out, c.in + length - 1);
            sources << in.toLabelString() + QLatin1Char(' ') + out.toLabelString();
        }
        timeline->getTrack(0)->Add(video, nullptr);
        for (int i = 0; i < rows.size(); ++i)
            timeline->getTrack(unsigned(i + 1))->Add(rows[i], nullptr);
        for (TIMELINE::SlugList const& group : groups)
            timeline->getSlugGroupManager()->addSlugGroup(group);
        auto const midnight =
            std::find_if(order.begin(), order.end(), [](Clip const& c) { return c.in == 48; });
        EXPECT_EQ(sources.value(int(midnight - order.begin())), QStringLiteral("00:00:00:00 00:00:01:05"));
        std::vector<SlugView> const cuts = clipsOf(*timeline->getTrack(0));
        ASSERT_EQ(cuts.size(), std::size(clips));
        QStringList const sound = soundOf(*timeline);
        ASSERT_EQ(sound.size(), 2) << sound.join(' ').toStdString();

        fileexport::EDLFileExporter edl(timeline);
        QString const edlPath = f.tree.path(QStringLiteral("ours.edl"));
        ASSERT_TRUE(edl.save(edlPath)) << edl.refusal().toStdString();
        QString const edlText = QString::fromUtf8(pellix::test::readFileBytes(edlPath));
        QStringList written;
        for (QRegularExpressionMatchIterator it =
                 QRegularExpression(QStringLiteral("^\\d{3} .*[\t ](\\S+ \\S+) \\S+ \\S+$"),
                                    QRegularExpression::MultilineOption)
                     .globalMatch(edlText);
             it.hasNext();)
            written << it.next().captured(1);
        EXPECT_EQ(written, sources) << edlText.toStdString();

        fileexport::XMLFileExporter xml({timeline}, {});
        fileexport::FcpXmlFileExporter fcpxml;
        fcpxml.setSequence(timeline);
        std::pair<char const*, fileexport::FileExporter*> const writers[] = {
            {"ours.edl", &edl}, {"ours.xml", &xml}, {"ours.fcpxml", &fcpxml}};
        f.settings().fps = 0;
        f.settings().tcSourceOut = 0;
        for (auto const& [name, writer] : writers) {
            SCOPED_TRACE(name);
            QString const path = f.tree.path(QString::fromLatin1(name));
            if (writer != &edl) {
                ASSERT_TRUE(writer->save(path)) << writer->refusal().toStdString();
                EXPECT_EQ(pellix::test::xmllintErrors(path), QString());
            }
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
            int const before = f.receiver.received();
            int const sequences = int(f.receiver.sequences.size());
            f.manager->importFrom(path);
            ASSERT_EQ(f.receiver.received(), before + 1);
            SequencePtr const back = sentSequence(f.receiver, sequences);
            ASSERT_TRUE(back && back->mainTrack());
            QString const text = QString::fromUtf8(pellix::test::readFileBytes(path));
            EXPECT_EQ(clipsOf(*back->mainTrack()), cuts) << text.toStdString();
            // An EDL holds no sound; the others bring back the sound of the clip at the sequence's rate.
            if (writer != &edl) {
                EXPECT_EQ(soundOf(*back), sound) << text.toStdString();
            }
        }
    }
}

// A 25 fps sequence holding a 50 fps clip with its own sound beside its picture, as a project kept from a
// road that did not leave it out holds it: our xmeml and fcpxml leave that sound out and name its clip,
// keep the 25 fps clip's sound in step under its picture, and read back so.
TEST(OtherRateListsTest, SoundOfAClipOfAnotherRateIsLeftOutOfOurListsAndNamed)
{
    ImportFixture f;
    auto timeline = pellix::test::exportTimeline(QStringLiteral("Kept"), 1, 2);
    timeline->setOwnFrameRate(exact(ClipRate{25, 1}));
    TIMELINE::SlugList video;
    QList<TIMELINE::SlugList> rows;
    QList<TIMELINE::SlugList> groups;
    long position = 0;
    QString fifty;
    for (ClipRate const& rate : {ClipRate{25, 1}, ClipRate{50, 1}}) {
        unsigned const number = rate.numerator / 25;
        auto const clip = ClipFactory::clip(
            f.makeClip(number, 12 * 3600 * std::int64_t(rate.numerator), rate.numerator, 150, 1, true), 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        auto const copy = clip->copy(false, false);
        copy->setInAndOut(10, 59);
        timeline->generateVideoAudioGroup(copy, 2, video, rows, position, groups, true);
        if (rate.numerator == 50)
            fifty = QFileInfo(copy->path()).fileName();
    }
    timeline->getTrack(0)->Add(video, nullptr);
    for (int i = 0; i < rows.size(); ++i)
        timeline->getTrack(unsigned(i + 1))->Add(rows[i], nullptr);
    for (TIMELINE::SlugList const& group : groups)
        timeline->getSlugGroupManager()->addSlugGroup(group);
    ASSERT_EQ(soundOf(*timeline).size(), 4);
    std::vector<SlugView> const cuts = clipsOf(*timeline->getTrack(0));
    QStringList const said{QStringLiteral("The sound of %1 is left out: the clip runs at 50.00 fps and is "
                                          "conformed to the sequence's 25.00 fps.")
                               .arg(fifty)};

    fileexport::XMLFileExporter xml({timeline}, {});
    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(timeline);
    std::pair<char const*, fileexport::FileExporter*> const writers[] = {{"kept.xml", &xml},
                                                                         {"kept.fcpxml", &fcpxml}};
    for (auto const& [name, writer] : writers) {
        SCOPED_TRACE(name);
        QString const path = f.tree.path(QString::fromLatin1(name));
        ASSERT_TRUE(writer->save(path)) << writer->refusal().toStdString();
        EXPECT_EQ(writer->leftOut(), said);
        EXPECT_EQ(pellix::test::xmllintErrors(path), QString());
        QString const text = QString::fromUtf8(pellix::test::readFileBytes(path));
        pellix::test::ModalScript const noMessage;
        int const sequences = int(f.receiver.sequences.size());
        f.manager->importFrom(path);
        SequencePtr const back = sentSequence(f.receiver, sequences);
        ASSERT_TRUE(back && back->mainTrack());
        EXPECT_EQ(clipsOf(*back->mainTrack()), cuts) << text.toStdString();
        EXPECT_EQ(soundOf(*back), (QStringList{QStringLiteral("0+50@10"), QStringLiteral("0+50@10")}))
            << text.toStdString();
    }
}
