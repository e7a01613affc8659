/*
 * Builds the levels editor and routes values between one set of controls and up to four handlers,
 * one per mode. An edit in the controls goes to the handler of the current mode, which writes the
 * property and makes the command. Resets, undo and redo travel the other way: the handler emits
 * setValue, and onSetValue() passes it to the controls if that mode is on screen. The mode numbers
 * double as button ids, handler keys and histogram channel bits, so they must stay in step.
 */
#include "ui/effects/LevelsEffectWidget.h"

#include "ui/effects/LevelsHandler.h"
#include "ui/effects/LevelsHistogram.h"
#include "ui/effects/LevelsWidget.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

using DynamicEffectsWidgetPrivate::LevelsHandler;

namespace {

// Ties a mode number to the key name of the effect property that stores its values.
struct ModeKey
{
    int mode;
    char const* key;
};
constexpr ModeKey Modes[] = {{7, "levels_rgb"}, {1, "levels_red"}, {2, "levels_green"}, {4, "levels_blue"}};

// An unknown mode gives a null string.
QString keyOf(int mode)
{
    for (ModeKey const& m : Modes)
        if (m.mode == mode)
            return QString::fromLatin1(m.key);
    return QString();
}

} // namespace

LevelsEffectWidget::LevelsEffectWidget(QWidget* parent) : DynamicEffectsWidget(parent) {}

// Builds a new widget on each call, whose reset button runs onResetLevels() and so covers all
// modes, not just the one shown.
QWidget* LevelsEffectWidget::getTitleBarWidget()
{
    auto* widget = new QWidget;
    widget->setLayout(TovaResetButtons::createTitleBarResetLayout(this, SLOT(onResetLevels())));
    return widget;
}

void LevelsEffectWidget::initUi()
{
    // The editor is reused for other effects, so a repeated call must not add a second layout and
    // second set of controls.
    if (isBuilt())
        return;
    markBuilt();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 15, 5);
    layout->setSpacing(0);
    ZarnImageEffectPtr const effect = getEffect();
    if (!effect)
        return;

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // Keyed by id because the buttons are created in one order and laid out in another, with RGB
    // first.
    QMap<int, TovaPushButton*> buttons;
    for (auto const& [text, id] :
         {std::pair<char const*, int>{"Red", 1}, {"Green", 2}, {"Blue", 4}, {"RGB", 7}}) {
        TovaPushButton* button = TovaWidgetFactory::newPushButton(tr(text));
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("tovaGroupButton"));
        button->setFocusPolicy(Qt::NoFocus);
        group->addButton(button, id);
        buttons.insert(id, button);
    }
    // Matches the initial m_mode of 7. idClicked reports user clicks only, so checking the button
    // here does not run onModeComboChanged().
    buttons[7]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &LevelsEffectWidget::onModeComboChanged);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 5);
    buttonRow->setSpacing(3);
    buttonRow->addSpacing(5);
    for (int id : {7, 1, 2, 4})
        buttonRow->addWidget(buttons[id]);
    buttonRow->addStretch();

    m_histogram = new LevelsHistogram;
    m_histogram->setMinimumSize(100, 100);
    auto* histogramRow = new QHBoxLayout;
    histogramRow->setContentsMargins(5, 0, 5, 0);
    histogramRow->addWidget(m_histogram);
    m_levels = new LevelsWidget;
    m_levels->setMinimumWidth(100);
    layout->addLayout(buttonRow);
    layout->addLayout(histogramRow);
    layout->addWidget(m_levels);

    // Keeps the histogram's markers on the input handles without this widget taking part.
    connect(m_levels, &LevelsWidget::inputPositionsUpdated, m_histogram,
            &LevelsHistogram::onInputPositionsUpdated);
    connect(m_levels, &LevelsWidget::editingStarted, this, &EffectsWidget::editingStarted);
    connect(m_levels, &LevelsWidget::editingFinished, this, &EffectsWidget::editingFinished);

    QList<boost::shared_ptr<ZarnEffectProperty>> const properties = effect->getProperties();
    // Properties are matched by key name, so their order in the effect is irrelevant. A mode whose
    // property is absent gets no handler; handler() then returns null and the slots below skip it.
    for (ModeKey const& m : Modes) {
        for (boost::shared_ptr<ZarnEffectProperty> const& property : properties) {
            if (property->getKeyName() != QLatin1String(m.key))
                continue;
            // The two callbacks differ in weight: the first follows live edits and asks for a
            // decode, the second follows a command's report and asks for a batch update.
            auto* levelsHandler = new LevelsHandler(
                property->getName(), property->getId(), m.mode, [this] { emit scheduleDecodeRequested(); },
                [this] { emit batchUpdateRequested(); }, this);
            appendHandler(levelsHandler);
            m_handlers.insert(m.mode, levelsHandler);
            connect(levelsHandler, &LevelsHandler::setValue, this, &LevelsEffectWidget::onSetValue);
            break;
        }
    }

    connect(m_levels, &LevelsWidget::resetLevels, this, &LevelsEffectWidget::onResetCurrentLevelsMode);
    connect(m_levels, &LevelsWidget::levelsValueChanged, this, &LevelsEffectWidget::onWidgetChanged);
    connect(m_levels, &LevelsWidget::levelsValueDelta, this, &LevelsEffectWidget::onWidgetDelta);
}

// Switches the controls to another value set. Values are read from the property, not remembered
// here, so changes made to that mode while it was hidden show up now.
void LevelsEffectWidget::onModeComboChanged(int mode)
{
    m_mode = mode;
    ZarnImageEffectPtr const effect = getEffect();
    QString const key = keyOf(mode);
    if (effect && m_levels) {
        for (boost::shared_ptr<ZarnEffectProperty> const& property : effect->getProperties())
            if (property->getKeyName() == key) {
                m_levels->setValue(DynamicEffectsWidgetPrivate::FloatListHandler::toValues(property->getValue()));
                break;
            }
    }
    // The cast holds because button ids are the channel bits: 1, 2 and 4 for single channels, and
    // 1 + 2 + 4 = 7 for the overlay.
    if (m_histogram)
        m_histogram->setHistogramMode(static_cast<LevelsNamespace::HistogramMode>(mode));
}

void LevelsEffectWidget::onSetValue(int mode, std::vector<float> const& values)
{
    // Values for a hidden mode are dropped. Undoing a red change while blue is shown must not put
    // red's numbers into the blue controls.
    if (mode == m_mode && m_levels)
        m_levels->setValue(values);
}

void LevelsEffectWidget::onWidgetChanged(std::vector<float> const& values)
{
    if (LevelsHandler* h = handler(m_mode))
        h->onWidgetChanged(values);
}

void LevelsEffectWidget::onWidgetDelta(std::vector<float> const& oldValues,
                                       std::vector<float> const& newValues)
{
    if (LevelsHandler* h = handler(m_mode))
        h->onWidgetDelta(oldValues, newValues);
}

void LevelsEffectWidget::onResetCurrentLevelsMode()
{
    if (LevelsHandler* h = handler(m_mode))
        h->resetValue();
}

// Each handler executes its own command, so a full reset can leave four separate undo steps.
void LevelsEffectWidget::onResetLevels()
{
    for (int mode : {7, 1, 2, 4})
        if (LevelsHandler* h = handler(mode))
            h->resetValue();
}

void LevelsEffectWidget::updateLevels(bool still, boost::shared_ptr<void> histogram)
{
    if (m_histogram)
        m_histogram->updateLevels(still, histogram);
}
