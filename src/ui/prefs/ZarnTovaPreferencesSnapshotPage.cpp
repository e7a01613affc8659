/*
 * Shows the snapshot settings as widgets and writes them back when the dialog applies. The order
 * is createWidgets, then setupWidgets, then apply; the last two return without effect while there
 * is no layout or no settings object. The chosen folder lives in mFolder, not in the label, and
 * both setupWidgets and the folder dialog change it through updateDirectory. The preset box exists
 * for one application type only, so the code tests mPreset before using it.
 */
#include "ui/prefs/ZarnTovaPreferencesSnapshotPage.h"

#include "prefs/SnapshotSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/PreferencesPageControls.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace PreferencesPageControls;

ZarnTovaPreferencesSnapshotPage::ZarnTovaPreferencesSnapshotPage(AppType appType, QWidget* parent)
    : QWidget(parent), mAppType(appType)
{
}

void ZarnTovaPreferencesSnapshotPage::createWidgets()
{
    // A second call would make a second set of widgets and leave the first as stray children of
    // the page.
    if (areWidgetsCreated())
        return;
    mFolderTitle = new QLabel(tr("Save snapshot to"), this);
    // A folder's path can be wider than the page: it gives way in its middle, whole in its tooltip.
    mFolderLabel = new TovaElidedLabel(QString(), this);
    mFolderLabel->setElideMode(Qt::ElideMiddle);
    // updateDirectory may have run before the widgets existed; the folder it kept is shown now.
    mFolderLabel->setFullText(mFolder);
    mChange = TovaWidgetFactory::newPushButton(tr("Change..."), this);
    mChange->setFlat(true);
    mChange->setFixedSize(90, 28);
    mPrompt = new QCheckBox(tr("Prompt for Filename"), this);
    mFormat = newComboBox(SnapshotSettings::formatStrings(), {}, this);
    mQuality = newComboBox(SnapshotSettings::qualityStrings(), {}, this);

    auto* layout = new QVBoxLayout;
    QFormLayout* folderForm = newFormLayout();
    folderForm->addRow(mFolderTitle, mChange);
    folderForm->addRow(mFolderLabel);
    layout->addLayout(folderForm);
    layout->addWidget(mPrompt);
    QFormLayout* form = newFormLayout();
    form->addRow(tr("Format"), mFormat);
    form->addRow(tr("Quality"), mQuality);
    // For the other application types mPreset stays null, and the rest of the page reads that as
    // "no preset in use".
    if (mAppType == MainApplication) {
        mPreset = newComboBox({tr("None"), tr("Use current motion export preset")}, {}, this);
        form->addRow(tr("Preset"), mPreset);
        connect(mPreset, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &ZarnTovaPreferencesSnapshotPage::onComboWidgetChanged);
    }
    layout->addLayout(form);
    layout->addStretch(1);
    setLayout(layout);
    connect(mFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZarnTovaPreferencesSnapshotPage::onComboWidgetChanged);
    connect(mChange, &QPushButton::clicked, this, &ZarnTovaPreferencesSnapshotPage::showChangeDir);
}

void ZarnTovaPreferencesSnapshotPage::updateDirectory(QString const& folder)
{
    mFolder = folder;
    // Without the label the folder is still remembered, and createWidgets picks it up later.
    if (mFolderLabel) {
        mFolderLabel->setFullText(folder);
        mFolderLabel->setToolTip(folder);
    }
}

void ZarnTovaPreferencesSnapshotPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getSnapshotSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    updateDirectory(settings->directory);
    mFormat->setCurrentIndex(SnapshotSettings::toFormatIndex(settings->format));
    mQuality->setCurrentIndex(SnapshotSettings::toQualityIndex(settings->quality));
    mPrompt->setChecked(settings->promptForFilename);
    if (mPreset)
        mPreset->setCurrentIndex(settings->useExportPreset ? 1 : 0);
    // Called by hand because a combo box signals only a changed index: if the stored preset choice
    // is 0 and the box already stands at 0, no signal would bring the enabled states up to date.
    onComboWidgetChanged(0);
}

void ZarnTovaPreferencesSnapshotPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getSnapshotSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    // The controls are read even when the preset has disabled them, so the user's own format,
    // quality and folder survive a period of using the export preset.
    settings->format = SnapshotSettings::toFormatEnum(mFormat->currentIndex());
    settings->quality = SnapshotSettings::toQualityEnum(mQuality->currentIndex());
    settings->directory = mFolder;
    settings->promptForFilename = mPrompt->isChecked();
    if (mPreset)
        settings->useExportPreset = mPreset->currentIndex() != 0;
}

void ZarnTovaPreferencesSnapshotPage::onComboWidgetChanged(int)
{
    // Index 0 is "None", so the page's own values count and can be edited. At index 1 the export
    // preset takes their place and the four controls are disabled; the preset box itself stays
    // enabled, or there would be no way back.
    bool const own = !mPreset || mPreset->currentIndex() == 0;
    for (QWidget* control : {static_cast<QWidget*>(mFormat), static_cast<QWidget*>(mChange),
                             static_cast<QWidget*>(mQuality), static_cast<QWidget*>(mPrompt)})
        control->setEnabled(own);
}

void ZarnTovaPreferencesSnapshotPage::showChangeDir()
{
    QString const chosen =
        TovaWidgetFactory::getExistingDirectory(this, tr("Choose New Directory"), mFolder, QFileDialog::Options());
    // The folder dialog returns an empty string when it is cancelled, and the old folder then
    // stays.
    if (!chosen.isEmpty())
        updateDirectory(chosen);
}
