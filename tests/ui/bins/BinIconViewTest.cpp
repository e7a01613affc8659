// The bin's icon view and filmstrip over a real bin of generated clips: keys, zoom, workspace modes, the
// context menu, double clicks in the strip and Alt-drag scrubbing.
#include "ui/bins/BinIconView.h"

#include "BinsTestSupport.h"
#include "clip/Clip.h"
#include "core/ZarnResources.h"
#include "timeline/SequenceClip.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinFilmstripView.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/widgets/TovaSlider.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records each request and runs no menu.
class RecordingMenu : public BinContextMenu
{
public:
    // Appends the request and returns at once. An empty item with an invalid index is what a click
    // on empty space leaves here.
    void exec(boost::shared_ptr<TOVA::LazyClip> const& item, QModelIndex const& index, int selected) override
    {
        calls.append({item, index, selected});
    }
    struct Call
    {
        boost::shared_ptr<TOVA::LazyClip> item;
        QModelIndex index;
        int selected;
    };
    QList<Call> calls;
};

// Qt's warnings about pictures a style sheet names but the resources lack.
QStringList missingPictures;

// Qt takes a plain function as its message handler, which is why the list it fills is a global.
// Messages that do not match are dropped, not handed on to the previous handler.
void catchMissingPictures(QtMsgType type, QMessageLogContext const&, QString const& text)
{
    if (type == QtWarningMsg && text.startsWith("Could not create pixmap"))
        missingPictures << text;
}

class BinIconViewTest : public BinsTest
{
protected:
    static void SetUpTestSuite()
    {
        BinsTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
        ZarnResourcesInit();
    }
    void SetUp() override
    {
        BinsTest::SetUp();
        // The list is emptied and the handler installed before the view exists, so that warnings
        // raised while the view is built are caught and none is left over from an earlier test.
        missingPictures.clear();
        m_previousHandler = qInstallMessageHandler(&catchMissingPictures);
        m_clip = rawClip(40, 256, 128);
        m_sequence = LazyClipPtr(new TOVA::LazyClip(
            boost::shared_ptr<TOVA::Clip>(new TOVA::SequenceClip(QStringLiteral("Edit"))), 0));
        // One entry of each kind that a double click opens differently: a clip, a bin and a
        // sequence.
        m_root = bin(QStringLiteral("Project"), {LazyClipPtr(new TOVA::LazyClip(m_clip, 0)),
                                                 bin(QStringLiteral("Selects")), m_sequence});
        m_model.setLazyRoot(m_root);
        m_sort.setSourceModel(&m_model);
        m_sort.setFilterFlags(0xfff);
        m_sort.setFilterMetaFlags(0xfff);
        m_sort.setRootIndex(m_model.getRootIndex());
        m_view = std::make_unique<BinIconView>(&m_model, &m_sort, &m_menu);
        // The sort model is given its root as a source index, but the view works on the sort
        // model, so its root has to be mapped.
        m_view->setRootIndex(m_sort.mapFromSource(m_model.getRootIndex()));
        m_view->resize(600, 300);
        m_view->show();
        // The tests aim mouse events at item rectangles, which need a view that is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void TearDown() override
    {
        // The view goes while the handler is still installed, so warnings from its last moments
        // count too. The previous handler is back before the list is judged, so a failure here no
        // longer runs through the catching one.
        m_view.reset();
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(missingPictures.isEmpty()) << missingPictures.join('\n').toStdString();
        BinsTest::TearDown();
    }
    QModelIndex entry(QString const& name) const { return entryOf(*m_view, name); }
    // QTest::mouseMove takes neither modifiers nor held buttons, so drag events are built by hand.
    // `button` is the one that changed, NoButton for a move; `buttons` are those still down after
    // the event, so a release passes NoButton there.
    static void mouse(QWidget* viewport, QEvent::Type type, QPoint const& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }

    QtMessageHandler m_previousHandler = nullptr;
    boost::shared_ptr<TOVA::Clip> m_clip;
    LazyClipPtr m_sequence;
    BinTreeModel m_model{nullptr, true};
    BinTreeSortModel m_sort;
    RecordingMenu m_menu;
    // Held by pointer because it is built only after the models have their root, and because
    // TearDown has to destroy it before the fixture itself goes.
    std::unique_ptr<BinIconView> m_view;
    LazyClipPtr m_root;
};

TEST_F(BinIconViewTest, KeysRateRenameOpenAndDeleteThroughTheViewsSignals)
{
    QModelIndex const clip = entry(m_clip->name());
    ASSERT_TRUE(clip.isValid());
    // The keys act on the current item, so there has to be one before the first key is sent.
    m_view->setCurrentIndex(clip);
    QSignalSpy rating(m_view.get(), &BinIconView::ratingRequested);
    QSignalSpy rename(m_view.get(), &BinIconView::renameRequested);
    // Opening by key goes out through Qt's own doubleClicked signal, so a listener for double
    // clicks serves the keys as well.
    QSignalSpy opened(m_view.get(), &QAbstractItemView::doubleClicked);
    QSignalSpy deleted(m_view.get(), &BinIconView::deleteRequested);

    // Six keys make four kinds of request: 3 rates, plain Return renames, Return and Enter with
    // Control open, Delete and Backspace delete. Hence the counts 1, 1, 2 and 2 below.
    QTest::keyClick(m_view.get(), Qt::Key_3);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(m_view.get(), Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);

    ASSERT_EQ(rating.size(), 1);
    EXPECT_EQ(rating.at(0).at(0).toInt(), 3);
    ASSERT_EQ(rename.size(), 1);
    // The signals speak of different models: renameRequested carries an index of the source model,
    // doubleClicked one of the sort model that the view shows.
    EXPECT_EQ(rename.at(0).at(0).toModelIndex(), m_sort.mapToSource(clip));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).at(0).toModelIndex(), clip);
    EXPECT_EQ(deleted.size(), 2);
}

