#pragma once

#include "ui/widgets/ViewerClipSource.h"

#include <QMainWindow>

class ConsoleWindow;
class StatusPanel;

// The application's main window: the status panel with its toolbar, the console window, the help
// menu's report actions, and the usage-analytics set-up. Construction and init() may throw.
class TovaMainWindow : public QMainWindow, public ViewerClipSource
{
    Q_OBJECT
public:
    explicit TovaMainWindow(QWidget* parent = nullptr);
    ~TovaMainWindow() override;

    // Shows the window and restores its tool windows.
    virtual void init();

    // Lays the tool panels' three side containers around the central area.
    void setSidePanels(QWidget* left, QWidget* right, QWidget* bottom);

    StatusPanel* statusPanel() const { return m_statusPanel; }
    ConsoleWindow* consoleWindow() const { return m_console; }

    // No viewer panel yet: the window shows no clip.
    boost::shared_ptr<TOVA::Clip> getViewerCurrentClip() const override { return {}; }

private:
    void setupAnalytics();

    StatusPanel* m_statusPanel;
    ConsoleWindow* m_console;
};
