/*
 * Hands out effect editors from a cache keyed by the effect's class ID, building one when the key
 * is new or its editor has been destroyed. The requested effect is then set on that editor, so two
 * effects of one class share a widget and the later request takes it over.
 */
#include "ui/effects/EffectsWidgetFactory.h"

#include "ui/effects/CDLEffectWidget.h"
#include "ui/effects/DynamicEffectsWidget.h"
#include "ui/effects/LevelsEffectWidget.h"

#include <QMap>
#include <QPointer>
#include <QString>

namespace {

// Guarded: an editor that its owner destroyed is never handed out again.
QMap<QString, QPointer<EffectsWidget>>& cache()
{
    static QMap<QString, QPointer<EffectsWidget>> editors;
    return editors;
}

EffectsWidget* makeEditor(int kind)
{
    switch (kind) {
    case ZarnImageEffect::Levels:
        return new LevelsEffectWidget;
    case ZarnImageEffect::CDL:
        return new CDLEffectWidget;
    default:
        return new DynamicEffectsWidget;
    }
}

} // namespace

EffectsWidget* EffectsWidgetFactory::createEffectsWidget(boost::shared_ptr<ZarnImageEffect> const& effect,
                                                         QWidget*)
{
    if (!effect)
        return nullptr;
    QString const classId = effect->getClassID().toQString();
    // A reference into the map: assigning to it below stores the new editor, and a key seen for
    // the first time starts as a null pointer.
    QPointer<EffectsWidget>& slot = cache()[classId];
    if (!slot) {
        slot = makeEditor(effect->getEffectId());
        if (!effect->isImplemented())
            slot->setEnabled(false);
    }
    slot->setEffect(effect);
    return slot;
}
