#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QListView;
class QPushButton;
class QStringListModel;

// The "Import" page: where imported edit lists go, their time codes, relinking, and the folders searched
// for the raw clips they name. Also shown alone by the edit-import settings dialog, which keeps folder
// edits even when cancelled.
class ZarnTovaPreferencesImportPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesImportPage(QWidget* parent = nullptr);
    ~ZarnTovaPreferencesImportPage() override;

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Import"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    // The folder list alone into the import settings; the store is not written.
    void saveDirectorySettings(ZarnTovaPreferences& preferences);
    void updateDirectories(QStringList const& folders);
    QStringList directories() const;

    QComboBox* fpsBox() const { return mFps; }
    QComboBox* destinationBox() const { return mDestination; }
    QComboBox* timecodeBox() const { return mTimecode; }
    QComboBox* sourceOutBox() const { return mSourceOut; }
    QCheckBox* promptCheckBox() const { return mPrompt; }
    QCheckBox* slugCheckBox() const { return mReplaceWithSlug; }
    QCheckBox* manualRelinkCheckBox() const { return mManualRelink; }
    QCheckBox* check3dCheckBox() const { return mCheck3d; }
    QListView* folderView() const { return mFolderView; }
    QPushButton* addButton() const { return mAdd; }
    QPushButton* removeButton() const { return mRemove; }

public slots:
    void onAddDir();
    void onRemoveDir();

private:
    QComboBox* mFps = nullptr;
    QComboBox* mDestination = nullptr;
    QComboBox* mTimecode = nullptr;
    QComboBox* mSourceOut = nullptr;
    // The user picked a source-out rule in the box, even the one it already showed.
    bool mSourceOutPicked = false;
    QCheckBox* mPrompt = nullptr;
    QCheckBox* mReplaceWithSlug = nullptr;
    QCheckBox* mManualRelink = nullptr;
    QCheckBox* mCheck3d = nullptr;
    QStringListModel* mFolders;
    QListView* mFolderView = nullptr;
    QPushButton* mAdd = nullptr;
    QPushButton* mRemove = nullptr;
};
