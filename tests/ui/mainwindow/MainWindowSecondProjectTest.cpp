// A second project opened in the same window with File > Open Project, then a click on its timeline's
// ruler over a slug, a key or play, as an editor moves between two cuts: the viewer shows the sequence's
// picture there, with its source and its time code.
#include "MainWindowBinCopy.h"
#include "MainWindowClips.h"

#include "support/ModalScript.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/TovaElidedLabel.h"

#include <QLineEdit>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

class MainWindowSecondProjectTest : public MainWindowClipsTest
{
};

TEST_F(MainWindowSecondProjectTest, ARulerClickAfterAnotherProjectOpensShowsTheSequencesPicture)
{
    QString const first = QString::fromStdString(dir.file("first.plx"));
    QString const second = QString::fromStdString(dir.file("second.plx"));
    // Each project made in a window of its own: its clip copied from its bin to its sequence, saved.
    for (auto const& [file, number] : {std::pair<QString, unsigned>{first, 1}, {second, 2}}) {
        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        TovaMainWindow& main = *w.window;
        main.toggleAllPanels();
        main.toggleAllPanels();
        BinBrowserWidget* const bins = main.getBrowserView()->getBinBrowserWidget();
        QList<boost::shared_ptr<TOVA::Clip>> const clips =
            soundClips(dir.path() + "/card" + std::to_string(number), 1, 48,
                       [number = number](k7q::ClipSpec& spec, unsigned) { spec.clip = number; });
        ASSERT_EQ(clips.size(), 1);
        bins->addClipsToActiveBin(clips);
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(copyToTimeline(*bins, [](TOVA::Clip const&) { return true; }));
        ModalScript script;
        script.chooseFile(file);
        w.menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
    }
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& main = *w.window;
    main.toggleAllPanels();
    main.toggleAllPanels();
    auto* const label = w.viewer->findChild<TovaElidedLabel*>(QStringLiteral("label_source"));
    ASSERT_NE(label, nullptr);
    auto* const left = w.viewer->findChild<QLineEdit*>(QStringLiteral("meta_edit_left"));
    ASSERT_NE(left, nullptr);
    timeline_win* const timeline = Access::timelineWindow(main);
    ASSERT_NE(timeline, nullptr);
    ShownPictures pictures(*w.viewer);
    auto const notBlack = [](QImage const& shown) {
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (qGray(shown.pixel(x, y)) > 16)
                    return true;
        return false;
    };
    // Every road that asks the viewer for a frame of the sequence just opened. A key goes to the timeline
    // as a user's does after a click into it; `before`, when set, is a step whose picture comes first.
    struct Road
    {
        char const* name;
        std::function<void(TimelineView&)> before;
        std::function<void(TimelineView&)> ask;
        char const* timecode; // none while playing
    };
    auto const key = [](Qt::Key k) {
        return [k](TimelineView& view) {
            view.setFocus(Qt::MouseFocusReason);
            QTest::keyClick(&view, k);
        };
    };
    Road const roads[] = {
        {"a click on the ruler over the slug", {},
         [](TimelineView& view) {
             RulerItem* const ruler = view.ruler();
             TrackItem* const band = view.getTrackItems().front();
             QPointF const scene = ruler->mapToScene(QPointF(band->mapToView(10L), 9));
             view.ensureVisible(QRectF(scene, QSizeF(1, 1)), 0, 0);
             QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(scene));
         },
         "10:00:00:10"},
        {"End", {}, key(Qt::Key_End), "10:00:01:23"},
        {"Home after End", key(Qt::Key_End), key(Qt::Key_Home), "10:00:00:00"},
        {"play", {}, key(Qt::Key_Space), nullptr},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        for (auto const& [file, clip] : {std::pair<QString, char const*>{first, "A001_C001_0101AB"},
                                         {second, "A001_C002_0101AB"},
                                         {first, "A001_C001_0101AB"}}) {
            SCOPED_TRACE(file.toStdString());
            {
                ModalScript script;
                script.chooseFile(file);
                w.menu()->openProjectAction->trigger();
                ASSERT_TRUE(script.done());
            }
            TimelineView* const view = timeline->currentView()->getView();
            boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = view->getTimeLine();
            ASSERT_TRUE(sequence && sequence->Total() > 0);
            if (road.before)
                pictures.after([&] { road.before(*view); }, notBlack, "the picture of the step before");
            // The picture the road brings: the clip's frame, not black.
            pictures.after([&] { road.ask(*view); }, notBlack, "a picture of the sequence");
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.viewer->getCurrentClip() != nullptr; }, 60000));
            EXPECT_EQ(w.viewer->getCurrentClip()->name(), QLatin1String(clip));
            EXPECT_TRUE(label->fullText().startsWith(QStringLiteral("Source: ")))
                << label->fullText().toStdString();
            EXPECT_TRUE(label->fullText().endsWith(QLatin1String(clip))) << label->fullText().toStdString();
            if (road.timecode)
                EXPECT_TRUE(QTest::qWaitFor([&] { return left->text() == QLatin1String(road.timecode); }, 20000))
                    << left->text().toStdString();
            else
                w.viewer->pause();
        }
    }
}

} // namespace
