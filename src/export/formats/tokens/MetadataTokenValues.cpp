/*
 * Turns one base token number into its text, for one clip at one frame. MetadataTokenValues::value
 * answers many numbers in its own switch, then tries the look properties, the release fields, the
 * time codes, the table of plainly stored items and last the user metadata keys, with empty text
 * when none of them knows the number. Input arrives in a MetadataTokenSource, whose settings
 * pointers may be null but whose source clip must be set. A null timelineFrame marks the
 * std::string twin, for which several tokens print something different or nothing.
 */
#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "export/formats/tokens/MetadataTokenSource.h"
#include "frames/FrameRequest.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypeConversions.h"
#include "time/TimeCode.h"
#include "timeline/TimeLine_Core.h"

#include "audio/ClipBaseAudio.h"
#include "audio/Ixml.h"
#include "clip/ClipLabel.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "export/formats/tokens/MetadataStringBuilder.h"
#include "export/formats/tokens/VoltrunClipLookConversions.h"
#include <cmath>

#include <QDate>

namespace {

// Expects a base from 50 to 53, as value() passes it; the default branch is therefore token 53.
// Stored numbers are cast to the look enums before the conversion to text, and a clip without look
// settings gives empty text.
QString colourWord(MetadataTokenSource const& source)
{
    if (!source.look)
        return {};
    ClipLookSettings& look = *source.look;
    switch (source.base) {
    case 50:
        return ClipLookTypeConversions::getColorSpaceText(
            ClipLookTypes::ColorSpaceType(look.ColorSpace().getAsLong()));
    case 51:
        return ClipLookTypeConversions::getGammaSpaceText(
            ClipLookTypes::GammaCurveType(look.GammaCurve().getAsLong()));
    case 52:
        return ClipLookTypeConversions::getColorSpaceText(
            ClipLookTypes::ColorSpaceType(look.ImageColorSpace().getAsLong()));
    default:
        return ClipLookTypeConversions::getGammaSpaceText(
            ClipLookTypes::GammaCurveType(look.ImageGammaCurve().getAsLong()));
    }
}

// Stands in for a time that can't be read, both when a clip reports no time code and when a stored
// time isn't six characters long, so the expanded text shows a visible gap.
QString const unknownTime = QStringLiteral("??:??:??");

// A null metadata store reads as empty text, which lets the callers join or test items without
// checking the store first.
QString item(MetadataTokenSource const& source, ClipMetadata::Key key)
{
    return source.metadata ? source.metadata->getItem(key).value.toString() : QString();
}

// The metadata items of the tokens that print one item as it is stored.
bool plainItem(int base, bool withFrame, ClipMetadata::Key* key)
{
    using namespace ClipMetadata;
    struct Row
    {
        int base;
        Key key;
        int only; // 0 both twins, 1 only with a timeline frame, 2 only without
    };
    // The search is linear, so the rows needn't be sorted, but a base may have one row at most:
    // the first match decides, even when it is refused for the twin. Two bases may share a key, as
    // 41 and 162 both do with ImageWidth.
    static Row const rows[] = {{3, ReelId, 0},
                               {4, ReelIdFull, 0},
                               {6, CameraId, 0},
                               {7, CameraModel, 0},
                               {8, CameraModelId, 0},
                               {9, CameraNetworkName, 0},
                               {10, CameraPin, 0},
                               {11, CameraPosition, 0},
                               {12, DroppedFrameCount, 0},
                               {13, MediaSerialNumber, 0},
                               {14, SensorName, 0},
                               {15, SensorId, 0},
                               {17, SensorOlpfName, 2},
                               {18, SensorSensitivityId, 1},
                               {19, SensorSensitivityName, 1},
                               {20, ClipId, 0},
                               {21, ClipUuid, 1},
                               {39, LocalDate, 0},
                               {41, ImageWidth, 0},
                               {42, ImageHeight, 0},
                               {46, RecordFramerate, 0},
                               {49, UserTimecodePreference, 0},
                               {76, ShutterMs, 0},
                               {77, ShutterFractions, 0},
                               {78, ShutterDegrees, 0},
                               {80, CameraFirmwareVersion, 0},
                               {81, CameraFirmwareRevision, 0},
                               {82, Ostrel, 0},
                               {114, LensMount, 0},
                               {122, MonitorSharpness, 1},
                               {129, ClipAspectRatio, 0},
                               {130, ClipAspectRatioNumerator, 0},
                               {131, ClipAspectRatioDenominator, 0},
                               {132, FrameGuideEnabled, 0},
                               {133, FrameGuideName, 0},
                               {134, FrameGuideTopleftX, 0},
                               {135, FrameGuideTopleftY, 0},
                               {136, FrameGuideWidth, 0},
                               {137, FrameGuideHeight, 0},
                               {138, UserTitleGuideEnabled, 0},
                               {139, UserTitleGuideTopleftX, 0},
                               {140, UserTitleGuideTopleftY, 0},
                               {141, UserTitleGuideWidth, 0},
                               {142, UserTitleGuideHeight, 0},
                               {143, UserActionGuideEnabled, 0},
                               {144, UserActionGuideTopleftX, 0},
                               {145, UserActionGuideTopleftY, 0},
                               {146, UserActionGuideWidth, 0},
                               {147, UserActionGuideHeight, 0},
                               {148, FlipHorizontal, 0},
                               {149, FlipVertical, 0},
                               {153, PixelAspectRatio, 0},
                               {156, ClipFileCount, 0},
                               {157, FramerateNumerator, 0},
                               {158, FramerateDenominator, 0},
                               {119, LensFocusDistance, 1},
                               {120, LensFocusDistanceNear, 1},
                               {121, LensFocusDistanceFar, 1},
                               {159, GmtDate, 0},
                               {162, ImageWidth, 0},
                               {163, ImageHeight, 0},
                               {164, ShutterPhaseOffset, 0},
                               {165, ShutterOneOverSeconds, 0},
                               {166, ExposureTime, 0},
                               {167, WhiteBalanceKelvin, 0},
                               {168, WhiteBalanceTint, 0},
                               {169, Samplerate, 0},
                               {170, ChannelMask, 0},
                               {171, SampleSize, 0},
                               {172, FilePath, 0},
                               {173, ReelId8Character, 0},
                               {174, DurationTimecode, 0},
                               {175, RecordedFilename, 0},
                               {206, ClipDefaultColorVersion, 1},
                               {234, CdlFilename, 0}};
    for (Row const& row : rows) {
        if (row.base == base) {
            // A token refused here ends as empty text, because userKey() has no key for any of the
            // bases limited to one twin. Base 119, for example, prints the focus distance with a
            // timeline frame and nothing without one.
            if ((row.only == 1 && !withFrame) || (row.only == 2 && withFrame))
                return false;
            *key = row.key;
            return true;
        }
    }
    return false;
}

// Selects which of a clip's time codes fill() asks for; TimeOfDay maps to the absolute time code.
enum class TimeKind
{
    Preferred,
    Edge,
    TimeOfDay
};

// Returns the clip's own success flag; code is worth printing only when that is true. With subClip
// set, the same kind of code is read through the clip's sub-clip getters instead.
bool fill(TOVA::Clip const& clip, TimeKind kind, TimeCode& code, long frame, bool subClip = false)
{
    switch (kind) {
    case TimeKind::Preferred:
        return subClip ? clip.getSubClipPreferredTimeCode(code, frame)
                       : clip.getPreferredTimeCode(code, frame);
    case TimeKind::Edge:
        return subClip ? clip.getSubClipEdgeTimeCode(code, frame) : clip.getEdgeTimeCode(code, frame);
    default:
        return subClip ? clip.getSubClipAbsoluteTimeCode(code, frame) : clip.getAbsoluteTimeCode(code, frame);
    }
}

QString timeCodeAt(TOVA::Clip const& clip, TimeKind kind, long frame)
{
    TimeCode code;
    return fill(clip, kind, code, frame) ? code.toString() : unknownTime;
}

// Bases 22 to 24 read the current frame, 25 to 27 the clip handed in with its sub-clip codes, and
// 29 to 36 fixed positions in the clip. The caller keeps 28 out, since that number is a frame
// count and not a time.
QString timeCodeValue(MetadataTokenSource const& source)
{
    TOVA::Clip const& clip = *source.source;
    long const frame = long(source.frameNumber);
    int const base = source.base;
    // Bases 22 and 25 are the preferred code, and 23, 26 and the even numbers from 30 to 36 the
    // edge code. What remains, 24, 27 and the odd numbers from 29 to 35, is time of day.
    TimeKind const kind = base == 22 || base == 25 ? TimeKind::Preferred
                          : (base == 23 || base == 26 || base == 30 || base == 32 || base == 34 || base == 36)
                              ? TimeKind::Edge
                              : TimeKind::TimeOfDay;
    if (base >= 22 && base <= 24) {
        // The token equals its base when it was written without an eye, and then the frame number
        // applies to the source clip unchanged.
        if (source.token == base)
            return timeCodeAt(clip, kind, frame);
        // An eye's code at the eye's own frame; only a pair has eyes.
        if (!source.pair)
            return unknownTime;
        // Right eye tokens are numbered below firstLeftToken and left eye tokens from it upwards,
        // so 462 is a right one and 463 a left one. The test holds because plain tokens have
        // already returned above.
        bool const right = source.token < MetadataStringBuilder::firstLeftToken;
        // The frame number counts in the pair, and an eye may hold that moment at another frame,
        // so the pair translates it before the eye's clip is asked for its code.
        long const eyeFrame =
            long(right ? source.pair->getRightClipFrameNum(frame) : source.pair->getLeftClipFrameNum(frame));
        return timeCodeAt(clip, kind, eyeFrame);
    }
    if (base >= 25 && base <= 27) {
        TimeCode code;
        // The sub-clip code comes first for the std::string twin and for 3D pairs; a timeline
        // frame with an ordinary clip goes straight to the whole clip's code. If the sub-clip read
        // fails, the whole clip is still tried before the placeholder is printed. These tokens
        // read source.clip, so an eye token gets the pair's code here.
        bool const subClipFirst = !source.timelineFrame || source.pair;
        if ((subClipFirst && fill(*source.clip, kind, code, frame, true)) ||
            fill(*source.clip, kind, code, frame))
            return code.toString();
        return unknownTime;
    }
    // Bases 29 and 30 match none of the branches below and keep frame 0. For 35 and 36 the
    // position is one past the out point: with an out point of 99, the code of frame 100 is
    // printed.
    long at = 0;
    if (base == 31 || base == 32)
        at = clip.getIn();
    else if (base == 33 || base == 34)
        at = clip.frame_count();
    else if (base == 35 || base == 36)
        at = clip.getOut() + 1;
    return timeCodeAt(clip, kind, at);
}

// A look property gives its text as a list; the first entry is the one printed. The empty check is
// needed because first() must not be called on an empty list.
QString firstText(ClipLookProperty::Property const& property)
{
    QStringList const text = property.getAsString();
    return text.isEmpty() ? QString() : text.first();
}

// Serves bases 54 to 65, with 65 in the default branch. A new base routed here needs its own case,
// or it would print the blue gain.
QString lookText(MetadataTokenSource const& source)
{
    if (!source.look)
        return {};
    ClipLookSettings& look = *source.look;
    switch (source.base) {
    case 54:
        return firstText(look.BEB());
    case 55:
        return firstText(look.Kelvin());
    case 56:
        return firstText(look.Tint());
    case 57:
        return firstText(look.ISO());
    case 58:
        return firstText(look.Quarn());
    case 59:
        return firstText(look.ExposureCompensation());
    case 60:
        return firstText(look.Saturation());
    case 61:
        return firstText(look.Contrast());
    case 62:
        return firstText(look.Brightness());
    case 63:
        return firstText(look.GainRed());
    case 64:
        return firstText(look.GainGreen());
    default:
        return firstText(look.GainBlue());
    }
}

// Rounds to two decimals and keeps trailing zeros, so 24 gives 24.00 and 23.976 gives 23.98. Field
// width 0 means that the blank fill character adds no padding.
QString twoDecimals(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'f', 2, QLatin1Char(' '));
}

