#pragma once

#include <QFrame>

class ConsoleWidget;
class PanelStateTracker;

// The top-level console window; collects log lines only while it is shown.
class ConsoleWindow : public QFrame
{
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget* parent = nullptr);

    // Restores the saved state, then moves the window to the point.
    void loadPanelStateTracker(QPoint const& point);
    ConsoleWidget* consoleWidget() const { return m_widget; }
    PanelStateTracker* panelStateTracker() const { return m_tracker; }

signals:
    void windowShown(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PanelStateTracker* m_tracker;
    ConsoleWidget* m_widget;
};
