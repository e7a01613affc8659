/*
 * Copies looks between the legacy form and a clip's own look settings, with the clip's property
 * list deciding which names take part. Values pass as lists of text, and properties without a
 * counterpart are logged and skipped. Effects are treated differently in the two directions:
 * towards the clip they are rebuilt, towards the legacy look the same objects are shared.
 */
#include "project/legacy/LookSettingsConversions.h"

#include "core/Logger.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "look/ClipLookSettings.h"
#include "project/legacy/LookSettings.h"

namespace {

// Builds a separate effect of the same class and copies over its session data and enabled state.
// The argument must not be null; the caller filters null effects out.
boost::shared_ptr<ZarnImageEffect> ownEffectFrom(boost::shared_ptr<ZarnImageEffect> const& shared)
{
    auto effect = ZarnImageEffectFactory::createImageEffect(shared->getClassID().toQString());
    effect->setSessionData(shared->getSessionData());
    effect->setEnabled(shared->isEnabled());
    return effect;
}

} // namespace

namespace LookSettingsConversions {

void setClipLookSettings(boost::shared_ptr<LookSettings> const& look,
                         boost::shared_ptr<ClipLookSettings> const& clipLook)
{
    if (!look || !clipLook)
        return;
    for (ClipLookProperty::Property* property : clipLook->getProperties()) {
        const ShortString name = property->name();
        const QString key = name.toQString();
        // A property missing from the look keeps its current value. This also covers disabled
        // settings: a look that holds "_Name" does not contain "Name", so nothing is applied for
        // it.
        if (!look->contains(key)) {
            Logger::Instance().log(
                Logger::LevelVerbose,
                "LookSettingsConversions: Warning - not applying %s, not in input (probably harmless)",
                key.toLocal8Bit().constData());
            continue;
        }
        const QStringList values = look->getSettingAsStringList(key);
        if (values.isEmpty()) {
            Logger::Instance().log(
                Logger::LevelVerbose,
                "LookSettingsConversions: Warning - not applying %s, value is empty (probably harmless)",
                key.toLocal8Bit().constData());
            continue;
        }
        property->setFromString(values);
    }
    ZarnImageEffectStack::EffectList effects;
    for (auto const& effect : look->getImageEffects()) {
        if (effect)
            effects.append(ownEffectFrom(effect));
    }
    // The list is handed over even when it is empty, so a look without effects is passed on as
    // such and the clip's stack is not simply left alone.
    if (auto stack = clipLook->getEffectStack())
        stack->setEffects(effects);
}

boost::shared_ptr<LookSettings> toLookSettings(boost::shared_ptr<ClipLookSettings> const& clipLook)
{
    if (!clipLook)
        return boost::shared_ptr<LookSettings>();
    auto look = boost::shared_ptr<LookSettings>(new LookSettings);
    for (ClipLookProperty::Property* property : clipLook->getProperties()) {
        const QString name = property->name().toQString();
        // The type may be null, in which case the setting is stored with an empty type.
        char const* type = property->type();
        const QStringList values = property->getAsString();
        if (values.isEmpty()) {
            Logger::Instance().log(Logger::LevelVerbose,
                                   "LookSettingsConversions: Property %s is present but has no value",
                                   name.toLocal8Bit().constData());
            continue;
        }
        look->setSetting(type ? QString::fromLatin1(type) : QString(), name, values);
    }
    // Only the pointers are copied here, so a change to one of the clip's effects also shows in
    // the returned look.
    if (auto stack = clipLook->getEffectStack())
        look->setImageEffects(stack->getEffects());
    return look;
}

} // namespace LookSettingsConversions
