// Timelines and clips written by our EDL and ALE writers come back through the import command unchanged.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BinClip.h"
#include "core/CapturedLog.h"
#include "export/formats/AleWriter.h"
#include "export/formats/ExportOutputOptions.h"
#include "interchange/EDLFileExporter.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "project/XmlUtilities.h"
#include "support/ModalScript.h"
#include "tests/audio/WavFileBuilder.h"
#include "tests/interchange/ExportTestSupport.h"
#include "timeline/SequenceClip.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"

#include <QRegularExpression>

#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

using namespace interchangeui;
using fileexport::ExportTimeCodeInterpretation;

namespace {

struct RoundTripCase
{
    unsigned fps;
    ExportTimeCodeInterpretation interpretation;
};

void PrintTo(RoundTripCase const& c, std::ostream* os)
{
    *os << c.fps << " fps, "
        << (c.interpretation == ExportTimeCodeInterpretation::Exclusive ? "exclusive" : "inclusive");
}

class EditListRoundTripTest : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(EditListRoundTripTest, AnExportedEdlImportsAsTheSameClipsPointsAndSlugs)
{
    RoundTripCase const c = GetParam();
    ImportFixture f;
    std::int64_t const tenHours = 10 * 3600 * std::int64_t(c.fps);
    auto first = ClipFactory::clip(f.makeClip(1, tenHours, c.fps, 80), 0);
    auto second = ClipFactory::clip(f.makeClip(2, tenHours + 7, c.fps, 80), 0);
    ASSERT_TRUE(first && first->is_loaded() && second && second->is_loaded());
    first->setInAndOut(5, 29);
    second->setInAndOut(10, 69);
    auto timeline = pellix::test::exportTimeline(QStringLiteral("Round trip"), 1, 0);
    pellix::test::place(*timeline, 0, first, 0);
    // 48 frames read at 24 instead of 25 would come back as 46.
    pellix::test::placeGap(*timeline, 0, 25, 48);
    pellix::test::place(*timeline, 0, second, 73);
    // Empty space, not a slug, before the third: it comes back as a black event's slug.
    auto third = ClipFactory::clip(f.makeClip(3, tenHours + 3, c.fps, 80), 0);
    ASSERT_TRUE(third && third->is_loaded());
    third->setInAndOut(0, 11);
    pellix::test::place(*timeline, 0, third, 160);
    std::vector<SlugView> written = slugsOf(*timeline->getTrack(0));

    fileexport::EDLFileExporter exporter(timeline);
    exporter.setTimecodeInterpretation(c.interpretation);
    const QString path = f.tree.path(QStringLiteral("cut.edl"));
    ASSERT_TRUE(exporter.save(path));

    f.settings().fps = 0;
    f.settings().destination = 1;
    f.settings().tcSourceOut = c.interpretation == ExportTimeCodeInterpretation::Exclusive ? 1 : 0;
    f.manager->importFrom(path);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    // The space from 133 to 160 becomes an empty slug there.
    written.insert(written.end() - 1, SlugView{133, 27, QString(), 0, 26});
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)), written)
        << pellix::test::readFileBytes(path).toStdString();
}

INSTANTIATE_TEST_SUITE_P(RatesAndInterpretations, EditListRoundTripTest,
                         testing::Values(RoundTripCase{24, ExportTimeCodeInterpretation::Inclusive},
                                         RoundTripCase{24, ExportTimeCodeInterpretation::Exclusive},
                                         RoundTripCase{25, ExportTimeCodeInterpretation::Inclusive},
                                         RoundTripCase{25, ExportTimeCodeInterpretation::Exclusive}));

// Another editor's list, imported, written by us and imported again, keeps every cut of its main edit: an
// fcpxml spine of asset clips with a gap, one with clips connected above its storyline, one over movies
// without time code, and an EDL of drop-frame labels at 29.97.
struct OutsideListCase
{
    char const* fixture;
    unsigned fps;
    unsigned fpsDenominator;
    std::int64_t clipStart;
    int tcSourceOut;
    std::vector<SlugView> expected;
    std::uint64_t clipFrames = 60;
    // The picture tracks our EDL names as left out.
    QStringList leftOut = {};
    // A line of the first import's closing message; none when it has nothing to say.
    char const* importNote = nullptr;
};

void PrintTo(OutsideListCase const& c, std::ostream* os)
{
    *os << c.fixture;
}

class OutsideListRoundTripTest : public testing::TestWithParam<OutsideListCase>
{
};

