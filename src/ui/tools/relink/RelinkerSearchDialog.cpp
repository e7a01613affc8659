/*
 * Lets the user edit a list of search folders and keeps that list between uses. The constructor
 * fills a string-list model from storage, the "+" and "-" buttons change the model, and accept()
 * writes it back, so the buttons alone leave the stored list untouched. Storage is the registered
 * preferences object while it lives, otherwise the settings file; loading and saving make that
 * choice separately, each time they run.
 */
#include "ui/tools/relink/RelinkerSearchDialog.h"

#include "core/TovaSettings.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/widgets/DirectoryListModel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

QString const SettingsGroup = QStringLiteral("import");
QString const SettingsKey = QStringLiteral("import_sources");

// The QPointer turns null by itself when the preferences object is destroyed, so a stale pointer
// is not followed. Being a function-local static, it is created on first use and shared by every
// dialog.
QPointer<ZarnTovaPreferences>& importPreferences()
{
    static QPointer<ZarnTovaPreferences> preferences;
    return preferences;
}

// A null result, with no preferences registered or the object gone, tells the callers to use the
// settings file instead.
boost::shared_ptr<ImportGuiSettings> importSettings()
{
    ZarnTovaPreferences* const preferences = importPreferences();
    return preferences ? preferences->getImportGuiSettings() : nullptr;
}

} // namespace

void RelinkerSearchDialog::useImportPreferences(ZarnTovaPreferences* preferences)
{
    importPreferences() = preferences;
}

RelinkerSearchDialog::RelinkerSearchDialog(QWidget* parent)
    : TovaDialog(parent), m_model(new DirectoryListModel(this)), m_view(new QListView(this))
{
    setWindowTitle(tr("Search for Clips"));
    TovaPushButton* add = TovaWidgetFactory::newPushButton(QStringLiteral("+"), this);
    add->setFixedSize(20, 20);
    connect(add, &QPushButton::clicked, this, &RelinkerSearchDialog::onAddDir);
    TovaPushButton* remove = TovaWidgetFactory::newPushButton(QStringLiteral("-"), this);
    remove->setFixedSize(20, 20);
    connect(remove, &QPushButton::clicked, this, &RelinkerSearchDialog::onRemoveDir);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);

    m_view->setModel(m_model);
    m_view->resize(m_view->width(), 50);
    auto* group = new QGroupBox(tr("Search Directories"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_view);
    groupLayout->addLayout(buttons);

    QDialogButtonBox* box = TovaWidgetFactory::newOkCancelConnectedButtonBox(this);
    TovaWidgetFactory::getOkButton(box)->setText(tr("Search"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(group);
    layout->addWidget(box);
    setFixedSize();
    // Needs m_model, which the initialiser list has already created.
    loadSettings();
}

QStringList RelinkerSearchDialog::getSearchDirectories() const
{
    return m_model->stringList();
}

void RelinkerSearchDialog::accept()
{
    // Stored before the base class accepts, so code that reacts to the acceptance already finds
    // the new list.
    saveSettings();
    TovaDialog::accept();
}

void RelinkerSearchDialog::loadSettings()
{
    if (boost::shared_ptr<ImportGuiSettings> const import = importSettings()) {
        m_model->setStringList(import->sources);
        return;
    }
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings();
    settings->beginGroup(SettingsGroup);
    m_model->setStringList(settings->value(SettingsKey).toStringList());
    settings->endGroup();
}

void RelinkerSearchDialog::saveSettings()
{
    // The preferences hold the list the imports search and write to the file: the list goes there, or
    // their next save would write the old one over it.
    if (boost::shared_ptr<ImportGuiSettings> const import = importSettings()) {
        import->sources = m_model->stringList();
        importPreferences()->saveSettings();
        return;
    }
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings();
    settings->beginGroup(SettingsGroup);
    settings->setValue(SettingsKey, m_model->stringList());
    settings->endGroup();
    // Writes the change out now instead of leaving it to a later automatic sync.
    settings->sync();
}

void RelinkerSearchDialog::onAddDir()
{
    QStringList const folders = m_model->stringList();
    // Browsing starts from the last folder in the list, which suits adding neighbouring folders,
    // or from the home directory when the list is empty.
    QString const start = folders.isEmpty() ? QDir::homePath() : folders.last();
    QString const chosen = TovaWidgetFactory::getExistingDirectory(tr("Choose New Directory"), start);
    if (chosen.isEmpty())
        return;
    // The row count before the insertion is the index of the new row: with two folders listed, the
    // new one becomes row 2. insertRows() adds a blank entry, which setData() then fills.
    int const row = m_model->rowCount();
    m_model->insertRows(row, 1);
    m_model->setData(m_model->index(row), chosen);
}

void RelinkerSearchDialog::onRemoveDir()
{
    // With no current entry the index is invalid and the list stays as it is.
    QModelIndex const current = m_view->currentIndex();
    if (current.isValid())
        m_model->removeRows(current.row(), 1);
}
