// The bin panel over real projects of generated clips: replacing the shown project, keep-one-open, new bins
// and sequences, the colour version new clips get, renames, the layout file and the older bin list.
#include "ui/bins/BinBrowserWidget.h"

#include "BinsTestSupport.h"
#include "clip/Clip.h"
#include "clip/kinds/StillClip.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "project/ProjectSettings.h"
#include "support/ModalScript.h"
#include "timeline/SequenceClip.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserToolBar.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/BinTreeView.h"
#include "ui/bins/model/BinPersistedData.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fixture for the whole panel over projects made by a real factory. Tests call panel() with a
// project and then drive the widget, reading results from the project's model, its undo stack and
// the panel's signals.
class BinBrowserWidgetTest : public BinsTest
{
protected:
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite hides the one in the base class, so the base version has to be
        // called explicitly.
        BinsTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
        // Registered under its written name so that Qt can carry this pointer type in queued
        // signals and in signal spies.
        qRegisterMetaType<boost::shared_ptr<TIMELINE::TimeLine_Core>>("boost::shared_ptr<TIMELINE::TimeLine_Core>");
    }
    void SetUp() override
    {
        BinsTest::SetUp();
        // A layout left by an earlier test would change the view type and columns a new panel
        // starts with.
        QFile::remove(ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/ProjectWindow.ini"));
        TovaSettings::App_Preferences_Path = QString::fromStdString(m_dir.path() + "/Preferences.ini");
        // Kept in the fixture as well as passed to the factory, so a test can change a preference
        // and have later projects follow it.
        m_general.reset(new ZarnTovaGeneralSettings);
        m_factory = std::make_unique<ZarnTovaProjectFactory>(ZarnTovaProjectSettingsPtr(new ZarnTovaProjectSettings),
                                                             m_general,
                                                             ProjectAutoSaveSettingsPtr(new ProjectAutoSaveSettings));
    }
    void TearDown() override
    {
        // The panel holds a raw pointer to the factory, so it goes first. The deferred deletions
        // are then run, so that replaced pages are gone before the factory is.
        m_panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_factory.reset();
        BinsTest::TearDown();
    }

    // Each call replaces the panel, so a reference from an earlier call is no longer valid. The
    // new panel is built before the old one is destroyed; a test that needs the old one gone first
    // resets m_panel itself.
    BinBrowserWidget& panel(ZarnTovaProjectPtr const& project)
    {
        m_panel = std::make_unique<BinBrowserWidget>(project, m_factory.get(), nullptr, &m_names);
        m_panel->resize(640, 420);
        m_panel->show();
        // Waits until the window is really on screen, so that the views are laid out before a test
        // acts on them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        return *m_panel;
    }
    // Each path comes from its own rawClip call, so a list of three stands for three generated
    // clips.
    QStringList paths(int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << rawClip(2)->path();
        return out;
    }
    static BinTreeModel* model(ZarnTovaProjectPtr const& project) { return project->getModel(); }
    // Entries of the project's root bin besides its transcode bin, which every project has at row 0.
    static int rows(ZarnTovaProjectPtr const& project)
    {
        // A root with three children gives 2, and a new project gives 0.
        return model(project)->rowCount(model(project)->getRootIndex()) - 1;
    }
    static QModelIndex entry(ZarnTovaProjectPtr const& project, int n)
    {
        // Shifted by one past the transcode bin: entry 0 is row 1 of the root. This is a source
        // model index, not one of the sort model.
        return model(project)->index(n + 1, 0, model(project)->getRootIndex());
    }

    boost::shared_ptr<ZarnTovaGeneralSettings> m_general;
    std::unique_ptr<ZarnTovaProjectFactory> m_factory;
    // The panel is given a pointer to this list, which is declared before m_panel and so outlives
    // it.
    QList<QString> m_names{QStringLiteral("Library"), QStringLiteral("Grade"), QStringLiteral("Edit")};
    std::unique_ptr<BinBrowserWidget> m_panel;
};

