/*
 * Builds the panel of colour controls and passes edits on as signals, holding the values in the
 * controls themselves. A table gives each control its slider, label and outgoing signals;
 * buildControls creates the controls from it and relayControls connects them. Values and limits
 * come in through the setters, where range changes are silenced so that they do not look like
 * edits. Controls are grouped into sections whose headers carry reset buttons and a collapse
 * button. Creation has to come before relaying and before the first ranges, since both use the
 * control pointers unchecked.
 */
#include "ui/grading/colour/ColorCorrectionWidget.h"

#include "ui/grading/colour/Spacer.h"
#include "ui/grading/colour/TintTextConverter.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace ColorCorrectionWidgetTables {

// Describes one control. Both buildControls and relayControls index the table by Control, so a row
// out of order would give a control the label and signals of another. The signal names are strings
// that Qt checks at run time: a misspelt one compiles, and its connection fails with a warning.
struct ControlRow
{
    SliderTypes::SliderType slider;
    char const* label;
    char const* valueSignal;
    char const* deltaSignal;
    // May be null, in which case relayControls makes no reset connection for the row.
    char const* resetSignal;
};

// In the order of ColorCorrectionWidget::Control.
ControlRow const Controls[ColorCorrectionWidget::ControlCount] = {
    {SliderTypes::Kelvin, "Kelvin", SIGNAL(kelvinChanged(float)), SIGNAL(onKelvinDelta(double, double)),
     SIGNAL(resetKelvinToMeta())},
    {SliderTypes::Tint, "Tint", SIGNAL(tintChanged(float)), SIGNAL(onTintDelta(double, double)),
     SIGNAL(resetTintToMeta())},
    {SliderTypes::Right, "ISO", SIGNAL(isoChanged(float)), SIGNAL(onISODelta(double, double)),
     SIGNAL(resetIsoToMeta())},
    {SliderTypes::Right, "Exposure", SIGNAL(exposureChanged(float)), SIGNAL(onExposureDelta(double, double)),
     SIGNAL(resetExposureToMeta())},
    {SliderTypes::Right, "Contrast", SIGNAL(contrastChanged(float)), SIGNAL(onContrastDelta(double, double)),
     SIGNAL(resetContrastToMeta())},
    {SliderTypes::Right, "Brightness", SIGNAL(brightnessChanged(float)),
     SIGNAL(onBrightnessDelta(double, double)), SIGNAL(resetBrightnessToMeta())},
    {SliderTypes::Flat, "Saturation", SIGNAL(saturationChanged(float)),
     SIGNAL(onSaturationDelta(double, double)), SIGNAL(resetSaturationToMeta())},
    {SliderTypes::Red, "Red", SIGNAL(redGainChanged(float)), SIGNAL(onRedGainDelta(double, double)),
     SIGNAL(resetRedGainToMeta())},
    {SliderTypes::Green, "Green", SIGNAL(greenGainChanged(float)), SIGNAL(onGreenGainDelta(double, double)),
     SIGNAL(resetGreenGainToMeta())},
    {SliderTypes::Blue, "Blue", SIGNAL(blueGainChanged(float)), SIGNAL(onBlueGainDelta(double, double)),
     SIGNAL(resetBlueGainToMeta())},
    {SliderTypes::Flat, "Quarn Control", SIGNAL(quarnChanged(float)), SIGNAL(onQuarnDelta(double, double)),
     SIGNAL(resetQuarnToMeta())},
    // The Alt-click of exposure adjust sends both of its resets (onExposureAdjustOptionClicked).
    {SliderTypes::Flat, "Exposure Adjust", SIGNAL(exposureAdjustChanged(float)),
     SIGNAL(onExposureAdjustDelta(double, double)), nullptr},
    {SliderTypes::Flat, "Shadow", SIGNAL(shadowChanged(float)), SIGNAL(onShadowDelta(double, double)),
     SIGNAL(resetShadowToMeta())},
    {SliderTypes::Flat, "HLQ", SIGNAL(hlqChanged(float)), SIGNAL(onHLQDelta(double, double)),
     SIGNAL(resetHlqToMeta())},
    {SliderTypes::Flat, "Sharpness", SIGNAL(sharpnessChanged(float)),
     SIGNAL(onSharpnessDelta(double, double)), SIGNAL(resetSharpnessToMeta())},
    {SliderTypes::Flat, "Denoise", SIGNAL(denoiseChanged(float)), SIGNAL(onDenoiseDelta(double, double)),
     SIGNAL(resetDenoiseToMeta())},
    {SliderTypes::Flat, "Detail", SIGNAL(detailChanged(float)), SIGNAL(onDetailDelta(double, double)),
     SIGNAL(resetDetailToMeta())},
};

