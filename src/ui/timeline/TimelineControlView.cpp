/*
 * Keeps a column of track headers in step with a sequence and turns the requests of those headers
 * into undo commands. Once setTimeline() has built the rows, control runs in a loop: a header's
 * signal reaches a slot, the slot hands a command to TimelineCommands, and the rows follow when
 * the sequence reports a track added, removed or moved. Moves are applied by index, so m_items
 * must keep the order of the sequence's tracks. The handlers of those reports end in
 * layoutTrackItems(), which places and labels the rows anew.
 */
#include "ui/timeline/TimelineControlView.h"

#include "core/BoostConnectionList.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/timeline/TimelineCommands.h"
#include "ui/timeline/TrackControlItem.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QGraphicsScene>
#include <QUndoCommand>

#include <algorithm>

namespace {

QStringList const stereoChannelMap{QStringLiteral("L"), QStringLiteral("R")};
QStringList const channelMap{QStringLiteral("FL"),  QStringLiteral("FR"), QStringLiteral("C"),
                             QStringLiteral("LFE"), QStringLiteral("SL"), QStringLiteral("SR"),
                             QStringLiteral("SBL"), QStringLiteral("SBR")};

} // namespace

TimelineControlView::TimelineControlView(QWidget* parent)
    : QGraphicsView(parent), m_connections(new BoostConnectionList)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedWidth(150);
    setScene(new QGraphicsScene(this));
}

TimelineControlView::~TimelineControlView()
{
    // The connected lambdas hold a bare this and the shared sequence may outlive the view, so they
    // are cut here.
    m_connections->removeAll();
}

void TimelineControlView::removeItem(TrackControlItem* item)
{
    // QGraphicsScene::removeItem() gives the item back to the caller, hence the delete. Leaving
    // m_items first keeps a dangling pointer out of the list.
    m_items.removeOne(item);
    scene()->removeItem(item);
    delete item;
}

void TimelineControlView::setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    if (!timeline)
        return;
    QList<TrackControlItem*> const old = m_items;
    for (TrackControlItem* item : old)
        removeItem(item);
    // Set before the rows are built, as addTrackItem() asks it where the audio tracks begin.
    m_timeline = timeline;
    for (TIMELINE::TrackPtr const& track : timeline->getTracks())
        addTrackItem(track, -1);
    layoutTrackItems();
    // Cuts the handlers from the earlier sequence, whose signals would otherwise go on changing
    // these rows.
    m_connections->removeAll();
    m_connections->add(timeline->trackAdded.connect([this](int index) { onTrackAdded(index); }));
    m_connections->add(timeline->trackRemoved.connect([this] { onTrackRemoved(); }));
    m_connections->add(timeline->trackMoved.connect([this](int from, int to) { onTrackMoved(from, to); }));
}

// An index of zero or more is the row's place, cut to the end of the list. A negative one places a
// video track by the sequence's audio index and other tracks last. The caller lays out the rows
// afterwards.
void TimelineControlView::addTrackItem(boost::shared_ptr<TIMELINE::Track> const& track, int index)
{
    if (!track)
        return;
    TrackControlItem* const item = new TrackControlItem;
    item->setTrack(track);
    // The clamp keeps video tracks in order while setTimeline() fills the list: with
    // audioTrackIdx() at 3, the wanted place 2 becomes 0, 1 and 2 as the list grows from empty to
    // two rows.
    if (index >= 0)
        m_items.insert(std::min(index, int(m_items.size())), item);
    else if (track->trackType() == TIMELINE::TrackVideo && m_timeline)
        m_items.insert(std::clamp(m_timeline->audioTrackIdx() - 1, 0, int(m_items.size())), item);
    else
        m_items.append(item);
    scene()->addItem(item);
    connect(item, &TrackControlItem::addVideoTrackRequested, this, &TimelineControlView::addVideoTrack);
    connect(item, &TrackControlItem::addAudioTrackRequested, this, &TimelineControlView::addAudioTrack);
    connect(item, &TrackControlItem::removeTrackRequested, this, &TimelineControlView::removeTrack);
    connect(item, &TrackControlItem::moveTrackUpRequested, this, &TimelineControlView::moveTrackUp);
    connect(item, &TrackControlItem::moveTrackDownRequested, this, &TimelineControlView::moveTrackDown);
}