TEST_F(BinBrowserWidgetTest, OpeningAProjectReplacesThePageAndTellsTheOldModelFirst)
{
    ZarnTovaProjectPtr const first = m_factory->createProject();
    BinBrowserWidget& bins = panel(first);
    int heardBefore = 0;
    // Connected while the first project is shown, to find out below whether the connection
    // survives the change of project. It counts signals, not clips.
    bins.clipsAddedToBinByUser.connect([&](BinBrowserWidget::LazyClipList const&) { ++heardBefore; });
    // A QPointer turns null when its object is deleted, which makes the moment of deletion visible
    // to the test.
    QPointer<BinBrowser> const oldBrowser = bins.getActiveBin();
    ASSERT_TRUE(oldBrowser);
    EXPECT_EQ(bins.getActiveProject(), first);

    QStringList order;
    QAbstractItemModel* removedFrom = nullptr;
    BinTreeModel* shownModel = nullptr;
    QItemSelectionModel* shownSelection = nullptr;
    // The three handlers append to one list, so the test checks the order between different
    // signals and not only that each was sent.
    QObject::connect(&bins, &BinBrowserWidget::sequencesRemovedFrom, [&](QAbstractItemModel* m) {
        order << "removed";
        removedFrom = m;
    });
    QObject::connect(&bins, &BinBrowserWidget::activeModelChanged,
            [&](BinTreeModel* m, BinTreeSortModel*, QModelIndex const&, QItemSelectionModel* s, BinContextMenu*) {
                order << "model";
                shownModel = m;
                shownSelection = s;
            });
    QObject::connect(&bins, &BinBrowserWidget::newProjectOpened, [&] { order << "opened"; });

    // Making a project does not show it. The page changes only with openProject.
    ZarnTovaProjectPtr const second = m_factory->createProject();
    bins.openProject(second);
    // Listeners hear about the old model first, then get the new model and its selection, and only
    // then learn that a project was opened. A listener relying on newProjectOpened can therefore
    // count on having the new model.
    EXPECT_EQ(order, QStringList({"removed", "model", "opened"}));
    EXPECT_EQ(removedFrom, model(first));
    EXPECT_EQ(shownModel, model(second));
    ASSERT_TRUE(bins.getActiveBin());
    // The selection model sent has to be that of the new page; one from the old page would soon be
    // deleted with it.
    EXPECT_EQ(shownSelection, bins.getActiveBin()->getSelectionModel());
    EXPECT_EQ(bins.getActiveProject(), second);
    EXPECT_EQ(bins.openProjectCount(), 1);
    // The new page and the old one, which is only scheduled for deletion. Code that searches the
    // panel's children right after a change can still meet the old page.
    EXPECT_EQ(bins.findChildren<BinBrowser*>().size(), 2) << "the old page goes through the event loop";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(oldBrowser);
    EXPECT_EQ(bins.findChildren<BinBrowser*>().size(), 1);

    // A listener of the panel hears the clips added to whichever project is shown.
    int heard = 0;
    // This listener adds up clips, so one signal with two clips gives 2, while the earlier
    // listener counts the same signal once.
    bins.clipsAddedToBinByUser.connect([&](BinBrowserWidget::LazyClipList const& clips) { heard += int(clips.size()); });
    bins.addClipsToNewBin(QStringLiteral("Day 2"), paths(2));
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(heardBefore, 1) << "a listener connected before the change keeps hearing";

    // A project the factory made is followed from then on: its new name names the shown root bin.
    QSignalSpy shown(model(second), &QAbstractItemModel::dataChanged);
    // The rename is signalled by hand on the project. The root bin takes the new name although
    // nothing here touches the model.
    emit second->nameChanged(second, QStringLiteral("Wrap"));
    EXPECT_EQ(model(second)->getRoot()->name(), QStringLiteral("Wrap"));
    // Only the beginning is compared, so the shown text may carry more than the name.
    EXPECT_TRUE(model(second)->getRootIndex().data().toString().startsWith(QStringLiteral("Wrap")));
    // One rename gives one dataChanged, so views are not refreshed twice.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(BinBrowserWidgetTest, KeepOneOpenGivesAFreshProjectWithOneSequenceAndTheNewProjectColourVersion)
{
    struct Case
    {
        int preference;
        int version;
    };
    // Preference 0 stands for colour version 3 and preference 1 for version 2, so the stored
    // number is a choice and not the version itself.
    for (Case const c : {Case{0, 3}, Case{1, 2}}) {
        SCOPED_TRACE(c.preference);
        // Has to be set before the projects are made, since the version is fixed in a project's
        // settings from then on.
        m_general->setNewProjectsColorVersion(c.preference);
        ZarnTovaProjectPtr const first = m_factory->createProject();
        BinBrowserWidget& bins = panel(first);
        QSignalSpy opened(&bins, &BinBrowserWidget::newProjectOpened);

        // The first project has no changes, so closing it needs no answer to a save prompt and no
        // modal script is set up.
        ZarnTovaProjectPtr const fresh = bins.closeActiveProjectAndKeepOneOpen();
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh, first);
        EXPECT_EQ(bins.getActiveProject(), fresh);
        EXPECT_EQ(opened.size(), 1);
        EXPECT_FALSE(fresh->isModified()) << "the sequence is not an undo step";
        // Just the new sequence, the transcode bin not being counted.
        ASSERT_EQ(rows(fresh), 1);
        QModelIndex const row = entry(fresh, 0);
        boost::shared_ptr<TOVA::SequenceClip> const sequence = model(fresh)->getSequenceItem(row);
        ASSERT_TRUE(sequence);
        auto const settings = model(fresh)->getRoot()->getProjectSettings();
        ASSERT_TRUE(settings);
        QString const id = sequence->getSequence()->getId();
        // The sequence is recorded both as the active one and as the only open one, so the two
        // settings agree on a single id.
        EXPECT_EQ(settings->timelineView.activeSequenceId, id);
        EXPECT_EQ(settings->timelineView.openSequenceIds, QStringList{id});
        EXPECT_EQ(settings->colorScienceVersion, c.version);
        EXPECT_EQ(bins.getActiveBinsColorVersion(), c.version);

        // Clips put in afterwards carry that version; the next sequence is numbered on.
        bins.addClipsToActiveBin(paths(1));
        ASSERT_EQ(rows(fresh), 2);
        // Entry 1, because the sequence made with the project already holds entry 0.
        EXPECT_EQ(model(fresh)->getItemPtr(entry(fresh, 1))->getColorVersion(),
                  c.version);
        bins.newSequenceInActiveBin();
        ASSERT_EQ(rows(fresh), 3);
        // The index taken earlier still names the first sequence, since the clip and the second
        // sequence were added after it. Only a difference in name is checked, not the numbering
        // itself.
        EXPECT_NE(entry(fresh, 2).data().toString(), row.data().toString());
    }
}

