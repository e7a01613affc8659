/*
 * Tests the timeline window as the keeper of tabs: opening, closing and renaming sequences, the
 * actions and sliders it offers, and the keys and zoom steps that reach the current tab's view. A
 * sequence is opened together with an index into the bin model, and that index ties the tab to its
 * bin item when items are removed or the tab is renamed. Tests that send shortcut keys first show
 * and activate the window, because focus depends on it. Edits are proved by counting steps on the
 * fixture's undo stack, so that a refused edit shows as no step.
 */
#include "ui/timeline/timeline_win.h"

#include "core/ZarnApplication.h"
#include "support/ConnectWarningGuard.h"
#include "support/ModalScript.h"
#include "ui/timeline/SizerItem.h"
#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include "TimelineUiTestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>

using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;

namespace {

class TimelineWindowTest : public TimelineEditTest
{
protected:
    SequencePtr named(QString const& name)
    {
        SequencePtr const sequence = sequence_({TrackVideo, TrackAudio});
        sequence->setName(name);
        // The slug goes on the first track, the video one, and covers frames 0 to 99; the audio
        // track stays empty.
        addSlug(sequence->getTracks().front(), 0, 0, 99);
        return sequence;
    }
    // Another name for the fixture's sequence(). A local variable called sequence, as in named(),
    // already hides the function inside its own initialiser, so the plain name could not be called
    // there.
    static SequencePtr sequence_(std::vector<TIMELINE::Track_Type> const& types) { return sequence(types); }
    // Returns a plain QModelIndex, which Qt does not update when rows are removed. Use it at once,
    // or fetch it anew with bins.index() after a removal.
    QModelIndex binItem(QString const& name)
    {
        bins.appendRow(new QStandardItem(name));
        return bins.index(bins.rowCount() - 1, 0);
    }
    QStringList tabTexts() const
    {
        QStringList result;
        for (QAbstractButton* button : window->tabWidget()->tabButtons())
            result << button->text();
        return result;
    }

