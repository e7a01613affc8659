/*
 * Checks how the folder tree fits its height to its rows, leaves the wheel to the pane around it,
 * reports missing and chosen folders, and takes part in drags with the camera views. The shared
 * fixture writes five folders at the top, three inside c and one file, and the tests count on
 * those numbers. Folders and heights arrive through the event loop, so tests that need rows wait
 * with spin() before they measure or click. Two cases use the base tree alone to look at its
 * update timing and its scroll bars.
 */
#include "ui/browser/DirectoryBrowserWidget.h"
#include "BrowserTestSupport.h"
#include "ui/bins/LinkOnlyFileSystemModel.h"
#include "ui/widgets/ApplicationStyleGuard.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace camerafakes {

// Drag sources named as the camera files panel names its views.
class CameraDirectoryTree : public QTreeView
{
    Q_OBJECT
};

// The widget around the table. It is not accepted as a drag source itself, but a drop from the
// table inside it has to name this one as the sender.
class CameraFileBrowser : public QWidget
{
    Q_OBJECT
};

class CameraFileBrowserTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
};

} // namespace camerafakes

namespace {

// The tree's row height, which the view keeps to itself.
class RowHeights : public QTreeView
{
public:
    static int of(QTreeView const& view, QModelIndex const& index)
    {
        // rowHeight is protected in QTreeView. Named through a derived class, it yields a pointer
        // to the base's member, which can be called on any QTreeView without casting the view to
        // this type.
        return (view.*&RowHeights::rowHeight)(index);
    }
};

// Runs the event loop until the condition holds or the time is up. The condition is asked once
// more at the end, so one that became true during the last pass still counts.
template <typename Done> bool spin(Done done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class ResizeCounter : public QObject
{
public:
    int resizes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 0 or 1, and the false returned below lets the watched widget handle
        // its event as usual.
        resizes += event->type() == QEvent::Resize;
        return false;
    }
};

class DirectoryBrowserWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        for (char const* name : {"a", "b", "c", "d", "e", "c/c1", "c/c2", "c/c3"})
            QDir().mkpath(m_dir.filePath(name));
        // The file lies beside c1 to c3, so a model that listed files would give c four rows
        // instead of three.
        QFile file(m_dir.filePath("c/clip.K7Q"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString root() const { return m_dir.path(); }

    QTemporaryDir m_dir;
};

TEST_F(DirectoryBrowserWidgetTest, HeightFollowsTheShownFoldersAfterTheUpdate)
{
    DirectoryBrowserWidget tree(nullptr);
    EXPECT_FALSE(tree.isVisible());
    tree.resize(200, 10);
    tree.setRootPath(root());
    LinkOnlyFileSystemModel* const model = tree.fileSystemModel();
    QModelIndex const top = model->index(root());
    ASSERT_TRUE(spin([&] { return model->rowCount(top) == 5; }));
    // Folders only, one column.
    for (int column = 1; column < model->columnCount(); ++column)
        EXPECT_TRUE(tree.isColumnHidden(column));
    EXPECT_FALSE(tree.isColumnHidden(0));

    int const row = RowHeights::of(tree, model->index(0, 0, top));
    ASSERT_GT(row, 0);
    // The new height comes later, through the event loop. Rows of 20 pixels would give 100.
    ASSERT_TRUE(spin([&] { return tree.height() == 5 * row; }));
    EXPECT_EQ(tree.sizeHint().height(), 5 * row);

    QModelIndex const c = model->index(m_dir.filePath("c"));
    tree.expand(c);
    ASSERT_TRUE(spin([&] { return model->rowCount(c) == 3; }));
    // Five folders and the three inside c make eight rows, 160 pixels with rows of 20. Opening a
    // folder is not choosing it, so the current folder stays the root.
    ASSERT_TRUE(spin([&] { return tree.height() == 8 * row; }));
    EXPECT_EQ(tree.getCurrentFolder(), root());

    // Border and minimum apply at every level.
    tree.setBorder(4);
    tree.forceUpdateSize();
    // The border counts once for the top level and once for the open folder c: 160 + 4 + 4 = 168.
    EXPECT_EQ(tree.height(), 8 * row + 4 + 4);
    tree.setMinHeight(1000);
    EXPECT_EQ(tree.height(), 1000);
    // The expanded folder's rows are held to the minimum as well.
    tree.forceUpdateSize();
    // With rows of 20, the level inside c comes to 3 * 20 + 4 = 64 and is raised to 1000; the top
    // level adds 5 * 20 and its border of 4, which makes 1104.
    EXPECT_EQ(tree.height(), 5 * row + 1000 + 4);
}

TEST_F(DirectoryBrowserWidgetTest, ABurstOfInsertionsGivesOneUpdate)
{
    QStandardItemModel model;
    TreeViewWithoutScrollbars tree;
    tree.setModel(&model);
    tree.show();
    ResizeCounter counter;
    // Installed after show(), so resizes caused by showing are not counted.
    tree.installEventFilter(&counter);
    for (int i = 0; i < 3; ++i)
        model.appendRow(new QStandardItem(QString::number(i)));
    // Three rows are in, yet the height is still 0: the update waits for the event loop, which is
    // what lets three insertions share one.
    EXPECT_EQ(tree.height(), 0);
    int const row = RowHeights::of(tree, model.index(0, 0));
    ASSERT_TRUE(spin([&] { return tree.height() == 3 * row; }));
    // Gives a second, late update time to arrive before the count is read.
    QTest::qWait(80);
    EXPECT_EQ(counter.resizes, 1);

    // A model swapped out no longer drives the height: the empty one shows none.
    QStandardItemModel other;
    tree.setModel(&other);
    model.appendRow(new QStandardItem(QStringLiteral("late")));
    ASSERT_TRUE(spin([&] { return tree.height() == 0; }));
    other.appendRow(new QStandardItem(QStringLiteral("new")));
    ASSERT_TRUE(spin([&] { return tree.height() == row; }));
}

// A style sheet keeps what it worked out for each bar until the bar is destroyed: trees gone under one must
// leave nothing behind that the next sheet trips on.
TEST_F(DirectoryBrowserWidgetTest, TreesGoneUnderAStyleSheetLeaveItSafeToChange)
{
    ApplicationStyleGuard const style;
    qApp->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 11px; }"));
    for (int i = 0; i < 4; ++i) {
        TreeViewWithoutScrollbars tree;
        tree.show();
        // Applies the style sheet to the bar now rather than when it is first shown or painted;
        // the width of 11 proves that the sheet has reached this bar before the tree is destroyed.
        tree.verticalScrollBar()->ensurePolished();
        EXPECT_EQ(tree.verticalScrollBar()->sizeHint().width(), 11);
    }
    qApp->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 13px; }"));
    TreeViewWithoutScrollbars after;
    after.verticalScrollBar()->ensurePolished();
    EXPECT_EQ(after.verticalScrollBar()->sizeHint().width(), 13);
}