TEST_F(BinBrowserWidgetTest, AProjectWhoseSavePromptIsCancelledStaysShown)
{
    ZarnTovaProjectPtr const first = m_factory->createProject();
    BinBrowserWidget& bins = panel(first);
    // The added clip makes the project modified, and it is the unsaved change that brings up the
    // prompt.
    bins.addClipsToActiveBin(paths(1));
    ASSERT_TRUE(first->isModified());
    QSignalSpy opened(&bins, &BinBrowserWidget::newProjectOpened);
    // Watches the factory, to show that no replacement project is made once the user has
    // cancelled.
    QSignalSpy made(m_factory.get(), &ZarnTovaProjectFactory::projectCreated);

    // Runs the same cancel through both ways of closing: the first must return a null project, the
    // second false.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The script must be in place before the close call, because the modal dialog blocks that
        // call until something clicks a button.
        pellix::test::ModalScript script;
        script.then([](QWidget* dialog) {
            QAbstractButton* const cancel = pellix::test::findButton(dialog, QStringLiteral("Cancel"));
            if (!cancel)
                return false;
            cancel->click();
            return true;
        });
        if (attempt == 0)
            EXPECT_FALSE(bins.closeActiveProjectAndKeepOneOpen());
        else
            EXPECT_FALSE(bins.closeActiveProject());
        // Proves that the prompt really came up, so the refusals above come from the cancel.
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(bins.getActiveProject(), first);
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(made.size(), 0);
    // A null project is turned down and not treated as closed.
    EXPECT_FALSE(bins.closeProject(ZarnTovaProjectPtr()));
}

