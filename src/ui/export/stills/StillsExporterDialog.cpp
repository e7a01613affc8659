/*
 * Wraps a stills exporter widget in a dialog, adds Cancel to that widget's own button row and
 * stores the chosen preset name on every close that passes through done().
 */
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
    TovaPushButton* const cancel = TovaWidgetFactory::newPushButton(QStringLiteral("Cancel"));
    cancel->setFixedSize(90, 28);
    m_widget->buttonRow()->addWidget(cancel);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // onExport emits this overload last, so the export request has gone out before accept.
    connect(m_widget, QOverload<>::of(&StillsExporterWidget::onStillsExport), this, &QDialog::accept);
}

void StillsExporterDialog::done(int result)
{
    m_widget->savePresetNameSettings();
    QDialog::done(result);
}
