// Overwrites and an insert in the assembled window, as an editor makes them over slugs of a group whose
// members sit apart: a picture dragged onto the picture before it, a sound slug dragged onto a sound track,
// a clip dragged from the bin into the insert zone. Ctrl+S, then a fresh process opens the project and
// exports it; ffprobe and sox read the movie back.
#include "MainWindowBinCopy.h"
#include "MainWindowFixture.h"
#include "TimelineViewGestures.h"

#include "clip/ClipMimeData.h"
#include "clip/kinds/LazyClip.h"
#include "export/jobs/BatchListModel.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/SyncedSoundRecords.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"

#include <QApplication>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTest>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

char const* const kOverwriteChild = "PELLIX_OVERWRITE_CHILD";
char const* const kOverwriteProject = "PELLIX_OVERWRITE_PROJECT";
char const* const kOverwriteSpans = "PELLIX_OVERWRITE_SPANS";
char const* const kOverwriteOut = "PELLIX_OVERWRITE_OUT";

// Frames of each clip.
constexpr unsigned long kClipFrames = 40;

// Every track's slugs as "V:0-20 20-60|A:…", in start order.
QString spansOf(TIMELINE::TimeLine_Core const& sequence)
{
    QStringList tracks;
    for (TIMELINE::TrackPtr const& track : sequence.getTracks()) {
        QStringList slugs;
        for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs())
            slugs << QStringLiteral("%1-%2").arg(slug->Start()).arg(slug->End());
        tracks << QString(track->trackType() == TIMELINE::TrackAudio ? 'A' : 'V') + QLatin1Char(':') +
                      slugs.join(QLatin1Char(' '));
    }
    return tracks.join(QLatin1Char('|'));
}

class MainWindowOverwriteTest : public MainWindowTest
{
protected:
    static boost::shared_ptr<TIMELINE::TimeLine_Core> shownSequence(WiredWindow& w)
    {
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        return timeline ? timeline->getTimeLine() : nullptr;
    }
    SlugItem* itemOf(TIMELINE::SlugPtr const& slug) const { return slugItemOf(*view, slug); }
    TrackItem* bandOf(SlugItem* item) const
    {
        for (TrackItem* track : view->getTrackItems())
            if (track->slugItems().contains(item))
                return track;
        return nullptr;
    }
    QPoint centreOf(TIMELINE::SlugPtr const& slug) const { return slugCentre(*view, itemOf(slug)); }
    void click(TIMELINE::SlugPtr const& slug, Qt::KeyboardModifiers modifiers = {})
    {
        clickSlug(*view, slug, modifiers);
    }
    void fromMenu(TIMELINE::SlugPtr const& slug, QString const& text)
    {
        chooseFromSlugMenu(*view, slug, text);
    }
    // The drag events the view receives while the pointer carries `data` to `to` and lets go there.
    void dropAt(QMimeData const* data, QPoint const& to)
    {
        QWidget* const target = view->viewport();
        QDragEnterEvent enter(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QCoreApplication::processEvents();
    }
    // A press on the slug, the drag its item starts (with its selection, as the item hands it to the
    // toolkit's drag) carried by `frames` and `tracks` bands, and the drop there. One undo step.
    void drag(TIMELINE::SlugPtr const& slug, long frames, int tracks = 0)
    {
        QPoint const from = centreOf(slug);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        SlugItem* const item = itemOf(slug);
        TrackItem* const band = bandOf(item);
        ASSERT_NE(band, nullptr);
        std::unique_ptr<TimelineSlugMimeData> const data(band->makeSlugDragData(item));
        int const index = view->getTrackItems().indexOf(band) + tracks;
        ASSERT_TRUE(index >= 0 && index < view->getTrackItems().size());
        TrackItem* const onto = view->getTrackItems().at(index);
        // Below the insert zone of the band's top third: an overwrite.
        double const by = band->mapToView(std::labs(frames)) - band->mapToView(0);
        QPointF const scene(item->sceneBoundingRect().center().x() + (frames < 0 ? -by : by),
                            onto->sceneBoundingRect().top() + onto->sceneBoundingRect().height() * 0.75);
        int const steps = stack()->index();
        ASSERT_NO_FATAL_FAILURE(dropAt(data.get(), view->mapFromScene(scene)));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scene));
        ASSERT_EQ(stack()->index(), steps + 1);
    }
    QUndoStack* stack() const { return w->window->getProjectManager()->getActiveProject()->getUndoStack(); }

    WiredWindow* w = nullptr;
    TimelineView* view = nullptr;
};

} // namespace

// The child's half of the case below: the saved project opened from disk and exported.
TEST_F(MainWindowOverwriteTest, ChildOpensTheEditAndExportsIt)
{
    if (!std::getenv(kOverwriteChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow window;
    w = &window;
    ASSERT_TRUE(window.startShownActive());
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kOverwriteProject)));
        window.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = shownSequence(window);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(spansOf(*sequence).toStdString(), std::getenv(kOverwriteSpans));
    BatchListModel* const jobs = Access::exportView(*window.window)->getBatchMonitorWidget()->model();
    int const row = exportShownSequence(window, QString::fromLocal8Bit(std::getenv(kOverwriteOut)));
    EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
        << jobs->getBatchJobDescription(row).toStdString();
}

