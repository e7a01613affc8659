// A legacy project, once loaded, is saved as a project bundle; the bundle loader must read back the same
// tree.
#include "project/legacy/LegacyProjectFixture.h"
#include "project/legacy/XmlProject.h"
#include "project/legacy/XmlProjectLoader.h"

#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <gtest/gtest.h>

namespace {

using namespace ZarnProject;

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
    if (auto bin = node->toBinClip()) {
        TOVA::BinClip::BinViewSettings const& view = bin->getViewSettings();
        QString line = QStringLiteral("%1bin %2 '%3' %4 [%5] [%6]")
                           .arg(indent, depth > 0 ? node->getId() : QString(), bin->name(), view.viewType,
                                view.tableColumns.join('|'), view.restrictedTableColumns.join('|'));
        if (auto settings = bin->getProjectSettings())
            line += QStringLiteral(" active=%1 open=%2")
                        .arg(settings->timelineView.activeSequenceId,
                             settings->timelineView.openSequenceIds.join(','));
        lines << line;
        for (auto const& child : bin->getContents())
            bundleView(child, depth + 1, lines);
    } else if (auto sequence = node->toSequenceClip()) {
        lines << indent + sequenceView(*sequence);
    } else {
        lines << QStringLiteral("%1clip %2 %3 '%4'").arg(indent, node->getId(), node->getPath(), node->getName());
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
    // The 3D pair keeps its own out point through its sidecar.
    const auto pair = legacy->getClipMap().value(QStringLiteral("clip3"));
    ASSERT_TRUE(pair);
    ASSERT_LT(pair->getOut(), pair->getLastFrame());

    const QString path = media.folder() + QStringLiteral("/converted.plx");
    ProjectSaver saver;
    saver.saveZip(path, root);
    ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join('\n').toStdString();

    ProjectLoader loader;
    loader.loadZip(path);
    ASSERT_FALSE(loader.foundError()) << loader.getErrorMessages().join('\n').toStdString();

    const QStringList written = bundleView(root);
    EXPECT_EQ(bundleView(loader.getProjectRoot()), written);
    // The tree holds the bins, clips and both sequences with their slugs.
    EXPECT_EQ(written.size(), 8);
    EXPECT_TRUE(written.first().endsWith(QStringLiteral("active=seq-one open=seq-one"))) << written.first();
}

} // namespace