TEST_P(OutsideListRoundTripTest, ImportedThenWrittenAsAnEdlImportsAsTheSameTimeline)
{
    OutsideListCase const c = GetParam();
    ImportFixture f;
    for (unsigned clip = 1; clip <= 3; ++clip)
        f.makeClip(clip, c.clipStart, c.fps, c.clipFrames, c.fpsDenominator);
    f.settings().fps = 0;
    f.settings().tcSourceOut = c.tcSourceOut;
    pellix::test::ModalScript script;
    if (c.importNote)
        script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(f.write(QString::fromLatin1(c.fixture),
                                  pellix::test::interchangeFixture(QString::fromLatin1(c.fixture))));
    ASSERT_EQ(f.receiver.received(), 1);
    if (c.importNote) {
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(script.seen()[0].text.contains(QString::fromLatin1(c.importNote)))
            << script.seen()[0].text.toStdString();
    }
    SequencePtr imported;
    if (!f.receiver.sequences.isEmpty()) {
        imported = f.receiver.sequences[0];
    } else {
        // The document's bin, holding its sequence first.
        ASSERT_EQ(f.receiver.clipLists[0].size(), 1);
        auto bin = boost::dynamic_pointer_cast<TOVA::BinClip>(f.receiver.clipLists[0][0]->getClip());
        ASSERT_TRUE(bin && !bin->getContents().isEmpty());
        auto clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(bin->getContents()[0]->getClip());
        ASSERT_TRUE(clip);
        imported = clip->getSequence();
    }
    ASSERT_TRUE(imported->mainTrack());
    const std::vector<SlugView> first = slugsOf(*imported->mainTrack());
    ASSERT_EQ(first, c.expected);

    fileexport::EDLFileExporter exporter(imported);
    const QString path = f.tree.path(QStringLiteral("ours.edl"));
    ASSERT_TRUE(exporter.save(path));
    EXPECT_EQ(exporter.leftOut(), c.leftOut);
    f.settings().destination = 1;
    f.settings().tcSourceOut = 0;
    f.manager->importFrom(path);
    ASSERT_EQ(f.receiver.sequences.size(), imported == f.receiver.sequences.value(0) ? 2 : 1);
    std::vector<SlugView> again = slugsOf(*f.receiver.sequences.last()->mainTrack());
    // Empty space comes back as an empty slug; the clips keep their places and points.
    std::vector<SlugView> clips;
    for (SlugView const& slug : again)
        if (!slug.clip.isEmpty())
            clips.push_back(slug);
    EXPECT_EQ(clips, c.expected) << pellix::test::readFileBytes(path).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OutsideLists, OutsideListRoundTripTest,
    testing::Values(OutsideListCase{"asset-clip-gaps-1.6.fcpxml",
                                    24,
                                    1,
                                    10 * 3600 * 24,
                                    0,
                                    {{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
                                     {72, 36, QStringLiteral("A001_C002_0101AB"), 24, 59},
                                     {108, 24, QStringLiteral("A001_C003_0101AB"), 12, 35}}},
                    OutsideListCase{
                        "connected-items-1.7.fcpxml",
                        24,
                        1,
                        10 * 3600 * 24,
                        0,
                        {{0, 48, QStringLiteral("A001_C001_0101AB"), 0, 47},
                         {48, 24, QStringLiteral("A001_C002_0101AB"), 0, 23}},
                        60,
                        {QStringLiteral("V2 (1 clip) is not in the EDL: an EDL holds one picture track"),
                         QStringLiteral("V3 (1 clip) is not in the EDL: an EDL holds one picture track")},
                        "Title \"Name - Basic Title\" is not imported"},
                    // An asset starting at 0s, and one without a start, as a movie without time code gives.
                    OutsideListCase{"asset-start-zero-23976-1.6.fcpxml",
                                    24000,
                                    1001,
                                    0,
                                    0,
                                    {{0, 48, QStringLiteral("A001_C001_0101AB"), 120, 167},
                                     {48, 24, QStringLiteral("A001_C001_0101AB"), 1000, 1023},
                                     {72, 24, QStringLiteral("A001_C002_0101AB"), 120, 143}},
                                    1100},
                    OutsideListCase{"drop-frame.edl",
                                    30000,
                                    1001,
                                    (3600 + 10 * 60 + 59) * 30 + 28,
                                    1,
                                    {{0, 10, QStringLiteral("A001_C001_0101AB"), 2, 11},
                                     {10, 10, QStringLiteral("A001_C001_0101AB"), 4, 13},
                                     {20, 10, QStringLiteral("A001_C001_0101AB"), 4, 13}}}));

// Another editor's lists whose clips run at other rates than their sequence, or whose dissolve goes from a
// clip to itself, or whose clips bring their sound grouped with their picture, imported, written by us as an
// EDL, an xmeml and an fcpxml and each imported again: every one gives the same cuts as the first import,
// each source counted at its own clip's rate, and each slug in the same group.
TEST(OutsideListRoundTripTest, ListsOfClipsOfOtherRatesAndDissolvesIntoItselfReadBackFromEachOfOurLists)
{
    struct Clip
    {
        unsigned fps;
        unsigned denominator;
        std::int64_t start;
        bool audio = false;
    };
    struct Case
    {
        char const* fixture;
        std::vector<Clip> clips;
        std::vector<SlugView> cuts;
        // The members of each picture's group, its own included.
        int groupSize = 1;
        // The second cut's group is undone before the lists are written.
        bool ungrouped = false;
    };
    QString const a = QStringLiteral("A001_C001_0101AB");
    Case const cases[] = {
        {"asset-clips-of-other-rates-1.7.fcpxml",
         {{24, 1, 10 * 3600 * 24}, {30000, 1001, 13 * 3600 * 30}, {25, 1, 12 * 3600 * 25}},
         {{0, 24, a, 0, 23},
          {24, 24, QStringLiteral("A001_C002_0101AB"), 90, 113},
          {48, 24, QStringLiteral("A001_C003_0101AB"), 50, 73}}},
        {"dissolve-into-itself.edl", {{24, 1, 10 * 3600 * 24}}, {{0, 48, a, 0, 47}, {48, 24, a, 72, 95}}},
        {"asset-clips-with-sound-25p-1.7.fcpxml",
         {{25, 1, 12 * 3600 * 25, true}, {25, 1, 12 * 3600 * 25, true}, {25, 1, 12 * 3600 * 25, true}},
         {{0, 50, a, 0, 49},
          {50, 50, QStringLiteral("A001_C002_0101AB"), 0, 49},
          {100, 50, QStringLiteral("A001_C003_0101AB"), 0, 49}},
         3},
        {"asset-clips-with-sound-25p-1.7.fcpxml",
         {{25, 1, 12 * 3600 * 25, true}, {25, 1, 12 * 3600 * 25, true}, {25, 1, 12 * 3600 * 25, true}},
         {{0, 50, a, 0, 49},
          {50, 50, QStringLiteral("A001_C002_0101AB"), 0, 49},
          {100, 50, QStringLiteral("A001_C003_0101AB"), 0, 49}},
         3,
         true},
    };
    // Each slug by its track and record in, with the places of its group's members (its own alone).
    typedef std::pair<int, long> Place;
    auto const groupsOf = [](TIMELINE::TimeLine_Core const& timeline) {
        std::map<Place, std::set<Place>> groups;
        auto const tracks = timeline.getTracks();
        auto const placeOf = [&](TIMELINE::Slug const& slug) {
            for (int t = 0; t < tracks.size(); ++t)
                for (auto const& held : tracks[t]->getSlugs())
                    if (held.get() == &slug)
                        return Place(t, long(slug.Start()));
            return Place(-1, long(slug.Start()));
        };
        for (auto const& track : tracks)
            for (auto const& slug : track->getSortedSlugs()) {
                if (!slug->getClip())
                    continue;
                std::set<Place> members{placeOf(*slug)};
                if (SlugGroup const* group = slug->getSlugGroup())
                    for (auto const& member : group->getGroupSlugList())
                        members.insert(placeOf(*member));
                groups[placeOf(*slug)] = members;
            }
        return groups;
    };
    auto const clipsOf = [](TIMELINE::Track const& track) {
        std::vector<SlugView> clips;
        for (SlugView const& slug : slugsOf(track))
            if (!slug.clip.isEmpty())
                clips.push_back(slug);
        return clips;
    };
    // The sequence of the last import received, sent to the timeline or as the document's bin.
    // `sequences`: how many the receiver held before the import; one more is the import's.
    auto const lastSequence = [](Receiver const& receiver, int sequences) -> SequencePtr {
        if (receiver.sequences.size() > sequences)
            return receiver.sequences.last();
        if (receiver.clipLists.isEmpty())
            return {};
        boost::shared_ptr<TOVA::Clip> item = receiver.clipLists.last().value(0)->getClip();
        if (auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(item))
            item = bin->getContents().value(0) ? bin->getContents().value(0)->getClip() : nullptr;
        auto const clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(item);
        return clip ? clip->getSequence() : SequencePtr();
    };
    auto const check = [&](Case const& c) {
        ImportFixture f;
        unsigned number = 0;
        for (Clip const& clip : c.clips)
            f.makeClip(++number, clip.start, clip.fps, 150, clip.denominator, clip.audio);
        f.settings().fps = 0;
        f.settings().tcSourceOut = 0;
        // The first import's closing message, if any, is read and closed.
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
        f.manager->importFrom(f.write(QString::fromLatin1(c.fixture),
                                      pellix::test::interchangeFixture(QString::fromLatin1(c.fixture))));
        SequencePtr const imported = lastSequence(f.receiver, 0);
        ASSERT_TRUE(imported && imported->mainTrack());
        ASSERT_EQ(clipsOf(*imported->mainTrack()), c.cuts);
        int const main = imported->getTracks().indexOf(imported->mainTrack());
        for (SlugView const& cut : c.cuts)
            EXPECT_EQ(groupsOf(*imported).at(Place(main, cut.start)).size(), size_t(c.groupSize));
        if (c.ungrouped) {
            auto const tracks = imported->getTracks();
            auto const sound = tracks.back()->getSlugs().value(1);
            ASSERT_TRUE(sound && sound->getSlugGroup() && long(sound->Start()) == c.cuts[1].start);
            // As the timeline's Ungroup does: each member a group of its own.
            for (auto const& member : sound->getSlugGroup()->getGroupSlugList()) {
                imported->getSlugGroupManager()->removeSlugGroup(member);
                imported->getSlugGroupManager()->addSlugGroup(QList<TIMELINE::SlugPtr>() << member);
            }
        }
        auto const groups = groupsOf(*imported);
        if (c.ungrouped) {
            ASSERT_EQ(groups.at(Place(main, c.cuts[1].start)).size(), 1u);
        }

        fileexport::EDLFileExporter edl(imported);
        fileexport::XMLFileExporter xml({imported}, {});
        fileexport::FcpXmlFileExporter fcpxml;
        fcpxml.setSequence(imported);
        // An EDL of these events names their picture alone: it holds no group to keep.
        std::tuple<char const*, fileexport::FileExporter*, bool> const writers[] = {
            {"ours.edl", &edl, false}, {"ours.xml", &xml, true}, {"ours.fcpxml", &fcpxml, true}};
        for (auto const& [name, writer, keepsGroups] : writers) {
            SCOPED_TRACE(name);
            QString const path = f.tree.path(QString::fromLatin1(name));
            ASSERT_TRUE(writer->save(path)) << writer->refusal().toStdString();
            pellix::test::ModalScript const noMessage;
            int const before = f.receiver.received();
            int const sequences = int(f.receiver.sequences.size());
            f.manager->importFrom(path);
            ASSERT_EQ(f.receiver.received(), before + 1);
            SequencePtr const back = lastSequence(f.receiver, sequences);
            ASSERT_TRUE(back && back->mainTrack());
            EXPECT_EQ(clipsOf(*back->mainTrack()), c.cuts) << pellix::test::readFileBytes(path).toStdString();
            if (keepsGroups) {
                EXPECT_EQ(groupsOf(*back), groups) << pellix::test::readFileBytes(path).toStdString();
            }
        }
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fixture);
        check(c);
    }
}

