// The browser's views and their context menu, offscreen: menu layouts by item kind and selection, the
// filter-fix entry, zoom, Alt-drag scrubbing, keys, camera drops, the filmstrip's presses and the table's
// columns and debounced counts.
#include "BrowserTestSupport.h"

#include "support/K7QFixture.h"

#include "clip/ClipPath.h"
#include "clip/kinds/LazyClip.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/browser/FileBrowserContextMenuProvider.h"
#include "ui/browser/FileBrowserFilmstripView.h"
#include "ui/browser/FileBrowserIconView.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/FileBrowserTableView.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/widgets/TovaMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

// A base class and not a member, because bases are built before members: the fixture holds widgets
// such as host and the provider's menus, and a QWidget made before the application exists aborts
// the program.
struct ViewsApplication
{
    ViewsApplication() { browsertest::app(); }
};

// The menu takes its Sort By entries and its Scan Depth and Show submenus from a provider, here
// without a browser. The submenus are members handed out by pointer, so the provider has to
// outlive the menus that show them.
class SortAndDepth : public FileBrowserContextMenuProvider
{
public:
    SortAndDepth() : m_depth(QStringLiteral("Scan Depth")), m_show(QStringLiteral("Show")) {}
    // Adds one entry per call. The menu test builds many menus and then expects exactly one
    // Unsorted, so entries must not pile up from one build to the next.
    void populateSortByMenu(QMenu* menu) override { menu->addAction(QStringLiteral("Unsorted")); }
    QMenu* getShowMenu() override { return &m_show; }
    QMenu* getScanDepthMenu() override { return &m_depth; }

private:
    TovaMenu m_depth;
    TovaMenu m_show;
};

// "-" for a separator, a submenu by its title, "!" before a disabled entry.
QStringList layout(QMenu& menu)
{
    QStringList entries;
    for (QAction* action : menu.actions()) {
        // The separator is tested first and a submenu before plain text, so one action gives one
        // entry: a disabled Refresh becomes "!Refresh", the sort submenu "Sort By". A separator is
        // enabled by default and so stays a bare "-".
        QString const text = action->isSeparator() ? QStringLiteral("-")
                             : action->menu()      ? action->menu()->title()
                                                   : action->text();
        entries << (action->isEnabled() ? text : QLatin1Char('!') + text);
    }
    return entries;
}

// Widgets of the camera's file panel, known to the browser by class name only.
class CameraDirectoryTree : public QWidget
{
    Q_OBJECT
};
// Stands above the table view as its parent. A drop that starts in the table view is expected to
// be reported with this widget, not with the table view itself.
class CameraFileBrowser : public QWidget
{
    Q_OBJECT
};
// The inherited constructors let a test give it the CameraFileBrowser parent that the drop
// handling has to find.
class CameraFileBrowserTableView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// Drops whose source the test names, as the platform's drag would.
template <typename View> class DropTarget : public View
{
public:
    using View::View;
    // Null is also what Qt reports for a drag that began in another application, so the default is
    // the foreign drag.
    QObject* source = nullptr;
    // Calls the protected handler directly, with no drag running, and keeps the verdict in
    // accepted. Each call overwrites the last verdict, so a test has to read it before the next
    // enter or drop.
    void enter(QMimeData* data)
    {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        this->dragEnterEvent(&event);
        accepted = event.isAccepted();
    }
    // The position decides the target folder: over a folder's item the files go into that folder,
    // elsewhere into the folder the view shows.
    void drop(QMimeData* data, QPointF at = QPointF(5, 5))
    {
        QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        this->dropEvent(&event);
        accepted = event.isAccepted();
    }
    bool accepted = false;

protected:
    // QDropEvent::source() knows only a drag that is really running and would be null for the
    // events built here, so the view asks through this virtual method and gets the widget the test
    // chose.
    QObject* dragSourceOf(QDropEvent const*) const override { return source; }
};

