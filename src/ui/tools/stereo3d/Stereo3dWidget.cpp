/*
 * Builds the stereo panel and turns its input into changes of the current 3D clip. Offset, look
 * lock and eye swap go straight into undoable commands, which then move the controls back into
 * step. Convergence is applied live: a slider move sets the spin box, whose change signal checks
 * the value and writes it to the clip, and a command is pushed only when the drag ends or a typed
 * value is reported. For each axis, lastAccepted is the last value that passed the check, press
 * the value at the start of a drag, and committed the value that undo history already covers. The
 * panel shows twice the clip's convergence, so its values are kept even.
 */
#include "ui/tools/stereo3d/Stereo3dWidget.h"

#include "clip/kinds/Clip3d.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "ui/tools/stereo3d/Stereo3dCommands.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Takes over the command. Without an application there is nobody to run it, so it is deleted and
// the edit does not happen.
void push(QUndoCommand* command)
{
    if (Application* app = Application::get())
        app->executeCommand(command);
    else
        delete command;
}

TovaPushButton* fixedButton(QString const& text, int width, int height, QWidget* parent)
{
    TovaPushButton* button = TovaWidgetFactory::newPushButton(text, parent);
    button->setFixedSize(width, height);
    return button;
}

} // namespace

Stereo3dWidget::Stereo3dWidget(QWidget* parent) : QWidget(parent)
{
    FramingTypes::registerMetaTypes();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 5, 5, 5);

    auto* offsetRow = new QHBoxLayout;
    TovaPushButton* left = fixedButton(QStringLiteral("L"), 40, 20, this);
    m_offset = new TovaSpinBox(this, true, false);
    TovaPushButton* right = fixedButton(QStringLiteral("R"), 40, 20, this);
    offsetRow->addWidget(left);
    offsetRow->addWidget(m_offset);
    offsetRow->addWidget(right);
    offsetRow->addWidget(TovaWidgetFactory::newLabel(tr("Frame Offset"), this));
    offsetRow->addStretch(1);
    layout->addLayout(offsetRow);
    connect(m_offset, &QAbstractSpinBox::editingFinished, this, &Stereo3dWidget::onOffsetSpinBoxEdited);
    // L raises the offset by one frame and R lowers it.
    connect(left, &QPushButton::clicked, this, &Stereo3dWidget::onOffsetPlusButtonClicked);
    connect(right, &QPushButton::clicked, this, &Stereo3dWidget::onOffsetMinusButtonClicked);

    m_lockLooks = fixedButton(tr("Lock L/R Looks"), 137, 28, this);
    m_lockLooks->setObjectName(QStringLiteral("checkablePushButton"));
    m_lockLooks->setCheckable(true);
    m_lockLooks->setChecked(false);
    m_lockLooks->setFocusPolicy(Qt::NoFocus);
    // Uses clicked, which setChecked does not emit, so loading a clip or running a command can
    // update the button without pushing another command.
    connect(m_lockLooks, &QPushButton::clicked, this, &Stereo3dWidget::onLockLooksButtonClicked);
    layout->addWidget(m_lockLooks);
    TovaPushButton* swap = fixedButton(tr("Swap L/R"), 137, 28, this);
    connect(swap, &QPushButton::clicked, this, &Stereo3dWidget::onSwapEyesButtonClicked);
    layout->addWidget(swap);

    m_colorMatch = new QGroupBox(tr("Color Match"), this);
    m_colorMatch->setEnabled(false);
    auto* matchLayout = new QVBoxLayout(m_colorMatch);
    auto* pickRow = new QHBoxLayout;
    pickRow->setSpacing(0);
    auto* picker = new TovaEyeDropperButton(m_colorMatch);
    picker->setFocusPolicy(Qt::NoFocus);
    connect(picker, &QPushButton::clicked, this, &Stereo3dWidget::onColorMatchPickerClicked);
    // The indicators are disabled so that the user cannot toggle them; their checked state is set
    // by code and shows which eye is to be picked next.
    auto indicator = [this](QString const& text) {
        TovaPushButton* b = fixedButton(text, 18, 18, m_colorMatch);
        b->setCheckable(true);
        b->setEnabled(false);
        b->setObjectName(QStringLiteral("checkablePushButton"));
        return b;
    };
    m_leftEye = indicator(QStringLiteral("L"));
    m_rightEye = indicator(QStringLiteral("R"));
    pickRow->addWidget(picker);
    pickRow->addSpacing(5);
    pickRow->addWidget(TovaWidgetFactory::newLabel(tr("Pick"), m_colorMatch));
    pickRow->addSpacing(5);
    pickRow->addWidget(m_leftEye);
    pickRow->addWidget(m_rightEye);
    pickRow->addSpacing(5);
    pickRow->addWidget(TovaWidgetFactory::newLabel(tr("Colors"), m_colorMatch));
    pickRow->addStretch(1);
    auto* stopRow = new QHBoxLayout;
    stopRow->setSpacing(0);
    stopRow->addSpacing(37);
    m_stopPicking = fixedButton(tr("Stop Picking"), 90, 18, m_colorMatch);
    m_stopPicking->setEnabled(false);
    connect(m_stopPicking, &QPushButton::clicked, this, &Stereo3dWidget::onCancelColorMatchClicked);
    stopRow->addWidget(m_stopPicking);
    stopRow->addStretch(1);
    m_clearColorMatch = fixedButton(tr("Clear Color Match"), 120, 18, m_colorMatch);
    connect(m_clearColorMatch, &QPushButton::clicked, this, &Stereo3dWidget::onClearColorMatchClicked);
    matchLayout->addLayout(pickRow);
    matchLayout->addLayout(stopRow);
    matchLayout->addWidget(m_clearColorMatch, 0, Qt::AlignHCenter);
    layout->addWidget(m_colorMatch);

    auto* convergence = new QGroupBox(tr("Convergence (HIT/VIT)"), this);
    auto* convergenceLayout = new QVBoxLayout(convergence);
    buildConvergenceRow(m_horizontal, tr("Horizontal"), convergence, convergenceLayout);
    buildConvergenceRow(m_vertical, tr("Vertical"), convergence, convergenceLayout);
    layout->addWidget(convergence);
}

