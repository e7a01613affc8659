/*
 * Wraps the import preferences page in a modal prompt. The constructor loads the page from the
 * preferences, and run() shows it, writes back what the outcome allows and saves.
 */
#include "ui/interchange/ImportSettingsDialog.h"

#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesImportPage.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QVBoxLayout>

ImportSettingsDialog::ImportSettingsDialog(ZarnTovaPreferences* preferences, QWidget* parent)
    : QDialog(parent), m_preferences(preferences)
{
    // Without preferences the dialog gets no widgets and m_page stays null, which run() checks
    // before it uses either pointer.
    if (!m_preferences)
        return;
    setWindowTitle(QStringLiteral("Import"));
    m_page = new ZarnTovaPreferencesImportPage;
    m_page->createWidgets();
    m_page->setupWidgets(*m_preferences);
    QDialogButtonBox* buttons = TovaWidgetFactory::newOkCancelConnectedButtonBox(this);
    if (QAbstractButton* ok = TovaWidgetFactory::getOkButton(buttons))
        ok->setText(QStringLiteral("Import"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addWidget(buttons);
}

bool ImportSettingsDialog::run()
{
    bool const accepted = exec() == QDialog::Accepted;
    if (!m_preferences || !m_page)
        return accepted;
    if (accepted)
        m_page->apply(*m_preferences);
    else
        m_page->saveDirectorySettings(*m_preferences);
    // Saved on both outcomes, after the page has written its values into the preferences.
    m_preferences->saveSettings();
    return accepted;
}
