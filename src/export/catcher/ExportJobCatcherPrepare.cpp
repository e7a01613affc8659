// Making the sources ready for an export: sizes, pixel type and debayer of every clip, offline clips out,
// and one-clip descriptions for clip lists and separate eyes.
#include "export/catcher/ExportJobCatcher.h"

#include "clip/ClipStillStore.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "export/catcher/kinds/ExportClipDesc.h"
#include "export/formats/ExportPreset.h"
#include "frames/TimelineContext.h"
#include "lut/TableHold.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <boost/make_shared.hpp>

#include <cmath>

namespace {

char const* yesNo(bool value)
{
    return value ? "True" : "False";
}

// The size the clip takes. Each rule only when its flag is set, so a later one overwrites an earlier one;
// `clear` drops each flag after its rule so the format keeps a fixed size. A format that gives no size of
// its own (a width or a height of 0) starts from the clip's, as the renderer takes it.
QSize applySizeRules(ExportFormat& format, TOVA::Clip const& clip, bool clear)
{
    QSize const source = clip.source_size();
    QSize const given(format.width, format.height);
    // One zero is enough: 1920x0 counts as giving no size, and both sides then come from the clip.
    // A negative side rules this out, so -1x0 is kept as it stands.
    bool const none =
        given.width() >= 0 && given.height() >= 0 && (given.width() == 0 || given.height() == 0);
    bool const rule = format.useClipResolution || format.useHalfClipResolution ||
                      format.useQuarterClipResolution || format.useCropResolution;
    if (none) {
        format.width = source.width();
        format.height = source.height();
    }
    // With a source of 4096x2160 the full rule gives 4096x2160, the half rule 2048x1080 and the
    // quarter rule 1024x540. If full and half are both set, half wins because it runs later. Odd
    // sizes round down: 1921 halves to 960.
    if (format.useClipResolution) {
        format.width = source.width();
        format.height = source.height();
        if (clear)
            format.useClipResolution = false;
    }
    if (format.useHalfClipResolution) {
        format.width = source.width() / 2;
        format.height = source.height() / 2;
        if (clear)
            format.useHalfClipResolution = false;
    }
    if (format.useQuarterClipResolution) {
        format.width = source.width() / 4;
        format.height = source.height() / 4;
        if (clear)
            format.useQuarterClipResolution = false;
    }
    // Width and height are replaced separately, so a crop side below 1 keeps what the earlier
    // rules left. The flag is cleared even when the clip has no framing settings.
    if (format.useCropResolution) {
        if (auto const framing = clip.getFramingSettings()) {
            if (framing->getCropWidth() >= 1)
                format.width = framing->getCropWidth();
            if (framing->getCropHeight() >= 1)
                format.height = framing->getCropHeight();
        }
        if (clear)
            format.useCropResolution = false;
    }
    // Kept before the format is put back, so the caller gets the real size while the format may
    // return to zero.
    QSize const size(format.width, format.height);
    // Without a rule, clip preparation leaves such a format giving none, so that each clip takes its own.
    if (none && !rule && !clear) {
        // With a 0x0 format, a first clip of 1920x1080 returns that size and the format goes back
        // to 0x0, so a following 4096x2160 clip gets its own. Left in place, the first size would
        // be forced on the second clip.
        format.width = given.width();
        format.height = given.height();
    }
    return size;
}

// The crop values are written only when a crop setting is chosen; flips and rotation are logged
// either way.
void logFraming(ClipFramingSettings const& framing)
{
    Logger& log = Logger::Instance();
    if (framing.getCropSetting() != 0) {
        log.log(8, "Fit Type: %d", int(framing.getFitType()));
        log.log(8, "Use Crop: %s", yesNo(framing.isCropEnabled()));
        log.log(8, "Crop Origin: %dx%d", framing.getCropOriginX(), framing.getCropOriginY());
        log.log(8, "Crop Dimensions: %dx%d", framing.getCropWidth(), framing.getCropHeight());
        log.log(8, "Crop Source: %dx%d", framing.getCropSourceWidth(), framing.getCropSourceHeight());
    } else {
        log.log(8, "Cropping disabled");
    }
    log.log(8, "Flip V: %s H: %s", yesNo(framing.getFlipVertically()), yesNo(framing.getFlipHorizontally()));
    log.log(8, "Rotation: %f", double(framing.getRotation()));
}

// Wraps one clip in a timeline of its own, so that clip lists, single eyes and snapshots can all
// use the timeline export. A missing preset is passed on as an empty pointer.
boost::shared_ptr<ExportTimelineJobDescription> oneClipDescription(ExportJobCatcher::ClipPtr const& clip,
                                                                   ExportJobCatcher::PresetPtr const& preset,
                                                                   ExportJobDescription::FilenamePtr filename)
{
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    // The copy owns copies of the formats, so one clip's size rules never reach another.
    auto copy = preset ? boost::make_shared<ExportPreset>(*preset) : ExportJobCatcher::PresetPtr();
    return boost::make_shared<ExportClipDesc>(copy, std::move(filename), timeline);
}

} // namespace