// Common width of the section headers; titleSection shares it out between a title and its line.
int const SeparatorWidth = 280;

} // namespace ColorCorrectionWidgetTables

QColor const ColorCorrectionWidget::LegacyItemColor(233, 39, 14, 255);
QColor const ColorCorrectionWidget::ItemColor(234, 168, 49, 175);

ColorCorrectionWidget::ColorCorrectionWidget(QWidget* parent) : QWidget(parent)
{
    using namespace ColorCorrectionWidgetTables;
    setOfferedLists(false);

    // The three QLM2 sections name slots of this class, which translate a section reset into the
    // signal for the values inside it. The sections further down name signals, so their header
    // buttons are relayed without code in between.
    buildSection(Qlm2Section1, SLOT(resetQlm2Section1ToMeta()), SLOT(resetQlm2Section1ToDefault()),
                 SLOT(collapseQlm2Section1(bool)));
    buildSection(Qlm2Section2, SLOT(resetQlm2Section2ToMeta()), SLOT(resetQlm2Section2ToDefault()),
                 SLOT(collapseQlm2Section2(bool)));
    buildSection(Qlm2Section3, SLOT(resetQlm2Section3ToMeta()), SLOT(resetQlm2Section3ToDefault()),
                 SLOT(collapseQlm2Section3(bool)));
    // A folded row with only a line on it says nothing of what it holds.
    titleSection(Qlm2Section1, tr("Output Transform"));
    titleSection(Qlm2Section2, tr("ISO and Exposure"));
    titleSection(Qlm2Section3, tr("White Balance"));
    buildSection(GammaColorSpaces, SIGNAL(resetGammaColorSpacesToMeta()),
                 SIGNAL(resetGammaColorSpacesToDefault()), SLOT(collapseGammaColorSpaces(bool)));
    buildSection(WhiteBalance, SIGNAL(resetWhiteBalanceToMeta()), SIGNAL(resetWhiteBalanceToDefault()),
                 SLOT(collapseWhiteBalance(bool)));
    buildSection(IsoQuarnShadowHlq, SIGNAL(resetIsoQuarnShadowHlqToMeta()),
                 SIGNAL(resetIsoQuarnShadowHlqToDefault()), SLOT(collapseIsoQuarnShadowHlq(bool)));
    buildSection(SatContrastBrightExposure, SIGNAL(resetSatContrastBrightExposureToMeta()),
                 SIGNAL(resetSatContrastBrightExposureToDefault()),
                 SLOT(collapseSatContrastBrightExposure(bool)));
    buildSection(Gains, SIGNAL(resetGainsToMeta()), SIGNAL(resetGainsToDefault()), SLOT(collapseGains(bool)));
    buildSection(DetailDenoiseOlpf, SIGNAL(resetDetailDenoiseOLPFToMeta()),
                 SIGNAL(resetDetailDenoiseOLPFToDefault()), SLOT(collapseDetail(bool)));

    // The controls have to exist before they are laid out, relayed or given ranges. The ranges
    // come after the relays, but nothing outside can be connected to this widget while its
    // constructor runs.
    buildControls();
    do_grid_layout_qlm1();

    // Without a focus policy these three do not take the keyboard focus when clicked or tabbed
    // through.
    m_pickerButton->setFocusPolicy(Qt::NoFocus);
    m_gammaCurveBox->setFocusPolicy(Qt::NoFocus);
    m_colorSpaceBox->setFocusPolicy(Qt::NoFocus);

    relayControls();
    m_controls[Kelvin]->setMapIntegerValues(false);
    setConstructionRanges();
    toggleShowAdvancedControls(false);
}

