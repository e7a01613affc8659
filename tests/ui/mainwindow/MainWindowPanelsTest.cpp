// The main window's clip source and its panels around real neighbours: the bin panel and browser of a
// real project, the timeline window, the stills strip, the viewer panel, the scopes and an idle camera
// controller, offscreen. Any connection Qt cannot make fails the case that made it.
#include "ui/app/PlxTestApplication.h"
#include "support/ConnectWarningGuard.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "camera/stream/StreamServer.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/PreviewWidget.h"
#include "clip/ClipStillStore.h"
#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "export/jobs/BatchJob.h"
#include "imaging/core/CpuMemoryPool.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowserToolBar.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/mainwindow/AppClipSource.h"
#include "ui/mainwindow/BottomPanel.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/LeftPanel.h"
#include "ui/mainwindow/SecondMonitorEventFilter.h"
#include "ui/mainwindow/TopPanel.h"
#include "ui/stills/StillFilmstripView.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/scopes/HistogramWidget.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/FixedSizeSplitter.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

// Ends the shared timeline context once, after the last suite of the program. Each fixture below
// is its own suite and starts the context again through the inherited suite setup, so shutting it
// down at the end of one suite would take it from the next.
class SharedContextShutdown : public ::testing::Environment
{
public:
    void TearDown() override { TimelineContext::shared()->shutdown(); }
};

::testing::Environment* const shutdown = ::testing::AddGlobalTestEnvironment(new SharedContextShutdown);

using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;

// Common fixture: a viewer, an undo stack, a temporary preferences file and, on demand, a project
// with its browser. Most objects are passed around as raw pointers, so the member order and the
// order in TearDown decide what outlives what.
class MainWindowPanelsTest : public ::testing::Test
{
protected:
    // GoogleTest runs this before it constructs the first fixture object. That matters because the
    // file browser widget is built in a member initializer, and Qt needs an application object
    // before any widget exists.
    static void SetUpTestSuite()
    {
        plxApplication();
        pellix::test::startSharedTimelineContext();
    }

    void SetUp() override
    {
        // Points the preferences at this test's own folder before the viewer is built, so cases do
        // not see each other's settings.
        TovaSettings::App_Preferences_Path = QString::fromStdString(dir.file("prefs.ini"));
        // A stack created with an undo group as its parent joins that group, which is what allows
        // it to be made the active stack on the next line.
        stack = new QUndoStack(plxApplication()->getUndoGroup());
        plxApplication()->getUndoGroup()->setActiveStack(stack);
        // The viewer has no parent, so TearDown deletes it. A derived fixture that gives it away
        // must set the pointer to null.
        viewer = new VideoWindow(nullptr, nullptr, nullptr, nullptr, QMap<ModeSettings, AppWorkspaces>(), nullptr,
                                 PlayerTypeMain, false);
    }

    // Takes things down from user to used: the viewer, then the aggregate that was given the file
    // browser, then the file browser, and the undo stack last.
    void TearDown() override
    {
        delete viewer;
        aggregate.reset();
        delete files.data();
        // No event loop runs between tests, so objects passed to deleteLater would linger into the
        // next case. This delivers their deletion now, while the undo stack still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete stack;
    }

    // Builds the project and its browser view on the first call and returns the same aggregate
    // afterwards, so cases that need no project do not pay for one. The aggregate receives plain
    // pointers to the factory, the names and the file browser, which must all outlive it.
    BrowserViewAggregate& browser()
    {
        if (!aggregate) {
            factory = std::make_unique<ZarnTovaProjectFactory>(
                ZarnTovaProjectSettingsPtr(new ZarnTovaProjectSettings),
                boost::shared_ptr<ZarnTovaGeneralSettings>(new ZarnTovaGeneralSettings),
                ProjectAutoSaveSettingsPtr(new ProjectAutoSaveSettings));
            project = factory->createProject();
            aggregate = std::make_unique<BrowserViewAggregate>(project, factory.get(), nullptr, &names, nullptr,
                                                               files.data(), nullptr, nullptr, nullptr,
                                                               [](auto&) { return true; });
        }
        return *aggregate;
    }