// Each limit belongs to the class below it: 3800 is the first FOUR_K width and 3799 is still
// THREE_K; 1920 falls in TWO_K, and anything up to 1799, zero included, in ONE_K. The result is
// used as an index into the preset's debayer settings.
int ExportJobCatcher::sizeClassOf(int sourceWidth)
{
    if (sourceWidth > 3799)
        return ExportPreset::FOUR_K;
    if (sourceWidth > 2799)
        return ExportPreset::THREE_K;
    if (sourceWidth > 1799)
        return ExportPreset::TWO_K;
    return ExportPreset::ONE_K;
}

// Changes the timeline and the preset it is given, not copies. The first clip fixes the size for
// the whole timeline, and the size flags are off afterwards for anyone who uses the same preset
// later.
bool ExportJobCatcher::prepareTimeline(TimelinePtr timeline, PresetPtr preset,
                                       ZarnImage::PixelType* pixelType)
{
    if (!timeline || !preset || preset->formats.isEmpty())
        return false;
    ExportFormat& format = *preset->formats.first();
    // Must run before prepareClips. With the half rule and a first clip of 4096x2160, the format
    // becomes a fixed 2048x1080, and a 1920x1080 clip further on takes that size too instead of
    // 960x540.
    if (ClipPtr const first = timeline->getFirstClip())
        applySizeRules(format, *first, true);
    // A pixel type from the caller goes before the one in the format.
    ZarnImage::PixelType const type = pixelType ? *pixelType : ZarnImage::PixelType(format.pixelType);
    // The black clip is given the size and type directly, after the format has its size, so that
    // it matches the picture around it.
    if (ClipPtr const black = timeline->getBlackClip()) {
        black->setCustomSize(QSize(format.width, format.height));
        black->setPixelType(type);
    }
    for (TIMELINE::TrackPtr const& track : timeline->getTracks()) {
        for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
            ClipPtr const clip = slug->getClip();
            if (clip && !clip->is_loaded()) {
                Logger::Instance().log(2, "Ignoring offline clip %s for export.",
                                       clip->base_name().toLocal8Bit().constData());
                // The slug itself stays in the track and only loses its clip, so the list being
                // walked is not changed. An offline clip is thus no reason to fail the export.
                slug->replaceClip(ClipPtr());
            }
        }
    }
    return prepareClips(timeline->getAllClips(), preset, pixelType);
}