// Six characters as hh:mm:ss; the std::string twin counts UTF-8 bytes.
QString sixCharacterTime(QString const& text, bool withFrame)
{
    if (withFrame ? text.size() != 6 : text.toUtf8().size() != 6)
        return unknownTime;
    return text.mid(0, 2) + QLatin1Char(':') + text.mid(2, 2) + QLatin1Char(':') + text.mid(4, 2);
}


// Prints the curve's ten numbers in index order with five decimals, parted by commas and without
// blanks, so a leading 0.25 comes out as 0.25000.
QString curveText(ClipLookProperty::CurveProperty const& curve)
{
    float v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = curve.get(i);
    return QString::asprintf("%.5f,%.5f,%.5f,%.5f,%.5f,%.5f,%.5f,%.5f,%.5f,%.5f", double(v[0]), double(v[1]),
                             double(v[2]), double(v[3]), double(v[4]), double(v[5]), double(v[6]),
                             double(v[7]), double(v[8]), double(v[9]));
}

// The caller must have checked that source.look is set, as it is dereferenced at once. handled
// tells a known token with empty text, which is final, from an unknown number, which the caller
// goes on to look up elsewhere.
QString gradingValue(MetadataTokenSource const& source, bool* handled)
{
    *handled = true;
    ClipLookSettings& look = *source.look;
    bool const withFrame = source.timelineFrame != nullptr;
    switch (source.base) {
    case 185:
        return firstText(look.Name());
    case 186:
        return firstText(look.HLQ());
    case 187:
        return firstText(look.Shadow());
    case 188:
        return firstText(look.LiftRed());
    case 189:
        return firstText(look.LiftGreen());
    case 190:
        return firstText(look.LiftBlue());
    case 191:
        return firstText(look.GammaRed());
    case 192:
        return firstText(look.GammaGreen());
    case 193:
        return firstText(look.GammaBlue());
    case 194:
        return firstText(look.LGGainRed());
    case 195:
        return firstText(look.LGGainGreen());
    case 196:
        return firstText(look.LGGainBlue());
    case 197:
        return curveText(look.LumaCurve());
    case 198:
        return curveText(look.RedCurve());
    case 199:
        return curveText(look.GreenCurve());
    case 200:
        return curveText(look.BlueCurve());
    case 201: {
        // The look's setting is first converted to a Voltrun code and the word chosen from that
        // code. Any code other than 1 or 4 prints High.
        int const code = VoltrunClipLookConversions::toVoltrunDetail(look.Detail().get());
        return QString::fromLatin1(code == 1 ? "Low" : code == 4 ? "Medium" : "High");
    }
    case 202: {
        // Codes 1, 50 and 100 have words of their own; every other code prints Off.
        int const code = VoltrunClipLookConversions::toVoltrunOLPF(look.OLPFCompensation().get());
        return QString::fromLatin1(code == 1 ? "Low" : code == 50 ? "Medium" : code == 100 ? "High" : "Off");
    }
    case 203: {
        // The codes run against the strength: 1000 is the weakest setting and 10 the strongest.
        // The match is exact, so a value in between, such as 200, prints Off.
        switch (VoltrunClipLookConversions::toVoltrunImageDenoise(look.Denoise().get())) {
        case 1000:
            return QStringLiteral("Minimum");
        case 500:
            return QStringLiteral("Milder");
        case 250:
            return QStringLiteral("Mild");
        case 100:
            return QStringLiteral("medium");
        case 50:
            return QStringLiteral("Strong");
        case 10:
            return QStringLiteral("Maximum");
        default:
            return QStringLiteral("Off");
        }
    }
    // Cases that depend on withFrame still count as handled for the std::string twin, so their
    // empty text is returned and no later lookup is tried.
    case 207:
        return withFrame ? firstText(look.ColorVersion()) : QString();
    case 208:
        return withFrame ? firstText(look.ExposureAdjust()) : QString();
    case 209:
        return withFrame ? firstText(look.RollOff()) : QString();
    case 210:
        return withFrame ? firstText(look.OutputToneMap()) : QString();
    case 211:
        return firstText(look.SlopeRed());
    case 212:
        return firstText(look.SlopeGreen());
    case 213:
        return firstText(look.SlopeBlue());
    case 214:
        return firstText(look.OffsetRed());
    case 215:
        return firstText(look.OffsetGreen());
    case 216:
        return firstText(look.OffsetBlue());
    case 217:
        return firstText(look.PowerRed());
    case 218:
        return firstText(look.PowerGreen());
    case 219:
        return firstText(look.PowerBlue());
    case 220:
        return firstText(look.SaturationCDL());
    case 221:
        return withFrame ? look.getCreativeLutPath() : QString();
    case 223:
        return withFrame ? firstText(look.FlashingPixelAdjustment()) : QString();
    case 235:
        return firstText(look.CdlEnabled());
    default:
        *handled = false;
        return {};
    }
}

