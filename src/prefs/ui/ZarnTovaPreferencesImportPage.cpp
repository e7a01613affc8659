#include "prefs/ui/ZarnTovaPreferencesImportPage.h"

#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QComboBox* importCombo(QStringList const& texts)
{
    auto* box = new QComboBox;
    box->addItems(texts);
    return box;
}

} // namespace

ZarnTovaPreferencesImportPage::ZarnTovaPreferencesImportPage(QWidget* parent) : QWidget(parent) {}

void ZarnTovaPreferencesImportPage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    m_fps = importCombo({QStringLiteral("Clip"), QStringLiteral("23.98"), QStringLiteral("24"),
                         QStringLiteral("25"), QStringLiteral("29.97"), QStringLiteral("30"),
                         QStringLiteral("50"), QStringLiteral("59.94"), QStringLiteral("60")});
    m_destination =
        importCombo({QStringLiteral("Active Bin"), QStringLiteral("Timeline"), QStringLiteral("Export")});
    m_timecode = importCombo({QStringLiteral("Absolute"), QStringLiteral("Edge")});
    m_sourceOut = importCombo({QStringLiteral("Inclusive"), QStringLiteral("Exclusive")});
    m_prompt = new QCheckBox(QStringLiteral("Prompt on Import"));
    m_replaceWithSlug = new QRadioButton(QStringLiteral("Replace With Slug"));
    m_manualRelink = new QRadioButton(QStringLiteral("Manual Relink"));
    m_check3d = new QCheckBox(QStringLiteral("Check for 3D Clip on Single File Only"));
    m_folders = new QListWidget;
    auto* add = new QPushButton(QStringLiteral("+"));
    auto* remove = new QPushButton(QStringLiteral("-"));
    connect(add, &QPushButton::clicked, this, &ZarnTovaPreferencesImportPage::onAddDir);
    connect(remove, &QPushButton::clicked, this, &ZarnTovaPreferencesImportPage::onRemoveDir);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("FPS"), m_fps);
    form->addRow(QStringLiteral("Destination"), m_destination);
    form->addRow(QStringLiteral("Type"), m_timecode);
    form->addRow(QStringLiteral("Source Out TC"), m_sourceOut);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* folders = new QGroupBox(QStringLiteral("Search Folders"));
    auto* folderLayout = new QVBoxLayout(folders);
    folderLayout->addWidget(m_folders);
    folderLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(folders);
    layout->addWidget(m_manualRelink);
    layout->addWidget(m_replaceWithSlug);
    layout->addWidget(m_prompt);
    layout->addWidget(m_check3d);
    layout->addStretch();
}

void ZarnTovaPreferencesImportPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    createWidgets();
    auto const settings = preferences.getImportGuiSettings();
    if (!settings)
        return;
    m_fps->setCurrentIndex(settings->fps);
    m_destination->setCurrentIndex(settings->destination);
    m_timecode->setCurrentIndex(settings->timecode);
    m_sourceOut->setCurrentIndex(settings->tcSourceOut);
    m_manualRelink->setChecked(settings->relink);
    m_replaceWithSlug->setChecked(!settings->relink);
    m_prompt->setChecked(settings->prompt);
    m_check3d->setChecked(settings->check3d);
    m_folders->clear();
    m_folders->addItems(settings->sources);
}

void ZarnTovaPreferencesImportPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getImportGuiSettings();
    if (!settings || !areWidgetsCreated())
        return;
    settings->fps = m_fps->currentIndex();
    settings->destination = m_destination->currentIndex();
    settings->timecode = m_timecode->currentIndex();
    settings->tcSourceOut = m_sourceOut->currentIndex();
    settings->relink = m_manualRelink->isChecked();
    settings->prompt = m_prompt->isChecked();
    settings->check3d = m_check3d->isChecked();
    settings->sources = directories();
}

void ZarnTovaPreferencesImportPage::saveDirectorySettings(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getImportGuiSettings();
    if (settings && areWidgetsCreated())
        settings->sources = directories();
}

QStringList ZarnTovaPreferencesImportPage::directories() const
{
    QStringList folders;
    for (int i = 0; m_folders && i < m_folders->count(); ++i)
        folders.append(m_folders->item(i)->text());
    return folders;
}

void ZarnTovaPreferencesImportPage::addDirectory(QString const& folder)
{
    if (folder.isEmpty() || directories().contains(folder))
        return;
    m_folders->addItem(folder);
}

void ZarnTovaPreferencesImportPage::onAddDir()
{
    addDirectory(
        TovaWidgetFactory::getExistingDirectory(QStringLiteral("Add Search Folder"), QDir::homePath()));
}

void ZarnTovaPreferencesImportPage::onRemoveDir()
{
    delete m_folders->takeItem(m_folders->currentRow());
}
