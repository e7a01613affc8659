#pragma once

#include "ui/widgets/TovaDialog.h"

class ExportPreset;
class MetadataEditorWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Where an export writes and how it names and creates its files: the base folder, a dynamic folder path of
// tokens, a sub-folder per clip and what to do with an existing file. OK and Cancel only close; the owner
// reads the controls whenever it builds a preset.
class OutputSettingsDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit OutputSettingsDialog(QWidget* parent = nullptr);

    void getPreset(ExportPreset& preset) const;
    void setPreset(ExportPreset const& preset);
    // Everything but the base folder row.
    void setBasicModeDisabled(bool disabled);

    QLabel* folderLabel() const { return m_folderLabel; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* clearButton() const { return m_clear; }
    QCheckBox* subFolderCheckBox() const { return m_subFolder; }
    QComboBox* fileCreationModeBox() const { return m_fileCreationMode; }
    MetadataEditorWidget* dynamicPathEditor() const { return m_dynamicPath; }

public slots:
    void onSelectFolderButtonClicked();

private:
    QLabel* m_folderLabel = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_clear = nullptr;
    QCheckBox* m_subFolder = nullptr;
    QComboBox* m_fileCreationMode = nullptr;
    MetadataEditorWidget* m_dynamicPath = nullptr;
};
