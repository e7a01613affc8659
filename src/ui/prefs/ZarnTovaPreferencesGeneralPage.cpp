/*
 * Builds the general page and copies its values to and from the general and autosave settings of
 * the model. The application type given at construction decides which controls exist, and
 * createWidgets, setupWidgets and apply branch on it alike, so that absent controls are not
 * touched. The chosen folder lives in mFolder, with the label as a view of it, and reaches the
 * model in apply. The second monitor has a flag of its own that tells apply whether the list's
 * entry may replace the stored index.
 */
#include "ui/prefs/ZarnTovaPreferencesGeneralPage.h"

#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/PreferencesPageControls.h"
#include "project/ProjectAutoSaveSettings.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace PreferencesPageControls;

ZarnTovaPreferencesGeneralPage::ZarnTovaPreferencesGeneralPage(AppType appType, QWidget* parent)
    : QWidget(parent), mAppType(appType)
{
}

void ZarnTovaPreferencesGeneralPage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    bool const main = mAppType == MainApplication;
    // Outside the main application these pointers stay null; a new use of one needs the same test
    // of mAppType.
    if (main) {
        mAutoSaveVmk = new QCheckBox(tr("Automatically Save VMK Files"), this);
        mAdvancedControls = new QCheckBox(tr("Show Advanced Controls"), this);
        mPromptOnExit = new QCheckBox(tr("Prompt to Save Project on Exit"), this);
        mScopes = new QCheckBox(tr("Update Scopes on Playback"), this);
    }
    mVerboseLogging = new QCheckBox(tr("Verbose Logging"), this);
    mStatistics = new QCheckBox(tr("Allow Collection of Anonymous Usage Statistics"), this);
    mFrameRate = new QCheckBox(tr("Show Instantaneous Frame Rate"), this);

    mClear = TovaWidgetFactory::newPushButton(tr("Clear"), this);
    mChange = TovaWidgetFactory::newPushButton(tr("Change..."), this);
    for (QPushButton* button : {mClear, mChange}) {
        button->setFlat(true);
        button->setFixedSize(90, 28);
    }
    connect(mClear, &QPushButton::clicked, this, &ZarnTovaPreferencesGeneralPage::onClearDirClicked);
    connect(mChange, &QPushButton::clicked, this, &ZarnTovaPreferencesGeneralPage::showChangeDir);
    mFolderTitle = new QLabel(tr("Master VMK Directory:"), this);
    // A folder's path can be wider than the page: it gives way in its middle, whole in its tooltip.
    mFolderLabel = new TovaElidedLabel(mFolder, this);
    mFolderLabel->setElideMode(Qt::ElideMiddle);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(mChange);
    buttons->addWidget(mClear);
    QFormLayout* folderForm = newFormLayout();
    folderForm->addRow(buttons);
    folderForm->addRow(mFolderTitle);
    folderForm->addRow(mFolderLabel);

    auto* layout = new QVBoxLayout;
    layout->addLayout(folderForm);
    if (main)
        layout->addWidget(mAutoSaveVmk);
    layout->addWidget(mVerboseLogging);
    layout->addWidget(mStatistics);
    layout->addWidget(mFrameRate);
    if (main) {
        layout->addWidget(mAdvancedControls);
        layout->addWidget(mPromptOnExit);
        layout->addWidget(mScopes);
        layout->addLayout(createSecondMonitorLayout());
        mAutosave = new QGroupBox(tr("Autosave Projects"), this);
        // The group's own check mark is the autosave switch; Qt disables the controls inside while
        // it is off.
        mAutosave->setCheckable(true);
        mInterval = new TovaSpinBox(mAutosave, true);
        auto* pair = new QHBoxLayout;
        pair->addWidget(mInterval);
        pair->addWidget(new QLabel(tr("minutes"), mAutosave));
        QFormLayout* autosaveForm = newFormLayout(mAutosave);
        autosaveForm->addRow(tr("Save a copy every:"), pair);
        layout->addWidget(mAutosave);
    }
    layout->addStretch();
    // areWidgetsCreated looks for this layout, so it is set once the controls exist.
    setLayout(layout);
}

// Called from createWidgets for the main application; the returned row has no parent until the
// caller adds it to a layout.
QLayout* ZarnTovaPreferencesGeneralPage::createSecondMonitorLayout()
{
    mSecondMonitor = TovaWidgetFactory::newComboBox(this);
    int const screens = QGuiApplication::screens().size();
    // The user sees counting from 1 while the data counts from 0: with two screens, entry "2"
    // carries index 1.
    for (int i = 0; i < screens; ++i)
        mSecondMonitor->addItem(QString::number(i + 1), i);
    mSecondMonitor->setCurrentIndex(screens > 0 ? 0 : -1);
    // With a single screen there is nothing to choose; the disabled list also tells apply to keep
    // the stored index.
    mSecondMonitor->setEnabled(screens > 1);
    // A monitor the user picks counts as shown, whatever the stored one was.
    connect(mSecondMonitor, QOverload<int>::of(&QComboBox::activated), this, [this] { mSecondMonitorShown = true; });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Second Monitor:"), this));
    row->addWidget(mSecondMonitor);
    row->addStretch();
    return row;
}

