/*
 * Shows and edits the HDR blend settings of the displayed clip. The viewer hands a clip to
 * setClip(), which fills the mode menu and copies the clip's settings into the controls with their
 * signals blocked. User edits go the other way: they are written straight into the clip's shared
 * settings object, then announced by changed() for slider moves or batchUpdateRequested() for mode
 * choices and typed values. Both sliders edit the same bias value, and the mode decides which of
 * them shows it. Menu items, stacked pages and the Page values must keep one common order.
 */
#include "ui/grading/colour/HdrWidget.h"

#include "effects/HdrBlendSettings.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageHdrEffect.h"
#include "look/ClipLookSettings.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <boost/pointer_cast.hpp>

namespace HdrWidgetPages {

// Each value is an index into m_pages and also into m_modeBox, so the order here must match the
// addWidget() calls in the constructor and the addItem() calls in setupHdrSettingsMenu().
enum Page
{
    AFrame = 0,
    XFrame = 1,
    SimpleBlend = 2,
    Sennavel = 3
};

// The row layout makes the page the parent of slider and spin box. The page itself has no parent
// until it is added to m_pages.
QWidget* sliderPage(TovaSlider* slider, TovaDoubleSpinBox* spinBox)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(slider);
    row->addWidget(spinBox);
    row->addStretch();
    return page;
}

} // namespace HdrWidgetPages

// Most widgets are created without a parent and get one when their layouts are installed under
// m_container, which this widget owns.
HdrWidget::HdrWidget(QWidget* parent)
    : QWidget(parent), m_modeBox(new TovaDropDown), m_biasSlider(new TovaSlider(nullptr, true)),
      m_biasSpinBox(new TovaDoubleSpinBox(nullptr, true, true)),
      m_compressionSlider(new TovaSlider(nullptr, true)),
      m_compressionSpinBox(new TovaDoubleSpinBox(nullptr, true, true)), m_pages(new QStackedLayout),
      m_container(new QWidget(this))
{
    using namespace HdrWidgetPages;
    auto* modeLabel = new QLabel(QStringLiteral("HDR Mode:"));
    m_modeBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so showing a
    // clip does not write its settings back.
    connect(m_modeBox, SIGNAL(activated(int)), this, SLOT(onHdrModeIndexChanged(int)));

    for (TovaSlider* slider : {m_biasSlider, m_compressionSlider}) {
        slider->setOrientation(Qt::Horizontal);
        // Sliders hold integers, so a position is the value in thousandths: -1000 to 1000 stands
        // for -1.0 to 1.0, matching the three decimals of the spin boxes.
        slider->setRange(-1000, 1000);
    }
    for (TovaDoubleSpinBox* spinBox : {m_biasSpinBox, m_compressionSpinBox}) {
        spinBox->setRange(-1.0, 1.0);
        spinBox->setSingleStep(0.01);
        spinBox->setDecimals(3);
    }
    // Only dragging and releasing apply a slider; its valueChanged stays unconnected.
    connect(m_biasSlider, SIGNAL(sliderPressed()), this, SLOT(onHdrBlendBiasSliderPressed()));
    connect(m_biasSlider, SIGNAL(sliderReleased()), this, SLOT(onHdrBlendBiasSliderReleased()));
    connect(m_biasSlider, SIGNAL(sliderMoved(int)), this, SLOT(onHdrBlendBiasSliderMoved(int)));
    connect(m_biasSpinBox, SIGNAL(editingFinished()), this, SLOT(onHdrBlendBiasSpinBoxChanged()));
    connect(m_compressionSlider, SIGNAL(sliderPressed()), this,
            SLOT(onHdrHighlightCompressionSliderPressed()));
    connect(m_compressionSlider, SIGNAL(sliderReleased()), this,
            SLOT(onHdrHighlightCompressionSliderReleased()));
    connect(m_compressionSlider, SIGNAL(sliderMoved(int)), this,
            SLOT(onHdrHighlightCompressionSliderMoved(int)));
    connect(m_compressionSpinBox, SIGNAL(editingFinished()), this,
            SLOT(onHdrHighlightCompressionSpinBoxChanged()));

    // Empty pages for AFrame and XFrame, which have no value to adjust; they keep the slider pages
    // at indices 2 and 3.
    m_pages->addWidget(new QWidget);
    m_pages->addWidget(new QWidget);
    m_pages->addWidget(sliderPage(m_biasSlider, m_biasSpinBox));
    m_pages->addWidget(sliderPage(m_compressionSlider, m_compressionSpinBox));
    m_pages->setCurrentIndex(AFrame);

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(m_modeBox);
    modeRow->addStretch();
    auto* containerLayout = new QVBoxLayout(m_container);
    containerLayout->setContentsMargins(25, 10, 5, 10);
    containerLayout->addLayout(modeRow);
    containerLayout->addLayout(m_pages);
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(m_container);
}

