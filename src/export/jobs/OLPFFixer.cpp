/*
 * Works with the OLPF targets that the raw SDK reports for a clip. The check walks a selection and
 * stops at the first clip that rules it out, the lookup maps target ids to names, and the job
 * builder puts the chosen id into a raw-trim preset over copies of the clips. The check belongs
 * first, since the lookup for a list reads only its first clip and the builder doesn't test
 * whether the clips are raw.
 */
#include "export/jobs/OLPFFixer.h"

#include "clip/Clip.h"
#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Clip.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "export/jobs/ExportImagePipeline.h"

#include <boost/make_shared.hpp>

namespace {

// Gives null for a null clip, for a clip of another kind and for a raw clip without an SDK handle,
// so callers need a single test.
K7QSDK::Clip* rawHandle(boost::shared_ptr<TOVA::Clip> const& clip)
{
    auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip);
    return raw ? raw->getClip() : nullptr;
}

} // namespace

int OLPFFixer::verifyClipList(QList<boost::shared_ptr<TOVA::Clip>>& clips)
{
    if (clips.isEmpty())
        return EmptyList;
    // -1 means no count has been seen yet. Counts of 3, 3 and 2 give TargetCountDiffers at the
    // third clip; ids and names aren't compared.
    int first = -1;
    for (auto const& clip : clips) {
        K7QSDK::Clip* const handle = rawHandle(clip);
        if (!handle)
            return NotRaw;
        int const count = handle->QCGOO1();
        if (count == 0)
            return NoTargets;
        if (first < 0)
            first = count;
        else if (count != first)
            return TargetCountDiffers;
    }
    return Fixable;
}

OLPFFixer::Targets OLPFFixer::getSupportedOlpfTargets(QList<boost::shared_ptr<TOVA::Clip>>& clips)
{
    if (clips.isEmpty())
        return {};
    return getSupportedOlpfTargets(clips.first());
}

OLPFFixer::Targets OLPFFixer::getSupportedOlpfTargets(boost::shared_ptr<TOVA::Clip>& clip)
{
    Targets targets;
    K7QSDK::Clip* const handle = rawHandle(clip);
    if (!handle)
        return targets;
    for (int i = 0; i < handle->QCGOO1(); ++i) {
        int id = 0;
        char const* const name = handle->QCGOO2(unsigned(i), &id);
        // A null name becomes an empty string, as std::string can't be built from null. If an id
        // comes twice, emplace keeps the first name.
        targets.emplace(id, name ? std::string(name) : std::string());
    }
    return targets;
}

ExportJobDescriptionPtr OLPFFixer::generateExportJob(QList<boost::shared_ptr<TOVA::Clip>>& clips, int target)
{
    if (clips.isEmpty() || !clips.first())
        return {};
    auto preset = boost::make_shared<ExportPreset>();
    preset->name = QStringLiteral("OLPF Fix");
    preset->outputFolderSelMode = 2;
    preset->subFolderCreationMode = 0;
    preset->fileCreationMode = 0;

    auto format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::K7QTrim;
    format->label = QStringLiteral("OLPF Fix");
    format->fitStyle = 1;
    format->burnInEnabled = false;
    format->cropEnabled = false;
    format->useExtAudio = false;
    format->imagePipeline = imagePipelineForClip(*clips.first());

    QList<boost::shared_ptr<TOVA::Clip>> copies;
    for (auto const& clip : clips) {
        if (!clip)
            continue;
        boost::shared_ptr<TOVA::Clip> const copy = clip->copy(false, true);
        if (!copy)
            continue;
        // The marks are set on the copy, so the user's clip keeps its own in and out points.
        copy->setIn(0);
        copy->setOut(static_cast<unsigned long>(clip->frame_count()));
        copies.append(copy);
    }

    ExportFormatExporterData data(QStringLiteral("TRIM"));
    data.addProperty(QStringLiteral("OLPFOverride_Enabled"), 1);
    // The id travels inside the exporter data string, next to the flag that switches the override
    // on.
    data.addProperty(QStringLiteral("OLPFOverride_Value"), target);
    format->exporterData = data.toString();
    preset->formats.append(format);
    return boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, copies);
}
