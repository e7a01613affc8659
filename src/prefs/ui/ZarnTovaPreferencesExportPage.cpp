/*
 * Shows the export settings as check boxes and combo boxes and writes the user's choices back to
 * them. createWidgets() has to run first; until then, or when the preferences hand out no export
 * settings, filling and applying do nothing. The two XML version boxes carry the stored number as
 * item data, while the edit-list boxes use the row itself as the stored value, so the order of
 * their texts matters.
 */
#include "prefs/ui/ZarnTovaPreferencesExportPage.h"

#include "prefs/ExportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Without data each row carries its own index. When data is given it needs one entry per text,
// since both lists are read with the same index.
QComboBox* combo(QStringList const& texts, QList<int> const& data = {})
{
    auto* box = new QComboBox;
    for (int i = 0; i < texts.size(); ++i)
        box->addItem(texts[i], data.isEmpty() ? QVariant(i) : QVariant(data[i]));
    return box;
}

// Looks the value up by item data, not by row: 13 in the FCP-X box selects row 1, "1.3". A value
// that no row carries shows as the first row, and apply() then stores that row's number.
void selectData(QComboBox* box, int value)
{
    int const index = box->findData(value);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

ZarnTovaPreferencesExportPage::ZarnTovaPreferencesExportPage(QWidget* parent) : QWidget(parent) {}

void ZarnTovaPreferencesExportPage::createWidgets()
{
    // mPromptOnExport is the mark that the page is built, so a second call adds no second set of
    // controls.
    if (areWidgetsCreated())
        return;
    mPromptOnExport = new QCheckBox(QStringLiteral("Prompt on Export"));
    mPresetPanelOnRight =
        new QCheckBox(QStringLiteral("Export preset panel on right (requires restart of app)"));
    mFcp7Version = combo({QStringLiteral("4"), QStringLiteral("5")}, {4, 5});
    mColorCompatible = new QCheckBox(QStringLiteral("Color Compatible"));
    mFcpXVersion = combo({QStringLiteral("1.0"), QStringLiteral("1.3")}, {10, 13});
    mEdlType = combo({QStringLiteral("Absolute"), QStringLiteral("Edge")});
    mEdlSourceOut = combo({QStringLiteral("Inclusive"), QStringLiteral("Exclusive")});
    mEdlReelName = combo({QStringLiteral("8 Char"), QStringLiteral("16 Char")});

    // The controls were made without a parent; the form layouts hand them to their group box, and
    // the page layout below takes over the boxes.
    auto* xml = new QGroupBox(QStringLiteral("XML"));
    auto* xmlForm = new QFormLayout(xml);
    xmlForm->addRow(QStringLiteral("FCP-7 XML Version"), mFcp7Version);
    xmlForm->addRow(QString(), mColorCompatible);
    xmlForm->addRow(QStringLiteral("FCP-X XML Version"), mFcpXVersion);
    auto* edl = new QGroupBox(QStringLiteral("EDL"));
    auto* edlForm = new QFormLayout(edl);
    edlForm->addRow(QStringLiteral("Type"), mEdlType);
    edlForm->addRow(QStringLiteral("Source Out TC"), mEdlSourceOut);
    edlForm->addRow(QStringLiteral("Reel Name"), mEdlReelName);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mPromptOnExport);
    layout->addWidget(mPresetPanelOnRight);
    layout->addWidget(xml);
    layout->addWidget(edl);
    layout->addStretch();
}

void ZarnTovaPreferencesExportPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getExportGuiSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    mPromptOnExport->setChecked(settings->exportPrompt);
    mPresetPanelOnRight->setChecked(settings->exportLeftOrRight);
    selectData(mFcp7Version, settings->fcp7xmlVersion);
    mColorCompatible->setChecked(settings->colorCompatibleFCPXML);
    selectData(mFcpXVersion, settings->fcpXxmlVersion);
    // These three settings hold 0 or 1 in the order of the combo texts, so reordering the texts
    // would change what a stored number means.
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
    settings->exportLeftOrRight = mPresetPanelOnRight->isChecked();
    // Item data gives the number to store, 4 or 5 here, where the row would give 0 or 1.
    settings->fcp7xmlVersion = mFcp7Version->currentData().toInt();
    settings->colorCompatibleFCPXML = mColorCompatible->isChecked();
    settings->fcpXxmlVersion = mFcpXVersion->currentData().toInt();
    settings->exportTimecode = mEdlType->currentIndex();
    settings->exportTimecodeInt = mEdlSourceOut->currentIndex();
    settings->exportReelName = mEdlReelName->currentIndex();
}
