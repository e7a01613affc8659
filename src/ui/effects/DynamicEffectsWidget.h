#pragma once

#include "ui/effects/EffectsWidget.h"

#include <QList>

class EffectPresetManager;
class GridLayoutMinWidth;
class ZarnEffectProperty;

namespace DynamicEffectsWidgetPrivate {
class WidgetHandler;
} // namespace DynamicEffectsWidgetPrivate

// The generic effect editor: one row of controls per property of the effect, each tied to its property by
// a handler. Built from the first effect it is given; later effects of the kind are rebound by property id.
class DynamicEffectsWidget : public EffectsWidget
{
    Q_OBJECT
public:
    explicit DynamicEffectsWidget(QWidget* parent = nullptr);

    // The effect must not be null.
    void setEffect(boost::shared_ptr<ZarnImageEffect> const& effect) override;
    // The preset button, or null for an effect without presets.
    QWidget* getTitleBarWidget() override;

    virtual void initUi();
    virtual void addProperties(boost::shared_ptr<ZarnImageEffect> const& effect);
    virtual void addProperty(boost::shared_ptr<ZarnEffectProperty> const& property, int row);
    virtual void updateWidgets();
    virtual void bindProperties();
    virtual GridLayoutMinWidth* gridLayout() const { return m_grid; }
    virtual void customizeWidget(QWidget* widget, boost::shared_ptr<ZarnEffectProperty> const& property);

    EffectPresetManager* presetManager() const { return m_presetManager; }

protected:
    bool event(QEvent* event) override;
    void appendHandler(DynamicEffectsWidgetPrivate::WidgetHandler* handler) { m_handlers.append(handler); }
    bool isBuilt() const { return m_built; }
    void markBuilt() { m_built = true; }

private:
    // Children of the editor; the list does not own them.
    QList<DynamicEffectsWidgetPrivate::WidgetHandler*> m_handlers;
    bool m_built = false;
    EffectPresetManager* m_presetManager = nullptr;
    GridLayoutMinWidth* m_grid = nullptr;
    // Notes that span the controls' columns under every property row, such as why a file is not used.
    QList<QWidget*> m_notesBelow;
};
