#include "ui/export/settings/OS2EncodeExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

OS2EncodeExportSettingsDialog::OS2EncodeExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_sidecar(new QCheckBox(tr("Save VMK Sidecar"), this)),
      m_fcpXml(new QCheckBox(tr("Generate FCP XML"), this)), m_fcpxXml(new QCheckBox(tr("Generate FCP-X XML"), this)),
      m_sendToFcp(new QCheckBox(tr("Send To FCP"), this)),
      m_audio(new QCheckBox(tr("Save Camera Audio (BWF)"), this)), m_framing(new QCheckBox(tr("Include Framing"), this))
{
    setWindowTitle(tr("OS2 Encode Settings"));
    column()->addWidget(m_sidecar);
    column()->addWidget(m_audio);
    auto* group = new QGroupBox(tr("FCP XML"), this);
    auto* groupLayout = new QVBoxLayout(group);
    for (QCheckBox* box : {m_fcpXml, m_fcpxXml, m_sendToFcp, m_framing})
        groupLayout->addWidget(box);
    column()->addWidget(group);
    finishLayout();
    connect(m_fcpXml, &QCheckBox::clicked, this, &OS2EncodeExportSettingsDialog::onIncludeXml);
    connect(m_fcpxXml, &QCheckBox::clicked, this, &OS2EncodeExportSettingsDialog::onIncludeXml);
}

void OS2EncodeExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("OS2ENCODE"));
    if (!loadDocument(text, data))
        return;
    m_sidecar->setChecked(readFlag(data, QStringLiteral("VMKSidecar"), false));
    m_fcpXml->setChecked(readFlag(data, QStringLiteral("FCPXML"), false));
    m_fcpxXml->setChecked(readFlag(data, QStringLiteral("FCPX_XML"), false));
    m_sendToFcp->setChecked(readFlag(data, QStringLiteral("SendToFcp"), false));
    m_audio->setChecked(readFlag(data, QStringLiteral("Audio"), false));
    m_framing->setChecked(readFlag(data, QStringLiteral("Framing"), false));
    onIncludeXml();
}

void OS2EncodeExportSettingsDialog::onIncludeXml()
{
    if (m_fcpXml->isChecked() || m_fcpxXml->isChecked())
        return;
    for (QCheckBox* box : {m_sendToFcp, m_framing}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
}

void OS2EncodeExportSettingsDialog::accept()
{
    ExportFormatExporterData data(QStringLiteral("OS2ENCODE"));
    data.addProperty(QStringLiteral("VMKSidecar"), m_sidecar->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("FCPXML"), m_fcpXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("FCPX_XML"), m_fcpxXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("SendToFcp"), m_sendToFcp->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("Audio"), m_audio->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("LinkTo"), 0);
    data.addProperty(QStringLiteral("Framing"), m_framing->isChecked() ? 1 : 0);
    storeDocument(data);
    QDialog::accept();
}
