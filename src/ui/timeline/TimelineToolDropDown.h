#pragma once

#include <QKeySequence>
#include <QMap>
#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;
class TovaPushButton;
class ZarnTovaApplicationActions;

// The edit-tool selector: a button with a menu of exclusive tools, each with an application-wide shortcut.
class TimelineToolDropDown : public QWidget
{
    Q_OBJECT
public:
    explicit TimelineToolDropDown(QWidget* parent = nullptr);

    QAction* addTool(QString const& name, QKeySequence const& shortcut, int id);
    void addToolActionsToMenu(QMenu* menu);
    void addToolActionsToAppActions(ZarnTovaApplicationActions* actions);
    TovaPushButton* button() const { return m_button; }

signals:
    void toolChanged(int id);

public slots:
    void useTool(int id);
    void onToolSelected(QAction* action);

private:
    QActionGroup* m_group;
    QMenu* m_menu;
    TovaPushButton* m_button;
    QMap<int, QAction*> m_actions;
    QMap<QAction*, int> m_ids;
};

// The audio-layout selector above the track headers of a tab.
class TimelineAudioDropDown : public QWidget
{
    Q_OBJECT
public:
    explicit TimelineAudioDropDown(QWidget* parent = nullptr);

    void addTool(QString const& name, int id);
    TovaPushButton* button() const { return m_button; }

signals:
    void toolChanged(int id);

public slots:
    void useTool(int id);
    void onToolSelected(QAction* action);

private:
    QActionGroup* m_group;
    QMenu* m_menu;
    TovaPushButton* m_button;
    QMap<int, QAction*> m_actions;
};