int TimelineControlView::countTracks(int type) const
{
    int count = 0;
    if (m_timeline)
        for (TIMELINE::TrackPtr const& track : m_timeline->getTracks())
            if (track && int(track->trackType()) == type)
                ++count;
    return count;
}

// Video numbers fall and audio numbers rise from top to bottom: two video and two audio tracks
// read V2, V1, A1, A2. At a row height of 45 they stand at 0, 45, 95 and 140, with the gap of 5
// ahead of the first audio row.
void TimelineControlView::layoutTrackItems()
{
    if (!m_timeline)
        return;
    int video = countTracks(TIMELINE::TrackVideo);
    int const audioTracks = countTracks(TIMELINE::TrackAudio);
    double y = 0.0;
    bool audioSeen = false;
    int audio = 1;
    for (TrackControlItem* item : m_items) {
        item->setHeight(m_trackHeight);
        bool const isAudio = item->getTrack() && item->getTrack()->trackType() == TIMELINE::TrackAudio;
        if (!audioSeen && isAudio) {
            y += 5.0;
            audioSeen = true;
        }
        item->setPos(0, y);
        if (!isAudio) {
            item->setLabel(QStringLiteral("V%1").arg(video--));
        } else {
            int const n = audio++;
            // Under a preset, six audio tracks read FL, FR, C, LFE, SL, SR. A ninth has no channel
            // name and falls back to A9.
            if (!m_preset)
                item->setLabel(QStringLiteral("A%1").arg(n));
            else if (audioTracks == 2 && n <= stereoChannelMap.size())
                item->setLabel(stereoChannelMap.at(n - 1));
            else if (n <= channelMap.size())
                item->setLabel(channelMap.at(n - 1));
            else
                item->setLabel(QStringLiteral("A%1").arg(n));
        }
        y += m_trackHeight;
    }
    scene()->setSceneRect(0, 0, 150, y + 200);
}

void TimelineControlView::onTrackAdded(int index)
{
    if (!m_timeline)
        return;
    QList<TIMELINE::TrackPtr> const tracks = m_timeline->getTracks();
    // A negative index means the end of the track list. addTrackItem() still gets the negative
    // value, so that it chooses the row by track type.
    int const at = index < 0 ? int(tracks.size()) - 1 : index;
    if (at < 0 || at >= tracks.size())
        return;
    addTrackItem(tracks.at(at), index);
    layoutTrackItems();
}

void TimelineControlView::onTrackRemoved()
{
    if (!m_timeline)
        return;
    QList<TIMELINE::TrackPtr> const tracks = m_timeline->getTracks();
    QList<TrackControlItem*> const items = m_items;
    for (TrackControlItem* item : items)
        if (!tracks.contains(item->getTrack()))
            removeItem(item);
    layoutTrackItems();
}

void TimelineControlView::onTrackMoved(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_items.size())
        return;
    // QList::move() needs both places inside the list; a target past the end means last. With
    // three rows, a move from 0 to 3 gives the order 1, 2, 0.
    if (to < m_items.size())
        m_items.move(from, to);
    else
        m_items.append(m_items.takeAt(from));
    layoutTrackItems();
}

// Channel names belong to a preset layout, so a change of the audio tracks by hand ends it and
// asks for entry 0 of the selector.
void TimelineControlView::dropPreset()
{
    m_preset = false;
    emit setAudioChannelsBoxIndex(0);
}