Stereo3dWidget::~Stereo3dWidget() = default;

// axis.horizontal must be set before this call, as it is read here to choose which slots are
// connected.
void Stereo3dWidget::buildConvergenceRow(Axis& axis, QString const& label, QWidget* parent,
                                         QVBoxLayout* layout)
{
    axis.slider = new TovaSliderFlat(parent, true);
    axis.slider->setOrientation(Qt::Horizontal);
    // The slider covers a smaller range than the spin box, so the two can differ for large values.
    // A step of 2 is one pixel on the clip.
    axis.slider->setRange(-100, 100);
    axis.slider->setSingleStep(2);
    axis.slider->setValue(0);
    axis.spin = new TovaSpinBox(parent, true, false);
    axis.spin->setSingleStep(2);
    axis.spin->setRange(-1000, 1000);
    auto* row = new QHBoxLayout;
    row->addWidget(axis.slider);
    row->addWidget(axis.spin);
    row->addWidget(TovaWidgetFactory::newLabel(label, parent), 1);
    layout->addLayout(row);

    // The lambda below keeps this pointer, so the Axis must live as long as the connection; both
    // callers pass a member of the widget.
    Axis* a = &axis;
    connect(axis.slider, &QSlider::sliderPressed, this,
            axis.horizontal ? &Stereo3dWidget::onHITSliderPressed : &Stereo3dWidget::onVITSliderPressed);
    connect(axis.slider, &QSlider::sliderReleased, this,
            axis.horizontal ? &Stereo3dWidget::onHITSliderReleased : &Stereo3dWidget::onVITSliderReleased);
    connect(axis.slider, &QSlider::valueChanged, this, [this, a](int value) { sliderMoved(*a, value); });
    connect(axis.spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            axis.horizontal ? &Stereo3dWidget::onHorizontalConvergenceChanged
                            : &Stereo3dWidget::onVerticalConvergenceChanged);
    connect(axis.spin, QOverload<int, int>::of(&TovaSpinBox::valueDelta), this,
            axis.horizontal ? &Stereo3dWidget::onHorizontalConvergenceDelta
                            : &Stereo3dWidget::onVerticalConvergenceDelta);
}

QPushButton* Stereo3dWidget::lockLooksButton() const
{
    return m_lockLooks;
}

// Shows a clip's value without treating it as an edit. A clip value of 80 becomes 160: the spin
// box shows 160 while the slider stops at 100.
void Stereo3dWidget::loadConvergence(Axis& axis, int clipValue)
{
    int const value = 2 * clipValue;
    {
        // Unblocked, the change signal would run liveConvergence and write to the clip while it is
        // still being loaded.
        QSignalBlocker block(axis.spin);
        axis.spin->setSpinValue(value);
    }
    {
        // Unblocked, a slider stopped at 100 would send 100 on to the spin box and replace the
        // clip's real value.
        QSignalBlocker block(axis.slider);
        axis.slider->setValue(value);
    }
    // What a refused value returns to and a release commits is the loaded clip's, not the last clip's.
    axis.lastAccepted = value;
    axis.press = value;
    axis.committed = value;
}