// Lists whose sequence runs at another rate than the clip that leads it, imported with the clips there and
// away, kept in a project and read back from it, then written by us as an EDL, an xmeml and an fcpxml: the
// timeline and every list run at the sequence's rate, the EDL says each event's record times at it and its
// source at its clip's own rate (away, the rate the list gave the clip), and the xmeml and the fcpxml read
// back give the same cuts at that rate.
TEST(OutsideListRoundTripTest, ASequenceKeepsItsOwnRateThroughTheProjectAndEachOfOurLists)
{
    struct Clip
    {
        unsigned fps;
        unsigned denominator;
        std::int64_t start;
    };
    struct Case
    {
        char const* fixture;
        std::vector<Clip> clips;
        double rate;
        std::vector<SlugView> cuts;
        // Each event's source in and out, each at its clip's rate, and its record in and out, as our EDL
        // writes them.
        QStringList sources;
        QStringList records;
        char const* xmemlRate;
        // The import's rate setting: an EDL names none, and is read at the one named. Away, its clips run
        // at that rate as its timeline does, so it has no row without its media.
        int rateSetting = 0;
    };
    QString const c1 = QStringLiteral("A001_C001_0101AB");
    QString const c2 = QStringLiteral("A001_C002_0101AB");
    QStringList const threeSeconds{QStringLiteral("00:00:00:00 00:00:01:00"),
                                   QStringLiteral("00:00:01:00 00:00:03:00")};
    // From the record start the list gave its sequence.
    QStringList const fromOneHour{QStringLiteral("01:00:00:00 01:00:01:00"),
                                  QStringLiteral("01:00:01:00 01:00:03:00")};
    Case const cases[] = {
        {"sequence-24p-led-by-2997-1.7.fcpxml",
         {{30000, 1001, 13 * 3600 * 30}, {24, 1, 10 * 3600 * 24}},
         24.0,
         {{0, 24, c1, 90, 113}, {24, 48, c2, 12, 59}},
         {QStringLiteral("13:00:03:00 13:00:03:23"), QStringLiteral("10:00:00:12 10:00:02:11")},
         fromOneHour,
         "24 FALSE"},
        {"sequence-25p-led-by-24-1.7.fcpxml",
         {{24, 1, 10 * 3600 * 24}, {25, 1, 12 * 3600 * 25}},
         25.0,
         {{0, 25, c1, 72, 96}, {25, 50, c2, 10, 59}},
         {QStringLiteral("10:00:03:00 10:00:04:00"), QStringLiteral("12:00:00:10 12:00:02:09")},
         fromOneHour,
         "25 FALSE"},
        {"sequence-23976-led-by-25.xml",
         {{25, 1, 12 * 3600 * 25}, {24000, 1001, 10 * 3600 * 24}},
         24000.0 / 1001.0,
         {{0, 24, c1, 50, 73}, {24, 48, c2, 12, 59}},
         {QStringLiteral("12:00:02:00 12:00:02:23"), QStringLiteral("10:00:00:12 10:00:02:11")},
         threeSeconds,
         "24 TRUE"},
        // 29.97 counts its non-drop labels at 30 a second.
        {"sequence-2997-led-by-24-1.7.fcpxml",
         {{24, 1, 10 * 3600 * 24}, {30000, 1001, 13 * 3600 * 30}},
         30000.0 / 1001.0,
         {{0, 30, c1, 72, 101}, {30, 60, c2, 15, 74}},
         {QStringLiteral("10:00:03:00 10:00:04:05"), QStringLiteral("13:00:00:15 13:00:02:14")},
         threeSeconds,
         "30 TRUE"},
        {"sequence-25-named-led-by-24.edl",
         {{24, 1, 10 * 3600 * 24}, {25, 1, 12 * 3600 * 25}},
         25.0,
         {{0, 25, c1, 0, 24}, {25, 50, c2, 10, 59}},
         {QStringLiteral("10:00:00:00 10:00:01:00"), QStringLiteral("12:00:00:10 12:00:02:09")},
         fromOneHour,
         "25 FALSE",
         3},
    };
    auto const clipsOf = [](TIMELINE::Track const& track) {
        std::vector<SlugView> clips;
        for (SlugView const& slug : slugsOf(track))
            if (!slug.clip.isEmpty())
                clips.push_back(slug);
        return clips;
    };
    // `sequences`: how many the receiver held before the import; one more is the import's.
    auto const lastSequence = [](Receiver const& receiver, int sequences) -> SequencePtr {
        if (receiver.sequences.size() > sequences)
            return receiver.sequences.last();
        if (receiver.clipLists.isEmpty())
            return {};
        boost::shared_ptr<TOVA::Clip> item = receiver.clipLists.last().value(0)->getClip();
        if (auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(item))
            item = bin->getContents().value(0) ? bin->getContents().value(0)->getClip() : nullptr;
        auto const clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(item);
        return clip ? clip->getSequence() : SequencePtr();
    };
    auto const firstMatch = [](QString const& text, QString const& pattern) {
        return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
            .match(text)
            .captured(1);
    };
    auto const rateOf = [](TIMELINE::TimeLine_Core const& timeline) {
        TOVA::framerate_t const rate = timeline.getFrameRateEx();
        return rate.denominator ? double(rate.numerator) / double(rate.denominator) : 0.0;
    };
    auto const check = [&](Case const& c, bool there) {
        ImportFixture f;
        unsigned number = 0;
        for (Clip const& clip : c.clips) {
            ++number;
            if (there)
                f.makeClip(number, clip.start, clip.fps, 150, clip.denominator, true);
        }
        f.settings().fps = c.rateSetting;
        f.settings().tcSourceOut = 0;
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
        f.manager->importFrom(f.write(QString::fromLatin1(c.fixture),
                                      pellix::test::interchangeFixture(QString::fromLatin1(c.fixture))));
        SequencePtr const imported = lastSequence(f.receiver, 0);
        ASSERT_TRUE(imported && imported->mainTrack());
        EXPECT_DOUBLE_EQ(rateOf(*imported), c.rate);
        ASSERT_EQ(clipsOf(*imported->mainTrack()), c.cuts);

        // Kept in a project and read from it, as the render jobs hand a timeline on.
        SequencePtr const reopened =
            XmlUtilities::loadTimelineFromXml(XmlUtilities::saveTimelineToXml(imported));
        ASSERT_TRUE(reopened && reopened->mainTrack());
        EXPECT_DOUBLE_EQ(rateOf(*reopened), c.rate);
        ASSERT_EQ(clipsOf(*reopened->mainTrack()), c.cuts);

        fileexport::EDLFileExporter edl(reopened);
        QString const edlPath = f.tree.path(QStringLiteral("ours.edl"));
        ASSERT_TRUE(edl.save(edlPath)) << edl.refusal().toStdString();
        QString const edlText = QString::fromUtf8(pellix::test::readFileBytes(edlPath));
        QStringList sources;
        QStringList records;
        for (QRegularExpressionMatchIterator it =
                 QRegularExpression(QStringLiteral("^\\d{3} .*[\t ](\\S+ \\S+) (\\S+ \\S+)$"),
                                    QRegularExpression::MultilineOption)
                     .globalMatch(edlText);
             it.hasNext();) {
            QRegularExpressionMatch const event = it.next();
            sources << event.captured(1);
            records << event.captured(2);
        }
        EXPECT_EQ(records, c.records) << edlText.toStdString();
        EXPECT_EQ(sources, c.sources) << edlText.toStdString();
        EXPECT_TRUE(edlText.contains(QStringLiteral("\nFCM: NON-DROP FRAME\n"))) << edlText.toStdString();

        fileexport::XMLFileExporter xml({reopened}, {});
        fileexport::FcpXmlFileExporter fcpxml;
        fcpxml.setSequence(reopened);
        // Our EDL says the rate its records count at, which its first clip's is not: read with the rate taken
        // from the clip, each source counts at its own clip's rate, and the records at the sequence's.
        // Away, a clip of another rate has no rate of its own to count its source at.
        std::vector<std::pair<char const*, fileexport::FileExporter*>> writers = {{"ours.xml", &xml},
                                                                                  {"ours.fcpxml", &fcpxml}};
        if (there)
            writers.emplace_back("ours.edl", &edl);
        for (auto const& [name, writer] : writers) {
            SCOPED_TRACE(name);
            QString const path = f.tree.path(QString::fromLatin1(name));
            if (writer == &edl)
                f.settings().fps = 0;
            else
                ASSERT_TRUE(writer->save(path)) << writer->refusal().toStdString();
            QString const text = QString::fromUtf8(pellix::test::readFileBytes(path));
            if (writer == &edl) {
                EXPECT_TRUE(
                    text.contains(QStringLiteral("\n* FRAME RATE: %1\n").arg(fileexport::rateText(c.rate))))
                    << text.toStdString();
            } else if (writer == &xml) {
                QString const rate = firstMatch(text, QStringLiteral("<sequence[^>]*>.*?<rate>(.*?)</rate>"));
                EXPECT_EQ(firstMatch(rate, QStringLiteral("<timebase>(\\d+)</timebase>")) + QLatin1Char(' ') +
                              firstMatch(rate, QStringLiteral("<ntsc>(\\w+)</ntsc>")),
                          QString::fromLatin1(c.xmemlRate))
                    << text.toStdString();
            } else {
                QString const format = firstMatch(text, QStringLiteral("<sequence [^>]*format=\"([^\"]+)\""));
                QStringList const duration =
                    firstMatch(
                        text, QStringLiteral("<format id=\"%1\"[^>]*frameDuration=\"([^\"]+)s\"").arg(format))
                        .split(QLatin1Char('/'));
                ASSERT_EQ(duration.size(), 2) << text.toStdString();
                EXPECT_DOUBLE_EQ(duration[1].toDouble() / duration[0].toDouble(), c.rate)
                    << text.toStdString();
            }
            pellix::test::ModalScript noMessage;
            noMessage.answer(QStringLiteral("Import"), QStringLiteral("OK"));
            int const before = f.receiver.received();
            int const sequences = int(f.receiver.sequences.size());
            f.manager->importFrom(path);
            ASSERT_EQ(f.receiver.received(), before + 1);
            SequencePtr const back = lastSequence(f.receiver, sequences);
            ASSERT_TRUE(back && back->mainTrack());
            EXPECT_DOUBLE_EQ(rateOf(*back), c.rate);
            EXPECT_EQ(clipsOf(*back->mainTrack()), c.cuts) << text.toStdString();
        }
    };
    for (Case const& c : cases)
        for (bool const there : {true, false}) {
            if (!there && c.rateSetting != 0)
                continue;
            SCOPED_TRACE(std::string(c.fixture) + (there ? ", media there" : ", media away"));
            check(c, there);
        }
}

