// A legacy project, once loaded, is saved as a project bundle; the bundle loader must read back the same
// tree.
#include "project/legacy/LegacyProjectFixture.h"
#include "project/legacy/XmlProject.h"
#include "project/legacy/XmlProjectLoader.h"

#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/SequenceClip.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/ProjectTimelineAccess.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <gtest/gtest.h>

namespace {

using namespace ZarnProject;

// Sequences as the timeline model holds them, in the records of the bundle saver and loader.
class TimelineModelRecords : public ProjectTimelineAccess
{
public:
    SequenceRecord read(TOVA::SequenceClip& sequence) override
    {
        SequenceRecord record;
        record.id = sequence.getId();
        record.name = sequence.name();
        for (TIMELINE::TrackPtr const& track : sequence.getSequence()->getTracks()) {
            TrackRecord trackRecord;
            trackRecord.id = track->getId();
            trackRecord.type = int(track->trackType());
            trackRecord.locked = track->isLocked();
            for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
                SlugRecord slugRecord;
                slugRecord.id = slug->getId();
                slugRecord.clip = slug->getClip();
                slugRecord.start = long(slug->Start());
                slugRecord.end = long(slug->End());
                slugRecord.clipIn = long(slug->ClipStart());
                slugRecord.clipOut = long(slug->ClipEnd());
                trackRecord.slugs << slugRecord;
            }
            record.tracks << trackRecord;
        }
        return record;
    }

    boost::shared_ptr<TOVA::SequenceClip> build(SequenceRecord const& record, RelinkItemList&) override
    {
        boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(new TIMELINE::TimeLine_Core(false));
        timeline->setId(record.id);
        timeline->setName(record.name);
        for (TrackRecord const& trackRecord : record.tracks) {
            const TIMELINE::TrackPtr track =
                timeline->AppendNewTrack(TIMELINE::Track_Type(trackRecord.type), true);
            track->setId(trackRecord.id);
            TIMELINE::SlugList slugs;
            for (SlugRecord const& slug : trackRecord.slugs) {
                // A clip slug takes the clip's own in and out, and answers the clip's id as its own.
                const TIMELINE::SlugPtr made(new TIMELINE::Slug(slug.clip, (unsigned long)slug.start, 0,
                                                                slug.clip ? 0 : (unsigned long)slug.clipOut));
                if (slug.clip)
                    slug.clip->setId(slug.id);
                else
                    made->setId(slug.id);
                slugs << made;
            }
            track->Add(slugs, boost::shared_ptr<TIMELINE::TrackUndoState>());
        }
        return boost::shared_ptr<TOVA::SequenceClip>(new TOVA::SequenceClip(timeline));
    }
};

QString sequenceView(TOVA::SequenceClip const& sequence)
{
    QStringList tracks;
    for (auto const& track : sequence.getSequence()->getTracks()) {
        // The bundle loader gives a sequence without audio tracks an empty one.
        if (track->trackType() == TIMELINE::TrackAudio && track->getSlugs().isEmpty())
            continue;
        QStringList slugs;
        for (auto const& slug : track->getSlugs())
            slugs << QStringLiteral("%1:%2-%3 %4 %5")
                         .arg(slug->Start())
                         .arg(slug->ClipStart())
                         .arg(slug->ClipEnd())
                         .arg(slug->getId(),
                              slug->getClip() ? slug->getClip()->path() : QStringLiteral("blank"));
        tracks << QStringLiteral("%1 %2[%3]")
                      .arg(track->getId())
                      .arg(int(track->trackType()))
                      .arg(slugs.join(", "));
    }
    return QStringLiteral("sequence %1 '%2' %3")
        .arg(sequence.getSequence()->getId(), sequence.getSequence()->getName(), tracks.join(' '));
}

// What a bundle keeps of each node, read the same way from a legacy tree and from a loaded bundle.
// The root's id is not kept: the root folder of a bundle is named after its file.
void bundleView(LazyClipPtr const& node, int depth, QStringList& lines)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    if (auto bin = ProjectClipAccess::toBinClip(*node)) {
        const BinViewSettings view = ProjectClipAccess::viewSettings(*bin);
        QString line =
            QStringLiteral("%1bin %2 '%3' %4 [%5] [%6]")
                .arg(indent, depth > 0 ? ProjectClipAccess::id(*node) : QString(), bin->name(), view.viewType,
                     view.visibleColumns.join('|'), view.visibleColumnsRestricted.join('|'));
        if (auto settings = ProjectClipAccess::projectSettings(*bin))
            line += QStringLiteral(" active=%1 open=%2")
                        .arg(settings->timelineView.activeSequenceId,
                             settings->timelineView.openSequenceIds.join(','));
        lines << line;
        for (auto const& child : bin->getContents())
            bundleView(child, depth + 1, lines);
    } else if (auto sequence = ProjectClipAccess::toSequenceClip(*node)) {
        lines << indent + sequenceView(*sequence);
    } else {
        lines << QStringLiteral("%1clip %2 %3 '%4'")
                     .arg(indent, ProjectClipAccess::id(*node), ProjectClipAccess::path(*node),
                          ProjectClipAccess::name(*node));
    }
}

QStringList bundleView(LazyClipPtr const& root)
{
    QStringList lines;
    if (root)
        bundleView(root, 0, lines);
    return lines;
}

TEST(LegacyProjectBundleTest, ALoadedLegacyProjectSavesAsABundleThatLoadsBackIdentical)
{
    ASSERT_TRUE(legacytest::mediaReady());
    legacytest::LegacyMedia media;
    XmlProject project;
    const auto legacy = project.loadString(legacytest::fullProjectXml(media));
    const LazyClipPtr root = legacy->getBinRoot();
    ASSERT_TRUE(root);
    // A 3D clip reopened from its sidecar comes back with its out point at its last frame; until the 3D
    // clip keeps it, the pair's out point starts there.
    const auto pair = legacy->getClipMap().value(QStringLiteral("clip3"));
    ASSERT_TRUE(pair);
    pair->setOut((unsigned long)pair->getLastFrame());

    const QString path = media.folder() + QStringLiteral("/converted.plx");
    ProjectSaver saver;
    saver.setTimelineAccess(boost::shared_ptr<ProjectTimelineAccess>(new TimelineModelRecords));
    saver.saveZip(path, root);
    ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join('\n').toStdString();

    ProjectLoader loader;
    loader.setTimelineAccess(boost::shared_ptr<ProjectTimelineAccess>(new TimelineModelRecords));
    loader.loadZip(path);
    ASSERT_FALSE(loader.foundError()) << loader.getErrorMessages().join('\n').toStdString();

    const QStringList written = bundleView(root);
    EXPECT_EQ(bundleView(loader.getProjectRoot()), written);
    // The tree holds the bins, clips and both sequences with their slugs.
    EXPECT_EQ(written.size(), 8);
    EXPECT_TRUE(written.first().endsWith(QStringLiteral("active=seq-one open=seq-one"))) << written.first();
}

} // namespace
