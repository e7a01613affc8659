/*
 * Builds the message for a clip whose raw metadata is damaged, checking both eyes of a 3D pair and
 * reporting the left one first.
 */
#include "clip/ClipMetadataFault.h"

#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"

namespace TOVA {

namespace {

QString rawFault(Clip const& named, Clip const* raw)
{
    // A null pointer or a clip of another kind casts to null and so counts as having no fault.
    auto const* file = dynamic_cast<K7QClip const*>(raw);
    if (!file || !file->isMetadataDamaged())
        return {};
    return QStringLiteral("the look of %1 cannot be applied: the metadata of %2 is damaged, so the look it was "
                          "shot with cannot be read")
        .arg(named.base_name(), file->path());
}

} // namespace

QString metadataFault(Clip const& clip)
{
    if (auto const* pair = dynamic_cast<Clip3d const*>(&clip)) {
        QString const left = rawFault(clip, pair->getLeftClip().get());
        return left.isEmpty() ? rawFault(clip, pair->getRightClip().get()) : left;
    }
    return rawFault(clip, &clip);
}

} // namespace TOVA