// C001, C002 and C003, 40 frames each with two channels of sound, copied from the bin to the timeline; C001's
// picture is grouped again with C003's sound on A1 (a sound linked to another picture, as after a sync fix),
// their other slugs stand alone.
// - C002's picture, with its sound, dragged 4 frames left onto C001: C001's slugs end at 36; C003's grouped
//   sound, after the range, stays.
// - C003's A2 sound dragged onto A1, 4 frames before that grouped sound: the sound loses only its frames
//   inside the range.
// - C002 dragged from the bin into V1's insert zone at frame 20: every slug from there moves on 40 frames,
//   the grouped sound too.
// - What the insert left of C001's picture dragged into the middle of C002's: C002's slugs keep their frames
//   after it.
// Each is one step that undoes exactly; Ctrl+S, and a fresh process opens the project with the same slugs
// and exports them: the movie has every frame, and each sound channel sounds where its track has sound.
TEST_F(MainWindowOverwriteTest, OverwritesAndAnInsertTakeOffOnlyWhatTheyCover)
{
    if (std::getenv(kOverwriteChild))
        GTEST_SKIP() << "the parent's case";
    QString const project = QString::fromStdString(dir.file("edit.plx"));
    QString const out = QString::fromStdString(dir.file("out"));
    QString saved;
    {
        WiredWindow window;
        w = &window;
        ASSERT_TRUE(window.startShownActive());
        TovaMainWindow& main = *window.window;
        // The bottom panel, where the timeline sits, starts folded: the user opens it.
        main.toggleAllPanels();
        main.toggleAllPanels();
        QCoreApplication::processEvents();

        BinBrowserWidget* const bins = main.getBrowserView()->getBinBrowserWidget();
        QList<boost::shared_ptr<TOVA::Clip>> const clips = soundClips(dir.path() + "/card", 3, kClipFrames);
        ASSERT_EQ(clips.size(), 3);
        bins->addClipsToActiveBin(clips);
        {
            ModalScript script;
            script.chooseFile(project);
            window.menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        // The window manager gives the keyboard back to the window the dialog belonged to.
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QTest::keySequence(&main, QKeySequence(QStringLiteral("Ctrl+N")));
        QCoreApplication::processEvents();
        timeline_win* const timeline = Access::timelineWindow(main);
        ASSERT_NE(timeline, nullptr);
        ASSERT_NO_FATAL_FAILURE(copyToTimeline(*bins, [](TOVA::Clip const&) { return true; }));
        // C002's row, for the drag from the bin below.
        BinTreeModel* const model = bins->getActiveProject()->getModel();
        BinBrowser* const bin = bins->getActiveBin();
        QModelIndex second;
        for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
            QModelIndex const index = model->index(row, 0, bin->getRootIndex());
            auto const item = model->getItemPtr(index);
            if (item && item->getClip() && item->getClip()->path() == clips.at(1)->path())
                second = index;
        }
        ASSERT_TRUE(second.isValid());
        boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = timeline->getTimeLine();
        ASSERT_TRUE(sequence);
        for (TimelineView* candidate : timeline->findChildren<TimelineView*>())
            if (candidate->getTimeLine() == sequence)
                view = candidate;
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
        QList<TIMELINE::TrackPtr> const tracks = sequence->getTracks();
        // The new sequence's two empty sound tracks stay last.
        ASSERT_EQ(tracks.size(), 5) << spansOf(*sequence).toStdString();
        ASSERT_EQ(spansOf(*sequence),
                  QStringLiteral("V:0-40 40-80 80-120|A:0-40 40-80 80-120|A:0-40 40-80 80-120|A:|A:"));
        auto const at = [&](int track, int index) { return tracks.at(track)->getSortedSlugs().at(index); };
        TIMELINE::SlugPtr const c001 = at(0, 0), c001a1 = at(1, 0), c001a2 = at(2, 0);
        TIMELINE::SlugPtr const c002 = at(0, 1);
        TIMELINE::SlugPtr const c003 = at(0, 2), c003a1 = at(1, 2), c003a2 = at(2, 2);
        view->scaleTrackWidth(6.0);
        view->doZoomX();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (TrackItem* band : view->getTrackItems())
                    if (!band->slugItemsMade())
                        return false;
                return true;
            },
            60000));
        // C001 and C003 ungrouped, then C001's picture grouped with C003's A1 sound.
        for (TIMELINE::SlugPtr const& slug : {c001, c003}) {
            click(slug);
            ASSERT_NO_FATAL_FAILURE(fromMenu(slug, QStringLiteral("Ungroup...")));
        }
        click(c001);
        click(c003a1, Qt::ControlModifier);
        ASSERT_NO_FATAL_FAILURE(fromMenu(c003a1, QStringLiteral("Group...")));
        ASSERT_EQ(c001->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList{c001, c003a1}));
        // The drops land where the pointer lets go: S, where the clicks left the keyboard, turns snapping
        // to the slugs' edges off.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        if (timeline->isSnappingEnabled())
            QTest::keyClick(QApplication::focusWidget(), 'S');
        ASSERT_FALSE(timeline->isSnappingEnabled());

        struct Step
        {
            char const* name;
            std::function<void()> gesture;
            QString spans;
        };
        Step const steps[] = {
            {"C002's picture 4 frames left onto C001", [&] { drag(c002, -4); },
             QStringLiteral("V:0-36 36-76 80-120|A:0-36 36-76 80-120|A:0-36 36-76 80-120|A:|A:")},
            {"C003's A2 sound onto A1, 4 frames before C001's grouped sound", [&] { drag(c003a2, -4, -1); },
             QStringLiteral("V:0-36 36-76 80-120|A:0-36 36-76 76-116 116-120|A:0-36 36-76|A:|A:")},
            {"C002 from the bin into V1's insert zone at frame 20",
             [&] {
                 std::unique_ptr<QMimeData> const data(model->mimeData({second}));
                 ASSERT_TRUE(data);
                 TrackItem* const v1 = view->getTrackItems().front();
                 QPointF const scene(v1->mapToScene(QPointF(v1->mapToView(20), 0)).x(),
                                     v1->sceneBoundingRect().top() + v1->sceneBoundingRect().height() * 0.2);
                 int const before = stack()->index();
                 ASSERT_NO_FATAL_FAILURE(dropAt(data.get(), view->mapFromScene(scene)));
                 ASSERT_EQ(stack()->index(), before + 1);
             },
             QStringLiteral("V:0-20 20-60 60-76 76-116 120-160|A:0-20 20-60 60-76 76-116 116-156 156-160|"
                            "A:0-20 20-60 60-76 76-116|A:|A:")},
            {"the rest of C001's picture after the insert dragged into the middle of C002's",
             [&] { drag(tracks.at(0)->findSlug(60), 24); },
             QStringLiteral(
                 "V:0-20 20-60 76-84 84-100 100-116 120-160|"
                 "A:0-20 20-60 60-76 76-84 100-116 116-156 156-160|A:0-20 20-60 60-76 76-84 100-116|"
                 "A:|A:")},
        };
        for (Step const& step : steps) {
            SCOPED_TRACE(step.name);
            QString const before = spansOf(*sequence);
            ASSERT_NO_FATAL_FAILURE(step.gesture());
            EXPECT_EQ(spansOf(*sequence), step.spans);
            EXPECT_TRUE(c003a1->isOnTrack()) << "C003's grouped sound was taken off";
            stack()->undo();
            EXPECT_EQ(spansOf(*sequence), before);
            stack()->redo();
            EXPECT_EQ(spansOf(*sequence), step.spans);
        }
        saved = spansOf(*sequence);

        QByteArray const was = pellix::test::runTool(QStringLiteral("sha1sum"), {project});
        QApplication::setActiveWindow(&main);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_S,
                        Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack()->isClean(); }, 60000)) << "Ctrl+S saved nothing";
        ASSERT_NE(pellix::test::runTool(QStringLiteral("sha1sum"), {project}), was);
    }

    pellix::test::ChildRun const child = pellix::test::runCaseInFreshProcess(
        kOverwriteChild, QStringLiteral("MainWindowOverwriteTest.ChildOpensTheEditAndExportsIt"),
        {{QString::fromLatin1(kOverwriteProject), project},
         {QString::fromLatin1(kOverwriteSpans), saved},
         {QString::fromLatin1(kOverwriteOut), out}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    ASSERT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();

    QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(movies.hasNext());
    QString const movie = movies.next();
    QJsonArray const streams =
        QJsonDocument::fromJson(pellix::test::runTool(QStringLiteral("ffprobe"),
                                                      {"-v", "error", "-show_streams", "-of", "json", movie}))
            .object()
            .value("streams")
            .toArray();
    QJsonObject video, audio;
    for (QJsonValue const& stream : streams) {
        QString const kind = stream.toObject().value("codec_type").toString();
        (kind == QLatin1String("video") ? video : audio) = stream.toObject();
    }
    EXPECT_EQ(video.value("nb_frames").toString(), QStringLiteral("160"));
    // A channel a track, the two empty ones silent.
    ASSERT_EQ(audio.value("channels").toInt(), 4);
    QString const wav = out + QStringLiteral("/sound.wav");
    pellix::test::runTool(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-c:a", "pcm_s16le", wav});
    // The frames first to end - 1 and from to last - 1.
    auto const frames = [](long end, long from, long last) {
        std::vector<long> heard;
        for (long f = 0; f < last; ++f)
            if (f < end || f >= from)
                heard.push_back(f);
        return heard;
    };
    EXPECT_EQ(pellix::test::soundFramesIn(wav, 24, 4),
              (std::vector<std::vector<long>>{frames(84, 100, 160), frames(84, 100, 116), {}, {}}));
}