// The user metadata keys of tokens 95 to 128, by token; null where the token reads something else.
char const* userKey(int base)
{
    // Indexed by base minus 95, so the order and the null entries must stay as they are: 97 reads
    // index 2, project, and 128 reads index 33, scene_description. The nulls hold the places of
    // tokens answered elsewhere, such as the lens mount at 114 and the external audio fields at
    // 124 to 127.
    static char const* const keys[] = {"notes",        "owner",
                                       "project",      "scene",
                                       "take",         "unit",
                                       "shot",         "production_name",
                                       "location",     "director_of_photography",
                                       "director",     "camera_operator",
                                       "circle",       "copyright",
                                       "script_notes", "cam_notes",
                                       "edit_notes",   "post_notes",
                                       "lens",         nullptr,
                                       "lens_height",  "aperture",
                                       "focal_length", "focus_distance",
                                       nullptr,        nullptr,
                                       nullptr,        nullptr,
                                       "filter",       nullptr,
                                       nullptr,        nullptr,
                                       nullptr,        "scene_description"};
    return base >= 95 && base <= 128 ? keys[base - 95] : nullptr;
}

// Camera setup items read as a number and named; anything unlisted is the last word.
QString setupWord(MetadataTokenSource const& source)
{
    struct Row
    {
        int base;
        ClipMetadata::Key key;
        char const* words[3];
        int count;
    };
    // count includes the fallback word, which must come last. The rows with two words leave a null
    // third entry, and count keeps it from being read.
    static Row const rows[] = {
        {150, ClipMetadata::GenlockSetting, {"Genlocked To External", "Not Genlocked"}, 2},
        {151, ClipMetadata::JamsyncSetting, {"External Clock", "Internal Clock"}, 2},
        {152, ClipMetadata::LinkedCameraSetup, {"Slave", "Not Linked"}, 2},
        {154, ClipMetadata::StereoSetup, {"Left Eye", "Right Eye", "Not Stereo"}, 3},
        {155, ClipMetadata::HdrMode, {"Blendlite", "Duospan", "No HDR"}, 3}};
    for (Row const& row : rows) {
        if (row.base != source.base)
            continue;
        // Stored numbers start at 1. For stereo setup, 1 gives Left Eye and 2 Right Eye, while 0,
        // 3 or more, a negative number, text that isn't a number and a missing store all give Not
        // Stereo.
        int const number = source.metadata ? source.metadata->getItem(row.key).value.toInt() : 0;
        return QString::fromLatin1(number >= 1 && number < row.count ? row.words[number - 1]
                                                                     : row.words[row.count - 1]);
    }
    return {};
}

