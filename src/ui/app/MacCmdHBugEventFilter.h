#pragma once

#include <QObject>

class QWidget;

// Hides and re-shows its window when the application becomes active again while that window is the
// active one. Lives as the window's child.
class MacCmdHBugEventFilter : public QObject
{
    Q_OBJECT
public:
    static MacCmdHBugEventFilter* install(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MacCmdHBugEventFilter(QWidget* window);
};
