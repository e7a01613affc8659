/*
 * Edits the QuickTime settings document: check boxes for the overrides and FCP XML, and two blocks
 * of compression bytes held by m_setup. The Video and Audio buttons run the helper through
 * m_setup, and the results stay there until storeShownSettings() copies them into a new document.
 * setExporterData() fills the boxes and both byte blocks from an existing one. Video bytes are
 * required: without them accept() keeps the dialog open and storeShownSettings() returns false.
 * Audio bytes may be empty.
 */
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
      m_xml(this, tr("Send to FCP")), m_video(TovaWidgetFactory::newPushButton(tr("Video"), this)),
      m_audio(TovaWidgetFactory::newPushButton(tr("Audio"), this)), m_setup(new SelectExporterQuicktimeDialog(this))
{
    setWindowTitle(tr("QuickTime Settings"));
    m_video->setFixedSize(100, 22);
    m_video->setFocusPolicy(Qt::NoFocus);
    m_audio->setFixedSize(100, 22);
    // Both boxes start checked, matching the values setExporterData() falls back on when the
    // properties are missing.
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
    column()->addWidget(m_xml.newGroup(this, 10));
    finishLayout();

    connect(m_xml.fcpXml, &QCheckBox::clicked, this, &QuicktimeExportSettingsDialog::onIncludeXml);
    connect(m_xml.fcpxXml, &QCheckBox::clicked, this, &QuicktimeExportSettingsDialog::onIncludeXml);
    connect(m_video, &QPushButton::clicked, this, &QuicktimeExportSettingsDialog::onVideoSetupClicked);
    connect(m_audio, &QPushButton::clicked, this, &QuicktimeExportSettingsDialog::onAudioSetupClicked);
}

int QuicktimeExportSettingsDialog::exec(bool enableAudio)
{
    // Affects only the button. Audio bytes already loaded stay in m_setup and are still written
    // back on saving.
    m_audio->setEnabled(enableAudio);
    return FormatSettingsDialog::exec();
}

void QuicktimeExportSettingsDialog::onIncludeXml()
{
    m_xml.apply();
}

void QuicktimeExportSettingsDialog::onVideoSetupClicked()
{
    setModal(false);
    // The argument true asks for the video settings, false for audio. A run that brings no answer
    // keeps the previous bytes.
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
    m_xml.load(data);
    m_mono->setChecked(readFlag(data, QStringLiteral("ForceMonoAudioChannels"), true));
    m_setup->setBinaryData(data.getBinaryProperty(QStringLiteral("QtData")));
    m_setup->setAudioBinaryData(data.getBinaryProperty(QStringLiteral("QtAudioData")));
    // Loading is not a user's click, so the slot has to be called by hand to bring the FCP XML
    // boxes into line.
    onIncludeXml();
    // Stored as 1 for checked and 2 for unchecked, not as a flag. A missing value reads as 1 and
    // checks the box, while another number, such as 2 or 0, unchecks it.
    m_clipFrameRate->setChecked(readInt(data, QStringLiteral("FrameRate"), 1) == 1);
}

bool QuicktimeExportSettingsDialog::storeShownSettings()
{
    // Tested before anything is built, so a refused save does not reach storeDocument().
    if (!m_setup->hasData())
        return false;
    ExportFormatExporterData data(QStringLiteral("QuickTime"));
    data.addProperty(QStringLiteral("FrameRate"), m_clipFrameRate->isChecked() ? 1 : 2);
    data.addProperty(QStringLiteral("ForceMonoAudioChannels"), flagValue(m_mono->isChecked()));
    data.addProperty(QStringLiteral("FCPXML"), flagValue(m_xml.fcpXml->isChecked()));
    data.addProperty(QStringLiteral("FCPX_XML"), flagValue(m_xml.fcpxXml->isChecked()));
    data.addProperty(QStringLiteral("SendToFcp"), flagValue(m_xml.sendToFcp->isChecked()));
    data.addProperty(QStringLiteral("Framing"), flagValue(m_xml.framing->isChecked()));
    data.addBinaryProperty(QStringLiteral("QtData"), m_setup->getBinaryData());
    data.addBinaryProperty(QStringLiteral("QtAudioData"), m_setup->getAudioBinaryData());
    storeDocument(data);
    return true;
}

void QuicktimeExportSettingsDialog::accept()
{
    // The base accept() is not reached here, so the dialog stays open and the user can press Video
    // and try again.
    if (!m_setup->hasData()) {
        TovaMessageBox(tr("Please setup a QuickTime codec under Video Setup."), tr("Notification"), this)
            .exec();
        return;
    }
    FormatSettingsDialog::accept();
}