ColorCorrectionWidget::~ColorCorrectionWidget() = default;

// Makes the header and collapse button of a section. The two reset arguments may be signals or
// slots, because the SIGNAL and SLOT macros mark the string with its kind and the string form of
// connect accepts either as receiver.
void ColorCorrectionWidget::buildSection(Section which, char const* metaMember, char const* defaultMember,
                                         char const* collapseSlot)
{
    SectionParts& parts = m_sections[which];
    parts.header = new QWidget(this);
    parts.header->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = TovaResetButtons::createSeparatorLayout(this, metaMember, defaultMember,
                                                               ColorCorrectionWidgetTables::SeparatorWidth);
    parts.header->setLayout(row);
    parts.button = TovaWidgetFactory::newCollapseButtonRD(this);
    // Set before the connection, so the starting state does not call the collapse slot.
    parts.button->setChecked(false);
    connect(parts.button, SIGNAL(toggled(bool)), this, collapseSlot);
}

// Puts a title in front of the line in a section's header. It expects buildSection to have run and
// the first item of the row to be the line; if that item is no frame, the header stays untitled.
// Call it once for a section: a QLabel is itself a QFrame, so a second call would take the title
// for the line.
void ColorCorrectionWidget::titleSection(Section which, QString const& title)
{
    SectionParts& parts = m_sections[which];
    auto* const row = qobject_cast<QHBoxLayout*>(parts.header->layout());
    auto* const line = row ? qobject_cast<QFrame*>(row->itemAt(0)->widget()) : nullptr;
    if (!line)
        return;
    auto* const label = new QLabel(title, parts.header);
    label->setObjectName(QStringLiteral("sectionTitle"));
    row->insertWidget(0, label);
    // The row keeps its width: the line gives up the title's room.
    label->ensurePolished();
    // A title 100 wide with a spacing of 6 leaves 280 - 100 - 6 = 174 for the line. A title of 270
    // would leave 4, and the line then keeps its minimum of 20.
    int const room = ColorCorrectionWidgetTables::SeparatorWidth - label->sizeHint().width() - row->spacing();
    line->setFixedWidth(std::max(20, room));
}

// Creates the controls, their labels and the other widgets, and leaves placing them to the layout
// code. Qt's default tab order follows the order of creation, so moving these lines can change how
// Tab travels through the panel.
void ColorCorrectionWidget::buildControls()
{
    using namespace ColorCorrectionWidgetTables;
    // Stores a control and its label under the same index, on which setEnabledWithLabel depends.
    auto const make = [this](Control which) {
        m_controls[which] = new TovaCorrectionControl(Controls[which].slider, false, this);
        m_labels[which] = new QLabel(QString::fromLatin1(Controls[which].label), this);
    };
    // White balance, picker, detail controls, BEB, gamma, bypass, colour space, spacers, gains and the rest.
    make(Kelvin);
    make(Tint);
    m_pickerButton = new TovaEyeDropperButton(this);
    m_pickerLabel = new QLabel(QStringLiteral("Pick WB"), this);
    make(Sharpness);
    make(Denoise);
    make(Detail);

    m_bebBox = new TovaCheckBox(this, true);
    m_bebBox->setChecked(true);
    m_bebBox->setMinimumHeight(19);
    m_bebLabel = new QLabel(QStringLiteral("B.E.B."), this);

    m_gammaCurveBox = new TovaDropDown(this);
    m_gammaCurveBox->setMaximumHeight(20);
    m_gammaCurveBox->setMinimumWidth(180);
    m_gammaCurveBox->setMaxVisibleItems(20);
    m_gammaCurveBox->setIconSize(QSize(120, 16));
    m_gammaCurveLabel = new QLabel(QStringLiteral("Gamma Curve"), this);

    m_bypassBox = new TovaCheckBox(tr("Bypass QLM2 Output Transform"), this, true);
    m_bypassBox->setChecked(true);
    m_bypassBox->setMinimumHeight(19);
    m_bypassBox->setToolTip(
        QStringLiteral("Overrides Monitor and Export Output Transform with ZARNWideGamutRGB / LogM4P"));

    m_colorSpaceBox = new TovaDropDown(this);
    m_colorSpaceBox->setMaximumHeight(20);
    m_colorSpaceBox->setMinimumWidth(180);
    m_colorSpaceBox->setIconSize(QSize(120, 16));
    m_colorSpaceLabel = new QLabel(QStringLiteral("Color Space"), this);

    m_narrowSpacer = new Spacer(3, this);
    m_narrowSpacer->setFixedWidth(16);
    m_wideSpacer = new Spacer(3, this);
    m_wideSpacer->setFixedWidth(200);
    m_gapSpacer = new Spacer(3, this);

    make(RedGain);
    make(GreenGain);
    make(BlueGain);
    make(Saturation);
    make(Exposure);
    make(Contrast);
    make(Brightness);

    make(Iso);
    // A second pointer to the label made by the line above, not a widget of its own, so a change
    // through either one is seen through both.
    m_isoTextLabel = m_labels[Iso];
    m_lowLightBadge = new QLabel(QStringLiteral(" LL "), this);
    m_lowLightBadge->setObjectName(QStringLiteral("IsoLowLightLabel"));
    m_lowLightBadge->setToolTip(QStringLiteral("Low Light Mode Enabled"));
    m_lowLightBadge->setStyleSheet(
        QStringLiteral("background-color : rgba(165, 165, 165, 175); color : #232323; "));
    m_isoBlankLabel = new QLabel(QStringLiteral("  "), this);

    make(Hlq);
    // Made although it starts hidden, because relayControls goes through every index and setHLQ
    // and setHLQLimits use the pointer unchecked.
    m_controls[Hlq]->hide();
    m_labels[Hlq]->hide();
    make(Quarn);
    m_labels[Quarn]->setObjectName(QStringLiteral("QuarnControlLabel"));
    make(ExposureAdjust);
    make(Shadow);
    m_bottomFiller = new Spacer(1, this);
}

