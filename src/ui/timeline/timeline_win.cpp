/*
 * Hosts the open sequences as tabs and routes menu, slider, tool and key input to the view of the
 * current tab. m_views and the pages of m_tabs run in parallel, so a tab index is also an index
 * into m_views, and both are changed together in addTab and removeMasterView, the list first. The
 * tool selector, sliders and actions exist once and serve whichever tab is current. Signals of a
 * view are passed on as signals of the window. m_binOrigins links a bin index to the sequence
 * opened from it, so that renames and deletions can be matched.
 */
#include "ui/timeline/timeline_win.h"

#include "core/BoostConnectionList.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/TimeLine_Core.h"
#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/TimelineView.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

// Builds the shared controls while no tab exists yet; addTab later hands the sliders and some of
// the actions to each new view.
timeline_win::timeline_win(boost::shared_ptr<TimelineGuiSettings> const& settings,
                           ThumbnailRenderQueue* queue, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_queue(queue), m_connections(new BoostConnectionList),
      m_rippleDelete(new QAction(QStringLiteral("&Ripple Delete Slug(s)"), this)),
      m_addVideoTrack(new QAction(QStringLiteral("Add &Video Track"), this)),
      m_addAudioTrack(new QAction(QStringLiteral("Add &Audio Track"), this)),
      m_zoomIn(new QAction(QStringLiteral("Zoom &In"), this)),
      m_zoomOut(new QAction(QStringLiteral("Zoom &Out"), this)),
      m_snapping(new QAction(QStringLiteral("&Snapping"), this))
{
    setAttribute(Qt::WA_NoSystemBackground);

    m_tools = new TimelineToolDropDown;
    m_tools->addTool(QStringLiteral("Select"), QKeySequence(QStringLiteral("A")), 0);
    m_tools->addTool(QStringLiteral("Zoom"), QKeySequence(QStringLiteral("Z")), 5);
    m_tools->addTool(QStringLiteral("Roll"), QKeySequence(QStringLiteral("R")), 3);
    m_tools->addTool(QStringLiteral("Ripple"), QKeySequence(QStringLiteral("Shift+R")), 4);
    // Selected before the connection: the selector shows "Select", the settings keep their tool.
    m_tools->useTool(0);
    connect(m_tools, &TimelineToolDropDown::toolChanged, this, &timeline_win::onToolChanged);

    m_widthSlider = TovaWidgetFactory::newShortSlider();
    m_widthSlider->setOrientation(Qt::Horizontal);
    m_widthSlider->setRange(-2, 50);
    m_widthSlider->setValue(0);
    // sliderMoved fires only while the user drags, so setting the slider from code does not zoom.
    // The release handler applies the final value once more.
    connect(m_widthSlider, &QSlider::sliderMoved, this, &timeline_win::onZoomSliderMoved);
    connect(m_widthSlider, &QSlider::sliderReleased, this, &timeline_win::onZoomSliderReleased);
    m_heightSlider = TovaWidgetFactory::newShortSlider();
    m_heightSlider->setOrientation(Qt::Horizontal);
    m_heightSlider->setRange(1, 4);
    m_heightSlider->setValue(2);
    connect(m_heightSlider, &QSlider::sliderMoved, this, &timeline_win::onZoomSliderHeightMoved);
    connect(m_heightSlider, &QSlider::sliderReleased, this, &timeline_win::onZoomSliderHeightReleased);

    m_tabMenu = TovaWidgetFactory::newMenu(this);
    connect(m_tabMenu->addAction(QStringLiteral("Rename...")), &QAction::triggered, this,
            &timeline_win::contextTabRename);

    m_tabs = new TimelineTabWidget;
    m_tabs->setTabContextMenu(m_tabMenu);
    m_tabs->setTabsClosable(true);
    m_tabs->installEventFilter(this);
    connect(m_tabs, &TimelineTabWidget::tabCloseRequested, this, &timeline_win::removeTab);
    connect(m_tabs, &TimelineTabWidget::currentChanged, this, &timeline_win::onTabChanged);

    QHBoxLayout* const inner = new QHBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(m_tabs);
    QHBoxLayout* const outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(inner);

    // Kept as a property instead of being set with setShortcut, so Qt itself does not trigger the
    // action from these keys.
    m_rippleDelete->setProperty(
        "fake_shortcut",
        QKeySequence(QStringLiteral("Shift+Backspace")).toString(QKeySequence::PortableText));
    // These names are also used as keys: addToolActionsToAppActions registers each action under
    // its object name, so changing one changes what is registered.
    m_addVideoTrack->setObjectName(QStringLiteral("timeline.addVideoTrack"));
    m_addAudioTrack->setObjectName(QStringLiteral("timeline.addAudioTrack"));
    m_zoomIn->setObjectName(QStringLiteral("timeline.ZoomIn"));
    m_zoomIn->setShortcut(QKeySequence(QStringLiteral("Ctrl+=")));
    m_zoomOut->setObjectName(QStringLiteral("timeline.zoomOut"));
    m_zoomOut->setShortcut(QKeySequence(QStringLiteral("Ctrl+-")));
    m_snapping->setObjectName(QStringLiteral("timeline.snapping"));
    m_snapping->setShortcut(QKeySequence(QStringLiteral("S")));
    m_snapping->setCheckable(true);
    m_snapping->setChecked(m_settings->snappingEnabled);

    connect(m_rippleDelete, &QAction::triggered, this, &timeline_win::rippleDeleteSelected);
    connect(m_addVideoTrack, &QAction::triggered, this, &timeline_win::addVideoTrackToActiveTimeline);
    connect(m_addAudioTrack, &QAction::triggered, this, &timeline_win::addAudioTrackToActiveTimeline);
    connect(m_zoomIn, &QAction::triggered, this, &timeline_win::zoomInOnScrubber);
    connect(m_zoomOut, &QAction::triggered, this, &timeline_win::zoomOutOnScrubber);
    // triggered, unlike toggled, is not emitted by setChecked. showSnappingState can therefore
    // correct the check mark without coming back into setSnappingEnabled.
    connect(m_snapping, &QAction::triggered, this, &timeline_win::setSnappingEnabled);
}

timeline_win::~timeline_win()
{
    // Before anything is destroyed: a slot made in addTab captures this, and the views, being
    // child widgets, are only deleted afterwards by the base class.
    m_connections->removeAll();
    // A control that was placed in a toolbar or layout has a parent that deletes it. Only those
    // still without one are deleted here, since deleting the others too would free them twice.
    for (QWidget* loose : std::initializer_list<QWidget*>{m_tools, m_widthSlider, m_heightSlider})
        if (loose != nullptr && loose->parent() == nullptr)
            delete loose;
}

QList<QAction*> timeline_win::editActions() const
{
    return {m_rippleDelete, m_addVideoTrack, m_addAudioTrack, m_zoomIn, m_zoomOut, m_snapping};
}

// Creates the view and the tab page for a sequence and returns the view, without making the tab
// current. The sequence must not be null, because its name becomes the tab label; openSequence and
// setTimeLine check that beforehand.
TimelineMasterView* timeline_win::addTab(SequencePtr const& sequence)
{
    TimelineMasterView* const master =
        new TimelineMasterView(m_queue, m_settings, m_widthSlider, m_heightSlider);
    TimelineView* const view = master->getView();
    view->setRippleDeleteAction(m_rippleDelete);
    view->setZoomInAction(m_zoomIn);
    view->setZoomOutAction(m_zoomOut);
    // The viewport is listed separately because a scroll area receives its mouse presses there,
    // not on the view itself.
    for (QObject* watched :
         std::initializer_list<QObject*>{master, view, view->viewport(), master->getControlView()})
        watched->installEventFilter(this);
    // Into the list, and given its sequence, before m_tabs->addTab below: the first page added
    // becomes current at once, and onTabChanged then looks this view up and announces its frame.
    m_views.append(master);
    master->setAttribute(Qt::WA_NoSystemBackground);
    master->setSequence(sequence);

    m_connections->add(view->scrubbedToFrameSig.connect(timelineScrubbedToFrame));
    m_connections->add(view->scrubbingStartedSig.connect(timelineScrubbingStarted));
    m_connections->add(view->rulerScrubbingStartedSig.connect(timelineScrubbingStartedFrom));
    m_connections->add(view->scrubbingFinishedSig.connect(timelineScrubbingFinished));
    // This signal needs an answer. If no slot supplies one, the result is empty and the drop is
    // reported as false, that is, not taken.
    m_connections->add(
        view->lookPresetDroppedSig.connect([this](boost::shared_ptr<ClipLookPreset> const& look) {
            return lookDroppedOnTimeline(look).value_or(false);
        }));
    m_connections->add(view->clipsDroppedSig.connect(clipsAddedToTimelineByUser));
    connect(view, &TimelineView::addClipToBin, this, &timeline_win::addClipToBin);
    connect(view, &TimelineView::renamed, this, &timeline_win::onSequenceRenamed);
    connect(view, &TimelineView::addMarkerRequested, this, &timeline_win::addMarkerRequested);

    QWidget* const page = new QWidget;
    QVBoxLayout* const layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->addWidget(master);
    m_tabs->addTab(page, sequence->getName());
    // Depends on the version stored by the latest openSequence: with 1 the audio is reloaded, with
    // the 2 that the shorter overload passes it is not.
    if (m_timelineVersion < 2)
        view->reloadProjectAudio();
    return master;
}

// Index of the first tab that shows this sequence, or -1 when none does.
int timeline_win::getIndexOf(SequencePtr const& sequence) const
{
    for (int i = 0; i < m_views.size(); ++i)
        if (m_views.at(i)->getSequence() == sequence)
            return i;
    return -1;
}

// Brings the sequence to the front, reusing the tab that already shows it and adding one only when
// there is none. A null sequence changes nothing, not even the stored version.
void timeline_win::openSequence(QModelIndex const& index, SequencePtr const& sequence, int timelineVersion)
{
    if (!sequence)
        return;
    // Stored before addTab, which reads it to decide about the audio.
    m_timelineVersion = timelineVersion;
    int tab = getIndexOf(sequence);
    if (tab < 0) {
        addTab(sequence);
        // addTab appends, so the new tab is the last one: with three tabs open before, it gets
        // index 3.
        tab = int(m_views.size()) - 1;
    }
    // The very first tab is already current when addTab returns, so there is nothing left to
    // switch.
    if (tab != m_tabs->currentIndex())
        m_tabs->setCurrentIndex(tab);
    setBinOrigin(index, sequence);
}

void timeline_win::openSequence(QModelIndex const& index, SequencePtr const& sequence)
{
    openSequence(index, sequence, 2);
}

// Unlike openSequence, this puts the sequence into the current tab in place of the one shown
// there, and adds a tab only when none is open.
void timeline_win::setTimeLine(QModelIndex const& index, SequencePtr const& sequence)
{
    if (!sequence)
        return;
    TimelineMasterView* master = currentView();
    if (master != nullptr)
        master->setSequence(sequence);
    else
        master = addTab(sequence);
    setBinOrigin(index, sequence);
    // After setSequence, because the open sequences are read from the views. The replaced sequence
    // loses its origin unless another tab still shows it.
    dropClosedOrigins();
    // Reusing a tab does not change the current index, so onTabChanged does not run and the new
    // sequence has to be announced here.
    activeSequenceChanged(master->getView()->getTimelineFrame());
}

// Null when no tab is open, and also for a moment during removal. With two tabs and the second
// current, m_views has shrunk to one entry while the tab index is still 1, so the range check
// yields null until the tab is gone too. Callers must test the result.
TimelineMasterView* timeline_win::currentView() const
{
    int const index = m_tabs->currentIndex();
    return index >= 0 && index < m_views.size() ? m_views.at(index) : nullptr;
}

SequencePtr timeline_win::getTimeLine() const
{
    TimelineMasterView* const master = currentView();
    return master != nullptr ? master->getSequence() : SequencePtr();
}

timeline_win::SequenceList timeline_win::getSequences() const
{
    SequenceList result;
    for (TimelineMasterView* master : m_views)
        result.append(master->getSequence());
    return result;
}

int timeline_win::getItemCountToExport(bool selectedOnly) const
{
    SequencePtr const sequence = getTimeLine();
    if (!sequence)
        return 0;
    return int(selectedOnly ? sequence->findSelectedClips().size() : sequence->getAllClips().size());
}

bool timeline_win::hasSoundToExport() const
{
    SequencePtr const sequence = getTimeLine();
    return sequence && !sequence->findAudioTracksContainingSlugs().isEmpty();
}

// The playhead of the current tab, or a default frame without a sequence behind it when no tab is
// open.
TIMELINE::frame_t timeline_win::getFrame()
{
    TimelineMasterView* const master = currentView();
    return master != nullptr ? master->getView()->getTimelineFrame() : TIMELINE::frame_t();
}

// The frame names its sequence in source, so it goes to the views showing that sequence, whether
// or not their tab is current; the others keep their position.
void timeline_win::setFrame(TIMELINE::frame_t const& frame)
{
    for (TimelineMasterView* master : m_views)
        if (master->getSequence() == frame.source)
            master->getView()->setFrame(frame);
}

// The toolbar is given the window's own selector and sliders, not new ones, so using them there
// runs the handlers connected in the constructor.
TimelineToolbar* timeline_win::createToolbar() const
{
    TimelineToolbar* const toolbar = new TimelineToolbar(m_tools, m_widthSlider, m_heightSlider);
    connect(toolbar, &TimelineToolbar::addSlugClicked, this, &timeline_win::appendSpacerSlug);
    connect(toolbar, &TimelineToolbar::splitButtonClicked, this, &timeline_win::splitAtScrubber);
    return toolbar;
}

void timeline_win::addToolActionsToMenu(QMenu* menu)
{
    if (menu == nullptr)
        return;
    // These act on the current tab and are left out when there is none; the tools are added in
    // either case.
    if (currentView() != nullptr) {
        menu->addAction(m_rippleDelete);
        menu->addSeparator();
        menu->addAction(m_addVideoTrack);
        menu->addAction(m_addAudioTrack);
        menu->addSeparator();
        menu->addAction(m_zoomIn);
        menu->addAction(m_zoomOut);
        menu->addSeparator();
        menu->addAction(m_snapping);
        menu->addSeparator();
    }
    m_tools->addToolActionsToMenu(menu);
}

void timeline_win::addToolActionsToAppActions(ZarnTovaApplicationActions* actions)
{
    if (actions == nullptr)
        return;
    // m_rippleDelete is not in this list; it has no object name to be registered under.
    if (currentView() != nullptr)
        for (QAction* action : {m_addVideoTrack, m_addAudioTrack, m_zoomIn, m_zoomOut, m_snapping})
            actions->addAction(action->objectName(), action, false);
    m_tools->addToolActionsToAppActions(actions);
}

bool timeline_win::isSnappingEnabled() const
{
    return m_settings->snappingEnabled;
}

void timeline_win::useTool(int id)
{
    m_tools->useTool(id);
}

// Removes the first tab as often as there were tabs at the start, since the rest move down after
// each removal. With three tabs, i runs 3, 2, 1 and each pass closes index 0. Counting down,
// instead of looping until the count is zero, ends the loop even if a removal is refused.
void timeline_win::closeAllTabs()
{
    for (int i = m_tabs->count(); i > 0; --i)
        removeTab(0);
}

// The commands below go through this and do nothing when it returns null, so menus and shortcuts
// may call them with no tab open.
TimelineView* timeline_win::currentTimelineView() const
{
    TimelineMasterView* const master = currentView();
    return master != nullptr ? master->getView() : nullptr;
}

void timeline_win::splitAtScrubber()
{
    if (TimelineView* const view = currentTimelineView())
        view->splitAtScrubber();
}

void timeline_win::clipToStart()
{
    if (TimelineView* const view = currentTimelineView())
        view->clipToStart();
}

void timeline_win::clipToEnd()
{
    if (TimelineView* const view = currentTimelineView())
        view->clipToEnd();
}

void timeline_win::scaleTrackHeight(int percent)
{
    if (TimelineView* const view = currentTimelineView())
        view->scaleTrackHeight(percent);
}

void timeline_win::appendSpacerSlug()
{
    if (TimelineView* const view = currentTimelineView())
        view->appendSpacerSlug();
}

void timeline_win::appendClipsAndNotify(LazyClipList const& clips)
{
    if (TimelineView* const view = currentTimelineView())
        view->appendClipsAndNotify(clips);
}

void timeline_win::deleteSelected()
{
    if (TimelineView* const view = currentTimelineView())
        view->deleteSelected();
}

void timeline_win::rippleDeleteSelected()
{
    if (TimelineView* const view = currentTimelineView())
        view->rippleDeleteSelected();
}

// Reads the snapping flag again as well, because the settings object is shared and may have been
// changed elsewhere.
void timeline_win::refresh()
{
    showSnappingState();
    if (TimelineView* const view = currentTimelineView())
        view->refresh();
}

void timeline_win::fitTimelineInWindow()
{
    if (TimelineView* const view = currentTimelineView())
        view->fitTimelineInWindow();
}

void timeline_win::zoomInOnScrubber()
{
    if (TimelineView* const view = currentTimelineView())
        view->zoomInOnScrubber();
}

void timeline_win::zoomOutOnScrubber()
{
    if (TimelineView* const view = currentTimelineView())
        view->zoomOutOnScrubber();
}

// Goes to each open view, not just the current one, because the caller names the track and it need
// not be in the current tab. removeClips does the same.
void timeline_win::appendClipReferences(boost::shared_ptr<TIMELINE::Track> const& track,
                                        LazyClipList const& clips)
{
    for (TimelineMasterView* master : m_views)
        master->getView()->appendClipReferences(track, clips);
}

void timeline_win::removeClips(boost::shared_ptr<TIMELINE::Track> const& track, LazyClipList const& clips)
{
    for (TimelineMasterView* master : m_views)
        master->getView()->removeClips(track, clips);
}

void timeline_win::addVideoTrackToActiveTimeline()
{
    if (TimelineMasterView* const master = currentView())
        master->getControlView()->addVideoTrack();
}

void timeline_win::addAudioTrackToActiveTimeline()
{
    if (TimelineMasterView* const master = currentView())
        master->getControlView()->addAudioTrack();
}

// Saves the settings only when the value really changes. When the action triggers this, its check
// mark has already flipped; for other callers the last step brings it into line.
void timeline_win::setSnappingEnabled(bool enabled)
{
    if (enabled != m_settings->snappingEnabled) {
        m_settings->snappingEnabled = enabled;
        m_settings->saveQuickSettings();
    }
    // Also when the flag changed by another road than the action.
    showSnappingState();
}

void timeline_win::showSnappingState()
{
    if (m_snapping->isChecked() != m_settings->snappingEnabled)
        m_snapping->setChecked(m_settings->snappingEnabled);
}

void timeline_win::removeMasterView(TimelineMasterView* master)
{
    int const index = int(m_views.indexOf(master));
    if (index < 0)
        return;
    // Out of the list first, so the tab change the removal causes sees the new current tab.
    m_views.removeAt(index);
    m_tabs->removeTab(index);
    // Only now, with the view out of m_views, does its sequence stop counting as open; called
    // earlier, this would keep the origin.
    dropClosedOrigins();
}

// Keeps one entry per bin index: opening another sequence from the same index replaces the earlier
// one. The persistent index follows its row when rows move and turns invalid when the row is
// removed, which is what onSequencesDeleted looks for.
void timeline_win::setBinOrigin(QModelIndex const& index, SequencePtr const& sequence)
{
    for (BinOrigin& known : m_binOrigins) {
        if (known.index == index) {
            known.sequence = sequence;
            return;
        }
    }
    m_binOrigins.push_back({QPersistentModelIndex(index), sequence});
}

void timeline_win::dropClosedOrigins()
{
    const SequenceList open = getSequences();
    m_binOrigins.erase(std::remove_if(m_binOrigins.begin(), m_binOrigins.end(),
                                      [&open](BinOrigin const& known) {
                                          // The entry does not keep its sequence alive, so lock
                                          // gives null once the last owner has let go. Such
                                          // entries are dropped together with those no tab shows.
                                          const SequencePtr sequence = known.sequence.lock();
                                          return !sequence || !open.contains(sequence);
                                      }),
                       m_binOrigins.end());
}

void timeline_win::removeTab(int index)
{
    // Both counts are checked, as the index comes from the tab widget but is used on m_views.
    if (index < 0 || index >= m_tabs->count() || index >= m_views.size())
        return;
    removeMasterView(m_views.at(index));
}

void timeline_win::contextTabRename()
{
    // The menu carries the index of the clicked tab in this property, and that tab need not be the
    // current one. If the property was never set, the variant is invalid and nothing is renamed.
    QVariant const data = m_tabMenu->property("context_menu_data");
    if (!data.isValid() || data.userType() != QMetaType::Int)
        return;
    int const index = data.toInt();
    if (index < 0 || index >= m_tabs->count() || index >= m_views.size())
        return;
    SequencePtr const sequence = m_views.at(index)->getSequence();
    if (!sequence)
        return;
    bool ok = false;
    QString const name = sequence->getName();
    QString const text =
        TovaInputDialog::getText(this, QStringLiteral("Rename"), name, QLineEdit::Normal, name, &ok);
    // Cancelling the dialog or clearing the text leaves the old name.
    if (!ok || text.isEmpty())
        return;
    sequence->setName(text);
    // Stays invalid when the sequence has no recorded origin; the signal is sent all the same, so
    // receivers must accept an invalid index.
    QModelIndex origin;
    for (BinOrigin const& known : m_binOrigins) {
        if (known.sequence.lock() == sequence) {
            origin = QModelIndex(known.index);
            break;
        }
    }
    emit sequenceRenamed(origin);
}

void timeline_win::onSequenceRenamed(SequencePtr const& sequence)
{
    if (!sequence)
        return;
    int const index = getIndexOf(sequence);
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setTabText(index, sequence->getName());
}

void timeline_win::onSequencesDeleted()
{
    // The sequences are collected before any tab is closed, because closing one runs
    // dropClosedOrigins, which erases from m_binOrigins and would break this loop. An expired
    // entry adds a null, which the overload skips.
    SequenceList gone;
    for (BinOrigin const& known : m_binOrigins)
        if (!known.index.isValid())
            gone.append(known.sequence.lock());
    onSequencesDeleted(gone);
}

void timeline_win::onSequencesDeletedFrom(QAbstractItemModel* model)
{
    SequenceList gone;
    // Takes the entries of the given model too, even while their indexes are still valid, so tabs
    // can be closed for a whole model at once.
    for (BinOrigin const& known : m_binOrigins)
        if (!known.index.isValid() || known.index.model() == model)
            gone.append(known.sequence.lock());
    onSequencesDeleted(gone);
}

void timeline_win::onSequencesDeleted(SequenceList const& sequences)
{
    for (SequencePtr const& sequence : sequences) {
        if (!sequence)
            continue;
        // Collected first because removeMasterView changes m_views. More than one tab can match,
        // since setTimeLine may put a sequence into a tab while another already shows it.
        QList<TimelineMasterView*> showing;
        for (TimelineMasterView* master : m_views)
            if (master->getSequence() == sequence)
                showing.append(master);
        for (TimelineMasterView* master : showing)
            removeMasterView(master);
    }
}

// Runs when the user switches tabs, but also when the first tab is added or the current one is
// removed. After the last tab closes there is no view, and it returns without announcing a
// sequence.
void timeline_win::onTabChanged(int)
{
    showSnappingState();
    TimelineMasterView* const master = currentView();
    if (master == nullptr || master->getView() == nullptr)
        return;
    // The width slider is shared by the tabs, so it has to take over the zoom of the view that has
    // just come to the front.
    master->getView()->updateZoomSlider();
    activeSequenceChanged(master->getView()->getTimelineFrame());
}

// The tool applies to the whole window, so it is stored and passed to the background tabs as well;
// zooming, by contrast, reaches only the current one.
void timeline_win::onToolChanged(int id)
{
    m_settings->editTool = id;
    for (TimelineMasterView* master : m_views)
        master->getView()->onToolChanged(id);
}

void timeline_win::onZoomSliderMoved(int value)
{
    if (TimelineMasterView* const master = currentView())
        master->getView()->zoom(value);
}

void timeline_win::onZoomSliderReleased()
{
    onZoomSliderMoved(m_widthSlider->value());
}

void timeline_win::onZoomSliderHeightMoved(int value)
{
    if (TimelineMasterView* const master = currentView()) {
        // Both parts of the tab get the same value, so that their heights change together.
        master->getView()->zoomHeight(value);
        master->getControlView()->zoomHeight(value);
    }
}

void timeline_win::onZoomSliderHeightReleased()
{
    onZoomSliderHeightMoved(m_heightSlider->value());
}

// Only observes: a press on the tabs or in a view is announced and moves the focus to this window,
// then goes on to the widget it was meant for, because the base class does not consume it.
bool timeline_win::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        emit timelineClicked();
        setFocus(Qt::OtherFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

// Qt sends ShortcutOverride before it matches shortcuts, and accepting it makes the key arrive as
// an ordinary key press. An item in the scene can thus claim a plain S for itself, which would
// otherwise toggle snapping.
bool timeline_win::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Straight to the scene: sent to the view, an override nobody takes would come back up here.
        TimelineMasterView* const master = currentView();
        QGraphicsScene* const scene = master != nullptr ? master->getView()->scene() : nullptr;
        if (scene != nullptr) {
            QCoreApplication::sendEvent(scene, event);
            if (event->isAccepted())
                return true;
        }
    }
    return QWidget::event(event);
}

// eventFilter gives the focus to this window and not to the view, so keys arrive here and have to
// be handed on to the current view.
void timeline_win::keyPressEvent(QKeyEvent* event)
{
    if (TimelineMasterView* const master = currentView())
        QCoreApplication::sendEvent(master->getView(), event);
}