    // Declared before the window, so the guard is in place while the window's constructor runs and
    // is still there when the window is destroyed.
    ConnectWarningGuard warnings{ConnectWarningGuard::Mode::Collect};
    // Also declared before the window and so destroyed after it, since tabs are opened with
    // indexes into this model.
    QStandardItemModel bins;
    std::unique_ptr<timeline_win> window{new timeline_win(settings, nullptr)};
    std::vector<QString> activated;
    // Records the name of each sequence announced as active, or an empty string where the frame
    // has no source. Call it before the openings that are to be recorded.
    void follow()
    {
        window->activeSequenceChanged.connect([this](TIMELINE::frame_t frame) {
            activated.push_back(frame.source ? frame.source->getName() : QString());
        });
    }
};

TEST_F(TimelineWindowTest, OpeningShowsEachSequenceOnceAndTheFirstTabAtOnce)
{
    follow();
    SequencePtr const a = named(QStringLiteral("A"));
    SequencePtr const b = named(QStringLiteral("B"));
    window->openSequence(binItem("a"), a, 2);
    // No event loop runs between the opening and this check, so the first tab has to be announced
    // within openSequence() itself.
    EXPECT_EQ(activated, std::vector<QString>{"A"});
    window->openSequence(binItem("b"), b, 2);
    EXPECT_EQ(window->getTimeLine(), b);
    activated.clear();
    // The index of an item that is already open leads back to its tab: the count stays at 2, and
    // the switch from B to A is announced once.
    window->openSequence(bins.index(0, 0), a, 2);
    EXPECT_EQ(window->tabWidget()->count(), 2);
    EXPECT_EQ(window->getTimeLine(), a);
    EXPECT_EQ(activated, std::vector<QString>{"A"});
    window->openSequence(bins.index(0, 0), a, 2); // already current: nothing fires
    EXPECT_EQ(activated.size(), 1u);
    EXPECT_EQ(window->getSequences(), (timeline_win::SequenceList{a, b}));
    EXPECT_EQ(tabTexts(), (QStringList{"A", "B"}));
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

TEST_F(TimelineWindowTest, ActionsCarryTheirTextsNamesAndShortcuts)
{
    struct Case
    {
        char const* text;
        char const* name;
        char const* shortcut;
    };
    // The order matters beyond the menu, because other tests pick actions by index: 1 adds a video
    // track, 3 and 4 zoom in and out, 5 is snapping. An action put in between would shift them.
    Case const cases[] = {{"&Ripple Delete Slug(s)", "", ""},
                          {"Add &Video Track", "timeline.addVideoTrack", ""},
                          {"Add &Audio Track", "timeline.addAudioTrack", ""},
                          {"Zoom &In", "timeline.ZoomIn", "Ctrl+="},
                          {"Zoom &Out", "timeline.zoomOut", "Ctrl+-"},
                          {"&Snapping", "timeline.snapping", "S"}};
    QList<QAction*> const actions = window->editActions();
    ASSERT_EQ(actions.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(actions.at(i)->text(), QString::fromLatin1(cases[i].text));
        EXPECT_EQ(actions.at(i)->objectName(), QString::fromLatin1(cases[i].name));
        EXPECT_EQ(actions.at(i)->shortcut(), QKeySequence(QString::fromLatin1(cases[i].shortcut)));
    }
    // The ripple action has no real shortcut, as its row above shows. The key text is kept in a
    // property only, so Qt does not trigger the action by it.
    EXPECT_EQ(actions.at(0)->property("fake_shortcut").toString(), QStringLiteral("Shift+Backspace"));
    EXPECT_TRUE(actions.at(5)->isChecked());
}

TEST_F(TimelineWindowTest, WithoutATabOnlyTheToolActionsAreOffered)
{
    QMenu menu;
    window->addToolActionsToMenu(&menu);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Select", "Zoom", "Roll", "Ripple"}));
    ZarnTovaApplicationActions actions;
    window->addToolActionsToAppActions(&actions);
    QStringList names;
    for (QAction* action : actions.actions())
        names << action->objectName();
    // The same four tools come in two orders: Zoom is second in the menu and last among the
    // application's actions.
    EXPECT_EQ(names, (QStringList{"timeline.Select", "timeline.Roll", "timeline.Ripple", "timeline.Zoom"}));
    EXPECT_EQ(window->getItemCountToExport(true), 0);
    EXPECT_EQ(window->getItemCountToExport(false), 0);
    EXPECT_FALSE(window->getFrame().source);

    window->openSequence(binItem("a"), named(QStringLiteral("A")), 2);
    QMenu full;
    window->addToolActionsToMenu(&full);
    // An open tab takes the menu from 4 actions to 14. The export count asked for with false
    // becomes 1 for the open sequence, while with true it stays at 0.
    EXPECT_EQ(full.actions().size(), 14);
    EXPECT_EQ(window->getItemCountToExport(true), 0);
    EXPECT_EQ(window->getItemCountToExport(false), 1);
}

TEST_F(TimelineWindowTest, SnappingIsWrittenOnlyWhenItChanges)
{
    QString const file = ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/TimelineWindow.ini");
    QAction* const snapping = window->editActions().at(5);
    snapping->setChecked(true);
    // Emits the signal by hand without toggling the action, so the handler receives the state that
    // already holds. The setChecked(true) before it changes nothing either, as the action starts
    // out checked. The check below needs a preferences folder in which the file does not exist
    // yet.
    snapping->triggered(true); // the stored state: nothing to write
    EXPECT_FALSE(QFile::exists(file));
    // trigger() toggles a checkable action before it emits, so the handler gets false. The setting
    // and the file have to be updated within this call, as no event loop runs before the checks.
    snapping->trigger(); // checked to unchecked
    EXPECT_FALSE(settings->snappingEnabled);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("snapping_enabled")).toBool(),
              false);
    EXPECT_FALSE(window->isSnappingEnabled());
}

