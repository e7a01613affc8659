/*
 * Builds the path from the name alone and copies through an inherited helper, ignoring the second
 * flag.
 */
#include "clip/kinds/TranscodeBinClip.h"

namespace TOVA {

QString TranscodeBinClip::path() const
{
    return name() + QLatin1String(".transcodebinclip");
}

boost::shared_ptr<Clip> TranscodeBinClip::copy(bool first, bool)
{
    boost::shared_ptr<TranscodeBinClip> bin(new TranscodeBinClip(name()));
    copyContentsInto(*bin, first);
    return bin;
}

} // namespace TOVA
