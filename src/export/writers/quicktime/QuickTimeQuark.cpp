/*
 * Turns numbers, arrays, texts and lists into big-endian bytes through a moving cursor, and looks
 * up camera metadata keys in a fixed table. Wider numbers split into halves until they reach the
 * one-byte writer, while blocks of bytes take the raw overload and go out in memory order. Those
 * two and the zero filler test for a null cursor, and the other writers get that test by calling
 * them. The key lookups share one search cursor between threads; it affects how long a search
 * takes but not what it finds.
 */
#include "export/writers/quicktime/QuickTimeQuark.h"

#include "core/Logger.h"
#include "export/writers/quicktime/QuickTimeAtom.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

namespace {

struct MetadataKey
{
    std::uint32_t id;
    std::uint32_t type; // 1 UTF-8, 23 float, 75 8-bit, 76 16-bit, 77 32-bit
    char const* name;
};

// A row is a position in this table and not the id: id 6 sits in row 2. A key inserted in the
// middle shifts the row of each key after it.
constexpr MetadataKey kKeys[] = {
    {0, 1, "EdgeTimecode"},
    {1, 1, "AbsoluteTimecode"},
    {6, 1, "CameraSerialNumber"},
    {8, 23, "ExposureTime"},
    {13, 23, "Kelvin"},
    {14, 23, "Tint"},
    {15, 23, "Saturation"},
    {17, 23, "Brightness"},
    {19, 23, "Contrast"},
    {21, 23, "RGBDigitalGains"},
    {24, 23, "ExposureCompensation"},
    {25, 1, "CameraID"},
    {26, 1, "ReelNumber"},
    {27, 1, "ClipNumber"},
    {35, 1, "ClipStartLocalDate"},
    {36, 1, "ClipStartLocalTime"},
    {37, 1, "FirmwareReleaseName"},
    {38, 75, "UserTimecodePreference"},
    {42, 1, "MediaModelNumber"},
    {43, 75, "MonitorPathColorSpaceAndGammaCurve"},
    {44, 77, "HoursOfCameraUse"},
    {45, 75, "UserGenlockOptionSetting"},
    {46, 75, "UserJamSyncOptionSetting"},
    {48, 1, "ClipStartUTCDate"},
    {49, 1, "ClipStartUTCTime"},
    {50, 1, "MediaSerialNumber"},
    {53, 23, "UserDefinedSplineCurve"},
    {54, 1, "FrameGuideName"},
    {55, 76, "FrameGuideRectangle"},
    {57, 75, "S4iStaticLensData"},
    {58, 75, "S4iDynamicLensData"},
    {59, 76, "ISO"},
    {60, 75, "AnamorphicSetting"},
    {63, 23, "AudioInputGains"},
    {67, 75, "SensorID"},
    {70, 75, "ColorScienceVersion"},
    {71, 23, "QuarnControl"},
    {72, 77, "SensorFilter"},
    {73, 75, "MonitorPathFlip"},
    {74, 23, "QuarnShadowControl"},
    {75, 23, "RGBCurves"},
    {76, 23, "LiftGammaGain"},
    {78, 76, "UserActionGuideRectangle"},
    {79, 76, "UserTitleGuideRectangle"},
    {80, 23, "ShutterSpeed"},
    {81, 1, "CameraPosition"},
    {84, 75, "TemperatureSensors"},
    {85, 75, "LensMountAttached"},
    {86, 1, "ClipFilename"},
    {87, 76, "MeasuredBlackValue"},
    {88, 75, "FileRecordMode"},
    {89, 75, "GuidesActive"},
    {93, 75, "StereoSetup"},
    {98, 75, "NumberOfHDRTracks"},
    {99, 23, "HDRTracksExposureTime"},
    {100, 23, "HDRTracksStopsFromMain"},
    {101, 77, "FirmwareRevisionNumber"},
    {102, 23, "CurrentRecordFramerate"},
    {105, 76, "LensInternalNDFilter"},
    {106, 76, "LensAperture"},
    {107, 76, "LensZoom"},
    {108, 77, "LensFocusDistance"},
    {109, 75, "LensUIUnits"},
    {110, 1, "LensBrand"},
    {111, 1, "LensID"},
    {112, 1, "LensName"},
    {113, 1, "CameraNetworkName"},
    {114, 75, "ColorSpace"},
    {115, 75, "GammaSpace"},
    {116, 77, "LensNearFD"},
    {117, 77, "LensFarFD"},
    {118, 1, "UserProduction"},
    {119, 1, "UserDirector"},
    {120, 1, "UserDirectorOfPhotography"},
    {121, 1, "UserCopyright"},
    {122, 1, "UserUnit"},
    {123, 1, "UserLocation"},
    {124, 1, "UserCameraOperator"},
    {125, 1, "UserScene"},
    {126, 1, "UserTake"},
    {127, 23, "AccelerationData"},
    {128, 23, "GyroData"},
    {129, 75, "AudioLimiterBitField"},
    {130, 75, "AutoSlate"},
    {131, 75, "NDFilterQuality"},
    {132, 76, "CalibrationISO"},
    {133, 75, "QVTRVantrelShutter"},
    {134, 1, "ResolutionFormatName"},
    {136, 75, "SensorRevisionID"},
    {139, 23, "SensorCalibration"},
    {140, 75, "SensorCalibrationTemperature"},
    {141, 75, "ASICCalibrationTemperature"},
    {142, 23, "CalibrationShutterSpeed"},
    {143, 76, "SensorCalibrationID"},
    {146, 75, "MonitoringSharpness"},
    {147, 75, "AlternateMonitorColorSpace"},
    {148, 75, "AlternateMonitorGammaSpace"},
    {149, 75, "OLPFUserSwappable"},
    {150, 1, "OLPFName"},
    {151, 1, "UserShot"},
    {153, 75, "SensorSettingsRevision"},
    {154, 75, "HLQEnable"},
};

// Signed, because the search below steps backwards and takes remainders of negative numbers; an
// unsigned count would turn those into huge values.
constexpr int kKeyCount = int(std::size(kKeys));

// Where the last lookup ended: runs of lookups in id order find their row at once.
std::atomic<int> keyCursor{0};

} // namespace

