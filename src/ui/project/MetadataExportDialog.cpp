/*
 * Lets the user choose where and how metadata is written and passes the choice back through a
 * shared settings object. The constructor fills the widgets from it, updateOutputPath keeps the
 * path, its label and the OK button in step, and accept() writes the choices back. A cancelled
 * dialog leaves the caller's settings as they were.
 */
#include "ui/project/MetadataExportDialog.h"

#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

struct MetadataExportDialog::Private
{
    QComboBox* format = nullptr;
    QPushButton* select = nullptr;
    QLabel* path = nullptr;
    QCheckBox* includeHeaders = nullptr;
    QAbstractButton* ok = nullptr;
    // The path being edited, kept apart from settings->outputPath until accept() copies it.
    QString outputPath;
    MetadataExportSettingsPtr settings;
};

namespace {

QFormLayout* newFormRow()
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

} // namespace

MetadataExportDialog::MetadataExportDialog(MetadataExportSettingsPtr settings, QWidget* parent)
    : TovaDialog(parent), d(new Private)
{
    // A null argument gets fresh defaults, so the other methods can use d->settings unchecked;
    // such a caller can still read the path through outputPath().
    d->settings = settings ? settings : MetadataExportSettingsPtr(new MetadataExportSettings);
    setWindowTitle(QStringLiteral("Export Metadata"));

    d->path = new QLabel(this);
    d->select = TovaWidgetFactory::newPushButton(QStringLiteral("Select..."), this);
    TovaWidgetFactory::setFixedSizeFittingText(d->select, QSize(90, 28));
    connect(d->select, &QPushButton::clicked, this, &MetadataExportDialog::showChangeDir);
    d->format = TovaWidgetFactory::newComboBox(this);
    d->format->addItem(QStringLiteral("CSV"), MetadataExportSettings::Csv);
    d->format->addItem(QStringLiteral("TSV"), MetadataExportSettings::Tsv);
    d->includeHeaders = new QCheckBox(QStringLiteral("Include headers"), this);
    QDialogButtonBox* buttons = TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this);
    d->ok = TovaWidgetFactory::getOkButton(buttons);

    QFormLayout* pathRow = newFormRow();
    pathRow->addRow(d->path, d->select);
    QFormLayout* formatRow = newFormRow();
    formatRow->addRow(new QLabel(QStringLiteral("Format:"), this), d->format);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(pathRow);
    layout->addLayout(formatRow);
    layout->addWidget(d->includeHeaders);
    layout->addSpacing(5);
    layout->addWidget(buttons);
    setFixedSize();

    // This has to come after the OK button is stored, because an empty path disables that button
    // until a file is chosen.
    updateOutputPath(d->settings->outputPath);
    // findData gives -1 for a format the list does not hold, and the box then stays on its first
    // entry, CSV.
    int const item = d->format->findData(d->settings->format);
    if (item >= 0)
        d->format->setCurrentIndex(item);
    d->includeHeaders->setChecked(d->settings->includeHeaders);
}

MetadataExportDialog::~MetadataExportDialog() = default;

QString MetadataExportDialog::outputPath() const
{
    return d->outputPath;
}

void MetadataExportDialog::updateOutputPath(QString const& path)
{
    d->outputPath = path;
    d->path->setText(QStringLiteral("Save metadata to:\n") + path);
    if (d->ok)
        d->ok->setEnabled(!path.isEmpty());
}

void MetadataExportDialog::showChangeDir()
{
    QString answer =
        TovaWidgetFactory::getSaveFileName(QStringLiteral("Specify output file"), d->outputPath, QString());
    if (answer.isEmpty())
        return;
    // With CSV selected, "clips" becomes "clips.csv", while "clips.CSV" stays as it is because the
    // comparison ignores case.
    QString const format = d->format->currentText();
    if (!answer.endsWith(format, Qt::CaseInsensitive))
        answer += QLatin1Char('.') + format.toLower();
    updateOutputPath(answer);
}

void MetadataExportDialog::accept()
{
    // The settings are filled before the base accept() runs, so they are complete for code that
    // reacts to the dialog being accepted.
    d->settings->format = d->format->currentData().toInt();
    d->settings->outputPath = d->outputPath;
    d->settings->includeHeaders = d->includeHeaders->isChecked();
    TovaDialog::accept();
}