    // Writes a small K7Q clip into a folder of its own and loads it. The folder is the name under
    // the test's directory, so each clip in a case needs a different name.
    boost::shared_ptr<TOVA::Clip> makeClip(std::string const& name, uint64_t frames = 6)
    {
        std::string const folder = dir.path() + "/" + name;
        QDir().mkpath(QString::fromStdString(folder));
        auto clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), frames)));
        // An EXPECT, because a fatal assertion returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(clip->is_loaded());
        return clip;
    }

    // The timeline the viewer last asked its scene to show.
    static VideoWindow::TimelinePtr requested(VideoWindow* video)
    {
        // This is the request, not the picture on screen, so a case can check it right after a
        // call without waiting for a frame to be drawn.
        return video->view()->videoQuad()->requestedParams().timeline;
    }

    // Focus inside a shown top-level window, as a click would give it.
    static void focus(QWidget* widget)
    {
        // For a widget without a parent this is the widget itself; for one nested in other
        // widgets, such as the bin browser may be, it is the outermost window.
        QWidget* const top = widget->window();
        top->show();
        // Qt reports a focus widget only within the active window, so the window is shown and
        // activated before the focus is set.
        QApplication::setActiveWindow(top);
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // Without this check a focus that was not granted would look like the fallback to the
        // viewer, and the case would blame the clip source.
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    // Declared first, so it is built before the other members and destroyed after them, and also
    // covers connections made while the file browser widget is constructed.
    ConnectWarningGuard connectWarnings;
    pellix::test::TempDir dir;
    QUndoStack* stack = nullptr;
    VideoWindow* viewer = nullptr;
    // Its address goes to the file browser and to the aggregate, so it has to be declared before
    // both.
    QList<QString> names{QStringLiteral("motion_workspace")};
    // A QPointer turns null when its widget is destroyed by someone else, so the delete in
    // TearDown does nothing if the widget is already gone.
    QPointer<FileBrowserWidget> files = new FileBrowserWidget(nullptr, nullptr, &names, nullptr);
    // Declared before the project and the aggregate made from it, so that it is also destroyed
    // after them.
    std::unique_ptr<ZarnTovaProjectFactory> factory;
    ZarnTovaProjectPtr project;
    std::unique_ptr<BrowserViewAggregate> aggregate;
};

// --- Clip source -------------------------------------------------------------------------------------

