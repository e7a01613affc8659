/*
 * Copies, compares and transfers framing values, formats them as a text key, and maps the crop and
 * aspect enums to names and ratios and back. setFrom and recalculate write through the setters, so
 * listeners are called while the object is only partly updated. The lookup tables are indexed by
 * enum value and must keep the order of the enums.
 */
#include "decode/ClipFramingSettings.h"

#include <array>
#include <cstdio>

namespace {

// Covers the values 0 to 7. TestingCropOff (8) and TestingCropOn (9) have no entry, so toString
// gives "NoCrop" for them.
constexpr std::array<char const*, 8> kCropNames = {"NoCrop",     "LeftCrop",  "CenterCrop", "RightCrop",
                                                   "CustomCrop", "UserTitle", "UserAction", "FrameGuide"};

constexpr std::array<char const*, 7> kAspectNames = {"AspectFourToThree",
                                                     "AspectThreeToTwo",
                                                     "AspectTwoToOne",
                                                     "AspectSixteenByNine",
                                                     "AspectOnePointEightFiveToOne",
                                                     "AspectOnePointNineToOne",
                                                     "AspectTwoPointThreeNineToOne"};

// Same order as kAspectNames: index 3 is AspectSixteenByNine, about 1.778.
constexpr std::array<float, 7> kAspectRatios = {4.0f / 3.0f, 1.5f, 2.0f, 16.0f / 9.0f, 1.85f, 1.9f, 2.39f};

} // namespace

// A field added to the class must be added to this list as well. One left out would hold its
// default in the copy, and setFrom, which reads from such a copy, would pass that default on.
ClipFramingSettings::ClipFramingSettings(ClipFramingSettings const& other)
    : m_cropSetting(other.m_cropSetting), m_cropOriginX(other.m_cropOriginX),
      m_cropOriginY(other.m_cropOriginY), m_cropWidth(other.m_cropWidth), m_cropHeight(other.m_cropHeight),
      m_cropSourceWidth(other.m_cropSourceWidth), m_cropSourceHeight(other.m_cropSourceHeight),
      m_useClipSourceSize(other.m_useClipSourceSize), m_cropEnabled(other.m_cropEnabled),
      m_aspectLocked(other.m_aspectLocked), m_aspectRatio(other.m_aspectRatio), m_fitType(other.m_fitType),
      m_name(other.m_name), m_flipHorizontally(other.m_flipHorizontally),
      m_flipVertically(other.m_flipVertically), m_rotation(other.m_rotation)
{
}

boost::shared_ptr<ClipFramingSettings> ClipFramingSettings::copy() const
{
    return boost::shared_ptr<ClipFramingSettings>(new ClipFramingSettings(*this));
}

bool ClipFramingSettings::equal(boost::shared_ptr<ClipFramingSettings> const& other) const
{
    if (!other)
        return false;
    // Rotation is compared exactly, so 90.0 and 90.001 differ. Settings that are equal here can
    // still have different keys, because getKey includes the aspect lock and ratio.
    return m_cropSetting == other->m_cropSetting && m_cropOriginX == other->m_cropOriginX &&
           m_cropOriginY == other->m_cropOriginY && m_cropWidth == other->m_cropWidth &&
           m_cropHeight == other->m_cropHeight && m_cropSourceWidth == other->m_cropSourceWidth &&
           m_cropSourceHeight == other->m_cropSourceHeight &&
           m_useClipSourceSize == other->m_useClipSourceSize && m_cropEnabled == other->m_cropEnabled &&
           m_fitType == other->m_fitType && m_flipHorizontally == other->m_flipHorizontally &&
           m_flipVertically == other->m_flipVertically && m_rotation == other->m_rotation;
}

