#include "ui/export/settings/QuicktimeExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/export/settings/SelectExporterQuicktimeDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

QuicktimeExportSettingsDialog::QuicktimeExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_clipFrameRate(new QCheckBox(tr("Clip FrameRate"), this)),
      m_mono(new QCheckBox(tr("Mono Audio Channel Layout"), this)),
      m_fcpXml(new QCheckBox(tr("Generate FCP XML"), this)), m_fcpxXml(new QCheckBox(tr("Generate FCP-X XML"), this)),
      m_sendToFcp(new QCheckBox(tr("Send to FCP"), this)), m_framing(new QCheckBox(tr("Include Framing"), this)),
      m_video(TovaWidgetFactory::newPushButton(tr("Video"), this)),
      m_audio(TovaWidgetFactory::newPushButton(tr("Audio"), this)), m_setup(new SelectExporterQuicktimeDialog(this))
{
    setWindowTitle(tr("QuickTime Settings"));
    m_video->setFixedSize(100, 22);
    m_video->setFocusPolicy(Qt::NoFocus);
    m_audio->setFixedSize(100, 22);
    m_clipFrameRate->setChecked(true);
    m_mono->setChecked(true);

    auto* compression = new QGroupBox(tr("Compression Settings"), this);
    auto* compressionRow = new QHBoxLayout(compression);
    compressionRow->addStretch();
    compressionRow->addWidget(m_video);
    compressionRow->addWidget(m_audio);
    compressionRow->addStretch();
    column()->addWidget(compression);
    auto* overrides = new QGroupBox(tr("Overrides"), this);
    auto* overridesLayout = new QVBoxLayout(overrides);
    overridesLayout->setSpacing(10);
    overridesLayout->addWidget(m_clipFrameRate);
    overridesLayout->addWidget(m_mono);
    column()->addWidget(overrides);
    auto* xml = new QGroupBox(tr("FCP XML"), this);
    auto* xmlLayout = new QVBoxLayout(xml);
    xmlLayout->setSpacing(10);
    for (QCheckBox* box : {m_fcpXml, m_fcpxXml, m_sendToFcp, m_framing})
        xmlLayout->addWidget(box);
    column()->addWidget(xml);
    finishLayout();

    connect(m_fcpXml, &QCheckBox::clicked, this, &QuicktimeExportSettingsDialog::onIncludeXml);
    connect(m_fcpxXml, &QCheckBox::clicked, this, &QuicktimeExportSettingsDialog::onIncludeXml);
    connect(m_video, &QPushButton::clicked, this, &QuicktimeExportSettingsDialog::onVideoSetupClicked);
    connect(m_audio, &QPushButton::clicked, this, &QuicktimeExportSettingsDialog::onAudioSetupClicked);
}

int QuicktimeExportSettingsDialog::exec(bool enableAudio)
{
    m_audio->setEnabled(enableAudio);
    return FormatSettingsDialog::exec();
}

void QuicktimeExportSettingsDialog::onIncludeXml()
{
    FcpXmlOptions::apply(m_fcpXml, m_fcpxXml, m_sendToFcp, m_framing);
}

void QuicktimeExportSettingsDialog::onVideoSetupClicked()
{
    setModal(false);
    m_setup->exec(true);
    setModal(true);
}

void QuicktimeExportSettingsDialog::onAudioSetupClicked()
{
    setModal(false);
    m_setup->exec(false);
    setModal(true);
}

void QuicktimeExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("QuickTime"));
    if (!loadDocument(text, data))
        return;
    m_fcpXml->setChecked(readFlag(data, QStringLiteral("FCPXML"), false));
    m_fcpxXml->setChecked(readFlag(data, QStringLiteral("FCPX_XML"), false));
    m_sendToFcp->setChecked(readFlag(data, QStringLiteral("SendToFcp"), false));
    m_framing->setChecked(readFlag(data, QStringLiteral("Framing"), false));
    m_mono->setChecked(readFlag(data, QStringLiteral("ForceMonoAudioChannels"), true));
    m_setup->setBinaryData(data.getBinaryProperty(QStringLiteral("QtData")));
    m_setup->setAudioBinaryData(data.getBinaryProperty(QStringLiteral("QtAudioData")));
    onIncludeXml();
    m_clipFrameRate->setChecked(readInt(data, QStringLiteral("FrameRate"), 1) == 1);
}

void QuicktimeExportSettingsDialog::accept()
{
    if (!m_setup->hasData()) {
        TovaMessageBox(tr("Please setup a QuickTime codec under Video Setup."), tr("Notification"), this).exec();
        return;
    }
    ExportFormatExporterData data(QStringLiteral("QuickTime"));
    data.addProperty(QStringLiteral("FrameRate"), m_clipFrameRate->isChecked() ? 1 : 2);
    data.addProperty(QStringLiteral("ForceMonoAudioChannels"), m_mono->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("FCPXML"), m_fcpXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("FCPX_XML"), m_fcpxXml->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("SendToFcp"), m_sendToFcp->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("Framing"), m_framing->isChecked() ? 1 : 0);
    data.addBinaryProperty(QStringLiteral("QtData"), m_setup->getBinaryData());
    data.addBinaryProperty(QStringLiteral("QtAudioData"), m_setup->getAudioBinaryData());
    storeDocument(data);
    QDialog::accept();
}