// Every test gets its own model, proxy, menu and folder. The views are locals of the tests, so
// they are gone before the model, proxy and menu they point to.
class FileBrowserViewsTest : public ::testing::Test, protected ViewsApplication
{
protected:
    FileBrowserViewsTest()
    {
        sort.setSourceModel(&model);
        sort.setFilterFlags(2048);
    }

    // Writes a small raw clip into its own subfolder and returns its path. The spec is otherwise
    // the same for every call, so tests that need several clips give different names. A null
    // interchangeable leaves the filter item out of the header, which is a different case from
    // "0".
    QString rawClip(char const* name, char const* interchangeable, uint64_t frames = 3)
    {
        QString const folder = QString::fromStdString(dir.path()) + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        k7q::ClipSpec clipSpec = pellix::test::tinySpec();
        if (interchangeable) {
            // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not
            // compile in a function that returns a QString.
            EXPECT_TRUE(clipSpec.setItem("sensor_olpf_interchangeable", interchangeable));
        }
        return QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), clipSpec, frames));
    }

    pellix::test::TempDir dir;
    // The order of these members matters, since they are destroyed from the last to the first:
    // menu goes before the host and provider it points to, and sort before its source model.
    FileBrowserTableModel model{nullptr};
    FileBrowserSortTableModel sort;
    SortAndDepth provider;
    QWidget host;
    FileBrowserContextMenu menu{&provider, &host};
};

TEST_F(FileBrowserViewsTest, TheMenuIsLaidOutByTheKindOfItemAndEnabledByTheSelection)
{
    QString const raw = QStringLiteral("/m/A001_C001_0101AB_001.K7Q");
    // The paths under /m are never written to disk, so the layouts here follow from the path and
    // the selection flag alone. A null clip stands for a click beside the items.
    struct Case
    {
        char const* what;
        LazyClipPtr clip;
        bool selection;
        QStringList entries;
    } const cases[] = {
        {"empty space, nothing selected",
         nullptr,
         false,
         {"!Open in Viewer", "!Add to Timeline", "!Add to Current Bin", "-", "!Refresh", "-", "!Delete", "-",
          "Select All", "Select None", "-", "Sort By", "Scan Depth", "-",
          "!Generate K7Q with OLPF Override...", "-", "!Metadata..."}},
        {"a project with a selection",
         boost::make_shared<TOVA::LazyClip>(QStringLiteral("/m/show.plx"), 3),
         true,
         {"Open Project", "Show in Folder", "-", "Delete", "-", "Select All", "Select None", "-", "Sort By",
          "Scan Depth"}},
        {"a project without one",
         boost::make_shared<TOVA::LazyClip>(QStringLiteral("/m/show.plx"), 3),
         false,
         {"Open Project", "!Show in Folder", "-", "!Delete", "-", "Select All", "Select None", "-", "Sort By",
          "Scan Depth"}},
        {"a folder",
         boost::make_shared<TOVA::LazyClip>(QStringLiteral("/m/sub.folder"), 3),
         true,
         {"Select All", "Select None", "-", "Sort By", "Scan Depth"}},
        {"a sidecar still",
         boost::make_shared<TOVA::LazyClip>(TOVA::ClipPath::makeStillPath(raw, "7", "2", "2"), 3),
         true,
         {"Open in Viewer", "Add to Timeline", "Add to Current Bin", "-", "Refresh", "-", "Delete", "-",
          "Select All", "Select None", "-", "Sort By", "Scan Depth", "-",
          "!Generate K7Q with OLPF Override...", "-", "Metadata..."}},
        {"a virtual still",
         boost::make_shared<TOVA::LazyClip>(TOVA::ClipPath::makeStillPath(raw, "", "2", "2"), 3),
         true,
         {"Open in Viewer", "Add to Timeline", "Add to Current Bin", "-", "Refresh", "-", "Delete", "-",
          "Select All", "Select None", "-", "Sort By", "Scan Depth", "-",
          "!Generate K7Q with OLPF Override...", "-", "Metadata..."}},
        {"an audio file",
         boost::make_shared<TOVA::LazyClip>(QStringLiteral("/m/a.wav"), 3),
         true,
         {"Open in Viewer", "Add to Timeline", "Add to Current Bin", "Show in Folder", "Show VMK in Folder",
          "-", "Refresh", "-", "Delete", "-", "Select All", "Select None", "-", "Sort By", "Scan Depth", "-",
          "!Generate K7Q with OLPF Override...", "-", "Metadata..."}},
    };
    // One context menu object builds all cases in turn, so an entry disabled for one case and
    // enabled for the next also shows that no state is carried over. Each case fills a fresh
    // TovaMenu, so its entries are this build's alone.
    for (Case const& c : cases) {
        TovaMenu shown;
        menu.populateMenu(&shown, c.selection, c.clip);
        EXPECT_EQ(layout(shown), c.entries) << c.what;
        EXPECT_EQ(menu.getRightClickedClip(), c.clip) << c.what;
    }
    // The sort submenu is filled by the browser on every build.
    TovaMenu shown;
    menu.populateMenu(&shown, false, nullptr);
    // Counted from 0 in the layout for empty space: three open and add entries, a separator,
    // Refresh, a separator, Delete, a separator, Select All, Select None and a separator are 0 to
    // 10, and Sort By is 11. An entry added above it shifts this number.
    QMenu* const sortBy = shown.actions().at(11)->menu();
    ASSERT_TRUE(sortBy);
    EXPECT_EQ(layout(*sortBy), QStringList{"Unsorted"});
}

