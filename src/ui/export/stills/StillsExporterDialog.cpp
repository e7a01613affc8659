#include "ui/export/stills/StillsExporterDialog.h"

#include "ui/export/stills/StillsExporterWidget.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>

StillsExporterDialog::StillsExporterDialog(QWidget* parent)
    : QDialog(parent), m_widget(new StillsExporterWidget(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_widget);
    TovaPushButton* const cancel = TovaWidgetFactory::newPushButton(QStringLiteral("Cancel"), this);
    cancel->setFixedSize(90, 28);
    layout->addWidget(cancel);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void StillsExporterDialog::done(int result)
{
    m_widget->savePresetNameSettings();
    QDialog::done(result);
}
