/*
 * Builds buttons whose menus hold checkable entries with ids, and turns a choice into toolChanged
 * with the id. A pick in the menu and a call of useTool both end in onToolSelected, where each
 * selector sets the button's text and emits. Entries go through addEntry, which useTool relies on
 * to find them by id.
 */
#include "ui/timeline/TimelineToolDropDown.h"

#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include <QAction>
#include <QActionGroup>
#include <QVBoxLayout>

TimelineDropDown::TimelineDropDown(QString const& text, int width, QWidget* parent)
    : QWidget(parent), m_group(new QActionGroup(this)), m_menu(TovaWidgetFactory::newMenu(this)),
      m_button(TovaWidgetFactory::newPushButton(text))
{
    m_group->setExclusive(true);
    m_button->setFixedSize(width, 20);
    m_button->setMenu(m_menu);
    connect(m_menu, &QMenu::triggered, this, &TimelineDropDown::onToolSelected);
    QVBoxLayout* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
}

QAction* TimelineDropDown::addEntry(QAction* action, int id)
{
    action->setCheckable(true);
    action->setData(id);
    m_group->addAction(action);
    // A second entry under one id takes the first one's place here, though both stay in the group.
    m_actions[id] = action;
    return action;
}

void TimelineDropDown::useTool(int id)
{
    QAction* const action = m_actions.value(id);
    if (action == nullptr)
        return;
    // setChecked does not raise triggered, so the selection has to be passed on by hand.
    action->setChecked(true);
    onToolSelected(action);
}

void TimelineDropDown::showEntry(QString const& text, QString const& tip)
{
    m_button->setText(text);
    m_button->setToolTip(tip);
}

TimelineToolDropDown::TimelineToolDropDown(QWidget* parent) : TimelineDropDown(QString(), 60, parent) {}

QAction* TimelineToolDropDown::addTool(QString const& name, QKeySequence const& shortcut, int id)
{
    QAction* const action = new QAction(name, this);
    m_menu->addAction(action);
    addEntry(action, id);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    // onToolSelected looks the id up here, so an action that did not come from addTool emits
    // nothing.
    m_ids[action] = id;
    return action;
}

void TimelineToolDropDown::addToolActionsToMenu(QMenu* menu)
{
    // The other menu gets the same QAction objects, so check marks and shortcuts are shared.
    if (menu != nullptr)
        menu->addActions(m_menu->actions());
}

void TimelineToolDropDown::addToolActionsToAppActions(ZarnTovaApplicationActions* actions)
{
    if (actions == nullptr)
        return;
    // A tool called Roll, for instance, is registered as timeline.Roll.
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
        if (it.value() != nullptr)
            actions->addAction(QStringLiteral("timeline.%1").arg(it.value()->text()), it.value(), false);
}

void TimelineToolDropDown::onToolSelected(QAction* action)
{
    if (!m_ids.contains(action))
        return;
    showEntry(action->text(), action->text());
    emit toolChanged(m_ids.value(action));
}

TimelineAudioDropDown::TimelineAudioDropDown(QWidget* parent)
    : TimelineDropDown(QStringLiteral("Audio Layout"), 100, parent)
{
}

void TimelineAudioDropDown::addTool(QString const& name, int id)
{
    addEntry(m_menu->addAction(name), id);
}

void TimelineAudioDropDown::onToolSelected(QAction* action)
{
    if (action == nullptr)
        return;
    int const id = action->data().toInt();
    QAction* const mapped = m_actions.value(id);
    // The button shows the entry last registered under the id, the tool tip the one picked; they
    // can differ when two entries share an id.
    showEntry(mapped != nullptr ? mapped->text() : action->text(), action->text());
    emit toolChanged(id);
}