TEST_F(FileBrowserViewsTest, TheFilterFixIsOfferedOnlyForARawClipWithTargets)
{
    // The first three are real files that differ in one header item, written as "1", as "0" or not
    // at all, so a difference in the result can come from nothing else.
    struct Case
    {
        char const* what;
        QString path;
        bool enabled;
    } const cases[] = {
        {"interchangeable filter", rawClip("fix", "1"), true},
        {"fixed filter", rawClip("fixed", "0"), false},
        {"no filter facts", rawClip("plain", nullptr), false},
        {"audio", QStringLiteral("/m/a.wav"), false},
    };
    for (Case const& c : cases) {
        // The entry depends on the clip under the mouse alone, so both selection states must give
        // the same answer.
        for (bool selection : {false, true}) {
            TovaMenu shown;
            menu.populateMenu(&shown, selection, boost::make_shared<TOVA::LazyClip>(c.path, 3));
            // Counted from the end, where the layout closes with this entry, a separator and
            // Metadata. The top part varies in length, as an audio file has two more entries
            // there, so an index from the front would not fit all cases.
            QAction* const olpf = shown.actions().at(shown.actions().size() - 3);
            EXPECT_EQ(olpf->text(), QStringLiteral("Generate K7Q with OLPF Override..."));
            EXPECT_EQ(olpf->isEnabled(), c.enabled) << c.what << " selection " << selection;
        }
    }
}

TEST_F(FileBrowserViewsTest, ChoicesAreSignalledAndDeleteKeysAskTheMenuEvenAfterAMenuWithoutSelection)
{
    QSignalSpy deletes(&menu, &FileBrowserContextMenu::deleteRequested);
    model.addClips({QStringLiteral("/m/a.wav"), QStringLiteral("/m/b.wav")});
    FileBrowserIconView icons(&model, &sort, &menu);
    FileBrowserTableView table(&model, &sort, &menu);
    // With one selection model for both, the row selected in the table below is selected in the
    // icon view too. Qt accepts this because both views show the same proxy.
    icons.setSelectionModel(table.selectionModel());
    TovaMenu shown;
    menu.populateMenu(&shown, false, nullptr); // leaves Delete disabled
    table.selectRow(1);
    QSignalSpy opened(&table, &FileBrowserTableView::clipDoubleClicked);
    QSignalSpy openedIcon(&icons, &FileBrowserIconView::clipDoubleClicked);
    for (QWidget* view : {static_cast<QWidget*>(&icons), static_cast<QWidget*>(&table)}) {
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Enter);
    }
    // Two views times two delete keys. Return and Enter open the clip once each per view, hence
    // two for each spy below.
    EXPECT_EQ(deletes.count(), 4);
    ASSERT_EQ(opened.count(), 2);
    ASSERT_EQ(openedIcon.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/m/b.wav"));
    EXPECT_EQ(openedIcon.at(1).at(0).toString(), QStringLiteral("/m/b.wav"));
    // Compares pointers, so the views have to hand out the model's own clip objects. Row 1 is
    // b.wav in the model and in the proxy alike, because the clips were added in name order.
    EXPECT_EQ(table.getSelectedClips(), QList<LazyClipPtr>{model.getLazyClip(1)});
    EXPECT_EQ(icons.getSelectedClips(), QList<LazyClipPtr>{model.getLazyClip(1)});
}

