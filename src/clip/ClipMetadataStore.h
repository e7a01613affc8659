/*
 * Defines the numbered keys for camera metadata and a hash-based store that maps each key to a
 * name and a value. Code that fills a store writes to the public hash directly, while `getItem`
 * gives readers a copy that stays valid when the hash changes later. The store does no locking, so
 * sharing one between threads needs protection from outside.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace ClipMetadata {

// The metadata keys a raw clip fills from its file; values are stored, so they never change.
enum Key : std::int32_t
{
    // Zero is a real key, so it cannot double as a marker for "no key".
    CameraFirmwareVersion = 0,
    CameraFirmwareRevision = 1,
    CameraId = 2,
    CameraModel = 3,
    CameraModelId = 4,
    CameraNetworkName = 5,
    CameraPin = 6,
    CameraPosition = 7,
    DroppedFrameCount = 8,
    MediaSerialNumber = 9,
    SensorName = 10,
    SensorId = 11,
    SensorOlpfInterchangeable = 12,
    SensorOlpfName = 13,
    UserScene = 14,
    UserTake = 15,
    UserUnit = 16,
    UserShot = 17,
    UserProductionName = 18,
    UserLocation = 19,
    UserDirectorOfPhotography = 20,
    UserDirector = 21,
    UserCopyright = 22,
    UserCameraOperator = 23,
    LensAperture = 24,
    LensFocalLength = 25,
    LensFocusDistance = 26,
    LensFocusDistanceNear = 27,
    LensFocusDistanceFar = 28,
    LensBrand = 29,
    LensMount = 30,
    LensName = 31,
    LensOwner = 32,
    LensSerialNumber = 33,
    LensCookeIStatic = 34,
    LensCookeIDynamic = 35,
    ClipAspectRatio = 36,
    // The ratio is held three ways, as one value under the key above and as numerator and
    // denominator here. The store does not keep them in step, so code that changes one has to
    // update the others.
    ClipAspectRatioNumerator = 37,
    ClipAspectRatioDenominator = 38,
    FrameGuideEnabled = 39,
    FrameGuideName = 40,
    FrameGuideTopleftX = 41,
    FrameGuideTopleftY = 42,
    FrameGuideWidth = 43,
    FrameGuideHeight = 44,
    UserTitleGuideEnabled = 45,
    UserTitleGuideTopleftX = 46,
    UserTitleGuideTopleftY = 47,
    UserTitleGuideWidth = 48,
    UserTitleGuideHeight = 49,
    UserActionGuideEnabled = 50,
    UserActionGuideTopleftX = 51,
    UserActionGuideTopleftY = 52,
    UserActionGuideWidth = 53,
    UserActionGuideHeight = 54,
    FlipHorizontal = 55,
    FlipVertical = 56,
    GenlockSetting = 57,
    JamsyncSetting = 58,
    LinkedCameraSetup = 59,
    PixelAspectRatio = 60,
    StereoSetup = 61,
    Ostrel = 62,
    RecordFramerate = 63,
    HdrMode = 64,
    HdrStopsOver = 65,
    ClipFileCount = 66,
    ClipId = 67,
    ClipUuid = 68,
    Framerate = 69,
    FramerateNumerator = 70,
    FramerateDenominator = 71,
    GmtDate = 72,
    GmtTime = 73,
    ImageWidth = 74,
    ImageHeight = 75,
    Iso = 76,
    LocalDate = 77,
    LocalTime = 78,
    ReelId = 79,
    ShutterDegrees = 80,
    ShutterFractions = 81,
    ShutterPhaseOffset = 82,
    ShutterMs = 83,
    ShutterOneOverSeconds = 84,
    AbsoluteTimecodeStart = 85,
    EdgeTimecodeStart = 86,
    AbsoluteTimecodeEnd = 87,
    EdgeTimecodeEnd = 88,
    UserTimecodePreference = 89,
    ExposureCompensation = 90,
    ExposureTime = 91,
    Brightness = 92,
    Contrast = 93,
    DigitalGainRed = 94,
    DigitalGainGreen = 95,
    DigitalGainBlue = 96,
    Saturation = 97,
    WhiteBalanceKelvin = 98,
    WhiteBalanceTint = 99,
    UserCurveBlackX = 100,
    UserCurveBlackY = 101,
    UserCurveLowX = 102,
    UserCurveLowY = 103,
    UserCurveMidX = 104,
    UserCurveMidY = 105,
    UserCurveHighX = 106,
    UserCurveHighY = 107,
    UserCurveWhiteX = 108,
    UserCurveWhiteY = 109,
    Samplerate = 110,
    ChannelMask = 111,
    AudioChannelCount = 112,
    SampleSize = 113,
    VideoFrameCount = 114,
    FilePath = 115,
    ReelIdFull = 116,
    ReelId8Character = 117,
    DurationTimecode = 118,
    VantrelNdStops = 119,
    VantrelShutterType = 120,
    ResolutionFormatName = 121,
    RecordedFilename = 122,
    ClipDefaultColorVersion = 123,
    IsoCalibrationVersion = 124,
    Lut3d = 125,
    ExposureAdjust = 126,
    MonitorSharpness = 127,
    SensorSensitivityId = 128,
    SensorSensitivityName = 129,
    // The numbering jumps from 129 to 140. Keep the explicit value: without it the compiler would
    // assign 130, and data stored under 140 would no longer match this key.
    CdlFilename = 140
};

} // namespace ClipMetadata

// One metadata entry. A default-constructed item has an empty name and an invalid QVariant, which
// is what a lookup of an absent key yields.
struct MetadataStoreItem
{
    QString name;
    QVariant value;
};

// A typed store of metadata items by key.
template <typename KeyType> class MetadataStore
{
public:
    // Virtual so that a derived store can be deleted through a pointer to this base.
    virtual ~MetadataStore() = default;

    // A copy of the item, or an item with an empty name and an invalid value.
    MetadataStoreItem getItem(KeyType key) const { return items.value(key); }

    // Iteration order is unspecified, so sort by key where a stable order matters. Use `contains`
    // to tell an absent key from one stored with an invalid value, because `getItem` returns an
    // invalid value for both.
    QHash<KeyType, MetadataStoreItem> items;
};

// The camera metadata items of a clip.
class ClipMetadataStore : public MetadataStore<ClipMetadata::Key>
{
};