TEST_F(TimelineWindowTest, DeletedBinItemsCloseTheirTabsAndOthersStay)
{
    SequencePtr const a = named(QStringLiteral("A"));
    SequencePtr const b = named(QStringLiteral("B"));
    SequencePtr const c = named(QStringLiteral("C"));
    window->openSequence(binItem("a"), a, 2);
    window->openSequence(binItem("b"), b, 2);
    window->openSequence(binItem("c"), c, 2);
    ASSERT_EQ(window->tabWidget()->count(), 3);
    // Row 1 is B. C's item moves up from row 2 to row 1, and its tab has to stay open all the
    // same, so a tab cannot go by the row it was opened with.
    bins.removeRow(1);
    window->onSequencesDeleted();
    EXPECT_EQ(tabTexts(), (QStringList{"A", "C"}));
    EXPECT_EQ(window->getSequences(), (timeline_win::SequenceList{a, c}));

    // Another model's deletion also closes tabs whose index went invalid meanwhile.
    bins.removeRow(0);
    QStandardItemModel other;
    window->onSequencesDeletedFrom(&other);
    EXPECT_EQ(tabTexts(), (QStringList{"C"}));
    window->closeAllTabs();
    EXPECT_EQ(window->tabWidget()->count(), 0);
    // With no tab left there is no current view, so code that asks for it has to expect null.
    EXPECT_EQ(window->currentView(), nullptr);
}

