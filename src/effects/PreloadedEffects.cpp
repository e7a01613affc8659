/*
 * Walks a fixed table of class ids and appends to the stack, disabled, each effect that the lookup
 * does not find and that reports itself as implemented.
 */
#include "effects/PreloadedEffects.h"

#include "effects/ZarnImage1DLutEffect.h"
#include "effects/ZarnImage3DLutEffect.h"
#include "effects/ZarnImageAlchemyGroupEffect.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageFilmGrainEffect.h"
#include "effects/ZarnImageHighPassEffect.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "effects/ZarnImageUnsharpMaskEffect.h"

void PreloadedEffects::addTo(ZarnImageEffectStack& stack, bool)
{
    // The table order is the order in which missing effects are appended. Every id listed must be
    // one the factory can create, because the result is used at once.
    static char const* const standard[] = {
        ZarnImageLevelsEffect::ClassId,       ZarnImageCDLEffect::ClassId,
        ZarnImageAlchemyGroupEffect::ClassId, ZarnImageSaturationEffect::ClassId,
        ZarnImageUnsharpMaskEffect::ClassId,  ZarnImageHighPassEffect::ClassId,
        ZarnImageFilmGrainEffect::ClassId,    ZarnImage1DLutEffect::ClassId,
        ZarnImage3DLutEffect::ClassId,
    };
    for (char const* classId : standard) {
        QString const id = QString::fromLatin1(classId);
        if (stack.getEffectWithClassId(id))
            continue;
        boost::shared_ptr<ZarnImageEffect> effect = ZarnImageEffectFactory::createImageEffect(id);
        if (!effect->isImplemented())
            continue;
        // Disabled before it joins the stack, so the stack never receives it switched on.
        effect->setEnabled(false);
        stack.addEffect(effect);
    }
}
