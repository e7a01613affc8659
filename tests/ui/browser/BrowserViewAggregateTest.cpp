// The browser view aggregate over a real project: every connection is made, the system's raw clip files
// open and others are ignored, and sequences open in the timeline with the edit mode asked for.
#include "ui/browser/BrowserViewAggregate.h"

#include "BrowserTestSupport.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "support/ConnectWarningGuard.h"
#include "support/FakeViewer.h"
#include "support/K7QFixture.h"
#include "support/XvfbDisplay.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinFilmstripView.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/BinSparseTreeView.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"

#include <QHBoxLayout>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Counts its calls and nothing else. Requests from the bins and from the file browser both land in
// this one slot, so the test uses separate spies to tell them apart.
class FakeViewerPanel : public QObject
{
    Q_OBJECT
public slots:
    void onClipOpenRequested() { ++opens; }

public:
    int opens = 0;
};

// Takes the timeline's place: the slots record what they were given and the tests read the public
// fields afterwards. The two empty slots record nothing.
class FakeTimelineWindow : public QObject
{
    Q_OBJECT
signals:
    void sequenceRenamed(QModelIndex const& index);

public slots:
    void appendClipsAndNotify(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips) { appended += clips.size(); }
    void openSequence(QModelIndex const& index, boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
    {
        openedIndex = index;
        opened = sequence;
    }
    void onSequencesDeleted() { ++deleted; }
    void onSequencesDeletedFrom(QAbstractItemModel* model) { deletedFrom = model; }
    void appendClipReferences(boost::shared_ptr<TIMELINE::Track> const&,
                              QList<boost::shared_ptr<TOVA::LazyClip>> const&)
    {
    }
    void removeClips(boost::shared_ptr<TIMELINE::Track> const&, QList<boost::shared_ptr<TOVA::LazyClip>> const&) {}

public:
    int appended = 0;
    int deleted = 0;
    QAbstractItemModel* deletedFrom = nullptr;
    // A plain model index holds good only until its model changes, so a test must compare it
    // before it adds or removes rows.
    QModelIndex openedIndex;
    boost::shared_ptr<TIMELINE::TimeLine_Core> opened;
};

class BrowserViewAggregateTest : public ::testing::Test
{
protected:
    BrowserViewAggregateTest()
    {
        // QSignalSpy stores signal arguments as QVariants and needs their types registered by
        // name. The constructor runs before the test body, so the types are known before a spy is
        // made.
        qRegisterMetaType<boost::shared_ptr<TIMELINE::TimeLine_Core>>("boost::shared_ptr<TIMELINE::TimeLine_Core>");
        qRegisterMetaType<QList<boost::shared_ptr<TOVA::Clip>>>("QList<boost::shared_ptr<TOVA::Clip>>");
        qRegisterMetaType<boost::shared_ptr<TOVA::Clip>>("boost::shared_ptr<TOVA::Clip>");
    }
    void SetUp() override
    {
        // Any warning of a connection that could not be made fails the test that caused it.
        m_connects.emplace(ConnectWarningGuard::Mode::Collect);
        m_factory = std::make_unique<ZarnTovaProjectFactory>(
            ZarnTovaProjectSettingsPtr(new ZarnTovaProjectSettings),
            boost::shared_ptr<ZarnTovaGeneralSettings>(new ZarnTovaGeneralSettings),
            ProjectAutoSaveSettingsPtr(new ProjectAutoSaveSettings));
        m_project = m_factory->createProject();
        // The aggregate gets bare pointers to the factory, the names and the file browser, so
        // these members have to outlive it; TearDown drops it first.
        m_aggregate = std::make_unique<BrowserViewAggregate>(m_project, m_factory.get(), nullptr, &m_names, nullptr,
                                                             &m_files, nullptr, nullptr, nullptr,
                                                             [](auto&) { return true; });
        m_aggregate->connectTo(&m_viewerPanel, &m_viewer, &m_timeline, nullptr);
    }
    void TearDown() override
    {
        // Order matters. The aggregate goes while the guard still listens, then pending
        // deleteLater() calls are carried out by hand, since no event loop runs here to do it. The
        // warnings are read before the guard that holds them is destroyed.
        m_aggregate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList const warnings = m_connects->lines();
        m_connects.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // Members are built in the order they are declared. The application comes first because
    // m_files further down is a widget, and Qt aborts if a widget is made without a QApplication.
    // m_names likewise precedes m_files, which takes its address.
    QApplication* m_application = browsertest::app();
    std::optional<ConnectWarningGuard> m_connects;
    QList<QString> m_names{QStringLiteral("motion_workspace")};
    FileBrowserWidget m_files{nullptr, nullptr, &m_names, nullptr};
    FakeViewerPanel m_viewerPanel;
    FakeViewer m_viewer;
    FakeTimelineWindow m_timeline;
    std::unique_ptr<ZarnTovaProjectFactory> m_factory;
    ZarnTovaProjectPtr m_project;
    std::unique_ptr<BrowserViewAggregate> m_aggregate;
    pellix::test::TempDir m_dir;
};

TEST_F(BrowserViewAggregateTest, EveryConnectionRelaysBetweenThePanelsViewerAndTimeline)
{
    BrowserViewAggregate& aggregate = *m_aggregate;
    BinBrowserWidget* const bins = aggregate.getBinBrowserWidget();
    EXPECT_EQ(aggregate.getProjectProvider(), static_cast<ZarnTovaProjectProvider*>(bins));
    EXPECT_EQ(aggregate.getProjectProvider()->getActiveProject(), m_project);

    QSignalSpy next(&aggregate, &BrowserViewAggregate::gotoNextClipRequested);
    QSignalSpy prev(&aggregate, &BrowserViewAggregate::gotoPrevClipRequested);
    // Nothing runs the event loop between the emits and the checks, so the relay has to deliver at
    // once; a queued connection would leave both spies empty.
    emit m_viewer.nextClipClicked();
    emit m_viewer.prevClipClicked();
    EXPECT_EQ(next.size(), 1);
    EXPECT_EQ(prev.size(), 1);

    QSignalSpy binClips(&aggregate, &BrowserViewAggregate::openBinClipsInViewerRequested);
    QSignalSpy browserClips(&aggregate, &BrowserViewAggregate::openBrowserClipsInViewerRequested);
    // Empty lists are enough, as only the passing on of the request is checked. The panel counts
    // both, giving 2, while the spies show one request on either path.
    emit bins->openClipsInViewerRequested({});
    emit m_files.openClipsInViewerRequested({});
    EXPECT_EQ(m_viewerPanel.opens, 2);
    EXPECT_EQ(binClips.size(), 1);
    EXPECT_EQ(browserClips.size(), 1);

    // The viewer's clips go into the shown bin; the bin's and the browser's go to the timeline.
    boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(
        QString::fromStdString(pellix::test::makeK7QClip(m_dir.path() + "/a", pellix::test::tinySpec(), 2)), 0);
    ASSERT_TRUE(clip);
    emit m_viewer.addClipsToBinRequested({clip});
    // This has to stop the test on failure, since front() on an empty list is undefined. The
    // comparison after it is by pointer, so the bin must hold the same clip object.
    ASSERT_EQ(aggregate.getCurrentBinClips().size(), 1);
    EXPECT_EQ(aggregate.getCurrentBinClips().front(), clip);
    // The bin holds one clip, so both emits carry a list of one and the total goes 0, 1, 2.
    emit bins->copyToTimelineRequested(aggregate.getCurrentBinLazyClips());
    emit m_files.openInTimelineRequested(aggregate.getCurrentBinLazyClips());
    EXPECT_EQ(m_timeline.appended, 2);

    // Replacing the project tells the timeline which model's sequences went away.
    QAbstractItemModel* const before = m_project->getModel();
    bins->openProject(m_factory->createProject());
    EXPECT_EQ(m_timeline.deletedFrom, before);
    emit bins->sequencesRemoved();
    EXPECT_EQ(m_timeline.deleted, 1);

    // The sidebar points the file browser at a folder and asks for its focus.
    QSignalSpy focus(&aggregate, &BrowserViewAggregate::browserFocusRequested);
    emit aggregate.getFileBrowserSidebar()->folderSelected(QStringLiteral("/media/cards"));
    EXPECT_EQ(m_files.directory(), QStringLiteral("/media/cards"));
    EXPECT_EQ(focus.size(), 1);
}

TEST_F(BrowserViewAggregateTest, ARawClipHandedOverByTheSystemOpensAndAMovieDoesNothing)
{
    std::string const made = pellix::test::makeK7QClip(m_dir.path() + "/card", pellix::test::tinySpec(), 2);
    QString path = QString::fromStdString(made);
    // Swaps the last four characters, so a name ending in .k7q ends in .K7Q and the upper-case
    // spelling is what gets opened. If the helper already writes .K7Q the two paths are equal and
    // the rename is skipped, as QFile::rename refuses a target that exists.
    QString const upper = path.left(path.size() - 4) + QStringLiteral(".K7Q");
    if (upper != path) {
        ASSERT_TRUE(QFile::rename(path, upper));
    }
    QList<boost::shared_ptr<TOVA::Clip>> clips;
    QList<QList<boost::shared_ptr<TOVA::Clip>>> shown;
    QObject::connect(m_aggregate.get(), &BrowserViewAggregate::openClipRequested,
                     [&](boost::shared_ptr<TOVA::Clip> clip) { clips << clip; });
    QObject::connect(m_aggregate.get(), &BrowserViewAggregate::openBrowserClipsInViewerRequested,
                     [&](QList<boost::shared_ptr<TOVA::Clip>> list) { shown << list; });

    // A refused file must leave no trace: neither signal fires and the sidebar keeps its empty
    // root.
    m_aggregate->onOpenFileRequested(m_dir.path().c_str() + QStringLiteral("/card/trip.mov"));
    EXPECT_EQ(clips.size(), 0);
    EXPECT_EQ(shown.size(), 0);
    EXPECT_TRUE(m_aggregate->getFileBrowserSidebar()->rootPath().isEmpty());

    m_aggregate->onOpenFileRequested(upper);
    ASSERT_EQ(clips.size(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(m_aggregate->getFileBrowserSidebar()->rootPath(), QFileInfo(upper).absolutePath());
    ASSERT_TRUE(clips.front());
    EXPECT_EQ(clips.front()->path(), upper);
    // Shared pointers compare by address, so both signals must carry the one clip object; loading
    // the file a second time would fail here.
    EXPECT_EQ(shown.front(), QList<boost::shared_ptr<TOVA::Clip>>{clips.front()});
}

TEST_F(BrowserViewAggregateTest, ASequenceFromTheFilmstripOpensInTheTimelineAndAsksForTheEditMode)
{
    BinBrowserWidget* const bins = m_aggregate->getBinBrowserWidget();
    QSignalSpy mode(m_aggregate.get(), &BrowserViewAggregate::setModeMotionEdit);
    QSignalSpy focus(m_aggregate.get(), &BrowserViewAggregate::timelineFocusRequested);

    // Added without opening, then added and opened.
    boost::shared_ptr<TIMELINE::TimeLine_Core> const quiet(new TIMELINE::TimeLine_Core(false));
    m_aggregate->addSequenceToActiveBin(quiet);
    EXPECT_FALSE(m_timeline.opened);
    EXPECT_EQ(mode.size(), 0);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const loud(new TIMELINE::TimeLine_Core(false));
    m_aggregate->addSequenceToActiveBinAndOpen(loud);
    EXPECT_EQ(m_timeline.opened, loud);
    EXPECT_EQ(mode.size(), 1);
    EXPECT_EQ(focus.size(), 1);

    BinTreeModel* const model = m_project->getModel();
    QModelIndex const root = model->getRootIndex();
    // The two new sequences are the last rows under the root, quiet before loud. With 3 rows,
    // quiet is at 3 - 2 = row 1. The check below stops the test if that order ever changes.
    QModelIndex const first = model->index(model->rowCount(root) - 2, 0, root);
    ASSERT_EQ(model->getSequenceItem(first)->getSequence(), quiet);
    emit m_aggregate->getBinFilmstripView()->openSequenceRequested(first, quiet);
    EXPECT_EQ(m_timeline.opened, quiet);
    EXPECT_EQ(m_timeline.openedIndex, first);
    EXPECT_EQ(mode.size(), 2);
    EXPECT_EQ(focus.size(), 2);

    // The bins tree's choice becomes the shown bin.
    QModelIndex const bin = bins->addBin(m_project, QStringLiteral("Selects"));
    emit m_aggregate->getBinSparseTreeView()->binSelected(bin);
    EXPECT_EQ(bins->getActiveBin()->getRootIndex(), bin);
}

} // namespace

#include "BrowserViewAggregateTest.moc"

namespace {

// Run by the next case in a child on a private Xvfb display.
TEST_F(BrowserViewAggregateTest, XvfbBinPanelScreenshot)
{
    // An ordinary run has no such variable and skips. The parent case below sets it to the path
    // where the picture is to be saved.
    QByteArray const target = qgetenv("PELLIX_BIN_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "only run on the private display";
    BinBrowserWidget* const bins = m_aggregate->getBinBrowserWidget();
    QStringList paths;
    for (unsigned i = 0; i < 6; ++i) {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = i + 1;
        paths << QString::fromStdString(
            pellix::test::makeK7QClip(m_dir.path() + "/shot" + std::to_string(i), format, 2));
    }
    bins->addClipsToNewBin(QStringLiteral("Day 1"), paths);
    BinTreeModel* const model = m_project->getModel();
    QModelIndex const root = model->getRootIndex();
    QModelIndex const day = model->index(model->rowCount(root) - 1, 0, root);
    ASSERT_EQ(model->rowCount(day), 6);
    // The icon view measured below belongs to the active bin, so the new bin has to be selected
    // first.
    emit m_aggregate->getBinSparseTreeView()->binSelected(day);

    QWidget window;
    auto* const layout = new QHBoxLayout(&window);
    layout->addWidget(bins);
    window.resize(820, 520);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Exposure says only that the window is on screen. The extra half second keeps the event loop
    // running so that layout and painting can go on before anything is measured or grabbed.
    QTest::qWait(500);

    BinIconView* const icons = bins->getActiveBin()->iconView();
    ASSERT_TRUE(icons->isVisible());
    QSet<int> columns;
    QSet<int> rows;
    QRect const viewport = icons->viewport()->rect();
    // Collects the distinct left and top edges. Six cells laid out three to a row give 3 lefts and
    // 2 tops, while a plain list gives 1 left. One row of six is accepted too, hence the low bound
    // on rows.
    for (int row = 0; row < icons->model()->rowCount(icons->rootIndex()); ++row) {
        QRect const cell = icons->visualRect(icons->model()->index(row, 0, icons->rootIndex()));
        EXPECT_TRUE(viewport.intersects(cell)) << row;
        columns << cell.left();
        rows << cell.top();
    }
    EXPECT_EQ(icons->model()->rowCount(icons->rootIndex()), 6);
    EXPECT_GE(columns.size(), 2) << "a grid, not a list";
    EXPECT_GE(rows.size(), 1);

    QImage const shot = window.screen()->grabWindow(window.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(target)));
    QSet<QRgb> colours;
    // Samples one pixel in seven both ways: for 820 by 520 that is 118 by 75, or 8850 points.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours << shot.pixel(x, y);
    EXPECT_GT(colours.size(), 8) << "the panel is drawn, not a blank window";
    // The window is a local object and deletes its children as it goes. The layout made the panel
    // its child, but the panel came from the aggregate, which TearDown still has to take apart, so
    // it is detached first.
    layout->removeWidget(bins);
    bins->setParent(nullptr);
}

// Qt picks its platform when the application object is made, so a running test cannot move to
// another display. This case therefore starts the same program again with other environment
// settings and judges it by its exit code, output and picture.
TEST(BrowserViewAggregateXvfbTest, TheAssembledBinPanelShowsItsIconGridOnScreen)
{
    browsertest::app();
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    pellix::test::TempDir dir;
    QString const shot = QString::fromStdString(dir.path() + "/bin-panel.png");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(xvfb.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PELLIX_BIN_SCREENSHOT", shot);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=BrowserViewAggregateTest.XvfbBinPanelScreenshot"});
    // Ten minutes at most. The output is read before the check so that a timeout can still show
    // what the child printed.
    bool const finished = child.waitForFinished(600000);
    QByteArray const output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough: a skipped case also ends with 0, but then the summary says that 0
    // tests passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    QImage const image(shot);
    // An image that failed to load has size 0 by 0, so this catches a missing file as well as a
    // wrong window size.
    EXPECT_EQ(image.size(), QSize(820, 520));
    if (!qgetenv("PELLIX_KEEP_SCREENSHOT").isEmpty())
        QFile::copy(shot, QString::fromLocal8Bit(qgetenv("PELLIX_KEEP_SCREENSHOT")));
}

} // namespace