TEST_F(TimelineWindowTest, RenamingATabNamesTheSequenceAndReportsItsBinItem)
{
    SequencePtr const a = named(QStringLiteral("A"));
    SequencePtr const b = named(QStringLiteral("B"));
    window->openSequence(binItem("a"), a, 2);
    QModelIndex const itemOfB = binItem("b");
    window->openSequence(itemOfB, b, 2);
    // With A's tab gone, B is tab 0 while its bin item is still row 1. The rename must report the
    // item that belongs to the tab and not the one at the tab's position.
    window->removeTab(0);
    ASSERT_EQ(tabTexts(), QStringList{"B"});

    QModelIndex reported;
    QObject::connect(window.get(), &timeline_win::sequenceRenamed,
                     [&](QModelIndex const& index) { reported = index; });
    pellix::test::ModalScript script;
    // The step is queued before the rename because the dialog is modal and holds the call until it
    // closes. It answers only a dialog titled Rename that has a line edit, and returns false for
    // another one.
    script.then([](QWidget* dialog) {
        QLineEdit* const edit = dialog->findChild<QLineEdit*>();
        if (edit == nullptr || dialog->windowTitle() != QStringLiteral("Rename"))
            return false;
        edit->setText(QStringLiteral("B renamed"));
        // accept() is a slot of QDialog while the pointer is a plain QWidget, so it is called by
        // name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    // The menu's property holds the index of the tab to rename. Setting it here takes the place of
    // opening the menu on that tab.
    window->tabContextMenu()->setProperty("context_menu_data", 0);
    window->contextTabRename();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(b->getName(), QStringLiteral("B renamed"));
    EXPECT_EQ(reported, itemOfB);
    EXPECT_EQ(tabTexts(), QStringList{"B renamed"});

    // Index 3 lies beyond the one remaining tab. The script has no further step to answer a
    // dialog, so the call has to return without opening one.
    window->tabContextMenu()->setProperty("context_menu_data", 3);
    window->contextTabRename(); // no such tab: no dialog
}

TEST_F(TimelineWindowTest, SlidersToolsAndHeaderActionsReachTheCurrentTab)
{
    window->openSequence(binItem("a"), named(QStringLiteral("A")), 2);
    std::unique_ptr<TimelineToolbar> const toolbar(window->createToolbar());
    TimelineView* const view = window->currentView()->getView();
    // Fills the zoom table now. A view whose table is still empty ignores requests for a level,
    // and the slider would have no effect.
    view->doUpdateZoomSlider();
    QSlider* const width = window->widthSlider();
    // Imitates a drag, with the handle held down while it moves. The view has to follow during the
    // drag, and the release must not change the level again.
    width->setSliderDown(true);
    width->setSliderPosition(-2);
    EXPECT_EQ(view->zoomLevel(), -2);
    width->setSliderDown(false);
    EXPECT_EQ(view->zoomLevel(), -2);

    // The window was built with this settings object, so the tool it chooses can be read straight
    // from it.
    window->useTool(4);
    EXPECT_EQ(settings->editTool, 4);
    window->useTool(0);

    window->editActions().at(1)->trigger(); // add video track
    // The sequence was opened with two tracks, so the new one makes three. The tab's control view
    // has to gain its item as well, without a turn of the event loop.
    EXPECT_EQ(window->getTimeLine()->getTracks().size(), 3);
    EXPECT_EQ(window->currentView()->getControlView()->trackItems().size(), 3);
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

// A click on a slug's edge handle, then its nudge keys as the keyboard sends them: each press steps that
// edge one frame as one undo step, and the window's own "[" and "]" (the marker jumps) stay quiet; a clicked
// slug moves by them likewise.
TEST_F(TimelineWindowTest, AClickedEdgeHandleTrimsByKeysBeforeTheWindowsShortcuts)
{
    SequencePtr const sequence = sequence_({TrackVideo, TrackAudio});
    // In point 10 and out point 89 make 80 frames, placed at 0 to 79. The clip has material left
    // at both ends, so a refusal to grow comes from the position and not from the clip.
    TIMELINE::SlugPtr const slug =
        addSlug(sequence->getTracks().front(), 0, 10, 89, QStringLiteral("A"), 100);
    window->openSequence(binItem("a"), sequence, 2);
    QAction previousMarker(QStringLiteral("Previous Marker"), nullptr);
    QAction nextMarker(QStringLiteral("Next Marker"), nullptr);
    previousMarker.setShortcut(QKeySequence(QStringLiteral("[")));
    nextMarker.setShortcut(QKeySequence(QStringLiteral("]")));
    window->addActions({&previousMarker, &nextMarker});
    QSignalSpy previous(&previousMarker, &QAction::triggered);
    QSignalSpy next(&nextMarker, &QAction::triggered);
    window->resize(900, 300);
    window->show();
    // Shortcuts and QApplication::focusWidget() need an active window, so the test stops here if
    // it does not get one.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TimelineView* const view = window->currentView()->getView();
    // At 4 pixels per frame the 80 frames are 320 pixels wide, which makes the two handles and the
    // slug's middle clearly separate places to click.
    view->scaleTrackWidth(4.0);
    view->doZoomX();
    SlugItem* item = nullptr;
    for (TrackItem* track : view->getTrackItems())
        for (SlugItem* candidate : track->slugItems())
            if (candidate->getSlug() == slug)
                item = candidate;
    ASSERT_NE(item, nullptr);

    struct Case
    {
        bool rightEdge;
        char key;
        unsigned long clipStart, clipEnd, start;
    };
    // Each row gives the state after its press and starts from the row above. On the right edge [
    // takes the out point from 89 to 88, ] brings it back and > extends it to 90. On the left edge
    // ] trims the in point to 11 and moves the start to 1, and < takes both back.
    Case const cases[] = {
        {true, '[', 10, 88, 0},
        {true, ']', 10, 89, 0},
        {true, '>', 10, 90, 0},
        {false, ']', 11, 90, 1},
        {false, '<', 10, 90, 0},
        // At frame 0 the left edge cannot grow: the press changes nothing and is no step.
        {false, '[', 10, 90, 0},
    };
    bool clickedRight = false, clickedLeft = false;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.rightEdge ? "right " : "left ") + c.key);
        bool& clicked = c.rightEdge ? clickedRight : clickedLeft;
        // Clicks only when the edge changes. Further presses on the same edge depend on the handle
        // keeping the focus after an edit.
        if (!clicked) {
            QGraphicsItem* const hotspot = (c.rightEdge ? item->rightSizer() : item->leftSizer())->hotspot();
            QPoint const at = view->mapFromScene(hotspot->sceneBoundingRect().center());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            ASSERT_TRUE(hotspot->hasFocus());
            clickedRight = c.rightEdge;
            clickedLeft = !c.rightEdge;
        }
        int const steps = stack.count();
        // Worked out before the press by comparing the slug with the expected result. The last row
        // already matches, so no new step is expected for it.
        bool const changes = slug->ClipStart() != c.clipStart || slug->ClipEnd() != c.clipEnd;
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(stack.count(), steps + (changes ? 1 : 0));
        EXPECT_EQ(slug->ClipStart(), c.clipStart);
        EXPECT_EQ(slug->ClipEnd(), c.clipEnd);
        EXPECT_EQ(slug->Start(), c.start);
        // The clip range is inclusive, hence the + 1: after the first press 0 + 88 - 10 + 1 gives
        // an end of 79.
        EXPECT_EQ(slug->End(), c.start + c.clipEnd - c.clipStart + 1);
    }
    EXPECT_EQ(previous.count(), 0);
    EXPECT_EQ(next.count(), 0);
    // The refused last press left no step, so this takes back the < before it: the in point
    // returns to 11 and the start to 1.
    stack.undo();
    EXPECT_EQ(slug->ClipStart(), 11u);
    EXPECT_EQ(slug->Start(), 1u);

    // A clicked slug moves by the same keys, one frame and one step a press.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->mapFromScene(item->sceneBoundingRect().center()));
    ASSERT_TRUE(item->hasFocus());
    for (auto const& [key, start] : {std::pair<char, unsigned long>{']', 2}, {'[', 1}}) {
        // index() is used here and not count(): after the undo, the first new step replaces the
        // one undone, so the count stays the same while the index goes up by one.
        int const steps = stack.index();
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(stack.index(), steps + 1);
        EXPECT_EQ(slug->Start(), start);
    }
    EXPECT_EQ(previous.count(), 0);
    EXPECT_EQ(next.count(), 0);

    // With nothing of the scene focused the keys are the window's.
    view->scene()->setFocusItem(nullptr);
    // The shortcut does fire now, which shows that the zero counts above came from the focused
    // item taking the keys and not from actions that could not be triggered.
    QTest::keyClick(QApplication::focusWidget(), ']');
    EXPECT_EQ(next.count(), 1);
    // The actions are locals, while the window belongs to the fixture and outlives them.
    window->removeAction(&previousMarker);
    window->removeAction(&nextMarker);
}

