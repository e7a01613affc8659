/*
 * Declares a preferences page that is a QWidget and a ZarnTovaPreferencesPage at once, keeps the
 * snapshot folder itself and leaves the other values in its widgets until apply.
 */
#pragma once

#include "ui/prefs/AppType.h"
#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class TovaElidedLabel;
class QPushButton;

// The "Snapshot" page: still format, resolution, folder and file-name prompt of viewer snapshots, or the
// current motion export preset in their place (main application only).
class ZarnTovaPreferencesSnapshotPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    ZarnTovaPreferencesSnapshotPage(AppType appType, QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Snapshot"); }
    void createWidgets() override;
    // The layout serves as the flag: createWidgets sets it as soon as the widgets stand, so no
    // separate member can fall out of step.
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;
    void updateDirectory(QString const& folder);

    // This and the accessors below return null until createWidgets has run; presetBox stays null
    // after it unless the type is MainApplication.
    QComboBox* formatBox() const { return mFormat; }
    QComboBox* qualityBox() const { return mQuality; }
    QComboBox* presetBox() const { return mPreset; }
    QCheckBox* promptCheckBox() const { return mPrompt; }
    TovaElidedLabel* folderLabel() const { return mFolderLabel; }
    QPushButton* changeButton() const { return mChange; }

public slots:
    void onComboWidgetChanged(int index);
    void showChangeDir();

private:
    AppType mAppType;
    // The full path that apply stores. The label may show it shortened, so it must not be read
    // back from there.
    QString mFolder;
    QComboBox* mFormat = nullptr;
    QComboBox* mQuality = nullptr;
    QComboBox* mPreset = nullptr;
    QCheckBox* mPrompt = nullptr;
    QLabel* mFolderTitle = nullptr;
    TovaElidedLabel* mFolderLabel = nullptr;
    QPushButton* mChange = nullptr;
};
