#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class ZarnTovaPreferences;

// The "Export" page of the preferences: edit-list and XML export choices over the export settings.
// Builds its controls only when asked, so a dialog that never shows it costs nothing.
class ZarnTovaPreferencesExportPage : public QWidget
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesExportPage(QWidget* parent = nullptr);

    QWidget* getWidget() { return this; }
    QString getName() const { return QStringLiteral("Export"); }
    void createWidgets();
    bool areWidgetsCreated() const { return mPromptOnExport != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences);
    void apply(ZarnTovaPreferences& preferences);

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