TEST_F(BinBrowserWidgetTest, ANewSequenceOpensAtTheLastRowAndARenameInTheTimelineRefreshesIt)
{
    ZarnTovaProjectPtr const project = m_factory->createProject();
    BinBrowserWidget& bins = panel(project);
    // The two clips fill entries 0 and 1, so a sequence appended to the bin must land at entry 2,
    // which is row 3 of the root.
    bins.addClipsToActiveBin(paths(2));
    ASSERT_EQ(rows(project), 2);
    QSignalSpy opens(&bins, &BinBrowserWidget::openSequenceRequested);

    // Made outside the project, as a timeline handed in from elsewhere; the test keeps its own
    // pointer in order to rename it later.
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
    timeline->setName(QStringLiteral("Cut A"));
    bins.openNewSequence(timeline);
    ASSERT_EQ(rows(project), 3);
    ASSERT_EQ(opens.size(), 1);
    QModelIndex const index = opens.front().at(0).value<QModelIndex>();
    EXPECT_EQ(index, entry(project, 2));
    EXPECT_EQ(index.data().toString(), QStringLiteral("Cut A"));
    // The item holds the very timeline that was passed in, not a copy. That is why a rename
    // through the test's pointer reaches the bin.
    EXPECT_EQ(model(project)->getSequenceItem(index)->getSequence(), timeline);

    // Attached after the sequence was added, so it counts the rename only.
    QSignalSpy changed(model(project), &QAbstractItemModel::dataChanged);
    timeline->setName(QStringLiteral("Cut B"));
    // The item reads its name from the timeline, and this call makes the model announce the change
    // for that one index. Exactly one dataChanged is expected for the rename and the call
    // together.
    bins.onSequenceRenamed(index);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).value<QModelIndex>(), index);
    EXPECT_EQ(index.data().toString(), QStringLiteral("Cut B"));
}