// The high half goes first, which gives big-endian order on any host: 0x0102030405060708 is passed
// on as 0x01020304, then 0x05060708.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, std::uint64_t value)
{
    WriteQT(p, std::uint32_t(value >> 32));
    WriteQT(p, std::uint32_t(value));
}

void QuickTimeQuark::WriteQT(std::uint8_t*& p, std::uint32_t value)
{
    WriteQT(p, std::uint16_t(value >> 16));
    WriteQT(p, std::uint16_t(value));
}

void QuickTimeQuark::WriteQT(std::uint8_t*& p, std::uint16_t value)
{
    WriteQT(p, std::uint8_t(value >> 8));
    WriteQT(p, std::uint8_t(value));
}

// Numbers of two bytes and more end here, so this one test makes a null cursor harmless for them
// as well. The cursor moves only when a byte is stored.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, std::uint8_t value)
{
    if (p)
        *p++ = value;
}

// The bit pattern is copied into an integer of the same size so that the double gets the same byte
// order: 48000.0 goes out as 40 E7 70 00 00 00 00 00.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteQT(p, bits);
}

// The byte length is divided by the element size, so 12 writes three values and a remainder of 1
// to 3 bytes is dropped. A null array writes nothing and leaves the cursor where it was.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, std::uint32_t const* values, std::uint32_t length)
{
    if (values)
        for (std::uint32_t i = 0; i < length / 4; ++i)
            WriteQT(p, values[i]);
}

void QuickTimeQuark::WriteQT(std::uint8_t*& p, std::int32_t const* values, std::uint32_t length)
{
    if (values)
        for (std::uint32_t i = 0; i < length / 4; ++i)
            WriteQT(p, std::uint32_t(values[i]));
}

void QuickTimeQuark::WriteQT(std::uint8_t*& p, std::uint16_t const* values, std::uint32_t length)
{
    if (values)
        for (std::uint32_t i = 0; i < length / 2; ++i)
            WriteQT(p, values[i]);
}

