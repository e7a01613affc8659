/*
 * Turns one choice in the codec box into a full set of Avid compression parameters.
 * updateAvidExportGuiSettings copies the parameters into member fields, from the preset table or
 * from the advanced boxes, and storeShownSettings and accept read those fields rather than the
 * boxes. When the advanced group exists, each codec change also shows the chosen parameters in its
 * boxes. The fields must therefore be updated before the settings are stored, as accept does.
 */
#include "ui/export/settings/AvidExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "prefs/ExportGuiSettings.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One row of the codec menu with the parameters it stands for; the codec name is missing because
// all rows share presetCodec.
struct AvidPreset
{
    char const* text;
    // Identifies the row in stored settings, independent of its position: the first row has 25 and
    // the fourth has 0. Keep existing values unchanged and unique, and below AdvancedSettings.
    int value;
    char const* frameRate;
    char const* signalStandard;
    int bitRate;
    std::uint16_t componentBits;
    int width;
    int height;
};

// In menu order. The 720p@29.97 HQ entry carries the SQ bit rate, as stored presets expect.
AvidPreset const avidPresets[] = {
    {"1080p@29.97 DNxHD HQX", 25, "29.97", "SS_274M_P", 220, 10, 1920, 1080},
    {"1080p@29.97 DNxHD HQ", 26, "29.97", "SS_274M_P", 220, 8, 1920, 1080},
    {"1080p@29.97 DNxHD SQ", 27, "29.97", "SS_274M_P", 145, 8, 1920, 1080},
    {"1080p@25 DNxHD HQX", 0, "25", "SS_274M_P", 220, 10, 1920, 1080},
    {"1080p@25 DNxHD HQ", 1, "25", "SS_274M_P", 220, 8, 1920, 1080},
    {"1080p@25 DNxHD SQ", 2, "25", "SS_274M_P", 145, 8, 1920, 1080},
    {"1080p@25 DNxHD LB", 3, "25", "SS_274M_P", 36, 8, 1920, 1080},
    {"1080p@23.976 DNxHD HQX", 4, "23.976", "SS_274M_P", 220, 10, 1920, 1080},
    {"1080p@23.976 DNxHD HQ", 5, "23.976", "SS_274M_P", 220, 8, 1920, 1080},
    {"1080p@23.976 DNxHD SQ", 6, "23.976", "SS_274M_P", 145, 8, 1920, 1080},
    {"1080p@23.976 DNxHD LB", 7, "23.976", "SS_274M_P", 36, 8, 1920, 1080},
    {"1080p@24 DNxHD HQX", 8, "24", "SS_274M_P", 220, 10, 1920, 1080},
    {"1080p@24 DNxHD HQ", 9, "24", "SS_274M_P", 220, 8, 1920, 1080},
    {"1080p@24 DNxHD SQ", 10, "24", "SS_274M_P", 145, 8, 1920, 1080},
    {"1080p@24 DNxHD LB", 11, "24", "SS_274M_P", 36, 8, 1920, 1080},
    {"720p@59.94 DNxHD HQX", 12, "59.94", "SS_296M_P", 220, 10, 1280, 720},
    {"720p@59.94 DNxHD HQ", 13, "59.94", "SS_296M_P", 220, 8, 1280, 720},
    {"720p@59.94 DNxHD SQ", 14, "59.94", "SS_296M_P", 145, 8, 1280, 720},
    {"720p@23.976 DNxHD HQX", 15, "23.976", "SS_296M_P", 220, 10, 1280, 720},
    {"720p@23.976 DNxHD HQ", 16, "23.976", "SS_296M_P", 220, 8, 1280, 720},
    {"720p@23.976 DNxHD SQ", 17, "23.976", "SS_296M_P", 145, 8, 1280, 720},
    {"720p@29.97 DNxHD HQX", 18, "29.97", "SS_296M_P", 220, 10, 1280, 720},
    {"720p@29.97 DNxHD HQ", 19, "29.97", "SS_296M_P", 145, 8, 1280, 720},
    {"720p@29.97 DNxHD SQ", 20, "29.97", "SS_296M_P", 145, 8, 1280, 720},
    {"720p@25 DNxHD SQ", 21, "25", "SS_296M_P", 145, 8, 1280, 720},
    {"720p@50 DNxHD HQX", 22, "50", "SS_296M_P", 220, 10, 1280, 720},
    {"720p@50 DNxHD HQ", 23, "50", "SS_296M_P", 220, 8, 1280, 720},
    {"720p@50 DNxHD SQ", 24, "50", "SS_296M_P", 145, 8, 1280, 720},
};