// Three things must be present in turn: the clip's base audio, actual audio data and an iXML
// record in it. If one is missing the token prints nothing.
QString externalAudioText(MetadataTokenSource const& source)
{
    auto const audio = source.source->getBaseAudio();
    if (!audio || !audio->audioDataExists())
        return {};
    auto const record = audio->getiXml();
    if (!record)
        return {};
    switch (source.base) {
    case 124:
        return record->scene;
    case 125:
        return record->take;
    case 126:
        return record->tape;
    default:
        return record->note;
    }
}

QString hdrBlendValue(MetadataTokenSource const& source)
{
    HdrBlendSettings const* blend = source.hdrBlend.get();
    if (source.base == 92) {
        // Without blend settings the token prints the same word as setting 0. Settings outside 0
        // to 3 print a question mark, which also keeps the index inside the word table.
        if (!blend)
            return QStringLiteral("A Frame");
        static char const* const words[] = {"A Frame", "Simple Blend", "Sennavel", "X Frame"};
        int const setting = int(blend->getHdrSetting());
        return QString::fromLatin1(setting >= 0 && setting < 4 ? words[setting] : "?");
    }
    // An enabled blend prints its bias with three decimals, such as 0.500; a missing or disabled
    // one prints 0.0 with a single decimal.
    if (source.base == 93)
        return blend && blend->isEnabled() ? QString::asprintf("%.3f", double(blend->getBias()))
                                           : QString::asprintf("%.1f", 0.0);
    // The sign and unit are added only to a stored value, so 3 becomes +3 f-stops and a clip
    // without the item prints nothing.
    QString const stops = item(source, ClipMetadata::HdrStopsOver);
    return stops.isEmpty() ? QString() : QStringLiteral("+%1 f-stops").arg(stops);
}

} // namespace

