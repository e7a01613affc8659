/*
 * Wraps the export preferences page in a modal dialog. The constructor fills the page from the
 * preferences, and run() writes it back only after the user accepts.
 */
#include "ui/export/jobs/ExportSettingsDialog.h"

#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesExportPage.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QVBoxLayout>

ExportSettingsDialog::ExportSettingsDialog(ZarnTovaPreferences* preferences, QWidget* parent)
    : QDialog(parent), mPreferences(preferences)
{
    if (!mPreferences)
        return;
    setWindowTitle(QStringLiteral("Export"));
    // Created without a parent; adding it to the dialog's layout below makes the dialog its owner.
    mPage = new ZarnTovaPreferencesExportPage;
    mPage->createWidgets();
    mPage->setupWidgets(*mPreferences);
    QDialogButtonBox* buttons = TovaWidgetFactory::newOkCancelConnectedButtonBox(this);
    if (QAbstractButton* ok = TovaWidgetFactory::getOkButton(buttons))
        ok->setText(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mPage);
    layout->addWidget(buttons);
}

bool ExportSettingsDialog::run()
{
    bool const accepted = exec() == QDialog::Accepted;
    if (accepted && mPreferences && mPage) {
        // The page's values must reach the preferences before they are saved, or the old ones
        // would be stored.
        mPage->apply(*mPreferences);
        mPreferences->saveSettings();
    }
    return accepted;
}
