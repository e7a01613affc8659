#include "support/CapturingLogSink.h"
#include "support/ChildRun.h"
#include "support/ConnectWarningGuard.h"
#include "support/K7QFixture.h"
#include "support/PipeOpenWait.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/XvfbDisplay.h"
#include "support/ViewerPicture.h"

#include "VideoWindowTestSupport.h"

#include "ui/viewer/VideoWindow.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/Clip3dMatching.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/LogSink.h"
#include "core/Logger.h"
#include "core/PLXActionEvent.h"
#include "core/TovaSettings.h"
#include "decode/Context.h"
#include "decode/ImageRequest.h"
#include "decode/RawAsyncSoftwareDecoder.h"
#include "decode/SoftwareDecoder.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportJobDescription.h"
#include "frames/FrameContext.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "frames/sdi/DeviceSettings.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "frames/sdi/SDIOutputTypes.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "platform/sdi/sim/SdiSimulation.h"
#include "surfaces/PLXActionEventHandler.h"
#include "timeline/FrameListBuilder.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/model/VideoSlider.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"
#include "viewer/render/DelayIndicator.h"
#include "viewer/render/VideoQuadMetal.h"
#include "viewer/sdi/SDIDiscovery.h"

#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaElidedLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ExportJobDescriptionPtr)
Q_DECLARE_METATYPE(VideoWindow::Clipptr_t)
Q_DECLARE_METATYPE(QList<VideoWindow::Clipptr_t>)

class VideoWindowTestAccess
{
public:
    explicit VideoWindowTestAccess(VideoWindow& w) : w(w) {}
    VideoWindow& w;
    TovaDropDown* zoom() { return w.mZoomBox; }
    TovaDropDown* decode() { return w.mDecodeBox; }
    TovaDropDown* leftBox() { return w.mLeftMetaBox; }
    TovaDropDown* rightBox() { return w.mRightMetaBox; }
    QLineEdit* leftEdit() { return w.mLeftMetaEdit; }
    QLineEdit* rightEdit() { return w.mRightMetaEdit; }
    QLabel* fpsLabel() { return w.mFpsLabel; }
    QLabel* clipNameLabel() { return w.mClipNameLabel; }
    QFrame* topBar() { return w.mTopBar; }
    TovaElidedLabel* sourceLabel() { return w.mSourceLabel; }
    QFrame* controls() { return w.mControlsPanel; }
    QWidget* aspect() { return w.mAspectBox; }
    QRegExpValidator* validator() { return w.mTimecodeValidator; }
    VideoSlider* slider() { return w.mSlider; }
    QActionGroup* viewModes() { return w.mViewModeGroup; }
    QPushButton* contextButton() { return w.mContextMenuButton; }
    QTimer* timelineTimer() { return w.mTimelineChangeTimer; }
    boost::shared_ptr<SDIOutputSystem> sdi() { return w.mSdiOutputSystem; }
    SCENE::VideoQuadConfigurationParameters requested()
    {
        return w.mSceneWidget->videoQuad()->requestedParams();
    }
    SCENE::FrameStore& store() { return w.mFrameStore; }
    int64_t shownStore() { return w.mShownStore; }
    QTimer& holdTimer() { return w.mStoreHoldTimer; }
    VideoWindow::TimelinePtr lastUpdatedTimeline() { return w.mLastUpdatedTimeLine; }
    int64_t lastUpdatedFrame() { return w.mLastUpdatedFrame; }
    QMap<ModeSettings, AppWorkspaces> modeWorkspaces() { return w.mModeWorkspaces; }
    void frameShown(VideoWindow::TimelinePtr const& timeline, size_t frame)
    {
        w.frame_displayed(timeline, frame, 1, TOVA::FrameList(), 0);
    }
};

namespace {

QStringList objectNamesInOrder(QLayout* layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            names << (item->widget()->objectName().isEmpty() ? item->widget()->metaObject()->className()
                                                             : item->widget()->objectName());
        else if (item->layout())
            names << objectNamesInOrder(item->layout());
    }
    return names;
}

class VideoWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startApplication({}); }

    // The application and the shared timeline context, as the main window starts them.
    static void startApplication(pellix::test::SharedTimelineContextOptions const& options)
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_ui_viewer";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        qRegisterMetaType<ExportJobDescriptionPtr>("ExportJobDescriptionPtr");
        qRegisterMetaType<QList<VideoWindow::Clipptr_t>>("QList<Clipptr_t>");
        qRegisterMetaType<VideoWindow::Clipptr_t>("Clipptr_t");
        pellix::test::startSharedTimelineContext(options);
    }

    void SetUp() override
    {
        m_connects.emplace(ConnectWarningGuard::Mode::Collect);
        TovaSettings::App_Preferences_Path = QString::fromStdString(dir.file("prefs.ini"));
    }

    void TearDown() override
    {
        QStringList const failed = m_connects->lines();
        m_connects.reset();
        EXPECT_TRUE(failed.isEmpty()) << "a Qt connection failed: " << failed.join('\n').toStdString();
    }

    std::unique_ptr<VideoWindow> make(PlayerType type)
    {
        return std::make_unique<VideoWindow>(nullptr, nullptr, nullptr, nullptr,
                                             QMap<ModeSettings, AppWorkspaces>(), nullptr, type, false);
    }

    boost::shared_ptr<TOVA::K7QClip> makeClip(std::string const& name, uint64_t frames)
    {
        std::string const folder = dir.path() + "/" + name;
        QDir().mkpath(QString::fromStdString(folder));
        auto clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), frames)));
        EXPECT_TRUE(clip->is_loaded());
        return clip;
    }

    // The scene takes a timeline on its precache thread and reports the frame once it is drawn.
    // With `reported` the viewer must also have heard of the frame; the scene's report of a seek can be
    // overtaken under load, so the tests that need the readouts refresh them from the scene's position.
    static bool waitForFrame(VideoWindow& w, VideoWindow::TimelinePtr const& timeline, uint64_t frame,
                             bool reported = false)
    {
        // No timeline given: the one the viewer asked for last.
        VideoWindow::TimelinePtr const wanted =
            timeline ? timeline : w.view()->videoQuad()->requestedParams().timeline;
        for (int i = 0; i < 1000; ++i) {
            TIMELINE::frame_t const shown = w.getFrame();
            VideoWindowTestAccess a(w);
            if (shown.source && shown.source == wanted && shown.frame == frame &&
                (!reported ||
                 (a.lastUpdatedTimeline() == shown.source && a.lastUpdatedFrame() == int64_t(frame))))
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    std::unique_ptr<VideoWindow> makeShown(PlayerType type)
    {
        auto w = make(type);
        w->resize(800, 500);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }

    pellix::test::TempDir dir;
    std::optional<ConnectWarningGuard> m_connects;
};

TEST_F(VideoWindowTest, MainViewerBuildsTheControlsInTheirPlaces)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    QStringList const transport = objectNamesInOrder(a.controls()->layout()->itemAt(2)->layout());
    QStringList const expected = {
        "setInPointButton",          "pushButton_camera",      "pushButton_k7q_snapshot",
        "pushButton_still_snapshot", "button_marker",          "pushButton_prevClip",
        "pushButton_gotoHead",       "pushButton_fastReverse", "pushButton_playRev",
        "pushButton_playFwd",        "pushButton_fastForward", "pushButton_gotoEnd",
        "pushButton_nextClip",       "pushButton_monitorout",  "pushButton_gpuDecode",
        "pushButton_loop",           "pushButton_slate",       "setOutPointButton"};
    EXPECT_EQ(transport, expected);
    for (QString const& name : expected) {
        auto* button = w->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_EQ(button->size(), QSize(30, 26)) << name.toStdString();
    }
    for (char const* name : {"pushButton_playFwd", "pushButton_playRev", "pushButton_fastForward",
                             "pushButton_fastReverse", "pushButton_loop", "pushButton_monitorout"})
        EXPECT_TRUE(w->findChild<QPushButton*>(name)->isCheckable()) << name;

    QStringList const top = objectNamesInOrder(a.topBar()->layout()->itemAt(0)->layout());
    QStringList const expectedTop = {"label_source",      "label_colorTransfer",
                                     "TovaPushButton",    "TovaPushButton",
                                     "resetToMetaButton", "resetToDefaultButton",
                                     "btn_store1",        "btn_store2",
                                     "btn_store3",        "TovaDropDown",
                                     "TovaDropDown",      "TovaDropDown",
                                     "TovaDropDown",      a.contextButton()->objectName()};
    EXPECT_EQ(top, expectedTop);
    EXPECT_FALSE(objectNamesInOrder(a.topBar()->layout()).contains("QListView"));
    EXPECT_EQ(w->findChild<QPushButton*>("btn_store2")->toolTip(),
              "Frame Store 2\nClick to show this Store\nClick-Hold to save Live Frame to this Store");
    EXPECT_EQ(a.aspect()->parentWidget(), w.get());
    EXPECT_EQ(w->layout()->indexOf(a.aspect()), -1);
    EXPECT_EQ(a.topBar()->height(), 26);
    EXPECT_EQ(a.controls()->objectName(), "controls_panel");
    EXPECT_EQ(a.controls()->minimumHeight(), 106);
    EXPECT_EQ(a.slider()->minimumSize(), QSize(300, 30));
    EXPECT_EQ(w->findChild<QLineEdit*>("meta_edit_left")->maxLength(), 16);
}

// The source label is cut only when the row has less room for it than its text needs, at every width the
// viewer takes; with room to spare it shows whole.
TEST_F(VideoWindowTest, TheSourceLabelIsCutOnlyForWantOfRoom)
{
    TovaApplicationStyle::ensureApplied();
    for (QString const& text :
         {QStringLiteral("Source: File Browser: A001_C001_0101AB"),
          QStringLiteral("Source: Timeline: Sequence 01"), QStringLiteral("Source: Clip")}) {
        // The text comes before the window is first shown and styled, as a clip opened at start-up gives it.
        auto w = make(PlayerTypeMain);
        VideoWindowTestAccess a(*w);
        TovaElidedLabel* const label = a.sourceLabel();
        ASSERT_NE(label, nullptr);
        label->setFullText(text);
        w->setStyleSheet(QStringLiteral("QLabel { font-size: 15px; }"));
        w->show();
        for (int width : {1500, 1100, 800, 640, 560, 420}) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
            w->resize(width, 500);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            int const needed = label->fontMetrics().horizontalAdvance(text);
            // The room: the label's own width and what the row leaves empty beside it.
            auto* row = a.topBar()->layout()->itemAt(0)->layout();
            int rightmost = 0;
            for (int i = 0; i < row->count(); ++i)
                if (QWidget* widget = row->itemAt(i)->widget(); widget && widget->isVisible())
                    rightmost = std::max(rightmost, widget->geometry().right());
            int spare = 0;
            for (int i = 0; i < row->count(); ++i)
                if (row->itemAt(i)->spacerItem() && row->itemAt(i)->geometry().width() > 0)
                    spare += row->itemAt(i)->geometry().width();
            int const room = label->contentsRect().width() + spare;
            if (room >= needed + 2)
                EXPECT_EQ(label->text(), text) << "room " << room << " for " << needed;
            else
                EXPECT_TRUE(label->text().contains(QChar(0x2026)) || label->text().isEmpty());
            EXPECT_LE(rightmost, a.topBar()->width());
        }
    }
}

// The scene's thread takes a new source on its next turn, later when a decode keeps it busy: the label
// names the clip the viewer was handed, not the one still on screen, or nothing on a first start.
TEST_F(VideoWindowTest, TheSourceLabelNamesTheClipHandedToTheSceneBeforeTheSceneTakesIt)
{
    auto clipOfReel = [this](unsigned reel) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.reel = reel;
        std::string const folder = dir.path() + "/reel" + std::to_string(reel);
        QDir().mkpath(QString::fromStdString(folder));
        return boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 4)));
    };
    auto const previous = clipOfReel(1);
    auto const next = clipOfReel(2);
    QString const named = QStringLiteral("Source: File Browser: ") + next->name();
    for (bool const first : {true, false}) {
        SCOPED_TRACE(first ? "on a first start" : "after another clip");
        auto w = makeShown(PlayerTypeMain);
        VideoWindowTestAccess a(*w);
        if (!first) {
            ASSERT_TRUE(w->setTimelineFromClip(previous));
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->getCurrentClip() == previous; }, 60000));
        }
        // The thread held off, as a busy turn holds it, while the new source goes to the scene.
        w->view()->disableCache();
        w->view()->setTimeline(boost::make_shared<TIMELINE::TimeLine_Core>(next, true), 0, true);
        w->setTimelineSource(TimelineSourceBrowser);
        EXPECT_EQ(a.sourceLabel()->fullText(), named);
        EXPECT_NE(w->getCurrentClip(), next);
        w->view()->enableCache();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->getCurrentClip() == next; }, 60000));
        w->setTimelineSource(TimelineSourceBrowser);
        EXPECT_EQ(a.sourceLabel()->fullText(), named);
    }
}

