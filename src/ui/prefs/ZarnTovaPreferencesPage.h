#pragma once

#include <QString>

class QWidget;
class ZarnTovaPreferences;

// One page of the preferences dialog. A page builds its controls only when first shown, shows the model's
// values in them, and writes them back into the model's settings objects on confirmation; it never writes
// the preferences store itself. Page classes derive from QWidget first and from this second.
class ZarnTovaPreferencesPage
{
public:
    virtual ~ZarnTovaPreferencesPage() = default;

    virtual QWidget* getWidget() = 0;
    virtual QString getName() = 0;
    // Called at most once per page object.
    virtual void createWidgets() = 0;
    // True once createWidgets() installed the page's layout.
    virtual bool areWidgetsCreated() const = 0;
    virtual void setupWidgets(ZarnTovaPreferences const& preferences) = 0;
    virtual void apply(ZarnTovaPreferences& preferences) = 0;
};
