// Clips of another rate copied from the bin onto a 24 fps sequence in the assembled window: their pictures
// play at the sequence's rate, each clip keeping its own, and a box over the window names each clip whose
// sound is left out.
#include "MainWindowBinCopy.h"
#include "MainWindowFixture.h"

#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mainwindowtest;

class MainWindowOtherRateClipTest : public MainWindowTest
{
};

// A 24 fps clip copied to a new sequence, then a 25 fps and a 23.976 fps clip with sound: both come in as
// pictures played at 24 fps, at their own rates, no sound slug is made of them, and one box names both
// clips and their rates.
TEST_F(MainWindowOtherRateClipTest, ASoundLeftOutIsNamedOverTheWindow)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    window.toggleAllPanels();
    window.toggleAllPanels();
    QCoreApplication::processEvents();
    struct Rate
    {
        unsigned numerator, denominator;
    };
    Rate const rates[] = {{24, 1}, {25, 1}, {24000, 1001}};
    QList<boost::shared_ptr<TOVA::Clip>> const clips =
        soundClips(dir.path() + "/card", 3, 12, [&](k7q::ClipSpec& spec, unsigned number) {
            spec.fpsNumerator = rates[number - 1].numerator;
            spec.fpsDenominator = rates[number - 1].denominator;
        });
    ASSERT_EQ(clips.size(), 3);
    BinBrowserWidget* const bins = window.getBrowserView()->getBinBrowserWidget();
    bins->addClipsToActiveBin(clips);
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QCoreApplication::processEvents();
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    auto const copy = [&](QList<boost::shared_ptr<TOVA::Clip>> const& chosen) {
        copyToTimeline(*bins, [&](TOVA::Clip const& clip) {
            return std::any_of(chosen.begin(), chosen.end(),
                               [&](auto const& c) { return c->path() == clip.path(); });
        });
    };
    copy({clips.at(0)});
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = timeline->getTimeLine();
    ASSERT_TRUE(sequence);
    ASSERT_EQ(sequence->getFrameRateEx().numerator, 24u);
    ASSERT_TRUE(window.findChildren<TovaMessageBox*>().isEmpty()) << "a clip of the sequence's rate is said";

    copy({clips.at(1), clips.at(2)});
    QList<TovaMessageBox*> boxes;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            boxes = window.findChildren<TovaMessageBox*>();
            return !boxes.isEmpty();
        },
        60000))
        << "nothing in the window says that the sound is left out";
    ASSERT_EQ(boxes.size(), 1);
    TovaMessageBox* const box = boxes.front();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Sound Left Out"));
    QString const name25 = QFileInfo(clips.at(1)->path()).fileName();
    QString const name23 = QFileInfo(clips.at(2)->path()).fileName();
    EXPECT_EQ(box->text(),
              QStringLiteral("The sound of %1 is left out: the clip runs at 25.00 fps and is conformed "
                             "to the sequence's 24.00 fps.\n"
                             "The sound of %2 is left out: the clip runs at 23.98 fps and is conformed "
                             "to the sequence's 24.00 fps.")
                  .arg(name25, name23));

    // Their pictures follow the first clip a frame a sequence frame, each at its own rate, at which its
    // source counts; the sequence keeps its 24; the sound tracks hold only the first clip's sound.
    QList<TIMELINE::TrackPtr> const tracks = sequence->getTracks();
    TIMELINE::SlugList const pictures = tracks.front()->getSortedSlugs();
    ASSERT_EQ(pictures.size(), 3);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(pictures.at(i)->Start(), 12u * unsigned(i));
        EXPECT_EQ(pictures.at(i)->getClip()->frame_rate_ex().numerator, rates[i].numerator);
        EXPECT_EQ(pictures.at(i)->getClip()->frame_rate_ex().denominator, rates[i].denominator);
    }
    EXPECT_EQ(sequence->getFrameRateEx().numerator, 24u);
    EXPECT_EQ(sequence->getFrameRateEx().denominator, 1u);
    for (TIMELINE::TrackPtr const& track : tracks) {
        if (track->trackType() != TIMELINE::TrackAudio)
            continue;
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            EXPECT_LT(slug->Start(), 12u) << "a sound slug of a conformed clip";
    }
    box->close();
}

} // namespace
