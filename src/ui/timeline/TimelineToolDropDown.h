#pragma once

#include <QKeySequence>
#include <QMap>
#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;
class TovaPushButton;
class ZarnTovaApplicationActions;

// A push button with a menu of exclusive, checkable entries, each with an id.
class TimelineDropDown : public QWidget
{
    Q_OBJECT
public:
    TovaPushButton* button() const { return m_button; }

signals:
    void toolChanged(int id);

public slots:
    // Checks the entry of the id and selects it; nothing for an id never added.
    void useTool(int id);
    virtual void onToolSelected(QAction* action) = 0;

protected:
    TimelineDropDown(QString const& text, int width, QWidget* parent);
    QAction* addEntry(QAction* action, int id);
    void showEntry(QString const& text, QString const& tip);

    QActionGroup* m_group;
    QMenu* m_menu;
    TovaPushButton* m_button;
    QMap<int, QAction*> m_actions;
};

// The edit-tool selector: each tool has an application-wide shortcut.
class TimelineToolDropDown : public TimelineDropDown
{
    Q_OBJECT
public:
    explicit TimelineToolDropDown(QWidget* parent = nullptr);

    QAction* addTool(QString const& name, QKeySequence const& shortcut, int id);
    void addToolActionsToMenu(QMenu* menu);
    void addToolActionsToAppActions(ZarnTovaApplicationActions* actions);

public slots:
    void onToolSelected(QAction* action) override;

private:
    QMap<QAction*, int> m_ids;
};

// The audio-layout selector above the track headers of a tab.
class TimelineAudioDropDown : public TimelineDropDown
{
    Q_OBJECT
public:
    explicit TimelineAudioDropDown(QWidget* parent = nullptr);

    void addTool(QString const& name, int id);

public slots:
    void onToolSelected(QAction* action) override;
};
