/*
 * Shows the snapshot preferences page in a dialog of its own and writes the result back only after
 * OK. The launcher keeps a pointer to the preferences and builds a new dialog for each request,
 * which loads the page from them, runs modally and is gone when the call returns.
 */
#include "ui/prefs/SnapshotSettingsDialog.h"

#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesSnapshotPage.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

SnapshotSettingsDialog::SnapshotSettingsDialog(ZarnTovaPreferences* preferences, QWidget* parent)
    : QDialog(parent), mPreferences(preferences)
{
    // Without preferences no page is created, so mPage stays null; run() tests for that before it
    // applies anything.
    if (!mPreferences)
        return;
    setWindowTitle(tr("Snapshot"));
    mPage = new ZarnTovaPreferencesSnapshotPage(MainApplication, this);
    mPage->createWidgets();
    mPage->setupWidgets(*mPreferences);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mPage);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, nullptr));
}

bool SnapshotSettingsDialog::run()
{
    bool const accepted = exec() == QDialog::Accepted;
    if (accepted && mPreferences && mPage) {
        // The page's values must reach the preferences before these are saved, or the old values
        // would be stored.
        mPage->apply(*mPreferences);
        mPreferences->saveSettings();
    }
    return accepted;
}

SnapshotSettingsDialogLauncher::SnapshotSettingsDialogLauncher(QObject* parent) : QObject(parent) {}

// The pointer is not owned: the preferences must outlive the launcher's use of them. Null makes
// showDialog do nothing.
void SnapshotSettingsDialogLauncher::connectTo(ZarnTovaPreferences* preferences)
{
    mPreferences = preferences;
}

void SnapshotSettingsDialogLauncher::showDialog()
{
    if (!mPreferences)
        return;
    SnapshotSettingsDialog dialog(mPreferences, TovaWidgetFactory::getAppWidget());
    dialog.run();
}
