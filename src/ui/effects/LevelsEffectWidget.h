#pragma once

#include "ui/effects/DynamicEffectsWidget.h"

#include <QMap>

#include <vector>

class LevelsHistogram;
class LevelsWidget;
namespace DynamicEffectsWidgetPrivate {
class LevelsHandler;
} // namespace DynamicEffectsWidgetPrivate

// The levels effect's editor: one of its four value sets at a time (RGB, red, green, blue) over the
// viewer's histogram and the levels controls.
class LevelsEffectWidget : public DynamicEffectsWidget
{
    Q_OBJECT
public:
    explicit LevelsEffectWidget(QWidget* parent = nullptr);

    QWidget* getTitleBarWidget() override;
    void initUi() override;

    int mode() const { return m_mode; }
    LevelsWidget* levelsWidget() const { return m_levels; }
    LevelsHistogram* histogram() const { return m_histogram; }

public slots:
    void updateLevels(bool still, boost::shared_ptr<void> histogram);
    void onModeComboChanged(int mode);
    void onSetValue(int mode, std::vector<float> const& values);
    void onWidgetChanged(std::vector<float> const& values);
    void onWidgetDelta(std::vector<float> const& oldValues, std::vector<float> const& newValues);
    void onResetCurrentLevelsMode();
    void onResetLevels();

private:
    DynamicEffectsWidgetPrivate::LevelsHandler* handler(int mode) const { return m_handlers.value(mode); }

    LevelsWidget* m_levels = nullptr;
    LevelsHistogram* m_histogram = nullptr;
    QMap<int, DynamicEffectsWidgetPrivate::LevelsHandler*> m_handlers;
    int m_mode = 7;
};