// Connects the controls' signals directly to signals of this widget, so an edit passes through
// without a handler. Slots are used where something has to be added, as for the check boxes, the
// two drop-downs and exposure adjust.
void ColorCorrectionWidget::relayControls()
{
    using namespace ColorCorrectionWidgetTables;
    for (int i = 0; i < ControlCount; ++i) {
        TovaCorrectionControl* const c = m_controls[i];
        ControlRow const& row = Controls[i];
        connect(c, SIGNAL(editingStarted()), this, SIGNAL(editingStarted()));
        connect(c, SIGNAL(editingFinished()), this, SIGNAL(editingFinished()));
        connect(c, SIGNAL(valueChanged(float)), this, row.valueSignal);
        connect(c, SIGNAL(valueDelta(double, double)), this, row.deltaSignal);
        // Exposure adjust has no entry here; the connection after the loop serves it, since one
        // click there has to send two signals.
        if (row.resetSignal)
            connect(c, SIGNAL(optionClicked()), this, row.resetSignal);
    }
    connect(m_controls[ExposureAdjust], SIGNAL(optionClicked()), this, SLOT(onExposureAdjustOptionClicked()));
    connect(m_pickerButton, SIGNAL(clicked()), this, SIGNAL(pickingStarted()));
    connect(m_gammaCurveBox, SIGNAL(optionClicked()), this, SIGNAL(resetGammaSpaceToMeta()));
    connect(m_colorSpaceBox, SIGNAL(optionClicked()), this, SIGNAL(resetColorSpaceToMeta()));
    connect(m_gammaCurveBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onGammaSpaceChanged(int)));
    connect(m_colorSpaceBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onColorSpaceChanged(int)));
    connect(m_bebBox, SIGNAL(pressed()), this, SIGNAL(editingStarted()));
    connect(m_bebBox, SIGNAL(released()), this, SIGNAL(editingFinished()));
    connect(m_bebBox, SIGNAL(optionClicked()), this, SIGNAL(resetBEBToMeta()));
    // Qt sends clicked for an action by the user and not for setChecked, so the handler is about
    // edits and not about a state set by code.
    connect(m_bebBox, SIGNAL(clicked(bool)), this, SLOT(onBebClicked(bool)));
    connect(m_bypassBox, SIGNAL(pressed()), this, SIGNAL(editingStarted()));
    connect(m_bypassBox, SIGNAL(released()), this, SIGNAL(editingFinished()));
    connect(m_bypassBox, SIGNAL(optionClicked()), this, SIGNAL(resetQlm2AdvancedToMeta()));
    connect(m_bypassBox, SIGNAL(clicked(bool)), this, SLOT(onBypassClicked(bool)));
}

