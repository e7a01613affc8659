/*
 * Edits the output folder fields of an ExportPreset and copies them both ways. setPreset fills the
 * controls from a preset and getPreset writes them back. In between, the controls are the only
 * storage, so the folder label itself holds the chosen path. Browsing and clearing change the
 * label, and no preset sees the change until getPreset is called.
 */
#include "ui/export/settings/OutputSettingsDialog.h"

#include "export/formats/ExportPreset.h"
#include "ui/export/settings/MetadataEditorWidget.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OutputSettingsDialog::OutputSettingsDialog(QWidget* parent) : TovaDialog(parent)
{
    setWindowTitle(tr("Output Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    // SetFixedSize ties the dialog to its layout's size hint: the user can't resize it, and it
    // follows its content, such as a longer folder path.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(10);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->addWidget(TovaWidgetFactory::newLabel(tr("Base Output Folder:"), this));
    m_folderLabel = new QLabel(this);
    folderRow->addWidget(m_folderLabel, 1);
    m_browse = TovaWidgetFactory::newPushButton(tr("Browse..."), this);
    m_browse->setFixedSize(72, 16);
    folderRow->addWidget(m_browse);
    m_clear = TovaWidgetFactory::newPushButton(tr("Clear"), this);
    m_clear->setFixedSize(60, 16);
    folderRow->addWidget(m_clear);
    layout->addLayout(folderRow);

    layout->addWidget(TovaWidgetFactory::newLabel(tr("Dynamic Folder Path:"), this));
    m_dynamicPath = new MetadataEditorWidget(MetadataProviderPtr(new ExportMetadataProvider), this);
    layout->addWidget(m_dynamicPath);

    m_subFolder = new QCheckBox(tr("Sub-folder per clip"), this);
    layout->addWidget(m_subFolder);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(10);
    modeRow->addWidget(TovaWidgetFactory::newLabel(tr("File Creation Mode:"), this));
    m_fileCreationMode = TovaWidgetFactory::newComboBox(this);
    // The second argument is the value a preset stores as fileCreationMode. getPreset and
    // setPreset go by it and not by the row, so reordering or translating the entries leaves
    // stored presets valid.
    m_fileCreationMode->addItem(tr("Unique Name"), 0);
    m_fileCreationMode->addItem(tr("Overwrite Existing File"), 1);
    m_fileCreationMode->addItem(tr("Skip If Exists"), 2);
    modeRow->addWidget(m_fileCreationMode);
    modeRow->addStretch();
    layout->addLayout(modeRow);

    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));

    connect(m_browse, &QPushButton::clicked, this, &OutputSettingsDialog::onSelectFolderButtonClicked);
    // Empty text means that no base folder is set: getPreset then hands on an empty outputFolder,
    // and the next browse starts in the home folder.
    connect(m_clear, &QPushButton::clicked, m_folderLabel, &QLabel::clear);
}

void OutputSettingsDialog::onSelectFolderButtonClicked()
{
    QString start = m_folderLabel->text();
    if (start.isEmpty())
        start = QDir::homePath();
    QString const chosen =
        TovaWidgetFactory::getExistingDirectory(this, tr("Select Output Folder"), start, QFileDialog::Options());
    // A cancelled folder chooser returns an empty string, which must not wipe the folder already
    // set.
    if (chosen.isEmpty())
        return;
    m_folderLabel->setText(chosen);
    m_folderLabel->setToolTip(chosen);
}

void OutputSettingsDialog::getPreset(ExportPreset& preset) const
{
    preset.outputFolder = m_folderLabel->text();
    preset.subFolderCreationMode = flagValue(m_subFolder->isChecked());
    preset.fileCreationMode = m_fileCreationMode->currentData().toInt();
    // The dynamic path is stored with forward slashes on every platform, so "a\b" typed here is
    // kept as "a/b".
    preset.dynamicOutputFolder = m_dynamicPath->getMetadataString().replace(QChar('\\'), QChar('/'));
}

void OutputSettingsDialog::setPreset(ExportPreset const& preset)
{
    m_folderLabel->setText(preset.outputFolder);
    m_folderLabel->setToolTip(preset.outputFolder);
    m_subFolder->setChecked(preset.subFolderCreationMode != 0);
    m_dynamicPath->setMetadataString(preset.dynamicOutputFolder);
    int const index = m_fileCreationMode->findData(preset.fileCreationMode);
    // findData gives -1 for a mode that has no entry, such as 7; row 0, "Unique Name", is shown
    // then instead of an empty box.
    m_fileCreationMode->setCurrentIndex(index >= 0 ? index : 0);
}

// Disabled controls keep their values, and getPreset still reads them.
void OutputSettingsDialog::setBasicModeDisabled(bool disabled)
{
    m_subFolder->setEnabled(!disabled);
    m_fileCreationMode->setEnabled(!disabled);
    m_dynamicPath->setEnabled(!disabled);
}
