#include "ui/tools/framing/FramingTypes.h"

#include "clip/Clip.h"
#include "decode/ClipFramingSettings.h"

namespace FramingTypes {

void registerMetaTypes()
{
    qRegisterMetaType<ClipFramingSettingsPtr>("ClipFramingSettingsPtr");
    qRegisterMetaType<ClipFramingSettingsPtr>("boost::shared_ptr<ClipFramingSettings>");
    qRegisterMetaType<Clipptr_t>("Clipptr_t");
    qRegisterMetaType<Clipptr_t>("boost::shared_ptr<TOVA::Clip>");
}

} // namespace FramingTypes
