/*
 * Keeps four check boxes consistent: framing and sending depend on at least one XML kind being on.
 * load() only copies the flags from the document, so apply() has to run afterwards, and again
 * after an XML box changes, to enforce that dependency.
 */
#include "ui/export/settings/FcpXmlOptions.h"

#include "ui/export/settings/FormatSettingsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

FcpXmlOptions::FcpXmlOptions(QWidget* parent, QString const& sendCaption)
    : fcpXml(new QCheckBox(QObject::tr("Generate FCP XML"), parent)),
      fcpxXml(new QCheckBox(QObject::tr("Generate FCP-X XML"), parent)), sendToFcp(new QCheckBox(sendCaption, parent)),
      framing(new QCheckBox(QObject::tr("Include Framing"), parent))
{
}

void FcpXmlOptions::load(ExportFormatExporterData const& data)
{
    fcpXml->setChecked(FormatSettingsDialog::readFlag(data, QStringLiteral("FCPXML"), false));
    fcpxXml->setChecked(FormatSettingsDialog::readFlag(data, QStringLiteral("FCPX_XML"), false));
    sendToFcp->setChecked(FormatSettingsDialog::readFlag(data, QStringLiteral("SendToFcp"), false));
    framing->setChecked(FormatSettingsDialog::readFlag(data, QStringLiteral("Framing"), false));
}

bool FcpXmlOptions::apply()
{
    bool const xml = fcpXml->isChecked() || fcpxXml->isChecked();
    for (QCheckBox* box : {framing, sendToFcp}) {
        // Cleared as well as disabled, because a disabled check box still reports its tick through
        // isChecked().
        if (!xml)
            box->setChecked(false);
        box->setEnabled(xml);
    }
    return xml;
}

QGroupBox* FcpXmlOptions::newGroup(QWidget* parent, int spacing) const
{
    auto* group = new QGroupBox(QObject::tr("FCP XML"), parent);
    auto* layout = new QVBoxLayout(group);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    // Adding the boxes to the group's layout makes the group their parent, so a second call would
    // move them out of the first group.
    for (QCheckBox* box : {fcpXml, fcpxXml, sendToFcp, framing})
        layout->addWidget(box);
    return group;
}