TEST_F(MainWindowPanelsTest, TheClipSourceTakesTheFocusedViewsSelectionElseTheViewersClip)
{
    timeline_win timeline(boost::make_shared<TimelineGuiSettings>(), nullptr);
    StillFilmstripView stills(nullptr, nullptr);
    BinBrowserWidget* const bins = browser().getBinBrowserWidget();
    // The source is built once and asked again for each row below; what changes between the calls
    // is the focus and the slug selection.
    AppClipSource source(bins, browser().getBinFilmstripView(), &timeline, &stills, viewer);
    auto const shown = makeClip("shown");
    ASSERT_TRUE(viewer->setTimelineFromClip(shown));
    // The viewer holds its clip once its scene has taken the timeline, which a busy machine delays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->getCurrentClip() == shown; }, 60000));
    QWidget unrelated;

    // A sequence with one selected slug holding a clip and one selected slug holding none.
    auto const edited = makeClip("edited");
    auto const sequence = boost::make_shared<TIMELINE::TimeLine_Core>(ClipList{edited}, false);
    timeline.openSequence(QModelIndex(), sequence);
    ASSERT_EQ(timeline.getTimeLine(), sequence);

    // The stills strip shows two stills of one clip, none selected.
    auto const still = makeClip("still");
    still->getStillStore()->addStill(still, 1);
    still->getStillStore()->addStill(still, 2);
    stills.onClipListChanged(boost::make_shared<TIMELINE::TimeLine_Core>(true), still, {still}, 0, 0);
    // With no still selected, the strip reports all of its stills as the selection. That is why
    // the stills row below expects 2 clips.
    ASSERT_EQ(stills.getSelectedStills().size(), 2);

    // One row: the widget to focus (null for none), whether the slugs are selected, and the source
    // and number of clips expected.
    struct Case
    {
        char const* name;
        QWidget* focused;
        bool selectSlug;
        AppClipSource::Source source;
        int count;
    };
    // The first four rows fall back to the viewer's single clip. In the selected slug row both
    // slugs are selected but one holds no clip, so the count is 1 and not 2. The stills row stays
    // last because the check after the loop relies on its focus.
    Case const cases[] = {
        {"no focus", nullptr, false, AppClipSource::Viewer, 1},
        {"focus outside the views", &unrelated, false, AppClipSource::Viewer, 1},
        {"bin with nothing selected", bins, false, AppClipSource::Viewer, 1},
        {"timeline with nothing selected", &timeline, false, AppClipSource::Viewer, 1},
        {"timeline with a selected slug", &timeline, true, AppClipSource::Timeline, 1},
        {"stills strip", &stills, false, AppClipSource::Stills, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row sets every slug, so the selection made for the timeline row does not carry
        // over into the stills row.
        for (auto const& track : sequence->getTracks())
            for (auto const& slug : track->getSlugs())
                slug->selectSlugItem(c.selectSlug);
        if (c.focused) {
            focus(c.focused);
        } else if (QWidget* const current = QApplication::focusWidget()) {
            current->clearFocus();
            ASSERT_EQ(QApplication::focusWidget(), nullptr);
        }
        // Starts from a value no row expects, so a call that leaves the source unwritten fails.
        AppClipSource::Source found = AppClipSource::NoSource;
        ClipList const clips = source.getClipsFromFocusedView(&found);
        EXPECT_EQ(found, c.source);
        ASSERT_EQ(clips.size(), c.count);
        if (c.source == AppClipSource::Viewer) {
            EXPECT_EQ(clips.front(), shown);
        } else if (c.source == AppClipSource::Timeline) {
            EXPECT_EQ(clips.front(), edited);
        } else {
            // Both stills must come with a clip; which clip object each entry is does not matter
            // here.
            EXPECT_TRUE(clips.front() && clips.back());
        }
    }

    // A null source pointer is accepted.
    EXPECT_EQ(source.getClipsFromFocusedView(nullptr).size(), 2);
    // The focus helper showed these as top-level windows, so they are hidden again before they are
    // destroyed at the end of the scope.
    stills.hide();
    timeline.hide();
    unrelated.hide();
}

TEST_F(MainWindowPanelsTest, AViewerWithoutAClipGivesOneEmptyEntry)
{
    // With no views to ask, the viewer is the one source left, and it has been given no clip.
    AppClipSource source(nullptr, nullptr, nullptr, nullptr, viewer);
    AppClipSource::Source found = AppClipSource::NoSource;
    ClipList const clips = source.getClipsFromFocusedView(&found);
    EXPECT_EQ(found, AppClipSource::Viewer);
    // The list has one entry and that entry is null, so a caller cannot rely on the list being
    // empty to learn that there is no clip; it has to test the entry.
    ASSERT_EQ(clips.size(), 1);
    EXPECT_FALSE(clips.front());
}

// --- Bottom panel ------------------------------------------------------------------------------------

class BottomPanelTest : public MainWindowPanelsTest
{
protected:
    // The base setup comes first because the panel is given the viewer, and the browser is built
    // with it in place.
    void SetUp() override
    {
        MainWindowPanelsTest::SetUp();
        timeline = new timeline_win(boost::make_shared<TimelineGuiSettings>(), nullptr);
        // Without the grading panel, whose own suite drives it: the routing is what is tested here.
        panel = std::make_unique<BottomPanel>(nullptr, &browser(), timeline, viewer, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, false);
    }
    // The panel goes first, since it was given the timeline window, the viewer and the browser.
    // The base teardown then removes the last two.
    void TearDown() override
    {
        panel.reset();
        delete timeline.data();
        MainWindowPanelsTest::TearDown();
    }

    // The clips of the timeline the viewer shows.
    ClipList shownClips() const
    {
        auto const shown = requested(viewer);
        return shown ? shown->getAllClips() : ClipList{};
    }

    QPointer<timeline_win> timeline;
    std::unique_ptr<BottomPanel> panel;
};

TEST_F(BottomPanelTest, StartsOnThePlaceholder)
{
    // No kind of clip source is set yet, but the saved timeline is not null: the viewer already
    // shows it, so later code can use it without a null check.
    EXPECT_EQ(panel->clipSourceKind(), BottomPanel::NoClipSource);
    auto const start = panel->savedClipFrame();
    ASSERT_TRUE(start.source);
    EXPECT_EQ(requested(viewer), start.source);
}

TEST_F(BottomPanelTest, PushedAndDroppedClipsBecomeTheViewersSource)
{
    auto const clip = makeClip("pushed");
    // One row: a way to hand clips to the viewer, the panel's clip source kind expected
    // afterwards, and the timeline source the viewer must report.
    struct Case
    {
        char const* name;
        std::function<void(ClipList const&)> push;
        int kind;
        int source;
    };
    // Makes a push that emits the viewer's drop signal. The payload is the same single byte for
    // the bin and browser rows, so it is the name of the format that tells them apart. The mime
    // data is a local, so it must be read while the signal is being emitted.
    auto drop = [this](char const* format) {
        return [this, format](ClipList const& clips) {
            QMimeData data;
            if (*format)
                data.setData(QString::fromLatin1(format), QByteArray("x"));
            emit viewer->clipsDropped(clips, &data);
        };
    };
    // Requests and drops of the same origin must agree: kind 1 goes with the bin source and kind 2
    // with the browser source. A refresh counts as bin, and a drop of neither format gives kind 3
    // with the sequence source.
    Case const cases[] = {
        {"the browser view's bin request",
         [this](ClipList const& c) { emit browser().openBinClipsInViewerRequested(c); }, 1, TimelineSourceBin},
        {"the browser view's browser request",
         [this](ClipList const& c) { emit browser().openBrowserClipsInViewerRequested(c); }, 2,
         TimelineSourceBrowser},
        {"a refresh of the viewer", [this](ClipList const& c) { emit viewer->clipRefreshed(c); }, 1,
         TimelineSourceBin},
        {"a drop from the bin", drop("application/tova/bin/cliplist"), 1, TimelineSourceBin},
        {"a drop from the browser", drop("application/tova/browser/cliplist"), 2, TimelineSourceBrowser},
        {"a drop of anything else", drop(""), 3, TimelineSourceSequence},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each way of pushing is tried with a clip and then with an empty list. The empty push is
        // not ignored: it has to replace the saved timeline as well.
        for (ClipList const& clips : {ClipList{clip}, ClipList{}}) {
            // Kept for comparison, because a push must put a new timeline in place and not refill
            // the old one.
            auto const before = panel->savedClipFrame().source;
            c.push(clips);
            EXPECT_EQ(panel->clipSourceKind(), c.kind);
            EXPECT_EQ(viewer->getTimelineSource(), c.source);
            auto const saved = panel->savedClipFrame();
            ASSERT_TRUE(saved.source);
            EXPECT_NE(saved.source, before);
            EXPECT_EQ(saved.frame, 0u);
            // True for the push with the clip, false for the empty one, which shows that the clip
            // of the first push does not survive into the second.
            EXPECT_EQ(saved.source->getAllClips().contains(clip), !clips.isEmpty());
            // Not checked for the sequence source, where the saved clip timeline and the timeline
            // the viewer shows are separate things.
            if (c.source != TimelineSourceSequence) {
                EXPECT_EQ(requested(viewer), saved.source);
            }
        }
    }
}

TEST_F(BottomPanelTest, TheSequenceSourceFollowsTheTimelineWindowAndScrubbingOnlyActsOnIt)
{
    auto const clip = makeClip("sequence", 12);
    auto const sequence = boost::make_shared<TIMELINE::TimeLine_Core>(ClipList{clip}, false);
    timeline->openSequence(QModelIndex(), sequence);
    // The active sequence became the viewer's picture and its source, as a project's open leaves them.
    EXPECT_EQ(requested(viewer), sequence);
    EXPECT_EQ(viewer->getTimelineSource(), TimelineSourceSequence);

    // Moves the viewer from the sequence to a clip timeline while the sequence stays open in the
    // timeline window.
    panel->pushBinClipsToViewer({makeClip("bin")});
    auto const binTimeline = requested(viewer);
    // Fatal, because every later comparison depends on the two timelines being different objects.
    ASSERT_NE(binTimeline, sequence);
    // The timeline window still holds the sequence, but the viewer's source is the bin. Scrubbing
    // to frame 5 must therefore leave both the requested timeline and its frame 0 as they were.
    timeline->timelineScrubbingStarted();
    timeline->timelineScrubbedToFrame(5);
    timeline->timelineScrubbingFinished();
    EXPECT_EQ(requested(viewer), binTimeline);
    EXPECT_EQ(viewer->view()->videoQuad()->requestedParams().frame, 0u);

    // Brings back the open sequence without opening it again.
    panel->setFocusOnTimeline();
    EXPECT_EQ(viewer->getTimelineSource(), TimelineSourceSequence);
    EXPECT_EQ(requested(viewer), sequence);

    // Back to the bin source: the saved clip timeline, not the sequence.
    panel->setFocusOnBin();
    EXPECT_EQ(requested(viewer), binTimeline);
    // Bin and browser share one saved clip timeline. Switching between them changes the source the
    // viewer reports, not the timeline it is asked to show.
    panel->setFocusOnBrowser();
    EXPECT_EQ(viewer->getTimelineSource(), TimelineSourceBrowser);
    EXPECT_EQ(requested(viewer), binTimeline);

    // Another sequence opened meanwhile is shown as the sequence source, and scrubbing then acts on it.
    auto const other = boost::make_shared<TIMELINE::TimeLine_Core>(ClipList{makeClip("other", 12)}, false);
    // The source is the browser at this point, so opening a sequence has to switch the viewer by
    // itself.
    timeline->openSequence(QModelIndex(), other);
    EXPECT_EQ(requested(viewer), other);
    EXPECT_EQ(viewer->getTimelineSource(), TimelineSourceSequence);
    // The same three calls as before, now with the sequence as the source: this time the requested
    // frame becomes 5.
    timeline->timelineScrubbingStarted();
    timeline->timelineScrubbedToFrame(5);
    timeline->timelineScrubbingFinished();
    EXPECT_EQ(viewer->view()->videoQuad()->requestedParams().frame, 5u);
}

TEST_F(BottomPanelTest, ANewProjectResetsTheSavedClipTimeline)
{
    panel->pushBinClipsToViewer({makeClip("before")});
    // Clearing leaves an empty timeline in place, not a null one, so the saved source can still be
    // used directly.
    panel->clearSavedTimelines();
    auto const saved = panel->savedClipFrame();
    ASSERT_TRUE(saved.source);
    EXPECT_TRUE(saved.source->getAllClips().isEmpty());
    // Going to the sequence and back makes the viewer take the saved timeline again, which shows
    // that the clip pushed earlier does not return.
    panel->setFocusOnTimeline();
    panel->setFocusOnBin();
    EXPECT_EQ(requested(viewer), saved.source);
    EXPECT_TRUE(shownClips().isEmpty());
    // Nothing fills the clip timeline slot: loading it keeps the saved frame.
    panel->loadClipTimeline();
    EXPECT_EQ(panel->savedClipFrame().source, saved.source);
}

TEST_F(BottomPanelTest, CaptionsCountModesAndTheLastBatchJob)
{
    struct Case
    {
        int count;
        char const* markers;
        char const* status;
    };
    // A number is shown for a positive count: 3 gives "Markers (3)", while 0 and -2 both leave the
    // plain caption.
    for (Case const& c : {Case{0, "Markers", "Status"}, Case{-2, "Markers", "Status"},
                          Case{3, "Markers (3)", "Status (3)"}}) {
        // Both counts are set in each round, so neither caption keeps a number from an earlier
        // round.
        panel->onMarkerCountChanged(c.count);
        panel->onErrorCountChanged(c.count);
        EXPECT_EQ(panel->captions(), (QStringList{"Stills", c.markers, "Export", c.status})) << c.count;
    }

    panel->setModeBottomPanel(ModeStillsColor);
    EXPECT_EQ(panel->workspaceMode(), 3);

    // The weak pointer shows who keeps the job alive. After the local reference is dropped the
    // panel's is the one left; setting a second job releases the first, so one job is held at a
    // time.
    auto first = boost::make_shared<BatchJob>();
    boost::weak_ptr<BatchJob> const watch = first;
    panel->setBatchJobPtr(first);
    first.reset();
    EXPECT_FALSE(watch.expired());
    panel->setBatchJobPtr(boost::make_shared<BatchJob>());
    EXPECT_TRUE(watch.expired());
    // The second job was passed as a temporary, so it still exists because the panel holds it.
    EXPECT_TRUE(panel->lastBatchJob());
}

// --- Central panel -----------------------------------------------------------------------------------

class CentralPanelTest : public MainWindowPanelsTest
{
protected:
    void SetUp() override
    {
        MainWindowPanelsTest::SetUp();
        // An action that is not checkable does not report itself as checked, and the second
        // monitor cases read that state.
        action.setCheckable(true);
        // Made without a parent and handed to the panel, which puts it on its second page and so
        // becomes its owner.
        preview = new PreviewWidget(server.get(), nullptr);
        panel = std::make_unique<CentralPanel>(viewer, viewer->displayWidget(), &action, controller.get(),
                                               server.get(), preview, nullptr);
        // The viewer is the panel's now.
        viewer = nullptr;
    }
    // The panel goes before the controller and the server it points to. The base teardown then
    // deletes a null viewer, which does nothing.
    void TearDown() override
    {
        panel.reset();
        MainWindowPanelsTest::TearDown();
    }
    // The fixture's own viewer pointer is null by now, so the viewer is looked up as the first
    // widget of the panel's video area. It cannot be used once the panel has been reset.
    VideoWindow* video() const { return qobject_cast<VideoWindow*>(panel->videoPanel()->widget(0)); }
    // Page 0 is the player and page 1 holds the camera preview.
    int page() const { return panel->pages()->currentIndex(); }
    // Reads a key back from the preferences file. A key that was not written gives an invalid
    // QVariant, which is how the cases check that a setting stayed out of the file.
    QVariant stored(QString const& key) const
    {
        QSettings file(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
        return file.value(key);
    }

    QAction action{QStringLiteral("Video on Second &Monitor"), nullptr};
    // The pool and the controller come before the server because the server is built from both.
    // Members are destroyed in reverse order, so the server goes first.
    ZarnImageProcessing::CpuMemoryPool pool{16ul << 20};
    std::unique_ptr<CameraController> controller =
        std::make_unique<CameraController>(nullptr, "Pellix test", "1.0");
    std::unique_ptr<K7QStreamServer::StreamServer> server =
        std::make_unique<K7QStreamServer::StreamServer>(&pool, controller->camera, 0);
    PreviewWidget* preview = nullptr;
    std::unique_ptr<CentralPanel> panel;
};

TEST_F(CentralPanelTest, TheCameraPageShowsOnceTheViewerHasShownAFrameAndTheModeDecidesAfterwards)
{
    ASSERT_NE(video(), nullptr);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(preview->parentWidget(), panel->pages()->widget(1));

    // A connection does not turn the page at once. The viewer is first asked to show a timeline
    // without clips, and the switch waits for its next displayed frame.
    panel->onCameraConnectionChanged(true);
    EXPECT_EQ(page(), 0);
    ASSERT_TRUE(requested(video()));
    EXPECT_TRUE(requested(video())->getAllClips().isEmpty());
    emit video()->frameDisplayedFinished();
    EXPECT_EQ(page(), 1);
    // Only the first displayed frame after a connection turns the page.
    panel->pages()->setCurrentIndex(0);
    emit video()->frameDisplayedFinished();
    EXPECT_EQ(page(), 0);

    // An explicit request waits for a displayed frame in the same way as a new connection.
    panel->onShowTetherViewRequested();
    emit video()->frameDisplayedFinished();
    ASSERT_EQ(page(), 1);
    // Asked again while shown: nothing to do, so a later frame changes nothing either.
    panel->onShowTetherViewRequested();
    // Turning the page back by hand makes a leftover pending switch visible: if the second request
    // had left one, the next displayed frame would go to page 1 again.
    panel->pages()->setCurrentIndex(0);
    emit video()->frameDisplayedFinished();
    EXPECT_EQ(page(), 0);

    // The idle controller is not connected: every mode shows the player.
    for (int mode : {0, 1, 2, 3, 4, 5, 6}) {
        // Starts each mode on the camera page, so a mode that leaves the page alone fails the
        // check.
        panel->pages()->setCurrentIndex(1);
        panel->onAppModeChanged(mode);
        EXPECT_EQ(page(), 0) << mode;
    }

    // Opening a clip leaves the camera page.
    panel->onShowTetherViewRequested();
    emit video()->frameDisplayedFinished();
    ASSERT_EQ(page(), 1);
    panel->onClipOpenRequested();
    EXPECT_EQ(page(), 0);
    // The panel is not shown in this case, so isVisible would be false whatever happened. isHidden
    // tells whether the viewer itself was hidden.
    EXPECT_FALSE(video()->isHidden());

    // A disconnection shows the player at once and drops a pending switch.
    panel->onCameraConnectionChanged(true);
    // Follows a connection whose frame has not been displayed yet, so the frame emitted next would
    // turn the page if the switch were still pending.
    panel->onCameraConnectionChanged(false);
    emit video()->frameDisplayedFinished();
    EXPECT_EQ(page(), 0);
}

TEST_F(CentralPanelTest, WithOneScreenTheActionIsOffAndTheChosenDisplayIsKeptWhileItExists)
{
    // The real screen count is fixed at one here. The calls below pass in other counts, so two and
    // three screens can be played without having them.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    auto prefs = std::make_unique<ZarnTovaPreferences>();
    panel->connectTo(prefs.get());
    auto const general = prefs->getGeneralSettings();

    // Checked beforehand, so that the fall to one screen has something to switch off.
    action.setChecked(true);
    panel->onScreenCountChanged(1);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(panel->videoOnSecondMonitor());
    EXPECT_EQ(panel->secondMonitorWindow(), nullptr);

    // A display that is there keeps the user's choice, and nothing is written.
    general->updateSecondMonitorIndex(2);
    // Changed in memory and not saved. The check further down uses it to show that correcting the
    // index does not write the other settings along with it.
    general->setShowAdvancedControlsEnabled(true);
    // Screens are numbered from 0, so with three of them index 2 is the last valid one and is
    // kept.
    panel->onScreenCountChanged(3);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(general->getSecondMonitorIndex(), 2);
    EXPECT_FALSE(stored("general_settings/second_monitor_index").isValid());

    // An index naming no screen goes back to 1, and only that setting reaches the file.
    general->updateSecondMonitorIndex(4);
    // With two screens the valid indexes are 0 and 1, so index 4 falls back to 1, and this
    // correction is stored.
    panel->onScreenCountChanged(2);
    EXPECT_EQ(general->getSecondMonitorIndex(), 1);
    EXPECT_EQ(stored("general_settings/second_monitor_index").toInt(), 1);
    EXPECT_FALSE(stored("general_settings/show_advanced_controls").isValid());

    // No such display: the picture stays in the panel and the action as it was.
    QSignalSpy toggled(panel.get(), &CentralPanel::secondMonitorToggled);
    // One screen exists, so display 7 has to be refused without creating a window or emitting the
    // signal.
    panel->moveVideoToDisplay(7);
    EXPECT_EQ(panel->secondMonitorWindow(), nullptr);
    EXPECT_EQ(video()->displayWidget()->parentWidget(), video());
    EXPECT_TRUE(toggled.isEmpty());

    // The destructor notes where the picture was.
    panel.reset();
    EXPECT_EQ(stored("window/video_player/on_second_monitor").toBool(), false);
}

TEST_F(CentralPanelTest, TheSecondMonitorKeysEndTheModeStepAndPlay)
{
    SecondMonitorEventFilter filter(video(), &action);
    // The filter is called directly and no event is sent, so a plain object is enough as the
    // target.
    QObject target;
    // One row: the key press, the action's state before it, whether the filter swallows the event,
    // and the action's state afterwards.
    struct Case
    {
        char const* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool checkedBefore;
        bool consumed;
        bool checkedAfter;
    };
    // Modifiers decide the arrows: Ctrl+Right ends the mode, a plain arrow is consumed without
    // ending it, and the other combinations listed pass through. Space is consumed with or without
    // Shift. Escape is consumed while the mode is on and passes through otherwise, so it keeps its
    // usual meaning elsewhere.
    Case const cases[] = {
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, true, true, false},
        {"Escape while on", Qt::Key_Escape, Qt::NoModifier, true, true, false},
        {"Escape while off", Qt::Key_Escape, Qt::NoModifier, false, false, false},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, true, false, true},
        {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, true, false, true},
        {"Right", Qt::Key_Right, Qt::NoModifier, true, true, true},
        {"Left", Qt::Key_Left, Qt::NoModifier, true, true, true},
        {"Alt+Left", Qt::Key_Left, Qt::AltModifier, true, false, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, true, true, true},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, true, true, true},
        {"another key", Qt::Key_A, Qt::NoModifier, true, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        action.setChecked(c.checkedBefore);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(filter.eventFilter(&target, &press), c.consumed);
        EXPECT_EQ(action.isChecked(), c.checkedAfter);
        if (c.key == Qt::Key_Space)
            video()->togglePlay();
    }
    // Key presses act and releases do not. Otherwise letting go of Escape would count as a second
    // command.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    action.setChecked(true);
    EXPECT_FALSE(filter.eventFilter(&target, &release));
    EXPECT_TRUE(action.isChecked());
}