// Gives the controls usable ranges until the limit setters replace them. In the long form of
// setRanges the slider's whole-number ends come first, then the value's ends, the step, the scale
// between value and slider, and the decimals.
void ColorCorrectionWidget::setConstructionRanges()
{
    m_controls[Tint]->getSpinBox()->setConverter(&TintTextConverter::canHandle,
                                                 &TintTextConverter::textFromValue);
    // ISO takes a list of allowed values instead of a continuous range; it holds the single value
    // 0 until setISOLimits is called.
    m_controls[Iso]->setRanges(QList<double>{0.0}, 0);
    // With a scale of 1000 the slider's 0 to 1000 covers 0.000 to 1.000, so position 250 stands
    // for 0.25.
    for (Control c : {Exposure, Contrast, Brightness})
        m_controls[c]->setRanges(0, 1000, 0.0, 1.0, 0.001, 1000.0, 3);
    // Here the scale is 10, so position 35 stands for 3.5. The later limit setters change both
    // controls to steps of a thousandth.
    for (Control c : {Quarn, ExposureAdjust})
        m_controls[c]->setRanges(-80, 80, -8.0, 8.0, 0.1, 10.0, 1);
    m_controls[Shadow]->setRanges(-2000, 2000, -2.0, 2.0, 0.001, 1000.0, 3);
    m_controls[Hlq]->setRanges(0, 1000, 0.0, 1.0, 0.001, 1000.0, 3);
    struct IntegerRange
    {
        Control control;
        int maximum;
    };
    for (IntegerRange const r :
         {IntegerRange{Sharpness, 3}, IntegerRange{Denoise, 6}, IntegerRange{Detail, 2}}) {
        // Slider and value are the same number here, so sharpness has the four settings 0, 1, 2
        // and 3.
        m_controls[r.control]->setRanges(0, r.maximum, 0.0, r.maximum, 1.0, 1.0, 0);
        m_controls[r.control]->setMapIntegerValues(false);
    }
}

// Sends the meta reset first and the default reset second; directly connected receivers handle
// them in that order.
void ColorCorrectionWidget::onExposureAdjustOptionClicked()
{
    emit resetExposureAdjustToMeta();
    emit resetExposureAdjustToDefault();
}

// Reports the new state twice, once as a value and once as a change. A two-state box needs no old
// value in the second signal, as it is the opposite of the new one; onBypassClicked works the same
// way.
void ColorCorrectionWidget::onBebClicked(bool checked)
{
    emit bebChanged(checked);
    emit onBEBDelta(checked);
}

void ColorCorrectionWidget::onBypassClicked(bool checked)
{
    emit qlm2AdvancedChanged(checked);
    emit onQlm2AdvancedDelta(checked);
}

// ---- Values ----