// Floats go through their bit pattern, since a conversion to an integer would lose the fraction:
// 1.0f becomes 3F 80 00 00.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, float const* values, std::uint32_t length)
{
    if (!values)
        return;
    for (std::uint32_t i = 0; i < length / 4; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof bits);
        WriteQT(p, bits);
    }
}

// No byte order is applied, so the bytes must already lie as the file wants them. The ranges must
// not overlap, as memcpy requires.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, void const* bytes, std::uint32_t length)
{
    if (!p || !bytes || length == 0)
        return;
    std::memcpy(p, bytes, length);
    p += length;
}

// "abc" moves the cursor by four. A null text writes no terminator either, unlike an empty one,
// which writes a single zero byte.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, char const* text)
{
    if (text)
        WriteQT(p, static_cast<void const*>(text), std::uint32_t(std::strlen(text) + 1));
}

void QuickTimeQuark::WriteQT(std::uint8_t*& p, PascalString const& text)
{
    if (text.Get())
        WriteQT(p, static_cast<void const*>(text.Get()), text.Size());
}

// Entries go out in chain order with nothing between them. Each one must already be in file order,
// because the raw overload copies it unchanged.
void QuickTimeQuark::WriteQT(std::uint8_t*& p, BaseList const& list)
{
    for (BaseList::Node const* node = list.Base(); node; node = node->next)
        WriteQT(p, static_cast<void const*>(node->entry), std::uint32_t(node->size));
}

// The code must have four readable bytes. A null code writes nothing, which leaves the atom four
// bytes short of its stated size.
void QuickTimeQuark::WriteAtomTypeQT(std::uint8_t*& p, char const* code)
{
    WriteQT(p, static_cast<void const*>(code), 4);
}

void QuickTimeQuark::ZeroQT(std::uint8_t*& p, std::uint32_t n)
{
    if (!p)
        return;
    std::memset(p, 0, n);
    p += n;
}

// The reverse of the 32-bit writer: 00 00 01 02 gives 258. With a null pointer the value keeps
// what the caller put in it.
void QuickTimeQuark::GetQT(std::uint8_t const* p, std::uint32_t& value)
{
    if (p)
        value = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

int QuickTimeQuark::GetKeyCount()
{
    return kKeyCount;
}

// A row outside the table leaves the name untouched.
bool QuickTimeQuark::GetKeyName(int row, std::string& name)
{
    if (row < 0 || row >= kKeyCount)
        return false;
    name = std::string("com.zarn.camera.") + kKeys[row].name;
    return true;
}

// Searches the table as a ring from the shared cursor, upwards or downwards by how the id compares
// with the starting row. With the cursor at row 3 (id 8), id 14 is found by probing rows 3, 4 and
// 5, and the cursor moves to row 6, where id 15 then matches at once. The row is set only on
// success.
bool QuickTimeQuark::GetIndexFromKey(std::uint32_t id, int& row)
{
    // Relaxed order is enough: the cursor is just a hint into a constant table, and a stale value
    // costs extra probes, not a wrong row.
    int const start = std::clamp(keyCursor.load(std::memory_order_relaxed), 0, kKeyCount - 1);
    int const step = id >= kKeys[start].id ? 1 : -1;
    for (int k = 0; k < kKeyCount; ++k) {
        // The remainder of a negative number is negative in C++, so the count is added before the
        // second remainder: a step down from row 0 gives -1 and lands on the last row. As k covers
        // the whole count, each row is probed once before the search gives up.
        int const at = ((start + step * k) % kKeyCount + kKeyCount) % kKeyCount;
        if (kKeys[at].id == id) {
            row = at;
            keyCursor.store(((at + step) % kKeyCount + kKeyCount) % kKeyCount, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// Country and language are 0 for each known key. For an unknown id the four outputs keep their old
// values, so the result must be tested before they are used.
bool QuickTimeQuark::GetItemTypeAndLocale(std::uint32_t id, int& row, std::uint32_t& type,
                                          std::uint16_t& country, std::uint16_t& language)
{
    if (!GetIndexFromKey(id, row)) {
        Logger::Instance().log(3, "metadata key 0x%x not found\n", unsigned(id));
        return false;
    }
    type = kKeys[row].type;
    country = 0;
    language = 0;
    return true;
}
