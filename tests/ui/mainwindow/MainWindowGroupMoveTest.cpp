// A cut taken in from an edit list, each event a clip's picture and its two channels of sound, edited in
// the assembled window by the roads that move slugs: a gap closed by Delete and by the Timeline menu, the
// nudge keys on the picture and on each sound, against a neighbour, a gap beside a locked track. Each gesture
// moves the whole group, or nothing and the status panel says why; each undoes and redoes. Ctrl+S, the lists
// written from the File menu read back, a fresh process opens the project and renders it with its sound:
// every pip sounds on its picture's frame.
#include "ListImportSteps.h"
#include "MainWindowBinCopy.h"
#include "MainWindowClips.h"
#include "TimelineViewGestures.h"

#include "core/ScopedLoggerState.h"
#include "core/StatusPanelModel.h"
#include "export/jobs/BatchListModel.h"
#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/QtPrinters.h"
#include "support/SyncedSoundRecords.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackControlItem.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/CheckableImageButtonItem.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

char const* const kGroupChild = "PELLIX_GROUP_MOVE_CHILD";
char const* const kGroupProject = "PELLIX_GROUP_MOVE_PROJECT";
char const* const kGroupSpans = "PELLIX_GROUP_MOVE_SPANS";
char const* const kGroupOut = "PELLIX_GROUP_MOVE_OUT";

// Every track's slugs as "V:0-25 27-52|A:…", in start order.
QString groupSpansOf(TIMELINE::TimeLine_Core const& sequence)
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

// The same with each slug's first clip frame, which an undo must give back too.
QString groupLayoutOf(TIMELINE::TimeLine_Core const& sequence)
{
    QStringList tracks;
    for (TIMELINE::TrackPtr const& track : sequence.getTracks()) {
        QStringList slugs;
        for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs())
            slugs << QStringLiteral("%1-%2@%3").arg(slug->Start()).arg(slug->End()).arg(slug->ClipStart());
        tracks << slugs.join(QLatin1Char(' '));
    }
    return tracks.join(QLatin1Char('|'));
}

class MainWindowGroupMoveTest : public MainWindowClipsTest
{
protected:
    static boost::shared_ptr<TIMELINE::TimeLine_Core> shownSequence(WiredWindow& w)
    {
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        return timeline ? timeline->getTimeLine() : nullptr;
    }
    QUndoStack* stack() const { return w->window->getProjectManager()->getActiveProject()->getUndoStack(); }
    QPoint at(int track, long frame) const
    {
        TrackItem* const band = view->getTrackItems().at(track);
        QPointF const scene = band->mapToScene(QPointF(band->mapToView(frame), band->height() / 2));
        view->ensureVisible(QRectF(scene, QSizeF(1, 1)), 0, 0);
        return view->mapFromScene(scene);
    }
    void key(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QWidget* const focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key(key));
        }
    }
    void toggleLock(int track)
    {
        TimelineControlView* const controls =
            Access::timelineWindow(*w->window)->currentView()->getControlView();
        TrackControlItem* const header = controls->trackItems().at(track);
        controls->ensureVisible(header->lockButton()->sceneBoundingRect(), 0, 0);
        QTest::mouseClick(controls->viewport(), Qt::LeftButton, Qt::NoModifier,
                          controls->mapFromScene(header->lockButton()->sceneBoundingRect().center()));
    }
    // What the status panel told of the edits since the last call (the panel also shows what other parts
    // of the window warn of).
    QStringList toldSince()
    {
        QCoreApplication::processEvents();
        StatusPanelModel* const model = StatusPanelModel::instance();
        QStringList lines;
        for (int i = m_told; i < model->lineCount(); ++i) {
            QString const line = model->textAt(i).trimmed();
            for (char const* edit : {"The gap ", "The selection ", "Nothing is deleted"})
                if (line.startsWith(QLatin1String(edit)))
                    lines << line;
        }
        m_told = model->lineCount();
        return lines;
    }
    // The sequence's row chosen in the bin, then File > Export (shallow) > `action` into `path`; the text of
    // the note shown after, if any, which is closed.
    void exportList(QAction* action, QString const& path, QString* note = nullptr)
    {
        BinBrowserWidget* const bins = w->window->getBrowserView()->getBinBrowserWidget();
        BinBrowser* const bin = bins->getActiveBin();
        BinTreeModel* const model = bins->getActiveProject()->getModel();
        bin->getSelectionModel()->clearSelection();
        for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
            QModelIndex const index = model->index(row, 0, bin->getRootIndex());
            auto const item = model->getItemPtr(index);
            if (item && item->isSequenceClip())
                bin->getSelectionModel()->select(bin->getSortModel()->mapFromSource(index),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ModalScript script;
        script.chooseFile(path);
        if (note != nullptr)
            script.then([note](QWidget* shown) {
                *note = pellix::test::dialogText(shown);
                shown->close();
                return true;
            });
        action->trigger();
        ASSERT_TRUE(script.done());
    }

    WiredWindow* w = nullptr;
    TimelineView* view = nullptr;
    int m_told = 0;
};

} // namespace