TEST_F(DirectoryBrowserWidgetTest, TheWheelIsLeftToTheEnclosingPane)
{
    // The window system hands an ignored wheel event on to the parents; the tree must not take it.
    DirectoryBrowserWidget tree(nullptr);
    tree.setRootPath(root());
    LinkOnlyFileSystemModel* const model = tree.fileSystemModel();
    ASSERT_TRUE(spin([&] { return model->rowCount(model->index(root())) == 5 && tree.height() > 0; }));
    // Shorter than its rows, so a tree that took the wheel would scroll.
    tree.setFixedSize(200, 20);
    tree.show();
    QPoint const inside = tree.viewport()->rect().center();
    QWheelEvent wheel(inside, tree.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Accepted beforehand, so that only a tree that ignores the event itself can make the check
    // below pass.
    wheel.accept();
    QApplication::sendEvent(tree.viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(tree.verticalScrollBar()->value(), 0);
    EXPECT_EQ(tree.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(DirectoryBrowserWidgetTest, AMissingRootIsReportedAndShowsNoColumn)
{
    DirectoryBrowserWidget tree(nullptr);
    QSignalSpy titles(&tree, &DirectoryBrowserWidget::currentFolderChanged);
    tree.setRootPath(m_dir.filePath("Gone"));
    EXPECT_TRUE(tree.isVisible() || !tree.isHidden());
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).toString(), QStringLiteral("Could not find Gone"));
    EXPECT_TRUE(tree.isColumnHidden(0));

    // Letting go of the model hides the tree and names the section again; a new model comes back.
    tree.disconnectModel();
    EXPECT_EQ(tree.fileSystemModel(), nullptr);
    EXPECT_TRUE(tree.isHidden());
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("Directory"));
    // Without a model even a folder that exists is reported as not found.
    tree.setRootPath(root());
    EXPECT_EQ(titles.last().at(0).toString(),
              QStringLiteral("Could not find %1").arg(QFileInfo(root()).fileName()));
    tree.connectModel();
    tree.setRootPath(root());
    EXPECT_EQ(titles.last().at(0).toString(), QFileInfo(root()).fileName());
    EXPECT_FALSE(tree.isColumnHidden(0));
}

TEST_F(DirectoryBrowserWidgetTest, ClickingAFolderStopsThePlayerAndNamesIt)
{
    DirectoryBrowserWidget tree(nullptr);
    tree.resize(300, 10);
    tree.setRootPath(root());
    LinkOnlyFileSystemModel* const model = tree.fileSystemModel();
    QModelIndex const top = model->index(root());
    ASSERT_TRUE(spin([&] { return model->rowCount(top) == 5 && tree.height() > 0; }));
    // One list takes both signals, so the comparison checks their order too: the player is told to
    // stop before the new folder is announced.
    QStringList order;
    QObject::connect(&tree, &DirectoryBrowserWidget::requestStopVideoPlayer,
                     [&] { order << QStringLiteral("stop"); });
    QObject::connect(&tree, &DirectoryBrowserWidget::directoryChanged,
                     [&](QString const& path) { order << path; });
    QModelIndex const b = model->index(m_dir.filePath("b"));
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // tree.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualRect(b).center());
    EXPECT_EQ(order, (QStringList{QStringLiteral("stop"), m_dir.filePath("b")}));
    EXPECT_EQ(tree.getCurrentFolder(), m_dir.filePath("b"));

    // A Ctrl-click neither selects nor emits.
    order.clear();
    QModelIndex const d = model->index(m_dir.filePath("d"));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, tree.visualRect(d).center());
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(tree.getCurrentFolder(), m_dir.filePath("b"));
    // The application remembers the last modifiers a mouse event carried; later suites must not see Ctrl.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualRect(b).center());
    EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
}