// The order of lookups matters: a number returned from the switch never reaches the tables below,
// so a row added there for such a number would have no effect. source.source is dereferenced at
// once and must not be null.
QString MetadataTokenValues::value(MetadataTokenSource const& source)
{
    TOVA::Clip const& clip = *source.source;
    switch (source.base) {
    case 1:
        return clip.name();
    case 2:
        // For a 3D pair this is the name of the pair's active clip, whichever eye the token names;
        // token 1 gives the name of the source clip itself.
        return source.pair ? source.pair->getActiveClip()->name() : clip.name();
    case 50:
    case 51:
    case 52:
    case 53:
        return colourWord(source);
    case 5:
        return item(source, ClipMetadata::CameraId) + item(source, ClipMetadata::ReelId);
    case 16:
        // The std::string twin always gets Yes or No here; a missing store or an item that is zero
        // or not a number gives No.
        if (source.timelineFrame)
            return {};
        return source.metadata &&
                       source.metadata->getItem(ClipMetadata::SensorOlpfInterchangeable).value.toInt() != 0
                   ? QStringLiteral("Yes")
                   : QStringLiteral("No");
    case 28:
        return QString::number(clip.frame_count());
    case 37: {
        // The code comes from the timeline, not the clip. No timeline frame gives empty text,
        // while a timeline frame without a timeline behind it gives a zero time code.
        if (!source.timelineFrame)
            return {};
        auto const& timeline = source.timelineFrame->source;
        if (!timeline)
            return QStringLiteral("00:00:00:00");
        return timeline->recordTimeCode((unsigned long)source.timelineFrame->frame).toString();
    }
    case 38: {
        auto const audio = clip.getBaseAudio();
        QString const text = audio ? audio->getFrameAudioTimeCode(long(source.frameNumber)) : QString();
        return text.isEmpty() ? unknownTime : text;
    }
    case 40: {
        QString const t = item(source, ClipMetadata::LocalTime);
        Logger::Instance().log(8, "Metadata timestamp: %s", t.toLocal8Bit().constData());
        return sixCharacterTime(t, source.timelineFrame != nullptr);
    }
    case 43:
        return MetadataStringBuilder::resolutionNice(source.source, source.metadata);
    case 44: {
        QSize const size = clip.source_size();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    case 45:
        // Six significant digits without trailing zeros, so 24 prints as 24 and 23.976 as 23.976.
        // Token 47 prints the same rate with two decimals.
        return QString::number(double(float(clip.frame_rate().fps)), 'g', 6);
    case 47:
        return twoDecimals(double(float(clip.frame_rate().fps)));
    case 48:
        if (!source.timelineFrame)
            return {};
        // A timeline frame that has no timeline behind it prints the fixed rate 23.98.
        return source.timelineFrame->source
                   ? twoDecimals(double(source.timelineFrame->source->getFrameRate()))
                   : QStringLiteral("23.98");
    case 54:
        // The text of token 54 exists only with a timeline frame, whereas 55 to 65 go to
        // lookText() for both twins.
        if (!source.timelineFrame)
            return {};
        return lookText(source);
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
        return lookText(source);
    case 66:
    case 67:
    case 68:
    case 69:
    case 70:
    case 71:
    case 72:
    case 73:
    case 74:
    case 75:
        // Bases 66 to 75 print the luma curve's numbers one at a time; base minus 66 gives the
        // index, so 70 reads index 4. Token 197 prints all ten together.
        return source.look ? QString::number(double(source.look->LumaCurve().get(source.base - 66)), 'g', 6)
                           : QString();
    case 79: {
        float const degrees =
            source.metadata ? source.metadata->getItem(ClipMetadata::ShutterDegrees).value.toFloat() : 0.0f;
        // Adding a half before floor rounds to the nearest whole degree, halves upwards: 172.8
        // gives 173 and 172.5 does too. A missing store gives 0, unlike token 78, which prints the
        // stored text and so would be empty.
        return QStringLiteral("%1").arg(std::int32_t(std::floor(degrees + 0.5f)));
    }
    case 83:
        // Token 82 prints this item as stored; here the word and its following blank are taken out
        // wherever they occur, with case respected.
        return item(source, ClipMetadata::Ostrel).remove(QStringLiteral("OSTREL "));
    case 84:
        return QString::number(clip.audio_channel_count());
    case 89:
        return source.pair ? QString::number(source.pair->getHorizontalConvergence()) : QString();
    case 90:
        return source.pair ? QString::number(source.pair->getVerticalConvergence()) : QString();
    case 91:
        if (!source.framing)
            return {};
        return QStringLiteral("O:%1,%2 D:%3,%4")
            .arg(source.framing->getCropOriginX())
            .arg(source.framing->getCropOriginY())
            .arg(source.framing->getCropWidth())
            .arg(source.framing->getCropHeight());
    case 92:
    case 93:
    case 94:
        return hdrBlendValue(source);
    case 124:
    case 125:
    case 126:
    case 127:
        return externalAudioText(source);
    case 150:
    case 151:
    case 152:
    case 154:
    case 155:
        return setupWord(source);
    case 160: {
        QString const t = item(source, ClipMetadata::GmtTime);
        if (source.timelineFrame)
            Logger::Instance().log(8, "Metadata GMT timestamp: %s", t.toLocal8Bit().constData());
        return sixCharacterTime(t, source.timelineFrame != nullptr);
    }
    case 161:
        // This is the day on which the text is expanded, by the local clock, and not a date of the
        // clip. Expanding the same pattern again on another day gives other text.
        return source.timelineFrame ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) : QString();
    case 177:
        return QString::number((unsigned long)clip.getIn());
    case 178:
        return QString::number((unsigned long)clip.getOut());
    case 179:
        return QString::number(clip.getPosterFrame());
    case 180:
    case 181:
    case 182: {
        auto const audio = clip.getBaseAudio();
        // All three tokens print nothing without audio data, so a slate position of 0 can be told
        // from missing audio.
        if (!audio || !audio->audioDataExists())
            return {};
        if (source.base == 180)
            return audio->getFileName();
        return QString::number(source.base == 181 ? long(audio->getAudioSlatePosition())
                                                  : audio->getVideoSlateFrame());
    }
    case 183:
        // The offset belongs to the pair as a whole, so the eye forms of this token print nothing;
        // for token 184 the eye forms print 0.
        return source.pair && source.token == 183 ? QString::number(source.pair->getOffsetBetweenEyes())
                                                  : QString();
    case 184: {
        if (!source.pair || source.token != 184 || !source.pair->getLeftClip() ||
            !source.pair->getRightClip())
            return QStringLiteral("0");
        // Counts the frames of both eyes that lie outside the pair. Each pair frame uses one frame
        // of either eye, hence the factor of two: eyes of 100 and 110 frames with a pair of 95
        // give 210 - 190 = 20.
        std::uint32_t const outside = std::uint32_t(source.pair->getLeftClip()->frame_count()) +
                                      std::uint32_t(source.pair->getRightClip()->frame_count()) -
                                      2u * std::uint32_t(source.pair->frame_count());
        return QString::number(outside);
    }
    case 204: {
        auto const label = clip.getLabel();
        return label ? label->getAsString() : QString();
    }
    case 205:
        // With camera A, reel 001 and clip 002 this gives A001C002. The letter C is added even
        // when the items are empty.
        return item(source, ClipMetadata::CameraId) + item(source, ClipMetadata::ReelId) + QLatin1Char('C') +
               item(source, ClipMetadata::ClipId);
    case 85:
        return QString::number(source.frameNumber);
    case 86:
        if (!source.timelineFrame)
            return QString::number(source.frameNumber);
        // With a timeline frame this is the position on the timeline, or 0 if no timeline is
        // behind it; without one it falls back to the number token 85 prints.
        return QString::number(source.timelineFrame->source ? source.timelineFrame->frame : 0);
    case 87:
        // Counts from 1 within the batch: frame 1010 of a batch that starts at 1001 gives 10. The
        // subtraction is unsigned, so the frame must not lie before the batch start.
        return QString::number(std::uint64_t(source.frameNumber) - std::uint64_t(source.batchStartFrame) + 1);
    case 88:
        return QString::number(source.batchFrameCount);
    default:
        break;
    }
    // Numbers in this range that gradingValue() doesn't know, such as 206, 224 to 233 and 234, go
    // on to the lookups below. Without look settings the whole range does, and the grading tokens
    // end as empty text.
    if (source.look && source.base >= 185 && source.base <= 235) {
        bool handled = false;
        QString const text = gradingValue(source, &handled);
        if (handled)
            return text;
    }
    if (source.base >= 224 && source.base <= 233) {
        // Indexed by base minus 224, so 224 reads vq_director and 233 reads vq_language; the ten
        // keys must keep their order.
        static char const* const releaseKeys[] = {
            "vq_director",  "vq_producers", "vq_distributor", "vq_year_of_release", "vq_genre",
            "vq_cast_crew", "vq_synopsis",  "vq_region",      "vq_rating",          "vq_language"};
        // The release fields are printed for the std::string twin alone; with a timeline frame
        // they are empty even if the clip carries them.
        if (source.timelineFrame || !source.zarnInfo)
            return {};
        return source.zarnInfo->getString(QString::fromLatin1(releaseKeys[source.base - 224]));
    }
    if ((source.base >= 22 && source.base <= 27) || (source.base >= 29 && source.base <= 36))
        return timeCodeValue(source);
    ClipMetadata::Key key{};
    if (plainItem(source.base, source.timelineFrame != nullptr, &key))
        return item(source, key);
    // Reached when no earlier rule returned. A number without a user key falls through to the
    // empty text at the end, so an unknown token is dropped without an error.
    if (char const* user = userKey(source.base))
        return source.zarnInfo ? source.zarnInfo->getString(QString::fromLatin1(user)) : QString();
    return {};
}
