#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class KeyboardShortcutTableModel;

// The "Keyboard" page: the shortcuts of the registered shortcut groups. The editor changes the actions as
// the user edits; Cancel puts back what they had when the page was filled.
class ZarnTovaPreferencesKeyboardPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesKeyboardPage(QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Keyboard"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;
    void cancelChanges();

    KeyboardShortcutTableModel* tableModel() const { return mModel; }

private:
    KeyboardShortcutTableModel* mModel;
};