// Over a sequence the label names the clip of the slug the viewer shows, as the playhead comes to each;
// a gap shows no camera clip.
TEST_F(VideoWindowTest, TheSourceLabelNamesTheClipOfTheSlugTheViewerShows)
{
    auto clipNumbered = [this](unsigned number) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        std::string const folder = dir.path() + "/clip" + std::to_string(number);
        QDir().mkpath(QString::fromStdString(folder));
        auto const clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 4)));
        // A project's clip, as a sequence's slugs hold.
        clip->setStandAloneClip(false);
        return clip;
    };
    auto const first = clipNumbered(1);
    auto const second = clipNumbered(2);
    ASSERT_NE(first->name(), second->name());
    auto sequence = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    auto const track = sequence->AppendNewTrack(TIMELINE::TrackVideo, true);
    track->Insert(boost::make_shared<TIMELINE::Slug>(first, 0, 0, 3));
    track->Insert(boost::make_shared<TIMELINE::Slug>(second, 4, 0, 3));
    track->Insert(boost::make_shared<TIMELINE::Slug>(first, 12, 0, 3));
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    w->setSource(TIMELINE::frame_t(sequence, 0));
    w->setTimelineSource(TimelineSourceSequence);
    ASSERT_TRUE(waitForFrame(*w, sequence, 0, true));
    QString const timeline = QStringLiteral("Source: Timeline: ");
    EXPECT_EQ(a.sourceLabel()->fullText(), timeline + first->name());
    struct Step
    {
        uint64_t frame;
        QString label;
    } const steps[] = {{5, timeline + second->name()},
                       {9, QStringLiteral("Source: Clip")},
                       {13, timeline + first->name()},
                       {6, timeline + second->name()},
                       {2, timeline + first->name()}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.frame);
        w->setSequenceFrameNumber(step.frame);
        ASSERT_TRUE(waitForFrame(*w, sequence, step.frame, true));
        EXPECT_TRUE(QTest::qWaitFor([&] { return a.sourceLabel()->fullText() == step.label; }, 20000))
            << a.sourceLabel()->fullText().toStdString();
    }
}

// A raw clip of a bin is a project's clip, one the file browser opened stands alone: the label and its
// tooltip say which, whatever the viewer was told last.
TEST_F(VideoWindowTest, TheSourceLabelCallsABinsClipAProjectClip)
{
    k7q::ClipSpec const spec = pellix::test::tinySpec();
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), spec, 4));
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    for (bool const standAlone : {false, true}) {
        SCOPED_TRACE(standAlone ? "from the browser" : "from a bin");
        auto const clip = boost::make_shared<TOVA::K7QClip>(path);
        clip->setStandAloneClip(standAlone);
        ASSERT_TRUE(w->setTimelineFromClip(clip));
        w->setTimelineSource(standAlone ? TimelineSourceBrowser : TimelineSourceBin);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->getCurrentClip() == clip; }, 60000));
        EXPECT_EQ(a.sourceLabel()->fullText(),
                  QStringLiteral("Source: %1: ").arg(standAlone ? "File Browser" : "Project") + clip->name());
        EXPECT_EQ(a.sourceLabel()->toolTip().contains(QStringLiteral("File: ") + path), standAlone)
            << a.sourceLabel()->toolTip().toStdString();
    }
}

TEST_F(VideoWindowTest, StandalonePlayerHasTenTransportButtons)
{
    auto w = make(PlayerTypeStandalone);
    VideoWindowTestAccess a(*w);
    QStringList const transport = objectNamesInOrder(a.controls()->layout()->itemAt(2)->layout());
    EXPECT_EQ(transport, (QStringList{"pushButton_camera", "pushButton_k7q_snapshot", "pushButton_gotoHead",
                                      "pushButton_fastReverse", "pushButton_playRev", "pushButton_playFwd",
                                      "pushButton_fastForward", "pushButton_gotoEnd", "pushButton_gpuDecode",
                                      "pushButton_loop"}));
    QStringList const top = objectNamesInOrder(a.topBar()->layout()->itemAt(0)->layout());
    EXPECT_FALSE(top.contains("btn_store1"));
    EXPECT_FALSE(top.contains("QLabel"));
    EXPECT_EQ(top.count("TovaPushButton"), 2); // the L and R buttons only
    EXPECT_NE(w->findChild<QPushButton*>("pushButton_openInPLX"), nullptr);
    EXPECT_EQ(w->findChild<QPushButton*>("setInPointButton"), nullptr);
}

TEST_F(VideoWindowTest, DropDownsStartWhereTheyShould)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    ASSERT_EQ(a.zoom()->count(), 13);
    EXPECT_EQ(a.zoom()->itemText(3), "100%");
    EXPECT_EQ(a.zoom()->itemText(12), "100%");
    EXPECT_EQ(a.zoom()->currentIndex(), 11);
    EXPECT_EQ(a.leftBox()->currentText(), "AC");
    EXPECT_EQ(a.rightBox()->currentText(), "CF");
    EXPECT_TRUE(a.leftBox()->toolTip().startsWith("CF = Clip Frame\nTF = Timeline Frame"));
    EXPECT_EQ(a.modeWorkspaces().size(), 6);
    EXPECT_EQ(a.modeWorkspaces().value(ModeStillsColor), WorkspaceStills);
    EXPECT_EQ(a.modeWorkspaces().value(ModeTranscode), WorkspaceTranscode);
}

TEST_F(VideoWindowTest, StereoMenuSetsTheDisplayModeOfItsTable)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    struct Case
    {
        char const* text;
        int displayMode;
    };
    for (Case const& c : {Case{"Difference", 13}, Case{"Overlay 50%", 14}, Case{"True Anaglyph", 11},
                          Case{"Default 2D", 0}}) {
        QAction* chosen = nullptr;
        for (QAction* action : a.viewModes()->actions())
            if (action->text() == c.text)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << c.text;
        chosen->trigger();
        EXPECT_EQ(a.requested().displayMode, c.displayMode) << c.text;
        int checked = 0;
        for (QAction* action : a.viewModes()->actions())
            checked += action->isChecked();
        EXPECT_EQ(checked, 1);
    }
    EXPECT_EQ(w->getViewMode(19), 1);
    EXPECT_EQ(w->getViewMode(20), 0);
    EXPECT_EQ(w->getViewMode(1), 15);
}

TEST_F(VideoWindowTest, TimecodeValidatorTakesFourPairs)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    struct Case
    {
        QString text;
        bool accepted;
    };
    for (Case c : {Case{"01:02:03:04", true}, Case{"01.02.03.04", true}, Case{"  :  :  :  ", true},
                   Case{"1:02:03:04", false}, Case{"01:02:03", false}}) {
        int pos = 0;
        EXPECT_EQ(a.validator()->validate(c.text, pos) == QValidator::Acceptable, c.accepted)
            << c.text.toStdString();
    }
}

TEST_F(VideoWindowTest, DecodeModesRoundTripThroughThePreferencesFile)
{
    {
        auto w = make(PlayerTypeMain);
        VideoWindowTestAccess a(*w);
        // Nothing stored: motion decodes at 1/8, construction writes it.
        EXPECT_EQ(a.decode()->currentText(), "1/8");
        EXPECT_EQ(int(a.requested().clipMode), 8);
        w->setModeVideoWindow(ModeStillsColor);
        EXPECT_EQ(a.decode()->count(), 3);
        EXPECT_EQ(a.decode()->currentText(), "Full");
        a.decode()->setCurrentIndex(a.decode()->findText("1/4"));
        w->setModeVideoWindow(ModeMotion);
        a.decode()->setCurrentIndex(a.decode()->findText("1/2"));
    }
    QSettings ini(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_EQ(ini.value("player/player_mode").toInt(), 3);
    EXPECT_EQ(ini.value("player/player_stills_mode").toInt(), 4);

    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    EXPECT_EQ(a.decode()->currentText(), "1/2");
    w->setModeVideoWindow(ModeStillsColor);
    EXPECT_EQ(a.decode()->currentText(), "1/4");
}

// A damaged decode mode in the file takes the default: 1/8 for motion, Full for stills.
TEST_F(VideoWindowTest, ADamagedStoredDecodeModeTakesTheDefault)
{
    for (char const* stored : {"-99999999999999999999", "2", "16x"}) {
        SCOPED_TRACE(stored);
        {
            QSettings ini(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
            ini.setValue("player/player_mode", QString::fromLatin1(stored));
            ini.setValue("player/player_stills_mode", QString::fromLatin1(stored));
        }
        auto w = make(PlayerTypeMain);
        VideoWindowTestAccess a(*w);
        EXPECT_EQ(a.decode()->currentText(), "1/8");
        EXPECT_EQ(int(a.requested().clipMode), 8);
        w->setModeVideoWindow(ModeStillsColor);
        EXPECT_EQ(a.decode()->currentText(), "Full");
    }
}

TEST_F(VideoWindowTest, StillsColourStoresEighthAsQuarterAndIgnoresUnlistedModes)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    w->setModeVideoWindow(ModeStillsColor);
    // 1/8 is not in the stills-colour list: nothing changes.
    w->setVideoDecodeMode(ModeStillsColor, TOVA::Mode(8));
    EXPECT_EQ(a.decode()->currentText(), "Full");
    // Offered through the motion list, 8 is written for stills colour as 4.
    w->setModeVideoWindow(ModeMotion);
    w->setVideoDecodeMode(ModeStillsColor, TOVA::Mode(8));
    QSettings ini(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_EQ(ini.value("player/player_stills_mode").toInt(), 4);
    // Mode 0 is shown as 1/8.
    QSignalSpy changed(w.get(), &VideoWindow::decodeModeChanged);
    a.decode()->setItemData(0, 0);
    w->setDecodeMode(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 8);
    EXPECT_EQ(a.decode()->currentText(), "1/8");
}

TEST_F(VideoWindowTest, WorkingModesShowTheirControlsAndKeepReadoutsPerWorkspace)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    w->show();
    w->setModeVideoWindow(ModeMotion);
    a.leftBox()->setCurrentIndex(a.leftBox()->findText("TC"));
    a.rightBox()->setCurrentIndex(a.rightBox()->findText("EC"));

    w->setModeVideoWindow(ModeStillsImport);
    EXPECT_FALSE(a.leftBox()->isVisible());
    EXPECT_EQ(a.rightBox()->count(), 1);
    EXPECT_FALSE(a.zoom()->isVisible());
    EXPECT_FALSE(w->findChild<QPushButton*>("pushButton_gotoHead")->isVisible());
    EXPECT_TRUE(w->findChild<QPushButton*>("setInPointButton")->isVisible());

    w->setModeVideoWindow(ModeMotion);
    EXPECT_EQ(a.leftBox()->currentText(), "TC");
    EXPECT_EQ(a.rightBox()->currentText(), "EC");
    EXPECT_TRUE(w->findChild<QPushButton*>("pushButton_slate")->isVisible());

    // Transcode offers no TF and TC; a stored TC falls back to the defaults.
    w->setModeVideoWindow(ModeTranscode);
    EXPECT_EQ(a.leftBox()->findText("TC"), -1);
    EXPECT_EQ(a.rightBox()->findText("TF"), -1);
    EXPECT_EQ(a.leftBox()->currentText(), "AC");
    EXPECT_EQ(a.rightBox()->currentText(), "CF");
    EXPECT_FALSE(w->findChild<QPushButton*>("pushButton_slate")->isVisible());

    // The standalone player ignores working modes.
    auto player = make(PlayerTypeStandalone);
    VideoWindowTestAccess p(*player);
    player->setModeVideoWindow(ModeStillsImport);
    EXPECT_EQ(p.rightBox()->count(), 8);
}

TEST_F(VideoWindowTest, LeftReadoutAloneChoosesTheSdiTimecode)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    struct Case
    {
        char const* kind;
        int source;
        bool editable;
    };
    for (Case c : {Case{"EATC", SDIOutputSystem::TimecodeNone, false},
                   Case{"CF", SDIOutputSystem::TimecodeTimeline, true},
                   Case{"TC", SDIOutputSystem::TimecodeTimeline, true},
                   Case{"SEC", SDIOutputSystem::TimecodeEdge, false},
                   Case{"SAC", SDIOutputSystem::TimecodeAbsolute, false},
                   Case{"EC", SDIOutputSystem::TimecodeEdge, true}}) {
        a.leftBox()->setCurrentIndex(a.leftBox()->findText(c.kind));
        EXPECT_EQ(a.sdi()->timecodeSource, c.source) << c.kind;
        EXPECT_EQ(a.leftEdit()->isEnabled(), c.editable) << c.kind;
    }
    EXPECT_EQ(a.leftEdit()->inputMask(), "99X99X99X99");
    a.rightBox()->setCurrentIndex(a.rightBox()->findText("AC"));
    EXPECT_EQ(a.sdi()->timecodeSource, SDIOutputSystem::TimecodeEdge);
}

TEST_F(VideoWindowTest, ClipSourceSetsSliderAndReadouts)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto clip = makeClip("a", 48);
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    EXPECT_EQ(a.slider()->maximum(), 47);
    EXPECT_EQ(a.slider()->minimum(), 0);
    TIMELINE::frame_t const shown = w->getFrame();
    ASSERT_TRUE(shown.source);
    EXPECT_TRUE(shown.source->isViewerTimeline());

    a.frameShown(shown.source, 42);
    EXPECT_EQ(a.slider()->value(), 42);
    EXPECT_EQ(a.rightEdit()->text(), "0000042");
    EXPECT_EQ(a.leftEdit()->text(),
              w->calculateMetaDisplay(TIMELINE::frame_t(shown.source, 42), VideoWindow::AC));
    EXPECT_EQ(a.leftEdit()->text().size(), 11);
    EXPECT_FALSE(w->setTimelineFromClip(nullptr));
    EXPECT_FALSE(w->setTimelineFromFilename(QString()));
    EXPECT_FALSE(w->setTimelineFromFilename(QString::fromStdString(dir.file("missing.K7Q"))));
    EXPECT_TRUE(w->setTimelineFromFilename(makeClip("byname", 6)->path()));
}

