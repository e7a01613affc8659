/*
 * Builds the tab's controls, links dependent ones through signals, and copies their state to and
 * from a preset. Most values go straight into the ExportPreset; the 3D mode goes into the preset's
 * first format, by way of getFormat and setFormat. Combo boxes carry the stored number as item
 * data, so it need not equal the row. The enable slots change only whether a control can be used:
 * its value stays, and getPreset reads a disabled control like any other.
 */
#include "ui/export/dialog/SelectExporterOptionsPage.h"

#include "export/formats/ExportPreset.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Row of the Mitchell filter in the constructor's list, used when a preset names a filter the list
// lacks. It has to follow that entry if the list is reordered.
int const kMitchellIndex = 6;

// Selects by stored number, not by row. findData gives -1 for a number the box lacks, and the
// fallback, which is a row, is used instead. In the 3D list, 2 is found at row 1, while 9 is
// absent and falls back to row 0.
void selectData(QComboBox* box, int value, int fallback)
{
    int const index = box->findData(value);
    box->setCurrentIndex(index >= 0 ? index : fallback);
}

} // namespace

SelectExporterOptionsPage::SelectExporterOptionsPage(QWidget* parent)
    : QWidget(parent),
      m_scaling(new QComboBox),
      m_pppScalar(new QCheckBox(QStringLiteral("Prevent Negative Pixel Values (OpenEXR only)"))),
      m_softClamp(new QCheckBox(QStringLiteral("Soft Clamp (OpenEXR only)"))),
      m_smpte(new QCheckBox(QStringLiteral("Use restricted SMPTE range"))),
      m_voltrun(new QCheckBox(QStringLiteral("Use VOLTRun (software only)"))),
      m_frameOnly(new QCheckBox(QStringLiteral("Frame Only Mode"))),
      m_ignoreInOut(new QCheckBox(QStringLiteral("Ignore In and Out points"))),
      m_defaultHandles(new QCheckBox(QStringLiteral("Use default handle size"))),
      m_handleSlider(new TovaSliderFlat),
      m_handleBox(new TovaTextBox),
      m_mode3d(new QComboBox),
      m_timecode(new QComboBox)
{
    // The row doubles as the stored filter number, so inserting or reordering names changes what
    // saved presets mean. The loop bound must match the length of this table.
    static char const* const filters[] = {"Bilinear (fastest)",      "Bell (smoother)",      "Lanczos3 (sharper)",
                                          "Quadratic (smoother)",    "Cubic-bspline (smoother)",
                                          "CatmulRom (sharper)",     "Mitchell (smoother)",  "Gauss (smoother)",
                                          "WideGauss (smoothest)",   "Sinc (sharpest)",      "Keys (sharper)",
                                          "Thrumm (sharper)"};
    for (int i = 0; i < 12; ++i)
        m_scaling->addItem(QString::fromLatin1(filters[i]), i);

    // Each name carries its own stored number, so rows can be reordered here without changing the
    // meaning of saved presets.
    static std::pair<char const*, int> const modes[] = {
        {"Disabled", 0},           {"Side By Side", 2},          {"Left Top, Right Bottom", 4},
        {"Right Top, Left Bottom", 3}, {"Row Interleave Left", 5}, {"Row Interleave Right", 6},
        {"Pixel Interleave", 1},   {"Anaglyph Red/Cyan", 7},     {"Anaglyph Optimized", 8},
        {"Separate Eyes", 10},     {"Left Eye Only", 11},        {"Right Eye Only", 12}};
    for (auto const& mode : modes)
        m_mode3d->addItem(QString::fromLatin1(mode.first), mode.second);

    m_timecode->addItem(QStringLiteral("Absolute"), 0);
    m_timecode->addItem(QStringLiteral("Edge"), 1);

    auto* layout = new QVBoxLayout(this);

    auto* framing = new QGroupBox(QStringLiteral("Output Framing"));
    auto* framingLayout = new QVBoxLayout(framing);
    auto* scalingRow = new QHBoxLayout;
    scalingRow->addWidget(new QLabel(QStringLiteral("Software Scaling:")));
    scalingRow->addWidget(m_scaling);
    framingLayout->addLayout(scalingRow);
    framingLayout->addWidget(m_pppScalar);
    framingLayout->addWidget(m_softClamp);
    layout->addWidget(framing);

    auto* color = new QGroupBox(QStringLiteral("Color"));
    (new QVBoxLayout(color))->addWidget(m_smpte);
    layout->addWidget(color);

    auto* handles = new QGroupBox(QStringLiteral("Handles"));
    auto* handlesLayout = new QVBoxLayout(handles);
    handlesLayout->addWidget(m_ignoreInOut);
    handlesLayout->addWidget(m_defaultHandles);
    auto* handleRow = new QHBoxLayout;
    handleRow->setSpacing(5);
    m_handleSlider->setOrientation(Qt::Horizontal);
    m_handleSlider->setRange(0, 100);
    m_handleBox->setRange(0, 100);
    m_handleSlider->setValue(0);
    handleRow->addWidget(m_handleSlider);
    handleRow->addWidget(m_handleBox);
    handlesLayout->addLayout(handleRow);
    layout->addWidget(handles);

    auto* other = new QGroupBox(QStringLiteral("Other"));
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->setSpacing(10);
    otherLayout->addWidget(m_voltrun);
    otherLayout->addWidget(m_frameOnly);
    auto* timecodeRow = new QHBoxLayout;
    timecodeRow->addWidget(new QLabel(QStringLiteral("Timecode:")));
    timecodeRow->addWidget(m_timecode);
    otherLayout->addLayout(timecodeRow);
    layout->addWidget(other);

    auto* stereo = new QGroupBox(QStringLiteral("3D"));
    (new QVBoxLayout(stereo))->addWidget(m_mode3d);
    layout->addWidget(stereo);
    layout->addStretch(1);

    // Slider and box mirror each other. The loop ends because Qt emits valueChanged only on a real
    // change, and both use the range 0 to 100, so neither clamps a value the other accepts.
    connect(m_handleSlider, &QSlider::valueChanged, m_handleBox, &QSpinBox::setValue);
    connect(m_handleBox, QOverload<int>::of(&QSpinBox::valueChanged), m_handleSlider, &QSlider::setValue);
    connect(m_voltrun, &QCheckBox::toggled, m_frameOnly, &QWidget::setEnabled);
    // The box starts unchecked and has sent no toggled signal yet, so the starting state has to be
    // set by hand.
    m_frameOnly->setEnabled(false);
    connect(m_ignoreInOut, &QCheckBox::toggled, m_handleSlider, &QWidget::setDisabled);
    connect(m_ignoreInOut, &QCheckBox::toggled, m_defaultHandles, &QWidget::setDisabled);
    connect(m_defaultHandles, &QCheckBox::toggled, m_handleSlider, &QWidget::setDisabled);
    connect(m_defaultHandles, &QCheckBox::toggled, m_handleBox, &QWidget::setDisabled);
    // Done after the connections, so that this first toggle also disables the slider and the
    // number box.
    m_defaultHandles->setChecked(true);
    selectData(m_timecode, 0, 0);
    selectData(m_scaling, 6, 0);
}