// A clip's rate, and the rate its row is asked to be written at: the clip's own, or its timeline's, as a
// media export of a timeline led by it asks.
struct AleRate
{
    unsigned numerator;
    unsigned denominator;
    float asked;
    // The first clip's Start, Original_Start and End: its 10:00:00:00 and three frames, and the frame after
    // its out 20, at its own rate; above 30 a second in frame pairs, the first of a pair marked with dots.
    char const* times = "\t10:00:00:03\t10:00:00:00\t10:00:00:21\t";
};

void PrintTo(AleRate const& r, std::ostream* os)
{
    *os << r.numerator << "/" << r.denominator << " asked at " << r.asked;
}

class AleRoundTripTest : public testing::TestWithParam<AleRate>
{
};

// The log's End is the frame after the last, so it is read as exclusive, as the import settings show it
// before anything is chosen there, and when Exclusive is chosen. The row counts at the clip's own rate
// whatever rate it is asked for, and its heading says so.
TEST_P(AleRoundTripTest, AnAleOfOurWriterImportsAsTheSameClipsAndPoints)
{
    AleRate const rate = GetParam();
    unsigned const rounded = (rate.numerator + rate.denominator / 2) / rate.denominator;
    for (bool const chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "Exclusive chosen" : "nothing chosen");
        ImportFixture f;
        std::int64_t const tenHours = 10 * 3600 * std::int64_t(rounded);
        const QString path = f.tree.path(QStringLiteral("log.ale"));
        QStringList names;
        std::vector<std::pair<long, long>> points{{3, 20}, {0, 59}};
        for (unsigned i = 0; i < 2; ++i) {
            auto clip = ClipFactory::clip(
                f.makeClip(i + 1, tenHours + 30 * i, rate.numerator, 60, rate.denominator), 0);
            ASSERT_TRUE(clip && clip->is_loaded());
            names << clip->name();
            ASSERT_TRUE(Avid::saveAle(path, clip, points[i].first, points[i].second, 60, clip->getMetadata(),
                                      boost::make_shared<ExportOutputOptions>(), clip->name(), 0, false, 0,
                                      rate.asked));
        }
        QString const text = QString::fromLatin1(pellix::test::readFileBytes(path));
        EXPECT_TRUE(text.contains(
            QStringLiteral("\nFPS\t%1\n").arg(double(rate.numerator) / rate.denominator, 0, 'f', 3)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(rate.times))) << text.toStdString();
        f.settings().destination = 0;
        f.settings().tcSourceOut = chosen ? 1 : 0;
        f.settings().tcSourceOutChosen = chosen;
        // Nothing is changed, so the import says nothing: a box would stand unanswered.
        pellix::test::ModalScript script;
        f.manager->importFrom(path);
        EXPECT_TRUE(script.seen().empty());
        ASSERT_EQ(f.receiver.clipLists.size(), 1);
        ASSERT_EQ(f.receiver.clipLists[0].size(), 2) << pellix::test::readFileBytes(path).toStdString();
        for (int i = 0; i < 2; ++i) {
            auto clip = f.receiver.clipLists[0][i]->getClip();
            EXPECT_EQ(clip->name(), names[i]);
            EXPECT_EQ(clip->getIn(), points[size_t(i)].first);
            EXPECT_EQ(clip->getOut(), points[size_t(i)].second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, AleRoundTripTest,
    testing::Values(AleRate{24, 1, 24.0f}, AleRate{25, 1, 25.0f}, AleRate{24, 1, 25.0f},
                    AleRate{25, 1, 24.0f}, AleRate{24000, 1001, 24.0f}, AleRate{30000, 1001, 25.0f},
                    AleRate{50, 1, 25.0f, "\t10:00:00:01\t10.00.00.00\t10:00:00:10\t"},
                    AleRate{60000, 1001, 59.94f, "\t10:00:00:01\t10.00.00.00\t10:00:00:10\t"}));

// A dissolve is two clips overlapping on a track; an edit list holds cuts. The outgoing clip ends where the
// incoming one begins, so that no two record ranges overlap and every later cut keeps its place, in the EDL
// and in the xmeml, and our reader brings back the same cuts.
TEST(WrittenEditListTest, ADissolveIsWrittenAsACutAtTheIncomingClipsStart)
{
    ImportFixture f;
    std::int64_t const tenHours = 10 * 3600 * 30;
    QList<boost::shared_ptr<TOVA::Clip>> clips;
    for (unsigned number = 1; number <= 3; ++number) {
        clips.append(ClipFactory::clip(f.makeClip(number, tenHours, 30000, 100, 1001), 0));
        ASSERT_TRUE(clips.back() && clips.back()->is_loaded());
    }
    clips[0]->setInAndOut(0, 59);
    clips[1]->setInAndOut(10, 69);
    clips[2]->setInAndOut(0, 39);
    auto timeline = pellix::test::exportTimeline(QStringLiteral("Dissolve"), 1, 0);
    pellix::test::place(*timeline, 0, clips[0], 0);
    // A hole from 60 to 72, then the second clip, which the third dissolves into from 120.
    pellix::test::place(*timeline, 0, clips[1], 72);
    pellix::test::place(*timeline, 0, clips[2], 120);
    std::vector<SlugView> const cuts{{0, 60, QStringLiteral("A001_C001_0101AB"), 0, 59},
                                     {60, 12, QString(), 0, 11},
                                     {72, 48, QStringLiteral("A001_C002_0101AB"), 10, 57},
                                     {120, 40, QStringLiteral("A001_C003_0101AB"), 0, 39}};

    // The trim is named once per writer, with the clip it shortens and by how much.
    auto const trimmed = [&](char const* writer) {
        return std::string(writer) + " export: \"" + clips[1]->name().toStdString() +
               "\" overlaps the next clip by 12 frames; it is trimmed to the cut.";
    };

    fileexport::EDLFileExporter edl(timeline);
    QString const edlPath = f.tree.path(QStringLiteral("dissolve.edl"));
    {
        CapturedLog const log;
        ASSERT_TRUE(edl.save(edlPath));
        EXPECT_EQ(log.count(trimmed("EDL")), 1) << log.text();
        EXPECT_EQ(log.count("overlaps the next clip"), 1) << log.text();
    }
    // The record ranges read as any reader reads them: non-drop labels at 30 (the list says so).
    QString const text = QString::fromUtf8(pellix::test::readFileBytes(edlPath));
    EXPECT_TRUE(text.contains(QStringLiteral("FCM: NON-DROP FRAME")));
    static QRegularExpression const event(
        QStringLiteral("^\\d{3} .*(\\d\\d):(\\d\\d):(\\d\\d):(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d):(\\d\\d)$"),
        QRegularExpression::MultilineOption);
    auto frameAt = [](QRegularExpressionMatch const& m, int first) {
        return ((m.captured(first).toInt() * 60 + m.captured(first + 1).toInt()) * 60 +
                m.captured(first + 2).toInt()) *
                   30 +
               m.captured(first + 3).toInt();
    };
    std::vector<std::pair<int, int>> records;
    for (auto it = event.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch const m = it.next();
        records.emplace_back(frameAt(m, 1), frameAt(m, 5));
    }
    EXPECT_EQ(records, (std::vector<std::pair<int, int>>{{0, 60}, {60, 72}, {72, 120}, {120, 160}}))
        << text.toStdString();

    f.settings().fps = 0;
    f.manager->importFrom(edlPath);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)), cuts);

    fileexport::XMLFileExporter xml({timeline}, {});
    QString const xmlPath = f.tree.path(QStringLiteral("dissolve.xml"));
    {
        CapturedLog const log;
        ASSERT_TRUE(xml.save(xmlPath));
        EXPECT_EQ(log.count(trimmed("XML")), 1) << log.text();
        EXPECT_EQ(log.count("overlaps the next clip"), 1) << log.text();
    }
    EXPECT_EQ(pellix::test::xmllintErrors(xmlPath), QString());
    QDomDocument const doc = pellix::test::parseDocumentFile(xmlPath);
    std::vector<std::pair<int, int>> items;
    for (QDomElement const& item : pellix::test::elementsNamed(doc, QStringLiteral("clipitem")))
        items.emplace_back(pellix::test::textOf(item, QStringLiteral("start")).toInt(),
                           pellix::test::textOf(item, QStringLiteral("end")).toInt());
    EXPECT_EQ(items, (std::vector<std::pair<int, int>>{{0, 60}, {72, 120}, {120, 160}}));
    // The clips' time codes are non-drop labels, and say so.
    for (QDomElement const& code : pellix::test::elementsNamed(doc, QStringLiteral("timecode"))) {
        QString const label = pellix::test::textOf(code, QStringLiteral("string"));
        if (!label.isEmpty()) {
            EXPECT_EQ(label, QStringLiteral("10:00:00:00"));
            EXPECT_EQ(pellix::test::textOf(code, QStringLiteral("displayformat")), QStringLiteral("NDF"));
        }
    }

    f.manager->importFrom(xmlPath);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    ASSERT_EQ(f.receiver.clipLists[0].size(), 1);
    auto sequence = boost::dynamic_pointer_cast<TOVA::SequenceClip>(f.receiver.clipLists[0][0]->getClip());
    ASSERT_TRUE(sequence);
    std::vector<SlugView> back = slugsOf(*sequence->getSequence()->getTrack(0));
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.back().start + back.back().duration, 160);
}