void ZarnTovaPreferencesGeneralPage::updateDirectory(QString const& folder)
{
    // The folder is kept even before the label exists; createWidgets then starts the label with
    // it.
    mFolder = folder;
    if (mFolderLabel) {
        mFolderLabel->setFullText(folder);
        mFolderLabel->setToolTip(folder);
    }
}

void ZarnTovaPreferencesGeneralPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    // The controls are null until createWidgets has run, so an unbuilt page returns here, as does
    // one whose model has no general settings.
    auto const general = preferences.getGeneralSettings();
    if (!areWidgetsCreated() || !general)
        return;
    updateDirectory(general->getVMKMasterDirectory());
    if (mAppType == MainApplication) {
        mAutoSaveVmk->setChecked(general->isAutoSaveVmkFilesEnabled());
        mAdvancedControls->setChecked(general->isShowAdvancedControlsEnabled());
        mPromptOnExit->setChecked(general->isPromptForSaveOnExitEnabled());
        mScopes->setChecked(general->isUpdateScopesRealTimeEnabled());
        // A stored index of 2 on a machine with two screens matches neither 0 nor 1, so findData
        // gives -1, the list keeps its current entry and the flag stays false until the user picks
        // one.
        int const index = mSecondMonitor->findData(general->getSecondMonitorIndex());
        mSecondMonitorShown = index >= 0;
        if (mSecondMonitorShown)
            mSecondMonitor->setCurrentIndex(index);
        // Without autosave settings the group keeps the state it has.
        if (auto const autosave = preferences.getProjectAutoSaveSettings()) {
            mAutosave->setChecked(autosave->enabled);
            mInterval->setValue(autosave->saveInterval);
        }
    }
    mStatistics->setChecked(general->dataCollectionAllowed());
    mVerboseLogging->setChecked(general->isVerboseLoggingEnabled());
    mFrameRate->setChecked(general->isShowInstantaneousFrameRateEnabled());
}

void ZarnTovaPreferencesGeneralPage::apply(ZarnTovaPreferences& preferences)
{
    auto const general = preferences.getGeneralSettings();
    if (!areWidgetsCreated() || !general)
        return;
    if (mAppType == MainApplication) {
        general->setAutoSaveVmkFilesEnabled(mAutoSaveVmk->isChecked());
        general->setShowAdvancedControlsEnabled(mAdvancedControls->isChecked());
        general->setPromptForSaveOnExitEnabled(mPromptOnExit->isChecked());
        general->setUpdateScopesRealTimeEnabled(mScopes->isChecked());
        // A list that could not be used, or never showed the stored monitor, must not overwrite it with
        // its first entry: the monitor may only be unplugged for now.
        if (mSecondMonitor->isEnabled() && mSecondMonitorShown)
            general->setSecondMonitorIndex(chosenData(mSecondMonitor));
        if (auto const autosave = preferences.getProjectAutoSaveSettings()) {
            autosave->enabled = mAutosave->isChecked();
            autosave->saveInterval = mInterval->value();
        }
        // Sent after the autosave values are written, whether or not they changed.
        preferences.notifyProjectAutoSaveSettingsChanged();
    }
    general->setDataCollectionAllowed(mStatistics->isChecked());
    general->setVerboseLoggingEnabled(mVerboseLogging->isChecked());
    general->setShowInstantaneousFrameRateEnabled(mFrameRate->isChecked());
    // Taken from mFolder, as the label may show a shortened path. After Clear this stores an empty
    // string.
    general->setVMKMasterDirectory(mFolder);
}

void ZarnTovaPreferencesGeneralPage::showChangeDir()
{
    // The chooser starts from the current folder. An empty result, as when the user cancels,
    // leaves the folder unchanged, so emptying it is left to the Clear button.
    QString const chosen =
        TovaWidgetFactory::getExistingDirectory(this, tr("Choose New Directory"), mFolder, QFileDialog::Options());
    if (!chosen.isEmpty())
        updateDirectory(chosen);
}

void ZarnTovaPreferencesGeneralPage::onClearDirClicked()
{
    // Empties the folder on the page; the model keeps the old one until apply.
    updateDirectory(QString());
}
