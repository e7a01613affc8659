/*
 * Checks the mime data object that carries slugs. Slugs are filed under the track they are added
 * with, and those that have a clip are also listed as clips. The slug, track, position and
 * timeline of origin are stored separately and read back through getters, not through the bytes of
 * the advertised format, which are empty here.
 */
#include "ui/timeline/TimelineSlugMimeData.h"

#include "clip/kinds/LazyClip.h"

#include "TimelineUiTestSupport.h"

namespace {

using TimelineSlugMimeDataTest = TimelineUiTest;

TEST_F(TimelineSlugMimeDataTest, SlugsGroupByTrackInKeyOrderAndOnlyClipsCount)
{
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo});
    QList<TIMELINE::TrackPtr> const tracks = timeline->getTracks();
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 20, 0, 9);
    TIMELINE::SlugPtr const c = addSlug(tracks.at(1), 0, 0, 9);
    // A slug with a null clip stands for a spacer. It is never put on a track, only handed to the
    // mime data.
    TIMELINE::SlugPtr const spacer(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), 40, 0, 9));

    TimelineSlugMimeData data;
    EXPECT_EQ(data.formats(), QStringList() << QStringLiteral("application/tova/timeline/cliplist"));
    EXPECT_TRUE(data.data(QStringLiteral("application/tova/timeline/cliplist")).isEmpty());
    EXPECT_FALSE(data.hasText());
    EXPECT_FALSE(data.hasUrls());

    // The spacer alone: in the map, but no clip to offer.
    data.addSlugs(TIMELINE::SlugList() << spacer, tracks.at(1));
    EXPECT_FALSE(data.hasClips());

    data.addSlugs(TIMELINE::SlugList() << c, tracks.at(1));
    // `b` starts at 20 and `a` at 0, so adding `b` first shows that each track's list keeps the
    // order of adding, not of position.
    data.addSlugs(TIMELINE::SlugList() << b, tracks.at(0));
    data.addSlugs(TIMELINE::SlugList() << a, tracks.at(0));
    data.setOriginatingItems(25, b, tracks.at(0), timeline);

    TimelineSlugMimeData::SlugMap const map = data.getSlugMap();
    EXPECT_EQ(map.value(tracks.at(0)), (TIMELINE::SlugList() << b << a));
    EXPECT_EQ(map.value(tracks.at(1)), (TIMELINE::SlugList() << spacer << c));
    // The map sorts by track key, and that order need not match the order of the tracks, so the
    // expected list is chosen at run time.
    bool const firstKeyFirst = tracks.at(0) < tracks.at(1);
    TIMELINE::SlugList const expected = firstKeyFirst ? (TIMELINE::SlugList() << b << a << spacer << c)
                                                      : (TIMELINE::SlugList() << spacer << c << b << a);
    EXPECT_EQ(data.getAllSlugs(), expected);

    // Four slugs went in and three clips come out, in the order of adding across tracks: `c`, `b`,
    // `a`.
    ASSERT_EQ(data.getClips().size(), 3);
    EXPECT_EQ(data.getClips().at(0)->getClip(), c->getClip());
    EXPECT_EQ(data.getClips().at(1)->getClip(), b->getClip());
    EXPECT_EQ(data.getOriginatingPosition(), 25);
    EXPECT_EQ(data.getOriginatingSlug(), b);
    EXPECT_EQ(data.getOriginatingTrack(), tracks.at(0));
    EXPECT_EQ(data.getTimeline(), timeline);
}

} // namespace