// The timeline readout of a timeline whose record starts at 01:00:00:00 (an imported list's) counts from
// there, as the ruler and the renders do.
TEST_F(VideoWindowTest, TheTimelineReadoutCountsFromTheRecordStart)
{
    auto w = makeShown(PlayerTypeMain);
    ASSERT_TRUE(w->setTimelineFromClip(makeClip("start", 48)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    TIMELINE::frame_t const shown = w->getFrame();
    ASSERT_TRUE(shown.source);
    // The small clip runs at 24 frames a second.
    shown.source->setRecordStart(3600 * 24);
    EXPECT_EQ(w->calculateMetaDisplay(TIMELINE::frame_t(shown.source, 42), VideoWindow::TC), "01:00:01:18");
}

TEST_F(VideoWindowTest, HomeAndEndOnTheSliderMoveThePictureAndTheReadoutsWithIt)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    ASSERT_TRUE(w->setTimelineFromClip(makeClip("keys", 24)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    a.slider()->setFocus();
    struct Case
    {
        Qt::Key key;
        uint64_t frame;
        char const* readout;
    };
    for (Case const c : {Case{Qt::Key_End, 23, "0000023"}, Case{Qt::Key_Home, 0, "0000000"}}) {
        SCOPED_TRACE(c.readout);
        QTest::keyClick(a.slider(), c.key);
        EXPECT_EQ(a.slider()->value(), int(c.frame));
        ASSERT_TRUE(waitForFrame(*w, nullptr, c.frame, true));
        EXPECT_EQ(a.rightEdit()->text(), QString::fromLatin1(c.readout));
    }
}

TEST_F(VideoWindowTest, TimelineTotalsAndSliderRanges)
{
    auto w = make(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto empty = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    EXPECT_EQ(w->getTimelineTotal(TIMELINE::frame_t(empty, 0)), 2u);
    w->setTimelineAndFrame(TIMELINE::frame_t(empty, 0));
    EXPECT_EQ(a.slider()->maximum(), 0);

    auto sequence = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    auto track = sequence->AppendNewTrack(TIMELINE::TrackVideo, true);
    track->Insert(boost::make_shared<TIMELINE::Slug>(makeClip("b", 10), 0, 0, 9));
    w->setTimelineAndFrame(TIMELINE::frame_t(sequence, 0));
    EXPECT_EQ(a.slider()->maximum(), 9);
}

TEST_F(VideoWindowTest, TimelineEditsAreCoalescedAndSourcesAnnouncedOnce)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto clip = makeClip("c", 8);
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    TIMELINE::frame_t const shown = w->getFrame();
    shown.source->boundsChanged();
    ASSERT_TRUE(a.timelineTimer()->isActive());
    int const remaining = a.timelineTimer()->remainingTime();
    shown.source->visibilityChanged();
    shown.source->boundsChanged();
    EXPECT_LE(a.timelineTimer()->remainingTime(), remaining); // not restarted
    EXPECT_EQ(a.timelineTimer()->interval(), 300);

    QSignalSpy sources(w.get(), &VideoWindow::timelineSourceChanged);
    w->setTimelineSource(TimelineSourceSequence);
    w->setTimelineSource(TimelineSourceSequence);
    EXPECT_EQ(sources.count(), 1);
    w->setTimelineSource(TimelineSourceBin);
    w->setTimelineSource(TimelineSourceBin);
    EXPECT_EQ(sources.count(), 3);
}

TEST_F(VideoWindowTest, WorkspacesKeepTheirOwnPosition)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto motionClip = makeClip("m", 30);
    auto stillsClip = makeClip("s", 12);
    w->setModeVideoWindow(ModeMotion);
    ASSERT_TRUE(w->setTimelineFromClip(motionClip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    auto const motionTimeline = w->getFrame().source;
    w->scrubToFrame(17);
    EXPECT_EQ(a.requested().timeline, motionTimeline);
    EXPECT_EQ(a.requested().frame, 17u);

    w->setModeVideoWindow(ModeStillsColor);
    ASSERT_TRUE(w->setTimelineFromClip(stillsClip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    auto const stillsTimeline = w->getFrame().source;
    EXPECT_NE(stillsTimeline, motionTimeline);

    // Back in the motion workspace the viewer asks for its timeline at the slider position it left.
    w->setModeVideoWindow(ModeMotion);
    EXPECT_EQ(a.requested().timeline, motionTimeline);
    EXPECT_EQ(a.requested().frame, 17u);
    EXPECT_EQ(w->getSequenceFrameNumber(), 17);
    w->setModeVideoWindow(ModeStillsImport);
    EXPECT_EQ(a.requested().timeline, stillsTimeline);

    w->clearModeTimelines();
    w->setModeVideoWindow(ModeMotion);
    EXPECT_NE(a.requested().timeline, motionTimeline);
    EXPECT_EQ(a.requested().frame, 0u);
}

TEST_F(VideoWindowTest, TypedPositionsMoveThePlayhead)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto clip = makeClip("t", 40);
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    auto const timeline = w->getFrame().source;
    w->setTimelineAndFrame(TIMELINE::frame_t(timeline, 5));
    ASSERT_TRUE(waitForFrame(*w, timeline, 5));
    w->updateTimeDisplay(w->getFrame());
    EXPECT_EQ(a.rightEdit()->text(), "0000005");
    w->updateFromMetaEdit(VideoWindow::CF, "0000020");
    EXPECT_TRUE(waitForFrame(*w, timeline, 20));
    w->updateFromMetaEdit(VideoWindow::TF, "0000999");
    EXPECT_TRUE(waitForFrame(*w, timeline, 39));
}

// A number typed over either readout's number, shorter or longer than the seven places shown, and Return
// or the keypad's Enter moves the viewer there: a timeline frame as it stands, a clip frame by its distance
// from the clip frame shown. The clip starts at timeline frame 50 so that the two differ.
TEST_F(VideoWindowTest, ANumberTypedIntoEitherReadoutAndReturnMoveTheViewer)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto sequence = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    sequence->AppendNewTrack(TIMELINE::TrackVideo, true)
        ->Insert(boost::make_shared<TIMELINE::Slug>(makeClip("t", 200), 50, 0, 199));
    w->setTimelineAndFrame(TIMELINE::frame_t(sequence, 60));
    ASSERT_TRUE(waitForFrame(*w, sequence, 60, true));
    a.leftBox()->setCurrentIndex(a.leftBox()->findText("CF"));
    a.rightBox()->setCurrentIndex(a.rightBox()->findText("TF"));
    ASSERT_EQ(a.leftEdit()->text(), "0000010");
    ASSERT_EQ(a.rightEdit()->text(), "0000060");
    struct Case
    {
        QLineEdit* edit;
        char const* typed;
        Qt::Key key;
        uint64_t frame;
    };
    Case const cases[] = {{a.rightEdit(), "100", Qt::Key_Return, 100},
                          {a.leftEdit(), "7", Qt::Key_Enter, 57},
                          {a.leftEdit(), "100", Qt::Key_Return, 150},
                          {a.rightEdit(), "0000030", Qt::Key_Enter, 30},
                          {a.rightEdit(), "12345678", Qt::Key_Return, 249}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        // A double click selects the number shown, which the typing replaces.
        QTest::mouseDClick(c.edit, Qt::LeftButton, Qt::NoModifier, c.edit->rect().center());
        ASSERT_TRUE(c.edit->hasFocus());
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        ASSERT_EQ(c.edit->text(), QString::fromLatin1(c.typed));
        QTest::keyClick(c.edit, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(waitForFrame(*w, sequence, c.frame, true)) << "at " << w->getFrame().frame;
        // The transport keys are the viewer's again.
        EXPECT_FALSE(c.edit->hasFocus());
    }
}

// Ctrl+A in a time code readout selects the code, and the digits typed over it take the digits' places
// beside the separators: Return moves the viewer by the difference.
TEST_F(VideoWindowTest, ATimeCodeSelectedWithCtrlAIsTypedOver)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto sequence = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    sequence->AppendNewTrack(TIMELINE::TrackVideo, true)
        ->Insert(boost::make_shared<TIMELINE::Slug>(makeClip("t", 200), 0, 0, 199));
    w->setTimelineAndFrame(TIMELINE::frame_t(sequence, 10));
    ASSERT_TRUE(waitForFrame(*w, sequence, 10, true));
    for (char const* readout : {"AC", "TC"}) {
        SCOPED_TRACE(readout);
        w->setTimelineAndFrame(TIMELINE::frame_t(sequence, 10));
        ASSERT_TRUE(waitForFrame(*w, sequence, 10, true));
        a.leftBox()->setCurrentIndex(a.leftBox()->findText(QString::fromLatin1(readout)));
        QLineEdit* const edit = a.leftEdit();
        QString const shown = edit->text();
        ASSERT_EQ(shown.size(), 11) << shown.toStdString();
        int const frames = shown.right(2).toInt();
        ASSERT_LT(frames, 15);
        QString const wanted = shown.left(9) + QStringLiteral("%1").arg(frames + 5, 2, 10, QChar('0'));
        QString digits = wanted;
        digits.remove(QRegularExpression(QStringLiteral("\\D")));

        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(edit->selectedText(), shown);
        QTest::keyClicks(edit, digits);
        EXPECT_EQ(edit->text(), wanted);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(waitForFrame(*w, sequence, 15, true)) << "at " << w->getFrame().frame;
    }
}

// A frame shown while the user has a readout in hand, as a grade's redraw brings one, leaves what is
// selected and typed there, while the other readout follows the frame; a kind chosen meanwhile shows at
// once, and leaving the readout without Return shows the frame again.
TEST_F(VideoWindowTest, AFrameShownWhileTheUserTypesInAReadoutLeavesTheTyping)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    ASSERT_TRUE(w->setTimelineFromClip(makeClip("typing", 48)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    VideoWindow::TimelinePtr const timeline = w->getFrame().source;
    QLineEdit* const edit = a.rightEdit();
    ASSERT_EQ(edit->text(), "0000000");

    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    a.frameShown(timeline, 5);
    EXPECT_EQ(edit->selectedText(), "0000000");
    QTest::keyClicks(edit, QStringLiteral("12"));
    a.frameShown(timeline, 6);
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(a.leftEdit()->text(), w->calculateMetaDisplay(TIMELINE::frame_t(timeline, 6), VideoWindow::AC));

    a.rightBox()->setCurrentIndex(a.rightBox()->findText("TF"));
    EXPECT_EQ(edit->text(), w->calculateMetaDisplay(w->getFrame(), VideoWindow::TF));
    QTest::keyClicks(edit, QStringLiteral("3"));
    ASSERT_NE(edit->text(), w->calculateMetaDisplay(w->getFrame(), VideoWindow::TF));
    a.slider()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->text(), w->calculateMetaDisplay(w->getFrame(), VideoWindow::TF));
}

// What the user sees after opening: Play (button, space bar's toggle, the shuttle key) plays at once.
class VideoWindowPlayAfterOpenTest : public VideoWindowTest
{
protected:
    // Frames the scene reports while playing, until one passes `past` or time runs out.
    static std::vector<uint64_t> framesWhilePlaying(VideoWindow& w, uint64_t past)
    {
        std::vector<uint64_t> shown;
        QObject guard;
        QObject::connect(w.view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                         [&](VideoWindow::TimelinePtr timeline, size_t frame, int, TOVA::FrameList, int) {
                             if (timeline && (shown.empty() || shown.back() != frame))
                                 shown.push_back(frame);
                         });
        for (int i = 0; i < 6000 && (shown.empty() || shown.back() <= past); ++i)
            QTest::qWait(10);
        return shown;
    }

    static void expectPlaysInOrder(VideoWindow& w, std::string const& how)
    {
        std::vector<uint64_t> const shown = framesWhilePlaying(w, 15);
        QStringList frames;
        for (uint64_t f : shown)
            frames << QString::number(f);
        std::string const seen = frames.join(' ').toStdString();
        ASSERT_FALSE(shown.empty()) << how << ": nothing played";
        EXPECT_GT(shown.back(), 15u) << how << ", frames: " << seen;
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << how << ", frames: " << seen;
        EXPECT_FALSE(w.isStillMode()) << how;
        EXPECT_EQ(w.view()->getSceneState(), SCENE::Playing) << how;
        w.pause();
    }
};

TEST_F(VideoWindowPlayAfterOpenTest, PlayRightAfterOpeningRunsFromTheShownFrame)
{
    struct Case
    {
        char const* how;
        std::function<bool(VideoWindow&)> open;
        std::function<void(VideoWindow&)> start;
        bool waitForFirstFrame = true;
    };
    auto const clickPlay = [](VideoWindow& v) { v.findChild<QPushButton*>("pushButton_playFwd")->click(); };
    auto sequenceClip = makeClip("seq", 40);
    std::vector<Case> const cases = {
        {"clip, Play button", [&](VideoWindow& v) { return v.setTimelineFromClip(makeClip("a", 40)); },
         clickPlay},
        {"file name, Play button",
         [&](VideoWindow& v) { return v.setTimelineFromFilename(makeClip("b", 40)->path()); }, clickPlay},
        {"sequence, Play button",
         [&](VideoWindow& v) {
             auto sequence = boost::make_shared<TIMELINE::TimeLine_Core>(false);
             sequence->AppendNewTrack(TIMELINE::TrackVideo, true)
                 ->Insert(boost::make_shared<TIMELINE::Slug>(sequenceClip, 0, 0, 39));
             v.setTimelineAndFrame(TIMELINE::frame_t(sequence, 0));
             return true;
         },
         clickPlay},
        {"clip, space bar", [&](VideoWindow& v) { return v.setTimelineFromClip(makeClip("c", 40)); },
         [](VideoWindow& v) { v.togglePlay(); }},
        {"clip, shuttle key", [&](VideoWindow& v) { return v.setTimelineFromClip(makeClip("d", 40)); },
         [](VideoWindow& v) { v.playForwardIncremental(); }},
        {"clip, Play before the first frame",
         [&](VideoWindow& v) { return v.setTimelineFromClip(makeClip("e", 40)); }, clickPlay, false},
    };
    for (Case const& c : cases) {
        // A fresh viewer each time: the fault showed only before the first seek.
        auto w = makeShown(PlayerTypeMain);
        ASSERT_TRUE(c.open(*w)) << c.how;
        if (c.waitForFirstFrame) {
            ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true)) << c.how;
        }
        c.start(*w);
        EXPECT_TRUE(w->findChild<QPushButton*>("pushButton_playFwd")->isChecked()) << c.how;
        expectPlaysInOrder(*w, c.how);
    }
}

TEST_F(VideoWindowTest, HoldToCompareRunsOneComparisonAtATime)
{
    auto w = make(PlayerTypeMain);
    QSignalSpy push(w.get(), &VideoWindow::requestPushLook);
    QSignalSpy pop(w.get(), &VideoWindow::requestPopLook);
    QSignalSpy meta(w.get(), &VideoWindow::requestResetColorCorrectionToMeta);
    w->startDefaultReset();
    w->startMetaReset();
    w->endMetaReset();
    EXPECT_EQ(push.count(), 1);
    EXPECT_EQ(meta.count(), 0);
    EXPECT_EQ(pop.count(), 0);
    w->endDefaultReset();
    EXPECT_EQ(pop.count(), 1);
    EXPECT_FALSE(w->inDefaultReset());
}

TEST_F(VideoWindowTest, SpeedLadderAndPause)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    ASSERT_TRUE(w->setTimelineFromClip(makeClip("p", 20)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    auto* play = w->findChild<QPushButton*>("pushButton_playFwd");
    auto* fast = w->findChild<QPushButton*>("pushButton_fastForward");
    auto* reverse = w->findChild<QPushButton*>("pushButton_playRev");
    auto* fastReverse = w->findChild<QPushButton*>("pushButton_fastReverse");
    QSignalSpy still(w.get(), &VideoWindow::stillModeChanged);

    w->playForwardIncremental();
    EXPECT_TRUE(play->isChecked());
    EXPECT_EQ(a.requested().playMode, SCENE::PlayMode1);
    EXPECT_FALSE(w->isStillMode());
    w->playForwardIncremental();
    EXPECT_TRUE(fast->isChecked());
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(a.requested().playMode, SCENE::PlayMode3);
    w->playForwardIncremental();
    EXPECT_TRUE(fast->isChecked());

    w->playBackwardIncremental();
    EXPECT_TRUE(play->isChecked());
    w->playBackwardIncremental();
    EXPECT_TRUE(reverse->isChecked());
    EXPECT_EQ(a.requested().playMode, SCENE::PlayMode4);
    w->playBackwardIncremental();
    EXPECT_TRUE(fastReverse->isChecked());
    EXPECT_EQ(a.requested().playMode, SCENE::PlayMode6);

    w->pause();
    EXPECT_TRUE(w->isStillMode());
    EXPECT_FALSE(fastReverse->isChecked());
    EXPECT_EQ(still.count(), 2);
}

TEST_F(VideoWindowTest, StoreButtonsTellAClickFromAOneSecondHold)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    ASSERT_TRUE(w->setTimelineFromClip(makeClip("fs", 12)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    w->setTimelineAndFrame(TIMELINE::frame_t(w->getFrame().source, 4));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 4, true));
    auto* store2 = w->findChild<QPushButton*>("btn_store2");
    auto* store1 = w->findChild<QPushButton*>("btn_store1");

    // A click on an empty store shows nothing and leaves the live picture.
    emit store2->pressed();
    emit store2->released();
    EXPECT_EQ(a.shownStore(), 0);
    EXPECT_FALSE(a.store().framestore_valid(2));

    // A hold: the button pops up when the second is over, the release stores and shows the live frame.
    emit store2->pressed();
    ASSERT_TRUE(a.holdTimer().isActive());
    a.holdTimer().stop();
    w->onStoreTimeout();
    EXPECT_FALSE(store2->isChecked());
    emit store2->released();
    EXPECT_TRUE(a.store().framestore_valid(2));
    EXPECT_EQ(a.shownStore(), 2);
    EXPECT_TRUE(store2->isChecked());
    VideoWindow::TimelinePtr stored;
    EXPECT_EQ(a.store().framestore_getFrame(2, stored), 4u);
    EXPECT_NE(stored, w->getFrame().source); // the store holds its own copy

    // With a store on screen a hold on another stores nothing.
    emit store1->pressed();
    a.holdTimer().stop();
    emit store1->released();
    EXPECT_FALSE(a.store().framestore_valid(1));
    EXPECT_TRUE(store2->isChecked());
    EXPECT_EQ(a.shownStore(), 2);

    // Clicking the shown store again goes back to live; so does starting play.
    emit store2->pressed();
    emit store2->released();
    EXPECT_EQ(a.shownStore(), 0);
    EXPECT_FALSE(store2->isChecked());
    emit store2->pressed();
    emit store2->released();
    ASSERT_EQ(a.shownStore(), 2);
    w->findChild<QPushButton*>("pushButton_playFwd")->click();
    EXPECT_EQ(a.shownStore(), 0);
    EXPECT_FALSE(store2->isChecked());
    w->pause();
}

TEST_F(VideoWindowTest, SnapshotsAndStillsGoToTheExporterAndTheBin)
{
    auto w = makeShown(PlayerTypeMain);
    QSignalSpy jobs(w.get(), &VideoWindow::exportSnapshot);
    QSignalSpy bin(w.get(), &VideoWindow::addClipsToBinRequested);
    // No timeline: the shutter sounds, no job.
    w->findChild<QPushButton*>("pushButton_camera")->click();
    EXPECT_EQ(jobs.count(), 0);

    auto clip = makeClip("snap", 60);
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    w->setTimelineAndFrame(TIMELINE::frame_t(w->getFrame().source, 57));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 57));
    w->findChild<QPushButton*>("pushButton_camera")->click();
    w->findChild<QPushButton*>("pushButton_k7q_snapshot")->click();
    ASSERT_EQ(jobs.count(), 2);
    auto const still = jobs.at(0).at(0).value<ExportJobDescriptionPtr>();
    auto const raw = jobs.at(1).at(0).value<ExportJobDescriptionPtr>();
    ASSERT_TRUE(still && raw);
    auto const stillShot = boost::dynamic_pointer_cast<ExportSnapshotJobDescription>(still);
    auto const rawShot = boost::dynamic_pointer_cast<ExportSnapshotJobDescription>(raw);
    ASSERT_TRUE(stillShot && rawShot);
    EXPECT_EQ(stillShot->getFrameNum(), 57u);
    EXPECT_EQ(stillShot->getPreset()->formats.first()->formatType, ExportFormat::TIFF);
    EXPECT_EQ(rawShot->getPreset()->formats.first()->formatType, ExportFormat::K7QTrim);
    EXPECT_EQ(rawShot->getPreset()->name, "Snapshot");

    w->findChild<QPushButton*>("pushButton_still_snapshot")->click();
    ASSERT_EQ(bin.count(), 1);
    auto const added = bin.at(0).at(0).value<QList<VideoWindow::Clipptr_t>>();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->getIn(), 57);
    EXPECT_EQ(added[0]->getOut(), 57);

    QMap<VideoWindow::Clipptr_t, QList<long>> stills;
    stills[clip] = {10, 20, 10};
    w->addStills(stills);
    auto const three = bin.at(1).at(0).value<QList<VideoWindow::Clipptr_t>>();
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[0]->getIn(), 10);
    EXPECT_EQ(three[1]->getIn(), 20);
    EXPECT_EQ(three[2]->getIn(), 10);
    w->addStills({});
    EXPECT_TRUE(bin.at(2).at(0).value<QList<VideoWindow::Clipptr_t>>().isEmpty());
}