// An imported sequence, 600 events edge to edge over a video and an audio track, zoomed in from its fit
// and shown again after another tab: a click on an edge handle gives it the nudge keys, each press one
// frame and one undo step, and a click that moves nothing leaves no step.
TEST_F(TimelineWindowTest, AClickedHandleTakesTheKeysAfterAZoomChangeAndATabSwitch)
{
    SequencePtr const sequence = sequence_({TrackVideo, TrackAudio});
    sequence->setName(QStringLiteral("Imported"));
    QList<TIMELINE::SlugPtr> events;
    // Frames 10 to 33 are 24 frames, the same as the spacing, so each slug ends where the next
    // begins. The one used below, at index 3, starts at 3 * 24 = 72 and ends at 96.
    for (unsigned long i = 0; i < 600; ++i) {
        events << addSlug(sequence->getTracks().at(0), i * 24, 10, 33, QStringLiteral("V"), 100);
        addSlug(sequence->getTracks().at(1), i * 24, 10, 33, QStringLiteral("A"), 100);
    }
    window->openSequence(binItem("imported"), sequence, 2);
    // Opened last and therefore current, so the imported sequence has to be brought to the front
    // by a click on its tab.
    window->openSequence(binItem("other"), named(QStringLiteral("Other")), 2);
    window->resize(1000, 300);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QList<QAbstractButton*> const tabs = window->tabWidget()->tabButtons();
    ASSERT_EQ(tabs.size(), 2);
    QTest::mouseClick(tabs.at(0), Qt::LeftButton);
    ASSERT_EQ(window->getTimeLine(), sequence);
    TimelineView* const view = window->currentView()->getView();
    view->doUpdateZoomSlider();

    TIMELINE::SlugPtr const slug = events.at(3);
    // Looks the item up anew at each use, so that no item pointer is held across a zoom or a tab
    // switch.
    auto const itemOfSlug = [&]() -> SlugItem* {
        for (TrackItem* track : view->getTrackItems())
            for (SlugItem* candidate : track->slugItems())
                if (candidate->getSlug() == slug)
                    return candidate;
        return nullptr;
    };
    // A failed ASSERT inside a lambda returns from the lambda only, so the presses after a failed
    // click would still run and report failures of their own.
    auto const clickHandle = [&](bool right) {
        SlugItem* const item = itemOfSlug();
        ASSERT_NE(item, nullptr);
        QGraphicsItem* const hotspot = (right ? item->rightSizer() : item->leftSizer())->hotspot();
        QPoint const at = view->mapFromScene(hotspot->sceneBoundingRect().center());
        // A handle scrolled out of sight would make the click land on nothing, which would look
        // like a fault in the focus handling.
        ASSERT_TRUE(view->viewport()->rect().contains(at));
        int const steps = stack.count();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(hotspot->hasFocus());
        EXPECT_EQ(stack.count(), steps) << "a click that moves nothing is no step";
    };
    struct Press
    {
        char key;
        unsigned long clipStart, clipEnd, start;
    };
    auto const press = [&](Press const& p) {
        SCOPED_TRACE(std::string("key ") + p.key);
        int const steps = stack.count();
        QTest::keyClick(QApplication::focusWidget(), p.key);
        EXPECT_EQ(stack.count(), steps + 1);
        EXPECT_EQ(slug->ClipStart(), p.clipStart);
        EXPECT_EQ(slug->ClipEnd(), p.clipEnd);
        EXPECT_EQ(slug->Start(), p.start);
    };
    // Ends with the slug as it began, 10 to 33 from frame 72, so it can run twice with the same
    // numbers. The right edge is shortened first because the next slug starts at 96: ] can only
    // take back the frame that [ has freed.
    auto const trimBothEdges = [&] {
        clickHandle(true);
        press({'[', 10, 32, 72});
        press({']', 10, 33, 72});
        clickHandle(false);
        press({']', 11, 33, 73});
        press({'<', 10, 33, 72});
        // Against the neighbour the edge cannot grow: nothing changed, no step.
        int const steps = stack.count();
        // The clip still has ten frames before its in point; it is the end of the slug before, at
        // 72, that stops the edge.
        QTest::keyClick(QApplication::focusWidget(), '<');
        EXPECT_EQ(stack.count(), steps);
        EXPECT_EQ(slug->Start(), 72u);
    };

    // Zoomed in from the fit with the window's action, as far as a slug is some 80 pixels wide.
    QAction* const zoomIn = window->editActions().at(3);
    // The bound of 49 ends the loop even if steps no longer have an effect. At 3.3 pixels per
    // frame the 24 frames are about 79 pixels wide.
    for (int i = 0; i < 49 && view->zoomTable().value(view->zoomLevel()) < 3.3f; ++i)
        zoomIn->trigger();
    // The items can take their new width on later turns of the event loop. Clicking earlier would
    // aim at a handle that is about to move; 70 leaves some room below the 79 expected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemOfSlug()->boundingRect().width() > 70.0; }, 5000));
    {
        SCOPED_TRACE("after a zoom change");
        trimBothEdges();
    }
    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    QTest::mouseClick(tabs.at(0), Qt::LeftButton);
    // The tab has to come back with the same view object, since the pointer taken before the
    // switch is used again.
    ASSERT_EQ(window->currentView()->getView(), view);
    {
        SCOPED_TRACE("after a tab switch");
        trimBothEdges();
    }
}

