// The bin browser over a real project tree: status text, next and previous clip, double clicks, the
// workspace modes and the persistent menu.
#include "ui/bins/BinBrowser.h"

#include "BinsTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/Clip.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/StereoSidecarRecord.h"
#include "support/StillSequenceFixture.h"
#include "timeline/SequenceClip.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/FrameRateDialog.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/stills/Dialog.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/ViewerClipSource.h"

#include <QAction>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

// The fixture builds one project tree in memory and puts a tree model and a sort and filter proxy
// over it. A test calls open() to get a browser on one named bin. Indexes come in two kinds:
// binIndex() and getRootIndex() speak for the source model, viewRow() and the item view for the
// proxy, and one must be mapped before it is used with the other.
class BinBrowserTest : public BinsTest
{
protected:
    // GoogleTest runs this once before the suite's first case, so the shared timeline context is
    // started before any SetUp() makes a SequenceClip.
    static void SetUpTestSuite()
    {
        BinsTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
    }
    void SetUp() override
    {
        BinsTest::SetUp();
        LazyClipList dailies;
        // The number is padded to two digits, so i = 3 gives "d03". The tests look these names up
        // and count on there being twelve of them.
        for (int i = 0; i < 12; ++i)
            dailies << node(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')));
        // Both clips are given as objects that already exist, four frames long, so their full
        // range runs from frame 0 to frame 3. The nodes in "Dailies" carry just a name.
        m_first = LazyClipPtr(new TOVA::LazyClip(rawClip(4), 0));
        m_last = LazyClipPtr(new TOVA::LazyClip(rawClip(4), 0));
        m_sequence =
            LazyClipPtr(new TOVA::LazyClip(boost::shared_ptr<TOVA::Clip>(new TOVA::SequenceClip("Edit")), 0));
        m_sub = bin("Sub");
        // "Walk" mixes two clips, a bin and a sequence, four rows in all. Several tests loop over
        // exactly four rows, so adding an item here means changing those loops too.
        m_root = bin("Project", {bin("Dailies", dailies), bin("Walk", {m_first, m_sub, m_sequence, m_last}),
                                 bin("Empty"), bin("Single", {node("only")})});
        m_model.setLazyRoot(m_root);
        m_sort.setSourceModel(&m_model);
        // All twelve low bits are set except the one worth 1024: 4095 - 1024 = 3071, or 0xbff. The
        // meta flags below keep all twelve.
        m_sort.setFilterFlags(0xfff & ~1024);
        m_sort.setFilterMetaFlags(0xfff);
    }
    void TearDown() override
    {
        // The browser was handed the addresses of the model, the proxy and the menu, so it goes
        // first, while these members and whatever the base class tears down still exist.
        m_browser.reset();
        BinsTest::TearDown();
    }

    // Looks at the display text of the project's direct children and returns a source model index.
    // Nested bins such as "Sub" are not found; an unknown name gives an invalid index, which the
    // browser takes as the top of the tree.
    QModelIndex binIndex(QString const& name) const
    {
        QModelIndex const project = m_model.getRootIndex();
        for (int row = 0; row < m_model.rowCount(project); ++row)
            if (m_model.index(row, 0, project).data().toString() == name)
                return m_model.index(row, 0, project);
        return QModelIndex();
    }

    BinBrowser& open(QString const& name)
    {
        // The new browser is built before the assignment destroys the old one. A reference
        // returned by an earlier open() dangles from here on, so a test that opens a second bin
        // must go on with the new reference.
        m_browser =
            std::make_unique<BinBrowser>(nullptr, &m_menu, nullptr, &m_model, &m_sort, binIndex(name));
        m_browser->resize(600, 400);
        m_browser->show();
        // Tests take click positions from the view's visualRect(), so the window has to be on
        // screen before they ask for them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_browser.get()));
        return *m_browser;
    }
    // The last status text, once the 150 ms timer has run.
    QString status(QSignalSpy& texts) const
    {
        // QSignalSpy::wait() returns true only for a signal that arrives during the wait, not for
        // one already recorded. Call this straight after the change, before the status timer has
        // had a chance to run. When several texts were recorded, the newest counts.
        EXPECT_TRUE(texts.wait(60000));
        return texts.isEmpty() ? QString() : texts.last().front().toString();
    }
    // "Change Source Frame Rate..." answered with this rate.
    static void changeFrameRate(BinBrowser& browser, unsigned numerator, unsigned denominator)
    {
        // The script has to be ready before the action is triggered, because the modal dialog
        // keeps trigger() from returning until somebody answers it.
        pellix::test::ModalScript script;
        script.then([=](QWidget* widget) {
            auto* dialog = qobject_cast<FrameRateDialog*>(widget);
            if (!dialog)
                return false;
            dialog->setNumerator(numerator);
            dialog->setDenominator(denominator);
            // Queued, so accept() runs from the event loop after this handler has returned, and
            // the dialog does not close underneath the code still handling it.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        });
        browser.getContextMenu()->action("Change Source Frame Rate...")->trigger();
        EXPECT_TRUE(script.done());
    }
    // The row is counted in the proxy's sorted and filtered order, which need not be the order in
    // which SetUp() listed the items. It reads m_browser, so it works only after that member has
    // been set.
    QModelIndex viewRow(int row) const
    {
        return m_sort.index(row, 0, m_sort.mapFromSource(m_browser->getRootIndex()));
    }
    // Adds to whatever is selected already, since the flag is Select and not ClearAndSelect. Tests
    // that need exactly these rows clear the selection first.
    void selectRows(QList<int> const& rows)
    {
        for (int row : rows)
            m_browser->getSelectionModel()->select(viewRow(row),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Make 3D Clip... on the selected rows, its dialog accepted (after Swap L/R when asked); whether the
    // dialog came.
    static bool makeStereoPair(BinBrowser& browser, bool swapped = false)
    {
        // Hands back whether the script was used up instead of checking it here, so the caller
        // decides whether a missing dialog ends the test.
        pellix::test::ModalScript script;
        script.then([swapped](QWidget* dialog) {
            if (dialog->windowTitle() != "Make 3d Clip")
                return false;
            // The swap has to be clicked before the accept is queued, so that the dialog already
            // holds the exchanged eyes when it closes.
            if (swapped)
                pellix::test::findButton(dialog, "Swap L/R")->click();
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        });
        browser.getContextMenu()->action("Make 3D Clip...")->trigger();
        return script.done();
    }
    // A project whose bin "Pair" holds these two clips, open in the browser.
    BinBrowser& openPair(LazyClipPtr const& first, LazyClipPtr const& second)
    {
        // This replaces the tree from SetUp(). The items m_first, m_last, m_sequence and m_sub are
        // not in the new project unless they are passed in.
        m_root = bin("Project", {bin("Pair", {first, second})});
        m_root->toBinClip()->setProjectSettings(boost::make_shared<ZarnProject::ProjectSettings>());
        m_model.setLazyRoot(m_root);
        return open("Pair");
    }

    // Members are destroyed in reverse order, so m_browser, declared last, would go before the
    // menu, the proxy and the model it points to. Keep it below them.
    BinTreeModel m_model{nullptr, true};
    BinTreeSortModel m_sort;
    QMenu m_menu;
    LazyClipPtr m_root;
    LazyClipPtr m_first;
    LazyClipPtr m_last;
    LazyClipPtr m_sequence;
    LazyClipPtr m_sub;
    std::unique_ptr<BinBrowser> m_browser;
};

TEST_F(BinBrowserTest, TheStatusCountsVisibleAndSelectedRowsOnceAfterABurst)
{
    // Built directly instead of through open(), so the window is never shown, and the spies can be
    // attached before the event loop runs and the first status goes out.
    m_browser =
        std::make_unique<BinBrowser>(nullptr, nullptr, nullptr, &m_model, &m_sort, binIndex("Dailies"));
    QSignalSpy texts(m_browser.get(), &BinBrowser::setStatusText);
    QSignalSpy empty(m_browser.get(), &BinBrowser::binIsEmpty);
    EXPECT_EQ(status(texts), "12 items");

    texts.clear();
    // Each change comes while the status still waits for quiet after the one before.
    QElapsedTimer sinceChange;
    // Keeps the longest real pause between two changes. The 5 ms wait below is a minimum, and a
    // loaded machine can stretch it past the status delay.
    qint64 longestGap = 0;
    for (int row = 0; row < 10; ++row) {
        if (sinceChange.isValid())
            longestGap = std::max(longestGap, sinceChange.elapsed());
        // Ten toggles over three rows: row 0 is hit at steps 0, 3, 6 and 9 and ends unselected,
        // while rows 1 and 2 are hit three times and end selected. The selectRows() call after the
        // loop therefore still changes something, by adding row 0.
        m_browser->getSelectionModel()->select(viewRow(row % 3),
                                               QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        sinceChange.start();
        QTest::qWait(5);
    }
    // The pause between the last toggle and the final selection counts too, otherwise a stall just
    // there would go unnoticed.
    longestGap = std::max(longestGap, sinceChange.elapsed());
    selectRows({0, 1, 2});
    sinceChange.start();
    // Stays at -1 until the first status after the final change and then keeps that time. Later
    // texts in this test leave it alone.
    qint64 cameAfter = -1;
    // Context object for the connection below. It is declared after the locals the lambda
    // captures, so it is destroyed before them and takes the connection with it.
    QObject const guard;
    QObject::connect(m_browser.get(), &BinBrowser::setStatusText, &guard, [&] {
        if (cameAfter < 0)
            cameAfter = sinceChange.elapsed();
    });
    auto const last = [&] { return texts.isEmpty() ? QString() : texts.last().front().toString(); };
    // Waits for the wanted text and not just for the next signal, so an intermediate count shown
    // on a slow machine does not fail the test here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return last() == QLatin1String("3 of 12 selected"); }, 60000))
        << last().toStdString();
    // A busy machine that held this thread for the status's 150 ms between two changes let an earlier one
    // show on its own: such a burst shows nothing of the count.
    if (longestGap < 140) {
        // 150 ms after the last change, less the 5 % a coarse timer may fire early.
        EXPECT_GE(cameAfter, 142);
        // Twice the status delay, long enough for a surplus text to turn up and spoil the count of
        // one.
        QTest::qWait(300);
        EXPECT_EQ(texts.size(), 1);
    }

    m_browser->resetRootIndex(binIndex("Empty"));
    EXPECT_EQ(status(texts), "0 items");
    // The spy has been listening since the browser was made, so a total of one also shows that
    // "Dailies" with its twelve rows never reported itself empty.
    EXPECT_EQ(empty.size(), 1);

    // One clip shown opens nothing; with the shown bin gone the one project row is asked for.
    QSignalSpy bins(m_browser.get(), &BinBrowser::binDoubleClicked);
    m_browser->resetRootIndex(binIndex("Single"));
    EXPECT_EQ(status(texts), "1 item");
    EXPECT_EQ(bins.size(), 0);
    EXPECT_FALSE(m_browser->getSelectionModel()->hasSelection()) << "the rule leaves no selection behind";
    // An invalid root index shows the top level of the model, whose single row is the project
    // itself. That is why the text is "1 item" again.
    m_browser->resetRootIndex(QModelIndex());
    EXPECT_EQ(status(texts), "1 item");
    ASSERT_EQ(bins.size(), 1);
    EXPECT_EQ(bins.front().front().toModelIndex(), m_model.getRootIndex());
}

TEST_F(BinBrowserTest, NextAndPreviousWrapAroundAndOpenOnlyClips)
{
    BinBrowser& browser = open("Walk");
    // Holds one entry per request to the viewer, whose value is the number of clips in it. The
    // size therefore counts requests and the entries count clips.
    QList<int> viewer;
    QObject::connect(&browser, &BinBrowser::openClipsInViewerRequested,
                     [&](QList<boost::shared_ptr<TOVA::Clip>> const& clips) { viewer << int(clips.size()); });
    QAbstractItemView* const view = browser.currentItemView();
    ASSERT_TRUE(view);
    int const rows = m_sort.rowCount(m_sort.mapFromSource(browser.getRootIndex()));
    ASSERT_EQ(rows, 4);
    // The view's current index belongs to the proxy, so it is mapped back to the source model
    // before the item can be asked for.
    auto const currentItem = [&] { return m_model.getItemPtr(m_sort.mapToSource(view->currentIndex())); };
    // Finds an item's row in sorted order, or -1 when the proxy does not show it. The tests below
    // compute their starting rows from it so that they do not depend on how the four items sort.
    auto const rowOf = [&](LazyClipPtr const& item) {
        for (int row = 0; row < rows; ++row)
            if (m_model.getItemPtr(m_sort.mapToSource(viewRow(row))) == item)
                return row;
        return -1;
    };

    // No current row and no selection: the step is taken from row 0.
    browser.selectPrevClip();
    // Counting from row 0, the step back wraps to the last row: with four rows, row 3.
    EXPECT_EQ(view->currentIndex().row(), rows - 1);
    view->setCurrentIndex(QModelIndex());
    // The first step left both a current row and a selection. Both must be cleared to get back to
    // the same starting point for the step forward.
    browser.getSelectionModel()->clearSelection();
    browser.selectNextClip();
    EXPECT_EQ(view->currentIndex().row(), 1);

    // From the last row the next is row 0; a clip there opens in the viewer.
    view->setCurrentIndex(viewRow(rows - 1));
    // Setting the current row by hand might have been recorded too, so the list is emptied right
    // before the step under test.
    viewer.clear();
    browser.selectNextClip();
    EXPECT_EQ(view->currentIndex().row(), 0);
    // Which item sorts to the top is not fixed here, so the expected number of requests follows
    // from the item found: one for a clip, none for the bin or the sequence.
    bool const clipAtTop = currentItem() == m_first || currentItem() == m_last;
    EXPECT_EQ(viewer.size(), clipAtTop ? 1 : 0);

    // A bin or a sequence is selected but not opened.
    for (LazyClipPtr const& quiet : {m_sequence, m_sub}) {
        // The row just above the item under test. When the item is at row 0 this gives -1, and the
        // start becomes the last row, from which the next step wraps around to row 0.
        int const before = rowOf(quiet) - 1;
        view->setCurrentIndex(viewRow(before < 0 ? rows - 1 : before));
        viewer.clear();
        browser.selectNextClip();
        EXPECT_EQ(currentItem(), quiet);
        EXPECT_EQ(viewer.size(), 0);
    }
    view->setCurrentIndex(viewRow(rowOf(m_first) == 0 ? rows - 1 : rowOf(m_first) - 1));
    viewer.clear();
    browser.selectNextClip();
    ASSERT_EQ(viewer.size(), 1);
    EXPECT_EQ(viewer.front(), 1);

    // Rows the filter hides all: nothing is selected or opened.
    browser.filter(0);
    // Both sets of filter bits are cleared, which leaves the proxy without rows, so a step has no
    // target in either direction.
    browser.filterMeta(0);
    view->setCurrentIndex(QModelIndex());
    viewer.clear();
    browser.selectNextClip();
    browser.selectPrevClip();
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_EQ(viewer.size(), 0);
}

// The bin double-clicked into stays selected in its parent: it is not one of the rows shown.
TEST_F(BinBrowserTest, TheStatusCountsOnlySelectedRowsOfTheShownBin)
{
    BinBrowser& browser = open("Walk");
    // The browser itself only announces the double click. Here the test plays the owner and makes
    // the browser move into the bin it named.
    QObject::connect(&browser, &BinBrowser::binDoubleClicked, &browser, &BinBrowser::resetRootIndex);
    QSignalSpy texts(&browser, &BinBrowser::setStatusText);
    QAbstractItemView* const view = browser.currentItemView();
    QModelIndex const sub = entryOf(*view, "Sub");
    ASSERT_TRUE(sub.isValid());
    // Taken before the first click and used for both, so the double click lands on the same row
    // even though the selection has changed in between.
    QPoint const centre = view->visualRect(sub).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(status(texts), "1 of 4 selected");
    texts.clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // Compared by item and not by index, which proves that the browser really moved into "Sub"
    // before its status is read.
    ASSERT_EQ(m_model.getItemPtr(browser.getRootIndex()), m_sub);
    EXPECT_EQ(status(texts), "0 items");

    browser.resetRootIndex(binIndex("Dailies"));
    selectRows({0, 1});
    EXPECT_EQ(status(texts), "2 of 12 selected");
}

TEST_F(BinBrowserTest, DoubleClicksOpenBinsSequencesAndClipsThatLoad)
{
    BinBrowser& browser = open("Walk");
    QSignalSpy bins(&browser, &BinBrowser::binDoubleClicked);
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> sequences;
    QObject::connect(&browser, &BinBrowser::sequenceDoubleClicked,
                     [&](QModelIndex const&, boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) {
                         sequences << timeline;
                     });
    QList<int> viewer;
    QObject::connect(&browser, &BinBrowser::openClipsInViewerRequested,
                     [&](QList<boost::shared_ptr<TOVA::Clip>> const& clips) { viewer << int(clips.size()); });
    QAbstractItemView* const view = browser.currentItemView();
    // A failed ASSERT inside the lambda leaves only the lambda. The size checks after each call
    // are what then stop or fail the test.
    auto const doubleClick = [&](QString const& name) {
        QModelIndex const at = entryOf(*view, name);
        ASSERT_TRUE(at.isValid()) << name.toStdString();
        QPoint const centre = view->visualRect(at).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    doubleClick("Sub");
    ASSERT_EQ(bins.size(), 1);
    EXPECT_EQ(m_model.getItemPtr(bins.front().front().toModelIndex())->getName(), "Sub");
    doubleClick("Edit");
    ASSERT_EQ(sequences.size(), 1);
    // Compares pointers: the signal must carry the sequence's own timeline and not a copy of it.
    EXPECT_EQ(sequences.front(), m_sequence->toSequenceClip()->getSequence());
    doubleClick(m_first->getName());
    EXPECT_EQ(viewer.size(), 1);
    // Still one from "Sub": neither the sequence nor the clip was announced as a bin.
    EXPECT_EQ(bins.size(), 1);

    // A clip whose file is gone opens nothing.
    browser.resetRootIndex(binIndex("Dailies"));
    // Lets the event loop run between the change of bin and the clicks, since the click position
    // is read from the view as it is laid out by then.
    QTest::qWait(200);
    viewer.clear();
    doubleClick("d03");
    EXPECT_EQ(viewer.size(), 0);
}

TEST_F(BinBrowserTest, TheTranscodeWorkspaceOpensItsBinAndLeavingItTheProjectRoot)
{
    BinBrowser& browser = open("Walk");
    QSignalSpy bins(&browser, &BinBrowser::binDoubleClicked);
    // SetUp() makes no bin called "TranscodeBin", so it must have come into being by the time the
    // signal names it.
    browser.setModeBinBrowser(ModeTranscode);
    ASSERT_EQ(bins.size(), 1);
    EXPECT_EQ(bins.last().front().toModelIndex().data().toString(), "TranscodeBin");
    browser.setModeBinBrowser(ModeMotion);
    ASSERT_EQ(bins.size(), 2);
    EXPECT_EQ(bins.last().front().toModelIndex(), m_model.getRootIndex());
    browser.setModeBinBrowser(ModeStillsColor);
    // The step from one workspace to another, neither of them the transcode one, asks for no bin,
    // so the count stays at two.
    EXPECT_EQ(bins.size(), 2);
    EXPECT_EQ(browser.getContextMenu()->mode(), ModeStillsColor);
}

TEST_F(BinBrowserTest, AddingAndOpeningAsksEverySequenceUnderTheBinToOpen)
{
    BinBrowser& browser = open("Walk");
    int opened = 0;
    QObject::connect(&browser, &BinBrowser::sequenceDoubleClicked, [&] { ++opened; });
    LazyClipPtr const added(
        new TOVA::LazyClip(boost::shared_ptr<TOVA::Clip>(new TOVA::SequenceClip("Added")), 0));
    browser.addClipsAndOpen({added});
    // One for "Edit", which was in "Walk" from the start, and one for "Added". The request covers
    // sequences already under the bin as well as the new one.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(stack().count(), 1) << "the add is one undo step";
}

TEST_F(BinBrowserTest, ThePersistentMenuIsRebuiltForTheSelectionWithEditColumnsLast)
{
    BinBrowser& browser = open("Dailies");
    selectRows({0, 1});
    // Emits the signal that showing the menu would emit, so the rebuild runs without a popup that
    // would have to be closed again.
    QMetaObject::invokeMethod(&m_menu, "aboutToShow");
    QList<QAction*> const entries = m_menu.actions();
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries.last()->text(), "Edit Columns...");
    EXPECT_TRUE(entries.at(entries.size() - 2)->isSeparator());
    EXPECT_EQ(entries.first()->text(), "New Bin");
    EXPECT_TRUE(browser.getContextMenu()->action("Delete")->isEnabled());
    QMetaObject::invokeMethod(&m_menu, "aboutToShow");
    EXPECT_EQ(m_menu.actions().size(), entries.size()) << "rebuilt, not appended to";

    // The icon and list pages are remembered in the project's root bin.
    browser.switchToListView();
    // The setting is read from the project root although the browser shows "Dailies": the view
    // type belongs to the project and not to the bin on screen.
    EXPECT_EQ(m_model.getRoot()->getViewSettings().viewType, "list");
    EXPECT_EQ(browser.getCurrentViewTypeName(), "list");
}

TEST_F(BinBrowserTest, DuplicatesAreNamedCopiesInTheSameBinAddedInOneStep)
{
    BinBrowser& browser = open("Dailies");
    selectRows({0, 1});
    // Counted in the source model, so a filter in the proxy could not hide a missing or a surplus
    // copy.
    int const before = m_model.rowCount(browser.getRootIndex());
    browser.getContextMenu()->action("Duplicate")->trigger();
    ASSERT_EQ(m_model.rowCount(browser.getRootIndex()), before + 2);
    EXPECT_TRUE(entryOf(*browser.currentItemView(), "d00 Copy").isValid());
    EXPECT_TRUE(entryOf(*browser.currentItemView(), "d01 Copy").isValid());
    // Two copies, yet a single undo takes both back.
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(BinBrowserTest, AStereoPairNeedsTwoClipsOfOneSizeAndTheDialogsConsent)
{
    BinBrowser& browser = open("Walk");
    // Clears first and then searches the rows for each item, because selectRows() only adds and
    // the sort order decides where an item sits.
    auto const select = [&](QList<LazyClipPtr> const& items) {
        browser.getSelectionModel()->clearSelection();
        for (LazyClipPtr const& item : items)
            for (int row = 0; row < 4; ++row)
                if (m_model.getItemPtr(m_sort.mapToSource(viewRow(row))) == item)
                    selectRows({row});
    };
    int const rows = m_model.rowCount(browser.getRootIndex());

    select({m_first, m_last, m_sub});
    // No ModalScript is set up here, so nobody would answer a dialog. The command has to turn down
    // the three items without opening one.
    browser.getContextMenu()->action("Make 3D Clip...")->trigger();
    EXPECT_EQ(m_model.rowCount(browser.getRootIndex()), rows) << "three items make nothing";

    select({m_first, m_last});
    EXPECT_TRUE(makeStereoPair(browser));
    EXPECT_EQ(m_model.rowCount(browser.getRootIndex()), rows + 1);
    // New items go to the end of the bin in the source model, so the pair's row equals the former
    // number of rows: with four before, it is row 4.
    EXPECT_TRUE(m_model.getItemPtr(m_model.index(rows, 0, browser.getRootIndex()))->is3dClip());
}

// Each eye graded on its own: the left eye's plain item in the bin and the pair made from it with Make 3D
// Clip, swapped or not, keep their own looks through a save and a reopen.
TEST_F(BinBrowserTest, AStereoPairMadeInTheBinKeepsEachEyesLookThroughASaveAndReopen)
{
    for (bool const swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "as selected");
        LazyClipPtr const first(new TOVA::LazyClip(rawClip(4), 0));
        LazyClipPtr const second(new TOVA::LazyClip(rawClip(4), 0));
        BinBrowser& browser = openPair(first, second);
        // Without the swap the first clip becomes the left eye, with it the second. The checks
        // below follow whichever plain item that is.
        LazyClipPtr const plainLeft = swapped ? second : first;
        // Set before the pair is made, so the pair has to take the left eye's look over from the
        // plain item.
        plainLeft->getClip()->getLookSettings()->ExposureAdjust().set(0.4f);
        selectRows({0, 1});
        ASSERT_TRUE(makeStereoPair(browser, swapped));
        ASSERT_EQ(m_model.rowCount(browser.getRootIndex()), 3);
        LazyClipPtr const pairItem = m_model.getItemPtr(m_model.index(2, 0, browser.getRootIndex()));
        ASSERT_TRUE(pairItem && pairItem->is3dClip());
        boost::shared_ptr<TOVA::Clip3d> const pair = pairItem->to3dClip();
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->getLeftClip()->path(), plainLeft->getPath());
        EXPECT_NE(pairItem->getId(), plainLeft->getId()) << "the pair has an id of its own";
        EXPECT_EQ(pair->getId(), pairItem->getId());
        // Set after the pair was made and on the right eye only. A value different from 0.4 shows
        // up at once if the two eyes end up sharing one look.
        pair->getRightClip()->getLookSettings()->ExposureAdjust().set(1.5f);

        QString const file = QString::fromStdString(m_dir.path()) + (swapped ? "/swapped.plx" : "/plain.plx");
        ZarnProject::ProjectSaver saver;
        saver.saveZip(file, m_root);
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
        // The browser goes before the project is read back, and the reference "browser" must not
        // be used after this. The checks that follow look only at the loaded tree.
        m_browser.reset();

        ZarnProject::ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
        EXPECT_TRUE(loader.getWarningMessages().isEmpty())
            << loader.getWarningMessages().join("\n").toStdString();
        // The front item of the root is "Pair", the only bin openPair() creates. Its contents are
        // expected in their saved order: the two plain clips, then the pair.
        LazyClipList const items =
            loader.getProjectRoot()->toBinClip()->getContents().front()->toBinClip()->getContents();
        ASSERT_EQ(items.size(), 3);
        QSet<QString> ids;
        for (LazyClipPtr const& item : items)
            ids.insert(item->getId());
        // A set drops duplicates, so three ids for three items means that no two share one.
        EXPECT_EQ(ids.size(), 3);
        LazyClipPtr const reopenedLeft = items.at(swapped ? 1 : 0);
        // The plain item and the pair's left eye, checked two lines further down, must both come
        // back with 0.4, while the right eye keeps its own 1.5.
        EXPECT_FLOAT_EQ(reopenedLeft->getClip()->getLookSettings()->ExposureAdjust().get(), 0.4f);
        boost::shared_ptr<TOVA::Clip3d> const reopened = items.at(2)->to3dClip();
        ASSERT_TRUE(reopened);
        EXPECT_FLOAT_EQ(reopened->getRightClip()->getLookSettings()->ExposureAdjust().get(), 1.5f);
        EXPECT_FLOAT_EQ(reopened->getLeftClip()->getLookSettings()->ExposureAdjust().get(), 0.4f);
    }
}

// Its presence tells the two processes apart: the child's case skips without it and the parent's
// case skips with it.
char const* const kStereoChildVariable = "PELLIX_BIN_STEREO_CHILD";
char const* const kStereoProjectVariable = "PELLIX_BIN_STEREO_PROJECT";
// Optional. When it is set, the child expects an eye to be missing and writes the project to this
// path; when it is not, the child expects both eyes and writes nothing.
char const* const kStereoSaveVariable = "PELLIX_BIN_STEREO_SAVE";

// The child's half, a fresh process that reads the project from disk: with an eye away (and nothing
// relinked) it opens the pair and saves the project again unedited; with both eyes there it opens the pair.
TEST_F(BinBrowserTest, ChildOpensTheStereoPairOfASavedProject)
{
    if (!std::getenv(kStereoChildVariable))
        GTEST_SKIP() << "run by AStereoPairSavedWithAnEyeAwayKeepsItsRange";
    // Null when the variable is not set. From here on the pointer doubles as the flag for which of
    // the two situations the child is in.
    char const* const saveTo = std::getenv(kStereoSaveVariable);
    ZarnProject::ProjectLoader loader;
    loader.loadZip(QString::fromLocal8Bit(std::getenv(kStereoProjectVariable)));
    ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join("\n").toStdString();
    LazyClipList const items =
        loader.getProjectRoot()->toBinClip()->getContents().front()->toBinClip()->getContents();
    ASSERT_EQ(items.size(), 3);
    boost::shared_ptr<TOVA::Clip3d> const pair = items.at(2)->to3dClip();
    ASSERT_TRUE(pair);
    // With a save path the pair must count as not loaded, without one as loaded. The range below
    // has to be right in both cases, so it cannot depend on the eyes being there.
    EXPECT_EQ(pair->is_loaded(), !saveTo);
    EXPECT_EQ(pair->getIn(), 2);
    EXPECT_EQ(pair->getOut(), 9);
    if (!saveTo) {
        // The length is checked only when both eyes are there: the parent made them twelve frames
        // long.
        EXPECT_EQ(pair->frame_count(), 12);
        return;
    }
    ZarnProject::ProjectSaver saver;
    saver.saveZip(QString::fromLocal8Bit(saveTo), loader.getProjectRoot());
    EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
}

// A 3D clip made with Make 3D Clip, in 2 and out 9, saved; one eye's clip folder moved away; the project
// opened (the relinker cancelled: nothing relinked) and saved again unedited: the file keeps the pair's range
// and its pixel mask's size, and with the eye back the pair opens with that range.
TEST_F(BinBrowserTest, AStereoPairSavedWithAnEyeAwayKeepsItsRange)
{
    // A child inherits the marker variable, so this case cannot start further children from inside
    // one.
    if (std::getenv(kStereoChildVariable))
        GTEST_SKIP() << "the parent's case";
    // Twelve frames run from 0 to 11, so the range 2 to 9 set below differs from the full range at
    // both ends, and a reset to the default would be noticed.
    BinBrowser& browser = openPair(LazyClipPtr(new TOVA::LazyClip(rawClip(12), 0)),
                                   LazyClipPtr(new TOVA::LazyClip(rawClip(12), 0)));
    selectRows({0, 1});
    ASSERT_TRUE(makeStereoPair(browser));
    LazyClipPtr const pairItem = m_model.getItemPtr(m_model.index(2, 0, browser.getRootIndex()));
    ASSERT_TRUE(pairItem && pairItem->is3dClip());
    boost::shared_ptr<TOVA::Clip3d> const made = pairItem->to3dClip();
    ASSERT_TRUE(made);
    made->setIn(2);
    made->setOut(9);
    QString const dir = QString::fromStdString(m_dir.path());
    QString const file = dir + "/pair.plx";
    {
        ZarnProject::ProjectSaver saver;
        saver.saveZip(file, m_root);
        ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    }
    QString const saved = pellix::test::stereoSidecarRecord(file);
    // Pins the record down before anything is moved. The same string is compared again after the
    // child's save, so a change in the in point, the out point or the mask's size would show.
    ASSERT_EQ(saved, "in_3d=2 out_3d=9 mask 64x32");

    // Runs the child's case in a new process, which shares no loaded clips with this one. An
    // ASSERT in here leaves only the lambda, and the test goes on to its next line.
    auto const runChild = [](QList<QPair<QString, QString>> const& variables) {
        auto const child = pellix::test::runCaseInFreshProcess(
            kStereoChildVariable, QStringLiteral("BinBrowserTest.ChildOpensTheStereoPairOfASavedProject"),
            variables);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        // A case that was skipped, or a name that matched nothing, also ends with exit code 0.
        // Only this line of GoogleTest's output proves that the case really ran and passed.
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    };
    // The right eye's card is unmounted: its folder is somewhere else now.
    QString const eye = QFileInfo(made->getRightClip()->path()).absolutePath();
    ASSERT_TRUE(QDir().rename(eye, dir + "/away"));
    QString const again = dir + "/again.plx";
    // First run: the right eye is away, and giving the save path makes the child write the project
    // out again.
    runChild({{QString::fromLatin1(kStereoProjectVariable), file},
              {QString::fromLatin1(kStereoSaveVariable), again}});
    EXPECT_EQ(pellix::test::stereoSidecarRecord(again), saved);

    ASSERT_TRUE(QDir().rename(dir + "/away", eye));
    // Second run, without a save path. It reads the file the first child wrote and not the
    // original, so the range has survived a save made while an eye was missing.
    runChild({{QString::fromLatin1(kStereoProjectVariable), again}});
}

TEST_F(BinBrowserTest, MismatchedSizesAreReportedAndNoEyeCommandRunsWithoutAStereoPair)
{
    // Twice as wide as the 64x32 clips rawClip() makes by default, with the same height, so the
    // width alone makes the pair fail.
    LazyClipPtr const wide(new TOVA::LazyClip(rawClip(4, 128, 32), 0));
    m_root = bin("Project", {bin("Pair", {m_first, wide})});
    m_model.setLazyRoot(m_root);
    BinBrowser& browser = open("Pair");
    selectRows({0, 1});
    {
        pellix::test::ModalScript script;
        script.answer("Error", "OK");
        browser.getContextMenu()->action("Make 3D Clip...")->trigger();
        ASSERT_TRUE(script.done());
        EXPECT_EQ(script.seen().front().text, "Resolution mismatch between clips.");
    }
    EXPECT_EQ(m_model.rowCount(browser.getRootIndex()), 2);
    // Two plain clips are selected and none of them is a 3D clip, so the command for an eye must
    // leave no undo step behind.
    browser.getContextMenu()->action("Left")->trigger();
    EXPECT_EQ(stack().count(), 0);

    // Copy Metadata accepted while nothing loads.
    m_root = bin("Project", {bin("Gone", {node("g1"), node("g2")})});
    m_model.setLazyRoot(m_root);
    // This open() destroys the first browser, so the rest of the test uses "gone" and no longer
    // "browser".
    BinBrowser& gone = open("Gone");
    selectRows({0, 1});
    pellix::test::ModalScript script;
    // Two dialogs come one after the other: first the choice of fields, which is accepted, then
    // the error. The script answers them in that order.
    script.answer("Copy Audio Metadata to Clip", "OK").answer("Error Copying Audio Metadata", "OK");
    gone.getContextMenu()->action("Copy Metadata...")->trigger();
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen().back().text, "No clips available.");
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(BinBrowserTest, CopyingAudioMetadataCountsOnlyClipsWithMatchedSoundAndSaysWhenNothingWasCopied)
{
    std::string const wav = m_dir.path() + "/sound.wav";
    // A short mono sound whose iXML chunk carries a scene, a take and a note. The scene "31B" is
    // the value looked for in the clip at the end.
    pellix::test::WavFileBuilder()
        .fmt(1, 1, 48000, 16)
        .data(pellix::test::WavFileBuilder::samples(480, 1, 2))
        .chunk("iXML", "<?xml version=\"1.0\"?><BWFXML><SCENE>31B</SCENE><TAKE>6</TAKE><NOTE>n</NOTE></BWFXML>")
        .write(wav);
    boost::shared_ptr<TOVA::Clip> const matched = rawClip(4);
    boost::shared_ptr<TOVA::Clip> const silent = rawClip(4);
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(matched->getBaseAudio());
    ASSERT_TRUE(audio);
    audio->initAudioData();
    audio->setExternalAudioFile(QString::fromStdString(wav), QString(), 0, 0, 0);
    // The clip without sound gets a scene of its own beforehand, so a copy that overwrote or
    // emptied it would show.
    silent->getZarnInfo()->setValue("scene", "9", "string");
    m_root = bin("Project", {bin("Sound", {LazyClipPtr(new TOVA::LazyClip(matched, 0)),
                                           LazyClipPtr(new TOVA::LazyClip(silent, 0))})});
    m_model.setLazyRoot(m_root);
    BinBrowser& browser = open("Sound");
    // Runs the command, accepts the field dialog and the closing message with the given title, and
    // returns the message's text. An empty string means that the number of dialogs was not two.
    auto const copy = [&](QString const& title) {
        pellix::test::ModalScript script;
        script.answer("Copy Audio Metadata to Clip", "OK").answer(title, "OK");
        browser.getContextMenu()->action("Copy Metadata...")->trigger();
        EXPECT_TRUE(script.done());
        return script.seen().size() == 2 ? script.seen().back().text : QString();
    };
    // The order of the two clips depends on the sort, so row 0 is looked at: if it is not the
    // silent clip, that one must be in row 1.
    int const silentRow = m_model.getItemPtr(m_sort.mapToSource(viewRow(0)))->getClip() == silent ? 0 : 1;

    selectRows({silentRow});
    EXPECT_EQ(copy("Error Copying Audio Metadata"),
              "Nothing was copied: none of the selected clips has matched external audio carrying the chosen "
              "fields.");
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(silent->getZarnInfo()->getString("scene"), "9");

    // The silent clip is still selected and stays so; this adds the other one. The message must
    // then count one clip copied and one left unchanged.
    selectRows({0, 1});
    EXPECT_EQ(copy("Finished Copying Metadata"),
              "Copied audio metadata to clip metadata for 1 clips.\n1 clips without matched external audio "
              "carrying the chosen fields were left unchanged.");
    // Since the failed attempt left the stack empty, this single step belongs to the successful
    // copy.
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(matched->getZarnInfo()->getString("scene"), "31B");
    EXPECT_EQ(silent->getZarnInfo()->getString("scene"), "9");
}

TEST_F(BinBrowserTest, AFruitlessDuplicateSearchClearsTheSelectionAndSaysSo)
{
    BinBrowser& browser = open("Dailies");
    selectRows({0, 1});
    pellix::test::ModalScript script;
    script.answer("Finished Finding Duplicates", "OK");
    // The slot is called by name, and Qt matches the name and argument types at run time. A rename
    // or a changed parameter list still compiles and fails here instead.
    ASSERT_TRUE(QMetaObject::invokeMethod(&browser, "selectDuplicates", Q_ARG(QList<QModelIndex>, {}),
                                          Q_ARG(QString, "Scene")));
    // An empty result does not leave the old selection standing: rows 0 and 1 were selected just
    // before.
    EXPECT_FALSE(browser.getSelectionModel()->hasSelection());
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen().front().text, "No clips with a duplicate 'Scene' metadata field were found.");

    // The slot takes source model indexes, while the selection is checked in proxy indexes below,
    // so the browser has to map between the two.
    QModelIndex const third = m_sort.mapToSource(viewRow(2));
    script.answer("Finished Finding Duplicates", "OK");
    ASSERT_TRUE(QMetaObject::invokeMethod(&browser, "selectDuplicates", Q_ARG(QList<QModelIndex>, {third}),
                                          Q_ARG(QString, "Take")));
    EXPECT_EQ(browser.getSelectionModel()->selectedRows(0), (QModelIndexList{viewRow(2)}));
    EXPECT_EQ(script.seen().back().text,
              "Found 1 clip(s) with a duplicate 'Take' metadata field.\nThey're now selected in the bin.");
}

TEST_F(BinBrowserTest, PairingsFrameRatesAndTheLowPassFixActOnTheExpandedSelection)
{
    BinBrowser& browser = open("Walk");
    // The same clip object the bin item holds, so the effect of each menu command can be read
    // straight from it.
    auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(m_first->getClip());
    ASSERT_TRUE(raw);
    auto const select = [&](LazyClipPtr const& item) {
        browser.getSelectionModel()->clearSelection();
        for (int row = 0; row < 4; ++row)
            if (m_model.getItemPtr(m_sort.mapToSource(viewRow(row))) == item)
                selectRows({row});
    };
    select(m_first);
    browser.getContextMenu()->action("(1,2)(3,4)")->trigger();
    // The pairing (1,2)(3,4) is stored as two tracks, starting at index 0 with an offset of 1. The
    // variant (2,1)(4,3) differs in the reversed flag, and "None" goes back to a single track.
    EXPECT_EQ(raw->getNumSubClipTracks(), 2u);
    EXPECT_EQ(raw->getSubClipTrackIndex(), 0);
    EXPECT_EQ(raw->getSubClipTrackOffset(), 1);
    EXPECT_FALSE(raw->getSubClipTracksReversed());
    browser.getContextMenu()->action("(2,1)(4,3)")->trigger();
    EXPECT_TRUE(raw->getSubClipTracksReversed());
    browser.getContextMenu()->action("None")->trigger();
    EXPECT_EQ(raw->getNumSubClipTracks(), 1u);

    // The dialog's answer re-times the clip; a denominator of 0 is refused by the clip, which keeps its rate.
    auto const answer = [&](unsigned numerator, unsigned denominator) {
        changeFrameRate(browser, numerator, denominator);
    };
    // 25 over 1 gives 25 frames per second. The 24 over 0 tried next must leave both this rate and
    // its denominator of 1 untouched.
    answer(25, 1);
    EXPECT_DOUBLE_EQ(raw->frame_rate_ex().fps, 25.0);
    answer(24, 0);
    EXPECT_DOUBLE_EQ(raw->frame_rate_ex().fps, 25.0);
    EXPECT_EQ(raw->frame_rate_ex().denominator, 1u);

    // A sound file is no raw clip: one error, nothing queued.
    std::string const wav = m_dir.path() + "/sound.wav";
    pellix::test::WavFileBuilder()
        .fmt(1, 1, 48000, 16)
        .data(pellix::test::WavFileBuilder::samples(480, 1, 2))
        .write(wav);
    LazyClipPtr const sound(new TOVA::LazyClip(QString::fromStdString(wav), 0));
    m_model.addClips({sound}, browser.getRootIndex());
    QTest::qWait(200);
    int queued = 0;
    QObject::connect(&browser, &BinBrowser::changeOlpf, [&] { ++queued; });
    browser.getSelectionModel()->clearSelection();
    // Found by name, since the added file is a fifth row and the select lambda above searches only
    // four.
    browser.getSelectionModel()->select(entryOf(*browser.currentItemView(), sound->getName()),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Makes sure the command below acts on the sound file alone; with a raw clip in the selection
    // the outcome would be a different one.
    ASSERT_EQ(browser.getSelectedLazyClips(), (LazyClipList{sound}));
    QStringList errors;
    {
        pellix::test::ModalScript script;
        script.then([&](QWidget* widget) {
            if (!qobject_cast<TovaErrorDialog*>(widget))
                return false;
            errors << pellix::test::dialogText(widget);
            // Queued for the same reason as the accept in changeFrameRate(): the dialog must
            // outlive this handler.
            QMetaObject::invokeMethod(widget, "reject", Qt::QueuedConnection);
            return true;
        });
        browser.getContextMenu()->action("Fix OLPF...")->trigger();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains("OLPF Fixing is only available for K7Q Clips"))
        << errors.front().toStdString();
    EXPECT_EQ(queued, 0);
}

} // namespace

namespace {

// The main window as the bin sees it: the clip its viewer shows, and how often it was shown again.
class ViewerWindow : public QWidget, public ViewerClipSource
{
public:
    boost::shared_ptr<TOVA::Clip> getViewerCurrentClip() const override { return shown; }
    // Only counts. The retiming checks compare this number before and after the command.
    void reshowViewerFrame() override { ++reshows; }

    boost::shared_ptr<TOVA::Clip> shown;
    int reshows = 0;
};

TEST_F(BinBrowserTest, ClearingInAndOutPointsIsOneStepAndARetimedShownClipIsShownAgain)
{
    ViewerWindow window;
    // A local browser, because open() passes no viewer source. m_browser stays null in this test,
    // so viewRow() and selectRows() cannot be used. The window is declared first and so outlives
    // the browser.
    BinBrowser browser(nullptr, &m_menu, nullptr, &m_model, &m_sort, binIndex("Walk"), &window);
    boost::shared_ptr<TOVA::Clip> const first = m_first->getClip();
    boost::shared_ptr<TOVA::Clip> const last = m_last->getClip();
    // The two clips get different ranges, both shorter than the full 0 to 3, so an undo that mixed
    // up the clips would be noticed.
    first->setInAndOut(1, 2);
    last->setInAndOut(2, 3);
    // Selects exactly the given items, wherever they sort to. An empty list leaves nothing
    // selected.
    auto const selectOnly = [&](LazyClipList const& items) {
        browser.getSelectionModel()->clearSelection();
        QModelIndex const root = m_sort.mapFromSource(browser.getRootIndex());
        for (int row = 0; row < m_sort.rowCount(root); ++row)
            if (items.contains(m_model.getItemPtr(m_sort.mapToSource(m_sort.index(row, 0, root)))))
                browser.getSelectionModel()->select(m_sort.index(row, 0, root),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };

    struct Case
    {
        LazyClipList items;
        QString text;
    };
    for (Case const& c : {Case{{m_first}, "Clear In Out Points of 1 clip"},
                          Case{{m_first, m_last}, "Clear In Out Points of 2 clips"}}) {
        SCOPED_TRACE(c.text.toStdString());
        selectOnly(c.items);
        // The index is compared and not the count: an undone step stays on the stack until the
        // next push replaces it, so in the second round the count would be 1 both before and after
        // the command.
        int const before = stack().index();
        browser.getContextMenu()->action("Clear In and Out Points")->trigger();
        ASSERT_EQ(stack().index(), before + 1);
        EXPECT_EQ(stack().undoText(), c.text);
        for (LazyClipPtr const& item : c.items) {
            // Clearing gives back the full range of a four-frame clip, in 0 and out 3.
            EXPECT_EQ(item->getClip()->getIn(), 0);
            EXPECT_EQ(item->getClip()->getOut(), 3);
        }
        // Brings back both ranges and also puts the stack's index back, so the second round starts
        // from the same state.
        stack().undo();
        EXPECT_EQ(first->getIn(), 1);
        EXPECT_EQ(first->getOut(), 2);
        EXPECT_EQ(last->getIn(), 2);
        EXPECT_EQ(last->getOut(), 3);
    }
    // Nothing selected: no step.
    selectOnly({});
    int const before = stack().index();
    browser.getContextMenu()->action("Clear In and Out Points")->trigger();
    EXPECT_EQ(stack().index(), before);

    // Re-timing shows the viewer's frame again only when the viewer shows one of the re-timed clips.
    auto const retime = [&](unsigned numerator) { changeFrameRate(browser, numerator, 1); };
    selectOnly({m_first});
    // The viewer shows the clip that is not selected, so its frame is still right after the change
    // and must not be drawn again.
    window.shown = last;
    retime(25);
    EXPECT_DOUBLE_EQ(first->frame_rate_ex().fps, 25.0);
    EXPECT_EQ(window.reshows, 0);
    window.shown = first;
    // A rate other than the 25 set before, so this is a real change and not a repeat of the same
    // value.
    retime(30);
    EXPECT_EQ(window.reshows, 1);
}

} // namespace

TEST_F(BinBrowserTest, TheStillSequenceEditorOpensOnTheFirstSelectedSequenceAndGoesWhenClosed)
{
    // Writes seq.1000.dpx to seq.1002.dpx, numbered without a gap. The clip below is given just
    // the first of them.
    for (int i = 0; i < 3; ++i)
        pellix::test::writeStill(m_dir.path() + "/seq." + std::to_string(1000 + i) + ".dpx", 16, 8, i);
    boost::shared_ptr<TOVA::StillSequenceClip> const stills(
        new TOVA::StillSequenceClip(QString::fromStdString(m_dir.path() + "/seq.1000.dpx")));
    // The editor can only be tested on a sequence that loaded, so a problem with the files stops
    // the test here and not later.
    ASSERT_TRUE(stills->is_loaded());
    m_model.addClips(LazyClipList{LazyClipPtr(new TOVA::LazyClip(stills, 0))}, binIndex("Empty"));

    // A raw clip selected first: nothing opens.
    open("Walk");
    selectRows({0});
    m_browser->getContextMenu()->action("Still Sequence Editor...")->trigger();
    EXPECT_TRUE(m_browser->window()->findChildren<plx::still_sequence::Dialog*>().isEmpty());

    // Replaces the browser from "Walk", so the search for dialogs below starts from a fresh
    // window.
    BinBrowser& sequences = open("Empty");
    selectRows({0});
    sequences.getContextMenu()->action("Still Sequence Editor...")->trigger();
    auto const dialogs = sequences.window()->findChildren<plx::still_sequence::Dialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    // QPointer turns null by itself when the dialog is deleted, which makes the deletion visible
    // without touching a dead object.
    QPointer<plx::still_sequence::Dialog> const dialog = dialogs.front();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Still Sequence Editor"));
    // The editor holds a transaction on the clip's file map while it is open. Closing it must end
    // that transaction, as the last check shows.
    EXPECT_TRUE(stills->isFileMapTransactionOpen());
    dialog->close();
    // A deferred delete normally waits for control to return to the event loop. Sending these
    // events by hand carries out the deletion now, so the next line can check it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(stills->isFileMapTransactionOpen());
}
