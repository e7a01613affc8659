#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QComboBox;
class TovaOutputTransformSettingsGroupBox;

// The "Image Pipeline" page: the colour pipeline of new and imported projects and of clips outside any
// project, with the monitor transform shown (edited on the monitoring page).
class ZarnTovaPreferencesColorSciencePage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesColorSciencePage(QWidget* parent = nullptr);
    ~ZarnTovaPreferencesColorSciencePage() override;

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Image Pipeline"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;
    void AddMenuOptions();

    QComboBox* newProjectsBox() const { return mNewProjects; }
    QComboBox* importedProjectsBox() const { return mImportedProjects; }
    QComboBox* browserClipsBox() const { return mBrowserClips; }
    TovaOutputTransformSettingsGroupBox* transformBox() const { return mTransform; }

private:
    QComboBox* mNewProjects = nullptr;
    QComboBox* mImportedProjects = nullptr;
    QComboBox* mBrowserClips = nullptr;
    TovaOutputTransformSettingsGroupBox* mTransform = nullptr;
    bool mAdvancedControls = false;
    // Whether the box took the stored transform; only then may OK write the transform back.
    bool mTransformShown = false;
};
