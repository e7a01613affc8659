#pragma once

#include <QDialog>
#include <QObject>

class ZarnTovaPreferences;
class ZarnTovaPreferencesSnapshotPage;

// The snapshot page alone, as the viewer's snapshot-settings request shows it; OK saves the preferences.
class SnapshotSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Stays empty without a model.
    SnapshotSettingsDialog(ZarnTovaPreferences* preferences, QWidget* parent = nullptr);

    // Whether the user accepted.
    bool run();
    ZarnTovaPreferencesSnapshotPage* page() const { return mPage; }

private:
    ZarnTovaPreferences* mPreferences;
    ZarnTovaPreferencesSnapshotPage* mPage = nullptr;
};

// Opens a fresh snapshot dialog over the attached model for each request.
class SnapshotSettingsDialogLauncher : public QObject
{
    Q_OBJECT

public:
    explicit SnapshotSettingsDialogLauncher(QObject* parent = nullptr);
    void connectTo(ZarnTovaPreferences* preferences);

public slots:
    void showDialog();

private:
    ZarnTovaPreferences* mPreferences = nullptr;
};
