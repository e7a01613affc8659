#pragma once

#include <QObject>

class QAction;
class VideoWindow;

// Keys of the frameless second-monitor window: Ctrl+Right and Escape end the mode by unchecking its
// action, Left/Right step a frame and Space plays or pauses. GUI thread only.
class SecondMonitorEventFilter : public QObject
{
    Q_OBJECT
public:
    SecondMonitorEventFilter(VideoWindow* viewer, QAction* monitorAction, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VideoWindow* m_viewer;
    QAction* m_monitorAction;
};