// A null clip or one that is not 3D clears m_clip and disables the panel. Clearing it also means
// that coming back to the former 3D clip loads the controls again instead of stopping at the
// comparison below.
void Stereo3dWidget::setClip(Clipptr_t const& clip)
{
    auto const clip3d = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
    if (!clip3d) {
        m_clip.reset();
        setEnabled(false);
        return;
    }
    if (clip3d == m_clip)
        return;
    m_clip = clip3d;
    setEnabled(true);
    Clipptr_t const left = m_clip->getLeftClip();
    Clipptr_t const right = m_clip->getRightClip();
    if (!left || !right)
        return;
    // The offset may reach half the shorter eye in either direction: eyes of 101 and 240 frames
    // give -50 to 50.
    int const half = int(std::min(left->frame_count(), right->frame_count()) / 2);
    {
        QSignalBlocker block(m_offset);
        // The range goes first; otherwise the new offset could be cut to the range of the previous
        // clip.
        m_offset->setRange(-half, half);
        m_offset->setSpinValue(m_clip->getOffsetBetweenEyes());
    }
    m_lockLooks->setChecked(m_clip->areLookSettingsLockedBetweenEyes());
    loadConvergence(m_horizontal, m_clip->getHorizontalConvergence());
    loadConvergence(m_vertical, m_clip->getVerticalConvergence());
}

// Leaves the spin box alone; the command sets the clip and then the box through internalSetOffset.
// With a null m_clip the command changes nothing.
void Stereo3dWidget::pushOffset(int offset)
{
    push(Stereo3dCommands::makeSetOffsetCommand(this, m_clip, offset));
}

void Stereo3dWidget::onOffsetSpinBoxEdited()
{
    // editingFinished also arrives when the box merely loses focus, so takeTextEdit has to confirm
    // a typed edit before a command is pushed.
    if (m_clip && m_offset->takeTextEdit())
        pushOffset(m_offset->value());
}

void Stereo3dWidget::onOffsetPlusButtonClicked()
{
    int const offset = m_offset->value() + 1;
    Logger::Instance().log(11, "Stereo3dWidget::onOffsetPlusButtonClicked(%d)", offset);
    pushOffset(offset);
}

void Stereo3dWidget::onOffsetMinusButtonClicked()
{
    int const offset = m_offset->value() - 1;
    Logger::Instance().log(11, "Stereo3dWidget::onOffsetMinusButtonClicked(%d)", offset);
    pushOffset(offset);
}

// The button has already toggled by now, so checked is the state being asked for.
void Stereo3dWidget::onLockLooksButtonClicked(bool checked)
{
    if (!m_clip)
        return;
    Logger::Instance().log(11, "Stereo3dWidget::onLockLooksButtonClicked(%d)", int(checked));
    push(Stereo3dCommands::makeLockLooksCommand(this, m_clip, checked));
}

void Stereo3dWidget::onSwapEyesButtonClicked()
{
    if (!m_clip)
        return;
    Logger::Instance().log(11, "Stereo3dWidget::onSwapEyesButtonClicked()");
    push(Stereo3dCommands::makeSwapEyesCommand(m_clip));
}

// Tells whether both eyes' crop rectangles stay inside their source pictures when shifted in
// opposite directions by half the value. With both origins at 100, a crop width of 1800 and a
// source width of 1920, the value 40 moves the left crop to 80 and the right to 120, which just
// fits; 42 moves the right to 121, ends at 1921 and is refused.
bool Stereo3dWidget::valid(bool horizontal, int value) const
{
    if (!m_clip)
        return false;
    Clipptr_t const left = m_clip->getLeftClip();
    Clipptr_t const right = m_clip->getRightClip();
    if (!left || !right)
        return false;
    boost::shared_ptr<ClipFramingSettings> const leftFraming = left->getFramingSettings();
    boost::shared_ptr<ClipFramingSettings> const rightFraming = right->getFramingSettings();
    // Without a crop on both eyes every value is refused, 0 included.
    if (!leftFraming || !rightFraming || leftFraming->getCropSetting() == ClipFramingSettings::NoCrop ||
        rightFraming->getCropSetting() == ClipFramingSettings::NoCrop)
        return false;
    int const h = value / 2;
    auto fits = [horizontal](ClipFramingSettings const& framing, QSize const& source, int shift) {
        int const origin = (horizontal ? framing.getCropOriginX() : framing.getCropOriginY()) + shift;
        int const size = horizontal ? framing.getCropWidth() : framing.getCropHeight();
        int const limit = horizontal ? source.width() : source.height();
        // A crop that ends exactly on the source's edge still fits.
        return origin >= 0 && origin + size <= limit;
    };
    return fits(*leftFraming, left->source_size(), -h) && fits(*rightFraming, right->source_size(), h);
}

