/*
 * Declares a graphics view whose rows mirror a sequence's tracks. The public slots ask for changes
 * through commands, while the onTrack handlers bring the rows in line once the sequence has
 * changed, so a slot has no need to touch the rows itself.
 */
#pragma once

#include <QGraphicsView>
#include <QList>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class TrackControlItem;

namespace TIMELINE {
class TimeLine_Core;
class Track;
} // namespace TIMELINE

// The column of track headers beside a timeline view, row for row with its tracks. It adds, removes and
// moves tracks through undo commands and applies the audio layout presets.
class TimelineControlView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TimelineControlView(QWidget* parent = nullptr);
    ~TimelineControlView() override;

    void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    // A negative index leaves the place to the track's type.
    void addTrackItem(boost::shared_ptr<TIMELINE::Track> const& track, int index);
    void layoutTrackItems();
    QList<TrackControlItem*> const& trackItems() const { return m_items; }
    double trackHeight() const { return m_trackHeight; }
    bool presetActive() const { return m_preset; }

    void onTrackAdded(int index);
    void onTrackRemoved();
    void onTrackMoved(int from, int to);

signals:
    void setAudioChannelsBoxIndex(int index);

public slots:
    void addVideoTrack();
    void addAudioTrack();
    void removeTrack(boost::shared_ptr<TIMELINE::Track> track);
    void moveTrackUp(boost::shared_ptr<TIMELINE::Track> track);
    void moveTrackDown(boost::shared_ptr<TIMELINE::Track> track);
    void zoomHeight(int index);
    void onAudioLayoutChanged(int index);
    void setNumAudioTracks(int count);

protected:
    // Swallows the wheel, so the headers cannot scroll away from the tracks beside them.
    void wheelEvent(QWheelEvent*) override {}

private:
    void removeItem(TrackControlItem* item);
    int countTracks(int type) const;
    void dropPreset();

    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
    // Top to bottom in track order; removeItem() deletes what it takes out.
    QList<TrackControlItem*> m_items;
    boost::shared_ptr<BoostConnectionList> m_connections;
    // The height zoomHeight(2) gives.
    double m_trackHeight = 45.0;
    // While set, audio rows carry channel names instead of numbers.
    bool m_preset = false;
};
