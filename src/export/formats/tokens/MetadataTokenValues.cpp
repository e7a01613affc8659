#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/FrameRequest.h"
#include "clip/kinds/Clip3d.h"
#include "export/formats/tokens/MetadataTokenSource.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypeConversions.h"

namespace {

QString colourWord(MetadataTokenSource const& source)
{
    if (!source.look)
        return {};
    ClipLookSettings& look = *source.look;
    switch (source.base) {
    case 50:
        return ClipLookTypeConversions::getColorSpaceText(ClipLookTypes::ColorSpaceType(look.ColorSpace().getAsLong()));
    case 51:
        return ClipLookTypeConversions::getGammaSpaceText(ClipLookTypes::GammaCurveType(look.GammaCurve().getAsLong()));
    case 52:
        return ClipLookTypeConversions::getColorSpaceText(
            ClipLookTypes::ColorSpaceType(look.ImageColorSpace().getAsLong()));
    default:
        return ClipLookTypeConversions::getGammaSpaceText(
            ClipLookTypes::GammaCurveType(look.ImageGammaCurve().getAsLong()));
    }
}

// The user metadata keys of tokens 95 to 116, by token; null where the token reads something else.
char const* userKey(int base)
{
    static char const* const keys[] = {"notes", "owner", "project", "scene", "take", "unit", "shot",
                                       "production_name", "location", "director_of_photography", "director",
                                       "camera_operator", "circle", "copyright", "script_notes", "cam_notes",
                                       "edit_notes", "post_notes", "lens", nullptr, "lens_height", "aperture"};
    return base >= 95 && base <= 116 ? keys[base - 95] : nullptr;
}

} // namespace

QString MetadataTokenValues::value(MetadataTokenSource const& source)
{
    TOVA::Clip const& clip = *source.source;
    switch (source.base) {
    case 1:
        return clip.name();
    case 2:
        return source.pair ? source.pair->getActiveClip()->name() : clip.name();
    case 50:
    case 51:
    case 52:
    case 53:
        return colourWord(source);
    case 85:
        return QString::number(source.frameNumber);
    case 86:
        if (!source.timelineFrame)
            return QString::number(source.frameNumber);
        return QString::number(source.timelineFrame->source ? source.timelineFrame->frame : 0);
    case 87:
        return QString::number(std::uint64_t(source.frameNumber) - std::uint64_t(source.batchStartFrame) + 1);
    case 88:
        return QString::number(source.batchFrameCount);
    default:
        break;
    }
    if (char const* key = userKey(source.base))
        return source.zarnInfo ? source.zarnInfo->getString(QString::fromLatin1(key)) : QString();
    return {};
}
