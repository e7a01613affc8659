/*
 * Edits the Apple ProRes settings and writes them as properties plus two binary blocks. The codec
 * and rate tables feed the combo boxes, whose item data (codec code, rate in hundredths) is what
 * gets stored, so loading finds rows by value and not by position. storeShownSettings builds the
 * compression container anew from the chosen rate, while the audio block comes from the nested
 * QuickTime dialog, which setExporterData fills. The helpers at the top assemble the container
 * from nested atoms.
 */
#include "ui/export/settings/ProResExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/export/settings/SelectExporterQuicktimeDialog.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString const proResRoot = QStringLiteral("Apple ProRes");

// Packs four characters with the first in the highest byte: "apcn" gives 0x6170636E. The array
// type accepts only literals of four characters plus the terminator, and the std::uint8_t cast
// keeps a negative char from spreading its sign bits over the others.
constexpr std::uint32_t fourCC(char const (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

struct Codec
{
    char const* text;
    std::uint32_t code;
};

Codec const codecs[] = {{"ProRes 422 Proxy", fourCC("apco")}, {"ProRes 422 LT", fourCC("apcs")},
                        {"ProRes 422", fourCC("apcn")},       {"ProRes 422 HQ", fourCC("apch")},
                        {"ProRes 4444", fourCC("ap4h")},      {"ProRes 4444 XQ", fourCC("ap4x")}};

// hundredths is both the item data of the rate box and the stored ProResFrameRate; 0 stands for
// the clip's own rate.
struct Rate
{
    char const* text;
    unsigned int hundredths;
    std::uint32_t container;
};

// The container rate is the rate times 65536, cut; the clip's own rate carries the 29.97 container.
Rate const rates[] = {{"Clip Frame Rate", 0, 0x1DF851}, {"8.0", 800, 0x80000},     {"10.0", 1000, 0xA0000},
                      {"12.0", 1200, 0xC0000},          {"12.5", 1250, 0xC8000},   {"15.0", 1500, 0xF0000},
                      {"23.98", 2398, 0x17FAE1},        {"24.0", 2400, 0x180000},  {"25.0", 2500, 0x190000},
                      {"29.97", 2997, 0x1DF851},        {"30.0", 3000, 0x1E0000},  {"50.0", 5000, 0x320000},
                      {"59.94", 5994, 0x3BF0A3},        {"60", 6000, 0x3C0000}};

// Both writers put the high byte first whatever the host's byte order, so 0x0044 becomes the bytes
// 00 44.
void put16(QByteArray& out, std::uint16_t value)
{
    out.append(char(value >> 8)).append(char(value & 0xFF));
}

void put32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

// Wraps a payload in a 20-byte header: size (4), type (4), ID (4), a zero (2), child count (2) and
// a zero (4). The size includes the header, so an atom with a 14-byte payload records 34. The
// child count isn't derived from the payload; the caller has to pass the right number.
QByteArray atom(char const (&type)[5], std::uint16_t children, QByteArray const& payload)
{
    QByteArray out;
    put32(out, std::uint32_t(20 + payload.size()));
    out.append(type, 4);
    put32(out, 1); // atom ID
    put16(out, 0);
    put16(out, children);
    put32(out, 0);
    return out + payload;
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

} // namespace

// Each block below is the payload of one leaf atom, and the order and width of the writes are its
// layout. Only the frame rate varies, and it has a fixed width, so the result has the same length
// for every rate.
QByteArray ProResExportSettingsDialog::compressionSettingsContainer(std::uint32_t frameRate)
{
    QByteArray spatial;
    spatial.append("rpza", 4);
    put32(spatial, 0);
    put16(spatial, 16);
    put32(spatial, 0x200);
    QByteArray temporal;
    put32(temporal, 0x200);
    put32(temporal, frameRate);
    put32(temporal, 24);
    QByteArray dataRate;
    put32(dataRate, 0);
    put32(dataRate, 83);
    put32(dataRate, 0x100);
    put32(dataRate, 0x100);
    QByteArray flags;
    put16(flags, 0x0044);
    QByteArray version;
    for (std::uint16_t value : {0x0003, 0x001C, 0x0001, 0x0000})
        put16(version, value);

    // Fourteen leaves, the count passed to "vide" below; adding or removing one means changing
    // that number too. Their payloads total 90 bytes and their headers 280, which makes 370.
    QByteArray const leaves = atom("sptl", 0, spatial) + atom("tprl", 0, temporal) + atom("drat", 0, dataRate) +
                              atom("mpso", 0, zeros(1)) + atom("mfra", 0, zeros(4)) + atom("psfr", 0, zeros(4)) +
                              atom("bfra", 0, zeros(1)) + atom("mpes", 0, zeros(2)) + atom("hard", 0, zeros(20)) +
                              atom("ends", 0, zeros(2)) + atom("cflg", 0, flags) +
                              atom("cmfr", 0, QByteArray("appl", 4)) + atom("clut", 0, QByteArray()) +
                              atom("vers", 0, version);
    // The sizes nest: "vide" is 20 + 370 = 390 bytes, "sean" 20 + 390 = 410, and the 12 leading
    // zeros bring the container to 422.
    return zeros(12) + atom("sean", 1, atom("vide", 14, leaves));
}

// Looks up the 16.16 rate by hundredths: 2500 gives 0x190000, which is 25 times 65536. For 0 or an
// unlisted rate such as 4800 the result is 0x1DF851, since 29.97 times 65536 is 1964113.92, cut to
// 1964113.
std::uint32_t ProResExportSettingsDialog::containerFrameRate(unsigned int hundredths)
{
    for (Rate const& rate : rates) {
        if (rate.hundredths == hundredths && hundredths != 0)
            return rate.container;
    }
    return 0x1DF851;
}

ProResExportSettingsDialog::ProResExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_codec(new QComboBox(this)), m_frameRate(new QComboBox(this)),
      m_mono(new QCheckBox(tr("Mono Audio Channel Layout"), this)),
      m_xml(this, tr("Send to FCP")), m_configureAudio(TovaWidgetFactory::newPushButton(tr("Configure Audio"), this)),
      m_setup(new SelectExporterQuicktimeDialog(this))
{
    setWindowTitle(tr("Apple ProRes Settings"));
    for (Codec const& codec : codecs)
        m_codec->addItem(QString::fromLatin1(codec.text), codec.code);
    // Row 3 is ProRes 422 HQ, so the default depends on the order of the codec table.
    m_codec->setCurrentIndex(3);
    for (Rate const& rate : rates)
        m_frameRate->addItem(QString::fromLatin1(rate.text), rate.hundredths);
    m_frameRate->setCurrentIndex(0);
    m_configureAudio->setFixedSize(100, 22);
    m_configureAudio->setEnabled(false);
    m_mono->setChecked(true);

    auto* compression = new QGroupBox(tr("Compression Settings"), this);
    auto* compressionRow = new QHBoxLayout(compression);
    compressionRow->addStretch();
    compressionRow->addWidget(m_codec);
    compressionRow->addWidget(m_configureAudio);
    compressionRow->addStretch();
    column()->addWidget(compression);
    auto* rateGroup = new QGroupBox(tr("Frame Rate"), this);
    (new QHBoxLayout(rateGroup))->addWidget(m_frameRate);
    column()->addWidget(rateGroup);
    auto* overrides = new QGroupBox(tr("Overrides"), this);
    (new QVBoxLayout(overrides))->addWidget(m_mono);
    column()->addWidget(overrides);
    column()->addWidget(m_xml.newGroup(this, 10));
    finishLayout();

    connect(m_xml.fcpXml, &QCheckBox::clicked, this, &ProResExportSettingsDialog::onIncludeXml);
    connect(m_xml.fcpxXml, &QCheckBox::clicked, this, &ProResExportSettingsDialog::onIncludeXml);
    connect(m_configureAudio, &QPushButton::clicked, this, &ProResExportSettingsDialog::onAudioSetupClicked);
}

int ProResExportSettingsDialog::exec(bool)
{
    m_configureAudio->setEnabled(false);
    return FormatSettingsDialog::exec();
}

void ProResExportSettingsDialog::setProResCodecType(unsigned int code)
{
    int index = m_codec->findData(code);
    // This fallback keeps the box from going blank, because setCurrentIndex(-1) would leave no
    // codec selected.
    if (index < 0)
        index = m_codec->findData(fourCC("apcn"));
    m_codec->setCurrentIndex(index);
}

unsigned int ProResExportSettingsDialog::getProResCodecType() const
{
    return m_codec->currentData().toUInt();
}

void ProResExportSettingsDialog::onIncludeXml()
{
    m_xml.apply();
}

void ProResExportSettingsDialog::onAudioSetupClicked()
{
    setModal(false);
    m_setup->exec(false);
    setModal(true);
}

void ProResExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(proResRoot);
    // When the text can't be loaded, the controls and the nested dialog keep their state.
    if (!loadDocument(text, data))
        return;
    m_xml.load(data);
    m_mono->setChecked(readFlag(data, QStringLiteral("ForceMonoAudioChannels"), true));
    bool numeric = false;
    unsigned int const code = data.getProperty(QStringLiteral("ProResCodecType")).toString().toUInt(&numeric);
    // A missing or non-numeric code selects "apcn", plain ProRes 422; a number that isn't in the
    // table ends there as well, through setProResCodecType.
    setProResCodecType(numeric ? code : fourCC("apcn"));
    m_setup->setBinaryData(data.getBinaryProperty(QStringLiteral("QtData")));
    m_setup->setAudioBinaryData(data.getBinaryProperty(QStringLiteral("QtAudioData")));
    unsigned int const rate = data.getProperty(QStringLiteral("ProResFrameRate")).toString().toUInt(&numeric);
    // Text that isn't a number counts as 0, the clip's rate. A number without a row, such as 4800,
    // gives -1, and the box keeps its current rate.
    int const index = m_frameRate->findData(numeric ? rate : 0u);
    if (index >= 0)
        m_frameRate->setCurrentIndex(index);
    // Setting a check box from code doesn't emit clicked, so the step that the user's click would
    // trigger is run by hand.
    onIncludeXml();
}

bool ProResExportSettingsDialog::storeShownSettings()
{
    unsigned int const rate = m_frameRate->currentData().toUInt();
    ExportFormatExporterData data(proResRoot);
    data.addProperty(QStringLiteral("ProResFrameRate"), rate);
    // FrameRate tells only whether the clip's rate (1) or a chosen one (2) applies. Choosing 25.0
    // stores ProResFrameRate 2500, FrameRate 2 and a container carrying 0x190000; the clip's rate
    // stores 0, 1 and 0x1DF851.
    data.addProperty(QStringLiteral("FrameRate"), rate == 0 ? 1 : 2);
    data.addProperty(QStringLiteral("ForceMonoAudioChannels"), flagValue(m_mono->isChecked()));
    data.addProperty(QStringLiteral("FCPXML"), flagValue(m_xml.fcpXml->isChecked()));
    data.addProperty(QStringLiteral("FCPX_XML"), flagValue(m_xml.fcpxXml->isChecked()));
    data.addProperty(QStringLiteral("SendToFcp"), flagValue(m_xml.sendToFcp->isChecked()));
    data.addProperty(QStringLiteral("Framing"), flagValue(m_xml.framing->isChecked()));
    data.addProperty(QStringLiteral("ProResCodecType"), getProResCodecType());
    data.addBinaryProperty(QStringLiteral("QtData"), compressionSettingsContainer(containerFrameRate(rate)));
    // Unlike QtData, the audio block isn't rebuilt here: it is whatever the nested dialog holds,
    // from the loaded text or from its own changes.
    data.addBinaryProperty(QStringLiteral("QtAudioData"), m_setup->getAudioBinaryData());
    storeDocument(data);
    return true;
}