TEST_F(FileBrowserViewsTest, ZoomSetsIconAndGridSizes)
{
    FileBrowserIconView icons(&model, &sort, &menu);
    EXPECT_EQ(icons.iconSize(), QSize(140, 80));
    EXPECT_EQ(icons.gridSize(), QSize(160, 120));
    // Zoom is added to both sides of the base sizes: 140 by 80 becomes 90 by 30, and the grid's
    // 160 by 120 becomes 110 by 70.
    icons.zoom(-50);
    EXPECT_EQ(icons.iconSize(), QSize(90, 30));
    EXPECT_EQ(icons.gridSize(), QSize(110, 70));
    // Counted from the base again and not from the last zoom: 140 + 75 is 215, while adding to the
    // current 90 would give 165. The grid stays 20 wider and 40 higher than the icon.
    icons.zoom(75);
    EXPECT_EQ(icons.iconSize(), QSize(215, 155));
    EXPECT_EQ(icons.gridSize(), QSize(235, 195));
    EXPECT_EQ(icons.getZoom(), 75);
}

TEST_F(FileBrowserViewsTest, AnAltDragScrubsByTheScreenDistanceAndSelectsNothing)
{
    // Forty frames give the 17 frame step below somewhere to go; the default of three would not.
    model.addClip(rawClip("scrub", nullptr, 40));
    FileBrowserIconView icons(&model, &sort, &menu);
    icons.resize(400, 300);
    icons.show();
    // The positions below come from the item's rectangle and from mapToGlobal, which need a window
    // that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&icons));
    QModelIndex const item = sort.index(0, 0);
    (void)item.data(Qt::DecorationRole); // the row's handler
    BrowserClipThumbnailHandler* const handler = model.findHandler(model.getLazyClip(0).get());
    ASSERT_TRUE(handler);
    long const before = handler->getLastThumbnailFrameNumber();
    QPoint const at = icons.visualRect(item).center();
    QWidget* const viewport = icons.viewport();
    // button is the one that changed and buttons are those held afterwards: a move has no button
    // but Left held, a release has Left but none held. Alt is set on all of them, as it is what
    // turns a drag into a scrub.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, viewport->mapToGlobal(local), button, buttons, Qt::AltModifier);
        QApplication::sendEvent(viewport, &event);
        return event.isAccepted();
    };
    // A drag that starts on empty space scrubs nothing.
    QPoint const empty(390, 290);
    // The only item sits in a grid cell of 160 by 120, so a point near the lower right corner of
    // the 400 by 300 view hits nothing.
    send(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, empty + QPoint(9, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(handler->getLastThumbnailFrameNumber(), before);

    EXPECT_TRUE(send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton));
    // Past the item's edge the move still counts.
    send(QEvent::MouseMove, at + QPoint(17, 200), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(17, 200), Qt::LeftButton, Qt::NoButton);
    // One frame per pixel to the right: the 17 across count and the 200 down do not.
    EXPECT_EQ(handler->getLastThumbnailFrameNumber(), before + 17);
    // An ordinary press on the item would have selected it, so the Alt press must not reach the
    // view's usual selection handling.
    EXPECT_FALSE(icons.selectionModel()->hasSelection());
    // A scrub still active would now show before + 40.
    send(QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(handler->getLastThumbnailFrameNumber(), before + 17) << "the release ended the scrub";
}

TEST_F(FileBrowserViewsTest, OnlyTheCameraFilePanelMayDropAndItsFilesLandInTheViewsFolder)
{
    DropTarget<FileBrowserIconView> icons(&model, &sort, &menu);
    DropTarget<FileBrowserTableView> table(&model, &sort, &menu);
    CameraFileBrowser cameraBrowser;
    // Owned by cameraBrowser through Qt's parent link, so nothing here deletes it.
    auto* const cameraFiles = new CameraFileBrowserTableView(&cameraBrowser);
    CameraDirectoryTree cameraTree;
    FileBrowserIconView ownIcons(&model, &sort, &menu);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/me/a.K7Q"))});
    icons.setDirectory(QStringLiteral("/media/card"));
    table.setDirectory(QStringLiteral("/media/card"));

    // Runs the same steps for both view types. A failing ASSERT inside leaves the lambda only, so
    // the second view is still checked.
    auto check = [&](auto& view) {
        // view is deduced as a reference, and a member cannot be named through a reference type,
        // so the reference is stripped first.
        QSignalSpy folders(
            &view, &std::remove_reference_t<decltype(view)>::dropEventFromCameraDirectoryTreeOccurred);
        QSignalSpy files(&view,
                         &std::remove_reference_t<decltype(view)>::dropEventFromCameraFileBrowserOccurred);
        // Refused both times: a drag from outside the application, and one from a browser view of
        // our own, even though it carries a file.
        for (QObject* refused : {static_cast<QObject*>(nullptr), static_cast<QObject*>(&ownIcons)}) {
            view.source = refused;
            view.enter(&data);
            EXPECT_FALSE(view.accepted);
            view.drop(&data);
            EXPECT_FALSE(view.accepted);
        }
        view.source = cameraFiles;
        view.enter(&data);
        EXPECT_TRUE(view.accepted);
        view.drop(&data);
        EXPECT_TRUE(view.accepted);
        view.source = &cameraTree;
        view.drop(&data);
        // One signal from the accepted drop of the table view. The count would be higher if a
        // refused drop or the directory tree's had been sent here as well.
        ASSERT_EQ(files.count(), 1);
        EXPECT_EQ(files.at(0).at(0).template value<QWidget*>(), &cameraBrowser);
        EXPECT_EQ(files.at(0).at(1).toString(), QStringLiteral("/media/card"));
        ASSERT_EQ(folders.count(), 1);
        EXPECT_EQ(folders.at(0).at(0).template value<QWidget*>(), &cameraTree);
    };
    check(icons);
    check(table);
}

// Camera files dropped on a folder's icon land in that folder, in either view; dropped beside the items,
// in the folder the view shows, which may be none.
TEST_F(FileBrowserViewsTest, CameraFilesDroppedOnAFoldersIconLandInThatFolder)
{
    DropTarget<FileBrowserIconView> icons(&model, &sort, &menu);
    DropTarget<FileBrowserTableView> table(&model, &sort, &menu);
    CameraFileBrowser cameraBrowser;
    auto* const cameraFiles = new CameraFileBrowserTableView(&cameraBrowser);
    // Left empty on purpose of the check: the drops are still reported, so the source decides and
    // not the data.
    QMimeData data;
    auto check = [&](auto& view, QString const& shown) {
        view.setDirectory(shown);
        // Runs once per view on the same model, so the second time the folder is already there.
        // The row count of 1 below holds only if the model does not list it twice.
        model.addFolders({QStringLiteral("/media/card/A001")});
        view.resize(700, 400);
        view.show();
        view.source = cameraFiles;
        QSignalSpy files(&view,
                         &std::remove_reference_t<decltype(view)>::dropEventFromCameraFileBrowserOccurred);
        ASSERT_EQ(sort.rowCount(), 1);
        QRect icon;
        // The rectangle stays empty until the view has laid out the row. The condition stores it
        // in icon as it polls, so the drop below uses the rectangle that passed.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !(icon = view.visualRect(sort.index(0, 0))).isEmpty(); }, 10000));
        view.drop(&data, icon.center());
        // Close to the lower right corner of the 700 by 400 view, clear of the single item.
        view.drop(&data, QPointF(690, 390));
        ASSERT_EQ(files.count(), 2);
        EXPECT_EQ(files.at(0).at(1).toString(), QStringLiteral("/media/card/A001"));
        // For the icon view this is an empty string: with no folder shown the drop is still
        // reported, with no target.
        EXPECT_EQ(files.at(1).at(1).toString(), shown);
    };
    check(icons, QString());
    check(table, QStringLiteral("/media/card"));
}

TEST_F(FileBrowserViewsTest, ASecondMenuRequestWhileOneIsOpenIsDropped)
{
    model.addClip(QStringLiteral("/m/a.wav"));
    FileBrowserIconView icons(&model, &sort, &menu);
    FileBrowserTableView table(&model, &sort, &menu);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(&icons), static_cast<QAbstractItemView*>(&table)}) {
        view->resize(300, 200);
        view->show();
        int menus = 0;
        bool checked = false;
        // Has to be set before the first request is sent. That call returns only when its menu
        // closes, so the timer fires inside the menu's own event loop, while the menu is open.
        QTimer::singleShot(50, [&] {
            QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(3, 3));
            QApplication::sendEvent(view->viewport(), &again);
            // Submenus are top level widgets too but stay hidden until opened, so only visible
            // menus are counted.
            for (QWidget* widget : QApplication::topLevelWidgets())
                menus += qobject_cast<QMenu*>(widget) && widget->isVisible() ? 1 : 0;
            checked = true;
            // Ends the menu's event loop. Without it the sendEvent below would never return and
            // the test would hang.
            if (QWidget* const open = QApplication::activePopupWidget())
                open->close();
        });
        QContextMenuEvent first(QContextMenuEvent::Mouse, QPoint(3, 3));
        QApplication::sendEvent(view->viewport(), &first);
        // Shows that the timer ran while the menu was open; if it had not, menus would still be 0
        // and say nothing. It also means that the locals the timer refers to were still alive.
        EXPECT_TRUE(checked);
        EXPECT_EQ(menus, 1);
        view->hide();
    }
}

