// The project job over a bin with a sub-bin, a sequence and a loose clip: one child per clip with the
// descriptions and counts of the walk, the kinds that fail at once, the script flag, and aborts.
#include "RendererTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "export/catcher/kinds/ExportJobProject.h"
#include "timeline/SequenceClip.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/TimelineTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>

#include <functional>
#include <vector>

using namespace renderertest;

namespace {

using LazyList = QList<boost::shared_ptr<TOVA::LazyClip>>;

// BinClip::appendClip and the project job both take lazy clips, so a clip made here has to be
// wrapped before it can be listed.
boost::shared_ptr<TOVA::LazyClip> lazy(boost::shared_ptr<TOVA::Clip> const& clip)
{
    return boost::make_shared<TOVA::LazyClip>(clip, 0);
}

// A test clip that runs a hook whenever the walk names it.
class HookedClip : public pellix::test::TimelineTestClip
{
public:
    // The hook is kept for the life of the clip, so whatever it captures by reference must still
    // be there each time the clip is asked for its name.
    HookedClip(QString const& name, std::function<void()> hook)
        : TimelineTestClip(4, name), m_hook(std::move(hook))
    {
    }
    QString base_name() const override
    {
        // Calling an empty std::function throws, so a clip made without a hook just answers with
        // its name. The hook runs first, on the thread that asks, so its effect is in place before
        // the caller has the name.
        if (m_hook)
            m_hook();
        return TimelineTestClip::base_name();
    }

private:
    std::function<void()> m_hook;
};

class ExportJobProjectTest : public RendererTest
{
protected:
    // A bin holding a clip, a sub-bin with a clip and a sequence of a clip and an audio clip, then a clip.
    LazyList project(QList<boost::shared_ptr<TOVA::Clip>> const& four)
    {
        auto sub = boost::make_shared<TOVA::BinClip>(QStringLiteral("sub"));
        sub->appendClip(lazy(four[1]));
        // A fifth clip that must never be counted: every total in these tests stays at four
        // although the sequence holds this one too.
        auto audio = boost::make_shared<pellix::test::TimelineTestClip>(4, QStringLiteral("SOUND"), 4);
        auto timeline =
            boost::make_shared<TIMELINE::TimeLine_Core>(QList<boost::shared_ptr<TOVA::Clip>>{four[2]}, true);
        // The new track gets index 1, which the next call appends to, so the track has to exist
        // first. It is added as a video track, so the kind of track does not tell the walk that
        // its clip is sound.
        timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
        timeline->AppendClips({audio}, 1);
        auto top = boost::make_shared<TOVA::BinClip>(QStringLiteral("day"));
        top->appendClip(lazy(four[0]));
        top->appendClip(lazy(sub));
        top->appendClip(lazy(boost::make_shared<TOVA::SequenceClip>(timeline)));
        return {lazy(top), lazy(four[3])};
    }
    boost::shared_ptr<ExportJobProject> job(LazyList const& items, ExportPresetPtr const& p)
    {
        auto j = boost::make_shared<ExportJobProject>(items, p, boost::shared_ptr<PluginManager>());
        j->setFolder(out);
        return j;
    }
    void runWatched(ExportJobProject& j)
    {
        // The status is stepped by hand through Queued to Running before the thread starts. The
        // loop then samples the job every 2 ms until its thread ends, so a description that lasts
        // less than that may be missed; tests should ask only for ones that stay up longer.
        j.setStatus(BatchJob::Queued);
        j.setStatus(BatchJob::Running);
        j.start();
        while (!j.wait(2)) {
            QString const d = j.getDescription();
            if (!d.isEmpty() && (descriptions.isEmpty() || descriptions.back() != d))
                descriptions << d;
            EXPECT_LE(j.getProgress(), 1.0f);
        }
        // One more reading after the thread has ended catches a description set between the last
        // sample and the end, such as the reason for a failure.
        QString const d = j.getDescription();
        if (!d.isEmpty() && (descriptions.isEmpty() || descriptions.back() != d))
            descriptions << d;
    }

    // The trailing slash matters: the tests append file names straight to this string.
    QString const out = folder(QStringLiteral("project")) + QLatin1Char('/');
    // Gathered over all runs of one test, leaving out empty texts and immediate repeats. A test
    // that runs several jobs clears it when it must not see the earlier ones.
    QStringList descriptions;
};

} // namespace

