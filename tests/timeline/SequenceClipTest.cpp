/*
 * Checks that a sequence clip passes name, id and copying through to the timeline it holds, and
 * that its path is the name with ".sequence" added. A clip made from a name builds its own
 * five-track timeline, while one made from a pointer uses the timeline it is given, which may be
 * null. The last test goes the other way, from such a path back to a clip through the factory.
 */
#include "timeline/SequenceClip.h"

#include "clip/ClipFactory.h"
#include "timeline/TimeLine_Core.h"

#include <gtest/gtest.h>

using TOVA::SequenceClip;

TEST(SequenceClipTest, ANamedSequenceHasOneVideoAndFourAudioTracks)
{
    SequenceClip clip(QStringLiteral("Edit 3"));
    ASSERT_TRUE(clip.getSequence());
    QList<TIMELINE::TrackPtr> const tracks = clip.getSequence()->getTracks();
    ASSERT_EQ(tracks.size(), 5);
    EXPECT_EQ(tracks.first()->trackType(), TIMELINE::TrackVideo);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(tracks.at(i)->trackType(), TIMELINE::TrackAudio);
    EXPECT_EQ(clip.name(), QStringLiteral("Edit 3"));
    EXPECT_EQ(clip.path(), QStringLiteral("Edit 3.sequence"));
    EXPECT_EQ(clip.getClipType(), 8);
    EXPECT_FALSE(clip.getSequence()->isViewerTimeline());
}

TEST(SequenceClipTest, NameAndIdAreTheTimelines)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
    SequenceClip clip(timeline);
    int renamed = 0;
    timeline->nameChanged.connect([&] { ++renamed; });
    clip.setName(QStringLiteral("Reel"));
    EXPECT_EQ(timeline->getName(), QStringLiteral("Reel"));
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(clip.getId(), timeline->getId());
    clip.setId(QStringLiteral("seq-1"));
    EXPECT_EQ(timeline->getId(), QStringLiteral("seq-1"));
    // The clip also has an id of its own, which may be unset, so it is tested before it is
    // dereferenced.
    EXPECT_FALSE(clip.internalGetId() && *clip.internalGetId() == QStringLiteral("seq-1"))
        << "the clip's own id is not touched";

    // Without a timeline the clip still answers: name and id come back empty, setName must not
    // fail, and the copy is a real clip whose timeline is again null.
    SequenceClip none{boost::shared_ptr<TIMELINE::TimeLine_Core>()};
    EXPECT_TRUE(none.name().isEmpty());
    EXPECT_TRUE(none.getId().isEmpty());
    none.setName(QStringLiteral("x"));
    boost::shared_ptr<TOVA::Clip> const copied = none.copy(true, false);
    ASSERT_TRUE(copied);
    EXPECT_FALSE(boost::static_pointer_cast<SequenceClip>(copied)->getSequence());
}

TEST(SequenceClipTest, CopiesCopyTheTimeline)
{
    SequenceClip clip(QStringLiteral("Cut"));
    QString const id = clip.getId();
    // The first argument of copy decides the id: false keeps the timeline's id on the copy, true
    // gives a new one. The timeline object is duplicated even when the id is kept.
    boost::shared_ptr<SequenceClip> const same =
        boost::static_pointer_cast<SequenceClip>(clip.copy(false, false));
    EXPECT_NE(same->getSequence(), clip.getSequence());
    EXPECT_EQ(same->getId(), id);
    EXPECT_EQ(same->name(), QStringLiteral("Cut"));
    EXPECT_EQ(same->getSequence()->getTracks().size(), 5);
    boost::shared_ptr<SequenceClip> const fresh =
        boost::static_pointer_cast<SequenceClip>(clip.copy(true, false));
    EXPECT_NE(fresh->getId(), id);
}

TEST(SequenceClipTest, TheFactoryNamesASequenceByItsPseudoPath)
{
    boost::shared_ptr<TOVA::Clip> const clip =
        ClipFactory::clipWithoutVmk(QStringLiteral("Assembly.sequence"), 2);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->getClipType(), 8);
    EXPECT_EQ(clip->name(), QStringLiteral("Assembly"));
    EXPECT_EQ(clip->path(), QStringLiteral("Assembly.sequence"));
    EXPECT_EQ(ClipFactory::asSequenceClip(clip).get(), dynamic_cast<SequenceClip*>(clip.get()));
}
