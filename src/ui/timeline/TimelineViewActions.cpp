// The view's actions on the clips behind the selection, the appending of clips, and the scene's context
// menu.
#include "ui/timeline/TimelineView.h"

#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "project/RelinkItemFactory.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/model/BrowserActions.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineCommands.h"
#include "ui/timeline/TimelineMetadataWindow.h"
#include "ui/timeline/TrackItem.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/widgets/TovaMenu.h"

#include <QAction>
#include <QGraphicsScene>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include <optional>

namespace {

// The int a menu entry carries, or nothing when the slot was not called by one.
std::optional<int> senderData(QObject const* sender)
{
    // A slot called directly has no sender, and the cast of a null pointer is null too, so both
    // that case and a sender that is no action end here.
    QAction const* const action = qobject_cast<QAction const*>(sender);
    if (action == nullptr)
        return std::nullopt;
    return action->data().toInt();
}

} // namespace

void TimelineView::showInFolder()
{
    for (TrackItem const* item : m_trackItems)
        item->showInFolder();
}

void TimelineView::showVmkInFolder()
{
    for (TrackItem const* item : m_trackItems)
        item->showVmkInFolder();
}

// The clips come grouped by track, in the order of m_trackItems. Nothing here drops a clip that
// two tracks both report.
QList<boost::shared_ptr<TOVA::Clip>> TimelineView::selectedClips() const
{
    QList<boost::shared_ptr<TOVA::Clip>> clips;
    for (TrackItem const* item : m_trackItems)
        clips += item->getSelectedClips();
    return clips;
}

void TimelineView::saveVmk()
{
    BrowserActions::saveVmk(TrackItem::lazyClips(selectedClips()));
}

// Works only as the slot of a menu entry: the label is the number makeContextMenu stored in the
// action. Called in another way it does nothing.
void TimelineView::labelSelectedClips()
{
    if (std::optional<int> const label = senderData(sender())) {
        TimelineCommands::executeCommand(BrowserActions::labelClipsCommand(selectedClips(), *label, nullptr));
        viewport()->update();
    }
}

void TimelineView::rateSelectedClips()
{
    if (std::optional<int> const rating = senderData(sender()))
        rateSelectedClips(*rating);
}

// The rating comes as an argument, so code without a menu action can use this overload. The slot
// without arguments unpacks the action's number and ends up here.
void TimelineView::rateSelectedClips(int rating)
{
    TimelineCommands::executeCommand(BrowserActions::rateClipsCommand(selectedClips(), rating, nullptr));
    viewport()->update();
}

void TimelineView::reloadVmk()
{
    // Every track hangs its commands under this one parent, so a single undo takes back the reload
    // on all tracks.
    QUndoCommand* const parent = new QUndoCommand(QStringLiteral("Reload VMK"));
    for (TrackItem* item : m_trackItems)
        item->makeReloadVmkCommand(parent);
    // Also an empty reload is a step, so that the user sees the action was taken.
    TimelineCommands::executeCommand(parent);
}