HdrWidget::~HdrWidget() = default;

// Slider edits reach the viewer as a bracket of started, changed and finished, and changed() also
// goes to the grading model. Mode choices and typed values go to the model alone, as a batch
// update. Call it once, or the slots run twice.
void HdrWidget::connectTo(QObject* gradingModel, QObject* viewer)
{
    connect(viewer, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), this, SLOT(setClip(const Clipptr_t&)));
    connect(this, SIGNAL(editingStarted()), viewer, SLOT(onColorCorrectionStarted()));
    connect(this, SIGNAL(editingFinished()), viewer, SLOT(onColorCorrectionFinished()));
    connect(this, SIGNAL(changed()), viewer, SLOT(onColorCorrectionChanged()));
    connect(this, SIGNAL(changed()), gradingModel, SLOT(onEffectsChanged()));
    connect(this, SIGNAL(batchUpdateRequested()), gradingModel, SLOT(performBatchUpdate()));
}

int HdrWidget::currentPage() const
{
    return m_pages->currentIndex();
}

// Inverse of the division in applySlider(): 0.25 gives 250 and -1.0 gives -1000. The cast drops
// any fraction.
int HdrWidget::toPosition(float value)
{
    return static_cast<int>(value * 1000.0f);
}

// Null without a clip, and possibly with one, so callers test the result before writing.
boost::shared_ptr<HdrBlendSettings> HdrWidget::currentSettings() const
{
    return m_clip ? m_clip->getHdrBlendSettings() : boost::shared_ptr<HdrBlendSettings>();
}

void HdrWidget::setupHdrSettingsMenu(TOVA::Clip::HdrMode mode)
{
    m_modeBox->clear();
    QSignalBlocker const blocker(m_modeBox);
    // Mode 1 offers three items and mode 2 also the fourth; another mode leaves the menu empty.
    if (mode == 1 || mode == 2) {
        m_modeBox->addItem(QStringLiteral("A Frame"), int(HdrBlendSettings::AFrame));
        m_modeBox->addItem(QStringLiteral("X Frame"), int(HdrBlendSettings::XFrame));
        m_modeBox->addItem(QStringLiteral("Simple Blend"), int(HdrBlendSettings::Duospan));
    }
    if (mode == 2)
        m_modeBox->addItem(QStringLiteral("Sennavel"), int(HdrBlendSettings::Sennavel));
}

void HdrWidget::setClip(const Clipptr_t& clip)
{
    // The same clip is shown again only if it now carries a different settings object. Values
    // changed inside the same object do not cause a refresh here.
    if (clip == m_clip) {
        if (!clip || clip->getHdrBlendSettings() == m_shownSettings)
            return;
    }
    m_clip = clip;
    m_shownSettings.reset();
    // With a null clip the controls keep their last values, while currentSettings() returns null,
    // so later edits are not stored.
    if (m_clip) {
        setupHdrSettingsMenu(m_clip->getHdrMode());
        updateWidgets(m_clip->getHdrBlendSettings());
    }
}

// Shows settings without emitting edits. The object is remembered even when null, because
// setClip() compares against it.
void HdrWidget::updateWidgets(boost::shared_ptr<HdrBlendSettings> const& settings)
{
    using namespace HdrWidgetPages;
    m_shownSettings = settings;
    if (!settings)
        return;
    float const bias = settings->getBias();
    // Both signals are blocked so that setting one control does not look like an edit of it.
    auto const show = [](TovaSlider* slider, TovaDoubleSpinBox* spinBox, float value) {
        QSignalBlocker const sliderBlocker(slider);
        QSignalBlocker const spinBoxBlocker(spinBox);
        spinBox->setValue(value);
        slider->setValue(toPosition(value));
    };
    int page = AFrame;
    switch (settings->getHdrSetting()) {
    case HdrBlendSettings::AFrame:
        show(m_biasSlider, m_biasSpinBox, 0.0f);
        show(m_compressionSlider, m_compressionSpinBox, 0.0f);
        break;
    case HdrBlendSettings::XFrame:
        show(m_biasSlider, m_biasSpinBox, 0.0f);
        show(m_compressionSlider, m_compressionSpinBox, 0.0f);
        page = XFrame;
        break;
    // The single bias value belongs to the slider of the current mode; the other slider is set to
    // zero.
    case HdrBlendSettings::Duospan:
        show(m_biasSlider, m_biasSpinBox, bias);
        show(m_compressionSlider, m_compressionSpinBox, 0.0f);
        page = SimpleBlend;
        break;
    case HdrBlendSettings::Sennavel:
        show(m_biasSlider, m_biasSpinBox, 0.0f);
        show(m_compressionSlider, m_compressionSpinBox, bias);
        page = Sennavel;
        break;
    default:
        break;
    }
    // A clip whose menu has three items but whose setting is Sennavel gives page 3, and 3 < 3 is
    // false, so the menu shows no selection while the compression page is still displayed.
    m_modeBox->setCurrentIndex(page < m_modeBox->count() ? page : -1);
    m_pages->setCurrentIndex(page);
}

