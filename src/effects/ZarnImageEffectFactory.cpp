/*
 * Turns a stored class id into a new effect through a map from id to creator, built once from the
 * list of known effect classes. An id that is not in the map ends in the unsupported effect, so a
 * caller gets an object in either case.
 */
#include "effects/ZarnImageEffectFactory.h"

#include "core/Logger.h"
#include "effects/ZarnImage1DLutEffect.h"
#include "effects/ZarnImage3DLutEffect.h"
#include "effects/ZarnImageAlchemyGroupEffect.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageFilmGrainEffect.h"
#include "effects/ZarnImageHdrEffect.h"
#include "effects/ZarnImageHighPassEffect.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSMPTERestrictedValuesEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "effects/ZarnImageUnsharpMaskEffect.h"
#include "effects/ZarnImageUnsupportedEffect.h"

// This is a dynamic initialiser, so code that runs during the static initialisation of another
// source file may find the map still empty.
ZarnImageEffectFactory::EffectMap const ZarnImageEffectFactory::s_map =
    ZarnImageEffectFactory::createEffectMap();

ZarnImageEffectFactory::EffectMap ZarnImageEffectFactory::createEffectMap()
{
    // A class must be inserted here to be created from its id. The map is keyed by ClassId, so a
    // second class with the same id would replace the first.
    EffectMap map;
    insert<ZarnImageSaturationEffect>(map);
    insert<ZarnImageFilmGrainEffect>(map);
    insert<ZarnImageUnsharpMaskEffect>(map);
    insert<ZarnImageAlchemyGroupEffect>(map);
    insert<ZarnImageHighPassEffect>(map);
    insert<ZarnImageLevelsEffect>(map);
    insert<ZarnImageHdrEffect>(map);
    insert<ZarnImageCDLEffect>(map);
    insert<ZarnImage1DLutEffect>(map);
    insert<ZarnImage3DLutEffect>(map);
    insert<ZarnImageSMPTERestrictedValuesEffect>(map);
    return map;
}

boost::shared_ptr<ZarnImageEffect> ZarnImageEffectFactory::createImageEffect(QString const& classId)
{
    auto const found = s_map.find(classId);
    if (found != s_map.end() && found->second)
        return found->second();
    QByteArray const bytes = classId.toUtf8();
    // The length is counted in UTF-8 bytes, not characters, and one place is kept for the
    // terminator: 63 bytes pass without a message, 64 are logged.
    if (bytes.size() >= int(ShortString::Capacity)) {
        Logger::Instance().log(Logger::LevelWarning, "Effect class id '%s' is too long, cut to %d bytes",
                               bytes.constData(), int(ShortString::Capacity) - 1);
    }
    return boost::make_shared<ZarnImageUnsupportedEffect>(classId);
}
