/*
 * Turns one frame of a clip or timeline into a job description for a still, a raw trim or a still
 * opened in another application; nothing is rendered here. A timeline frame is first resolved to a
 * clip and a clip frame. Each path then settles a preset, checks its output folder and copies the
 * clip, and the description gets the copy. A missing folder forces a prompt for stills and raw
 * trims but ends an open-in request. Callers must expect an empty pointer when there is no clip or
 * the copy fails.
 */
#include "export/jobs/SnapshotExporter.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/kinds/StillClip.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportImagePipeline.h"
#include "export/jobs/ExportPresetSource.h"
#include "export/jobs/ExportSnapshotJobDescriptionConcrete.h"
#include "frames/FrameRequest.h"
#include "platform/os/DisplayProfile.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "timeline/TimeLine_Core.h"

#include <QDir>
#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <cmath>
#include <utility>

namespace {

// An empty path isn't reported as missing, but a path that names a plain file is, because isDir is
// false for it.
bool folderMissing(QString const& folder)
{
    return !folder.isEmpty() && !QFileInfo(folder).isDir();
}

// Callers test the source of the result, which covers both a timeline frame without a source and a
// lookup that finds no clip.
CLIP::frame_t clipFrameAt(TIMELINE::frame_t const& frame)
{
    if (!frame.source)
        return {};
    return frame.source->getClipFrame(long(frame.frame));
}

} // namespace

// Either pointer may be null, and the methods then fall back to defaults. The settings are shared,
// so a change made here is seen by their other holders.
SnapshotExporter::SnapshotExporter(boost::shared_ptr<SnapshotSettings> settings,
                                   boost::shared_ptr<ZarnTovaGeneralSettings> generalSettings)
    : mSettings(std::move(settings)), mGeneralSettings(std::move(generalSettings))
{
}

// Qualities 1 to 4 divide both sides by 2, 4, 8 or 16, rounding down; other values keep the full
// size. A 4096 x 2160 source at quality 2 gives 1 << 2 = 4 and so 1024 x 540.
QSize SnapshotExporter::snapshotSize(TOVA::Clip const& clip, int quality)
{
    QSize const source = clip.source_size();
    int divisor = 1;
    if (quality >= 1 && quality <= 4)
        divisor = 1 << quality;
    int width = int(std::floor(double(source.width()) / divisor));
    int height = int(std::floor(double(source.height()) / divisor));
    if (auto const framing = clip.getFramingSettings()) {
        // An active crop replaces the scaled size with its own width and height, to which the
        // divisor isn't applied.
        if (framing->getCropSetting() != 0) {
            width = framing->getCropWidth();
            height = framing->getCropHeight();
        }
        // Runs after the crop so that cropped sides are swapped too. Rotations of 90, -90 and 270
        // all leave 90 and swap; 0, 180 and 45 don't.
        if (std::fmod(std::fabs(double(framing->getRotation())), 180.0) == 90.0 && width != height)
            std::swap(width, height);
    }
    return QSize(width, height);
}

// Packs the fixed writer settings of a format into the string that ExportFormat carries. The
// profile path is used for TIFF and JPEG only.
QString SnapshotExporter::exporterData(int formatType, QString const& profilePath)
{
    switch (formatType) {
    case ExportFormat::TIFF: {
        ExportFormatExporterData data(QStringLiteral("TIFF"));
        data.addProperty(QStringLiteral("BitDepth"), 16);
        data.addProperty(QStringLiteral("Endianness"), 0);
        data.addProperty(QStringLiteral("Compression"), 0);
        data.addProperty(QStringLiteral("MaxWriters"), 1);
        data.addProperty(QStringLiteral("ProfileName"), QString());
        data.addProperty(QStringLiteral("ProfilePath"), profilePath);
        data.addProperty(QStringLiteral("WriteXMP"), 1);
        return data.toString();
    }
    case ExportFormat::DPX: {
        ExportFormatExporterData data(QStringLiteral("DPXS"));
        data.addProperty(QStringLiteral("BitDepth"), 10);
        data.addProperty(QStringLiteral("Endianness"), 0);
        data.addProperty(QStringLiteral("MaxWriters"), 1);
        return data.toString();
    }
    case ExportFormat::JPEG: {
        ExportFormatExporterData data(QStringLiteral("JPEG"));
        data.addProperty(QStringLiteral("Quality"), 100);
        data.addProperty(QStringLiteral("MaxWriters"), 1);
        data.addProperty(QStringLiteral("ProfilePath"), profilePath);
        data.addProperty(QStringLiteral("WriteXMP"), 1);
        return data.toString();
    }
    // Formats without settings here, ExportFormat::None among them, get an empty string.
    default:
        return QString();
    }
}