void ColorCorrectionWidget::setKelvin(float v)
{
    // The value setters do not block signals, so whatever the control emits on setValue is relayed
    // like any other change. A caller that wants silence has to block this widget's signals
    // itself.
    m_controls[Kelvin]->setValue(v);
}
void ColorCorrectionWidget::setTint(float v)
{
    m_controls[Tint]->setValue(v);
}
void ColorCorrectionWidget::setSaturation(float value)
{
    m_controls[Saturation]->setValue(value);
}
void ColorCorrectionWidget::setRedGain(float value)
{
    m_controls[RedGain]->setValue(value);
}
void ColorCorrectionWidget::setGreenGain(float value)
{
    m_controls[GreenGain]->setValue(value);
}
void ColorCorrectionWidget::setBlueGain(float value)
{
    m_controls[BlueGain]->setValue(value);
}
void ColorCorrectionWidget::setBrightness(float value)
{
    m_controls[Brightness]->setValue(value);
}
void ColorCorrectionWidget::setContrast(float value)
{
    m_controls[Contrast]->setValue(value);
}
void ColorCorrectionWidget::setHLQ(float value)
{
    m_controls[Hlq]->setValue(value);
}
void ColorCorrectionWidget::setExposure(float value)
{
    m_controls[Exposure]->setValue(value);
}
void ColorCorrectionWidget::setExposureAdjust(float value)
{
    m_controls[ExposureAdjust]->setValue(value);
}
void ColorCorrectionWidget::setISO(float value)
{
    m_controls[Iso]->setValue(value);
}
void ColorCorrectionWidget::setQuarn(float value)
{
    m_controls[Quarn]->setValue(value);
}
void ColorCorrectionWidget::setShadow(float value)
{
    m_controls[Shadow]->setValue(value);
}
void ColorCorrectionWidget::setDenoise(float value)
{
    m_controls[Denoise]->setValue(value);
}
void ColorCorrectionWidget::setSharpness(float value)
{
    m_controls[Sharpness]->setValue(value);
}
void ColorCorrectionWidget::setDetail(float value)
{
    m_controls[Detail]->setValue(value);
}
void ColorCorrectionWidget::setBEB(bool value)
{
    m_bebBox->setValue(value);
}
void ColorCorrectionWidget::setQlm2Advanced(bool value)
{
    m_bypassBox->setValue(value);
}

// ---- Limits ----

void ColorCorrectionWidget::applyLinearLimits(Control which, int sliderMin, int sliderMax, float min,
                                              float max, double step, double scale, int decimals)
{
    // The slider's ends and the value's ends are separate arguments, and scale has to fit both: a
    // value of 0.5 at scale 1000 belongs to position 500.
    TovaCorrectionControl* const c = m_controls[which];
    // A range change can move the slider; that move must not travel to the controller as an edit.
    QSignalBlocker const controlBlocker(c);
    // Blocking the control stops just what the control emits itself. Its slider is an object of
    // its own whose signals would still reach others, so it needs a blocker too. Both end with
    // this method, so a default set by the caller afterwards is not silenced.
    QSignalBlocker const sliderBlocker(c->getSlider());
    c->setRanges(sliderMin, sliderMax, min, max, step, scale, decimals);
}

void ColorCorrectionWidget::applyThousandthsLimits(Control which, float min, float max)
{
    // Truncated toward zero, as the slider's ends always were.
    applyLinearLimits(which, static_cast<int>(min * 1000.0), static_cast<int>(max * 1000.0), min, max, 0.001,
                      1000.0, 3);
}

// The slider keeps its ends at 1800 and 9400 whatever limits are passed; min and max apply to the
// value. As in the other limit setters, the default is set after the range, because a control
// still on its old range might not accept it.
void ColorCorrectionWidget::setKelvinLimits(float min, float max, float def)
{
    applyLinearLimits(Kelvin, 1800, 9400, min, max, 1.0, 1.0, 0);
    setKelvin(def);
}

void ColorCorrectionWidget::setTintLimits(float min, float max, float def)
{
    applyThousandthsLimits(Tint, min, max);
    setTint(def);
}

void ColorCorrectionWidget::setSaturationLimits(float min, float max, float def)
{
    applyThousandthsLimits(Saturation, min, max);
    setSaturation(def);
}

// The three gains share limits and default. Their slider ends are fixed at 0 and 2000, which at
// scale 1000 is 0.000 to 2.000, and do not follow min and max.
void ColorCorrectionWidget::setGainsLimits(float min, float max, float def)
{
    for (Control c : {RedGain, GreenGain, BlueGain}) {
        applyLinearLimits(c, 0, 2000, min, max, 0.001, 1000.0, 3);
        m_controls[c]->setValue(def);
    }
}

void ColorCorrectionWidget::setBrightnessLimits(float min, float max, float def)
{
    applyThousandthsLimits(Brightness, min, max);
    setBrightness(def);
}

void ColorCorrectionWidget::setContrastLimits(float min, float max, float def)
{
    applyThousandthsLimits(Contrast, min, max);
    setContrast(def);
}