// Puts the export settings on the clips themselves. An empty list succeeds. A refusal stops at the
// clip concerned, and the clips before it already carry their new settings.
bool ExportJobCatcher::prepareClips(ClipptrList const& clips, PresetPtr preset,
                                    ZarnImage::PixelType* pixelType)
{
    if (!preset || preset->formats.isEmpty())
        return false;
    ExportFormat& format = *preset->formats.first();
    ZarnImage::PixelType const type = pixelType ? *pixelType : ZarnImage::PixelType(format.pixelType);
    Logger& log = Logger::Instance();
    for (ClipPtr const& clip : clips) {
        if (!clip)
            continue;
        clip->setPixelType(type);
        // The Sennavel check applies to pixel type 8 alone; with other types the same clip passes.
        if (type == 8) {
            auto const hdr = clip->getHdrBlendSettings();
            if (hdr && hdr->isEnabled() && hdr->getHdrSetting() == HdrBlendSettings::Sennavel) {
                log.log(1, "Cannot export ACES with Sennavel. Not Supported.");
                return false;
            }
        }
        QSize const source = clip->source_size();
        // The class comes from the source width, not the export size: a 4096 wide clip exported at
        // half size still uses the FOUR_K debayer setting.
        clip->setDefaultFrameMode(
            TOVA::Mode(preset->debayerSettings[std::size_t(sizeClassOf(source.width()))]));
        // The flags are kept, so the full, half and quarter rules work from each clip's own
        // source: at half size, 4096x2160 gives 2048x1080 and the next clip of 1920x1080 gives
        // 960x540.
        QSize size = applySizeRules(format, *clip, false);
        auto const framing = clip->getFramingSettings();
        // True for quarter turns in either direction: 90, 270 and -90 all leave 90 once the sign
        // is dropped, while 180 leaves 0. A 1920x1080 size then becomes 1080x1920. Only the clip's
        // size is turned; the format keeps its own.
        if (format.rotateClip && framing &&
            std::fabs(std::fmod(double(framing->getRotation()), 180.0)) == 90.0)
            size.transpose();
        clip->setCustomSize(size);
        log.log(8, "%s", kSettingsRule);
        log.log(8, "Clip: %s Source Dimensions: %dx%d", clip->name().toLocal8Bit().constData(),
                source.width(), source.height());
        log.log(8, "Clip: ColorVersion: %d, original ColorVersion: %d", clip->getColorVersion(),
                clip->getOrigColorVersion());
        if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip)) {
            // Both eyes are needed for the adjusted framing. If one is missing, the clip keeps the
            // settings made so far and its framing is not logged.
            if (!stereo->getLeftClip() || !stereo->getRightClip())
                continue;
            // Each eye clip gets its own adjusted framing, which can differ between left and
            // right.
            stereo->getLeftClip()->setFramingSettings(stereo->getAdjustedLeftFramingSettings());
            stereo->getRightClip()->setFramingSettings(stereo->getAdjustedRightFramingSettings());
        }
        if (framing)
            logFraming(*framing);
    }
    log.log(5, "%s", kSettingsRule);
    return true;
}

// Walks the bin and the bins inside it depth first and stops at the first source that fails. One
// preset serves them all, so a size fixed by a sequence also applies to what comes after it. An
// empty bin succeeds.
bool ExportJobCatcher::prepareBin(TOVA::BinClip& bin, PresetPtr preset, ZarnImage::PixelType* pixelType)
{
    for (boost::shared_ptr<TOVA::LazyClip> const& lazy : bin.getContents()) {
        if (!lazy)
            continue;
        if (auto const sub = lazy->toBinClip()) {
            if (!prepareBin(*sub, preset, pixelType))
                return false;
        } else if (auto const sequence = lazy->toSequenceClip()) {
            if (TimelinePtr const timeline = sequence->getSequence()) {
                if (!prepareTimeline(timeline, preset, pixelType))
                    return false;
            }
        } else if (ClipPtr const clip = lazy->getClip()) {
            if (!prepareClips({clip}, preset, pixelType))
                return false;
        }
    }
    return true;
}

// Calls collectStillsOrMarkers, which calls back here for each bin it meets; together they reach
// bins at any depth.
void ExportJobCatcher::getStillsOrMarkersFromBin(TOVA::BinClip& bin, ClipptrList& clips, bool stills)
{
    collectStillsOrMarkers(bin.getContents(), clips, stills);
}

