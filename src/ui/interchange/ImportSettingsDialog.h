#pragma once

#include <QDialog>

class ZarnTovaPreferences;
class ZarnTovaPreferencesImportPage;

// The optional "Import" prompt before an import: the import preferences page. Accepting applies and saves
// it; cancelling keeps only the search-folder list.
class ImportSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Empty without a preferences model.
    ImportSettingsDialog(ZarnTovaPreferences* preferences, QWidget* parent = nullptr);

    // True when accepted.
    bool run();

    ZarnTovaPreferencesImportPage* page() const { return m_page; }

private:
    ZarnTovaPreferencesImportPage* m_page = nullptr;
    ZarnTovaPreferences* m_preferences;
};
