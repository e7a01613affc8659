#pragma once

#include <QWidget>

#include <boost/shared_ptr.hpp>

class QSlider;
class ThumbnailRenderQueue;
class TimelineControlView;
class TimelineGuiSettings;
class TimelineView;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

// One tab of the timeline window: the audio-layout selector above the track headers, beside the tracks.
class TimelineMasterView : public QWidget
{
public:
    TimelineMasterView(ThumbnailRenderQueue* queue, boost::shared_ptr<TimelineGuiSettings> const& settings,
                       QSlider* widthSlider, QSlider* heightSlider, QWidget* parent = nullptr);

    void setSequence(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence);
    boost::shared_ptr<TIMELINE::TimeLine_Core> getSequence() const;
    TimelineView* getView() const { return m_view; }
    TimelineControlView* getControlView() const { return m_controls; }

private:
    TimelineView* m_view;
    TimelineControlView* m_controls;
};