QString const presetCodec = QStringLiteral("Avid::HD::DNxHD");

// Each text is also its item's data, which lets updateAvidExportGuiSettings read the choice
// through currentData.
void addTexts(QComboBox* box, QStringList const& texts)
{
    for (QString const& text : texts)
        box->addItem(text, text);
}

// A text that is not in the list leaves the box as it was.
void chooseText(QComboBox* box, QString const& text)
{
    int const index = box->findText(text, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

AvidExportSettingsDialog::AvidExportSettingsDialog(QWidget* parent)
    : AvidSettingsDialogBase(parent), m_codec(createComboBox())
{
    setWindowTitle(tr("Avid Settings"));
    for (AvidPreset const& preset : avidPresets)
        m_codec->addItem(QString::fromLatin1(preset.text), preset.value);
    // Read once here, this preference decides whether the group is built; without it m_advanced
    // and all its boxes stay null for the life of the dialog.
    bool const advanced = exportSettings().unsupportedDirectAvidCompressionAccess;
    if (advanced)
        m_codec->addItem(tr("Advanced Settings"), AdvancedSettings);
    // Position 0 is the row with value 25, not the row with value 0.
    m_codec->setCurrentIndex(0);
    column()->addLayout(createHLayout(tr("Avid Codec:"), m_codec, 6, 10, 10, 10, 10));
    if (advanced) {
        buildAdvancedGroup();
        column()->addWidget(m_advanced);
        // Connected only after the group is built, since the slot writes to its boxes.
        connect(m_codec, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &AvidExportSettingsDialog::onCodecComboBoxChanged);
    }
    finishAvidLayout();
    // The index was set before the connection existed, so the slot is called by hand to bring the
    // group in line with the first choice. Without the group it returns at once.
    onCodecComboBoxChanged(m_codec->currentIndex());
}

TovaTextBox* AvidExportSettingsDialog::createTextBox(int left, int top, int right, int bottom)
{
    auto* box = new TovaTextBox(this);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    box->setContentsMargins(left, top, right, bottom);
    return box;
}

void AvidExportSettingsDialog::buildAdvancedGroup()
{
    // The custom lists in these preferences are appended after the built-in entries of the three
    // combo boxes.
    ExportGuiSettings const& settings = exportSettings();
    m_advanced = new QGroupBox(tr("Advanced Settings"), this);
    auto* layout = new QVBoxLayout(m_advanced);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(
        new QLabel(tr("Unsupported Direct Avid Compression access.\nMost combinations will not work."), m_advanced));

    m_compressionType = createComboBox();
    // As a child of the group, the box is disabled and enabled together with it.
    m_compressionType->setParent(m_advanced);
    addTexts(m_compressionType,
             {"Avid::DV", "Avid::DVCPRO::25", "Avid::DVCPRO::50", "Avid::DVCPRO::100", "Avid::MPEG2::30",
              "Avid::MPEG2::40", "Avid::MPEG2::50", "Avid::MPEG2::LONGGOP", "Avid::HD1080p::DNxHD::145",
              "Avid::HD1080i::DNxHD::145", "Avid::HD720p::DNxHD::145", "Avid::HD::DNxHD", "Avid::HD::VC3",
              "Avid::JFIF::Meridien::10_1", "Avid::JFIF::Meridien::2_1", "Avid::JFIF::Meridien::3_1",
              "Avid::JFIF::Meridien::15_1s", "Avid::JFIF::Meridien::4_1s", "Avid::JFIF::Meridien::2_1s",
              "Avid::JFIF::Meridien::20_1", "Avid::JFIF::Meridien::3_1p", "Avid::JFIF::Meridien::2_1p",
              "Avid::JFIF::Meridien::35_1", "Avid::JFIF::Meridien::14_1", "Avid::JFIF::Meridien::28_1",
              "Avid::JFIF::Meridien::10_1m", "Avid::JFIF::Meridien::4_1m", "Avid::JFIF::Meridien::8_1m",
              "Avid::JFIF::Meridien::3_1m"});
    addTexts(m_compressionType, settings.unsupportedCustomDirectAvidCompressionCodecs);
    m_frameRate = createComboBox();
    m_frameRate->setParent(m_advanced);
    m_frameRate->setInsertPolicy(QComboBox::InsertAlphabetically);
    addTexts(m_frameRate, {"23.976", "24", "25", "29.97", "30", "50", "59.94", "60"});
    addTexts(m_frameRate, settings.unsupportedCustomDirectAvidCompressionFrameRates);
    m_signalStandard = createComboBox();
    m_signalStandard->setParent(m_advanced);
    addTexts(m_signalStandard, {"SS_525_60_I", "SS_525_60_P", "SS_625_50_I", "SS_625_50_P", "SS_274M_P",
                                "SS_274M_I", "SS_296M_P", "SS_CIF_P", "SS_QCIF_P", "SS_CUSTOM_TYPE"});
    addTexts(m_signalStandard, settings.unsupportedCustomDirectAvidCompressionSignalRates);

    // The range is set before the value, so that a start value such as 1920 is checked against the
    // new limits and not the old ones.
    auto number = [this](int minimum, int maximum, int value) {
        TovaTextBox* box = createTextBox(0, 0, 0, 0);
        box->setParent(m_advanced);
        box->setRange(minimum, maximum);
        box->setValue(value);
        return box;
    };
    m_bitRate = number(0, 999, 36);
    // The limit of 999 keeps the value within the 16 bits it is later cast to.
    m_componentBits = number(0, 999, 8);
    m_width = number(2, 99999, 1920);
    m_height = number(2, 99999, 1080);

    layout->addLayout(createHLayout(tr("Compression Type:"), m_compressionType, 2, 2, 2, 2, 2));
    layout->addLayout(createHLayout(tr("Frame Rate:"), m_frameRate, 2, 2, 2, 2, 2));
    layout->addLayout(createHLayout(tr("Signal Standard:"), m_signalStandard, 2, 2, 2, 2, 2));
    layout->addLayout(createHLayout(tr("Mbits per Second:"), m_bitRate, 2, 2, 2, 2, 2));
    layout->addLayout(createHLayout(tr("Component Bits:"), m_componentBits, 2, 2, 2, 2, 2));
    layout->addLayout(createHLayout(tr("Width:"), m_width, 2, 2, 2, 2, 2));
    layout->addLayout(createHLayout(tr("Height:"), m_height, 2, 2, 2, 2, 2));
    layout->addStretch();
}

// Fills the fields with defaults first, then overwrites them from the advanced boxes or from the
// matching preset. Option 21, for example, gives 25 fps, SS_296M_P, 145 Mbit/s, 8 bits and 1280 x
// 720, while the codec name remains presetCodec.
void AvidExportSettingsDialog::updateAvidExportGuiSettings()
{
    m_codecName = presetCodec;
    m_frameRateText = QStringLiteral("23.976");
    m_signalStandardText = QStringLiteral("SS_274M_P");
    m_bitRateValue = 220;
    m_componentBitsValue = 8;
    m_widthValue = 1920;
    m_heightValue = 1080;
    // The fallback -1 equals no preset and not AdvancedSettings, so the defaults above remain in
    // force.
    int const option = chosenValue(m_codec, -1);
    if (option == AdvancedSettings && m_advanced) {
        m_codecName = m_compressionType->currentData().toString();
        m_frameRateText = m_frameRate->currentData().toString();
        m_signalStandardText = m_signalStandard->currentData().toString();
        m_bitRateValue = m_bitRate->value();
        m_componentBitsValue = static_cast<std::uint16_t>(m_componentBits->value());
        m_widthValue = m_width->value();
        m_heightValue = m_height->value();
        return;
    }
    // The rows are searched by value because the table is in menu order and the value can't serve
    // as an index.
    for (AvidPreset const& preset : avidPresets) {
        if (preset.value == option) {
            m_frameRateText = QString::fromLatin1(preset.frameRate);
            m_signalStandardText = QString::fromLatin1(preset.signalStandard);
            m_bitRateValue = preset.bitRate;
            m_componentBitsValue = preset.componentBits;
            m_widthValue = preset.width;
            m_heightValue = preset.height;
            return;
        }
    }
}

void AvidExportSettingsDialog::onCodecComboBoxChanged(int index)
{
    if (!m_advanced)
        return;
    // An index of -1, which a combo box reports when nothing is selected, disables the group.
    m_advanced->setEnabled(index >= 0 && m_codec->itemData(index).toInt() == AdvancedSettings);
    // For a preset this loads the table values, which the lines below show in the disabled boxes.
    // For the advanced entry it reads the boxes themselves, so writing them back changes nothing.
    // Going from preset 21 to the advanced entry thus leaves 1280 x 720 at 145 Mbit/s as the
    // starting point for editing.
    updateAvidExportGuiSettings();
    chooseText(m_compressionType, m_codecName);
    chooseText(m_frameRate, m_frameRateText);
    chooseText(m_signalStandard, m_signalStandardText);
    m_bitRate->setValue(m_bitRateValue);
    m_componentBits->setValue(m_componentBitsValue);
    m_width->setValue(m_widthValue);
    m_height->setValue(m_heightValue);
}

void AvidExportSettingsDialog::setListIndex(AvidOptions option)
{
    // Stored settings may name the advanced entry, 28, while the preferences don't offer it;
    // findData then gives -1 and the choice stays.
    int const index = m_codec->findData(option);
    if (index >= 0)
        m_codec->setCurrentIndex(index);
}

void AvidExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("AVID"));
    if (!loadDocument(text, data))
        return;
    // Only the entry's number is read back; for a preset the table supplies the rest. The fallback
    // 0 selects 1080p@25 HQX.
    setListIndex(readInt(data, QStringLiteral("GuiSetting"), 0));
}

// Writes the fields as they were last updated, but takes GuiSetting straight from the codec box,
// so the two agree only after updateAvidExportGuiSettings. Width and height are not part of the
// document.
bool AvidExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(QStringLiteral("AVID"));
    data.addProperty(QStringLiteral("Codec"), m_codecName);
    data.addProperty(QStringLiteral("Framerate"), m_frameRateText);
    data.addProperty(QStringLiteral("SignalType"), m_signalStandardText);
    data.addProperty(QStringLiteral("BitRate"), m_bitRateValue);
    data.addProperty(QStringLiteral("BitWidth"), static_cast<int>(m_componentBitsValue));
    data.addProperty(QStringLiteral("GuiSetting"), chosenValue(m_codec));
    storeDocument(data);
    return true;
}

void AvidExportSettingsDialog::accept()
{
    // Needed even after a codec change has updated the fields, because edits in the advanced boxes
    // trigger no update of their own.
    updateAvidExportGuiSettings();
    storeShownSettings();
    // The size leaves the dialog only by this call, so it has to follow the update above.
    announceResolution(QSize(m_widthValue, m_heightValue));
    QDialog::accept();
}