// Only appends to `clips`, so results of nested bins add up in the order of the contents. Entries
// with no stills or marks add nothing.
void ExportJobCatcher::collectStillsOrMarkers(QList<boost::shared_ptr<TOVA::LazyClip>> const& lazies,
                                              ClipptrList& clips, bool stills)
{
    for (boost::shared_ptr<TOVA::LazyClip> const& lazy : lazies) {
        if (!lazy)
            continue;
        if (auto const sub = lazy->toBinClip()) {
            getStillsOrMarkersFromBin(*sub, clips, stills);
        } else if (auto const sequence = lazy->toSequenceClip()) {
            if (TimelinePtr const timeline = sequence->getSequence()) {
                // The timeline derives a second timeline of just the wanted frames, and its clips
                // are taken over; the sequence itself stays out of the result.
                TimelinePtr const derived =
                    stills ? timeline->getStillClipsAsTimeline() : timeline->getMarkedFramesAsTimeline();
                if (derived)
                    clips.append(derived->getAllClips());
            }
        } else if (ClipPtr const clip = lazy->getClip()) {
            if (!stills)
                clips.append(clip->getMarkedFramesAsClips());
            else if (auto const store = clip->getStillStore())
                clips.append(store->getStills());
        }
    }
}

// Unlike the stereo overload, this one neither copies the clip nor switches its active eye; `eye`
// only affects the filename.
boost::shared_ptr<ExportTimelineJobDescription> ExportJobCatcher::convertJobDescriptionPtr(
    ClipPtr clip, boost::shared_ptr<ExportSnapshotJobDescription> const& snapshot, int eye)
{
    if (!clip || !snapshot)
        return {};
    ExportJobDescription::FilenamePtr const source = snapshot->getFilename();
    if (!source)
        return {};
    // The description hands out its filename by shared pointer, so the name is changed on a copy.
    // Otherwise the second eye would be named from the already changed name of the first.
    auto filename = boost::make_shared<ExportJobDescription::Filename>(*source);
    filename->name = ExportJobDescription::eyeName(filename->name, eye != 0);
    return oneClipDescription(clip, snapshot->getPreset(), filename);
}

// Gives both eyes the same table holder instead of one each. A missing description is passed over,
// and without a timeline context the holder is made with a null processing context.
void ExportJobCatcher::shareLutTables(boost::shared_ptr<ExportTimelineJobDescription> const& left,
                                      boost::shared_ptr<ExportTimelineJobDescription> const& right)
{
    auto const context = TimelineContext::shared();
    auto const tables =
        boost::make_shared<LUTLoader::TableHold>(context ? context->imageProcessingContext.get() : nullptr);
    for (auto const& eye : {left, right})
        if (eye)
            eye->setLutTables(tables);
}

boost::shared_ptr<ExportTimelineJobDescription>
ExportJobCatcher::convertJobDescriptionPtr(boost::shared_ptr<TOVA::Clip3d> clip,
                                           boost::shared_ptr<ExportClipListJobDescription> const& list,
                                           int eye)
{
    if (!clip || !list)
        return {};
    // The eye is switched on a copy because both eyes of one clip may be exported in turn; on the
    // shared clip the second switch would also change the first export.
    auto const copy = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip->copy(false, true));
    if (!copy)
        return {};
    if (eye == 0)
        copy->setLeftActive(true);
    else
        copy->setRightActive(true);
    // The filename is asked for with the clip of the chosen eye, taken from the original, so each
    // eye can be named after its own source.
    ExportJobDescription::FilenamePtr const filename =
        list->getFilename(eye == 0 ? clip->getLeftClip() : clip->getRightClip());
    if (!filename)
        return {};
    return oneClipDescription(copy, list->getPreset(), filename);
}

// For clips that go out whole: the clip itself enters the timeline, so what preparation sets on it
// is set on the caller's clip.
boost::shared_ptr<ExportTimelineJobDescription>
ExportJobCatcher::convertJobDescriptionPtr(ClipPtr clip,
                                           boost::shared_ptr<ExportClipListJobDescription> const& list)
{
    if (!clip || !list)
        return {};
    ExportJobDescription::FilenamePtr const filename = list->getFilename(clip);
    if (!filename)
        return {};
    return oneClipDescription(clip, list->getPreset(), filename);
}
