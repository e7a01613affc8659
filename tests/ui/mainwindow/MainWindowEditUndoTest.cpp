// Delete of a slug and its undo in the assembled window, as a user makes them: a click on the slug (the
// viewer takes the sequence), Delete in the timeline, then Edit > Undo. The sequence, the viewer's frame, its
// slider's markers and the marker list come back exactly as they were.
#include "MainWindowFixture.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClip.h"
#include "support/K7QFixture.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/markers/MarkerListModel.h"

#include <QApplication>
#include <QTest>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using namespace mainwindowtest;

class MainWindowEditUndoTest : public MainWindowTest
{
protected:
    void deleteUndoRedo(Qt::KeyboardModifiers modifiers, std::vector<long> const& afterDelete);
};

using SlugPlace = std::tuple<TOVA::Clip const*, unsigned long, unsigned long, unsigned long>;

std::vector<SlugPlace> places(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
{
    std::vector<SlugPlace> all;
    for (TIMELINE::TrackPtr const& track : sequence->getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            all.emplace_back(slug->getClip().get(), slug->Start(), slug->ClipStart(), slug->Duration());
    std::sort(all.begin(), all.end(),
              [](SlugPlace const& a, SlugPlace const& b) { return std::get<1>(a) < std::get<1>(b); });
    return all;
}

// Deletes the fourth of eight slugs with Delete and `modifiers`, undoes, redoes and undoes again; then a
// marker added to a slug that stayed and one to the slug that came back each reach the slider.
void MainWindowEditUndoTest::deleteUndoRedo(Qt::KeyboardModifiers modifiers,
                                            std::vector<long> const& afterDelete)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.toggleAllPanels();
    window.toggleAllPanels();
    QCoreApplication::processEvents();
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = timeline->getTimeLine();
    ASSERT_TRUE(sequence);

    // What the viewer's slider is handed: the timeline frame of each marker (clip frame 3 of each slug).
    std::vector<long> sliderMarkers;
    QObject::connect(w.viewer, &VideoWindow::setTimeMarkers, &window, [&sliderMarkers](void* markers) {
        sliderMarkers.clear();
        if (auto const* list = static_cast<QList<boost::shared_ptr<K7QMarker>>*>(markers))
            for (boost::shared_ptr<K7QMarker> const& marker : *list)
                sliderMarkers.push_back(marker->getFrameNumber());
    });
    // Eight events over two camera clips, each event a clip object of its own with the file's marker.
    std::vector<std::string> files;
    for (unsigned i = 1; i <= 2; ++i) {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = i;
        pellix::test::K7QFixtureOptions options;
        options.frames = 12;
        options.markers = {3};
        files.push_back(pellix::test::makeK7QClip(dir.path() + "/c" + std::to_string(i), format, options));
    }
    TIMELINE::SlugList slugs;
    for (unsigned long i = 0; i < 8; ++i) {
        auto const clip = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(files[i % 2]));
        ASSERT_TRUE(clip->is_loaded());
        if (clip->getMarkers().isEmpty())
            clip->addK7qMarkersToMarkerList();
        ASSERT_EQ(clip->getMarkers().size(), 1);
        slugs << TIMELINE::SlugPtr(new TIMELINE::Slug(clip, i * 12, 0, 11));
    }
    sequence->getTracks().front()->Add(slugs, nullptr);

    TimelineView* view = nullptr;
    for (TimelineView* candidate : timeline->findChildren<TimelineView*>())
        if (candidate->getTimeLine() == sequence)
            view = candidate;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [view] {
            return view->getTrackItems().front()->slugItemsMade() &&
                   view->getTrackItems().front()->slugItems().size() == 8;
        },
        60000));

    MarkerListModel* const markerList = window.findChild<MarkerListModel*>();
    ASSERT_NE(markerList, nullptr);

    // The user's click on the fourth slug selects it and puts the sequence in the viewer.
    SlugItem* const clicked = view->getTrackItems().front()->slugItems().at(3);
    view->ensureVisible(clicked);
    QCoreApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->mapFromScene(clicked->sceneBoundingRect().center()));
    ASSERT_TRUE(clicked->isSelected());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.viewer->getFrame().source == sequence && sliderMarkers.size() == 8; }, 60000))
        << "the viewer shows the sequence: " << (w.viewer->getFrame().source == sequence)
        << ", markers on its slider: " << sliderMarkers.size();
    std::vector<long> const expectedMarkers{3, 15, 27, 39, 51, 63, 75, 87};
    EXPECT_EQ(sliderMarkers, expectedMarkers);
    ASSERT_TRUE(QTest::qWaitFor([markerList] { return markerList->rowCount() == 8; }, 60000));
    std::vector<SlugPlace> const before = places(sequence);
    unsigned long const frameBefore = w.viewer->getFrame().frame;

    TIMELINE::SlugList const order = sequence->getTracks().front()->getSlugs();
    QTest::keyClick(view, Qt::Key_Delete, modifiers);
    ASSERT_EQ(sequence->totalSlugCount(), 7);
    std::vector<long> const withoutFourth = afterDelete;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sliderMarkers == withoutFourth && markerList->rowCount() == 7; }, 60000))
        << "markers on the viewer's slider: " << sliderMarkers.size();

    QAction* undo = nullptr;
    for (QAction* action : window.findChildren<QAction*>())
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Undo)))
            undo = action;
    ASSERT_NE(undo, nullptr);
    QAction* redo = nullptr;
    for (QAction* action : window.findChildren<QAction*>())
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Redo)))
            redo = action;
    ASSERT_NE(redo, nullptr);
    auto listed = [markerList] {
        std::vector<long> frames;
        for (int row = 0; row < markerList->rowCount(); ++row)
            frames.push_back(
                markerList->data(markerList->index(row, MarkerListModel::getTimelineFrameNumberColumn()))
                    .toLongLong());
        return frames;
    };
    undo->trigger();
    EXPECT_EQ(places(sequence), before);
    // The slug is back at its index in its track's list, so the slider and the list keep their order.
    EXPECT_EQ(sequence->getTracks().front()->getSlugs(), order);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sliderMarkers.size() == 8 && markerList->rowCount() == 8; }, 60000))
        << "markers on the viewer's slider: " << sliderMarkers.size()
        << ", in the list: " << markerList->rowCount();
    EXPECT_EQ(sliderMarkers, expectedMarkers);
    EXPECT_EQ(listed(), expectedMarkers);

    redo->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sliderMarkers.size() == 7 && markerList->rowCount() == 7; }, 60000));
    EXPECT_EQ(sliderMarkers, withoutFourth);
    EXPECT_EQ(listed(), withoutFourth);
    undo->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sliderMarkers.size() == 8 && markerList->rowCount() == 8; }, 60000));
    EXPECT_EQ(sequence->getTracks().front()->getSlugs(), order);
    EXPECT_EQ(sliderMarkers, expectedMarkers);
    EXPECT_EQ(listed(), expectedMarkers);
    EXPECT_EQ(w.viewer->getFrame().source, sequence);
    EXPECT_EQ(w.viewer->getFrame().frame, frameBefore);

    // Clip frame 5 of the fifth slug, which stayed through every step, then of the fourth, which came back.
    struct Added
    {
        int slug;
        long frame;
    };
    for (Added const added : {Added{4, 53}, Added{3, 41}}) {
        SCOPED_TRACE(added.slug);
        auto const clip = order.at(added.slug)->getClip();
        clip->addMarker(MarkerFactory::makeMarker(5, 0, QStringLiteral("added"), QString(), QString()));
        clip->markersChanged();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return std::find(sliderMarkers.begin(), sliderMarkers.end(), added.frame) !=
                       sliderMarkers.end();
            },
            60000))
            << "markers on the viewer's slider: " << sliderMarkers.size();
    }
    EXPECT_EQ(sliderMarkers.size(), 10u);
}

TEST_F(MainWindowEditUndoTest, DeleteAndRippleDeleteThenUndoRestoreTheSequenceTheViewersFrameAndItsMarkers)
{
    struct Case
    {
        char const* name;
        Qt::KeyboardModifiers modifiers;
        std::vector<long> afterDelete;
    };
    Case const cases[] = {
        {"Delete leaves a gap", Qt::NoModifier, {3, 15, 27, 51, 63, 75, 87}},
        {"Shift+Delete closes it", Qt::ShiftModifier, {3, 15, 27, 39, 51, 63, 75}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        deleteUndoRedo(c.modifiers, c.afterDelete);
    }
}

} // namespace
