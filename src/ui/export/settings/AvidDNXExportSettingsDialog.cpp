/*
 * Lets the user choose a DNxHR quality and a frame rate and keeps both as a small settings
 * document. setExporterData carries a stored document into the two boxes, and storeShownSettings
 * writes the boxes back. accept stores, announces the resolution and only then closes the dialog.
 */
#include "ui/export/settings/AvidDNXExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "prefs/ExportGuiSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

AvidDNXExportSettingsDialog::AvidDNXExportSettingsDialog(QWidget* parent)
    : AvidSettingsDialogBase(parent), m_codec(createComboBox()), m_frameRate(createComboBox())
{
    setWindowTitle(tr("Avid DNxHR Settings"));
    // The number attached to each entry is what gets stored and searched for, so the texts and
    // their order can change but the numbers must stay.
    m_codec->addItem(tr("LB - Low Bitrate Offline"), 1274);
    m_codec->addItem(tr("SQ - Standard Quality"), 1273);
    m_codec->addItem(tr("HQ - High Quality"), 1272);
    m_codec->addItem(tr("HQX - High Quality 10-bit"), 1271);
    m_codec->addItem(tr("444 - Finishing Quality 444 10-bit"), 1270);
    QStringList rates{"23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
    // Extra rates from the preferences follow the built-in ones and are stored by their text in
    // the same way.
    rates += exportSettings().unsupportedCustomAvidDnxCompressionFrameRates;
    for (QString const& rate : rates)
        m_frameRate->addItem(rate, rate);
    m_codec->setCurrentIndex(0);
    m_frameRate->setCurrentIndex(0);
    column()->addLayout(createHLayout(tr("DNxHR Codec:"), m_codec, 6, 10, 10, 10, 0));
    column()->addLayout(createHLayout(tr("Framerate:"), m_frameRate, 6, 10, 0, 10, 0));
    finishAvidLayout();
}

void AvidDNXExportSettingsDialog::setListIndex(AvidOptions option)
{
    // findData gives -1 for an unknown number, and the current choice then stays.
    int const index = m_codec->findData(option);
    if (index >= 0)
        m_codec->setCurrentIndex(index);
}

void AvidDNXExportSettingsDialog::setFrameRate(QString const& frameRate)
{
    for (int i = 0; i < m_frameRate->count(); ++i) {
        if (m_frameRate->itemData(i).toString().compare(frameRate, Qt::CaseInsensitive) == 0) {
            m_frameRate->setCurrentIndex(i);
            return;
        }
    }
}

void AvidDNXExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    if (!loadDocument(text, data))
        return;
    // The fallback 0 matches none of the codec numbers 1270 to 1274, so it leaves the codec box
    // unchanged.
    setListIndex(readInt(data, QStringLiteral("Codec"), 0));
    QString rate = data.getProperty(QStringLiteral("Framerate")).toString();
    // An empty rate selects 23.976 rather than keeping the rate shown before.
    if (rate.isEmpty())
        rate = QStringLiteral("23.976");
    setFrameRate(rate);
}

bool AvidDNXExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    data.addProperty(QStringLiteral("Codec"), QString::number(chosenValue(m_codec)));
    data.addProperty(QStringLiteral("Framerate"), m_frameRate->currentData().toString());
    storeDocument(data);
    return true;
}

void AvidDNXExportSettingsDialog::accept()
{
    storeShownSettings();
    // The size is the same for every codec and rate, as this dialog has no size to choose.
    announceResolution(QSize(1920, 1080));
    QDialog::accept();
}