TEST_F(ExportJobProjectTest, EveryClipOfTheWalkGetsItsOwnChildAndAudioSlugsAreLeftOut)
{
    pellix::test::startSharedTimelineContext();
    QList<boost::shared_ptr<TOVA::Clip>> four;
    for (int i = 0; i < 4; ++i)
        four << generatedClip();
    ExportPresetPtr const p = presetOf(ExportFormat::DPX, 0, out);
    // The assertions count files and never look at the picture, so the small size changes nothing
    // they check.
    p->formats.first()->width = 64;
    p->formats.first()->height = 32;
    auto j = job(project(four), p);
    runWatched(*j);
    ASSERT_EQ(j->getStatus(), BatchJob::Finished) << j->getDescription().toStdString();
    EXPECT_EQ(j->getProgress(), 1.0f);
    EXPECT_EQ(j->getName(), QStringLiteral("-"));
    // The total is 4, not 5, because the sound clip in the sequence is left out of the count as
    // well as of the export.
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Clip 1 of 4 - DPX")))
        << descriptions.join("|").toStdString();
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Clip 4 of 4 - DPX")))
        << descriptions.join("|").toStdString();
    auto const files = j->exportedFiles();
    ASSERT_EQ(files.size(), 4u);
    for (auto const& c : four) {
        ASSERT_TRUE(files.count(c)) << c->base_name().toStdString();
        EXPECT_FALSE(files.at(c).isEmpty());
    }
    QStringList frames;
    QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        frames << it.next();
    // Four clips of four frames make 16 files. The loop after it checks the share of each name,
    // since 16 alone would also hold if one clip had been written twice and another not at all.
    EXPECT_EQ(frames.size(), 16) << frames.join(QLatin1Char(' ')).toStdString();
    for (auto const& c : four)
        EXPECT_TRUE(frames.filter(c->base_name()).size() == 4) << c->base_name().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("project.xml")));
}

// The last child finished, but the walk then failed: that is no finished export.
TEST_F(ExportJobProjectTest, AWalkThatFailsAfterAFinishedChildEndsWithAnError)
{
    pellix::test::startSharedTimelineContext();
    ExportPresetPtr const p = presetOf(ExportFormat::DPX, 0, out);
    p->formats.first()->width = 64;
    p->formats.first()->height = 32;
    // The sequence has a null timeline, so the walk breaks down on the second item, after the
    // first clip has been exported.
    auto j = job({lazy(generatedClip()),
                  lazy(boost::make_shared<TOVA::SequenceClip>(boost::shared_ptr<TIMELINE::TimeLine_Core>()))},
                 p);
    runWatched(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::FinishedWithError);
    // The failure does not discard the finished child: its clip stays in the map.
    EXPECT_EQ(j->exportedFiles().size(), 1u);
}

TEST_F(ExportJobProjectTest, RawCopyAndReEncodeFailAtTheFirstClip)
{
    // Both kinds end on the first clip, yet the description already carries the total of 4, so the
    // clips are counted before the first child is tried.
    for (auto const& [kind, text] : {std::pair<int, char const*>{103, "K7Q Copy"}, {107, "OS2 Encode"}}) {
        QList<boost::shared_ptr<TOVA::Clip>> four;
        for (int i = 0; i < 4; ++i)
            four << boost::make_shared<pellix::test::TimelineTestClip>(4, QStringLiteral("C%1").arg(i));
        descriptions.clear();
        auto j = job(project(four), presetOf(kind, 0, out));
        runWatched(*j);
        EXPECT_EQ(j->getStatus(), BatchJob::FinishedWithError);
        EXPECT_EQ(j->getDescription(), QStringLiteral("Clip 1 of 4 failed - %1").arg(QLatin1String(text)));
        EXPECT_TRUE(j->exportedFiles().empty());
    }
}