void TimelineControlView::addVideoTrack()
{
    if (m_timeline)
        TimelineCommands::executeCommand(
            TimelineCommands::makeAppendTrackCommand(m_timeline, TIMELINE::TrackVideo, nullptr));
}

void TimelineControlView::addAudioTrack()
{
    if (!m_timeline)
        return;
    TimelineCommands::executeCommand(
        TimelineCommands::makeAppendTrackCommand(m_timeline, TIMELINE::TrackAudio, nullptr));
    dropPreset();
}

void TimelineControlView::removeTrack(boost::shared_ptr<TIMELINE::Track> track)
{
    if (!m_timeline || !track)
        return;
    bool const audio = track->trackType() == TIMELINE::TrackAudio;
    if (audio)
        dropPreset();
    // The last track of a type stays: a delete needs a count of at least two, otherwise the user
    // gets a message.
    if (countTracks(track->trackType()) >= 2) {
        TimelineCommands::executeCommand(
            TimelineCommands::makeDeleteTrackCommand(m_timeline, track, nullptr));
        return;
    }
    TovaWidgetFactory::showMessageBox(
        audio ? QStringLiteral("Must have at least one audio track in the timeline.")
              : QStringLiteral("Must have at least one video track in the timeline."),
        QStringLiteral("Error Removing Track"), nullptr);
}

void TimelineControlView::moveTrackUp(boost::shared_ptr<TIMELINE::Track> track)
{
    // The top row cannot go higher; leaving here keeps a step without effect off the undo stack.
    if (!m_timeline || !track || m_timeline->indexOfTrack(track) <= 0)
        return;
    TimelineCommands::executeCommand(TimelineCommands::makeMoveTrackUpCommand(m_timeline, track, nullptr));
}

void TimelineControlView::moveTrackDown(boost::shared_ptr<TIMELINE::Track> track)
{
    if (!m_timeline || !track)
        return;
    int const index = m_timeline->indexOfTrack(track);
    if (index < 0 || index == int(m_timeline->getTracks().size()) - 1)
        return;
    TimelineCommands::executeCommand(TimelineCommands::makeMoveTrackDownCommand(m_timeline, track, nullptr));
}

// Index 0 gives a height of 15, index 2 the initial 45.
void TimelineControlView::zoomHeight(int index)
{
    m_trackHeight = 15.0 * index + 15.0;
    layoutTrackItems();
}

// Selector entries 1, 2 and 3 ask for 2, 6 and 8 audio tracks. Entry 0 leaves the tracks alone and
// returns to numbered labels.
void TimelineControlView::onAudioLayoutChanged(int index)
{
    if (index == 0) {
        m_preset = false;
    } else if (index >= 1 && index <= 3) {
        m_preset = true;
        setNumAudioTracks(index == 1 ? 2 : index == 2 ? 6 : 8);
    }
    // Needed even when the track count already fits, as the labels change with the preset.
    layoutTrackItems();
}

void TimelineControlView::setNumAudioTracks(int count)
{
    if (!m_timeline)
        return;
    // Commands made with this parent belong to it and run as one undo step, so the pointers
    // returned below can be dropped.
    QUndoCommand* const parent = new QUndoCommand(QStringLiteral("Set audio track layout preset"));
    int const current = countTracks(TIMELINE::TrackAudio);
    if (current < count) {
        for (int i = current; i < count; ++i)
            TimelineCommands::makeAppendTrackCommand(m_timeline, TIMELINE::TrackAudio, parent);
    } else if (count < current) {
        // Tracks are taken from the end of the list, so the audio tracks must stand there: going
        // from 8 to 6 picks the last and the one before it.
        QList<TIMELINE::TrackPtr> const tracks = m_timeline->getTracks();
        for (int i = 0; i < current - count; ++i)
            TimelineCommands::makeDeleteTrackCommand(m_timeline, tracks.at(tracks.size() - 1 - i), parent);
    }
    // Also the preset that matches the current count is a step of its own.
    TimelineCommands::executeCommand(parent);
}
