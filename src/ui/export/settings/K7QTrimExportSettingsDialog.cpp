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
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addStretch();
    layout->addLayout(row);
}

} // namespace

K7QTrimExportSettingsDialog::K7QTrimExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_sidecar(new QCheckBox(tr("Save VMK Sidecar"), this)),
      m_fcpXml(new QCheckBox(tr("Generate FCP XML"), this)), m_fcpxXml(new QCheckBox(tr("Generate FCP-X XML"), this)),
      m_sendToFcp(new QCheckBox(tr("Send To FCP"), this)), m_audio(new QCheckBox(tr("Save Camera Audio"), this)),
      m_framing(new QCheckBox(tr("Include Framing"), this)),
      m_ignoreFrameRate(new QCheckBox(tr("Ignore Frame Rate Override"), this)), m_linkTo(new TovaDropDown(this))
{
    setWindowTitle(tr("K7Q Trim Settings"));
    m_linkTo->addItem(tr("K7Q's"), 0);
    m_linkTo->setEnabled(false);

    addCheckRow(column(), m_sidecar);
    addCheckRow(column(), m_audio);
    addCheckRow(column(), m_ignoreFrameRate);
    auto* group = new QGroupBox(tr("FCP XML"), this);
    auto* groupLayout = new QVBoxLayout(group);
    for (QCheckBox* box : {m_fcpXml, m_fcpxXml, m_sendToFcp, m_framing})
        addCheckRow(groupLayout, box);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(TovaWidgetFactory::newLabel(tr("Link To:"), group));
    linkRow->addWidget(m_linkTo);
    groupLayout->addLayout(linkRow);
    column()->addWidget(group);
    finishLayout();

    connect(m_fcpXml, &QCheckBox::clicked, this, &K7QTrimExportSettingsDialog::onIncludeXml);
    connect(m_fcpxXml, &QCheckBox::clicked, this, &K7QTrimExportSettingsDialog::onIncludeXml);
    connect(m_linkTo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &K7QTrimExportSettingsDialog::onLinkToChanged);
}

void K7QTrimExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("TRIM"));
    if (!loadDocument(text, data))
        return;
    m_sidecar->setChecked(readFlag(data, QStringLiteral("VMKSidecar"), false));
    m_fcpXml->setChecked(readFlag(data, QStringLiteral("FCPXML"), false));
    m_fcpxXml->setChecked(readFlag(data, QStringLiteral("FCPX_XML"), false));
    m_sendToFcp->setChecked(readFlag(data, QStringLiteral("SendToFcp"), false));
    m_audio->setChecked(readFlag(data, QStringLiteral("Audio"), false));
    m_framing->setChecked(readFlag(data, QStringLiteral("Framing"), false));
    m_ignoreFrameRate->setChecked(readFlag(data, QStringLiteral("IgnoreFrameRate"), false));
    {
        QSignalBlocker const blocker(m_linkTo);
        m_linkTo->setCurrentIndex(m_linkTo->findData(readInt(data, QStringLiteral("LinkTo"), 1)));
    }
    onIncludeXml();
}

void K7QTrimExportSettingsDialog::onIncludeXml()
{
    if (m_fcpXml->isChecked()) {
        m_linkTo->setEnabled(true);
        onLinkToChanged(m_linkTo->currentIndex());
        return;
    }
    bool const fcpx = m_fcpxXml->isChecked();
    m_linkTo->setEnabled(fcpx);
    if (fcpx) {
        onLinkToChanged(m_linkTo->currentIndex());
    } else {
        for (QCheckBox* box : {m_sendToFcp, m_framing}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
    }
}

void K7QTrimExportSettingsDialog::onLinkToChanged(int)
{
    // Linking to the K7Q files leaves nothing that could be sent.
    m_sendToFcp->setChecked(false);
    m_sendToFcp->setEnabled(false);
}

void K7QTrimExportSettingsDialog::accept()
{
    ExportFormatExporterData data(QStringLiteral("TRIM"));
    data.addProperty(QStringLiteral("VMKSidecar"), m_sidecar->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("FCPXML"), m_fcpXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("FCPX_XML"), m_fcpxXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("SendToFcp"), m_sendToFcp->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("Audio"), m_audio->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("LinkTo"), chosenValue(m_linkTo));
    data.addProperty(QStringLiteral("Framing"), m_framing->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("IgnoreFrameRate"), m_ignoreFrameRate->isChecked() ? 1 : 0);
    storeDocument(data);
    QDialog::accept();
}