// The child's half of the case below: the saved project opened from disk and rendered with its sound.
TEST_F(MainWindowGroupMoveTest, ChildOpensTheCutAndRendersIt)
{
    if (!std::getenv(kGroupChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow window;
    ASSERT_TRUE(window.startShownActive());
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kGroupProject)));
        window.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = shownSequence(window);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(groupSpansOf(*sequence).toStdString(), std::getenv(kGroupSpans));
    BatchListModel* const jobs = Access::exportView(*window.window)->getBatchMonitorWidget()->model();
    int const row = exportShownSequence(window, QString::fromLocal8Bit(std::getenv(kGroupOut)));
    EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
        << jobs->getBatchJobDescription(row).toStdString();
}

// Two events from a list at 25 fps, C001 at 0-25 and C002 at 50-75, each on V1, A1 and A2; C002's sound
// holds the pip of its second 02:00:11:00 fifteen frames in.
TEST_F(MainWindowGroupMoveTest, AGroupMovesAsOneByEveryRoadThroughItsListsAndItsRender)
{
    if (std::getenv(kGroupChild))
        GTEST_SKIP() << "the parent's case";
    ScopedLoggerState const logger;
    Logger::Instance().addSink(boost::shared_ptr<LogSink>(StatusPanelModel::instance(), [](void const*) {}));
    QString const card = folder(QStringLiteral("card"));
    for (unsigned number : {1u, 2u}) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        spec.audio = true;
        spec.fpsNumerator = 25;
        spec.fpsDenominator = 1;
        spec.absTimecodeStart = std::int64_t(25) * 3600 * (number == 1 ? 10 : 2);
        pellix::test::makeK7QClip(card.toStdString(), spec, 300);
    }
    QString const list = folder(QStringLiteral("lists")) + QStringLiteral("/two events.edl");
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TITLE: TWO EVENTS\nFCM: NON-DROP FRAME\n\n"
                   "001  A001C001 AA/V  C        10:00:00:10 10:00:01:10 01:00:00:00 01:00:01:00\n"
                   "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n\n"
                   "002  A001C002 AA/V  C        02:00:10:10 02:00:11:10 01:00:02:00 01:00:03:00\n"
                   "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n");
    }
    QString const project = QString::fromStdString(dir.file("cut.plx"));
    QString const out = folder(QStringLiteral("out"));
    QString saved;
    {
        WiredWindow window;
        w = &window;
        ASSERT_TRUE(window.startShownActive());
        TovaMainWindow& main = *window.window;
        // The bottom panel, where the timeline sits, starts folded: the user opens it.
        main.toggleAllPanels();
        main.toggleAllPanels();
        importWithCtrlI(window, list, card);
        boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = shownSequence(window);
        ASSERT_TRUE(sequence);
        ASSERT_EQ(groupSpansOf(*sequence), QStringLiteral("V:0-25 50-75|A:0-25 50-75|A:0-25 50-75"));
        timeline_win* const timeline = Access::timelineWindow(main);
        view = timeline->currentView()->getView();
        ASSERT_TRUE(view->isVisible());
        view->scaleTrackWidth(8.0);
        view->doZoomX();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (TrackItem* band : view->getTrackItems())
                    if (!band->slugItemsMade())
                        return false;
                return true;
            },
            60000));
        {
            ModalScript script;
            script.chooseFile(project);
            window.menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QList<TIMELINE::TrackPtr> const tracks = sequence->getTracks();
        auto const c002 = [&](int track) { return tracks.at(track)->getSortedSlugs().at(1); };
        ASSERT_EQ(c002(0)->getSlugGroup()->getGroupSlugList().size(), 3) << "each event is one group";

        struct Step
        {
            char const* name;
            std::function<void()> gesture;
            QString spans;
            int steps;
            QString told = {};
            std::function<void()> prepare = {};
            std::function<void()> after = {};
        };
        Step const steps[] = {
            {"Delete on V1's gap",
             [&] {
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(0, 37));
                 key(Qt::Key_Delete);
             },
             QStringLiteral("V:0-25 25-50|A:0-25 25-50|A:0-25 25-50"), 1},
            {"] three times on C002's picture",
             [&] {
                 clickSlug(*view, c002(0));
                 key(']', 3);
             },
             QStringLiteral("V:0-25 28-53|A:0-25 28-53|A:0-25 28-53"), 3},
            {"Timeline > Delete Slug(s) on A2's gap",
             [&] {
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(2, 26));
                 window.menu()->deleteSlugsAction->trigger();
             },
             QStringLiteral("V:0-25 25-50|A:0-25 25-50|A:0-25 25-50"), 1},
            {"[ on C002's first sound, C001 just before it",
             [&] {
                 clickSlug(*view, c002(1));
                 key('[');
             },
             QStringLiteral("V:0-25 25-50|A:0-25 25-50|A:0-25 25-50"), 1,
             QStringLiteral(
                 "The selection does not move: A001_C002_0101AB on V1 would run into A001_C001_0101AB "
                 "there.")},
            {"> twice on C002's second sound",
             [&] {
                 clickSlug(*view, c002(2));
                 key('>', 2);
             },
             QStringLiteral("V:0-25 27-52|A:0-25 27-52|A:0-25 27-52"), 2},
            {"Backspace on A1's gap, A2 locked",
             [&] {
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(1, 26));
                 key(Qt::Key_Backspace);
             },
             QStringLiteral("V:0-25 27-52|A:0-25 27-52|A:0-25 27-52"), 0,
             QStringLiteral("The gap is not closed: A001_C002_0101AB_ch2 on A2 moves with its group, and its "
                            "track is locked."),
             [&] { toggleLock(2); }, [&] { toggleLock(2); }},
        };
        for (Step const& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.prepare)
                step.prepare();
            toldSince();
            QString const before = groupLayoutOf(*sequence);
            int const index = stack()->index();
            ASSERT_NO_FATAL_FAILURE(step.gesture());
            EXPECT_EQ(groupSpansOf(*sequence), step.spans);
            EXPECT_EQ(stack()->index(), index + step.steps);
            EXPECT_EQ(toldSince(), step.told.isEmpty() ? QStringList() : QStringList{step.told});
            QString const layout = groupLayoutOf(*sequence);
            for (int i = 0; i < step.steps; ++i)
                stack()->undo();
            EXPECT_EQ(groupLayoutOf(*sequence), before);
            for (int i = 0; i < step.steps; ++i)
                stack()->redo();
            EXPECT_EQ(groupLayoutOf(*sequence), layout);
            if (step.after)
                step.after();
            view->scene()->clearSelection();
        }
        EXPECT_FALSE(tracks.at(2)->isLocked());
        saved = groupSpansOf(*sequence);

        QApplication::setActiveWindow(&main);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_S,
                        Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack()->isClean(); }, 60000)) << "Ctrl+S saved nothing";

        // The lists the File menu writes: the EDL, of pictures only, says so and cuts C002 where it now
        // stands; the FCP XML puts each event's picture and both sounds at one record time.
        QString note;
        ASSERT_NO_FATAL_FAILURE(
            exportList(window.menu()->exportEdlAction, out + QStringLiteral("/cut.edl"), &note));
        EXPECT_TRUE(note.contains(QStringLiteral("its events are picture only"))) << note.toStdString();
        QString const edl =
            QString::fromUtf8(pellix::test::readFileBytes((out + QStringLiteral("/cut.edl")).toStdString()));
        QStringList records;
        for (QRegularExpressionMatchIterator it =
                 QRegularExpression(QStringLiteral("^\\d{3}\\s+(\\S+)\\s+V\\s+C\\s+\\S+ \\S+ (\\S+ \\S+)$"),
                                    QRegularExpression::MultilineOption)
                     .globalMatch(edl);
             it.hasNext();) {
            QRegularExpressionMatch const line = it.next();
            records << line.captured(1) + QLatin1Char(' ') + line.captured(2);
        }
        EXPECT_EQ(records, (QStringList{QStringLiteral("A001C001 00:00:00:00 00:00:01:00"),
                                        QStringLiteral("BL 00:00:01:00 00:00:01:02"),
                                        QStringLiteral("A001C002 00:00:01:02 00:00:02:02")}))
            << edl.toStdString();
        ASSERT_NO_FATAL_FAILURE(exportList(window.menu()->exportXmlAction, out + QStringLiteral("/cut")));
        QFile xml(out + QStringLiteral("/cut.xml"));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&xml));
        std::set<QString> items;
        QDomNodeList const clipitems = doc.elementsByTagName(QStringLiteral("clipitem"));
        for (int i = 0; i < clipitems.size(); ++i) {
            QDomElement const item = clipitems.at(i).toElement();
            items.insert(item.firstChildElement(QStringLiteral("start")).text() + QLatin1Char('-') +
                         item.firstChildElement(QStringLiteral("end")).text());
        }
        EXPECT_EQ(items, (std::set<QString>{QStringLiteral("0-25"), QStringLiteral("27-52")}));
        EXPECT_EQ(clipitems.size(), 6) << "a picture and two sounds an event";
    }

    pellix::test::ChildRun const child = pellix::test::runCaseInFreshProcess(
        kGroupChild, QStringLiteral("MainWindowGroupMoveTest.ChildOpensTheCutAndRendersIt"),
        {{QString::fromLatin1(kGroupProject), project},
         {QString::fromLatin1(kGroupSpans), saved},
         {QString::fromLatin1(kGroupOut), out + QStringLiteral("/render")}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    ASSERT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();

    QDirIterator movies(out + QStringLiteral("/render"), {QStringLiteral("*.mov")}, QDir::Files,
                        QDirIterator::Subdirectories);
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
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("prores"));
    EXPECT_EQ(video.value("nb_frames").toString(), QStringLiteral("52"));
    ASSERT_EQ(audio.value("channels").toInt(), 2);
    QString const wav = out + QStringLiteral("/sound.wav");
    pellix::test::runTool(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-c:a", "pcm_s16le", wav});
    std::vector<long> heard;
    for (long f = 0; f < 52; ++f)
        if (f < 25 || f >= 27)
            heard.push_back(f);
    EXPECT_EQ(pellix::test::soundFramesIn(wav, 25, 2), (std::vector<std::vector<long>>{heard, heard}));
    // C001's second 10:00:01:00 on record frame 15, C002's 02:00:11:00 on 27 + 15, where each picture shows
    // that second.
    EXPECT_EQ(pipFramesIn(wav, 25.0), (std::vector<long>{15, 42}));
}