class VideoWindowMonitorOutTest : public VideoWindowTest
{
protected:
    void TearDown() override
    {
        context()->setSDIOutputBoard({});
        context()->setSDIOutputDeviceList({});
        VideoWindowTest::TearDown();
    }
    static boost::shared_ptr<ZarnSDI::Context> const& context()
    {
        return TimelineContext::shared()->sdiContext;
    }
    static void cards(std::string const& list)
    {
        std::string error;
        ASSERT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(
            R"({"cards": [)" + list + R"(], "interrupt": "realtime", "keepFrameBytes": false})", &error))
            << error;
    }
    std::unique_ptr<VideoWindow> makeWithSdi(boost::shared_ptr<SDIOutputSettings> const& settings)
    {
        auto w = std::make_unique<VideoWindow>(nullptr, nullptr, nullptr, nullptr,
                                               QMap<ModeSettings, AppWorkspaces>(), settings, PlayerTypeMain,
                                               false);
        w->resize(800, 500);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // Answers the text of the modal box that opens while `action` runs, closing it.
    static QString modalTextDuring(std::function<void()> const& action)
    {
        QString text;
        QTimer::singleShot(0, qApp, [&text] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                for (QLabel* label : modal->findChildren<QLabel*>())
                    text += label->text();
                text += "|" + modal->windowTitle();
                modal->close();
            }
        });
        action();
        QCoreApplication::processEvents(); // the check runs before `text` goes
        return text;
    }
    char const* aja = R"({"family": "aja", "name": "Kona 5", "serial": "AJ100", "outputs": 2})";
};

TEST_F(VideoWindowMonitorOutTest, NoCardUnchecksSilently)
{
    cards("");
    auto settings = boost::make_shared<SDIOutputSettings>();
    ZarnSDI::InitializeSDI(settings);
    auto w = makeWithSdi(settings);
    auto* button = w->findChild<QPushButton*>("pushButton_monitorout");
    QString const shown = modalTextDuring([button] { button->click(); });
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(button->isChecked());
    // V does nothing without a board.
    w->onVideoOutShortcutKey();
    EXPECT_FALSE(button->isChecked());
}

TEST_F(VideoWindowMonitorOutTest, CardsWithoutBoardExplain)
{
    cards(aja);
    auto settings = boost::make_shared<SDIOutputSettings>();
    ZarnSDI::InitializeSDI(settings);
    ASSERT_TRUE(context()->isSdiOutputAvaliable());
    ASSERT_FALSE(context()->getSDIOutputBoard());
    auto w = makeWithSdi(settings);
    auto* button = w->findChild<QPushButton*>("pushButton_monitorout");
    QString const shown = modalTextDuring([button] { button->click(); });
    EXPECT_TRUE(shown.contains("No SDI Output Devices Configured. Please check the SDI Preferences page."));
    EXPECT_TRUE(shown.endsWith("|Monitor Out Failed"));
    EXPECT_FALSE(button->isChecked());
}

TEST_F(VideoWindowMonitorOutTest, SelectedBoardReceivesFramesWithTheLeftReadoutsTimecode)
{
    cards(aja);
    auto settings = boost::make_shared<SDIOutputSettings>();
    auto record = boost::make_shared<DeviceSettings>();
    record->type = DeviceSettings::DeviceKona;
    record->serialNumber = "AJ100";
    record->selected = true;
    record->values = {{"output_channel", int32_t(0)},
                      {"output_format", int32_t(ZarnSDI::Format1080p25)},
                      {"pixel_type", int32_t(ZarnSDI::PixelYuv422_10Bit)},
                      {"burn_in_timecode", false}};
    settings->addDevice("AJ100", record);
    ZarnSDI::InitializeSDI(settings);
    ASSERT_TRUE(context()->getSDIOutputBoard());
    auto w = makeWithSdi(settings);
    VideoWindowTestAccess a(*w);
    settings->notifyChanged();
    EXPECT_EQ(a.sdi()->getOutputDevice(), context()->getSDIOutputBoard());

    ASSERT_TRUE(w->setTimelineFromClip(makeClip("sdi", 24)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    a.leftBox()->setCurrentIndex(a.leftBox()->findText("AC"));
    auto* button = w->findChild<QPushButton*>("pushButton_monitorout");
    button->click();
    EXPECT_TRUE(a.sdi()->isEnabled());
    EXPECT_FALSE(a.zoom()->isEnabled());

    auto const card = SdiSim::SdiSimulation::instance().card("AJ100");
    ASSERT_TRUE(card);
    auto const timeline = w->getFrame().source;
    // The paused picture goes out with the absolute code the left readout shows.
    QString const expected = w->calculateMetaDisplay(TIMELINE::frame_t(timeline, 0), VideoWindow::AC);
    w->updateTimeDisplay(w->getFrame());
    EXPECT_EQ(a.leftEdit()->text(), expected);
    ASSERT_EQ(expected.size(), 11);
    bool received = false;
    std::string seen;
    for (int i = 0; i < 6000 && !received; ++i) {
        QTest::qWait(10);
        for (SdiSim::FrameRecord const& frame : card->frames()) {
            if (frame.timecode)
                seen = *frame.timecode;
            received = received || (frame.timecode && QString::fromStdString(*frame.timecode) == expected);
        }
    }
    EXPECT_TRUE(received) << "expected " << expected.toStdString() << ", last seen " << seen;

    // Switching off restores the zoom box.
    button->click();
    EXPECT_FALSE(a.sdi()->isEnabled());
    EXPECT_TRUE(a.zoom()->isEnabled());
}

TEST_F(VideoWindowTest, KeysJogAndControlSurfaceActions)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    QSignalSpy markers(w.get(), &VideoWindow::addMarkerRequested);
    QSignalSpy exitFull(w.get(), &VideoWindow::sigExitFullScreenMode);
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    EXPECT_TRUE(static_cast<QObject*>(w.get())->eventFilter(w.get(), &three));
    ASSERT_EQ(markers.count(), 1);
    EXPECT_EQ(markers.at(0).at(0).toInt(), 3);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(static_cast<QObject*>(w.get())->eventFilter(w.get(), &escape));
    EXPECT_EQ(exitFull.count(), 0);

    ASSERT_TRUE(w->setTimelineFromClip(makeClip("jog", 30)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0));
    w->setTimelineAndFrame(TIMELINE::frame_t(w->getFrame().source, 10));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 10));
    PLXActionEvent jog(PLXActionEventHandler::PLXActionEvent_Player_Jog, 0, -2.5, false);
    w->plxActionEventOccurred(&jog);
    EXPECT_TRUE(waitForFrame(*w, nullptr, 7, false));

    PLXActionEvent loop(PLXActionEventHandler::PLXActionEvent_Player_Loop, 0, 0, true);
    w->plxActionEventOccurred(&loop);
    EXPECT_TRUE(w->findChild<QPushButton*>("pushButton_loop")->isChecked());
    EXPECT_TRUE(a.requested().loop);
    PLXActionEvent mark(PLXActionEventHandler::PLXActionEvent_Player_Mark, 0, 0, true);
    w->plxActionEventOccurred(&mark);
    EXPECT_EQ(markers.last().at(0).toInt(), -1);
}