void SelectExporterOptionsPage::getPreset(ExportPreset& preset) const
{
    preset.restrictColorRange = m_smpte->isChecked() ? 1 : 0;
    preset.useVoltrun = m_voltrun->isChecked();
    preset.useVoltrunFrameOnly = m_frameOnly->isChecked();
    preset.useDefaultHandles = m_defaultHandles->isChecked();
    preset.handlesSize = m_handleBox->value();
    preset.softwareZoomFilterType = m_scaling->currentData().toInt();
    preset.enablePPPScalar = m_pppScalar->isChecked();
    preset.enableSoftClamp = m_softClamp->isChecked();
    preset.useEdgeCode = m_timecode->currentData().toInt();
    preset.ignoreInOutPoints = m_ignoreInOut->isChecked();
    // A preset without a first format still receives all the values above; just the 3D mode is
    // dropped.
    if (!preset.formats.isEmpty() && preset.formats.first())
        getFormat(*preset.formats.first());
}

void SelectExporterOptionsPage::setPreset(ExportPreset const& preset)
{
    m_smpte->setChecked(preset.restrictColorRange != 0);
    m_voltrun->setChecked(preset.useVoltrun);
    m_frameOnly->setChecked(preset.useVoltrunFrameOnly);
    m_defaultHandles->setChecked(preset.useDefaultHandles);
    // The slider passes the value on to the number box. A size above 100 is clamped: 150 shows as
    // 100, and the next getPreset stores 100.
    m_handleSlider->setValue(preset.handlesSize);
    m_pppScalar->setChecked(preset.enablePPPScalar);
    m_softClamp->setChecked(preset.enableSoftClamp);
    selectData(m_scaling, preset.softwareZoomFilterType, kMitchellIndex);
    selectData(m_timecode, preset.useEdgeCode, 0);
    m_ignoreInOut->setChecked(preset.ignoreInOutPoints);
    if (!preset.formats.isEmpty() && preset.formats.first())
        setFormat(*preset.formats.first());
}

void SelectExporterOptionsPage::getFormat(ExportFormat& format) const
{
    // With no row selected, currentData is invalid and toInt gives 0, which is Disabled. The range
    // test keeps the cast within 0 to 17, though the list itself goes no higher than 12.
    int const mode = m_mode3d->currentData().toInt();
    format.export3dMode = static_cast<Export3dMode>(mode >= 0 && mode <= 17 ? mode : 0);
}

void SelectExporterOptionsPage::setFormat(ExportFormat const& format)
{
    // A mode the list does not offer is shown as Disabled, and the next getFormat then writes 0
    // over it.
    selectData(m_mode3d, format.export3dMode, 0);
}

void SelectExporterOptionsPage::setSMPTE(bool checked)
{
    m_smpte->setChecked(checked);
}

void SelectExporterOptionsPage::enableSMPTE(bool enabled)
{
    m_smpte->setEnabled(enabled);
}

void SelectExporterOptionsPage::enableSoftwareScaling(bool enabled)
{
    m_scaling->setEnabled(enabled);
}

void SelectExporterOptionsPage::enableUseVoltrun(bool enabled)
{
    // Disabling sends no toggled signal, so the frame-only box keeps the enabled state it had.
    m_voltrun->setEnabled(enabled);
}

void SelectExporterOptionsPage::enable3DOption(bool enabled)
{
    m_mode3d->setEnabled(enabled);
}

void SelectExporterOptionsPage::enableTimcodeOption(bool enabled)
{
    m_timecode->setEnabled(enabled);
}