// Sound on a timeline's third sound track that plays the recorder's first channel, on the first one its
// second and on the second its third and fourth, written as fcpxml and read back: each plays the channels it
// played, not its track's.
TEST(WrittenEditListTest, FcpxmlSoundReadsBackOnTheChannelItPlayed)
{
    ImportFixture f;
    auto picture = ClipFactory::clip(f.makeClip(1, 10 * 3600 * 24, 24, 80), 0);
    ASSERT_TRUE(picture && picture->is_loaded());
    picture->setInAndOut(0, 47);
    QString const wav = f.tree.write(QStringLiteral("media/Boom Mix.wav"),
                                     pellix::test::WavFileBuilder()
                                         .fmt(1, 4, 48000, 16)
                                         .data(pellix::test::WavFileBuilder::samples(48000 * 3, 4, 2))
                                         .bytes());
    auto const sound = [&](unsigned long mask) {
        auto clip = boost::make_shared<TOVA::AudioClip>(wav, 24ul, 1ul, nullptr);
        clip->set_audio_channel_mask(mask);
        clip->setInAndOut(0, 47);
        return clip;
    };
    auto const first = sound(1);
    auto const second = sound(2);
    ASSERT_TRUE(first->is_loaded() && second->is_loaded());
    auto timeline = pellix::test::exportTimeline(QStringLiteral("Channels"), 1, 3);
    pellix::test::place(*timeline, 0, picture, 0);
    pellix::test::place(*timeline, 1, second, 0);
    pellix::test::place(*timeline, 2, sound(12), 0);
    pellix::test::place(*timeline, 3, first, 0);

    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(timeline);
    QString const path = f.tree.path(QStringLiteral("channels.fcpxml"));
    ASSERT_TRUE(fcpxml.save(path));
    f.manager->importFrom(path);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    boost::shared_ptr<TOVA::Clip> item = f.receiver.clipLists[0].value(0)->getClip();
    if (auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(item))
        item = bin->getContents().value(0) ? bin->getContents().value(0)->getClip() : nullptr;
    auto const back = boost::dynamic_pointer_cast<TOVA::SequenceClip>(item);
    ASSERT_TRUE(back);
    SequencePtr const sequence = back->getSequence();
    std::vector<std::pair<long, unsigned long>> channels;
    for (auto const& track : sequence->getTracks())
        if (track->trackType() == TIMELINE::TrackAudio)
            for (auto const& slug : track->getSlugs())
                if (slug->getClip())
                    channels.emplace_back(long(slug->Duration()), slug->getClip()->audio_channel_mask());
    EXPECT_EQ(channels, (std::vector<std::pair<long, unsigned long>>{{48, 2}, {48, 12}, {48, 1}}))
        << pellix::test::readFileBytes(path).toStdString();
}

} // namespace