TEST_F(BinBrowserWidgetTest, StillsAndExportCountsFollowTheShownBinAndItsSelection)
{
    ZarnTovaProjectPtr const project = m_factory->createProject();
    BinBrowserWidget& bins = panel(project);
    // Both stills are taken from this raw clip, and all three go into the bin, so the test can
    // tell stills from ordinary clips.
    boost::shared_ptr<TOVA::Clip> const raw = rawClip(4);
    boost::shared_ptr<TOVA::Clip> const stillA(new TOVA::StillClip(raw, 1, 1, QStringLiteral("a"), QByteArray()));
    boost::shared_ptr<TOVA::Clip> const stillB(new TOVA::StillClip(raw, 2, 2, QStringLiteral("b"), QByteArray()));
    EXPECT_TRUE(bins.getCurrentBinStillClips().isEmpty());
    bins.addClipsToActiveBin(BinBrowserWidget::ClipList{stillA, raw, stillB});
    ASSERT_EQ(rows(project), 3);
    // The raw clip between the two stills is left out and the bin's order is kept.
    EXPECT_EQ(bins.getCurrentBinStillClips(), (BinBrowserWidget::ClipList{stillA, stillB}));

    // With false the whole bin is counted, with true only the selection. The result is 3 and not
    // 4, so the transcode bin does not count as something to export.
    EXPECT_EQ(bins.getItemCountToExport(false), 3);
    EXPECT_EQ(bins.getItemCountToExport(true), 0);
    BinBrowser* const browser = bins.getActiveBin();
    // The selection works on indexes of the sort model, so the bin's source index has to be mapped
    // first. A source index passed to the selection model would belong to the wrong model.
    QModelIndex const root = project->getSortModel()->mapFromSource(browser->getRootIndex());
    // Selects a whole row, so all its columns stand for one item. Which clip it is does not
    // matter, as only counts are checked.
    browser->getSelectionModel()->select(project->getSortModel()->index(1, 0, root),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(bins.getItemCountToExport(true), 1);
    EXPECT_EQ(bins.getCurrentBinSelectedLazyClips().size(), 1);
}

TEST_F(BinBrowserWidgetTest, ClipsPutIntoANewBinAreOneUndoStep)
{
    ZarnTovaProjectPtr const project = m_factory->createProject();
    BinBrowserWidget& bins = panel(project);
    QUndoStack* const undo = project->getUndoStack();

    bins.addClipsToNewBin(QStringLiteral("Day 1"), paths(3));
    ASSERT_EQ(rows(project), 1);
    QModelIndex const made = entry(project, 0);
    EXPECT_EQ(made.data().toString(), QStringLiteral("Day 1"));
    EXPECT_EQ(model(project)->rowCount(made), 3);
    // The new bin and its three clips form a single command, so one undo takes back both and one
    // redo restores both.
    ASSERT_EQ(undo->count(), 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Add Clips to New Bin"));
    undo->undo();
    EXPECT_EQ(rows(project), 0);
    undo->redo();
    EXPECT_EQ(rows(project), 1);

    // Nothing that survives the model's pre-processing: no bin, and an invalid index to navigate to.
    QSignalSpy navigate(&bins, &BinBrowserWidget::changeBinRequested);
    // The request to navigate is sent even when no bin was made, so a receiver has to check the
    // index for validity before using it.
    bins.openNewBinWithFiles(QStringLiteral("Empty"), QStringList(), QStringLiteral("Open Folder"));
    EXPECT_EQ(rows(project), 1);
    ASSERT_EQ(navigate.size(), 1);
    EXPECT_FALSE(navigate.front().at(0).value<QModelIndex>().isValid());
    // The third argument becomes the undo text, as checked below; addClipsToNewBin uses its own
    // text instead.
    bins.openNewBinWithFiles(QStringLiteral("Folder"), paths(2), QStringLiteral("Open Folder"));
    // Two in all, counting the one with the invalid index, so the new bin is in the last signal.
    ASSERT_EQ(navigate.size(), 2);
    QModelIndex const opened = navigate.back().at(0).value<QModelIndex>();
    EXPECT_EQ(opened.data().toString(), QStringLiteral("Folder"));
    EXPECT_EQ(undo->undoText(), QStringLiteral("Open Folder"));
}

TEST_F(BinBrowserWidgetTest, RenameTakesTheTypedNameAndACancelOrAnEmptyNameChangesNothing)
{
    ZarnTovaProjectPtr const project = m_factory->createProject();
    BinBrowserWidget& bins = panel(project);
    bins.newBinInActiveBin();
    ASSERT_EQ(rows(project), 1);
    QModelIndex const index = entry(project, 0);
    // The name the bin was given when it was made. The refused renames below must leave it, and
    // the final undo must return to it.
    QString const before = index.data().toString();

    struct Case
    {
        QString typed;
        QString button;
        QString expected;
    };
    // The two cases that change nothing come first, since they compare with the original name.
    // After the accepted rename that comparison would no longer hold.
    for (Case const& c : {Case{"Selects", "Cancel", before}, Case{"", "Accept", before}, Case{"Selects", "Accept", "Selects"}}) {
        SCOPED_TRACE(c.typed.toStdString() + "/" + c.button.toStdString());
        pellix::test::ModalScript script;
        QString title;
        script.then([&](QWidget* dialog) {
            auto* const edit = dialog->findChild<QLineEdit*>();
            QAbstractButton* const button = pellix::test::findButton(dialog, c.button);
            // Both the field and the button must be there before anything is typed, so a different
            // dialog is left untouched.
            if (!edit || !button)
                return false;
            title = dialog->windowTitle();
            edit->setText(c.typed);
            button->click();
            return true;
        });
        // The request is emitted as the browser would send it. The call returns only once the
        // script has closed the dialog, so the name can be checked straight after.
        emit bins.getActiveBin()->renameRequested(model(project), index);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(title, QStringLiteral("Rename"));
        EXPECT_EQ(index.data().toString(), c.expected);
    }
    // The accepted rename is one undo step: a single undo brings back the first name.
    project->getUndoStack()->undo();
    EXPECT_EQ(index.data().toString(), before);
}

TEST_F(BinBrowserWidgetTest, TheLayoutFileRestoresViewTypeAndBothColumnListsAndDefaultsToIcons)
{
    ZarnTovaProjectPtr const first = m_factory->createProject();
    {
        BinBrowserWidget& bins = panel(first);
        // No layout file exists yet, so this is the built-in default, and the root bin's own view
        // settings agree with it.
        EXPECT_EQ(bins.getActiveBin()->getCurrentViewTypeName(), QStringLiteral("icon"));
        EXPECT_EQ(model(first)->getRoot()->getViewSettings().viewType, QStringLiteral("icon"));
        bins.getActiveBin()->switchToListView();
        QStringList full;
        // Three columns from the start of one list and, further down, two from the second position
        // of the other. The differing lengths mean that a mix-up of the two lists would show.
        for (auto const& column : model(first)->getColumnsNonRestricted()->getAll().mid(0, 3))
            full << column->name();
        QStringList restricted;
        for (auto const& column : model(first)->getColumnsRestricted()->getAll().mid(1, 2))
            restricted << column->name();
        // The flag picks the column list: false sets the full one, true the restricted one. Both
        // are kept side by side.
        bins.getActiveBin()->listView()->setVisibleColumns(false, full);
        bins.getActiveBin()->listView()->setVisibleColumns(true, restricted);
        // What the application runs when it is about to quit.
        bins.saveSettings();
        QSettings written(ZarnApplication::appPreferencesDir() + "/Layout/ProjectWindow.ini", QSettings::IniFormat);
        EXPECT_EQ(written.value("view_type").toString(), QStringLiteral("list"));
        EXPECT_EQ(written.value("visible_table_columns").toStringList(), full);
        EXPECT_EQ(written.value("visible_table_columns_restricted").toStringList(), restricted);
    }
    // The old panel has to go before the next is built. panel() alone would construct the new one
    // while the old one was still alive.
    m_panel.reset();

    ZarnTovaProjectPtr const second = m_factory->createProject();
    BinBrowserWidget& again = panel(second);
    // The new project has never been shown before, so its root bin can have these settings only
    // from the layout file.
    auto const& view = model(second)->getRoot()->getViewSettings();
    EXPECT_EQ(view.viewType, QStringLiteral("list"));
    EXPECT_EQ(again.getActiveBin()->getCurrentViewTypeName(), QStringLiteral("list"));
    QSettings written(ZarnApplication::appPreferencesDir() + "/Layout/ProjectWindow.ini", QSettings::IniFormat);
    EXPECT_EQ(view.tableColumns, written.value("visible_table_columns").toStringList());
    EXPECT_EQ(view.restrictedTableColumns, written.value("visible_table_columns_restricted").toStringList());
    // Checks the browser itself and not just the stored settings, again with true for the
    // restricted list.
    EXPECT_EQ(again.getActiveBin()->getVisibleColumns(true), view.restrictedTableColumns);
}

TEST_F(BinBrowserWidgetTest, AfterClipsAreAddedTheNextPageAloneStartsWithoutTheImportBackground)
{
    ZarnTovaProjectPtr const first = m_factory->createProject();
    BinBrowserWidget& bins = panel(first);
    // Only the signal is sent and no clip is added, so the background depends on the signal and
    // not on what a bin contains.
    emit first->clipsAddedToBin();
    bins.openProject(m_factory->createProject());
    EXPECT_FALSE(bins.getActiveBin()->iconView()->importBackgroundShown());
    // The effect is used up by one page: the next project opened shows the import background
    // again, although no other signal was sent.
    bins.openProject(m_factory->createProject());
    EXPECT_TRUE(bins.getActiveBin()->iconView()->importBackgroundShown());
}

TEST_F(BinBrowserWidgetTest, TheOlderBinListReadsCountedGroupsAndABrowserTakesOne)
{
    {
        // Kept in a block of its own, so the store is closed before the panel reads the same keys.
        TovaSettings store;
        store.setValue("bin/0/filenames", QStringList{"/a/A001.K7Q", "/a/A002.K7Q"});
        store.setValue("bin/0/tablecols", QStringList{"Name", "Duration"});
        store.setValue("bin/0/view", "list");
        store.setValue("bin/1/view", "list"); // no file names: not counted
        store.setValue("bin/2/filenames", QStringList{"/b/B001.K7Q"});
    }
    ZarnTovaProjectPtr const project = m_factory->createProject();
    BinBrowserWidget& bins = panel(project);
    boost::shared_ptr<BinListPersistedData> const list = bins.loadBinsV1();
    ASSERT_TRUE(list);
    // Group 1 is passed over but does not end the reading, so groups 0 and 2 give two bins.
    ASSERT_EQ(list->bins().size(), 2);
    // These references point into the list, which the shared pointer above keeps alive to the end
    // of the test.
    BinPersistedData const& a = *list->bins().at(0);
    BinPersistedData const& b = *list->bins().at(1);
    EXPECT_EQ(a.id, "0");
    // The name is made from the group's number plus one: id 0 gives "Bin 1".
    EXPECT_EQ(a.name, "Bin 1");
    EXPECT_EQ(a.fileNames, QStringList({"/a/A001.K7Q", "/a/A002.K7Q"}));
    EXPECT_EQ(a.tableColumns, QStringList({"Name", "Duration"}));
    EXPECT_EQ(a.viewType, "list");
    EXPECT_EQ(b.id, "2");
    // It follows the stored id 2 and not the place in the list, so the second bin read is "Bin 3".
    EXPECT_EQ(b.name, "Bin 3");
    // No view was stored for this group, so it falls back to icons.
    EXPECT_EQ(b.viewType, "icon");

    BinBrowser* const browser = bins.getActiveBin();
    // Takes over both the view type and the columns; false again means the full column list.
    browser->loadFrom(false, a);
    EXPECT_EQ(browser->getCurrentViewTypeName(), "list");
    EXPECT_EQ(browser->getVisibleColumns(false), a.tableColumns);
    BinPersistedData odd = a;
    odd.viewType = "strip";
    // The page is moved off the list view first. With the page still in list view, the check below
    // could not tell an ignored type from a fallback to icons.
    browser->switchToIconView();
    browser->loadFrom(false, odd);
    EXPECT_EQ(browser->getCurrentViewTypeName(), "icon") << "an unknown view type leaves the page";

    // A bin file of the newer kind replaces the older list.
    QDir().mkpath(ZarnApplication::appSettingsPath() + "/Bins");
    // The file stays empty: that it exists is enough to make the older list count as replaced.
    QFile marker(ZarnApplication::appSettingsPath() + "/Bins/Bins.ini");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The older groups are still in the settings, so the empty result comes from the new file
    // alone.
    EXPECT_TRUE(bins.loadBinsV1()->bins().isEmpty());
    // Removed so that it does not hide the older list from whatever reads the same settings path
    // afterwards.
    QFile::remove(marker.fileName());
}

} // namespace