TEST_F(ExportJobProjectTest, AQuickTimeProjectEndsWithWhyNothingIsWrittenBeforeAnyClip)
{
    QList<boost::shared_ptr<TOVA::Clip>> four;
    for (int i = 0; i < 4; ++i)
        four << boost::make_shared<pellix::test::TimelineTestClip>(4, QStringLiteral("C%1").arg(i));
    // Unlike the copy and encode kinds, this one ends before a clip is named, so neither the final
    // description nor a sampled one may hold a clip number.
    auto j = job(project(four), presetOf(ExportFormat::Quicktime, 0, out));
    runWatched(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(
        j->getDescription().startsWith(QStringLiteral("QuickTime export is not available on this system")))
        << descriptions.join("|").toStdString();
    EXPECT_FALSE(descriptions.join("|").contains(QStringLiteral("Clip 1 of")));
    EXPECT_TRUE(j->exportedFiles().empty());
}

TEST_F(ExportJobProjectTest, TheScriptFlagRecordsEveryClipAndWritesOneScript)
{
    QList<boost::shared_ptr<TOVA::Clip>> four;
    for (int i = 0; i < 4; ++i)
        four << boost::make_shared<pellix::test::TimelineTestClip>(4, QStringLiteral("S%1").arg(i));
    ExportPresetPtr const p = presetOf(ExportFormat::DPX, 0, out);
    p->generateVoltrunBatchScript = true;
    p->useVoltrun = true;
    auto j = job(project(four), p);
    runWatched(*j);
    ASSERT_EQ(j->getStatus(), BatchJob::Finished);
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Clip 4 of 4 - VOLTRun Batch Script")))
        << descriptions.join("|").toStdString();
    auto const files = j->exportedFiles();
    ASSERT_EQ(files.size(), 4u);
    // Each clip has its entry in the map, but with no files, because it was recorded in the script
    // and not rendered.
    for (auto const& f : files)
        EXPECT_TRUE(f.second.isEmpty());
    QFile script(out + QStringLiteral("voltrun.batch"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QList<QByteArray> const lines = script.readAll().split('\n');
    ASSERT_EQ(lines.size(), 8); // the header, "set -e", an empty line, four clips, the end
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines.at(3 + i).contains(four[i]->path().toUtf8())) << lines.at(3 + i).toStdString();
    EXPECT_TRUE(runs().empty()) << "the renderer is never started";

    // No items: the script child still runs and the job takes its status.
    auto empty = job({}, p);
    // This replaces the folder that job() has set, so the second script does not overwrite the one
    // checked above.
    empty->setFolder(out + QStringLiteral("empty/"));
    QDir().mkpath(out + QStringLiteral("empty"));
    runWatched(*empty);
    EXPECT_EQ(empty->getStatus(), BatchJob::Finished);
    QFile header(out + QStringLiteral("empty/voltrun.batch"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.readAll(), QByteArray("#!/bin/sh\nset -e\n\n"));
}

TEST_F(ExportJobProjectTest, AnAbortBetweenClipsEndsAborted)
{
    boost::shared_ptr<ExportJobProject> j;
    QList<boost::shared_ptr<TOVA::Clip>> four;
    four << boost::make_shared<pellix::test::TimelineTestClip>(4, QStringLiteral("A0"));
    // The lambda holds j by reference because j is still null here and is assigned only once the
    // clips exist. Nothing may ask this clip for its name before that assignment, so building the
    // project and the job must not do so.
    four << boost::make_shared<HookedClip>(QStringLiteral("A1"), [&j] { j->abortJob(); });
    four << boost::make_shared<pellix::test::TimelineTestClip>(4, QStringLiteral("A2"));
    four << boost::make_shared<pellix::test::TimelineTestClip>(4, QStringLiteral("A3"));
    ExportPresetPtr const p = presetOf(ExportFormat::DPX, 0, out);
    p->generateVoltrunBatchScript = true;
    j = job(project(four), p);
    runWatched(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::Aborted);
    // The abort comes while A1 is being named, and A1 is still recorded. It takes effect before
    // A2, which leaves A0 and A1 in the map and no script on disk.
    EXPECT_EQ(j->exportedFiles().size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("voltrun.batch")));
}

TEST(ExportJobProjectTables, FormatDescriptionsAndInterchangeFlags)
{
    struct Name
    {
        int kind;
        char const* text;
    };
    for (Name const& n :
         {Name{0, "DPX"}, Name{14, "DPX"}, Name{15, "TIFF"}, Name{18, "OpenEXR"}, Name{10, "QT Wrappers"},
          Name{16, "QuickTime"}, Name{17, "Avid"}, Name{102, "K7Q Trim"}, Name{200, "BWF"},
          Name{201, "Apple ProRes"}, Name{204, "Avid DNX"}, Name{999, "Unknown"}}) {
        ExportPreset p;
        auto f = boost::make_shared<ExportFormat>();
        f->formatType = ExportFormat::FormatType(n.kind);
        p.formats.append(f);
        EXPECT_EQ(ExportJobProject::getFormatDescription(p), QString::fromLatin1(n.text)) << n.kind;
    }

    // The same FCPXML element sets a different flag for each kind: fcpWrappers for 10,
    // fcpQuicktime for the QuickTime kinds and fcpTrims for 102.
    auto const wrappers =
        ExportJobProject::getExporterData("<QTWrappers><FCPXML value=\"1\"/></QTWrappers>", 10);
    EXPECT_TRUE(wrappers.fcpWrappers);
    EXPECT_FALSE(wrappers.fcpQuicktime);
    EXPECT_EQ(wrappers.wrapperLink, 1);
    // A value of 0 leaves its flag off, and WrapperLink is not taken over for this kind: 4 is
    // given and 0 comes back.
    auto const quicktime = ExportJobProject::getExporterData(
        "<QuickTime><FCPXML value=\"0\"/><FCPX_XML value=\"1\"/><WrapperLink value=\"4\"/></QuickTime>", 201);
    EXPECT_FALSE(quicktime.fcpQuicktime);
    EXPECT_TRUE(quicktime.fcpxQuicktime);
    EXPECT_EQ(quicktime.wrapperLink, 0);
    // Trims link to wrappers unless LinkTo says 0. Data that does not parse gives false instead of
    // that default.
    auto const trims = ExportJobProject::getExporterData("<TRIM><FCPXML value=\"1\"/></TRIM>", 102);
    EXPECT_TRUE(trims.fcpTrims);
    EXPECT_TRUE(trims.trimLinkToWrappers);
    EXPECT_FALSE(
        ExportJobProject::getExporterData("<TRIM><LinkTo value=\"0\"/></TRIM>", 102).trimLinkToWrappers);
    EXPECT_FALSE(ExportJobProject::getExporterData("<unclosed", 102).trimLinkToWrappers);
    EXPECT_FALSE(ExportJobProject::getExporterData("<DPX><FCPXML value=\"1\"/></DPX>", 0).fcpQuicktime);
}