// --- Left and top panels -----------------------------------------------------------------------------

TEST_F(MainWindowPanelsTest, TheLeftPanelKeepsItsSizesViewStateAndCorner)
{
    // Declared before the panel that receives its address, so it is destroyed after it.
    ZarnWorkspace::DockPanel dock(ZarnWorkspace::DockPanel::Left, new QWidget);
    LeftPanel panel(&browser(), nullptr, &dock);
    // 396 where the screen has room; the offscreen screen is narrower than both sides and the viewer.
    EXPECT_EQ(dock.minimumWidth(), ZarnWorkspace::MainWindow::sideWidth(396));

    // Sidebar widths below 180 are ignored; both sidebars keep one width.
    QList<FixedSizeSplitter*> const splitters{panel.browserArea()->findChild<FixedSizeSplitter*>(),
                                              panel.projectArea()->findChild<FixedSizeSplitter*>()};
    ASSERT_TRUE(splitters[0] && splitters[1]);
    // Reads the width limit of each first pane, not its actual width, which depends on a layout
    // that has not run for a panel that is not shown.
    auto firstSizes = [&] {
        return QList<int>{splitters[0]->widget(0)->maximumWidth(), splitters[1]->widget(0)->maximumWidth()};
    };
    panel.setSidebarWidth(250);
    EXPECT_EQ(firstSizes(), (QList<int>{250, 250}));
    // 179 and 180 lie on either side of the limit: the first leaves 250 in place, the second is
    // accepted.
    panel.setSidebarWidth(179);
    EXPECT_EQ(firstSizes(), (QList<int>{250, 250}));
    panel.setSidebarWidth(180);
    EXPECT_EQ(firstSizes(), (QList<int>{180, 180}));
    // Stands for dragging the handle of the first splitter; the second has to follow to 300.
    emit splitters[0]->handleMoved(300);
    EXPECT_EQ(splitters[1]->widget(0)->maximumWidth(), 300);

    // The tab state picks the areas; an unknown state is kept and shows nothing new.
    QSignalSpy both(&panel, &LeftPanel::showBothRequested);
    struct Case
    {
        int state;
        bool browserShown;
        bool projectShown;
    };
    // State 1 shows the browser, 2 the project and 0 both. State 5 comes right after 0, so an
    // unchanged view means both areas stay shown.
    for (Case const& c : {Case{1, true, false}, Case{2, false, true}, Case{0, true, true}, Case{5, true, true}}) {
        panel.setTabState(c.state);
        EXPECT_EQ(panel.getTabState(), c.state);
        EXPECT_EQ(!panel.browserArea()->isHidden(), c.browserShown) << c.state;
        EXPECT_EQ(!panel.projectArea()->isHidden(), c.projectShown) << c.state;
    }
    // One request in all for the four calls, so the unknown state adds none of its own to that of
    // showing both.
    EXPECT_EQ(both.size(), 1);

    // Modes 0, 2 and 3 choose the view; the others leave the state and the toolbar alone.
    BinBrowserToolBar* const toolbar = browser().getBinBrowserWidget()->getToolBar();
    QWidget* const showButton = toolbar->showButton();
    ASSERT_NE(showButton, nullptr);
    // Hidden first, so that finding it shown after the mode changes proves that one of them
    // brought it back.
    toolbar->setShowButtonVisible(false);
    struct ModeCase
    {
        ModeSettings mode;
        int state;
    };
    // Starts from both areas. The first three modes make no choice, so the 0 carries through them;
    // after that each row sets its own state: 2, 1 and 2 again.
    panel.setTabState(0);
    for (ModeCase const& c : {ModeCase{ModeMotionExport, 0}, ModeCase{ModeStillsExport, 0},
                              ModeCase{ModeTranscode, 0}, ModeCase{ModeStillsColor, 2},
                              ModeCase{ModeStillsImport, 1}, ModeCase{ModeMotion, 2}}) {
        panel.setModeLeftPanel(c.mode);
        EXPECT_EQ(panel.getTabState(), c.state) << int(c.mode);
    }
    EXPECT_FALSE(panel.browserArea()->isHidden() && panel.projectArea()->isHidden());
    EXPECT_FALSE(showButton->isHidden());

    // Maximising stores the dock's width; leaving asks for it back; the restored state asks for 396.
    QSignalSpy maximize(&panel, &LeftPanel::maximizeRequested);
    QSignalSpy width(&panel, &LeftPanel::setWidthRequested);
    // A width other than the default 396, so the check can tell a remembered width from the
    // default one. It is set before the click because the width is taken when the panel is
    // maximised.
    dock.resize(420, 300);
    panel.rightExpandBar()->click();
    EXPECT_TRUE(panel.isExpanded());
    EXPECT_EQ(maximize.size(), 1);
    panel.rightExpandBar()->click();
    ASSERT_EQ(width.size(), 1);
    EXPECT_EQ(width.takeFirst().at(0).toInt(), 420);
    // Sets the flag as a restored session would, without a click and so without a width to
    // remember. The next request then asks for 396 and not for 420.
    panel.setExpandedWithoutUpdate(false);
    EXPECT_FALSE(panel.isExpanded());
    panel.onRightExpandBarClicked(false);
    ASSERT_EQ(width.size(), 1);
    EXPECT_EQ(width.takeFirst().at(0).toInt(), 396);

    // The corner: a click asks for the opposite of what the bar shows; the answer sets the bar.
    QSignalSpy corner(&panel, &LeftPanel::setBottomLeftAsCornerRequested);
    // The bar shows false, so the click asks for true. Once the answer true arrives, the next
    // click asks for false. The click itself is a request and the update is what sets the bar.
    panel.onBottomLeftAsCornerUpdated(false);
    panel.onCollapseBarClicked();
    panel.onBottomLeftAsCornerUpdated(true);
    EXPECT_TRUE(panel.bottomCollapseBar()->isCollapsed());
    panel.onCollapseBarClicked();
    ASSERT_EQ(corner.size(), 2);
    EXPECT_TRUE(corner.at(0).at(0).toBool());
    EXPECT_FALSE(corner.at(1).at(0).toBool());
}

