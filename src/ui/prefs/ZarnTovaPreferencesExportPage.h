/*
 * Declares a page that is at once the widget shown and the page interface through which it is
 * built, filled and applied. Construction makes no controls: they come into being in
 * createWidgets, and until then filling and applying the page have no effect.
 */
#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

// The "Export" page: the edit-list and XML export choices of the export settings. Also shown alone by
// the export settings dialog of the edit-list exports.
class ZarnTovaPreferencesExportPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesExportPage(QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Export"); }
    void createWidgets() override;
    // The layout doubles as the built flag, so no layout may be set on this widget before
    // createWidgets has made the controls.
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    // Null until createWidgets has run, like the other accessors below.
    QCheckBox* promptCheckBox() const { return mPromptOnExport; }
    QCheckBox* presetPanelCheckBox() const { return mPresetPanelOnRight; }
    QComboBox* fcp7VersionBox() const { return mFcp7Version; }
    QCheckBox* colorCompatibleCheckBox() const { return mColorCompatible; }
    QComboBox* fcpXVersionBox() const { return mFcpXVersion; }
    QComboBox* edlTypeBox() const { return mEdlType; }
    QComboBox* edlSourceOutBox() const { return mEdlSourceOut; }
    QComboBox* edlReelNameBox() const { return mEdlReelName; }

private:
    QCheckBox* mPromptOnExport = nullptr;
    QCheckBox* mPresetPanelOnRight = nullptr;
    QComboBox* mFcp7Version = nullptr;
    QCheckBox* mColorCompatible = nullptr;
    QComboBox* mFcpXVersion = nullptr;
    QComboBox* mEdlType = nullptr;
    QComboBox* mEdlSourceOut = nullptr;
    QComboBox* mEdlReelName = nullptr;
};