TEST_F(DirectoryBrowserWidgetTest, CameraDropsTargetTheFolderUnderThePointer)
{
    DirectoryBrowserWidget tree(nullptr);
    tree.resize(300, 10);
    tree.setRootPath(root());
    LinkOnlyFileSystemModel* const model = tree.fileSystemModel();
    QModelIndex const top = model->index(root());
    ASSERT_TRUE(spin([&] { return model->rowCount(top) == 5 && tree.height() > 0; }));
    tree.show();

    camerafakes::CameraDirectoryTree cameraTree;
    camerafakes::CameraFileBrowser cameraFiles;
    auto* fileView = new camerafakes::CameraFileBrowserTableView(&cameraFiles);
    QTableView stranger;
    QSignalSpy fromTree(&tree, &DirectoryBrowserWidget::dropEventFromCameraDirectoryTreeOccurred);
    QSignalSpy fromFiles(&tree, &DirectoryBrowserWidget::dropEventFromCameraFileBrowserOccurred);

    EXPECT_TRUE(DirectoryBrowserWidget::acceptsDragFrom(&cameraTree));
    EXPECT_TRUE(DirectoryBrowserWidget::acceptsDragFrom(fileView));
    EXPECT_FALSE(DirectoryBrowserWidget::acceptsDragFrom(&cameraFiles));
    EXPECT_FALSE(DirectoryBrowserWidget::acceptsDragFrom(&stranger));
    EXPECT_FALSE(DirectoryBrowserWidget::acceptsDragFrom(nullptr));

    // A QRectF, because QRect::center() rounds to whole pixels and the drop below is placed by
    // fractions of one.
    QRectF const d = tree.visualRect(model->index(m_dir.filePath("d")));
    // Half a pixel below the row's middle still rounds into it.
    EXPECT_TRUE(tree.dropFrom(fileView, d.center() + QPointF(0.4, 0.4)));
    ASSERT_EQ(fromFiles.count(), 1);
    EXPECT_EQ(fromFiles.at(0).at(0).value<QWidget*>(), &cameraFiles);
    EXPECT_EQ(fromFiles.at(0).at(1).toString(), m_dir.filePath("d"));

    EXPECT_TRUE(tree.dropFrom(&cameraTree, tree.visualRect(model->index(m_dir.filePath("a"))).center()));
    ASSERT_EQ(fromTree.count(), 1);
    EXPECT_EQ(fromTree.at(0).at(0).value<QWidget*>(), &cameraTree);
    EXPECT_EQ(fromTree.at(0).at(1).toString(), m_dir.filePath("a"));

    // Empty space below the rows: taken, nothing asked for. Other sources are refused.
    EXPECT_TRUE(tree.dropFrom(&cameraTree, QPointF(5, tree.height() + 50)));
    // The position lies on d, a valid row, so the refusal comes from the source alone. The counts
    // stay at 1 from the earlier drops.
    EXPECT_FALSE(tree.dropFrom(&stranger, d.center()));
    EXPECT_EQ(fromTree.count(), 1);
    EXPECT_EQ(fromFiles.count(), 1);
}

} // namespace

#include "DirectoryBrowserWidgetTest.moc"

TEST_F(DirectoryBrowserWidgetTest, ADragOntoTheCameraPanelCarriesTheSelectedFolders)
{
    DirectoryBrowserWidget tree(nullptr);
    tree.setRootPath(root());
    LinkOnlyFileSystemModel* const model = tree.fileSystemModel();
    ASSERT_TRUE(spin([&] { return model->rowCount(model->index(root())) == 5; }));
    // The first call clears any earlier selection, the second adds to it. d is picked before b,
    // and the list must keep that order of picking, not sort it by name.
    tree.selectionModel()->select(model->index(m_dir.filePath("d")), QItemSelectionModel::ClearAndSelect);
    tree.selectionModel()->select(model->index(m_dir.filePath("b")), QItemSelectionModel::Select);
    // The pointer form of dynamic_cast gives null when the tree has no such base, so the next line
    // can stop the test before the pointer is used.
    auto const* source = dynamic_cast<CameraFilesPathSource const*>(&tree);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->pathSourceKind(), CameraFilesPathSource::DirectoryTree);
    EXPECT_EQ(source->selectedSourcePaths(), (QStringList{m_dir.filePath("d"), m_dir.filePath("b")}));
}
