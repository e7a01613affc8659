#include "export/jobs/ExportImagePipeline.h"

#include "clip/Clip.h"

QString imagePipelineForClip(TOVA::Clip const& clip)
{
    if (int(clip.getPixelType()) == 8)
        return QStringLiteral("ACES");
    if (clip.getColorVersion() == 3)
        return QStringLiteral("Full");
    return QString();
}
