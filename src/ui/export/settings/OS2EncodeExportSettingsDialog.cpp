/*
 * Edits the options of a re-encode export and converts them to and from an "OS2ENCODE" property
 * document. Loading fills the boxes and then calls onIncludeXml to settle those that depend on an
 * XML kind; saving writes the shown state to a new document.
 */
#include "ui/export/settings/OS2EncodeExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

OS2EncodeExportSettingsDialog::OS2EncodeExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_sidecar(new QCheckBox(tr("Save VMK Sidecar"), this)),
      m_audio(new QCheckBox(tr("Save Camera Audio (BWF)"), this)), m_xml(this, tr("Send To FCP"))
{
    setWindowTitle(tr("OS2 Encode Settings"));
    column()->addWidget(m_sidecar);
    column()->addWidget(m_audio);
    column()->addWidget(m_xml.newGroup(this, -1));
    finishLayout();
    // clicked does not fire for setChecked, so these connections cover the user's clicks and
    // setExporterData calls the slot itself after loading.
    connect(m_xml.fcpXml, &QCheckBox::clicked, this, &OS2EncodeExportSettingsDialog::onIncludeXml);
    connect(m_xml.fcpxXml, &QCheckBox::clicked, this, &OS2EncodeExportSettingsDialog::onIncludeXml);
}

void OS2EncodeExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("OS2ENCODE"));
    // On failure the boxes keep their earlier state.
    if (!loadDocument(text, data))
        return;
    m_sidecar->setChecked(readFlag(data, QStringLiteral("VMKSidecar"), false));
    m_xml.load(data);
    m_audio->setChecked(readFlag(data, QStringLiteral("Audio"), false));
    onIncludeXml();
}

void OS2EncodeExportSettingsDialog::onIncludeXml()
{
    // Only ever turns the dependants off: checking an XML kind again leaves them as they are.
    if (m_xml.fcpXml->isChecked() || m_xml.fcpxXml->isChecked())
        return;
    // Reached only when both XML kinds are off.
    m_xml.apply();
}

bool OS2EncodeExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(QStringLiteral("OS2ENCODE"));
    data.addProperty(QStringLiteral("VMKSidecar"), flagValue(m_sidecar->isChecked()));
    data.addProperty(QStringLiteral("FCPXML"), flagValue(m_xml.fcpXml->isChecked()));
    data.addProperty(QStringLiteral("FCPX_XML"), flagValue(m_xml.fcpxXml->isChecked()));
    data.addProperty(QStringLiteral("SendToFcp"), flagValue(m_xml.sendToFcp->isChecked()));
    data.addProperty(QStringLiteral("Audio"), flagValue(m_audio->isChecked()));
    // This dialog offers no link choice, so the property is written as a constant and is not read
    // back by setExporterData.
    data.addProperty(QStringLiteral("LinkTo"), 0);
    data.addProperty(QStringLiteral("Framing"), flagValue(m_xml.framing->isChecked()));
    storeDocument(data);
    return true;
}