// A zoom step of the window's actions keeps the play-head where it is in the view, zooming out as zooming in,
// also when the play-head was just moved and its timer, which keeps it in sight, runs during the step.
TEST_F(TimelineWindowTest, AZoomStepOfTheWindowKeepsThePlayHeadsPlaceInTheView)
{
    SequencePtr const sequence = sequence_({TrackVideo, TrackAudio});
    sequence->setName(QStringLiteral("Long"));
    for (unsigned long i = 0; i < 600; ++i)
        addSlug(sequence->getTracks().at(0), i * 24, 10, 33, QStringLiteral("V"), 100);
    window->openSequence(binItem("long"), sequence, 2);
    window->resize(1000, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TimelineView* const view = window->currentView()->getView();
    view->doUpdateZoomSlider();
    view->zoom(30);
    view->doZoomX();
    // Frame 7000 lies near the middle of the 14400 frames, which leaves sequence on both sides for
    // scrolling when the scale changes.
    view->setFrame(sequence, 7000);
    // The zoom's rescale places the play-head before its own timer has run.
    QSignalSpy scrolled(view->horizontalScrollBar(), &QScrollBar::valueChanged);
    ASSERT_TRUE(scrolled.wait(5000));
    int const middle = view->viewport()->width() / 2;
    view->horizontalScrollBar()->setValue(int(view->scrubber()->scenePos().x()) - middle);
    QCoreApplication::processEvents();
    // The reference for the four steps below. Each is compared with this x and not with the one
    // before, so small shifts that add up would show.
    int const before = view->mapFromScene(view->scrubber()->scenePos()).x();
    ASSERT_NEAR(before, middle, 1);
    for (int action : {4, 4, 3, 3}) {
        SCOPED_TRACE(action == 3 ? "zoom in" : "zoom out");
        float const was = view->zoomTable().value(view->zoomLevel());
        window->editActions().at(action)->trigger();
        double const scale = view->zoomTable().value(view->zoomLevel());
        // At an end of the table a step does nothing, and the checks below would then pass without
        // a zoom.
        ASSERT_NE(scale, was);
        // The play-head's scene x is frame times scale, so reaching that place shows that the new
        // scale has been applied to it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(view->scrubber()->scenePos().x() - 7000 * scale) < 1.0; }, 5000));
        // The play-head has its new place by now. The extra time lets its timer run too, which
        // could still scroll the view away.
        QTest::qWait(150);
        EXPECT_NEAR(view->mapFromScene(view->scrubber()->scenePos()).x(), before, 1);
    }
}

} // namespace

