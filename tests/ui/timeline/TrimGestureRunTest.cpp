// Mouse gestures on the real handles of a shown view, mixed with the other edits, on a few fixed seeds;
// bench/ui/timeline runs the same on many.
#include "TrimGestureRun.h"
#include "TimelineUiTestSupport.h"

#include <QApplication>

namespace {

using pellix::test::TrimGestureRun;

class TrimGestureRunTest : public TimelineEditTest
{
};

TEST_F(TrimGestureRunTest, NoGestureOnTheHandlesMakesSlugsOverlapAndUndoRedoIsExact)
{
    for (unsigned const seed : {1u, 2u, 3u, 137u, 2026u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        timeline = TrimGestureRun::makeSequence(seed);
        tracks = timeline->getTracks();
        show(900, 300);
        v->scaleTrackWidth(1.0);
        v->doZoomX();
        QApplication::setActiveWindow(v.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
        TrimGestureRun run(*v, stack, *settings, seed);
        run.linkTracks();
        EXPECT_EQ(run.run(300), std::string());
        v.reset();
        stack.clear();
    }
}

} // namespace