// Builds a preset with exactly one format. The mode matters only for the OpenIn kind, and a raw
// trim skips the size, exporter data and output transform set for the other kinds.
boost::shared_ptr<ExportPreset> SnapshotExporter::buildPreset(TOVA::Clip const& clip, Kind kind,
                                                              OpenInMode mode) const
{
    auto preset = boost::make_shared<ExportPreset>();
    preset->name = QStringLiteral("Snapshot");
    preset->outputFolder = mSettings ? mSettings->directory : QString();
    // In mode 2 the snapshot's save dialog can fall back to a recent path when no directory is
    // set; a raw trim, in mode 1, has no such fallback.
    preset->outputFolderSelMode = kind == Raw ? 1 : 2;
    preset->subFolderCreationMode = 0;
    preset->fileCreationMode = 0;
    if (kind == OpenIn)
        preset->openInMode = mode;

    auto format = boost::make_shared<ExportFormat>();
    format->fitStyle = 1;
    format->burnInEnabled = false;
    format->cropEnabled = false;
    format->useExtAudio = false;
    format->imagePipeline = imagePipelineForClip(clip);
    if (kind == Raw) {
        format->formatType = ExportFormat::K7QTrim;
    } else {
        if (kind == OpenIn) {
            format->formatType = ExportFormat::TIFF;
        } else {
            switch (mSettings ? int(mSettings->format) : 0) {
            case SnapshotSettings::TIFF:
                format->formatType = ExportFormat::TIFF;
                break;
            case SnapshotSettings::DPX:
                format->formatType = ExportFormat::DPX;
                break;
            case SnapshotSettings::JPEG:
                format->formatType = ExportFormat::JPEG;
                break;
            default:
                format->formatType = ExportFormat::None;
                break;
            }
        }
        // Null settings count as quality 0, which means the full size.
        QSize const size = snapshotSize(clip, mSettings ? int(mSettings->quality) : 0);
        format->width = size.width();
        format->height = size.height();
        // The DPX settings hold no profile property, so the display profile isn't looked up for
        // them.
        QString const profile =
            format->formatType == ExportFormat::DPX ? QString() : DisplayProfile::defaultProfilePath();
        format->exporterData = exporterData(format->formatType, profile);
        // Only a plain still takes over the monitor transform; a still for another application
        // keeps the format's default output transform.
        if (kind == Still && mGeneralSettings)
            format->outputTransform.copy(mGeneralSettings->getMonitorTransformSettings());
    }
    preset->formats.append(format);
    return preset;
}

ExportJobDescriptionPtr SnapshotExporter::generateExportJob(TIMELINE::frame_t const& frame) const
{
    CLIP::frame_t const clipFrame = clipFrameAt(frame);
    if (!clipFrame.source)
        return {};
    return generateExportJob(clipFrame.source, long(clipFrame.clipFrame));
}