namespace {

// A sequence whose tab the user closes is the window's no longer: once its bin lets it go, it goes, and the
// clips it holds with it.
TEST_F(TimelineWindowTest, AClosedSequenceIsNotKeptByTheWindow)
{
    // Weak pointers watch the sequences without keeping them alive, so expired() turns true once
    // the last owner has let go.
    boost::weak_ptr<TIMELINE::TimeLine_Core> closed;
    boost::weak_ptr<TIMELINE::TimeLine_Core> deleted;
    SequencePtr const open = named(QStringLiteral("Open"));
    {
        // The block ends the test's own hold on A and B. The bin items were made from a name only,
        // so they do not hold a sequence either.
        SequencePtr const a = named(QStringLiteral("A"));
        SequencePtr const b = named(QStringLiteral("B"));
        closed = a;
        deleted = b;
        window->openSequence(binItem("a"), a, 2);
        window->openSequence(binItem("b"), b, 2);
        window->openSequence(binItem("open"), open, 2);
    }
    ASSERT_EQ(tabTexts(), (QStringList{"A", "B", "Open"}));
    // The user closes A with its tab's close button; B's bin item is deleted.
    auto* const close = window->tabWidget()->tabButtons().value(0)->findChild<QAbstractButton*>(
        QStringLiteral("TabLikeButtonCloseButton"));
    ASSERT_TRUE(close);
    close->click();
    // Closing A's tab left its bin item in row 0, so B's is still row 1. One sequence thus goes by
    // its tab and the other by its bin item.
    bins.removeRow(1);
    window->onSequencesDeleted();
    // Objects given to deleteLater() are destroyed only when their deferred delete event is
    // delivered, and no event loop runs here. Without this call, a widget waiting for deletion
    // could still hold its sequence and the checks below would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabTexts(), QStringList{"Open"});
    EXPECT_TRUE(closed.expired());
    EXPECT_TRUE(deleted.expired());
    EXPECT_EQ(window->getSequences(), timeline_win::SequenceList{open});
}

} // namespace
