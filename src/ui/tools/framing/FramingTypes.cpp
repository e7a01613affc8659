#include "ui/tools/framing/FramingTypes.h"

#include "clip/Clip.h"
#include "core/MetaTypeNames.h"
#include "decode/ClipFramingSettings.h"

namespace FramingTypes {

void registerMetaTypes()
{
    // Both spellings under one id, whoever registers first.
    registerMetaTypeNames<ClipFramingSettingsPtr>(
        {"ClipFramingSettingsPtr", "boost::shared_ptr<ClipFramingSettings>"});
    registerMetaTypeNames<Clipptr_t>({"Clipptr_t", "boost::shared_ptr<TOVA::Clip>"});
}

} // namespace FramingTypes
