#pragma once

#include <QString>

// The timeline window of a legacy project: the entry name of its current sequence.
class TimelineWindowSettings
{
public:
    TimelineWindowSettings() = default;

    void setTimelineId(QString const& id) { m_timelineId = id; }
    QString getTimelineId() const { return m_timelineId; }

private:
    QString m_timelineId;
};
