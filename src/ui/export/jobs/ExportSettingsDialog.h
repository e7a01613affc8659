#pragma once

#include <QDialog>

class ZarnTovaPreferences;
class ZarnTovaPreferencesExportPage;

// The modal "Export" dialog shown before an edit-list or XML export: the export preferences page, saved
// when the user exports, untouched when cancelled.
class ExportSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Empty without a preferences model.
    ExportSettingsDialog(ZarnTovaPreferences* preferences, QWidget* parent = nullptr);

    // True when accepted.
    bool run();

    ZarnTovaPreferencesExportPage* page() const { return mPage; }

private:
    ZarnTovaPreferences* mPreferences;
    ZarnTovaPreferencesExportPage* mPage = nullptr;
};