// A preset chosen in the export tool comes before one built from the snapshot settings. The prompt
// flag starts from the user's setting and can only be raised from there, never cleared.
ExportJobDescriptionPtr SnapshotExporter::generateExportJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                                            long clipFrame) const
{
    if (!clip)
        return {};
    bool prompt = mSettings && mSettings->promptForFilename;
    boost::shared_ptr<ExportPreset> preset;
    if (mSettings && mSettings->useExportPreset) {
        if (mSettings->presetSource)
            preset = mSettings->presetSource->selectedPreset();
        // When no preset loads, the option is switched off in the shared settings, so later
        // snapshots go straight to the built preset until it is switched on again.
        if (!preset)
            mSettings->useExportPreset = false;
    }
    // A preset at this point came through mSettings, so mSettings is non-null in this branch and
    // needs no test.
    if (preset) {
        if (preset->outputFolderSelMode == 2) {
            prompt = true;
        } else if (preset->outputFolderSelMode == 1 && preset->outputFolder.isEmpty()) {
            // The snapshot directory stands in for a mode 1 preset without a folder; if that is
            // empty as well, the user is asked.
            if (!mSettings->directory.isEmpty())
                preset->outputFolder = mSettings->directory;
            else
                prompt = true;
        }
    } else {
        preset = buildPreset(*clip, Still, OpenInNone);
    }
    if (folderMissing(preset->outputFolder)) {
        Logger::Instance().log(
            4, "WARNING Snapshot: Output folder %s doesn't exist -- forcing prompt for filename.",
            preset->outputFolder.toLocal8Bit().constData());
        prompt = true;
    }
    // The copy holds what the user chose: a waiting edit and its sidecar as it stands are settled first.
    AutoSaveVmkManager::readFilesAsTheyStand({clip});
    boost::shared_ptr<TOVA::Clip> const copy = clip->copy(false, true);
    if (!copy)
        return {};
    // Equal in and out points mark a single frame: clip frame 120 gives 120 for both. They are set
    // on the copy, so the user's marks stay.
    copy->setIn(static_cast<unsigned long>(clipFrame));
    copy->setOut(static_cast<unsigned long>(clipFrame));
    return boost::make_shared<ExportSnapshotJobDescriptionConcrete>(preset, copy, std::uint64_t(clipFrame),
                                                                    prompt);
}

ExportJobDescriptionPtr SnapshotExporter::generateK7QSnapshotExportJob(TIMELINE::frame_t const& frame) const
{
    CLIP::frame_t const clipFrame = clipFrameAt(frame);
    if (!clipFrame.source)
        return {};
    boost::shared_ptr<TOVA::Clip> clip = clipFrame.source;
    // A still is replaced by the clip it holds, if there is one, and the frame number is then
    // applied to that clip.
    if (auto const still = boost::dynamic_pointer_cast<TOVA::StillClip>(clip)) {
        if (still->getClip())
            clip = still->getClip();
    }
    auto const preset = buildPreset(*clip, Raw, OpenInNone);
    // The user's prompt setting isn't consulted for raw trims; only a missing folder makes them
    // ask.
    bool prompt = false;
    if (folderMissing(preset->outputFolder)) {
        Logger::Instance().log(
            4, "WARNING Snapshot: Output folder %s doesn't exist -- forcing prompt for filename.",
            preset->outputFolder.toLocal8Bit().constData());
        prompt = true;
    }
    long const frameNum = long(clipFrame.clipFrame);
    boost::shared_ptr<TOVA::Clip> const copy = clip->copy(true, false);
    if (!copy)
        return {};
    copy->setIn(static_cast<unsigned long>(frameNum));
    copy->setOut(static_cast<unsigned long>(frameNum));
    return boost::make_shared<ExportSnapshotJobDescriptionConcrete>(preset, copy, std::uint64_t(frameNum),
                                                                    prompt);
}

// This kind never prompts, so a missing folder can't be corrected by the user on the way and ends
// the request with an empty pointer.
ExportJobDescriptionPtr SnapshotExporter::generateExportJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                                            OpenInMode mode) const
{
    if (!clip)
        return {};
    auto const preset = buildPreset(*clip, OpenIn, mode);
    if (folderMissing(preset->outputFolder)) {
        Logger::Instance().log(
            1, "Snapshot: Output folder %s doesn't exist -- aborting. Please modify your snapshot settings.",
            preset->outputFolder.toLocal8Bit().constData());
        return {};
    }
    boost::shared_ptr<TOVA::Clip> const copy = clip->copy(true, false);
    if (!copy)
        return {};
    // The frame is the in point of the clip passed in, so the caller has to set that mark
    // beforehand.
    return boost::make_shared<ExportSnapshotJobDescriptionConcrete>(preset, copy,
                                                                    std::uint64_t(clip->getIn()), false);
}