void TimelineView::reconnectClips()
{
    if (!m_timeline)
        return;
    // Selection is read from the slugs, not from the scene, so a selected slug whose item
    // TrackItem has yet to make is included.
    ZarnProject::RelinkItemList items;
    for (TIMELINE::TrackPtr const& track : m_timeline->getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (slug->isSelected())
                items += ZarnProject::RelinkItemFactory::makeSlugRelinkItems(slug, QByteArray(), true);
    ClipRelinkingTool tool(nullptr);
    tool.onProjectLoadFileMap(items);
    // The slugs' new clips are not an undo step: the shown project's stack is marked so that a save keeps them.
    Application* const application = Application::get();
    QUndoGroup* const group = application ? application->getUndoGroup() : nullptr;
    // Without a clean state the stack reports changes even when no command was pushed. If no
    // reference was written, the stack is left as it is.
    if (tool.writtenReferences() > 0 && group && group->activeStack())
        group->activeStack()->resetClean();
}

void TimelineView::showMetadata()
{
    QList<boost::shared_ptr<TOVA::Clip>> const clips = selectedClips();
    if (clips.isEmpty())
        return;
    (new TimelineMetadataWindow(this))->show(clips);
}

// Asks the video tracks in order and stops at the first whose item answers true; the tracks after
// it are not touched. The type is tested first, so an audio track is never asked to reload.
void TimelineView::reloadProjectAudio()
{
    for (TrackItem* item : m_trackItems) {
        boost::shared_ptr<TIMELINE::Track> const track = item->getTrack();
        if (track && track->trackType() == TIMELINE::TrackVideo && item->reloadProjectCreatingAudioClips())
            return;
    }
}

// Splits the clips into two lists, each keeping the given order: clips of type 4 go to the audio
// track's item, the rest to the first track item.
void TimelineView::appendClipsAndNotify(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    QList<boost::shared_ptr<TOVA::LazyClip>> audio;
    QList<boost::shared_ptr<TOVA::LazyClip>> others;
    for (boost::shared_ptr<TOVA::LazyClip> const& lazy : clips) {
        // A null entry, or one whose getClip() gives nothing, is not dropped here but goes into
        // the list of the others.
        boost::shared_ptr<TOVA::Clip> const clip = lazy ? lazy->getClip() : nullptr;
        (clip && clip->getClipType() == 4 ? audio : others).append(lazy);
    }
    // A sequence without tracks (a new one) gets the tracks its first clips need, so the clips land.
    if (m_timeline && m_timeline->getTracks().isEmpty()) {
        // A list of audio clips alone makes no video track.
        if (!others.isEmpty())
            TimelineCommands::executeCommand(
                TimelineCommands::makeAppendTrackCommand(m_timeline, TIMELINE::TrackVideo, nullptr));
        // The first clip alone decides how many audio tracks are made. If it has 2 channels, two
        // tracks are appended, even when a later clip has 6; with no first clip the count is 0 and
        // none is.
        boost::shared_ptr<TOVA::Clip> const first =
            !clips.isEmpty() && clips.first() ? clips.first()->getClip() : nullptr;
        unsigned long const channels = first ? first->audio_channel_count() : 0;
        for (unsigned long channel = 0; channel < channels; ++channel)
            TimelineCommands::executeCommand(
                TimelineCommands::makeAppendTrackCommand(m_timeline, TIMELINE::TrackAudio, nullptr));
    }
    // m_trackItems must be read after the commands above, since items for the tracks they append
    // can only be found from here on.
    if (!m_trackItems.isEmpty())
        m_trackItems.front()->appendClipsAndNotify(others);
    // The index comes from the timeline but is used on m_trackItems, so both must list the tracks
    // in the same order. With no timeline, or an index outside the list, the audio clips are not
    // appended.
    int const index = m_timeline ? m_timeline->audioTrackIdx() : -1;
    if (index >= 0 && index < m_trackItems.size())
        m_trackItems.at(index)->appendClipsAndNotify(audio);
}

void TimelineView::appendClipReferences(boost::shared_ptr<TIMELINE::Track> const& track,
                                        QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    for (TrackItem* item : m_trackItems)
        if (item->getTrack() == track)
            item->appendClipReferences(clips);
}

void TimelineView::removeClips(boost::shared_ptr<TIMELINE::Track> const& track,
                               QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    for (TrackItem* item : m_trackItems)
        if (item->getTrack() == track)
            item->removeClips(clips);
}

// Builds the menu for the selection as it stands after the slug under the pointer has joined it.
// The caller owns the result, and the entries act on this view, so it must still exist when one is
// chosen.
std::unique_ptr<QMenu> TimelineView::makeContextMenu(QPointF const& scenePos)
{
    // Only the topmost item counts. setSelected adds the slug to the selection and does not clear
    // the others, so a right click keeps a multiple selection together.
    QGraphicsItem* const top = scene()->itemAt(scenePos, transform());
    if (top != nullptr && top->type() == SlugItem::Type)
        top->setSelected(true);
    // Any selected item counts, a TrackGapItem as well, so the entries below can be shown while
    // selectedClips() is empty. Their slots have to cope with that, as showMetadata does.
    bool const selection = !scene()->selectedItems().isEmpty();

    std::unique_ptr<QMenu> menu(new TovaMenu);
    // The menu owns the new action. It is returned so that the caller can chain a shortcut or an
    // enabled state onto it.
    auto const add = [&](QString const& text, auto slot) {
        QAction* const action = menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The number stored here is what senderData reads back when the entry is triggered.
    auto const addWithData = [&](QMenu* into, QString const& text, int data, auto slot) {
        QAction* const action = into->addAction(text);
        action->setData(data);
        connect(action, &QAction::triggered, this, slot);
    };
    if (selection) {
        add(QStringLiteral("Show in Folder"), &TimelineView::showInFolder);
        menu->addSeparator();
        add(QStringLiteral("Save VMK"), &TimelineView::saveVmk);
        add(QStringLiteral("Reload VMK"), &TimelineView::reloadVmk);
        add(QStringLiteral("Show VMK in Folder"), &TimelineView::showVmkInFolder);
        menu->addSeparator();
        QMenu* const label = menu->addMenu(QStringLiteral("Label"));
        // The same number names the entry and travels as its data, so the range 0 to 6 has to stay
        // within LabelType.
        for (int type = 0; type <= 6; ++type)
            addWithData(label, ClipLabel::toString(ClipLabel::LabelType(type)), type,
                        &TimelineView::labelSelectedClips);
        QMenu* const rating = menu->addMenu(QStringLiteral("Rating"));
        // rateSelectedClips is overloaded, and an auto parameter cannot choose between overloads.
        // The typed pointer picks the one without arguments, which reads the action's data.
        void (TimelineView::*const rate)() = &TimelineView::rateSelectedClips;
        addWithData(rating, QStringLiteral("None"), 0, rate);
        // For stars = 3 the entry reads "***" and carries 3; "None" above carries 0.
        for (int stars = 1; stars <= 5; ++stars)
            addWithData(rating, QString(stars, QLatin1Char('*')), stars, rate);
        menu->addSeparator();
    }
    add(QStringLiteral("Select All"), &TimelineView::selectAll)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    menu->addSeparator();
    // The zoom actions are the view's own. Adding an existing action does not hand it to the menu,
    // so it outlives the menu.
    if (m_zoomInAction != nullptr)
        menu->addAction(m_zoomInAction);
    if (m_zoomOutAction != nullptr)
        menu->addAction(m_zoomOutAction);
    if (selection) {
        menu->addSeparator();
        add(QStringLiteral("Delete Slug(s)"), &TimelineView::deleteSelected)
            ->setShortcut(QKeySequence(Qt::Key_Backspace));
        if (m_rippleDeleteAction != nullptr) {
            m_rippleDeleteAction->setShortcut(QKeySequence(QStringLiteral("Shift+Backspace")));
            if (multipleSlugsSelectedOnATrack())
                m_rippleDeleteAction->setEnabled(false);
            menu->addAction(m_rippleDeleteAction);
        }
        menu->addSeparator();
        add(QStringLiteral("Reconnect..."), &TimelineView::reconnectClips);
        menu->addSeparator();
        // Both checks must pass for the entry to be enabled; Ungroup below has no such condition.
        add(QStringLiteral("Group..."), &TimelineView::groupSlugs)
            ->setEnabled(!multipleSlugsSelectedOnATrack() && !mixedEmptyNormalSlugs());
        add(QStringLiteral("Ungroup..."), &TimelineView::ungroupSlugs);
        menu->addSeparator();
        add(QStringLiteral("Metadata..."), &TimelineView::showMetadata);
    }
    return menu;
}
