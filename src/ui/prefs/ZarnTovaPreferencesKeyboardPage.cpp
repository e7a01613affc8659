/*
 * Passes the actions of the shortcut groups to a table model when the page is filled, and hands
 * the model's shortcuts back to the groups on apply. The model exists from construction, so
 * filling, applying and cancelling do not depend on the view being built.
 */
#include "ui/prefs/ZarnTovaPreferencesKeyboardPage.h"

#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/surfaces/KeyboardShortcutTableModel.h"
#include "ui/surfaces/KeyboardShortcutTableView.h"

#include <QVBoxLayout>

ZarnTovaPreferencesKeyboardPage::ZarnTovaPreferencesKeyboardPage(QWidget* parent)
    : QWidget(parent), mModel(new KeyboardShortcutTableModel(this))
{
}

void ZarnTovaPreferencesKeyboardPage::createWidgets()
{
    // The installed layout marks the page as built, so a repeated call adds no second view.
    if (areWidgetsCreated())
        return;
    auto* view = new KeyboardShortcutTableView(this);
    view->setModel(mModel);
    auto* layout = new QVBoxLayout;
    layout->addWidget(view);
    setLayout(layout);
}

void ZarnTovaPreferencesKeyboardPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    // Without shortcut settings the model keeps what it already holds.
    KeyboardShortcutSettings const* settings = preferences.getKeyboardShortcutSettings();
    if (!settings)
        return;
    for (KeyboardShortcutGroup const* group : settings->getGroups())
        mModel->setShortcuts(group->getActions());
}

void ZarnTovaPreferencesKeyboardPage::apply(ZarnTovaPreferences& preferences)
{
    KeyboardShortcutSettings* settings = preferences.getKeyboardShortcutSettings();
    if (!settings)
        return;
    for (KeyboardShortcutGroup* group : settings->getGroups())
        group->setActions(mModel->getShortcuts());
}

void ZarnTovaPreferencesKeyboardPage::cancelChanges()
{
    mModel->cancelChanges();
}
