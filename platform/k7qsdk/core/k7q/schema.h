// The one table of K7Q metadata items: tag, SDK key, stored type and text capacity. The reader, the
// writer and the camera simulator all go through it, so a key is spelled and typed in one place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace k7q {

enum class ItemType : uint8_t
{
    UInt32,
    Int32,
    Text,
    Float32,
};

// The SDK's item type numbers: integers 1, text 2, float 3.
constexpr int sdkItemType(ItemType t)
{
    return t == ItemType::Text ? 2 : t == ItemType::Float32 ? 3 : 1;
}

struct SchemaEntry
{
    uint16_t tag;
    const char* key;
    ItemType type;
    // Bytes reserved for a text item (0: as long as the text needs). Naming items are rewritten in
    // place by writers, so their capacity is fixed.
    uint16_t capacity;
};

namespace tag {
constexpr uint16_t CameraId = 0x1019;
constexpr uint16_t ReelId = 0x101A;
constexpr uint16_t ClipId = 0x101B;
constexpr uint16_t CameraPosition = 0x1051;
constexpr uint16_t ClipNameSuffix = 0x1052;
constexpr uint16_t OriginalFilename = 0x1056;

// Clip items: 0x2000 + the clip-metadata key number.
constexpr uint16_t clipKey(unsigned key)
{
    return uint16_t(0x2000 + key);
}
constexpr uint16_t CameraFirmwareVersion = clipKey(0);
constexpr uint16_t CameraFirmwareRevision = clipKey(1);
constexpr uint16_t CameraModel = clipKey(3);
constexpr uint16_t CameraModelId = clipKey(4);
constexpr uint16_t SensorOlpfInterchangeable = clipKey(12);
constexpr uint16_t LensAperture = clipKey(24);
constexpr uint16_t LensFocalLength = clipKey(25);
constexpr uint16_t LensFocusDistance = clipKey(26);
constexpr uint16_t Ostrel = clipKey(62);
constexpr uint16_t HdrMode = clipKey(64);
constexpr uint16_t HdrStopsOver = clipKey(65);
constexpr uint16_t ClipUuid = clipKey(68);
constexpr uint16_t Framerate = clipKey(69);
constexpr uint16_t FramerateNumerator = clipKey(70);
constexpr uint16_t FramerateDenominator = clipKey(71);
constexpr uint16_t ImageWidth = clipKey(74);
constexpr uint16_t ImageHeight = clipKey(75);
constexpr uint16_t Iso = clipKey(76);
constexpr uint16_t UserTimecodePreference = clipKey(89);
constexpr uint16_t ExposureCompensation = clipKey(90);
constexpr uint16_t ExposureTime = clipKey(91);
constexpr uint16_t WhiteBalanceKelvin = clipKey(98);
constexpr uint16_t WhiteBalanceTint = clipKey(99);
constexpr uint16_t Samplerate = clipKey(110);
constexpr uint16_t ChannelMask = clipKey(111);
constexpr uint16_t SampleSize = clipKey(113);
constexpr uint16_t ReelIdFull = clipKey(116);
constexpr uint16_t ClipDefaultColorVersion = clipKey(123);
constexpr uint16_t Lut3d = clipKey(125);
constexpr uint16_t ExposureAdjust = clipKey(126);

constexpr uint16_t LensDistanceUnits = 0x3001;
constexpr uint16_t LensApertureUnits = 0x3002;
constexpr uint16_t CameraAccelerationX = 0x3003;
constexpr uint16_t CameraRotationX = 0x3006;
constexpr uint16_t RecordMode = 0x3009;
constexpr uint16_t OutputTransform = 0x300A;
constexpr uint16_t DebugSver = 0x300B;
constexpr uint16_t AnamorphicMode = 0x300C;
constexpr uint16_t TimecodeRate = 0x300D;
constexpr uint16_t AbsTimecodeStart = 0x300E;
constexpr uint16_t EdgeTimecodeStart = 0x300F;
constexpr uint16_t GammaCurve = 0x3010;
constexpr uint16_t ColorSpace = 0x3011;
constexpr uint16_t Lut3dEnabled = 0x3012;
constexpr uint16_t SensorSaturationLinear = 0x3013;
constexpr uint16_t IsoCalibration = 0x3014;
constexpr uint16_t SensorResponseR = 0x3015;
constexpr uint16_t SensorResponseG = 0x3016;
constexpr uint16_t SensorResponseB = 0x3017;
constexpr uint16_t AbsTimecode = 0x3020;
constexpr uint16_t EdgeTimecode = 0x3021;
constexpr uint16_t BlackLevel = 0x4001;
constexpr uint16_t WhiteLevel = 0x4002;
constexpr uint16_t PayloadCrc32 = 0x4003;
} // namespace tag

// Every listed item, in tag order.
std::span<const SchemaEntry> schemaEntries();
// Null when the tag or key is not listed.
const SchemaEntry* findSchemaByTag(uint16_t tag);
const SchemaEntry* findSchemaByKey(std::string_view key);
// An unlisted tag reads as an unsigned integer under the key "tag_XXXX" (hex).
ItemType itemTypeOfTag(uint16_t tag);
std::string keyOfTag(uint16_t tag);

} // namespace k7q