TEST_F(VideoWindowTest, FullScreenFloatsTheStripsAndPutsThemBack)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    QSignalSpy exitFull(w.get(), &VideoWindow::sigExitFullScreenMode);
    w->setFullscreenMode(true);
    EXPECT_TRUE(a.topBar()->isWindow());
    EXPECT_TRUE(a.controls()->isWindow());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(static_cast<QObject*>(w.get())->eventFilter(w.get(), &escape));
    EXPECT_EQ(exitFull.count(), 1);
    w->setFullscreenMode(false);
    auto* layout = static_cast<QVBoxLayout*>(w->layout());
    EXPECT_EQ(layout->itemAt(0)->widget(), a.topBar());
    EXPECT_EQ(layout->itemAt(layout->count() - 1)->widget(), a.controls());
    EXPECT_FALSE(a.topBar()->isWindow());
    EXPECT_TRUE(a.topBar()->isVisible());
}

// With "Update Scopes on Playback" off the played frames go to the scopes as playing (greyed out); the
// frame left on screen when the user stops is offered as still, as after a step.
TEST_F(VideoWindowTest, StoppingPlaybackOffersTheShownFrameToTheScopes)
{
    auto w = makeShown(PlayerTypeMain);
    ASSERT_TRUE(w->setTimelineFromClip(makeClip("scopes", 40)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    auto* play = w->findChild<QPushButton*>("pushButton_playFwd");
    ASSERT_NE(play, nullptr);
    struct Offer
    {
        bool still;
        int frames;
    };
    std::vector<Offer> offers;
    QObject guard;
    QObject::connect(w.get(), &VideoWindow::stillHistogram, &guard,
                     [&](bool still, bool, TOVA::Frame::FrameType, TOVA::FrameList frames, QSize) {
                         offers.push_back({still, int(frames.size())});
                     });

    play->click();
    for (int i = 0; i < 6000 && w->getFrame().frame < 5; ++i)
        QTest::qWait(10);
    ASSERT_GE(w->getFrame().frame, 5u) << "nothing played";
    ASSERT_FALSE(offers.empty());
    EXPECT_FALSE(offers.back().still);

    play->click(); // the same button stops
    ASSERT_TRUE(w->isStillMode());
    ASSERT_FALSE(offers.empty());
    EXPECT_TRUE(offers.back().still) << "the frame shown is offered at once, with no step";
    EXPECT_GT(offers.back().frames, 0);
}

// A decode chosen in the box while the viewer rests on a frame: until the frame comes at its new size the
// old picture stays, and the first picture of the new size is the frame the viewer was on, never a
// neighbour or the clip's first frame.
TEST_F(VideoWindowTest, ADecodeChosenInTheBoxShowsTheSameFrameAtItsSize)
{
    struct Case
    {
        char const* from;
        char const* to;
    } const cases[] = {{"1/8", "Full"}, {"Full", "1/4"}, {"1/2", "Full"}};
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    boost::shared_ptr<TOVA::K7QClip> const clip = makeClip("decode", 40);
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    VideoWindow::TimelinePtr const timeline = a.requested().timeline;
    struct Shown
    {
        size_t frame;
        int width;
    };
    std::vector<Shown> shown;
    QObject guard;
    QObject::connect(w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                     [&](VideoWindow::TimelinePtr, size_t frame, int, TOVA::FrameList frames, int) {
                         int const width = frames.isEmpty() || !frames.front().image
                                               ? 0
                                               : frames.front().image->getImageWidth();
                         shown.push_back({frame, width});
                     });
    auto const processUntil = [](auto&& done) {
        QDeadlineTimer const deadline(60000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    };
    uint64_t at = 7;
    for (Case const& test : cases) {
        SCOPED_TRACE(std::string(test.from) + " to " + test.to);
        a.decode()->setCurrentIndex(a.decode()->findText(test.from));
        w->setTimelineAndFrame(TIMELINE::frame_t(timeline, at));
        ASSERT_TRUE(waitForFrame(*w, timeline, at, true));
        // The frame at the old size is on screen before the change.
        ASSERT_TRUE(processUntil(
            [&] { return !shown.empty() && shown.back().frame == at && shown.back().width > 0; }));
        int const before = shown.back().width;
        shown.clear();

        // Chosen as a user does: the box's list opens and the entry is picked in it.
        TovaDropDown* const box = a.decode();
        box->showPopup();
        QAbstractItemView* const list = box->view();
        list->setCurrentIndex(list->model()->index(box->findText(test.to), 0));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(box->currentText(), test.to);
        ASSERT_TRUE(processUntil([&] {
            return std::any_of(shown.begin(), shown.end(), [&](Shown const& s) { return s.width != before; });
        }));
        auto const first =
            std::find_if(shown.begin(), shown.end(), [&](Shown const& s) { return s.width != before; });
        EXPECT_EQ(first->frame, at) << "the first frame at the new size";
        for (Shown const& s : shown)
            EXPECT_EQ(s.frame, at) << "a frame shown after the change, " << s.width << " wide";
        EXPECT_EQ(w->getFrame().frame, at);
        at += 5;
    }
}

// The rate readout while a clip plays after the viewer sat idle on its first frame: a rate with three
// decimals, measured from the frames shown, never the burst of a schedule that lagged behind.
TEST_F(VideoWindowTest, TheFrameRateReadoutShowsTheMeasuredRateWhilePlaying)
{
    auto w = makeShown(PlayerTypeMain);
    boost::shared_ptr<TOVA::K7QClip> const clip = makeClip("rate", 200);
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    double const rate = clip->frame_rate().fps;
    ASSERT_GT(rate, 0.0);
    // Long enough for the picture to rest.
    QTest::qWait(1500);

    VideoWindowTestAccess a(*w);
    QStringList texts;
    QElapsedTimer clock;
    std::vector<std::pair<qint64, uint64_t>> shown;
    QObject guard;
    QObject::connect(w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                     [&](VideoWindow::TimelinePtr timeline, size_t frame, int, TOVA::FrameList, int) {
                         if (timeline)
                             shown.emplace_back(clock.elapsed(), frame);
                     });
    clock.start();
    w->findChild<QPushButton*>("pushButton_playFwd")->click();
    while (clock.elapsed() < 60000 && (shown.empty() || shown.back().second < 150)) {
        QTest::qWait(20);
        if (!texts.contains(a.fpsLabel()->text()))
            texts << a.fpsLabel()->text();
    }
    w->pause();
    ASSERT_FALSE(shown.empty());
    ASSERT_GE(shown.back().second, 150u) << "nothing played";
    QRegularExpression const format(QStringLiteral("^\\d+\\.\\d{3}$"));
    for (QString const& text : texts) {
        if (text == QLatin1String("0.00 fps"))
            continue;
        SCOPED_TRACE(texts.join(", ").toStdString());
        // After a stall the frames catch up without sleeping, so a reading may lie above the clip's rate.
        EXPECT_TRUE(format.match(text).hasMatch()) << text.toStdString();
    }
    // The frames come at the clip's pace from the start.
    auto const first = std::find_if(shown.begin(), shown.end(), [](auto const& s) { return s.second >= 10; });
    auto const later = std::find_if(shown.begin(), shown.end(), [](auto const& s) { return s.second >= 70; });
    ASSERT_TRUE(first != shown.end() && later != shown.end());
    EXPECT_GE(later->first - first->first, qint64(60 / rate * 1000 * 0.8));
    // How near the clip's pace a machine plays is the playback benchmark's to measure.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_GT(texts.last().toDouble(), 0.0) << texts.join(", ").toStdString();
}

// A clip whose file was cut in half opens with the frames left and says under the picture that it is
// damaged; a whole clip shown after it does not.
TEST_F(VideoWindowTest, AClipCutShortSaysUnderThePictureThatItIsDamaged)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    std::string const folder = dir.path() + "/cut";
    QDir().mkpath(QString::fromStdString(folder));
    std::string const path = pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 24);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    auto const cut = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
    ASSERT_TRUE(cut->is_loaded());
    EXPECT_GT(cut->frame_count(), 0);
    EXPECT_LT(cut->frame_count(), 24);
    ASSERT_TRUE(w->setTimelineFromClip(cut));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    w->updateTimeDisplay(w->getFrame());
    EXPECT_TRUE(a.clipNameLabel()->text().endsWith(QStringLiteral("(damaged)")))
        << a.clipNameLabel()->text().toStdString();
    EXPECT_TRUE(a.clipNameLabel()->toolTip().startsWith(QStringLiteral("Damaged clip")))
        << a.clipNameLabel()->toolTip().toStdString();

    ASSERT_TRUE(w->setTimelineFromClip(makeClip("whole", 24)));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    w->updateTimeDisplay(w->getFrame());
    EXPECT_FALSE(a.clipNameLabel()->text().contains(QStringLiteral("damaged")));
    EXPECT_TRUE(a.clipNameLabel()->toolTip().isEmpty());
}

// A frame whose image block lost its length on the card: Right steps onto it, showing it as damaged, and
// past it, as Play runs through it; the spinner ends each time, and the browser, which had no reason to
// doubt the clip before, marks it damaged and names the frame from then on.
TEST_F(VideoWindowTest, StepsPassAFrameWhoseBlockIsDamagedAndTheClipSaysSo)
{
    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    ZarnTovaApplicationActions actions;
    actions.connectTo(nullptr, w.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    QApplication::setActiveWindow(w.get());
    std::string const folder = dir.path() + "/zero";
    QDir().mkpath(QString::fromStdString(folder));
    pellix::test::K7QFixtureOptions options;
    options.frames = 8;
    options.zeroLength = {4};
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), options));

    // The browser's row of the clip, loaded by its tip as a hover loads it.
    FileBrowserTableModel browser(nullptr);
    browser.addClip(path);
    ASSERT_EQ(browser.rowCount(), 1);
    QModelIndex const row = browser.index(0, FileBrowserTableColumns::FilenameIndex);
    QString const tipBefore = row.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tipBefore.startsWith(QStringLiteral("Name: "))) << tipBefore.toStdString();
    EXPECT_FALSE(row.data(Qt::BackgroundRole).isValid());

    auto const clip = boost::make_shared<TOVA::K7QClip>(path);
    ASSERT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->frame_count(), 8);
    auto* const error = w->findChild<QLabel*>("label_clipError");
    ASSERT_NE(error, nullptr);
    auto const spinning = [&] {
        return w->view()->delayIndicator() && w->view()->delayIndicator()->isVisible();
    };
    // The viewer tells the browser the moment it learns of the damage, as the main window joins them; the
    // row is painted again then, not at the next click.
    QSignalSpy found(w.get(), &VideoWindow::clipFoundDamaged);
    QObject::connect(
        w.get(), &VideoWindow::clipFoundDamaged, &browser,
        [&browser](VideoWindow::Clipptr_t damaged) { browser.clipStateChanged(damaged->path()); });
    QList<bool> repaintedWithMark;
    QObject::connect(&browser, &QAbstractItemModel::dataChanged, &browser,
                     [&](QModelIndex const& from, QModelIndex const&, QVector<int> const& roles) {
                         if (from.row() == 0 && roles.contains(Qt::BackgroundRole))
                             repaintedWithMark << row.data(Qt::BackgroundRole).canConvert<QBrush>();
                     });
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    for (uint64_t frame = 1; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        QTest::keyClick(w.get(), Qt::Key_Right);
        ASSERT_TRUE(waitForFrame(*w, nullptr, frame, true)) << "stopped at " << w->getFrame().frame;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !spinning(); }, 60000)) << "the spinner never stopped";
        EXPECT_EQ(error->isVisible(), frame == 4) << error->text().toStdString();
        EXPECT_EQ(found.isEmpty(), frame < 4);
        if (frame == 4) {
            EXPECT_EQ(error->text(), clip->name() + ": this frame is damaged and cannot be shown");
            EXPECT_TRUE(a.clipNameLabel()->text().endsWith(QStringLiteral("(damaged)")))
                << a.clipNameLabel()->text().toStdString();
            ASSERT_FALSE(repaintedWithMark.isEmpty());
            EXPECT_TRUE(repaintedWithMark.first());
        }
    }
    // Back over it with Left, and through it playing.
    for (uint64_t frame = 6; frame >= 3; --frame) {
        QTest::keyClick(w.get(), Qt::Key_Left);
        ASSERT_TRUE(waitForFrame(*w, nullptr, frame, true)) << "stopped at " << w->getFrame().frame;
    }
    w->findChild<QPushButton*>("pushButton_playFwd")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->getFrame().frame == 7; }, 60000)) << w->getFrame().frame;
    w->pause();

    // The clip and every view of its files say what is lost.
    QString const warning = clip->getWarningText();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Damaged clip: "))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("the frame at 10:00:00:04 in ")) &&
                warning.contains(QStringLiteral("says it is 0 bytes long")))
        << warning.toStdString();
    QString const tipAfter = row.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tipAfter.startsWith(warning + QLatin1Char('\n'))) << tipAfter.toStdString();
    EXPECT_TRUE(tipAfter.contains(QStringLiteral("\nFrame Count: 8")));
    EXPECT_TRUE(row.data(Qt::BackgroundRole).canConvert<QBrush>());
}

