#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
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
    default:
        return {};
    }
}