namespace {

// An xmeml of a timeline at 59.94 or 50, whose files carry their time code strings, imported, written again
// and imported again: every cut stays where it was.
TEST(WrittenEditListTest, AnXmemlAbove30FramesKeepsEveryCutThroughRoundTrips)
{
    for (auto const& [numerator, denominator] : {std::pair{60000u, 1001u}, std::pair{50u, 1u}}) {
        SCOPED_TRACE(numerator);
        ImportFixture f;
        unsigned const rounded = (numerator / denominator + 1) / 2 * 2;
        QList<boost::shared_ptr<TOVA::Clip>> clips;
        for (unsigned number = 1; number <= 2; ++number) {
            clips.append(ClipFactory::clip(
                f.makeClip(number, (3600 + 59) * rounded + 1, numerator, 100, denominator), 0));
            ASSERT_TRUE(clips.back() && clips.back()->is_loaded());
        }
        clips[0]->setInAndOut(10, 39);
        clips[1]->setInAndOut(5, 24);
        auto timeline = pellix::test::exportTimeline(QStringLiteral("High Rate"), 1, 0);
        pellix::test::place(*timeline, 0, clips[0], 0);
        pellix::test::place(*timeline, 0, clips[1], 30);
        std::vector<SlugView> const cuts = slugsOf(*timeline->getTrack(0));

        boost::shared_ptr<TIMELINE::TimeLine_Core> current = timeline;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            QString const path = f.tree.path(QStringLiteral("round%1.xml").arg(round));
            fileexport::XMLFileExporter xml({current}, {});
            ASSERT_TRUE(xml.save(path));
            f.manager->importFrom(path);
            ASSERT_EQ(f.receiver.clipLists.size(), round);
            auto sequence = boost::dynamic_pointer_cast<TOVA::SequenceClip>(
                f.receiver.clipLists.back().value(0)->getClip());
            ASSERT_TRUE(sequence);
            current = sequence->getSequence();
            EXPECT_EQ(slugsOf(*current->getTrack(0)), cuts);
        }
    }
}

} // namespace