// Descriptors of this process open on the file at `path`.
int openDescriptorsOn(std::string const& path)
{
    std::error_code error;
    std::filesystem::path const wanted = std::filesystem::canonical(path, error);
    int count = 0;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unread;
        std::filesystem::path const target = std::filesystem::read_symlink(entry.path(), unread);
        count += !unread && target == wanted;
    }
    return count;
}

// Holds, on the shared decoders' own threads, each decode of one clip from a frame on until released.
class DecodeHold
{
public:
    DecodeHold(K7QSDK::Clip const* clip, uint64_t fromFrame) : m_clip(clip), m_from(fromFrame)
    {
        K7Q::Context& decoders = *TimelineContext::shared()->decodeContext;
        auto const slot = [this](boost::shared_ptr<K7Q::ImageRequest> request) { hold(request); };
        m_connections.emplace_back(decoders.softwareDecoder()->jobStartedSignal.connect(slot));
        m_connections.emplace_back(decoders.asyncDecoder()->jobStartedSignal.connect(slot));
    }
    ~DecodeHold() { release(); }

    int held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_held.size());
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }
    std::vector<boost::shared_ptr<K7Q::ImageRequest>> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    static bool decodersBusy()
    {
        K7Q::Context& decoders = *TimelineContext::shared()->decodeContext;
        return decoders.softwareDecoder()->isBusy() || decoders.asyncDecoder()->isBusy();
    }

private:
    void hold(boost::shared_ptr<K7Q::ImageRequest> const& request)
    {
        if (!request || request->clip() != m_clip || request->frame() < m_from)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_released)
            return;
        m_held.push_back(request);
        m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
    }

    K7QSDK::Clip const* m_clip;
    uint64_t m_from;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::vector<boost::shared_ptr<K7Q::ImageRequest>> m_held;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// Ejecting the volume of the shown clip while one of its decodes is held, in each thing a viewer does:
// the window's loop turns at once, the viewer lets go of the clip, and the held decode, let go after the
// close, finds the clip closed and reads nothing: no descriptor of the file is open at any point after.
TEST_F(VideoWindowTest, EjectingTheShownClipNeitherWaitsForItsDecodesNorLetsThemReadIt)
{
    struct Case
    {
        char const* what;
        std::function<void(VideoWindow&)> start;
    };
    std::vector<Case> const cases = {
        {"during a precache run", [](VideoWindow&) {}},
        {"during playback", [](VideoWindow& v) { v.findChild<QPushButton*>("pushButton_playFwd")->click(); }},
        {"after a seek", [](VideoWindow& v) { v.scrubToFrame(20); }},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const name = "volume" + std::to_string(n++);
        auto const clip = makeClip(name, 48);
        std::string const file = clip->path().toStdString();
        auto w = makeShown(PlayerTypeMain);
        ASSERT_TRUE(w->setTimelineFromClip(clip));
        ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));

        DecodeHold hold(clip->getClip(), 3);
        c.start(*w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hold.held() > 0; }, 60000)) << "no decode reached the hold";

        QElapsedTimer clock;
        qint64 turned = -1;
        QTimer::singleShot(0, [&] { turned = clock.elapsed(); });
        clock.start();
        EXPECT_TRUE(TOVA::K7QClip::eject(QString::fromStdString(dir.path() + "/" + name)));
        qint64 const closeTook = clock.elapsed();
        EXPECT_TRUE(QTest::qWaitFor([&] { return turned >= 0; }, 60000));
        // The old close polled the decoders for up to two seconds; a held decode kept it there, and the
        // loop's next turn behind it.
        EXPECT_LT(closeTook, 1900) << "the close waited for the held decode";
        EXPECT_LT(turned, 1900) << "the event loop did not turn before the old close's limit";
        EXPECT_FALSE(clip->is_loaded());
        // The viewer shows the clip until the frame that replaces it is drawn: later on a busy machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->getCurrentClip() != clip; }, 30000))
            << "the viewer still shows the ejected clip";
        EXPECT_EQ(openDescriptorsOn(file), 0) << "the close left a descriptor of the ejected file open";

        hold.release();
        EXPECT_TRUE(QTest::qWaitFor([] { return !DecodeHold::decodersBusy(); }, 60000));
        for (auto const& request : hold.requests())
            EXPECT_NE(request->getDecodeStatus(), K7QSDK::DecodeOK)
                << "frame " << request->frame() << " was decoded from the closed clip";
        EXPECT_EQ(openDescriptorsOn(file), 0) << "a decode let go after the close opened the file again";
        w->pause();
    }
}

// A read whose file never opens (a dead volume) holds the eject no longer than the close's limit, and the
// log says why; once the read ends it leaves nothing open.
TEST_F(VideoWindowTest, EjectingWhileAReadIsStuckIsBoundedAndLogged)
{
    auto const log = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(log);
    auto const clip = makeClip("deadvolume", 48);
    std::string const file = clip->path().toStdString();
    auto w = makeShown(PlayerTypeMain);
    ASSERT_TRUE(w->setTimelineFromClip(clip));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    w->pause();
    QTest::qWait(200);
    ASSERT_TRUE(QTest::qWaitFor([] { return !DecodeHold::decodersBusy(); }, 60000));

    // The file turns into a pipe: the next read's open waits for a writer that does not come.
    clip->getClip()->CloseFileHandles();
    std::filesystem::rename(file, file + ".kept");
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    w->scrubToFrame(30);
    ASSERT_TRUE(QTest::qWaitFor([] { return pellix::test::aThreadWaitsToOpenAPipe(); }, 60000))
        << "the read should be stuck in its open";
    ASSERT_TRUE(DecodeHold::decodersBusy());

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(TOVA::K7QClip::eject(QString::fromStdString(dir.path() + "/deadvolume")));
    qint64 const closeTook = clock.elapsed();
    EXPECT_GE(closeTook, 1900);
    EXPECT_LT(closeTook, 6000) << "the close was not bounded";
    EXPECT_TRUE(log->contains("a read of its files was still under way"));

    int const writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !DecodeHold::decodersBusy(); }, 60000));
    ::close(writer);
    EXPECT_EQ(openDescriptorsOn(file), 0);
}

// Counts what the process-wide logger writes while it lives.
struct CountingLog : LogSink
{
    void log(int, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++lines;
        refused += std::string(line).find("refused") != std::string::npos;
    }
    void flush() override {}
    std::mutex mutex;
    int lines = 0;
    int refused = 0;
};

// OpenImageIO's average of each channel of a file, in levels of its 8 bits.
std::vector<double> oiioAverages(QString const& file)
{
    QProcess stats;
    stats.start(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), file});
    if (!stats.waitForFinished(600000) || stats.exitCode() != 0)
        return {};
    for (QString const& line : QString::fromUtf8(stats.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        QString const trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1String("Stats Avg:")))
            continue;
        QStringList const parts = trimmed.mid(10).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<double> averages;
        for (int c = 0; c < 3 && c < parts.size(); ++c)
            averages.push_back(parts.at(c).toDouble());
        return averages;
    }
    return {};
}

TEST_F(VideoWindowTest, AStillSequenceOpensShowsItsFirstFrameAndPlays)
{
    // Thirty plain 8-bit TIFFs as OpenImageIO writes them; the first is a gradient, the others grey.
    std::vector<QString> files;
    for (int i = 1; i <= 30; ++i) {
        files.push_back(QString::fromStdString(dir.file("shot_" + std::to_string(1000 + i) + ".tif")));
        QString const pattern = i == 1 ? QStringLiteral("fill:topleft=0,0,0:topright=1,0,0:bottomleft=0,0,1:"
                                                        "bottomright=1,1,1")
                                       : QStringLiteral("constant:color=0.5,0.5,0.5");
        ASSERT_EQ(QProcess::execute(QStringLiteral("oiiotool"),
                                    {QStringLiteral("--pattern"), pattern, QStringLiteral("64x32"),
                                     QStringLiteral("3"), QStringLiteral("-d"), QStringLiteral("uint8"),
                                     QStringLiteral("-o"), files.back()}),
                  0);
    }
    auto const log = boost::make_shared<CountingLog>();
    Logger::Instance().addSink(log);

    auto w = makeShown(PlayerTypeMain);
    QObject guard;
    QImage first;
    QObject::connect(w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                     [&](VideoWindow::TimelinePtr timeline, size_t frame, int, TOVA::FrameList list, int) {
                         if (timeline && frame == 0 && first.isNull() && !list.isEmpty() &&
                             list.first().image && list.first().image->isDecodeOk())
                             first = pellix::test::viewerPicture(*list.first().image);
                     });
    ASSERT_TRUE(w->setTimelineFromFilename(files.front()));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true)) << "the first frame was never shown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.isNull(); }, 60000));

    std::vector<double> const expected = oiioAverages(files.front());
    ASSERT_EQ(expected.size(), 3u);

    std::vector<double> shown(3, 0.0);
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            for (int c = 0; c < 3; ++c)
                shown[std::size_t(c)] += first.constScanLine(y)[x * 3 + c];
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shown[std::size_t(c)] / double(first.width() * first.height()), expected[std::size_t(c)],
                    1.5)
            << "channel " << c;

    // Play runs on through the files, and a second of it writes a bounded log.
    w->findChild<QPushButton*>("pushButton_playFwd")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->getFrame().frame >= 10; }, 60000)) << w->getFrame().frame;
    w->pause();
    std::lock_guard<std::mutex> lock(log->mutex);
    EXPECT_EQ(log->refused, 0);
    EXPECT_LT(log->lines, 2000);
}

// Grey files as OpenImageIO writes them, five 8-bit TIFFs unless told otherwise; the path of the first.
QString writeGreySequence(pellix::test::TempDir& dir, std::string const& stem,
                          std::string const& type = "tif", char const* depth = "uint8", int count = 5)
{
    QString first;
    for (int i = 1; i <= count; ++i) {
        QString const file =
            QString::fromStdString(dir.file(stem + "_" + std::to_string(1000 + i) + "." + type));
        if (QProcess::execute(QStringLiteral("oiiotool"),
                              {QStringLiteral("--pattern"), QStringLiteral("constant:color=0.5,0.5,0.5"),
                               QStringLiteral("64x32"), QStringLiteral("3"), QStringLiteral("-d"),
                               QString::fromLatin1(depth), QStringLiteral("-o"), file}) != 0)
            return QString();
        if (first.isEmpty())
            first = file;
    }
    return first;
}

TEST_F(VideoWindowTest, AClipWhoseFramesCannotBeShownHasItsErrorAboveThePictureAndNoSpinner)
{
    QString const first = writeGreySequence(dir, "refused");
    ASSERT_FALSE(first.isEmpty());
    auto const sequence = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(ClipFactory::clip(first, 0));
    ASSERT_TRUE(sequence);
    ASSERT_TRUE(sequence->is_loaded());
    sequence->setGammaCurve(ClipLookTypes::GammaCurveType(3)); // "ZarnLog": no curve from it to Rec. 709
    auto const log = boost::make_shared<CountingLog>();
    Logger::Instance().addSink(log);
    auto const conversionLines = [&] {
        std::lock_guard<std::mutex> lock(log->mutex);
        return log->refused;
    };

    auto w = makeShown(PlayerTypeMain);
    auto* const error = w->findChild<QLabel*>("label_clipError");
    ASSERT_NE(error, nullptr);
    auto const spinning = [&] {
        return w->view()->delayIndicator() && w->view()->delayIndicator()->isVisible();
    };
    auto const raw = makeClip("before", 6);
    ASSERT_TRUE(w->setTimelineFromClip(raw));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    EXPECT_FALSE(error->isVisible());

    // The refused sequence after a clip that showed: its error, the spinner gone, the log told once.
    ASSERT_TRUE(w->setTimelineFromClip(sequence));
    QString const expected =
        sequence->name() + ": No colour conversion from REC709/ZARNLOG to REC709/REC709: frames refused";
    EXPECT_TRUE(QTest::qWaitFor([&] { return error->isVisible() && error->text() == expected; }, 60000))
        << error->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !spinning(); }, 60000)) << "the spinner never stopped";
    EXPECT_EQ(VideoWindowTestAccess(*w).lastUpdatedTimeline(),
              w->view()->videoQuad()->requestedParams().timeline);
    w->findChild<QPushButton*>("pushButton_playFwd")->click();
    QTest::qWait(1000);
    w->pause();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(conversionLines(), 1);

    // Once it converts again the line goes and its frame shows.
    sequence->setGammaCurve(ClipLookTypes::GammaCurveType(1));
    QObject guard;
    bool shown = false;
    QObject::connect(w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                     [&](VideoWindow::TimelinePtr timeline, size_t frame, int, TOVA::FrameList list, int) {
                         shown = shown ||
                                 (timeline && timeline->getClip(long(frame)) == sequence && !list.isEmpty() &&
                                  list.first().image && list.first().image->isDecodeOk());
                     });
    w->redrawCurrentFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown && !error->isVisible(); }, 60000));

    // A raw clip whose file is gone: its open error, and no line once a clip that opens is shown.
    auto const offline = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(dir.file("gone/C009.K7Q")));
    ASSERT_FALSE(offline->is_loaded());
    ASSERT_TRUE(w->setTimelineFromClip(offline));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), offline->name() + ": " + offline->error_text());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !spinning(); }, 60000)) << "the spinner never stopped";
    ASSERT_TRUE(w->setTimelineFromClip(raw));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    EXPECT_FALSE(error->isVisible());
}

