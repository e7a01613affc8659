/*
 * Edits the options of a trim export and converts them to and from a "TRIM" property document.
 * setExporterData fills the widgets and then calls onIncludeXml, so that the enabled states follow
 * the loaded check marks. The same slot runs when the user clicks an XML box. storeShownSettings
 * reads the widgets back into a new document and hands it to storeDocument.
 */
#include "ui/export/settings/K7QTrimExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

void addCheckRow(QVBoxLayout* layout, QCheckBox* box)
{
    // The row has no parent until addLayout takes it over; the stretch keeps the box at the left
    // edge.
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addStretch();
    layout->addLayout(row);
}

} // namespace

K7QTrimExportSettingsDialog::K7QTrimExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_sidecar(new QCheckBox(tr("Save VMK Sidecar"), this)),
      m_audio(new QCheckBox(tr("Save Camera Audio"), this)),
      m_ignoreFrameRate(new QCheckBox(tr("Ignore Frame Rate Override"), this)), m_xml(this, tr("Send To FCP")),
      m_linkTo(new TovaDropDown(this))
{
    setWindowTitle(tr("K7Q Trim Settings"));
    m_linkTo->addItem(tr("K7Q's"), 0);
    m_linkTo->setEnabled(false);

    addCheckRow(column(), m_sidecar);
    addCheckRow(column(), m_audio);
    addCheckRow(column(), m_ignoreFrameRate);
    auto* group = new QGroupBox(tr("FCP XML"), this);
    auto* groupLayout = new QVBoxLayout(group);
    for (QCheckBox* box : {m_xml.fcpXml, m_xml.fcpxXml, m_xml.sendToFcp, m_xml.framing})
        addCheckRow(groupLayout, box);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(TovaWidgetFactory::newLabel(tr("Link To:"), group));
    linkRow->addWidget(m_linkTo);
    groupLayout->addLayout(linkRow);
    column()->addWidget(group);
    finishLayout();

    // clicked fires for the user's clicks but not for setChecked, so loading never runs the slot
    // with half the boxes filled. In return, setExporterData has to call the slot itself.
    connect(m_xml.fcpXml, &QCheckBox::clicked, this, &K7QTrimExportSettingsDialog::onIncludeXml);
    connect(m_xml.fcpxXml, &QCheckBox::clicked, this, &K7QTrimExportSettingsDialog::onIncludeXml);
    connect(m_linkTo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &K7QTrimExportSettingsDialog::onLinkToChanged);
}

void K7QTrimExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("TRIM"));
    // Text that fails to load leaves the widgets as they were.
    if (!loadDocument(text, data))
        return;
    m_sidecar->setChecked(readFlag(data, QStringLiteral("VMKSidecar"), false));
    m_xml.load(data);
    m_audio->setChecked(readFlag(data, QStringLiteral("Audio"), false));
    m_ignoreFrameRate->setChecked(readFlag(data, QStringLiteral("IgnoreFrameRate"), false));
    {
        // Without the blocker a changed index would run onLinkToChanged and clear the Send To FCP
        // mark just loaded, before onIncludeXml has looked at the XML boxes.
        QSignalBlocker const blocker(m_linkTo);
        m_linkTo->setCurrentIndex(m_linkTo->findData(readInt(data, QStringLiteral("LinkTo"), 1)));
    }
    onIncludeXml();
}

// Either XML kind opens the Link To choice. Enabling the box emits no index change, so the link
// rule is applied by a direct call; with both kinds off, FcpXmlOptions settles its own boxes.
void K7QTrimExportSettingsDialog::onIncludeXml()
{
    if (m_xml.fcpXml->isChecked()) {
        m_linkTo->setEnabled(true);
        onLinkToChanged(m_linkTo->currentIndex());
        return;
    }
    bool const fcpx = m_xml.fcpxXml->isChecked();
    m_linkTo->setEnabled(fcpx);
    if (fcpx) {
        onLinkToChanged(m_linkTo->currentIndex());
    } else {
        m_xml.apply();
    }
}

void K7QTrimExportSettingsDialog::onLinkToChanged(int)
{
    // Linking to the K7Q files leaves nothing that could be sent.
    m_xml.sendToFcp->setChecked(false);
    m_xml.sendToFcp->setEnabled(false);
}

// Builds the document from nothing, so unchecked options are written too, and always reports
// success.
bool K7QTrimExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(QStringLiteral("TRIM"));
    data.addProperty(QStringLiteral("VMKSidecar"), flagValue(m_sidecar->isChecked()));
    data.addProperty(QStringLiteral("FCPXML"), flagValue(m_xml.fcpXml->isChecked()));
    data.addProperty(QStringLiteral("FCPX_XML"), flagValue(m_xml.fcpxXml->isChecked()));
    data.addProperty(QStringLiteral("SendToFcp"), flagValue(m_xml.sendToFcp->isChecked()));
    data.addProperty(QStringLiteral("Audio"), flagValue(m_audio->isChecked()));
    data.addProperty(QStringLiteral("LinkTo"), chosenValue(m_linkTo));
    data.addProperty(QStringLiteral("Framing"), flagValue(m_xml.framing->isChecked()));
    data.addProperty(QStringLiteral("IgnoreFrameRate"), flagValue(m_ignoreFrameRate->isChecked()));
    storeDocument(data);
    return true;
}