// Takes the settings from the HDR effect in a look instead of from the clip. If the look, its
// stack or the effect is missing, the controls stay as they are.
void HdrWidget::updateWidgets(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look)
        return;
    boost::shared_ptr<ZarnImageEffectStack> const stack = look->getBuiltInEffectStack();
    if (!stack)
        return;
    auto const effect = boost::dynamic_pointer_cast<ZarnImageHdrEffect>(
        stack->getEffectWithClassId(QString::fromLatin1(ZarnImageHdrEffect::ClassId)));
    if (effect)
        updateWidgets(effect->getData());
}

// The page follows the menu even when there are no settings to write. The two modes with a slider
// also store their own spin box value, since they share the bias: leaving Simple Blend at 0.4 for
// Sennavel with compression at 0 stores 0, and going back stores 0.4 again from the bias spin box.
void HdrWidget::onHdrModeIndexChanged(int index)
{
    using namespace HdrWidgetPages;
    m_pages->setCurrentIndex(index);
    boost::shared_ptr<HdrBlendSettings> const settings = currentSettings();
    if (!settings)
        return;
    switch (index) {
    case AFrame:
        settings->setHdrSetting(HdrBlendSettings::AFrame);
        break;
    case XFrame:
        settings->setHdrSetting(HdrBlendSettings::XFrame);
        break;
    case SimpleBlend:
        settings->setHdrSetting(HdrBlendSettings::Duospan);
        settings->setBias(static_cast<float>(m_biasSpinBox->value()));
        break;
    case Sennavel:
        settings->setHdrSetting(HdrBlendSettings::Sennavel);
        settings->setBias(static_cast<float>(m_compressionSpinBox->value()));
        break;
    default:
        break;
    }
    emit batchUpdateRequested();
}

// Used during a drag and once more on release. Position 250 stores 0.25 and is mirrored in the
// spin box, whose signals are blocked meanwhile.
void HdrWidget::applySlider(int position, TovaDoubleSpinBox* spinBox)
{
    float const value = static_cast<float>(position) / 1000.0f;
    if (boost::shared_ptr<HdrBlendSettings> const settings = currentSettings())
        settings->setBias(value);
    {
        QSignalBlocker const blocker(spinBox);
        spinBox->setValue(value);
    }
    emit changed();
}

void HdrWidget::applySpinBox(TovaDoubleSpinBox* spinBox, TovaSlider* slider)
{
    // editingFinished also fires when the focus merely leaves the box, so nothing is applied
    // unless takeTextEdit() returns true.
    if (!spinBox->takeTextEdit())
        return;
    float const value = static_cast<float>(spinBox->value());
    if (boost::shared_ptr<HdrBlendSettings> const settings = currentSettings())
        settings->setBias(value);
    {
        QSignalBlocker const blocker(slider);
        slider->setValue(toPosition(value));
    }
    // A typed value is one complete step, so it asks for a batch update and needs no editing
    // bracket.
    emit batchUpdateRequested();
}

void HdrWidget::onHdrBlendBiasSliderPressed()
{
    emit editingStarted();
}

// Applies the final position before closing the bracket opened on press, so the last change still
// falls inside it.
void HdrWidget::onHdrBlendBiasSliderReleased()
{
    onHdrBlendBiasSliderChanged(m_biasSlider->value());
    emit editingFinished();
}

void HdrWidget::onHdrBlendBiasSliderMoved(int position)
{
    onHdrBlendBiasSliderChanged(position);
}

void HdrWidget::onHdrBlendBiasSliderChanged(int position)
{
    applySlider(position, m_biasSpinBox);
}

void HdrWidget::onHdrBlendBiasSpinBoxChanged()
{
    applySpinBox(m_biasSpinBox, m_biasSlider);
}

void HdrWidget::onHdrHighlightCompressionSliderPressed()
{
    emit editingStarted();
}

// Same order as for the bias slider: the last value first, then the end of the bracket.
void HdrWidget::onHdrHighlightCompressionSliderReleased()
{
    onHdrHighlightCompressionSliderChanged(m_compressionSlider->value());
    emit editingFinished();
}

void HdrWidget::onHdrHighlightCompressionSliderMoved(int position)
{
    onHdrHighlightCompressionSliderChanged(position);
}

// Writes the same bias field as the other slider; only the spin box that mirrors it differs.
void HdrWidget::onHdrHighlightCompressionSliderChanged(int position)
{
    applySlider(position, m_compressionSpinBox);
}

void HdrWidget::onHdrHighlightCompressionSpinBoxChanged()
{
    applySpinBox(m_compressionSpinBox, m_compressionSlider);
}