// Playing from the first frame: the viewer reports each frame the picture shows, once and in order, so
// that its readouts, slider and scopes follow every one. Frame dropping stays off in the viewer; a GUI
// thread busy at the start of play must not lose the reports of the first frames.
TEST_F(VideoWindowTest, PlayingFromTheFirstFrameReportsEveryFrameInOrder)
{
    struct Case
    {
        char const* what;
        std::function<bool(VideoWindow&)> open;
        int frames;
    };
    std::vector<Case> const cases = {
        // 60 frames a second: more than the GUI thread's 25 ms turns take.
        {"raw clip at 60 fps, Full decode",
         [&](VideoWindow& v) {
             k7q::ClipSpec spec = pellix::test::tinySpec();
             spec.fpsNumerator = 60;
             std::string const folder = dir.path() + "/numbered";
             QDir().mkpath(QString::fromStdString(folder));
             auto const clip = boost::make_shared<TOVA::K7QClip>(
                 QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 48)));
             if (!v.setTimelineFromClip(clip))
                 return false;
             VideoWindowTestAccess(v).decode()->setCurrentIndex(0); // "Full"
             return true;
         },
         48},
        {"TIFF sequence",
         [&](VideoWindow& v) {
             return v.setTimelineFromFilename(writeGreySequence(dir, "tif", "tif", "uint8", 8));
         },
         8},
        // 10-bit, as film scanners and graders write them.
        {"DPX sequence",
         [&](VideoWindow& v) {
             return v.setTimelineFromFilename(writeGreySequence(dir, "dpx", "dpx", "uint10", 8));
         },
         8},
    };
    auto const log = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(log);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = makeShown(PlayerTypeMain);
        VideoWindowTestAccess a(*w);
        ASSERT_TRUE(c.open(*w));
        ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
        EXPECT_FALSE(a.requested().allowDroppingFrames);
        std::vector<int> reported;
        std::vector<int> pictured;
        QObject guard;
        QObject::connect(w.get(), &VideoWindow::sigSliderFrameNumChanged, &guard,
                         [&](int frame) { reported.push_back(frame); });
        QObject::connect(w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                         [&](VideoWindow::TimelinePtr timeline, size_t, int, TOVA::FrameList list, int) {
                             if (timeline && !list.isEmpty() && list.first().image)
                                 pictured.push_back(list.first().image->getFrameNumber());
                             else if (timeline)
                                 pictured.push_back(-1);
                         });
        log->take();
        w->findChild<QPushButton*>("pushButton_playFwd")->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !reported.empty() && reported.back() == c.frames - 1 && w->isStillMode(); }, 30000))
            << reported.size() << " reports, the last " << (reported.empty() ? -1 : reported.back()) << ", "
            << pictured.size() << " pictures, the last " << (pictured.empty() ? -1 : pictured.back())
            << (w->isStillMode() ? ", stopped" : ", still playing");
        // The viewer's own account of the play, once it has stopped. It counts the drawing passes that
        // followed a new frame, so the frame on screen when Play was pressed may count again and the last
        // frame's pass may come after the pause: it is within two of the frames played.
        std::vector<int> played;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (auto const& [level, line] : log->take()) {
                    QRegularExpressionMatch const m = QRegularExpression(QStringLiteral("^Played (\\d+) "))
                                                          .match(QString::fromStdString(line));
                    if (m.hasMatch())
                        played.push_back(m.captured(1).toInt());
                }
                return !played.empty();
            },
            5000))
            << "no \"Played\" line";
        EXPECT_EQ(played.size(), 1u);
        if (!played.empty()) {
            EXPECT_NEAR(played.front(), c.frames, 2);
        }
        std::vector<int> expected;
        for (int f = 1; f < c.frames; ++f)
            expected.push_back(f);
        // The frame on screen when Play was pressed is reported until play moves on.
        for (std::vector<int>* list : {&reported, &pictured})
            while (!list->empty() && list->front() == 0)
                list->erase(list->begin());
        EXPECT_EQ(reported, expected);
        EXPECT_EQ(pictured, expected);
    }
}

// The same play on a private X display, where the window is exposed and drawn as on a desktop.
TEST_F(VideoWindowTest, PlayingFromTheFirstFrameOnAnXDisplayReportsEveryFrameInOrder)
{
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    auto const run = pellix::test::runCaseOnDisplay(
        xvfb.display(), nullptr,
        QStringLiteral("VideoWindowTest.PlayingFromTheFirstFrameReportsEveryFrameInOrder"));
    std::string const output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << output;
}

// A raw eye whose frames cannot be developed any more: it gives no graph, until it is let develop again.
// It counts the graphs it is asked for.
class EyeWithoutPicture : public TOVA::K7QClip
{
public:
    using K7QClip::createDecodeGraph;
    using K7QClip::K7QClip;
    NodePtr createDecodeGraph(TOVA::Context* context, TOVA::FrameContext const& request, std::string& key,
                              unsigned long& width, unsigned long& height) override
    {
        ++graphsAsked;
        if (refusing.load())
            return NodePtr();
        return K7QClip::createDecodeGraph(context, request, key, width, height);
    }
    std::atomic<bool> refusing{true};
    std::atomic<int> graphsAsked{0};
};

// One eye of a 48-frame pair, 108 lines high, its time code `timecodeDelay` frames after the left eye's.
QString writeStereoEye(pellix::test::TempDir& dir, char position, int width, int timecodeDelay)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = width;
    spec.height = 108;
    spec.cameraPosition = position;
    spec.clip = 20;
    spec.absTimecodeStart += timecodeDelay;
    std::string const folder = dir.path() + "/" + position;
    QDir().mkpath(QString::fromStdString(folder));
    pellix::test::K7QFixtureOptions options;
    options.frames = 48;
    return QString::fromStdString(pellix::test::makeK7QClip(folder, spec, options));
}

// A pair whose right eye gives no picture: in every combined view the pair's error says which view and why,
// the view is logged once however long it plays, and the 2D view of the left eye still shows its picture.
TEST_F(VideoWindowTest, AStereoViewThatCannotBeComposedIsRefusedOnceAndShownAsThePairsError)
{
    auto const log = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(log);
    auto const left = boost::make_shared<TOVA::K7QClip>(writeStereoEye(dir, 'L', 192, 0));
    auto const right = boost::make_shared<EyeWithoutPicture>(writeStereoEye(dir, 'R', 144, 2));
    ASSERT_TRUE(left->is_loaded() && right->is_loaded());
    auto const pair = boost::make_shared<TOVA::Clip3d>(left, right, 2);

    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto* const error = w->findChild<QLabel*>("label_clipError");
    ASSERT_TRUE(w->setTimelineFromClip(pair));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    EXPECT_FALSE(error->isVisible()) << error->text().toStdString();
    QObject guard;
    bool pictured = false;
    QObject::connect(w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                     [&](VideoWindow::TimelinePtr timeline, size_t, int, TOVA::FrameList list, int) {
                         pictured = pictured || (timeline && !list.isEmpty() && list.first().image &&
                                                 list.first().image->isDecodeOk());
                     });

    // By menu text: the view the error names.
    std::map<QString, QString> const views = {
        {"Side-by-Side (Half)", "side by side"},
        {"Top-and-Bottom", "top and bottom (left eye on top)"},
        {"DLP Quincunx", "pixel interleave"},
        {"Line Interleave Left", "line interleave (left eye first)"},
        {"Line Interleave Right", "line interleave (right eye first)"},
        {"CheckerBoard", "checkerboard"},
        {"Difference", "difference"},
        {"Overlay 50%", "overlay 50%"},
        {"Color Anaglyph Red/Cyan", "red/cyan anaglyph"},
        {"Optimized Anaglyph", "optimized anaglyph"},
        {"Half-Color Anaglyph", "half-colour anaglyph"},
        {"True Anaglyph", "true anaglyph"},
    };
    QAction* lastRefused = nullptr;
    QString lastRefusal;
    for (QAction* action : a.viewModes()->actions()) {
        if (!action->data().toList().value(1).toBool())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        ASSERT_EQ(views.count(action->text()), 1u);
        QString const view = views.at(action->text());
        action->trigger();
        QString const refusal =
            QStringLiteral("The %1 view cannot be composed: the right eye gives no picture").arg(view);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return error->isVisible() && error->text() == pair->name() + ": " + refusal; }, 20000))
            << error->text().toStdString();
        EXPECT_EQ(log->count(3, refusal.toStdString()), 1);
        lastRefused = action;
        lastRefusal = refusal;
    }
    ASSERT_TRUE(lastRefused);

    // Played in a refused view the log stays quiet: no error or warning per frame, no compositor's complaint.
    lastRefused->trigger();
    log->take();
    w->findChild<QPushButton*>("pushButton_playFwd")->click();
    QTest::qWait(1500);
    w->pause();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(log->count(-1, lastRefusal.toStdString()), 0) << "logged again while playing";
    EXPECT_EQ(log->count(-1, "Error"), 0);
    std::vector<std::string> complaints;
    for (auto const& [level, line] : log->take())
        if (level <= Logger::LevelWarning)
            complaints.push_back(line);
    EXPECT_TRUE(complaints.empty()) << complaints.size() << " lines, the first " << complaints.front();

    // The 2D view shows the active eye again, and the error goes.
    pictured = false;
    a.viewModes()->actions().front()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictured && !error->isVisible(); }, 60000))
        << error->text().toStdString();
}

// A view the pair cannot compose is asked of it once: played on, the viewer shows the pair's error without
// asking for the view frame after frame. Another view, or a change to the clip's settings, asks again, and
// composes once the eye gives its picture.
TEST_F(VideoWindowTest, ARefusedStereoViewIsNotAskedForAgainUntilTheViewOrTheClipChanges)
{
    auto const left = boost::make_shared<TOVA::K7QClip>(writeStereoEye(dir, 'L', 192, 0));
    auto const right = boost::make_shared<EyeWithoutPicture>(writeStereoEye(dir, 'R', 192, 2));
    ASSERT_TRUE(left->is_loaded() && right->is_loaded());
    auto const pair = boost::make_shared<TOVA::Clip3d>(left, right, 2);

    auto w = makeShown(PlayerTypeMain);
    VideoWindowTestAccess a(*w);
    auto* const error = w->findChild<QLabel*>("label_clipError");
    ASSERT_TRUE(w->setTimelineFromClip(pair));
    ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));
    auto const view = [&](QString const& text) {
        for (QAction* action : a.viewModes()->actions())
            if (action->text() == text)
                return action;
        return static_cast<QAction*>(nullptr);
    };
    QAction* const sideBySide = view(QStringLiteral("Side-by-Side (Half)"));
    QAction* const topAndBottom = view(QStringLiteral("Top-and-Bottom"));
    ASSERT_TRUE(sideBySide && topAndBottom);
    QObject guard;
    bool pictured = false;
    QObject::connect(w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                     [&](VideoWindow::TimelinePtr timeline, size_t, int, TOVA::FrameList list, int) {
                         pictured = pictured || (timeline && !list.isEmpty() && list.first().image &&
                                                 list.first().image->isDecodeOk());
                     });
    auto const refused = [&](char const* name) {
        QString const text = pair->name() + QStringLiteral(": The %1 view cannot be composed: the right eye "
                                                           "gives no picture")
                                                .arg(QLatin1String(name));
        return QTest::qWaitFor([&] { return error->isVisible() && error->text() == text; }, 20000);
    };
    auto const composes = [&] {
        return QTest::qWaitFor([&] { return pictured && !error->isVisible(); }, 60000);
    };

    // The 2D view asks nothing of the right eye; the refused view asks once, however long it plays.
    int const before = right->graphsAsked;
    sideBySide->trigger();
    EXPECT_TRUE(refused("side by side")) << error->text().toStdString();
    uint64_t const start = w->getFrame().frame;
    w->findChild<QPushButton*>("pushButton_playFwd")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->getFrame().frame != start; }, 60000)) << "play stood still";
    // Played on a while: the refused view would be asked again frame after frame.
    QTest::qWait(1500);
    w->pause();
    EXPECT_TRUE(error->isVisible());
    EXPECT_LE(right->graphsAsked - before, 2) << "the refused view was asked for frame after frame";

    // The eye develops again: another view composes, and so does the refused one once it is chosen anew.
    right->refusing = false;
    pictured = false;
    topAndBottom->trigger();
    EXPECT_TRUE(composes()) << error->text().toStdString();
    pictured = false;
    sideBySide->trigger();
    EXPECT_TRUE(composes()) << error->text().toStdString();

    // Refused again, then a change to the clip's settings redraws the frame: it is asked for and composes.
    right->refusing = true;
    topAndBottom->trigger();
    EXPECT_TRUE(refused("top and bottom (left eye on top)")) << error->text().toStdString();
    int const held = right->graphsAsked;
    right->refusing = false;
    pictured = false;
    w->redrawCurrentFrame();
    EXPECT_TRUE(composes()) << error->text().toStdString();
    EXPECT_GT(right->graphsAsked, held);
}

// The two eyes a stereo compositor of the pair's graph is handed, kept instead of composed.
class CaptureEyes : public ZarnImageProcessing::ImageProcessingComponent
{
public:
    explicit CaptureEyes(ZarnImageProcessing::Context* context) : ImageProcessingComponent(context)
    {
        requiredInputs = 2;
    }
    bool process() override
    {
        if (!isReady())
            return false;
        eyes = parameterSets;
        ImageProcessingComponent::process();
        return true;
    }
    std::vector<ZarnImageProcessing::ParameterSet> eyes;
};

