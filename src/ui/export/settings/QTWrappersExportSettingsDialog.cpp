#include "ui/export/settings/QTWrappersExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

QTWrappersExportSettingsDialog::QTWrappersExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_fcpXml(new QCheckBox(tr("Generate FCP XML"), this)),
      m_fcpxXml(new QCheckBox(tr("Generate FCP-X XML"), this)), m_sendToFcp(new QCheckBox(tr("Send To FCP"), this)),
      m_framing(new QCheckBox(tr("Include Framing"), this)), m_wrapperType(new TovaDropDown(this))
{
    setWindowTitle(tr("QT Wrapper Settings"));
    m_wrapperType->addItem(QStringLiteral("F"), 1);
    m_wrapperType->addItem(QStringLiteral("H"), 2);
    m_wrapperType->addItem(QStringLiteral("M"), 4);
    m_wrapperType->addItem(QStringLiteral("P"), 8);
    m_wrapperType->setEnabled(false);

    auto* group = new QGroupBox(tr("FCP XML"), this);
    auto* layout = new QVBoxLayout(group);
    for (QCheckBox* box : {m_fcpXml, m_fcpxXml, m_sendToFcp, m_framing}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(box);
        layout->addLayout(row);
    }
    auto* typeRow = new QHBoxLayout;
    typeRow->setContentsMargins(10, 0, 10, 0);
    typeRow->addWidget(TovaWidgetFactory::newLabel(tr("QT Wrapper Type:"), group));
    typeRow->addWidget(m_wrapperType);
    layout->addLayout(typeRow);
    column()->addWidget(group);
    finishLayout();

    connect(m_fcpXml, &QCheckBox::clicked, this, &QTWrappersExportSettingsDialog::onIncludeXml);
    connect(m_fcpxXml, &QCheckBox::clicked, this, &QTWrappersExportSettingsDialog::onIncludeXml);
}

void QTWrappersExportSettingsDialog::onIncludeXml()
{
    m_wrapperType->setEnabled(FcpXmlOptions::apply(m_fcpXml, m_fcpxXml, m_sendToFcp, m_framing));
}

void QTWrappersExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("QTWrappers"));
    if (!loadDocument(text, data))
        return;
    m_fcpXml->setChecked(readFlag(data, QStringLiteral("FCPXML"), false));
    m_fcpxXml->setChecked(readFlag(data, QStringLiteral("FCPX_XML"), false));
    m_sendToFcp->setChecked(readFlag(data, QStringLiteral("SendToFcp"), false));
    m_framing->setChecked(readFlag(data, QStringLiteral("Framing"), false));
    m_wrapperType->setCurrentIndex(m_wrapperType->findData(readInt(data, QStringLiteral("WrapperLink"), 1)));
    onIncludeXml();
}

void QTWrappersExportSettingsDialog::accept()
{
    ExportFormatExporterData data(QStringLiteral("QTWrappers"));
    data.addProperty(QStringLiteral("FCPXML"), m_fcpXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("FCPX_XML"), m_fcpxXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("SendToFcp"), m_sendToFcp->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("WrapperLink"), chosenValue(m_wrapperType));
    data.addProperty(QStringLiteral("Framing"), m_framing->isChecked() ? 1 : 0);
    storeDocument(data);
    QDialog::accept();
}
