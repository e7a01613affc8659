/*
 * Turns timelines and export presets into base64 text and back. A timeline travels as the first
 * clip of a bin stored through the in-memory project code, and loading unwraps those layers in
 * reverse. Presets go through a codec that must be registered first; without it, saving gives
 * empty bytes and loading a null pointer.
 */
#include "project/XmlUtilities.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "project/InMemoryProjectIo.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"

using ZarnProject::InMemoryProjectIo;
using ZarnProject::ProjectClipAccess;

XmlUtilities::ExportPresetXml& XmlUtilities::exportPresetXml()
{
    // Being local, the codec is built on first use, so registering works even during static
    // initialization.
    static ExportPresetXml codec;
    return codec;
}

void XmlUtilities::registerExportPresetXml(ExportPresetXml const& codec)
{
    // Replaces reader and writer together; the last registration wins.
    exportPresetXml() = codec;
}

QByteArray XmlUtilities::saveTimelineToXml(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    boost::shared_ptr<TOVA::Clip> const sequence(new TOVA::SequenceClip(timeline));
    // The store takes a bin, so the sequence is put in one; loadTimelineFromXml() relies on it
    // being the first entry.
    boost::shared_ptr<TOVA::BinClip> const bin = ProjectClipAccess::makeBin(QStringLiteral("root"));
    bin->appendClip(ProjectClipAccess::wrap(sequence, 0));
    return InMemoryProjectIo::storeBinInMemory(ProjectClipAccess::wrap(bin, 0)).toBase64();
}

boost::shared_ptr<TIMELINE::TimeLine_Core> XmlUtilities::loadTimelineFromXml(QByteArray const& text)
{
    auto const fail = [](char const* message) {
        Logger::Instance().log(4, "%s", message);
        return boost::shared_ptr<TIMELINE::TimeLine_Core>();
    };
    // fromBase64() skips invalid characters instead of failing, so damaged text can only show up
    // in the checks that follow.
    ZarnProject::LazyClipPtr const root = InMemoryProjectIo::loadBinFromMemory(QByteArray::fromBase64(text));
    if (!root)
        return fail("loadTimelineFromXml() - no root clip");
    boost::shared_ptr<TOVA::BinClip> const bin = root->toBinClip();
    if (!bin)
        return fail("loadTimelineFromXml() - root clip not a bin");
    QList<ZarnProject::LazyClipPtr> const contents = bin->getContents();
    if (contents.isEmpty())
        return fail("loadTimelineFromXml() - root bin is empty");
    if (!contents.first())
        return fail("loadTimelineFromXml() - first clip is null");
    // Further entries in the bin are ignored.
    boost::shared_ptr<TOVA::SequenceClip> const sequence = contents.first()->toSequenceClip();
    if (!sequence)
        return fail("loadTimelineFromXml() - first clip is not a sequence");
    return sequence->getSequence();
}

QByteArray XmlUtilities::saveExportPresetToXml(boost::shared_ptr<ExportPreset> preset)
{
    if (!exportPresetXml().write) {
        Logger::Instance().log(4, "saveExportPresetToXml() - no export preset writer");
        return QByteArray();
    }
    // Encoding as UTF-8 first keeps characters beyond ASCII; the parser gets these same bytes back
    // on loading.
    return exportPresetXml().write(preset).toUtf8().toBase64();
}

boost::shared_ptr<ExportPreset> XmlUtilities::loadExportPresetFromXml(QByteArray const& text)
{
    if (!exportPresetXml().parse) {
        Logger::Instance().log(4, "loadExportPresetFromXml() - no export preset parser");
        return boost::shared_ptr<ExportPreset>();
    }
    QList<boost::shared_ptr<ExportPreset>> const presets =
        exportPresetXml().parse(QByteArray::fromBase64(text));
    // The parser returns a list, of which only the first preset is used; an empty list gives null
    // without a log entry.
    return presets.isEmpty() ? boost::shared_ptr<ExportPreset>() : presets.first();
}