// Hands on the eye it is given as it came, in the place of the pad the graph put behind that eye.
class EyeAsItCame : public ZarnImageProcessing::ImageProcessingComponent
{
public:
    explicit EyeAsItCame(ZarnImageProcessing::Context* context) : ImageProcessingComponent(context)
    {
        requiredInputs = 1;
    }
    bool process() override
    {
        if (!isReady() || parameterSets.empty())
            return false;
        auto const eye = ZarnImageProcessing::ComponentSupport::lastHostImage(parameterSets.front());
        if (!eye)
            return false;
        results.push_back(eye);
        ImageProcessingComponent::process();
        return true;
    }
};

// The eye centred in a black frame of w x h, or its centre where it is larger: half the difference toward
// zero, one more column or row before it for a difference of one.
boost::shared_ptr<ZarnImageProcessing::HostImageParameter>
centredEye(ZarnImageProcessing::HostImageParameter const& eye, std::uint64_t w, std::uint64_t h)
{
    auto const offset = [](std::uint64_t target, std::uint64_t source) {
        std::int64_t const d = std::int64_t(target) - std::int64_t(source);
        return d == 1 ? std::int64_t(1) : d / 2;
    };
    auto out = boost::make_shared<ZarnImageProcessing::HostImageParameter>(eye);
    std::uint64_t const p = eye.pixelSize;
    out->width = w;
    out->height = h;
    out->stride = w * p;
    out->bufferSize = w * h * p;
    auto const bytes = boost::make_shared<std::vector<std::uint8_t>>(out->bufferSize, 0);
    out->buffer = boost::shared_ptr<void>(bytes, bytes->data());
    std::int64_t const dx = offset(w, eye.width), dy = offset(h, eye.height);
    std::uint64_t const stride = eye.stride ? eye.stride : eye.width * p;
    auto const* from = static_cast<std::uint8_t const*>(eye.buffer.get());
    for (std::int64_t y = 0; y < std::int64_t(h); ++y)
        for (std::int64_t x = 0; x < std::int64_t(w); ++x) {
            std::int64_t const sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < std::int64_t(eye.width) && sy < std::int64_t(eye.height))
                std::memcpy(bytes->data() + (std::uint64_t(y) * w + std::uint64_t(x)) * p,
                            from + std::uint64_t(sy) * stride + std::uint64_t(sx) * p, p);
        }
    return out;
}

char const* const StereoChildVariable = "PELLIX_VIEWER_STEREO_CHILD";

// The stereo views on the shared context of the program's GPU choice, which each child run starts anew.
class VideoWindowStereoTest : public VideoWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsSet(StereoChildVariable))
            return;
        pellix::test::SharedTimelineContextOptions options;
        options.metal = qgetenv("PELLIX_VIEWER_STEREO_DEVICE") == "metal";
        startApplication(options);
    }

    int eyesMade = 0;

    boost::shared_ptr<TOVA::Clip> makeEye(char position, int width, int timecodeDelay, bool chart)
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = width;
        spec.height = 108;
        spec.cameraPosition = position;
        spec.clip = 20;
        spec.absTimecodeStart += timecodeDelay;
        std::string const folder = dir.path() + "/" + position + std::to_string(++eyesMade);
        QDir().mkpath(QString::fromStdString(folder));
        pellix::test::K7QFixtureOptions options;
        options.frames = 12;
        options.scene = chart;
        return ClipFactory::clip(QString::fromStdString(pellix::test::makeK7QClip(folder, spec, options)), 0);
    }

    // The pair's graph for the viewer's request at `frame` in this display mode, its stereo component run
    // directly on the two eyes that graph develops, each centred here in the frame of one eye instead of
    // by the graph's pads: the picture in the graph's pixel type.
    static boost::shared_ptr<ZarnImageProcessing::HostImageParameter>
    composedDirectly(VideoWindow& w, boost::shared_ptr<TOVA::Clip> const& pair, int displayMode, int& padded)
    {
        using namespace ZarnImageProcessing;
        SCENE::VideoQuadConfigurationParameters const a = w.view()->videoQuad()->requestedParams();
        std::vector<TOVA::frame_type> outputs(1);
        outputs[0].pixelType = ZarnImage::BGRA8;
        TOVA::frame_spec spec(a.clipMode, outputs, TOVA::RequestViewer, a.imageCache, 0, false, false, false,
                              false, false, false, Effect::ResizeFilter::Type(6),
                              Export3dMode(SCENE::stereoCompositingMode(displayMode)), false, false, false,
                              nullptr);
        TIMELINE::frame_t const request(spec, a.timeline, 0);
        TOVA::Context context = *TimelineContext::shared()->clipContext;
        TOVA::FrameContext fc;
        if (!TIMELINE::FrameListBuilder::makeFrameContext(context, request, *pair, 0, fc))
            return {};
        std::string key;
        unsigned long width = 0, height = 0;
        auto const root = pair->createDecodeGraph(&context, fc, key, width, height);
        if (!root || root->children.size() != 2)
            return {};
        auto const node = TOVA::K7QClip::findLeafNode(root->children[0]);
        auto const compositor =
            boost::dynamic_pointer_cast<ImageProcessingComponent>(node->components.front());
        auto const capture = boost::make_shared<CaptureEyes>(context.imageProcessingContext);
        node->components = {capture};
        // Every node right above the compositor that pads hands its eye on untouched.
        std::function<void(GraphNode&)> const unpad = [&](GraphNode& at) {
            for (auto const& child : at.children) {
                if (child == node) {
                    if (!at.components.empty() && at.components.front()->friendlyName() == "Pad")
                        at.components = {boost::make_shared<EyeAsItCame>(context.imageProcessingContext)};
                } else {
                    unpad(*child);
                }
            }
        };
        unpad(*root);
        GraphImageProcessor processor(false, nullptr);
        std::string errors;
        processor.errorSignal.connect([&](std::string const& text) { errors += text + "\n"; });
        if (!compositor)
            return {};
        if (!processor.processGraph(root, "eyes") || capture->eyes.size() != 2) {
            ADD_FAILURE() << "the eyes' graphs failed: " << errors;
            return {};
        }
        // The frame of one eye, as the view splits the pair's frame.
        int const stereo = SCENE::stereoCompositingMode(displayMode);
        std::uint64_t const eyeWidth = stereo == 2 ? width / 2 : width;
        std::uint64_t const eyeHeight = (stereo == 3 || stereo == 4) ? height / 2 : height;
        for (ParameterSet const& eyes : capture->eyes) {
            auto const eye = ComponentSupport::lastHostImage(eyes);
            if (!eye) {
                ADD_FAILURE() << "an eye without a picture";
                return {};
            }
            // Counted: the eyes that reach the frame of one eye only through their pad.
            padded += eye->width != eyeWidth || eye->height != eyeHeight;
            compositor->addParameters({centredEye(*eye, eyeWidth, eyeHeight)});
        }
        if (!compositor->process()) {
            ADD_FAILURE() << compositor->friendlyName() << " refused the eyes";
            return {};
        }
        return ComponentSupport::lastHostImage(compositor->results);
    }

    // Shows the pair of a 192 x 108 left eye and a right eye this wide in every view at two decode sizes,
    // each picture compared with its eyes composed directly, then plays one view.
    void showEveryView(int rightWidth, pellix::test::CapturingSink& log, int& padded)
    {
        // The eyes as the camera names them, the right one started two frames later.
        auto const left = makeEye('L', 192, 0, true);
        auto const right = makeEye('R', rightWidth, 2, false);
        ASSERT_TRUE(left && left->is_loaded() && right && right->is_loaded());
        EXPECT_TRUE(left->name().startsWith("A001_L020_0101AB")) << left->name().toStdString();
        int const offset = Clip3dMatching::getOffsetFromTimecodes(left, right);
        EXPECT_EQ(offset, 2);
        auto const pair = ClipFactory::clip3dWithoutVmk(left, right, offset, 0);
        ASSERT_TRUE(pair);

        auto w = makeShown(PlayerTypeMain);
        VideoWindowTestAccess a(*w);
        auto* const error = w->findChild<QLabel*>("label_clipError");
        ASSERT_TRUE(w->setTimelineFromClip(pair));
        ASSERT_TRUE(waitForFrame(*w, nullptr, 0, true));

        QObject guard;
        TOVA::FrameList lastList;
        QObject::connect(
            w->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
            [&](VideoWindow::TimelinePtr timeline, size_t frame, int, TOVA::FrameList list, int) {
                if (timeline && frame == 0)
                    lastList = list;
            });
        // The 2D picture's key, which no stereo view shares.
        w->redrawCurrentFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lastList.isEmpty() && lastList.first().image; }, 60000));
        TOVA::FrameKey previousKey = lastList.first().image->getFrameKey();
        int compared = 0;
        for (int decodeIndex : {a.decode()->findText("1/8"), a.decode()->findText("Full")}) {
            ASSERT_GE(decodeIndex, 0);
            int const before = lastList.first().image->getImageWidth();
            // A window may open at the decode size the last one was left at.
            bool const resized = a.decode()->currentIndex() != decodeIndex;
            a.decode()->setCurrentIndex(decodeIndex);
            // The last mode at the new decode size first.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    auto const image = lastList.isEmpty() ? nullptr : lastList.first().image;
                    return image && !image->isDecoding() && (!resized || image->getImageWidth() != before);
                },
                20000));
            previousKey = lastList.first().image->getFrameKey();
            for (QAction* action : a.viewModes()->actions()) {
                int const displayMode = w->getViewMode(action->data().toList().value(0).toInt());
                if (!action->data().toList().value(1).toBool())
                    continue;
                SCOPED_TRACE(action->text().toStdString() + " at " + a.decode()->currentText().toStdString());
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
                ASSERT_EQ(a.requested().displayMode, displayMode);
                auto const expected = composedDirectly(*w, pair, displayMode, padded);
                ASSERT_TRUE(expected) << "the stereo component refused the eyes";
                // The first picture of the mode: its frame key is new.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        auto const image = lastList.isEmpty() ? nullptr : lastList.first().image;
                        return image && !image->isDecoding() && image->getFrameKey() != previousKey;
                    },
                    20000))
                    << "no new picture for the mode";
                previousKey = lastList.first().image->getFrameKey();
                ASSERT_TRUE(lastList.first().image->isDecodeOk());
                EXPECT_EQ(lastList.first().image->getImageWidth(), int(expected->width));
                EXPECT_EQ(lastList.first().image->getImageHeight(), int(expected->height));
                TOVA::TovaZarnImage& shown = *lastList.first().image;
                ASSERT_EQ(expected->pixelType, ZarnImageProcessing::PixelType_BGR8);
                auto const* bytes = static_cast<std::uint8_t const*>(expected->buffer.get());
                int const pixelBytes = int(shown.getBytesPerChannel() * shown.getNumChannels());
                int differing = 0;
                for (int y = 0; y < std::min(int(expected->height), shown.getImageHeight()); ++y)
                    for (int x = 0; x < std::min(int(expected->width), shown.getImageWidth()); ++x) {
                        QColor const c = shown.getRGB((y * shown.getImageWidth() + x) * pixelBytes);
                        std::uint8_t const* p = bytes + (std::size_t(y) * expected->width + x) * 3;
                        differing += c.red() != p[2] || c.green() != p[1] || c.blue() != p[0];
                    }
                EXPECT_EQ(differing, 0);
                EXPECT_FALSE(error->isVisible()) << error->text().toStdString();
                ++compared;
            }
        }
        EXPECT_EQ(compared, 24);

        // Played in a combined view, every frame composes and the log stays quiet.
        log.take();
        w->findChild<QPushButton*>("pushButton_playFwd")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->getFrame().frame >= 8; }, 60000)) << w->getFrame().frame;
        w->pause();
        EXPECT_EQ(log.count(-1, "Error"), 0);
        EXPECT_LT(log.take().size(), 200u);
    }
};

// Eyes of one shape, then a right camera that shot 4:3 beside the 16:9 left one: every view composes, its
// eyes centred in the frame of one eye.
TEST_F(VideoWindowStereoTest, OnItsOwnContext)
{
    if (!qEnvironmentVariableIsSet(StereoChildVariable))
        GTEST_SKIP() << "run by EachViewModeShowsTheCompositionOfBothEyes in a process of its own";
    auto const log = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(log);
    for (int const rightWidth : {192, 144}) {
        SCOPED_TRACE(testing::Message() << "a right eye " << rightWidth << " wide");
        int padded = 0;
        showEveryView(rightWidth, *log, padded);
        if (HasFatalFailure())
            return;
        // Squeezed into half the height, the 4:3 eye comes out narrower than the frame of one eye.
        if (rightWidth < 192) {
            EXPECT_GT(padded, 0) << "no eye was smaller than its frame";
        }
    }
}

TEST_F(VideoWindowStereoTest, EachViewModeShowsTheCompositionOfBothEyes)
{
    if (qEnvironmentVariableIsSet(StereoChildVariable))
        GTEST_SKIP() << "the child's own run";
    // On the CPU and on Metal, as a first run of the program chooses it.
    for (char const* device : {"cpu", "metal"}) {
        SCOPED_TRACE(device);
        auto const run = pellix::test::runCaseInChild(
            StereoChildVariable, QStringLiteral("VideoWindowStereoTest.OnItsOwnContext"),
            {{QStringLiteral("PELLIX_VIEWER_STEREO_DEVICE"), QString::fromLatin1(device)}});
        std::string const output = run.output.toStdString();
        ASSERT_TRUE(run.finished) << output;
        EXPECT_EQ(run.exitCode, 0) << output;
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << output;
    }
}

} // namespace
