/*
 * Builds the export page and moves its choices between the controls and the export settings of the
 * preferences model. createWidgets comes first and builds once; setupWidgets then copies the
 * settings into the controls and apply copies them back. Both copies do nothing while the page is
 * unbuilt or the model has no export settings, so a page that was never built cannot overwrite
 * stored values. The version lists store a number attached to the entry, the edit-list boxes the
 * entry's position.
 */
#include "ui/prefs/ZarnTovaPreferencesExportPage.h"

#include "prefs/ExportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/PreferencesPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace PreferencesPageControls;

ZarnTovaPreferencesExportPage::ZarnTovaPreferencesExportPage(QWidget* parent) : QWidget(parent) {}

void ZarnTovaPreferencesExportPage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    mPromptOnExport = new QCheckBox(tr("Prompt on Export"), this);
    mColorCompatible = new QCheckBox(tr("Color Compatible"), this);
    // Each entry carries the number that is stored, so picking "5" stores 5 whatever its position.
    mFcp7Version = newComboBox({QStringLiteral("4"), QStringLiteral("5")}, {4, 5}, this);
    auto* fcp7Row = new QHBoxLayout;
    fcp7Row->addWidget(new QLabel(tr("FCP-7 XML Version"), this));
    fcp7Row->addWidget(mFcp7Version);
    fcp7Row->addStretch();
    mPresetPanelOnRight = new QCheckBox(tr("Export preset panel on right (requires restart of app)"), this);

    auto* fcp7 = new QGroupBox(tr("FCP-7 XML"), this);
    auto* fcp7Layout = new QVBoxLayout(fcp7);
    fcp7Layout->addWidget(mColorCompatible);
    fcp7Layout->addLayout(fcp7Row);

    // Stored as ten times the version shown: 1.3 is kept as 13.
    mFcpXVersion = newComboBox({QStringLiteral("1.0"), QStringLiteral("1.3")}, {10, 13}, this);
    auto* fcpX = new QGroupBox(tr("FCP-X XML"), this);
    auto* fcpXRow = new QHBoxLayout(fcpX);
    fcpXRow->addWidget(new QLabel(tr("FCP-X XML Version"), fcpX));
    fcpXRow->addWidget(mFcpXVersion);
    fcpXRow->addStretch();

    // These three carry no data: the position is the stored value, so "Edge" is stored as 1, and
    // reordering the entries would change what saved settings mean.
    mEdlType = newComboBox({tr("Absolute"), tr("Edge")}, {}, this);
    mEdlSourceOut = newComboBox({tr("Inclusive"), tr("Exclusive")}, {}, this);
    mEdlReelName = newComboBox({tr("8 Char"), tr("16 Char")}, {}, this);
    auto* edl = new QGroupBox(tr("EDL"), this);
    QFormLayout* edlForm = newFormLayout(edl);
    edlForm->addRow(tr("Type"), mEdlType);
    edlForm->addRow(tr("Source Out TC"), mEdlSourceOut);
    edlForm->addRow(tr("Reel Name"), mEdlReelName);

    // Starts both version lists on their second entry, 5 and 1.3, until setupWidgets selects the
    // stored versions.
    mFcp7Version->setCurrentIndex(1);
    mFcpXVersion->setCurrentIndex(1);

    auto* layout = new QVBoxLayout;
    layout->addWidget(fcp7);
    layout->addWidget(fcpX);
    layout->addWidget(edl);
    layout->addWidget(mPresetPanelOnRight);
    layout->addWidget(mPromptOnExport);
    layout->addStretch();
    // Set last, since the layout is what areWidgetsCreated tests: once it is there, the controls
    // must be too.
    setLayout(layout);
}

void ZarnTovaPreferencesExportPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getExportGuiSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    mPromptOnExport->setChecked(settings->exportPrompt);
    selectData(mFcp7Version, settings->fcp7xmlVersion);
    selectData(mFcpXVersion, settings->fcpXxmlVersion);
    // True puts the panel on the right.
    mPresetPanelOnRight->setChecked(settings->exportLeftOrRight);
    mColorCompatible->setChecked(settings->colorCompatibleFCPXML);
    mEdlType->setCurrentIndex(settings->exportTimecode);
    mEdlSourceOut->setCurrentIndex(settings->exportTimecodeInt);
    mEdlReelName->setCurrentIndex(settings->exportReelName);
}

void ZarnTovaPreferencesExportPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getExportGuiSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    settings->exportPrompt = mPromptOnExport->isChecked();
    settings->fcp7xmlVersion = chosenData(mFcp7Version);
    settings->fcpXxmlVersion = chosenData(mFcpXVersion);
    settings->exportLeftOrRight = mPresetPanelOnRight->isChecked();
    settings->colorCompatibleFCPXML = mColorCompatible->isChecked();
    settings->exportTimecode = mEdlType->currentIndex();
    settings->exportTimecodeInt = mEdlSourceOut->currentIndex();
    settings->exportReelName = mEdlReelName->currentIndex();
}
