#pragma once

#include "ui/prefs/AppType.h"
#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class TovaElidedLabel;
class QLayout;
class QPushButton;
class TovaSpinBox;

// The "General" page: the sidecar master folder and autosave, logging, usage statistics, the frame-rate
// display and, in the main application, advanced controls, the exit prompt, live scopes, the second
// monitor and project autosave.
class ZarnTovaPreferencesGeneralPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    ZarnTovaPreferencesGeneralPage(AppType appType, QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("General"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;
    void updateDirectory(QString const& folder);
    QLayout* createSecondMonitorLayout();

    QCheckBox* autoSaveVmkCheckBox() const { return mAutoSaveVmk; }
    QCheckBox* verboseLoggingCheckBox() const { return mVerboseLogging; }
    QCheckBox* statisticsCheckBox() const { return mStatistics; }
    QCheckBox* frameRateCheckBox() const { return mFrameRate; }
    QCheckBox* advancedControlsCheckBox() const { return mAdvancedControls; }
    QCheckBox* promptOnExitCheckBox() const { return mPromptOnExit; }
    QCheckBox* scopesCheckBox() const { return mScopes; }
    QPushButton* clearButton() const { return mClear; }
    QPushButton* changeButton() const { return mChange; }
    TovaElidedLabel* folderLabel() const { return mFolderLabel; }
    QGroupBox* autosaveGroup() const { return mAutosave; }
    TovaSpinBox* autosaveInterval() const { return mInterval; }
    QComboBox* secondMonitorBox() const { return mSecondMonitor; }

public slots:
    void showChangeDir();
    void onClearDirClicked();

private:
    AppType mAppType;
    QCheckBox* mAutoSaveVmk = nullptr;
    QCheckBox* mVerboseLogging = nullptr;
    QCheckBox* mStatistics = nullptr;
    QCheckBox* mFrameRate = nullptr;
    QCheckBox* mAdvancedControls = nullptr;
    QCheckBox* mPromptOnExit = nullptr;
    QCheckBox* mScopes = nullptr;
    QPushButton* mClear = nullptr;
    QPushButton* mChange = nullptr;
    QLabel* mFolderTitle = nullptr;
    TovaElidedLabel* mFolderLabel = nullptr;
    QString mFolder;
    QGroupBox* mAutosave = nullptr;
    TovaSpinBox* mInterval = nullptr;
    QComboBox* mSecondMonitor = nullptr;
    // Whether the list showed the stored monitor or the user chose one; otherwise apply keeps the stored index.
    bool mSecondMonitorShown = false;
};
