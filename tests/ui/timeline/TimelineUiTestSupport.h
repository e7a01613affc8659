// What the timeline display suites share: the application with its pictures, a home and XDG folders per
// test, the log lines of the display items, sequences built from test clips, and a view in a window.
#pragma once

#include "clip/ClipLabel.h"
#include "core/LogSink.h"
#include "core/ScopedLoggerState.h"
#include "core/WidgetApplication.h"
#include "core/ZarnResources.h"
#include "prefs/TimelineGuiSettings.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/TimelineLock.h"
#include "timeline/TimelineTestSupport.h"
#include "timeline/Track.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QUndoStack>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Edits go onto the active stack of the application's undo group, as in the program.
class TimelineTestApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    TimelineTestApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

inline TimelineTestApplication* timelineApp()
{
    TimelineTestApplication* app = testapplication::shared<TimelineTestApplication>("test_ui_timeline");
    static bool const resources = [] {
        ZarnResourcesInit();
        return true;
    }();
    (void)resources;
    return app;
}

// The lines the display items log at the trace and verbose levels, without their line ends.
class LogLines : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (level == 10 || level == 11) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            m_lines.push_back(text);
        }
    }
    void flush() override {}
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_lines;
    }
    void clear()
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A clip with a label and a rating, for the slug pictures.
class LabelledTestClip : public pellix::test::TimelineTestClip
{
public:
    using TimelineTestClip::TimelineTestClip;
    int getRating() const override { return rating; }
    int rating = 0;
};

// Made before any widget member of a fixture.
struct TimelineAppFirst
{
    TimelineAppFirst() { timelineApp(); }
};

class TimelineUiTest : public ::testing::Test
{
protected:
    TimelineUiTest()
    {
        m_home.redirectHome();
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(m_log);
        settings = boost::make_shared<TimelineGuiSettings>();
    }

    // A sequence with one track per entry of `types`, no slugs yet.
    static boost::shared_ptr<TIMELINE::TimeLine_Core> sequence(std::vector<TIMELINE::Track_Type> const& types)
    {
        boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
        // Placed by index, so that any order of kinds can be built.
        boost::shared_ptr<TIMELINE::TimelineLock> const lock(new TIMELINE::TimelineLock);
        int index = 0;
        for (TIMELINE::Track_Type type : types)
            timeline->InternalAddTrack(TIMELINE::TrackPtr(new TIMELINE::Track(lock, type)), index++, false);
        return timeline;
    }

    // A slug at `start` over a new clip, showing its frames in..out.
    static TIMELINE::SlugPtr addSlug(TIMELINE::TrackPtr const& track, unsigned long start, long in, long out,
                                     QString const& name = QStringLiteral("A001"), long frames = 1000)
    {
        boost::shared_ptr<LabelledTestClip> const clip(new LabelledTestClip(frames, name));
        clip->setInAndOut(in, out);
        TIMELINE::SlugPtr const slug(new TIMELINE::Slug(clip, start, 0, 0));
        track->Add(TIMELINE::SlugList() << slug, boost::shared_ptr<TIMELINE::TrackUndoState>());
        return slug;
    }

    // A view in a shown window of the given size, showing `timeline`, with its zoom table fitted.
    std::unique_ptr<TimelineView> view(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                       int width = 1000, int height = 400)
    {
        std::unique_ptr<TimelineView> result(new TimelineView(settings, nullptr, &zoomSlider, &heightSlider));
        result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        result->resize(width, height);
        result->show();
        result->setTimeLine(timeline);
        result->doUpdateZoomSlider();
        return result;
    }

    std::vector<std::string> logged() { return m_log->lines(); }
    void clearLog() { m_log->clear(); }

    TimelineAppFirst m_app;
    pellix::test::TempDir m_home;
    ScopedLoggerState m_loggerState;
    boost::shared_ptr<LogLines> m_log = boost::make_shared<LogLines>();
    boost::shared_ptr<TimelineGuiSettings> settings;
    QSlider zoomSlider{Qt::Horizontal};
    QSlider heightSlider{Qt::Horizontal};
};

// Edits on a shown view at 2 pixels per frame; they go onto `stack`.
class TimelineEditTest : public TimelineUiTest
{
protected:
    TimelineEditTest()
    {
        timelineApp()->getUndoGroup()->addStack(&stack);
        stack.setActive(true);
    }
    ~TimelineEditTest() override
    {
        v.reset();
        timelineApp()->getUndoGroup()->removeStack(&stack);
    }

    void build(std::vector<TIMELINE::Track_Type> const& types)
    {
        timeline = sequence(types);
        tracks = timeline->getTracks();
    }
    void show(int width = 800, int height = 300)
    {
        v = view(timeline, width, height);
        v->scaleTrackWidth(2.0);
        v->doZoomX();
        v->horizontalScrollBar()->setValue(0);
    }
    TrackItem* band(int i) const { return v->getTrackItems().at(i); }
    SlugItem* itemOf(TIMELINE::SlugPtr const& slug) const
    {
        for (TrackItem* track : v->getTrackItems())
            for (SlugItem* item : track->slugItems())
                if (item->getSlug() == slug)
                    return item;
        return nullptr;
    }

    QUndoStack stack;
    // The window's actions, which outlive the view.
    QAction ripple{QStringLiteral("&Ripple Delete Slug(s)"), nullptr};
    QAction zoomIn{QStringLiteral("Zoom &In"), nullptr};
    QAction zoomOut{QStringLiteral("Zoom &Out"), nullptr};
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    QList<TIMELINE::TrackPtr> tracks;
    std::unique_ptr<TimelineView> v;
};