void ColorCorrectionWidget::setHLQLimits(float min, float max, float def)
{
    applyThousandthsLimits(Hlq, min, max);
    setHLQ(def);
}

void ColorCorrectionWidget::setExposureLimits(float min, float max, float def)
{
    applyThousandthsLimits(Exposure, min, max);
    setExposure(def);
}

void ColorCorrectionWidget::setExposureAdjustLimits(float min, float max, float def)
{
    applyThousandthsLimits(ExposureAdjust, min, max);
    setExposureAdjust(def);
}

// Takes the allowed ISO values as an array with its length. The default is an ISO value and not an
// index: with 250, 320 and 400 in the array, 320 selects the middle one. A null array or a count
// of 0 passes an empty list on.
void ColorCorrectionWidget::setISOLimits(const size_t* values, size_t count, size_t def)
{
    QList<double> list;
    for (size_t i = 0; values && i < count; ++i)
        list.append(static_cast<double>(values[i]));
    TovaCorrectionControl* const c = m_controls[Iso];
    {
        // The inner scope ends both blockers before setISO, so the default goes out with signals
        // enabled, as in the other limit setters.
        QSignalBlocker const controlBlocker(c);
        QSignalBlocker const sliderBlocker(c->getSlider());
        c->setRanges(list, 0);
    }
    setISO(static_cast<float>(def));
}

void ColorCorrectionWidget::setQuarnLimits(float min, float max, float def)
{
    // Exposure adjust gets the same range but keeps its value, as just quarn receives the default.
    // If it needs limits of its own, setExposureAdjustLimits has to be called after this.
    for (Control c : {Quarn, ExposureAdjust})
        applyThousandthsLimits(c, min, max);
    setQuarn(def);
}

void ColorCorrectionWidget::setShadowLimits(float min, float max, float def)
{
    applyThousandthsLimits(Shadow, min, max);
    setShadow(def);
}

// Whole-number settings with step and scale 1, so slider position and value are equal; sharpness
// and detail do the same.
void ColorCorrectionWidget::setDenoiseLimits(int min, int max, int def)
{
    applyLinearLimits(Denoise, min, max, float(min), float(max), 1.0, 1.0, 0);
    setDenoise(float(def));
}

void ColorCorrectionWidget::setSharpnessLimits(int min, int max, int def)
{
    applyLinearLimits(Sharpness, min, max, float(min), float(max), 1.0, 1.0, 0);
    setSharpness(float(def));
}

void ColorCorrectionWidget::setDetailLimits(int min, int max, int def)
{
    applyLinearLimits(Detail, min, max, float(min), float(max), 1.0, 1.0, 0);
    setDetail(float(def));
}

// ---- Availability ----

void ColorCorrectionWidget::setEnabledWithLabel(Control which, bool enabled)
{
    // Control and label change together here. The setters for Kelvin, tint and saturation switch
    // the control alone and leave the label's look as it is.
    m_controls[which]->setEnabled(enabled);
    m_labels[which]->setEnabled(enabled);
}

// Switches the eyedropper button and nothing else; Kelvin and tint have setters of their own.
void ColorCorrectionWidget::setWhiteBalanceEnabled(bool enabled)
{
    m_pickerButton->setEnabled(enabled);
}
void ColorCorrectionWidget::setKelvinEnabled(bool enabled)
{
    m_controls[Kelvin]->setEnabled(enabled);
}
void ColorCorrectionWidget::setTintEnabled(bool enabled)
{
    m_controls[Tint]->setEnabled(enabled);
}
void ColorCorrectionWidget::setSaturationEnabled(bool enabled)
{
    m_controls[Saturation]->setEnabled(enabled);
}
void ColorCorrectionWidget::setHLQEnabled(bool enabled)
{
    setEnabledWithLabel(Hlq, enabled);
}
void ColorCorrectionWidget::setDenoiseEnabled(bool enabled)
{
    setEnabledWithLabel(Denoise, enabled);
}
void ColorCorrectionWidget::setSharpnessEnabled(bool enabled)
{
    setEnabledWithLabel(Sharpness, enabled);
}
void ColorCorrectionWidget::setDetailEnabled(bool enabled)
{
    setEnabledWithLabel(Detail, enabled);
}
void ColorCorrectionWidget::setColorSpaceEnabled(bool enabled)
{
    m_colorSpaceBox->setEnabled(enabled);
}