void ClipFramingSettings::setFrom(boost::shared_ptr<ClipFramingSettings> const& other)
{
    if (!other)
        return;
    // Read everything first: the other object may be this one.
    const ClipFramingSettings source(*other);
    setCropEnabled(source.m_cropEnabled);
    setCropSetting(source.m_cropSetting);
    switch (source.m_cropSetting) {
    case LeftCrop:
        setCropOriginX(0);
        setCropOriginY(source.m_cropOriginY);
        break;
    case RightCrop:
        // Puts the crop against the right edge: a source 4096 wide with a crop of 1920 gives x =
        // 2176.
        setCropOriginX(source.m_cropSourceWidth - source.m_cropWidth);
        setCropOriginY(source.m_cropOriginY);
        break;
    case CenterCrop:
        // Half of what is left over goes on each side: 4096 by 2160 with a crop of 1920 by 1080
        // gives 1088 and 540. The division drops the fraction, so 5 spare pixels give 2, and a
        // crop larger than its source gives a negative origin.
        setCropOriginX((source.m_cropSourceWidth - source.m_cropWidth) / 2);
        setCropOriginY((source.m_cropSourceHeight - source.m_cropHeight) / 2);
        break;
    default:
        // The other settings imply no position, so the origin is taken over as it is.
        setCropOriginX(source.m_cropOriginX);
        setCropOriginY(source.m_cropOriginY);
        break;
    }
    // The origin was worked out from the snapshot, so it does not depend on these sizes being set
    // later. A listener called before this point still reads the old sizes.
    setCropSourceWidth(source.m_cropSourceWidth);
    setCropSourceHeight(source.m_cropSourceHeight);
    setUseClipSourceSize(source.m_useClipSourceSize);
    setCropWidth(source.m_cropWidth);
    setCropHeight(source.m_cropHeight);
    setFitType(source.m_fitType);
    setAspectLocked(source.m_aspectLocked);
    setAspectRatio(source.m_aspectRatio);
    setFlipVertically(source.m_flipVertically);
    setFlipHorizontally(source.m_flipHorizontally);
    // The fifteenth setter call: two before the switch, two in whichever branch ran and eleven
    // after it. Adding or dropping a setter changes the total that listeners count on.
    setRotation(source.m_rotation);
    // Listeners rely on sixteen announcements in all: one more once the whole framing is taken over.
    framingChanged();
}

void ClipFramingSettings::recalculate()
{
    // A listener of framingChanged must not call this on the same object: with a centre crop each
    // setter below announces again, even for an unchanged value, and the calls would never end.
    if (m_cropSetting != CenterCrop)
        return;
    setCropOriginX((m_cropSourceWidth - m_cropWidth) / 2);
    setCropOriginY((m_cropSourceHeight - m_cropHeight) / 2);
}

std::string ClipFramingSettings::getKey() const
{
    // Large enough with 32-bit integers: fourteen of at most 11 characters, a float of at most 44
    // and 21 fixed characters make 219. Default settings give fourteen zeros followed by 0.000.
    // The name is not part of the key.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "CF-%d-%d-%d-%d-%d-%d-%d-%d-%d-%d-%d-%d-%d-%d-%0.3f-ECF",
                  int(m_cropSetting), m_cropOriginX, m_cropOriginY, m_cropWidth, m_cropHeight,
                  m_cropSourceWidth, m_cropSourceHeight, int(m_useClipSourceSize), int(m_cropEnabled),
                  int(m_aspectLocked), int(m_aspectRatio), int(m_fitType), int(m_flipHorizontally),
                  int(m_flipVertically), double(m_rotation));
    return buffer;
}

float ClipFramingSettings::toAspectRatio(FramingAspect aspect)
{
    // Value 0 fails the range test but gets the same entry through the fallback, as does a value
    // outside the enum.
    return aspect >= 1 && aspect <= 6 ? kAspectRatios[std::size_t(aspect)] : kAspectRatios[0];
}

QString ClipFramingSettings::toString(CropSetting setting)
{
    return QLatin1String(setting >= 0 && setting <= 7 ? kCropNames[std::size_t(setting)] : kCropNames[0]);
}

ClipFramingSettings::CropSetting ClipFramingSettings::toCropSetting(QString const& text)
{
    for (std::size_t i = 0; i < kCropNames.size(); ++i) {
        if (text == QLatin1String(kCropNames[i]))
            return CropSetting(i);
    }
    // Text that is no known name may still be a number: "9" gives TestingCropOn, which has no name
    // in the table. "-1", an empty string or other text gives NoCrop.
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 0 ? CropSetting(number) : NoCrop;
}

QString ClipFramingSettings::toString(FramingAspect aspect)
{
    return QLatin1String(aspect >= 1 && aspect <= 6 ? kAspectNames[std::size_t(aspect)] : kAspectNames[0]);
}

ClipFramingSettings::FramingAspect ClipFramingSettings::toAspectSetting(QString const& text)
{
    // Unlike toCropSetting this takes names only, so "3" ends in the fallback, just like an
    // unknown name.
    for (std::size_t i = 0; i < kAspectNames.size(); ++i) {
        if (text == QLatin1String(kAspectNames[i]))
            return FramingAspect(i);
    }
    return AspectFourToThree;
}