TEST_F(BinIconViewTest, ZoomModesAndTheImportPictureFollowTheWorkspace)
{
    EXPECT_EQ(m_view->iconSize(), QSize(140, 80));
    EXPECT_EQ(m_view->gridSize(), QSize(160, 120));
    // The step is added to both sides of the icon: 140 by 80 becomes 160 by 100. The grid cell
    // stays 20 wider and 40 taller than the icon, so it becomes 180 by 140.
    m_view->zoom(20);
    EXPECT_EQ(m_view->iconSize(), QSize(160, 100));
    EXPECT_EQ(m_view->gridSize(), QSize(180, 140));

    // In this mode the items run in a single row that scrolls sideways; ModeMotion below swaps the
    // wrapping and both scroll bar policies back.
    m_view->setModeBinIconView(ModeStillsColor);
    EXPECT_FALSE(m_view->isWrapping());
    EXPECT_EQ(m_view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(m_view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One row: every item sits at the same height.
    QApplication::processEvents();
    EXPECT_EQ(m_view->visualRect(entry("Selects")).top(), m_view->visualRect(entry("Edit")).top());

    // Hidden before the mode changes, because a change of mode must not bring the picture back,
    // neither in the flag nor in the style sheet.
    m_view->hideImportBackground();
    m_view->setModeBinIconView(ModeMotion);
    EXPECT_TRUE(m_view->isWrapping());
    EXPECT_EQ(m_view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m_view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_FALSE(m_view->importBackgroundShown());
    EXPECT_TRUE(m_view->styleSheet().contains("background-image: none"));
}

TEST_F(BinIconViewTest, ARightClickOpensTheMenuForTheItemOrForEmptySpace)
{
    QModelIndex const clip = entry(m_clip->name());
    // The context menu event is sent without a mouse press before it, so the selection is made by
    // hand; it is what the menu's count of 1 refers to.
    m_view->selectionModel()->select(clip, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, m_view->visualRect(clip).center());
    QApplication::sendEvent(m_view->viewport(), &onItem);
    // Grid cells are 160 wide, so at most three fit into 600 pixels and end at 480; x = 590 lies
    // to the right of them.
    QContextMenuEvent onNothing(QContextMenuEvent::Mouse, QPoint(590, 290));
    QApplication::sendEvent(m_view->viewport(), &onNothing);
    ASSERT_EQ(m_menu.calls.size(), 2);
    EXPECT_EQ(m_menu.calls[0].index, m_sort.mapToSource(clip));
    EXPECT_EQ(m_menu.calls[0].item, m_model.getItemPtr(m_sort.mapToSource(clip)));
    EXPECT_EQ(m_menu.calls[0].selected, 1);
    EXPECT_FALSE(m_menu.calls[1].item);
    EXPECT_FALSE(m_menu.calls[1].index.isValid());
}

TEST_F(BinIconViewTest, AnAltDragScrubsTheThumbnailAndAPlainPressSelectsAgainAfterwards)
{
    QModelIndex const clip = entry(m_clip->name());
    QPoint const at = m_view->visualRect(clip).center();
    QWidget* const viewport = m_view->viewport();
    // Starts from no selection, so that a press which wrongly selects the clip shows up in the
    // next check.
    m_view->clearSelection();

    mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(m_view->selectionModel()->selectedIndexes().isEmpty()) << "the scrub press must not select";
    EXPECT_EQ(m_view->scrub().item(), m_sort.mapToSource(clip));
    // The frame follows the distance from the press, one frame for each pixel here: 12 to the
    // right gives frame 12, and moving back to 7 gives frame 7. Adding up the moves would not come
    // back to 7.
    mouse(viewport, QEvent::MouseMove, at + QPoint(12, 0), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(m_clip->getPosterFrame(), 12);
    mouse(viewport, QEvent::MouseMove, at + QPoint(7, 0), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(m_clip->getPosterFrame(), 7);
    mouse(viewport, QEvent::MouseButtonRelease, at + QPoint(7, 0), Qt::LeftButton, Qt::NoButton,
          Qt::AltModifier);
    // The release ends the scrub, which shows as an invalid item.
    EXPECT_FALSE(m_view->scrub().item().isValid());

    // A move after the release scrubs nothing; a plain click selects as usual.
    mouse(viewport, QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(m_clip->getPosterFrame(), 7);
    // The new thumbnail may have changed the item's size.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, m_view->visualRect(clip).center());
    EXPECT_EQ(m_view->selectionModel()->selectedRows(), (QModelIndexList{clip}));
}

// Puts a filmstrip beside the icon view, on the same models, selection model and menu, so that a
// selection made in one is seen by the other.
class BinFilmstripViewTest : public BinIconViewTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the strip borrows the selection model of the view that it
        // creates.
        BinIconViewTest::SetUp();
        m_strip.setActiveModel(&m_model, &m_sort, m_model.getRootIndex(), m_view->selectionModel(), &m_menu);
        m_strip.resize(600, 200);
        m_strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_strip));
    }
    void TearDown() override
    {
        // The strip is a member held by value, so no parent widget may delete it; it is detached
        // before the base takes the icon view down.
        m_strip.setParent(nullptr);
        BinIconViewTest::TearDown();
    }
    QModelIndex stripEntry(QString const& name) const { return entryOf(m_strip, name); }

    BinFilmstripView m_strip;
};

TEST_F(BinFilmstripViewTest, KeysReachTheContextMenusRequestsAndNothingWithoutAMenu)
{
    // The strip sends its key requests out through the signals of the menu it was given, so the
    // spies listen to the menu and not to the strip.
    QSignalSpy rating(&m_menu, &BinContextMenu::ratingRequested);
    QSignalSpy deleted(&m_menu, &BinContextMenu::deleteRequested);
    QSignalSpy opened(&m_menu, &BinContextMenu::openInPlayerRequested);
    QSignalSpy renamed(&m_menu, &BinContextMenu::renameRequested);
    QTest::keyClick(&m_strip, Qt::Key_3);
    QTest::keyClick(&m_strip, Qt::Key_Backspace);
    QTest::keyClick(&m_strip, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&m_strip, Qt::Key_Return);
    ASSERT_EQ(rating.size(), 1);
    EXPECT_EQ(rating.at(0).at(0).toInt(), 3);
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(renamed.size(), 1);

    // The strip shares the bin view's selection.
    m_view->selectionModel()->select(entry("Selects"),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(m_strip.getNumSelectedClips(), 1);

    // This strip never had setActiveModel called, so it has no menu to send through. Its keys must
    // pass without effect, and the counts above stay at 1.
    BinFilmstripView lone;
    QTest::keyClick(&lone, Qt::Key_4);
    QTest::keyClick(&lone, Qt::Key_Delete);
    EXPECT_EQ(rating.size(), 1);
    EXPECT_EQ(deleted.size(), 1);
}

TEST_F(BinFilmstripViewTest, DoubleClicksOpenABinASequenceOrTheClipInTheViewer)
{
    QSignalSpy bins(&m_strip, &BinFilmstripView::openBinRequested);
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> sequences;
    QObject::connect(&m_strip, &BinFilmstripView::openSequenceRequested, &m_strip,
                     [&](QModelIndex const&, boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) {
                         sequences << timeline;
                     });
    QList<QList<boost::shared_ptr<TOVA::Clip>>> viewer;
    QObject::connect(&m_strip, &BinFilmstripView::openClipsInViewerRequested, &m_strip,
                     [&](QList<boost::shared_ptr<TOVA::Clip>> const& clips) { viewer << clips; });
    // A failed ASSERT_TRUE leaves only this lambda, not the test; the count checked after each
    // call then stops the test.
    auto const doubleClick = [&](QString const& name) {
        QModelIndex const at = stripEntry(name);
        ASSERT_TRUE(at.isValid()) << name.toStdString();
        // A user's double click: a click, then the second press that the system reports as a double click.
        QPoint const centre = m_strip.visualRect(at).center();
        QTest::mouseClick(m_strip.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(m_strip.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };

    doubleClick("Selects");
    ASSERT_EQ(bins.size(), 1);
    EXPECT_EQ(bins.at(0).at(0).toModelIndex(), m_sort.mapToSource(stripEntry("Selects")));
    EXPECT_EQ(viewer.size(), 0);

    doubleClick("Edit");
    ASSERT_EQ(sequences.size(), 1);
    // Compares pointers: the strip must hand out the very timeline that the sequence clip holds.
    EXPECT_EQ(sequences.front(), m_sequence->toSequenceClip()->getSequence());

    doubleClick(m_clip->name());
    ASSERT_EQ(viewer.size(), 1);
    auto const clips = viewer.front();
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips.front()->path(), m_clip->path());
    // The earlier counts are checked again, since opening a clip must not also ask for a bin or a
    // sequence.
    EXPECT_EQ(bins.size(), 1);
    EXPECT_EQ(sequences.size(), 1);
}

TEST_F(BinFilmstripViewTest, TheToolbarZoomsTheStripBetween30And100)
{
    BinFilmstripToolbar toolbar(&m_strip);
    EXPECT_EQ(m_strip.iconSize(), QSize(200, 100));
    // Values are held between 30 and 100, and the icon is twice as wide as it is high: 10 becomes
    // 30 and gives 60 by 30, 500 becomes 100 and gives 200 by 100.
    toolbar.slider()->setValue(10);
    EXPECT_EQ(toolbar.slider()->value(), 30);
    EXPECT_EQ(m_strip.iconSize(), QSize(60, 30));
    toolbar.slider()->setValue(500);
    EXPECT_EQ(m_strip.iconSize(), QSize(200, 100));
    EXPECT_EQ(m_strip.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m_strip.flow(), QListView::TopToBottom);
}

} // namespace