namespace {

// The rates a timeline takes from its clips.
struct TimelineRate
{
    unsigned numerator;
    unsigned denominator;
};

void PrintTo(TimelineRate const& r, std::ostream* os)
{
    *os << r.numerator << "/" << r.denominator;
}

class WrittenListRateTest : public testing::TestWithParam<TimelineRate>
{
};

// Our EDL and xmeml of a timeline, read back by our readers, give the same cuts at every rate: at 50 and
// 59.94 the EDL's frame numbers all stay below 30 (10:00:01:00 to 10:00:02:09), which reads as frame pairs
// unless the list says how it counts. Every rate element of the xmeml states the timeline's own rate.
// An EDL above 98 frames per second holds no time code a reader counts: it is refused with its reason.
TEST_P(WrittenListRateTest, OurEdlAndXmemlReadBackAsTheSameCuts)
{
    TimelineRate const rate = GetParam();
    unsigned const rounded = (rate.numerator + rate.denominator / 2) / rate.denominator;
    ImportFixture f;
    QList<boost::shared_ptr<TOVA::Clip>> clips;
    for (unsigned number = 1; number <= 3; ++number) {
        clips.append(ClipFactory::clip(
            f.makeClip(number, 10 * 3600 * std::int64_t(rounded), rate.numerator, 300, rate.denominator), 0));
        ASSERT_TRUE(clips.back() && clips.back()->is_loaded());
    }
    // Every label's frames stay below 30 at 50 and 59.94: cuts at R + 10, R + 25 and R + 29 of rate R.
    long const second = long(rounded);
    clips[0]->setInAndOut(second, 2 * second + 9);
    clips[1]->setInAndOut(5, 19);
    clips[2]->setInAndOut(0, 2);
    auto timeline = pellix::test::exportTimeline(QStringLiteral("Rates"), 1, 0);
    pellix::test::place(*timeline, 0, clips[0], 0);
    pellix::test::place(*timeline, 0, clips[1], second + 10);
    // One empty frame before the third: it comes back as a black event's slug.
    pellix::test::place(*timeline, 0, clips[2], second + 26);
    std::vector<SlugView> const cuts = slugsOf(*timeline->getTrack(0));
    ASSERT_EQ(cuts.size(), 3u);
    f.settings().fps = 0;
    f.settings().tcSourceOut = 0;
    // Our own lists come back with nothing to say: a closing message fails the case.
    pellix::test::ModalScript const noMessage;

    fileexport::EDLFileExporter edl(timeline);
    QString const edlPath = f.tree.path(QStringLiteral("rates.edl"));
    if (rounded > 98) {
        EXPECT_FALSE(edl.save(edlPath));
        EXPECT_FALSE(QFileInfo::exists(edlPath));
        EXPECT_TRUE(edl.refusal().contains(QStringLiteral("frames per second")))
            << edl.refusal().toStdString();
    } else {
        ASSERT_TRUE(edl.save(edlPath));
        f.manager->importFrom(edlPath);
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        std::vector<SlugView> withBlack = cuts;
        withBlack.insert(withBlack.begin() + 2, SlugView{second + 25, 1, QString(), 0, 0});
        EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)), withBlack)
            << pellix::test::readFileBytes(edlPath).toStdString();
    }

    fileexport::XMLFileExporter xml({timeline}, {});
    QString const xmlPath = f.tree.path(QStringLiteral("rates.xml"));
    ASSERT_TRUE(xml.save(xmlPath)) << xml.refusal().toStdString();
    EXPECT_EQ(pellix::test::xmllintErrors(xmlPath), QString());
    QDomDocument const doc = pellix::test::parseDocumentFile(xmlPath);
    bool const ntsc = rate.denominator == 1001;
    QString const timebase =
        QString::number(ntsc ? rate.numerator / 1000 : rate.numerator / rate.denominator);
    QList<QDomElement> const rates = pellix::test::elementsNamed(doc, QStringLiteral("rate"));
    ASSERT_FALSE(rates.isEmpty());
    for (QDomElement const& element : rates) {
        EXPECT_EQ(pellix::test::textOf(element, QStringLiteral("timebase")), timebase);
        EXPECT_EQ(pellix::test::textOf(element, QStringLiteral("ntsc")),
                  ntsc ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    f.manager->importFrom(xmlPath);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    auto const sequence =
        boost::dynamic_pointer_cast<TOVA::SequenceClip>(f.receiver.clipLists[0].value(0)->getClip());
    ASSERT_TRUE(sequence);
    std::vector<SlugView> back;
    for (SlugView const& slug : slugsOf(*sequence->getSequence()->getTrack(0)))
        if (!slug.clip.isEmpty())
            back.push_back(slug);
    EXPECT_EQ(back, cuts);

    // Each clip's recorded time code holds at every rate a camera writes: the xmeml's file time codes and
    // the fcpxml's asset starts name its frame.
    int files = 0;
    for (QDomElement const& file : pellix::test::elementsNamed(doc, QStringLiteral("file"))) {
        QDomElement const timecode = file.firstChildElement(QStringLiteral("timecode"));
        if (timecode.isNull())
            continue;
        ++files;
        EXPECT_EQ(pellix::test::textOf(timecode, QStringLiteral("string")), QStringLiteral("10:00:00:00"));
    }
    EXPECT_EQ(files, 3);
    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(timeline);
    QString const fcpxmlPath = f.tree.path(QStringLiteral("rates.fcpxml"));
    ASSERT_TRUE(fcpxml.save(fcpxmlPath));
    QList<QDomElement> const assets =
        pellix::test::elementsNamed(pellix::test::parseDocumentFile(fcpxmlPath), QStringLiteral("asset"));
    EXPECT_EQ(assets.size(), 3);
    for (QDomElement const& asset : assets) {
        QStringList const time = asset.attribute(QStringLiteral("start")).chopped(1).split(QLatin1Char('/'));
        ASSERT_FALSE(time.isEmpty());
        qlonglong const denominator = time.value(1, QStringLiteral("1")).toLongLong();
        ASSERT_GT(denominator, 0);
        // Frame 10:00:00:00 of the clip's count, in seconds of its rate.
        qlonglong const frames = 36000LL * rounded;
        EXPECT_EQ(time[0].toLongLong() * rate.numerator, frames * rate.denominator * denominator)
            << asset.attribute(QStringLiteral("start")).toStdString();
    }
    // Our reader takes the fcpxml back to the same cuts.
    f.manager->importFrom(fcpxmlPath);
    ASSERT_EQ(f.receiver.clipLists.size(), 2);
    boost::shared_ptr<TOVA::Clip> item = f.receiver.clipLists[1].value(0)->getClip();
    if (auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(item))
        item = bin->getContents().value(0) ? bin->getContents().value(0)->getClip() : nullptr;
    auto const fromFcpxml = boost::dynamic_pointer_cast<TOVA::SequenceClip>(item);
    ASSERT_TRUE(fromFcpxml);
    back.clear();
    for (SlugView const& slug : slugsOf(*fromFcpxml->getSequence()->mainTrack()))
        if (!slug.clip.isEmpty())
            back.push_back(slug);
    EXPECT_EQ(back, cuts) << pellix::test::readFileBytes(fcpxmlPath).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryTimelineRate, WrittenListRateTest,
                         testing::Values(TimelineRate{24000, 1001}, TimelineRate{24, 1}, TimelineRate{25, 1},
                                         TimelineRate{30000, 1001}, TimelineRate{30, 1},
                                         TimelineRate{48000, 1001}, TimelineRate{48, 1}, TimelineRate{50, 1},
                                         TimelineRate{60000, 1001}, TimelineRate{60, 1},
                                         TimelineRate{72000, 1001}, TimelineRate{72, 1}, TimelineRate{100, 1},
                                         TimelineRate{120000, 1001}, TimelineRate{120, 1}));

} // namespace