bool Stereo3dWidget::validHorizontalConvergenceValue(int value) const
{
    return valid(true, value);
}

bool Stereo3dWidget::validVerticalConvergenceValue(int value) const
{
    return valid(false, value);
}

// Handles every change signal of the spin box, whether typed, dragged or set by a command. A valid
// value goes to the clip at once; a refused one puts both controls back to lastAccepted. No
// command is pushed here.
void Stereo3dWidget::liveConvergence(Axis& axis, int value)
{
    if (!m_clip)
        return;
    if (value % 2 != 0) {
        // Odd values move to the next even one away from zero, 5 to 6 and -5 to -6. This setValue
        // signals again and the nested call does the work, so the outer one must return. The spin
        // box limits are even, so the rounded value stays in range.
        axis.spin->setValue(value > 0 ? value + 1 : value - 1);
        return;
    }
    if (valid(axis.horizontal, value)) {
        if (!axis.horizontal)
            Logger::Instance().log(11, "Stereo3dWidget::onVerticalConvergenceChanged(%d)", value);
        // Set before the slider is updated below, which reads it in both cases.
        axis.lastAccepted = value;
        if (axis.horizontal)
            m_clip->setHorizontalConvergence(value / 2);
        else
            m_clip->setVerticalConvergence(value / 2);
        emit convergenceChanged();
    } else {
        // Blocked so that going back to the old value does not start another round of checking.
        QSignalBlocker block(axis.spin);
        axis.spin->setValue(axis.lastAccepted);
    }
    // Brings the slider along after typing and pulls it back when a drag goes past what the crops
    // allow. Unblocked, it would write its own, possibly shortened, value into the spin box.
    QSignalBlocker block(axis.slider);
    axis.slider->setValue(axis.lastAccepted);
}

void Stereo3dWidget::onHorizontalConvergenceChanged(int value)
{
    liveConvergence(m_horizontal, value);
}

void Stereo3dWidget::onVerticalConvergenceChanged(int value)
{
    liveConvergence(m_vertical, value);
}

// Both values are in the panel's doubled units. The clip already holds newValue; oldValue is what
// undo goes back to.
void Stereo3dWidget::pushConvergence(Axis const& axis, int oldValue, int newValue)
{
    if (axis.horizontal)
        push(Stereo3dCommands::makeHConvergenceCommand(this, m_clip, oldValue, newValue));
    else
        push(Stereo3dCommands::makeVConvergenceCommand(this, m_clip, oldValue, newValue));
}

void Stereo3dWidget::convergenceDelta(Axis& axis, int oldValue, int newValue)
{
    Logger::Instance().log(11,
                           axis.horizontal ? "Stereo3dWidget::onHorizontalConvergenceDelta(%d,%d)"
                                           : "Stereo3dWidget::onVerticalConvergenceDelta(%d,%d)",
                           oldValue, newValue);
    // Only a typed value that reached the clip is an edit: a refused value never did, and what a drag
    // or a command moved is committed already.
    if (newValue != axis.lastAccepted || axis.lastAccepted == axis.committed)
        return;
    // With 10 committed and 14 typed and accepted, this pushes 10 to 14. Had 300 been refused,
    // lastAccepted would still be 10 and the check above would have returned.
    pushConvergence(axis, axis.committed, axis.lastAccepted);
    // Moves the base on, so that the same value is not pushed twice and the next edit starts from
    // here.
    axis.committed = axis.lastAccepted;
}

void Stereo3dWidget::onHorizontalConvergenceDelta(int oldValue, int newValue)
{
    convergenceDelta(m_horizontal, oldValue, newValue);
}

void Stereo3dWidget::onVerticalConvergenceDelta(int oldValue, int newValue)
{
    convergenceDelta(m_vertical, oldValue, newValue);
}

// This is how a drag reaches the clip: the spin box's change signal leads on to liveConvergence.
void Stereo3dWidget::sliderMoved(Axis& axis, int value)
{
    // The spin box takes the value as its delta base: slider moves make no delta of their own.
    axis.spin->setSpinValue(value);
}