// Disabling also clears the box, so an unavailable option does not stay ticked. Enabling does not
// bring the old state back; the caller has to set it again with setBEB.
void ColorCorrectionWidget::setBEBEnabled(bool enabled)
{
    if (!enabled)
        m_bebBox->setValue(false);
    m_bebBox->setEnabled(enabled);
    m_bebLabel->setEnabled(enabled);
}

// Sets both halves of the white balance as one change. Going from 5600 and 0 to 3200 and 5 ends in
// a single onWhiteBalanceDelta with 5600, 3200, 0 and 5, so a receiver can treat the pair as one
// step.
void ColorCorrectionWidget::setWhiteBalance(float kelvin, float tint)
{
    // The old values have to be read before the setters run, since the controls are the place
    // where they are kept.
    double const oldKelvin = m_controls[Kelvin]->value();
    double const oldTint = m_controls[Tint]->value();
    setKelvin(kelvin);
    setTint(tint);
    emit kelvinChanged(kelvin);
    emit tintChanged(tint);
    emit onWhiteBalanceDelta(oldKelvin, kelvin, oldTint, tint);
}

// ---- Sections ----

void ColorCorrectionWidget::collapseSection(Section which, bool collapse)
{
    // Only the current layout's sections have a collapser.
    if (GridLayoutRowCollapser* c = m_sections[which].collapser)
        c->collapse(collapse);
}

// The collapse button's toggled signal carries a bool and no section, so each section needs a slot
// of its own to add that.
void ColorCorrectionWidget::collapseGammaColorSpaces(bool collapse)
{
    collapseSection(GammaColorSpaces, collapse);
}
void ColorCorrectionWidget::collapseWhiteBalance(bool collapse)
{
    collapseSection(WhiteBalance, collapse);
}
void ColorCorrectionWidget::collapseIsoQuarnShadowHlq(bool collapse)
{
    collapseSection(IsoQuarnShadowHlq, collapse);
}
void ColorCorrectionWidget::collapseSatContrastBrightExposure(bool collapse)
{
    collapseSection(SatContrastBrightExposure, collapse);
}
void ColorCorrectionWidget::collapseGains(bool collapse)
{
    collapseSection(Gains, collapse);
}
void ColorCorrectionWidget::collapseDetail(bool collapse)
{
    collapseSection(DetailDenoiseOlpf, collapse);
}
void ColorCorrectionWidget::collapseQlm2Section1(bool collapse)
{
    collapseSection(Qlm2Section1, collapse);
}
void ColorCorrectionWidget::collapseQlm2Section2(bool collapse)
{
    collapseSection(Qlm2Section2, collapse);
}
void ColorCorrectionWidget::collapseQlm2Section3(bool collapse)
{
    collapseSection(Qlm2Section3, collapse);
}

// The header of the first QLM2 section resets what its title, Output Transform, covers: the bypass
// box, through the same meta signal that the box's own option click sends.
void ColorCorrectionWidget::resetQlm2Section1ToMeta()
{
    emit resetQlm2AdvancedToMeta();
}
void ColorCorrectionWidget::resetQlm2Section1ToDefault()
{
    emit resetQlm2AdvancedToDefault();
}
// The second QLM2 section holds ISO and exposure, and one combined signal resets both, where the
// controls' own option clicks reset them singly.
void ColorCorrectionWidget::resetQlm2Section2ToMeta()
{
    emit resetIsoExposureToMeta();
}
void ColorCorrectionWidget::resetQlm2Section2ToDefault()
{
    emit resetIsoExposureToDefault();
}
// The third QLM2 section resets Kelvin and tint together. It has a signal of its own, apart from
// the one the WhiteBalance section's header sends, so a receiver has to connect to both.
void ColorCorrectionWidget::resetQlm2Section3ToMeta()
{
    emit resetKelvinTintToMeta();
}
void ColorCorrectionWidget::resetQlm2Section3ToDefault()
{
    emit resetKelvinTintToDefault();
}