TEST_F(FileBrowserViewsTest, TheFilmstripOpensWhatAPlainLeftPressHits)
{
    FileBrowserFilmstripView strip;
    QSignalSpy folders(&strip, &FileBrowserFilmstripView::folderSelected);
    QList<QList<boost::shared_ptr<TOVA::Clip>>> clips;
    QObject::connect(&strip, &FileBrowserFilmstripView::openClipsInViewerRequested,
                     [&](QList<boost::shared_ptr<TOVA::Clip>> const& loaded) { clips << loaded; });
    model.addFolders({QStringLiteral("/m/sub")});
    model.addClip(rawClip("strip", nullptr));
    strip.resize(500, 150);
    strip.show();
    QModelIndex const folder = sort.index(0, 0);
    // The index is valid but belongs to a model the strip has not been given yet.
    strip.onPressed(folder);
    EXPECT_EQ(folders.count(), 0) << "inert without a model";

    FileBrowserTableView table(&model, &sort, &menu); // sorts the proxy by name
    strip.setActiveModel(&model, &sort, table.selectionModel(), &menu);
    // Finds a row by its path, because the table's sorting may move rows away from their order in
    // the model. Gives an invalid index when no row matches.
    auto at = [&](QString const& path) {
        for (int row = 0; row < sort.rowCount(); ++row)
            if (sort.index(row, FileBrowserTableColumns::PathIndex).data().toString() == path)
                return sort.index(row, 0);
        return QModelIndex();
    };
    // A folder's row carries its path with ".folder" added, while the signal checked below gives
    // the plain path.
    QModelIndex const folderItem = at(QStringLiteral("/m/sub.folder"));
    QModelIndex const clipItem = at(model.getClipPath(1));
    EXPECT_EQ(strip.selectionModel(), table.selectionModel());
    // Qt lays items out later, from the event loop. Doing it now gives the rectangles that the
    // presses below aim at.
    strip.doItemsLayout();
    ASSERT_TRUE(strip.visualRect(folderItem).isValid());
    // An invalid size means that no grid is set, unlike in the icon view.
    EXPECT_EQ(strip.gridSize(), QSize(-1, -1));
    EXPECT_EQ(strip.flow(), QListView::TopToBottom);
    auto press = [&](QModelIndex const& index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        QTest::mousePress(strip.viewport(), button, modifiers, strip.visualRect(index).center());
        QTest::mouseRelease(strip.viewport(), button, modifiers, strip.visualRect(index).center());
    };
    // Neither a press with Ctrl held nor one with the right button opens anything; the plain left
    // press that follows does.
    press(folderItem, Qt::LeftButton, Qt::ControlModifier);
    press(folderItem, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(folders.count(), 0);
    press(folderItem, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(folders.count(), 1);
    EXPECT_EQ(folders.at(0).at(0).toString(), QStringLiteral("/m/sub"));
    EXPECT_TRUE(clips.isEmpty());
    press(clipItem, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(clips.count(), 1);
    EXPECT_EQ(clips.at(0).size(), 1);
}

TEST_F(FileBrowserViewsTest, VisibleColumnsFollowTheNamesOrAllWhenNoneMatches)
{
    FileBrowserTableView table(&model, &sort, &menu);
    QSignalSpy changed(&table, &FileBrowserTableView::tableColumnVisiblityChanged);
    table.setVisibleColumns({QStringLiteral("Filename"), QStringLiteral("Path")});
    EXPECT_EQ(table.getVisibleColumns(), (QStringList{"Filename", "Path"}));
    EXPECT_FALSE(table.horizontalHeader()->isSectionHidden(FileBrowserTableColumns::PathIndex));
    EXPECT_TRUE(table.horizontalHeader()->isSectionHidden(FileBrowserTableColumns::ResolutionIndex));
    // An empty list changes nothing, whereas a list in which no name is known shows all eight
    // columns.
    table.setVisibleColumns({});
    EXPECT_EQ(table.getVisibleColumns(), (QStringList{"Filename", "Path"}));
    table.setVisibleColumns({QStringLiteral("Nothing")});
    EXPECT_EQ(table.getVisibleColumns().size(), 8);
    // Setting columns from code is silent; the signal is kept for a choice made by the user in the
    // dialog.
    EXPECT_EQ(changed.count(), 0);

    // The header's menu opens the column dialog; accepting it reports the choice once.
    table.setVisibleColumns({QStringLiteral("Filename"), QStringLiteral("Path")});
    // Two timers, one inside the other, because the header's menu and then the dialog each block
    // in their own event loop. Each timer is set before the call that blocks.
    QTimer::singleShot(30, [] {
        if (auto* const popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAction* const edit = popup->actions().first();
            EXPECT_EQ(edit->text(), QStringLiteral("Edit Columns..."));
            // The popup is closed first so that the dialog is not opened beneath it. The action
            // can still be triggered, because the request that built the menu has not returned
            // yet.
            popup->close();
            QTimer::singleShot(30, [] {
                auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_TRUE(dialog);
                for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                    if (box->text() == QStringLiteral("Frames"))
                        box->setChecked(true);
                dialog->accept();
            });
            edit->trigger();
        }
    });
    table.show();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              table.horizontalHeader()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(table.horizontalHeader(), &request);
    ASSERT_EQ(changed.count(), 1);
    // Frames was ticked last but is listed between the two others, so the list does not follow the
    // order of choosing.
    EXPECT_EQ(changed.at(0).at(0).toStringList(), (QStringList{"Filename", "Frames", "Path"}));
}

TEST_F(FileBrowserViewsTest, ABurstOfInsertionsGivesOneCountAfterItEnds)
{
    FileBrowserTableView table(&model, &sort, &menu);
    QSignalSpy counts(&table, &FileBrowserTableView::itemCountChanged);
    // Lets a count still due from building the table arrive, so that the clear below leaves
    // nothing that could be taken for the burst's.
    QTest::qWait(200);
    counts.clear();
    for (int row = 0; row < 500; ++row)
        model.addClip(QStringLiteral("/m/clip%1.wav").arg(row));
    // The loop never returned to the event loop, so a delayed count had no chance to fire. One
    // sent directly for an insertion would show up here.
    EXPECT_EQ(counts.count(), 0);
    ASSERT_TRUE(counts.wait(60000));
    // Waits on after the first count, since a second one for the same burst would come late.
    QTest::qWait(200);
    ASSERT_EQ(counts.count(), 1);
    // The first argument is the number of selected clips, the second the number of rows.
    EXPECT_EQ(counts.at(0).at(0).toInt(), 0);
    EXPECT_EQ(counts.at(0).at(1).toInt(), 500);

    table.selectClips(
        {QStringLiteral("/m/clip3.wav"), QStringLiteral("/m/clip9.wav"), QStringLiteral("/m/clip7.wav")});
    ASSERT_TRUE(counts.wait(60000));
    EXPECT_EQ(counts.last().at(0).toInt(), 3);
    EXPECT_EQ(table.getSelectedClips().size(), 3) << "one per row, not one per cell";
}

TEST_F(FileBrowserViewsTest, RowsArrivingInManyBatchesAreAllLaidOutInSortedOrder)
{
    sort.sort(0);
    FileBrowserIconView icons(&model, &sort, &menu);
    icons.resize(700, 400);
    icons.show();
    // Several scanner batches, each in its own turn, out of name order, and more rows than the view lays
    // out in one turn.
    int const rows = 3 * FileBrowserIconView::LayoutBatchRows + 50;
    int const batches = 7;
    for (int batch = 0; batch < batches; ++batch) {
        QStringList paths;
        // Each batch takes every seventh row from its own start: the first takes 6, 13, 20 and so
        // on, the last 0, 7, 14. Together they give each row exactly once, and later batches keep
        // inserting between rows already there.
        for (int row = batches - 1 - batch; row < rows; row += batches)
            paths << QStringLiteral("/m/folder%1").arg(row, 4, 10, QLatin1Char('0'));
        model.addFolders(paths);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(sort.rowCount(), rows);
    // Invalid for as long as the view has not laid the row out, which is what the wait below
    // relies on.
    auto const rectOf = [&](int row) { return icons.visualRect(sort.index(row, 0)); };

    // End while the rows are still being laid out reaches the last row and shows it.
    icons.setFocus();
    QTest::keyClick(&icons, Qt::Key_End);
    EXPECT_EQ(icons.currentIndex(), sort.index(rows - 1, 0));
    EXPECT_TRUE(rectOf(rows - 1).intersects(icons.viewport()->rect()));
    QTest::keyClick(&icons, Qt::Key_Home);
    EXPECT_EQ(icons.currentIndex(), sort.index(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rectOf(rows - 1).isValid(); }, 60000)) << "the last row is laid out";

    QRect previous;
    for (int row = 0; row < rows; ++row) {
        QModelIndex const index = sort.index(row, 0);
        // Name and row number agree only if the proxy has merged all the batches into sorted
        // order.
        ASSERT_EQ(index.data().toString(), QStringLiteral("folder%1").arg(row, 4, 10, QLatin1Char('0')));
        QRect const rect = rectOf(row);
        ASSERT_TRUE(rect.isValid()) << row;
        if (row > 0) {
            // Left to right, then the next line down.
            bool const sameLine = rect.top() == previous.top() && rect.left() > previous.left();
            ASSERT_TRUE(sameLine || rect.top() > previous.top()) << row;
        }
        previous = rect;
    }

    // Rows added later, as a rescan does, are laid out too and a scroll to one of them shows it.
    model.addFolders({QStringLiteral("/m/folder9999")});
    // Called with no turn of the event loop after the insertion, so the view has to lay the new
    // row out within the call. folder9999 sorts behind the others, so its row is the old row
    // count.
    icons.scrollTo(sort.index(rows, 0));
    EXPECT_TRUE(rectOf(rows).intersects(icons.viewport()->rect()));
}

} // namespace

#include "FileBrowserViewsTest.moc"