TEST_F(MainWindowPanelsTest, TheTopPanelCyclesTheScopesOnlyWhileTheyAreShown)
{
    // Created without a parent; the panel places it in its tab and so takes over its deletion.
    auto* scopes = new ScopesTool;
    TopPanel panel(scopes);
    EXPECT_EQ(scopes->parentWidget(), panel.getTab());
    panel.resize(900, 300);
    QWidget* const histogram = scopes->getHistogramWidget();
    QWidget* const waveform = scopes->getWaveform();
    ASSERT_TRUE(histogram && waveform);
    // Clears the hidden flag of both scopes while the panel itself is still hidden. isHidden then
    // reports each scope's own flag and not the state of the window around it.
    histogram->show();
    waveform->show();

    // Hidden, nothing changes.
    panel.cycleScopes();
    EXPECT_FALSE(histogram->isHidden());
    EXPECT_FALSE(waveform->isHidden());

    panel.show();
    ASSERT_TRUE(scopes->isVisible());
    // The pair is the histogram first and the waveform second, each true when it is not hidden.
    auto state = [&] { return std::make_pair(!histogram->isHidden(), !waveform->isHidden()); };
    using State = std::pair<bool, bool>;
    // From both shown the cycle goes to the waveform alone, then to the histogram alone, then back
    // to both.
    panel.cycleScopes();
    EXPECT_EQ(state(), State(false, true));
    panel.cycleScopes();
    EXPECT_EQ(state(), State(true, false));
    panel.cycleScopes();
    EXPECT_EQ(state(), State(true, true));
    // With both scopes switched off there is no place in the cycle to go on from, so the call must
    // not bring either back.
    histogram->hide();
    waveform->hide();
    panel.cycleScopes();
    EXPECT_EQ(state(), State(false, false));

    panel.setVerticalOrientation(true);
    EXPECT_EQ(scopes->orientation(), Qt::Vertical);
    panel.setVerticalOrientation(false);
    EXPECT_EQ(scopes->orientation(), Qt::Horizontal);

    // Lent out and back.
    QWidget elsewhere;
    QStackedWidget* const holder = panel.getTab();
    // Moves the tab into another widget, which would delete it as its child. That widget is
    // destroyed before the panel, so the tab has to be taken back within this scope.
    holder->setParent(&elsewhere);
    panel.reparentTab();
    EXPECT_EQ(holder->parentWidget(), &panel);
    panel.hide();
}

} // namespace
