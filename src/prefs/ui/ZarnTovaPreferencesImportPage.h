#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class ZarnTovaPreferences;

// The "Import" page of the preferences: the rate, destination and time-code rules of edit-list imports,
// the raw-clip search folders, the relink policy and the prompts. Builds its controls only when asked.
class ZarnTovaPreferencesImportPage : public QWidget
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesImportPage(QWidget* parent = nullptr);

    QWidget* getWidget() { return this; }
    QString getName() const { return QStringLiteral("Import"); }
    void createWidgets();
    bool areWidgetsCreated() const { return m_fps != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences);
    void apply(ZarnTovaPreferences& preferences);
    // Writes only the search folders.
    void saveDirectorySettings(ZarnTovaPreferences& preferences);

    QStringList directories() const;
    void addDirectory(QString const& folder);

public slots:
    void onAddDir();
    void onRemoveDir();

private:
    QComboBox* m_fps = nullptr;
    QComboBox* m_destination = nullptr;
    QComboBox* m_timecode = nullptr;
    QComboBox* m_sourceOut = nullptr;
    QCheckBox* m_prompt = nullptr;
    QRadioButton* m_replaceWithSlug = nullptr;
    QRadioButton* m_manualRelink = nullptr;
    QCheckBox* m_check3d = nullptr;
    QListWidget* m_folders = nullptr;
};