void Stereo3dWidget::onHITSliderPressed()
{
    emit editingStarted();
    // Kept for the release, which uses it as the undo value of the whole drag.
    m_horizontal.press = m_horizontal.slider->value();
}

void Stereo3dWidget::onVITSliderPressed()
{
    emit editingStarted();
    m_vertical.press = m_vertical.slider->value();
}

// Makes one command of a whole drag, however many values it passed through. Pressed at 0 and
// pulled to 30 with 24 the last value accepted, it pushes 0 to 24.
void Stereo3dWidget::sliderReleased(Axis& axis)
{
    pushConvergence(axis, axis.press, axis.lastAccepted);
    // Marks the drag as covered, so that a later delta with this value pushes no second command.
    axis.committed = axis.lastAccepted;
    // Closes the editingStarted sent on the press, after the command has been handed over.
    emit editingFinished();
}

void Stereo3dWidget::onHITSliderReleased()
{
    sliderReleased(m_horizontal);
}

void Stereo3dWidget::onVITSliderReleased()
{
    sliderReleased(m_vertical);
}

// Uses setValue with signals on, so that zero passes through liveConvergence and reaches the clip.
// It can be refused there like any other value, and the spin box then returns to the last accepted
// one. Offset and look lock are not touched.
void Stereo3dWidget::resetStereo3dToMeta()
{
    m_horizontal.spin->setValue(0);
    m_vertical.spin->setValue(0);
}

void Stereo3dWidget::resetStereo3dToDefault()
{
    m_horizontal.spin->setValue(0);
    m_vertical.spin->setValue(0);
}

// Called by the offset command. The panel listens only to this box's editingFinished, so a changed
// value alone pushes nothing.
void Stereo3dWidget::internalSetOffset(int offset)
{
    m_offset->setSpinValue(offset);
}

void Stereo3dWidget::internalSetLockLooks(bool lock)
{
    m_lockLooks->setChecked(lock);
}

// Called by the convergence commands on undo and redo. Signals stay on, so the new value runs
// through liveConvergence and updates lastAccepted. For 160 the slider stops at 100 and may take
// the spin box there too, which the comparison below then corrects to 160.
void Stereo3dWidget::internalSetConvergence(Axis& axis, int value)
{
    axis.slider->setValue(value);
    // The slider holds a smaller range than the spin box; the command's own value must win.
    if (axis.spin->value() != value)
        axis.spin->setSpinValue(value);
    // What a command has set is already in the undo history, so it must not look like a typed edit
    // to convergenceDelta.
    axis.committed = axis.lastAccepted;
}

void Stereo3dWidget::internalSetHorizontalConvergence(int value)
{
    internalSetConvergence(m_horizontal, value);
}

void Stereo3dWidget::internalSetVerticalConvergence(int value)
{
    internalSetConvergence(m_vertical, value);
}

// Starts a pick with the left eye. Further clicks are ignored until onColorMatchFinished clears
// m_picking, so the start signal is sent once per pick.
void Stereo3dWidget::onColorMatchPickerClicked()
{
    if (m_picking)
        return;
    m_picking = true;
    m_leftEye->setChecked(true);
    m_rightEye->setChecked(false);
    m_stopPicking->setEnabled(true);
    Logger::Instance().log(11, "Stereo3dWidget::onColorMatchPickerClicked()");
    emit colorMatchPickingStarted();
}

// Moves the mark to the right eye; the pick goes on, so m_picking and the stop button stay as they
// are.
void Stereo3dWidget::onColorMatchLeftEyePicked()
{
    m_leftEye->setChecked(false);
    m_rightEye->setChecked(true);
}

// Ends a pick whether it was completed or cancelled, and makes the picker usable again.
void Stereo3dWidget::onColorMatchFinished()
{
    Logger::Instance().log(11, "Stereo3dWidget::onColorMatchPickerFinished()");
    m_picking = false;
    m_leftEye->setChecked(false);
    m_rightEye->setChecked(false);
    m_stopPicking->setEnabled(false);
    m_clearColorMatch->setEnabled(true);
    emit colorMatchPickingFinished();
}

void Stereo3dWidget::onCancelColorMatchClicked()
{
    // Sent before the clean-up, so listeners hear of the cancel first and then also get
    // colorMatchPickingFinished.
    emit cancelColorMatchPicking();
    onColorMatchFinished();
}

void Stereo3dWidget::onClearColorMatchClicked()
{
    emit clearColorMatch();
}
