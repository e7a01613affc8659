// The binary contract between the static half of the K7Q SDK (this folder) and the SDK libraries loaded at
// run time (platform/k7qsdk): record layouts, boundary interfaces, entry signatures and symbol names.
//
// Plain C++ and header-only: both halves include it, and it must stay cheap (no Qt, no Boost, no core).
// Change it only additively; every layout below is checked by static_assert.
//
// Conventions: records begin with their version and byte size; text comes back only through an
// IStringTransfer the caller owns; entries answer integer statuses, 0 for success, 14 for "unsupported".
// Records have no implicit padding: every byte is a named field with a defined value, because whole
// records go into cache keys.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
// The attribute keeps the declared entries in the dynamic symbol table even when a library is
// built with hidden visibility as its default; without that, a lookup by name at load time would
// not find them. Compilers that do not define __GNUC__ get an empty macro, so the declarations
// still parse.
#define K7QSDK_EXPORT __attribute__((visibility("default")))
#else
#define K7QSDK_EXPORT
#endif

// OpenCL's own context and queue types are pointers to these two structs. Declaring them here, at
// global scope, lets the debayer signatures name them without an OpenCL header; inside the
// namespace they would be different types from the ones the OpenCL headers declare.
struct _cl_context;
struct _cl_command_queue;

namespace K7QSDK {

// Both are only declared here, because the records and signatures below hold no more than pointers
// to them. What a library finds in such a field depends on the copy it is given:
// DecodeVideoBuffer, for one, puts the library's metadata handle where the caller had a Metadata
// pointer.
class Clip;
class Metadata;

// ---------------------------------------------------------------------------------------------------------
// Identity, versions, options, store keys

inline constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    // The first letter lands in the highest byte: 'D', 'F', 'R', 'P' (0x44, 0x46, 0x52, 0x50) give
    // 0x44465250. The inner uint8_t casts stop a char with its top bit set from being
    // sign-extended over the letters above it, and the uint32_t casts make the shift by 24
    // unsigned, so it cannot run into a sign bit.
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// The static half's own version; libraries report the versions they accept against it.
inline constexpr uint32_t StaticVersionMajor = 8;
inline constexpr uint32_t StaticVersionMinor = 3;
inline constexpr uint32_t StaticVersionPatch = 0;
// Kept as text, like the date and the tag, so a library has to read it from the store with
// GetPointer and not with GetUint64. The store gets the bare pointer, which a string literal
// allows because it is not freed while the module is loaded.
inline constexpr const char* StaticBuildNumber = "52305";
inline constexpr const char* StaticBuildDate = "20220705";
// The leading space belongs to the value: date and tag put end to end give "20220705 Mx64S", as
// they appear in the version text.
inline constexpr const char* StaticPlatformTag = " Mx64S";
// Written out in full and not built from the constants above, so a change of version, build
// number, date or tag has to be repeated here: 8.3.0, 52305, 20220705 and Mx64S each occur in it.
// GetSdkVersion starts its answer with this text, and InitializeSdk hands it to the libraries
// under key 15.
inline constexpr const char* StaticVersionText = "K7QAPI 8.3.0-52305 (20220705 Mx64S PLXv60_FPA)";

// Library identities (ZARN_LIB_ID) and file names, all in the same folder.
inline constexpr uint32_t LibraryIdMain = 0x4B375110;
// A library reports its identity through ZARN_LIB_ID, and the main library names the ones it
// depends on by file name, identity and options through ILibraryImport. Both halves must agree on
// these values, so they cannot be renumbered on one side alone.
inline constexpr uint32_t LibraryIdOpenCL = 0x4B37C102;
inline constexpr uint32_t LibraryIdMetal = 0x4B37ED08;
inline constexpr uint32_t LibraryIdCuda = 0x4B37CD01;
inline constexpr uint32_t LibraryIdDecoder = 0x4B37DE04;

// A bare file name: Sdk.cpp appends it straight to a folder text, so the folder must already end
// in a slash. "/opt/sdk/" gives "/opt/sdk/ZARNK7Q.so"; without the slash the two names would run
// together.
inline constexpr const char* LibraryFileMain = "ZARNK7Q.so";
inline constexpr const char* LibraryFileOpenCL = "ZARNCL.so";
inline constexpr const char* LibraryFileMetal = "ZARNMetal.so";
inline constexpr const char* LibraryFileCuda = "ZARNCuda.so";
inline constexpr const char* LibraryFileDecoder = "K7QDecoder.so";

// Option bits of InitializeSdk (store key 30); other bits only reach the libraries.
inline constexpr uint32_t OptionCuda = 0x1;
// Each option is a bit of its own, so options are combined with a bitwise or and tested with a
// bitwise and: OpenCL with Metal is 0x2 | 0x8 = 0xA.
inline constexpr uint32_t OptionOpenCL = 0x2;
inline constexpr uint32_t OptionDecoder = 0x4;
inline constexpr uint32_t OptionMetal = 0x8;
// The low four bits are 0xA, so this asks for OpenCL (0x2) and Metal (0x8) and leaves out CUDA
// (0x1) and the decoder library (0x4). The rest, 0x198040, are bits without a name in this header
// that are passed on as they are.
inline constexpr uint32_t ApplicationOptions = 0x19804A;

// Keys of the shared key-value store.
enum StoreKey : unsigned long long
{
    // The enum's underlying type is the key type of IKeyValueStore. InitializeInternal reads this
    // key at the start of each phase and caches the answer; since a missing key reads as 0, a
    // store without it sets the cached level to 0.
    KeyTraceLevel = 0, // 255 turns the trace on
    KeyStaticMajor = 10,
    KeyStaticMinor = 11,
    KeyStaticPatch = 12,
    KeyBuildNumber = 13, // pointer to text
    KeyBuildDate = 14,   // pointer to text
    KeyVersionText = 15, // pointer to text
    KeyPlatformTag = 20, // pointer to text
    KeyOptions = 30,
    KeyFolder = 31, // pointer to the folder text of the first InitializeSdk
    // InitializeSdk stores a 0 here. GetUint64 gives 0 for a missing key too, so a reader that
    // must tell the two apart has to ask Exists.
    KeySkipVersionMatch = 1000,
    KeyReserved1001 = 1001,
};
inline constexpr unsigned long long TraceLevelOn = 255;

enum InitializePhase : int32_t
{
    // The first call into a freshly opened library: it gets the store and no handles (null and a
    // count of 0). A non-zero answer makes ZarnLibrary::Load unload the library without finalising
    // it.
    InitializePhase0 = 0,
    // The call that carries the handles of the loaded libraries. InitializeInternal binds its own
    // function tables from them in this phase, takes 20 at most and answers 16 for more.
    InitializePhase1 = 1,
    // InitializeInternal does nothing more here than take over the store and the trace level and
    // answer 0, just as in phase 0.
    InitializePhase2 = 2,
};

// ---------------------------------------------------------------------------------------------------------
// Enumerations

enum VideoDecodeMode : uint32_t
{
    // The value is the four letters packed by FourCC, so it can be recognised in a hex dump, and
    // the fixed 32-bit type keeps it at four bytes in the job records. Zero, the default in those
    // records, equals no mode, so the caller has to choose one.
    ModeDFRP = FourCC('D', 'F', 'R', 'P'), // full resolution, premium
    ModeDHRP = FourCC('D', 'H', 'R', 'P'), // half, premium
    ModeDHRG = FourCC('D', 'H', 'R', 'G'), // half, good
    ModeDQRG = FourCC('D', 'Q', 'R', 'G'), // quarter
    ModeDERG = FourCC('D', 'E', 'R', 'G'), // eighth
    ModeDSRG = FourCC('D', 'S', 'R', 'G'), // sixteenth
    ModeDRCR = FourCC('D', 'R', 'C', 'R'), // custom size (decodes at full size)
};

enum VideoPixelType : uint32_t
{
    // Interleaved and planar differ in the last letter alone: RB6I is 0x52423649 and RB6P is
    // 0x52423650, so code that tells them apart must compare the full word. As with the modes, 0
    // is no pixel type.
    PixelRB6I = FourCC('R', 'B', '6', 'I'), // 16-bit RGB interleaved
    PixelRB6P = FourCC('R', 'B', '6', 'P'), // 16-bit RGB planar
    PixelBRA8 = FourCC('B', 'R', 'A', '8'), // 8-bit BGRA
    PixelBGR8 = FourCC('B', 'G', 'R', '8'), // 8-bit BGR
    PixelDP0B = FourCC('D', 'P', '0', 'B'), // 10-bit RGB in a big-endian word
    PixelBR12 = FourCC('B', 'R', '1', '2'), // 12-bit RGB packed
    PixelRBHF = FourCC('R', 'B', 'H', 'F'), // half-float RGB, output transform applied
    PixelRBHA = FourCC('R', 'B', 'H', 'A'), // half-float RGB, linear AP0
    PixelRW6P = FourCC('R', 'W', '6', 'P'), // raw mosaic hand-off of the asynchronous decoders
};

enum DecodeStatus : int32_t
{
    // Zero is success. The numbers cross the library boundary as plain int and are cast back by
    // the static half, as DecodeVideoBuffer does, so an enumerator's value cannot change on one
    // side alone.
    DecodeOK = 0,
    DecodeInvalidBuffer = 1,
    DecodeInvalidBytesPerRow = 2,
    DecodeOutOfRange = 3,
    DecodeInvalidParameter = 4,
    DecodeDroppedFrame = 5,
    DecodeFailed = 6,
    DecodeOutOfMemory = 7,
    DecodeUnknownError = 8,
    DecodeClipNotOpen = 9,
    DecodeIOError = 10,
    // The same number has another sense elsewhere: the OpenCL debayer object answers 11 when its
    // table was not bound. A status has to be read against the entry it came from.
    DecodeInvalidPixelType = 11,
    DecodeNotDuospanClip = 12,
    DecodeCancelled = 13,
    // Also the static half's own answer when a library entry is not bound: the video buffer
    // functions fall back to 14, so a caller cannot tell that case from a library that answered 14
    // itself.
    DecodeUnsupported = 14,
};

// Answers of Clip::LoadFrom and Clip::Status.
enum LoadStatus : int32_t
{
    // This scale is separate from DecodeStatus although both start at 0 for success: 6 is an
    // unknown error here and a failed decode there, and 8 is the missing library here and an
    // unknown error there.
    LoadOK = 0,
    LoadPathNotFound = 1,
    LoadOpenFailed = 2,
    LoadNotRawFile = 3,
    LoadClipEmpty = 4,
    LoadOutOfMemory = 5,
    LoadUnknownError = 6,
    LoadNotOpened = 7,
    LoadLibraryNotLoaded = 8,
};

// Answers of the trim and snapshot entries and of their progress callback.
enum CreateStatus : int32_t
{
    // Values 0 to 2 report progress and the named values from 3 up report failure; 12 to 14 have
    // no name. In the callback 0 therefore stands for the start of the job and not for its end,
    // which is 2.
    CreateStarted = 0,
    CreateFrameAdded = 1,
    CreateDone = 2,
    CreateOutOfMemory = 3,
    CreateRequestOutOfRange = 4,
    CreateInvalidParameter = 5,
    CreateFailedToGetSourceFrame = 6,
    CreateFailedToCreateDestination = 7,
    CreateFailedToWriteDestination = 8,
    CreateUnknownError = 9,
    CreateInvalidSourceClip = 10,
    CreateInvalidPath = 11,
    CreateOLPFNotSupported = 15,
};

enum CreateFps : int32_t
{
    // The enum names a single value, yet it is a parameter type of the contract (K7Q_ABU takes
    // one). Its fixed int32_t type lets further values be added without changing that signature.
    CreateFpsSource = 0,
};

enum HdrMode : int32_t
{
    HdrModeOff = 0,
    HdrModeBlend = 1,
};

enum HdrBlendAlgorithm : uint32_t
{
    // An algorithm added here must also be added to BlendAlgorithmMap, with its count, to appear
    // in the list that HdrProcessingLimits offers.
    HdrSimpleBlend = FourCC('H', 'D', 'R', 'S'),
    HdrMotionBlend = FourCC('H', 'D', 'R', 'M'),
};

enum ColorVersion : int32_t
{
    // Numbered from 1, so a zero-filled settings record holds none of these versions; a
    // constructed one starts at 3.
    ColorVersion1 = 1,
    ColorVersion2 = 2,
    ColorVersion3 = 3,
};

enum ImageGammaCurve : int32_t
{
    // The numbers cross the boundary inside the settings record, so the gaps at 13 and 17 have to
    // stay gaps. GammaCurveMap lists 16 of these 20 curves in an order of its own and leaves out
    // 6, 19, 20 and 21.
    GammaLinear = 0,
    GammaRec709 = 1,
    GammaZarnSpace = 2,
    GammaZarnLog = 3,
    GammaPDLog685 = 4,
    GammaPDLog985 = 5,
    GammaPDLogCustom = 6,
    GammaZarnGamma = 7,
    GammaSRGB = 8,
    GammaZarnLogFilm = 9,
    GammaZarnGamma2 = 10,
    GammaZarnGamma3 = 11,
    GammaZarnGamma4 = 12,
    GammaHDR2084 = 14,
    GammaBT1886 = 15,
    GammaLogM4R = 16,
    GammaLogM4P = 18,
    GammaHybridLogGamma = 19,
    Gamma22 = 20,
    Gamma26 = 21,
};

enum ImageColorSpace : int32_t
{
    // The values are fixed by the contract here too, with holes at 7 and 14. ColorSpaceMap lists
    // 15 of the 17 and leaves out 10 and 18, so a loop over the map does not reach
    // ColorSpaceACESAP0 or ColorSpaceDCIP3D65.
    ColorSpaceCameraRGB = 0,
    ColorSpaceRec709 = 1,
    ColorSpaceZarnSpace = 2,
    ColorSpaceZarnColor = 3,
    ColorSpaceSRGB = 4,
    ColorSpaceAdobe1998 = 5,
    ColorSpaceZarnColor2 = 6,
    ColorSpaceZarnColor3 = 8,
    ColorSpaceBrontalColor = 9,
    ColorSpaceACESAP0 = 10,
    ColorSpaceZarnColor4 = 11,
    ColorSpaceBrontalColor2 = 12,
    ColorSpaceRec2020 = 13,
    ColorSpaceZWG = 15,
    ColorSpaceDCIP3 = 16,
    ColorSpaceProPhoto = 17,
    ColorSpaceDCIP3D65 = 18,
};

enum ImageDetail : int32_t
{
    // Zero is the lowest detail, yet the settings record starts at DetailHigh, so zeroing a record
    // is not the same as constructing one.
    DetailLow = 0,
    DetailMedium = 1,
    DetailHigh = 2,
};

enum ImageOLPFCompensation : int32_t
{
    OLPFCompensationOff = 0,
    OLPFCompensationLow = 1,
    OLPFCompensationMedium = 2,
    OLPFCompensationHigh = 3,
};

enum ImageDenoise : int32_t
{
    DenoiseOff = 0,
    DenoiseMinimum = 1,
    DenoiseLow = 2,
    DenoiseMedium = 3,
    DenoiseHigh = 4,
    DenoiseVeryHigh = 5,
    DenoiseMaximum = 6,
};

enum FlashingPixelAdjust : int32_t
{
    FlashingPixelAdjustOff = 0,
    // The cast to the signed type keeps the value, because an ASCII letter in the highest byte
    // leaves the sign bit clear: 'F', 'P', 'M', 'D' give 0x46504D44. These are codes and not
    // steps, so their numeric order says nothing about strength.
    FlashingPixelAdjustMild = int32_t(FourCC('F', 'P', 'M', 'D')),
    FlashingPixelAdjustMedium = int32_t(FourCC('F', 'P', 'M', 'M')),
    FlashingPixelAdjustStrong = int32_t(FourCC('F', 'P', 'S', 'G')),
};

enum ToneMap : int32_t
{
    // None is the highest value here and the lowest in RollOff. A zeroed record would therefore
    // mean low contrast with no roll-off, and not two features switched off.
    ToneMapLowContrast = 0,
    ToneMapMediumContrast = 1,
    ToneMapHighContrast = 2,
    ToneMapNone = 3,
};

enum RollOff : int32_t
{
    RollOffNone = 0,
    RollOffHard = 1,
    RollOffMedium = 2,
    RollOffSoft = 3,
    RollOffVerySoft = 4,
};

// Query selectors of K7Q_ACS and K7Q_ACT.
enum ClipQuery : int32_t
{
    // Each selector belongs to the entry named beside it. Both entries take a plain int, so the
    // compiler cannot catch a selector sent to the wrong one. They share one range without a
    // number used twice, and 2 and 5 have no name here.
    QueryHLQSupported = 1,    // K7Q_ACT
    QueryMonochrome = 3,      // K7Q_ACS
    QueryColorMatch = 4,      // K7Q_ACS
    QueryOLPFTargets = 6,     // K7Q_ACT
    QueryDamaged = 7,         // K7Q_ACS: the files hold less than was recorded (segments or frames lost)
    QueryMetadataDamaged = 8, // K7Q_ACS: the clip's own metadata items do not read whole
    QuerySoundDamaged = 9,    // K7Q_ACS: the header's sound track is not what its blocks hold: left out
};

// ---------------------------------------------------------------------------------------------------------
// Limits and defaults of the settings records

struct ImageProcessingLimits
{
    // Each bounded field has a minimum, a maximum and a default; the default initialises the
    // member in ImageProcessingSettings, and CheckBounds clamps to the other two. A default must
    // lie inside its own range, or a fresh record would change the first time it was clamped.
    static constexpr float KelvinMin = 1700.0f, KelvinMax = 100000.0f, KelvinDefault = 5600.0f;
    static constexpr float TintMin = -100.0f, TintMax = 100.0f, TintDefault = 0.0f;
    static constexpr float ExposureMin = -7.0f, ExposureMax = 7.0f, ExposureDefault = 0.0f;
    static constexpr float GainsMin = 0.0f, GainsMax = 10.0f, GainsDefault = 1.0f;
    static constexpr float SaturationMin = 0.0f, SaturationMax = 4.0f, SaturationDefault = 1.0f;
    static constexpr float ContrastMin = -1.0f, ContrastMax = 1.0f, ContrastDefault = 0.0f;
    static constexpr float BrightnessMin = -10.0f, BrightnessMax = 10.0f, BrightnessDefault = 0.0f;
    static constexpr float HLQMin = 0.0f, HLQMax = 1.0f, HLQDefault = 0.0f;
    static constexpr float ShadowMin = -2.0f, ShadowMax = 2.0f, ShadowDefault = 0.0f;
    static constexpr float QuarnMin = -8.0f, QuarnMax = 8.0f, QuarnDefault = 0.0f;
    static constexpr float LggLiftMin = -1.0f, LggLiftMax = 1.0f, LggLiftDefault = 0.0f;
    static constexpr float LggGammaMin = 0.0f, LggGammaMax = 4.0f, LggGammaDefault = 1.0f;
    static constexpr float LggGainMin = 0.0f, LggGainMax = 2.0f, LggGainDefault = 1.0f;
    // The black and white ranges meet without overlapping, so a pair inside them has the white
    // point above the black point: at the closest 512 - 511 = 1, with the defaults 685 - 95 = 590.
    // Widening either range into the other would allow equal or reversed points.
    static constexpr uint64_t CustomPDLogBlackPointMin = 0, CustomPDLogBlackPointMax = 511,
                              CustomPDLogBlackPointDefault = 95;
    static constexpr uint64_t CustomPDLogWhitePointMin = 512, CustomPDLogWhitePointMax = 1023,
                              CustomPDLogWhitePointDefault = 685;
    static constexpr float CustomPDLogGammaMin = 0.0f, CustomPDLogGammaMax = 2.2f,
                           CustomPDLogGammaDefault = 0.6f;
    static constexpr float ExposureAdjustMin = -8.0f, ExposureAdjustMax = 8.0f, ExposureAdjustDefault = 0.0f;
    static constexpr uint32_t HdrPeakNitsMin = 100, HdrPeakNitsMax = 10000, HdrPeakNitsDefault = 10000;
    // Slope 1, offset 0 and power 1 are the neutral values of a colour decision list, whose
    // formula per channel is (in * slope + offset) ^ power: with them 0.5 stays 0.5.
    static constexpr float CdlSlopeMin = 0.0f, CdlSlopeMax = 2.0f, CdlSlopeDefault = 1.0f;
    static constexpr float CdlOffsetMin = -1.0f, CdlOffsetMax = 1.0f, CdlOffsetDefault = 0.0f;
    static constexpr float CdlPowerMin = 0.0f, CdlPowerMax = 4.0f, CdlPowerDefault = 1.0f;
    // CDL saturation shares the saturation range.
    static constexpr float CdlSaturationMin = 0.0f, CdlSaturationMax = 4.0f, CdlSaturationDefault = 1.0f;

    static constexpr uint64_t ISODefault = 320;
    // The count sizes the array beside it, as with the maps below. A count set too low is a
    // compile error, but one set too high compiles and fills the tail with zeros, which in the
    // gamma and colour maps would look like valid entries.
    static constexpr unsigned ISOCount = 22;
    // Ascending and without an even step (50 to 80, but 6400 to 12800). The default 320 stands at
    // position 7; the settings field holds the ISO number itself and not a position in this list.
    static constexpr uint64_t ISOList[ISOCount] = {50,   80,   100,  125,  160,  200,  250,  320,
                                                   400,  500,  640,  800,  1000, 1280, 1600, 2000,
                                                   2500, 3200, 4000, 5000, 6400, 12800};

    static constexpr unsigned ImagePipelineModeCount = 2;
    // Position and value are the same here, unlike in the roll-off, gamma and colour maps below,
    // where a position has to be translated through the map.
    static constexpr int32_t ImagePipelineModeMap[ImagePipelineModeCount] = {0, 1};
    static constexpr int32_t ImagePipelineModeDefault = 1;
    static constexpr unsigned HighlightRollOffCount = 5;
    // Softest first: position p holds the value 4 - p, so the default, RollOffSoft (3), is found
    // at position 1.
    static constexpr RollOff HighlightRollOffMap[HighlightRollOffCount] = {
        RollOffVerySoft, RollOffSoft, RollOffMedium, RollOffHard, RollOffNone};
    static constexpr RollOff HighlightRollOffDefault = RollOffSoft;
    static constexpr unsigned OutputToneMapCount = 4;
    static constexpr ToneMap OutputToneMapMap[OutputToneMapCount] = {
        ToneMapLowContrast, ToneMapMediumContrast, ToneMapHighContrast, ToneMapNone};
    static constexpr ToneMap OutputToneMapDefault = ToneMapMediumContrast;
    static constexpr unsigned GammaCurveCount = 16;
    // Turns a list position into a curve: position 0 is value 12 (GammaZarnGamma4), and the
    // default, value 15, sits at position 9. The settings record holds the value, so a position is
    // looked up in the map, and a value has to be searched for to get its position back.
    static constexpr ImageGammaCurve GammaCurveMap[GammaCurveCount] = {
        ImageGammaCurve(12), ImageGammaCurve(11), ImageGammaCurve(10), ImageGammaCurve(7),
        ImageGammaCurve(9),  ImageGammaCurve(0),  ImageGammaCurve(1),  ImageGammaCurve(8),
        ImageGammaCurve(14), ImageGammaCurve(15), ImageGammaCurve(16), ImageGammaCurve(18),
        ImageGammaCurve(4),  ImageGammaCurve(5),  ImageGammaCurve(2),  ImageGammaCurve(3)};
    static constexpr ImageGammaCurve GammaCurveDefault = GammaBT1886;
    static constexpr unsigned ColorSpaceCount = 15;
    // Works like the gamma map: position 0 is value 12 (ColorSpaceBrontalColor2), and the default,
    // ColorSpaceRec709 with value 1, is at position 9. The number 12 also names a gamma curve, so
    // the explicit enum types are what keeps the two kinds apart.
    static constexpr ImageColorSpace ColorSpaceMap[ColorSpaceCount] = {
        ImageColorSpace(12), ImageColorSpace(9), ImageColorSpace(11), ImageColorSpace(8),
        ImageColorSpace(6),  ImageColorSpace(3), ImageColorSpace(15), ImageColorSpace(13),
        ImageColorSpace(16), ImageColorSpace(1), ImageColorSpace(4),  ImageColorSpace(17),
        ImageColorSpace(5),  ImageColorSpace(0), ImageColorSpace(2)};
    static constexpr ImageColorSpace ColorSpaceDefault = ColorSpaceRec709;
};

struct HdrProcessingLimits
{
    static constexpr unsigned BlendAlgorithmCount = 2;
    static constexpr HdrBlendAlgorithm BlendAlgorithmMap[BlendAlgorithmCount] = {HdrSimpleBlend,
                                                                                 HdrMotionBlend};
    static constexpr HdrBlendAlgorithm BlendAlgorithmDefault = HdrSimpleBlend;
    static constexpr float BiasMin = -1.0f, BiasMax = 1.0f, BiasDefault = 0.0f;
};

// ---------------------------------------------------------------------------------------------------------
// Records

// Five (x, y) points, x then y.
#define K7QSDK_IDENTITY_CURVE                                                                                \
    {                                                                                                        \
        0.0f, 0.0f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.0f, 1.0f                                       \
    }

// 400 bytes; the declared size is 392 (the final flag lies outside it).
struct ImageProcessingSettings
{
    static constexpr uint32_t Version = 4;
    // Ends just before BypassOutputTransform at offset 392, although sizeof is 400. Code that
    // copies or compares by the size field would miss that flag, so the whole record has to be
    // taken by sizeof.
    static constexpr uint32_t DeclaredSize = 392;
    using L = ImageProcessingLimits;

    // Version and size lie at offsets 0 and 4 in each record that has them, so a receiver can look
    // at them before it relies on any later field.
    uint32_t version = Version;
    uint32_t size = DeclaredSize;
    bool RestrictColorRange = false;
    // Named filler up to the four-byte boundary: the flag is at 8, the filler at 9 to 11 and the
    // next field at 12. The number in a reserved name is its byte offset. As implicit padding
    // these bytes would have no defined value, and two equal records could give different cache
    // keys.
    uint8_t reserved9[3] = {};
    // The type is written with its namespace because the member has the same name as the enum.
    // Unqualified, the name would mean the enum before this declaration and the member after it,
    // which C++ does not allow within one class. FlashingPixelAdjust below needs the same.
    K7QSDK::ColorVersion ColorVersion = ColorVersion3;
    float Kelvin = L::KelvinDefault;
    float Tint = L::TintDefault;
    float ExposureCompensation = L::ExposureDefault;
    float GainR = L::GainsDefault;
    float GainG = L::GainsDefault;
    float GainB = L::GainsDefault;
    float Saturation = L::SaturationDefault;
    float Contrast = L::ContrastDefault;
    float Brightness = L::BrightnessDefault;
    float HLQ = L::HLQDefault;
    uint64_t ISO = L::ISODefault;
    ImageGammaCurve GammaCurve = L::GammaCurveDefault;
    ImageColorSpace ColorSpace = L::ColorSpaceDefault;
    uint64_t PDLogBlackPoint = L::CustomPDLogBlackPointDefault;
    uint64_t PDLogWhitePoint = L::CustomPDLogWhitePointDefault;
    float PDLogGamma = L::CustomPDLogGammaDefault;
    // Point k lies at elements 2k and 2k + 1, so the middle point (0.5, 0.5) is elements 4 and 5.
    // In the default x equals y at all five points, which leaves values unchanged. The text is a
    // macro because an array member cannot be initialised from another array.
    float UserCurve[10] = K7QSDK_IDENTITY_CURVE;
    ImageDetail Detail = DetailHigh;
    ImageOLPFCompensation OLPFCompensation = OLPFCompensationOff;
    ImageDenoise Denoise = DenoiseOff;
    bool BEB = false;
    uint8_t reserved145[3] = {};
    K7QSDK::FlashingPixelAdjust FlashingPixelAdjust = FlashingPixelAdjustOff;
    float Shadow = L::ShadowDefault;
    float Quarn = L::QuarnDefault;
    // Ten floats make 40 bytes, which puts the three channel curves at 160, 200 and 240 and the
    // lift fields at 280.
    float CurveR[10] = K7QSDK_IDENTITY_CURVE;
    float CurveG[10] = K7QSDK_IDENTITY_CURVE;
    float CurveB[10] = K7QSDK_IDENTITY_CURVE;
    // Stored channel by channel: lift, gamma and gain of red at 280, 284 and 288, then the same
    // three for green from 292 and for blue from 304. LGGainR, LGGainG and LGGainB are separate
    // from GainR, GainG and GainB at 28 to 36 and have a range of their own, 0 to 2 against 0 to
    // 10.
    float LiftR = L::LggLiftDefault;
    float GammaR = L::LggGammaDefault;
    float LGGainR = L::LggGainDefault;
    float LiftG = L::LggLiftDefault;
    float GammaG = L::LggGammaDefault;
    float LGGainG = L::LggGainDefault;
    float LiftB = L::LggLiftDefault;
    float GammaB = L::LggGammaDefault;
    float LGGainB = L::LggGainDefault;
    int32_t ImagePipelineMode =
        L::ImagePipelineModeDefault; // 0 primary raw development, 1 full graded output
    float ExposureAdjust = L::ExposureAdjustDefault;
    float CdlSaturation = L::CdlSaturationDefault;
    float SlopeR = L::CdlSlopeDefault;
    float OffsetR = L::CdlOffsetDefault;
    float PowerR = L::CdlPowerDefault;
    float SlopeG = L::CdlSlopeDefault;
    float OffsetG = L::CdlOffsetDefault;
    float PowerG = L::CdlPowerDefault;
    float SlopeB = L::CdlSlopeDefault;
    float OffsetB = L::CdlOffsetDefault;
    float PowerB = L::CdlPowerDefault;
    bool CdlEnabled = true;
    uint8_t reserved365[3] = {};
    // The record does not own this handle: it has no destructor, and copying the settings copies
    // the pointer. Whoever loaded the LUT has to keep it loaded as long as a record that names it
    // is in use.
    void* Creative3DLut = nullptr; // handle from a LUT load
    bool Creative3DLutEnabled = false;
    uint8_t reserved377[3] = {};
    ToneMap OutputToneMap = L::OutputToneMapDefault;
    RollOff HighlightRollOff = L::HighlightRollOffDefault;
    uint32_t HdrPeakNits = L::HdrPeakNitsDefault;
    bool BypassOutputTransform = false;
    // Fills the record to 400, a multiple of the 8-byte alignment that its pointer and 64-bit
    // fields demand, so the compiler adds no tail padding of its own.
    uint8_t reserved393[7] = {};

    // Clamps every bounded field in place (defined by the static half).
    void CheckBounds();
};

struct HdrProcessingSettings
{
    static constexpr uint32_t Version = 1;
    uint32_t version = Version;
    // Four fields of four bytes; here the declared size covers the whole record, unlike in
    // ImageProcessingSettings.
    uint32_t size = 16;
    HdrBlendAlgorithm BlendAlgorithm = HdrProcessingLimits::BlendAlgorithmDefault;
    float Bias = HdrProcessingLimits::BiasDefault;

    void CheckBounds(); // defined by the static half
};

struct Marker
{
    uint32_t version = 1;
    uint32_t size = 32;
    int32_t type = -1; // 1: still-frame marker
    // Brings the 64-bit frame number to offset 16; without it the compiler would insert the same
    // four bytes unnamed.
    uint32_t reserved12 = 0;
    uint64_t frame = 0;
    uint64_t value = 0;
};

// One decode request, filled by the caller. DecodeVideoBuffer hands the library a copy of this
// record, but a shallow one: the output buffer and the settings records are reached through the
// caller's own pointers and have to stay valid during the call.
struct VideoDecodeJob
{
    static constexpr uint32_t Version = 2;
    uint32_t version = Version;
    uint32_t size = 72;
    uint64_t reserved = 0;
    VideoDecodeMode mode = VideoDecodeMode(0);
    VideoPixelType pixelType = VideoPixelType(0);
    void* outputBuffer = nullptr;
    // The distance in bytes from one row to the next, which has to cover at least the row itself:
    // 1920 pixels of 8-bit BGRA need 7680, and 1080 such rows need an output buffer of 8294400
    // bytes.
    uint64_t bytesPerRow = 0;
    uint64_t outputBufferSize = 0;
    ImageProcessingSettings* imageProcessingSettings = nullptr; // null: the clip's as-shot settings
    HdrProcessingSettings* hdrProcessingSettings = nullptr;
    // The caller's object; the copy handed to the library carries that object's library handle instead.
    Metadata* metadata = nullptr;
};

// Declared ahead because the callback type takes a pointer to the job, while the job holds such a
// callback.
struct AsyncDecompressJob;
using AsyncDecompressCallback = void (*)(AsyncDecompressJob*, DecodeStatus);

// The caller never hands its own job to the library: the static half passes a working copy whose
// privateData holds the caller's job (see CallerJobAborted) and whose clip and metadata fields hold the
// library handles.
struct AsyncDecompressJob
{
    uint32_t version = 1;
    uint32_t size = 88;
    // Set by the caller in its own job and read through CallerJobAborted. While privateData points
    // to that job, the flag in the working copy is not looked at.
    bool abort = false;
    uint8_t reserved9[7] = {};
    Clip* clip = nullptr;
    uint64_t videoTrack = 0;
    uint64_t frame = 0;
    AsyncDecompressCallback callback = nullptr;
    void* privateData = nullptr;
    VideoDecodeMode mode = VideoDecodeMode(0);
    uint32_t reserved60 = 0;
    void* outputBuffer = nullptr;
    uint64_t outputBufferSize = 0;
    Metadata* metadata = nullptr;
};

// Library side: whether the caller asked to abort a queued job. The flag lives in the caller's job, whose
// address the working copy carries; it may change on another thread while the job waits.
inline bool CallerJobAborted(const AsyncDecompressJob& workingCopy)
{
    // A working copy carries the caller's job here, so the cast gives back the object whose flag
    // the caller sets. A job with a null privateData falls back to its own flag.
    auto* caller = static_cast<AsyncDecompressJob*>(workingCopy.privateData);
    if (!caller)
        return workingCopy.abort;
    // An atomic read, because another thread may write the flag at that moment; a plain read in a
    // polling loop could be done once and reused by the compiler. Relaxed order is enough, since
    // the answer is the flag alone and no other data is read on the strength of it.
    return __atomic_load_n(&caller->abort, __ATOMIC_RELAXED);
}

// A Clip object's only member is its library handle; entries that receive a Clip* read it here.
inline void* ClipHandleOf(const Clip* clip)
{
    // Reads the object's first eight bytes as the handle, without needing the class definition.
    // That holds as long as Clip has no virtual function and no member ahead of the handle; with a
    // virtual function the first word would be the vtable pointer. A null clip gives a null
    // handle.
    return clip ? *reinterpret_cast<void* const*>(clip) : nullptr;
}

struct PixelLocation
{
    uint32_t type = 0;
    uint16_t x = 0;
    uint16_t y = 0;
};

struct ClipMatchSettings
{
    // K7Q_SAG takes an array of these with a count, and since each element has its own clip and
    // frame, one call can cover several clips.
    Clip* clip = nullptr;
    uint64_t frame = 0;
    float x = 0.0f; // image pixels
    float y = 0.0f;
};

// Only the library interprets it; the system copies the 16 bytes as a whole.
struct ClipMatchData
{
    float gainR = 0.0f;
    float gainG = 0.0f;
    float gainB = 0.0f;
    // Zero in a new record, so a reader can tell by the tag whether the gains were filled in.
    uint32_t tag = 0; // FourCC('K','7','M','D') once filled
};

struct IMUSample
{
    uint64_t timestampUs = 0;
    float accel[3] = {}; // g
    float gyro[3] = {};  // degrees per second
};

// A 264-byte record of the SDK that the derived-table cache copies into its keys without reading it.
struct CSD
{
    uint8_t bytes[264] = {};
};

// The caller's OpenCL 1.1 entry points, filled by its OpenCL binding; entries are the addresses of
// functions with the OpenCL signatures of the same name.
struct EXT_OCLAPI_1_1
{
    // Entry n, counted from 0, lies at 8 + 8n: clSetKernelArg (0) at 8, clCreateBuffer (8) at 72,
    // clCreateImage3D (43) at 352, and the 44 entries end at 360. A function is found by its place
    // and not by its name, so an entry inserted or moved would make a library call a different
    // function.
    uint32_t version = 3;
    uint32_t size = 360;
    // Held as void* so that the header needs no OpenCL types. Each address is cast back to the
    // OpenCL signature of that name before it is called, so the compiler cannot notice a wrong
    // function stored in a slot.
    void* clSetKernelArg = nullptr;
    void* clFlush = nullptr;
    void* clFinish = nullptr;
    void* clEnqueueCopyImage = nullptr;
    void* clCreateContext = nullptr;
    void* clCreateCommandQueue = nullptr;
    void* clCreateSampler = nullptr;
    void* clCreateKernel = nullptr;
    void* clCreateBuffer = nullptr;
    void* clCreateProgramWithSource = nullptr;
    void* clCreateProgramWithBinary = nullptr;
    void* clReleaseEvent = nullptr;
    void* clReleaseSampler = nullptr;
    void* clReleaseKernel = nullptr;
    void* clReleaseMemObject = nullptr;
    void* clReleaseProgram = nullptr;
    void* clReleaseContext = nullptr;
    void* clReleaseCommandQueue = nullptr;
    void* clGetPlatformInfo = nullptr;
    void* clGetDeviceIDs = nullptr;
    void* clGetPlatformIDs = nullptr;
    void* clGetDeviceInfo = nullptr;
    void* clGetContextInfo = nullptr;
    void* clGetImageInfo = nullptr;
    void* clGetProgramBuildInfo = nullptr;
    void* clGetProgramInfo = nullptr;
    void* clGetKernelWorkGroupInfo = nullptr;
    void* clBuildProgram = nullptr;
    void* clEnqueueWriteBuffer = nullptr;
    void* clEnqueueReadBuffer = nullptr;
    void* clEnqueueCopyBuffer = nullptr;
    void* clEnqueueCopyBufferToImage = nullptr;
    void* clEnqueueWriteImage = nullptr;
    void* clEnqueueNDRangeKernel = nullptr;
    void* clEnqueueMapBuffer = nullptr;
    void* clEnqueueUnmapMemObject = nullptr;
    void* clWaitForEvents = nullptr;
    void* clEnqueueBarrier = nullptr;
    void* clEnqueueMarker = nullptr;
    void* clCreateImage2D = nullptr;
    void* clSetMemObjectDestructorCallback = nullptr;
    void* clCreateSubBuffer = nullptr;
    // Keeps the place of entry 42 at offset 344, so that clCreateImage3D stays at 352.
    void* reserved344 = nullptr;
    void* clCreateImage3D = nullptr;
};

// Opaque queue handle of platform/metal.
using MetalCommandQueue = void*;

// The caller's Metal memory functions, filled by its Metal runtime.
struct EXT_METAL_API
{
    // Eight bytes of head and four function pointers make 40. The ZARNMetal constructor passes the
    // address of the caller's record to the library's Create entry and makes no copy of its own.
    uint32_t version = 1;
    uint32_t size = 40;
    void* (*createBuffer)(void* device, uint64_t length, const void* bytes, uint64_t options,
                          int& error) = nullptr;
    void* (*createTexture)(void* device, void* descriptor, int& error) = nullptr;
    void (*releaseBuffer)(void* buffer) = nullptr;
    void (*releaseTexture)(void* texture) = nullptr;
};

// Created and released by the library, filled by the caller.
struct DebayerOpenCLJob
{
    // Get one from ZARNCL::createDebayerJob and give it back through releaseDebayerJob, so that
    // the library which made it also disposes of it. The process calls refuse the job until its
    // pixel type and settings pass InternalCheckSettings.
    uint32_t version = 1;
    uint32_t size = 72;
    const void* rawHost = nullptr; // raw frame in host memory, or null
    void* rawDevice = nullptr;     // cl_mem of the raw frame
    uint64_t outputSize = 0;
    void* output = nullptr; // cl_mem receiving the image
    VideoDecodeMode mode = VideoDecodeMode(0);
    uint32_t reserved44 = 0;
    ImageProcessingSettings* settings = nullptr;
    VideoPixelType pixelType = VideoPixelType(0);
    uint32_t reserved60 = 0;
    void* libraryState = nullptr; // owned by the library

    // Defined by the static half (the library's own entries do the work).
    static unsigned long ResultFrameSize(DebayerOpenCLJob const& job);
    void completeAsync();
};

struct DebayerMetalJob
{
    // Raised together with size when a field is added at the end: rawHostSize begins at 88, behind
    // all the others, so their offsets do not depend on it.
    uint32_t version = 2;
    uint32_t size = 96;
    const void* rawHost = nullptr; // caller word, cleared on release
    void* rawDevice = nullptr;     // caller word, cleared on release
    uint64_t outputSize = 0;
    void* output = nullptr;      // caller word, cleared on release
    // The OpenCL job has no second output, so from here on the two records differ by 8 bytes: mode
    // is at 48 here and at 40 there. They cannot be cast into one another.
    void* outputExtra = nullptr; // caller word, cleared on release
    VideoDecodeMode mode = VideoDecodeMode(0);
    uint32_t reserved52 = 0;
    ImageProcessingSettings* settings = nullptr;
    VideoPixelType pixelType = VideoPixelType(0);
    uint32_t reserved68 = 0;
    void* libraryState[2] = {}; // owned by the library
    // Bytes readable at rawHost: version 2 on. The library reads no further, whatever the frame's header says.
    uint64_t rawHostSize = 0;

    // Defined by the static half (the library's own entries do the work).
    static unsigned long ResultFrameSize(DebayerMetalJob const& job);
    void completeAsync();
};

// Two conditions together rule out tail padding: the last field must end at the total, and sizeof
// must equal it. For ImageProcessingSettings that is 393 + 7 = 400. A field added behind the named
// last one fails the check, so the macro call, the total and the record's size field have to be
// changed together.
#define K7QSDK_CHECK_END(T, last, total)                                                                     \
    static_assert(offsetof(T, last) + sizeof(T::last) == (total) && sizeof(T) == (total), #T " layout")

// unsigned long appears in many entry signatures and has 8 bytes on LP64 systems. On 64-bit
// Windows it has 4, and this check stops the build there. The record offsets below rest on the
// sizes of bool and pointers in the same way.
static_assert(sizeof(bool) == 1 && sizeof(void*) == 8 && sizeof(unsigned long) == 8, "LP64 platform");
// Offsets are pinned one by one, since a total alone would not notice two fields of equal size
// changing places: with Kelvin and Tint swapped the record would still have 400 bytes.
static_assert(offsetof(ImageProcessingSettings, RestrictColorRange) == 8);
static_assert(offsetof(ImageProcessingSettings, ColorVersion) == 12);
static_assert(offsetof(ImageProcessingSettings, Kelvin) == 16);
static_assert(offsetof(ImageProcessingSettings, Tint) == 20);
static_assert(offsetof(ImageProcessingSettings, ExposureCompensation) == 24);
static_assert(offsetof(ImageProcessingSettings, GainR) == 28);
static_assert(offsetof(ImageProcessingSettings, GainB) == 36);
static_assert(offsetof(ImageProcessingSettings, Saturation) == 40);
static_assert(offsetof(ImageProcessingSettings, Contrast) == 44);
static_assert(offsetof(ImageProcessingSettings, Brightness) == 48);
static_assert(offsetof(ImageProcessingSettings, HLQ) == 52);
static_assert(offsetof(ImageProcessingSettings, ISO) == 56);
static_assert(offsetof(ImageProcessingSettings, GammaCurve) == 64);
static_assert(offsetof(ImageProcessingSettings, ColorSpace) == 68);
static_assert(offsetof(ImageProcessingSettings, PDLogBlackPoint) == 72);
static_assert(offsetof(ImageProcessingSettings, PDLogWhitePoint) == 80);
static_assert(offsetof(ImageProcessingSettings, PDLogGamma) == 88);
static_assert(offsetof(ImageProcessingSettings, UserCurve) == 92);
static_assert(offsetof(ImageProcessingSettings, Detail) == 132);
static_assert(offsetof(ImageProcessingSettings, OLPFCompensation) == 136);
static_assert(offsetof(ImageProcessingSettings, Denoise) == 140);
static_assert(offsetof(ImageProcessingSettings, BEB) == 144);
static_assert(offsetof(ImageProcessingSettings, FlashingPixelAdjust) == 148);
static_assert(offsetof(ImageProcessingSettings, Shadow) == 152);
static_assert(offsetof(ImageProcessingSettings, Quarn) == 156);
static_assert(offsetof(ImageProcessingSettings, CurveR) == 160);
static_assert(offsetof(ImageProcessingSettings, CurveG) == 200);
static_assert(offsetof(ImageProcessingSettings, CurveB) == 240);
static_assert(offsetof(ImageProcessingSettings, LiftR) == 280);
static_assert(offsetof(ImageProcessingSettings, GammaR) == 284);
static_assert(offsetof(ImageProcessingSettings, LGGainR) == 288);
static_assert(offsetof(ImageProcessingSettings, LiftG) == 292);
static_assert(offsetof(ImageProcessingSettings, LiftB) == 304);
static_assert(offsetof(ImageProcessingSettings, LGGainB) == 312);
static_assert(offsetof(ImageProcessingSettings, ImagePipelineMode) == 316);
static_assert(offsetof(ImageProcessingSettings, ExposureAdjust) == 320);
static_assert(offsetof(ImageProcessingSettings, CdlSaturation) == 324);
static_assert(offsetof(ImageProcessingSettings, SlopeR) == 328);
static_assert(offsetof(ImageProcessingSettings, OffsetR) == 332);
static_assert(offsetof(ImageProcessingSettings, PowerR) == 336);
static_assert(offsetof(ImageProcessingSettings, SlopeG) == 340);
static_assert(offsetof(ImageProcessingSettings, SlopeB) == 352);
static_assert(offsetof(ImageProcessingSettings, PowerB) == 360);
static_assert(offsetof(ImageProcessingSettings, CdlEnabled) == 364);
// Holds because of the filler behind CdlEnabled: 364 + 1 + 3 = 368, a multiple of 8 as the pointer
// needs.
static_assert(offsetof(ImageProcessingSettings, Creative3DLut) == 368);
static_assert(offsetof(ImageProcessingSettings, Creative3DLutEnabled) == 376);
static_assert(offsetof(ImageProcessingSettings, OutputToneMap) == 380);
static_assert(offsetof(ImageProcessingSettings, HighlightRollOff) == 384);
static_assert(offsetof(ImageProcessingSettings, HdrPeakNits) == 388);
static_assert(offsetof(ImageProcessingSettings, BypassOutputTransform) == 392);
K7QSDK_CHECK_END(ImageProcessingSettings, reserved393, 400);

static_assert(offsetof(HdrProcessingSettings, BlendAlgorithm) == 8);
K7QSDK_CHECK_END(HdrProcessingSettings, Bias, 16);

static_assert(offsetof(Marker, type) == 8 && offsetof(Marker, frame) == 16);
K7QSDK_CHECK_END(Marker, value, 32);

// The head and the reserved word take 16 bytes, the two four-byte enums another 8, and six 8-byte
// fields 48, which makes 72.
static_assert(offsetof(VideoDecodeJob, reserved) == 8 && offsetof(VideoDecodeJob, mode) == 16 &&
              offsetof(VideoDecodeJob, pixelType) == 20 && offsetof(VideoDecodeJob, outputBuffer) == 24 &&
              offsetof(VideoDecodeJob, bytesPerRow) == 32 &&
              offsetof(VideoDecodeJob, outputBufferSize) == 40 &&
              offsetof(VideoDecodeJob, imageProcessingSettings) == 48 &&
              offsetof(VideoDecodeJob, hdrProcessingSettings) == 56);
K7QSDK_CHECK_END(VideoDecodeJob, metadata, 72);

// The abort flag and its filler take bytes 8 to 15, five 8-byte fields reach 56, mode and its
// filler reach 64, and three more fields end at 88.
static_assert(offsetof(AsyncDecompressJob, abort) == 8 && offsetof(AsyncDecompressJob, clip) == 16 &&
              offsetof(AsyncDecompressJob, videoTrack) == 24 && offsetof(AsyncDecompressJob, frame) == 32 &&
              offsetof(AsyncDecompressJob, callback) == 40 &&
              offsetof(AsyncDecompressJob, privateData) == 48 && offsetof(AsyncDecompressJob, mode) == 56 &&
              offsetof(AsyncDecompressJob, outputBuffer) == 64 &&
              offsetof(AsyncDecompressJob, outputBufferSize) == 72);
K7QSDK_CHECK_END(AsyncDecompressJob, metadata, 88);

static_assert(offsetof(PixelLocation, x) == 4 && offsetof(PixelLocation, y) == 6);
K7QSDK_CHECK_END(PixelLocation, y, 8);
static_assert(offsetof(ClipMatchSettings, frame) == 8 && offsetof(ClipMatchSettings, x) == 16);
K7QSDK_CHECK_END(ClipMatchSettings, y, 24);
K7QSDK_CHECK_END(ClipMatchData, tag, 16);
static_assert(offsetof(IMUSample, accel) == 8 && offsetof(IMUSample, gyro) == 20);
K7QSDK_CHECK_END(IMUSample, gyro, 32);
K7QSDK_CHECK_END(CSD, bytes, 264);

// Pins slots spread over the table: a function inserted or removed shifts those behind it, and the
// next pinned slot fails to compile. The order between two pinned slots has to be kept by hand.
static_assert(offsetof(EXT_OCLAPI_1_1, clSetKernelArg) == 8 &&
              offsetof(EXT_OCLAPI_1_1, clCreateBuffer) == 72 &&
              offsetof(EXT_OCLAPI_1_1, clReleaseMemObject) == 120 &&
              offsetof(EXT_OCLAPI_1_1, clGetContextInfo) == 184 &&
              offsetof(EXT_OCLAPI_1_1, clEnqueueWriteBuffer) == 232 &&
              offsetof(EXT_OCLAPI_1_1, clCreateImage2D) == 320 &&
              offsetof(EXT_OCLAPI_1_1, reserved344) == 344);
K7QSDK_CHECK_END(EXT_OCLAPI_1_1, clCreateImage3D, 360);
K7QSDK_CHECK_END(EXT_METAL_API, releaseTexture, 40);

static_assert(offsetof(DebayerOpenCLJob, rawHost) == 8 && offsetof(DebayerOpenCLJob, rawDevice) == 16 &&
              offsetof(DebayerOpenCLJob, outputSize) == 24 && offsetof(DebayerOpenCLJob, output) == 32 &&
              offsetof(DebayerOpenCLJob, mode) == 40 && offsetof(DebayerOpenCLJob, settings) == 48 &&
              offsetof(DebayerOpenCLJob, pixelType) == 56 && offsetof(DebayerOpenCLJob, libraryState) == 64);
K7QSDK_CHECK_END(DebayerOpenCLJob, libraryState, 72);
static_assert(offsetof(DebayerMetalJob, rawHost) == 8 && offsetof(DebayerMetalJob, rawDevice) == 16 &&
              offsetof(DebayerMetalJob, outputSize) == 24 && offsetof(DebayerMetalJob, output) == 32 &&
              offsetof(DebayerMetalJob, outputExtra) == 40 && offsetof(DebayerMetalJob, mode) == 48 &&
              offsetof(DebayerMetalJob, settings) == 56 && offsetof(DebayerMetalJob, pixelType) == 64);
// Two words starting at 72 end at 88, where rawHostSize begins; its 8 bytes end the record at 96.
static_assert(offsetof(DebayerMetalJob, libraryState) == 72);
K7QSDK_CHECK_END(DebayerMetalJob, rawHostSize, 96);
#undef K7QSDK_CHECK_END

// ---------------------------------------------------------------------------------------------------------
// Boundary interfaces (virtual slot order is part of the contract)

class IKeyValueStore
{
public:
    // Only the pointer is passed, with no length, so the object behind it must stay valid as long
    // as a library may read it. InitializeSdk hands over string literals and one static folder
    // text for that reason.
    virtual void AddPointer(unsigned long long key, void const* value) = 0;
    virtual void AddUint64(unsigned long long key, unsigned long long value) = 0;
    virtual bool Exists(unsigned long long key) const = 0;
    virtual void const* GetPointer(unsigned long long key) const = 0;       // null when missing
    virtual unsigned long long GetUint64(unsigned long long key) const = 0; // 0 when missing
    virtual void Dump() const = 0;
    // The destructor comes last here and first in the two interfaces below. Under the Itanium C++
    // ABI a virtual destructor takes two slots at the place where it is declared, so moving it
    // would shift the functions behind it: AddPointer is slot 0 here, while Store is slot 2 below.
    virtual ~IKeyValueStore() {}
};

// Text from the library: the library stores a copy, the static half copies it out.
class IStringTransfer
{
public:
    virtual ~IStringTransfer() {}
    // Called by the library with its own text, which it may reuse as soon as the call returns,
    // because the implementation has to copy it. StringTransfer allocates and frees its buffer in
    // the static half, so no block is allocated on one side of the boundary and freed on the
    // other.
    virtual void Store(char const* text) = 0;
    // The pointer belongs to the transfer object. In StringTransfer the next Store may write over
    // the text or replace the buffer, so a text needed for longer has to be copied.
    virtual char const* Retrieve() const = 0; // empty text when nothing was stored
};

// The dependent libraries the main library names through ZARN_IMPORTS.
class ILibraryImport
{
public:
    virtual ~ILibraryImport() {}
    // The main library only records its dependents here while ZARN_IMPORTS runs; loadFolder loads
    // them afterwards from the same folder. The result of ZARN_IMPORTS itself is not a count:
    // loadFolder logs it as unknown options when it is not 0.
    virtual void AddLibrary(char const* fileName, unsigned int id, unsigned int options) = 0;
    virtual void Reset() = 0;
    // Bounds the index of the three functions below, which runs from 0 to the count minus 1.
    virtual unsigned int LibraryCount() const = 0;
    virtual char const* LibraryFilename(unsigned int index) const = 0;
    virtual unsigned int LibraryId(unsigned int index) const = 0;
    virtual unsigned int LibraryOptions(unsigned int index) const = 0;
};

using CreateCallback = bool (*)(CreateStatus, void* privateData, unsigned long done, unsigned long total);

} // namespace K7QSDK

// ---------------------------------------------------------------------------------------------------------
// Entries. Each list is X(member, symbol, result, parameters), in the slot order of its table. The static
// half binds them by name; a library defines the ones it exports with exactly these signatures (the
// declarations below make a mismatch a compile error). "h" is the library's clip handle; a "T" is the
// caller's IStringTransfer.

// Exported by every library. The first fourteen are required; the last two only on the main library.
#define K7QSDK_LIBRARY_REQUIRED_SYMBOLS(X)                                                                   \
    X(LibId, ZARN_LIB_ID, uint32_t, (void))                                                                  \
    X(LibMajor, ZARN_LIB_MAJOR_VERSION, uint32_t, (void))                                                    \
    X(LibMinor, ZARN_LIB_MINOR_VERSION, uint32_t, (void))                                                    \
    X(LibPatch, ZARN_LIB_PATCH_VERSION, uint32_t, (void))                                                    \
    X(MinMajor, ZARN_MINIMUM_MAJOR_VERSION, uint32_t, (void))                                                \
    X(MinMinor, ZARN_MINIMUM_MINOR_VERSION, uint32_t, (void))                                                \
    X(MinPatch, ZARN_MINIMUM_PATCH_VERSION, uint32_t, (void))                                                \
    X(StaticMajor, ZARN_STATICLIB_MAJOR_VERSION, uint32_t, (void))                                           \
    X(StaticMinor, ZARN_STATICLIB_MINOR_VERSION, uint32_t, (void))                                           \
    X(StaticPatch, ZARN_STATICLIB_PATCH_VERSION, uint32_t, (void))                                           \
    X(BuildName, ZARN_LIB_BUILD_NAME, const char*, (void))                                                   \
    X(StaticBuildName, ZARN_STATICLIB_BUILD_NAME, const char*, (void))                                       \
    X(Initialize, ZARN_LIB_INITIALIZE, int,                                                                  \
      (int phase, K7QSDK::IKeyValueStore* store, void const** handles, unsigned int count))                  \
    X(Finalize, ZARN_LIB_FINALIZE, void, (void))

// ZarnLibrary looks these two up one at a time, apart from the required list. Without
// ZARN_REDIRECT the redirect is empty and without ZARN_IMPORTS no dependents are named, and in
// both cases the library still loads.
#define K7QSDK_LIBRARY_OPTIONAL_SYMBOLS(X)                                                                   \
    X(Redirect, ZARN_REDIRECT, const char*, (void))                                                          \
    X(Imports, ZARN_IMPORTS, unsigned int, (K7QSDK::ILibraryImport & imports))

// Each line gives the table member, the exported symbol, the result type and the parameter list.
// One list can thus yield the pointers, the names to look up and the declarations, and the three
// cannot drift apart. The parameter list has its own parentheses so that its commas do not split
// it into more macro arguments.
#define K7QSDK_GLOBAL_API(X)                                                                                 \
    X(HAA, K7Q_HAA, void*, (const char* path, const char* base))                                             \
    X(HAC, K7Q_HAC, void, (void** lut))                                                                      \
    X(HAB, K7Q_HAB, const char*, (void* lut))                                                                \
    X(HAD, K7Q_HAD, int, (void* lut))                                                                        \
    X(HAE, K7Q_HAE, int,                                                                                     \
      (const char* path, int edge, K7QSDK::ImageColorSpace, K7QSDK::ImageGammaCurve, K7QSDK::ToneMap,        \
       K7QSDK::RollOff, unsigned int flags))                                                                 \
    X(HAF, K7Q_HAF, bool,                                                                                    \
      (float* lut3d, int edge, float* lut1d, int length1d, int count, K7QSDK::ImageColorSpace,               \
       K7QSDK::ImageGammaCurve, K7QSDK::ToneMap, K7QSDK::RollOff, unsigned int flags))                       \
    X(HAG, K7Q_HAG, bool, (const char* clipPath, K7QSDK::IStringTransfer* out))                              \
    X(HAH, K7Q_HAH, int, (void))                                                                             \
    X(HAI, K7Q_HAI, int, (void))

// The order is that of the table and not of the alphabet: AAA comes third, ACK stands between AAG
// and AAH, and ACJ follows ACM. An entry put in between moves the slots behind it. Where an entry
// takes h, it is the first parameter. The five entries from SAG on have no h: SAG takes a list of
// clips, and the other four take a frame block in memory and are the ones VideoBuffer.cpp forwards
// to.
#define K7QSDK_CLIP_API(X)                                                                                   \
    X(AAB, K7Q_AAB, void*, (void))                                                                           \
    X(AAC, K7Q_AAC, void*, (const char* path))                                                               \
    X(AAA, K7Q_AAA, void, (void* h))                                                                         \
    X(AAD, K7Q_AAD, int, (void* h))                                                                          \
    X(AAE, K7Q_AAE, int, (void* h, const char* path))                                                        \
    X(AAF, K7Q_AAF, void, (void* h))                                                                         \
    X(AAG, K7Q_AAG, void, (void* h))                                                                         \
    X(ACK, K7Q_ACK, bool, (void* h))                                                                         \
    X(AAH, K7Q_AAH, const char*, (void* h))                                                                  \
    X(AAI, K7Q_AAI, int, (void))                                                                             \
    X(AAJ, K7Q_AAJ, int, (void* h, unsigned long block, void* buffer, unsigned long* size))                  \
    X(AAK, K7Q_AAK, int,                                                                                     \
      (void* h, unsigned long long first, unsigned long* count, void* buffer, unsigned long bufferBytes))    \
    X(AAL, K7Q_AAL, unsigned long, (void* h))                                                                \
    X(AAM, K7Q_AAM, int,                                                                                     \
      (void* h, unsigned long track, unsigned long frame, const K7QSDK::VideoDecodeJob* job))                \
    X(AAN, K7Q_AAN, int, (void* h, K7QSDK::ImageProcessingSettings* settings))                               \
    X(AAO, K7Q_AAO, int, (void* h, K7QSDK::ImageProcessingSettings* settings))                               \
    X(AAP, K7Q_AAP, int, (void* h, const K7QSDK::ImageProcessingSettings* settings))                         \
    X(AAQ, K7Q_AAQ, int, (void* h, K7QSDK::HdrProcessingSettings* settings, unsigned long* trackOrFrame))    \
    X(AAR, K7Q_AAR, int,                                                                                     \
      (void* h, K7QSDK::HdrMode mode, const K7QSDK::HdrProcessingSettings* settings, unsigned long value))   \
    X(AAS, K7Q_AAS, int,                                                                                     \
      (void* h, K7QSDK::ImageProcessingSettings* settings, unsigned long frame, float x, float y))           \
    X(AAT, K7Q_AAT, int, (void* h))                                                                          \
    X(AAU, K7Q_AAU, bool, (void* h, unsigned char* uuid16))                                                  \
    X(AAV, K7Q_AAV, unsigned long, (void* h))                                                                \
    X(AAW, K7Q_AAW, unsigned long, (void* h))                                                                \
    X(AAX, K7Q_AAX, unsigned long, (void* h))                                                                \
    X(AAY, K7Q_AAY, unsigned long, (void* h))                                                                \
    X(AAZ, K7Q_AAZ, unsigned long, (void* h, unsigned long* maxDataBytes))                                   \
    X(ABA, K7Q_ABA, unsigned long long, (void* h))                                                           \
    X(ABB, K7Q_ABB, float, (void* h))                                                                        \
    X(ABC, K7Q_ABC, float, (void* h))                                                                        \
    X(ABD, K7Q_ABD, const char*, (void* h, unsigned long frame))                                             \
    X(ABE, K7Q_ABE, const char*, (void* h, unsigned long frame))                                             \
    X(ABF, K7Q_ABF, const char*, (void* h, unsigned long frame))                                             \
    X(ABG, K7Q_ABG, int, (void* h, void* metadata, unsigned long frame))                                     \
    X(ABH, K7Q_ABH, unsigned long, (void* h))                                                                \
    X(ABI, K7Q_ABI, bool, (void* h, const char* key))                                                        \
    X(ABJ, K7Q_ABJ, bool, (void* h, unsigned long index, K7QSDK::IStringTransfer* out))                      \
    X(ABK, K7Q_ABK, unsigned int, (void* h, const char* key))                                                \
    X(ABL, K7Q_ABL, unsigned int, (void* h, unsigned long index))                                            \
    X(ABM, K7Q_ABM, bool, (void* h, const char* key, K7QSDK::IStringTransfer* out))                          \
    X(ABN, K7Q_ABN, bool, (void* h, unsigned long index, K7QSDK::IStringTransfer* out))                      \
    X(ABO, K7Q_ABO, float, (void* h, const char* key))                                                       \
    X(ABP, K7Q_ABP, float, (void* h, unsigned long index))                                                   \
    X(ABQ, K7Q_ABQ, int, (void* h, const char* key))                                                         \
    X(ABR, K7Q_ABR, int, (void* h, unsigned long index))                                                     \
    X(ABS, K7Q_ABS, unsigned long, (void* h))                                                                \
    X(ABT, K7Q_ABT, bool, (void* h, unsigned long index, K7QSDK::Marker* marker))                            \
    X(ABU, K7Q_ABU, int,                                                                                     \
      (void* source, const char* folder, unsigned long first, unsigned long last, bool audio,                \
       void* privateData, K7QSDK::CreateCallback callback, K7QSDK::CreateFps fps, int option))               \
    X(ABV, K7Q_ABV, int, (void* source, const char* path, unsigned long frame))                              \
    X(ABW, K7Q_ABW, int, (void* h, const char* text))                                                        \
    X(ABX, K7Q_ABX, bool, (void* h, K7QSDK::IStringTransfer* out))                                           \
    X(ABY, K7Q_ABY, unsigned long, (void* h))                                                                \
    X(ABZ, K7Q_ABZ, bool,                                                                                    \
      (void* h, unsigned long file, unsigned long* videoFrames, unsigned long* audioBlocks))                 \
    X(ACA, K7Q_ACA, bool,                                                                                    \
      (void* h, unsigned long file, unsigned long track, unsigned long frame, unsigned long long* offset,    \
       unsigned long long* size))                                                                            \
    X(ACC, K7Q_ACC, bool,                                                                                    \
      (void* h, unsigned long file, unsigned long block, unsigned long long* offset,                         \
       unsigned long long* size))                                                                            \
    X(ACF, K7Q_ACF, int, (void* h, void* metadata, unsigned long frame, void* metadata2, bool* hasSecond))   \
    X(ACG, K7Q_ACG, int, (void* h))                                                                          \
    X(ACH, K7Q_ACH, bool, (void* h))                                                                         \
    X(ACI, K7Q_ACI, void*, (void* h, const char* path))                                                      \
    X(ACL, K7Q_ACL, unsigned long, (void* h))                                                                \
    X(ACM, K7Q_ACM, bool, (void* h, unsigned long index, K7QSDK::IStringTransfer* out))                      \
    X(ACJ, K7Q_ACJ, bool, (void* h, unsigned long* videoHeader, unsigned long* audioHeader))                 \
    X(ACN, K7Q_ACN, bool, (void* h))                                                                         \
    X(ACO, K7Q_ACO, unsigned long, (void* h))                                                                \
    X(ACP, K7Q_ACP, const void*, (void* h, unsigned long index))                                             \
    X(ACQ, K7Q_ACQ, unsigned long, (void* h))                                                                \
    X(ACR, K7Q_ACR, unsigned long,                                                                           \
      (void* h, K7QSDK::IMUSample* samples, unsigned long first, unsigned long count))                       \
    X(ACS, K7Q_ACS, int, (void* h, int selector))                                                            \
    X(ACT, K7Q_ACT, int, (void* h, int selector))                                                            \
    X(ACU, K7Q_ACU, const char*, (void* h, unsigned int index, int* id))                                     \
    X(ACV, K7Q_ACV, int, (void* h, unsigned int* count))                                                     \
    X(ACW, K7Q_ACW, int, (void* h, unsigned long* size))                                                     \
    X(ACX, K7Q_ACX, bool, (void* h, unsigned long index, void* data, unsigned long* size))                   \
    X(ACY, K7Q_ACY, int, (void* h, int state))                                                               \
    X(ACZ, K7Q_ACZ, bool, (void* h, K7QSDK::ClipMatchData* data, int direction))                             \
    X(ADA, K7Q_ADA, int,                                                                                     \
      (void* h, bool* enabled, int* count, K7QSDK::PixelLocation* locations, int direction))                 \
    X(SAG, K7Q_SAG, int, (K7QSDK::ClipMatchSettings * list, unsigned long count, int value))                 \
    X(SAA, K7Q_SAA, int, (const void* frame, unsigned long size, void* metadata))                            \
    X(SAE, K7Q_SAE, int, (const void* frame, unsigned long size, K7QSDK::ImageProcessingSettings* settings)) \
    X(SAB, K7Q_SAB, int, (const void* frame, unsigned long size, const K7QSDK::VideoDecodeJob* job))         \
    X(SAF, K7Q_SAF, int, (const void* frame, unsigned long size, unsigned int* width, unsigned int* height))

// From BAF on the entries come in pairs with the same result type, first by key and then by index:
// BAF and BAG, BAH and BAI, BAJ and BAK, BAL and BAM. The eleven entries from BAC to BAM have the
// same signatures in the same order as ABH to ABR in the clip list, with md in place of h, so a
// change to one group usually concerns the other.
#define K7QSDK_METADATA_API(X)                                                                               \
    X(BAB, K7Q_BAB, void*, (void))                                                                           \
    X(BAA, K7Q_BAA, void, (void* md))                                                                        \
    X(BAC, K7Q_BAC, unsigned long, (void* md))                                                               \
    X(BAD, K7Q_BAD, bool, (void* md, const char* key))                                                       \
    X(BAE, K7Q_BAE, bool, (void* md, unsigned long index, K7QSDK::IStringTransfer* out))                     \
    X(BAF, K7Q_BAF, unsigned int, (void* md, const char* key))                                               \
    X(BAG, K7Q_BAG, unsigned int, (void* md, unsigned long index))                                           \
    X(BAH, K7Q_BAH, bool, (void* md, const char* key, K7QSDK::IStringTransfer* out))                         \
    X(BAI, K7Q_BAI, bool, (void* md, unsigned long index, K7QSDK::IStringTransfer* out))                     \
    X(BAJ, K7Q_BAJ, float, (void* md, const char* key))                                                      \
    X(BAK, K7Q_BAK, float, (void* md, unsigned long index))                                                  \
    X(BAL, K7Q_BAL, int, (void* md, const char* key))                                                        \
    X(BAM, K7Q_BAM, int, (void* md, unsigned long index))

// K7Q_CAE gets the working copy of a job, which is not const, so the library may write to it
// without touching the caller's record. K7Q_CAG takes a const job and no d, and CAB, CAC and CAF
// take no argument at all.
#define K7QSDK_ASYNC_DECODER_API(X)                                                                          \
    X(CAB, K7Q_CAB, void*, (void))                                                                           \
    X(CAA, K7Q_CAA, void, (void* d))                                                                         \
    X(CAC, K7Q_CAC, int, (void))                                                                             \
    X(CAH, K7Q_CAH, int, (void* d, unsigned long threads, bool accelerator))                                 \
    X(CAD, K7Q_CAD, int, (void* d))                                                                          \
    X(CAE, K7Q_CAE, int, (void* d, K7QSDK::AsyncDecompressJob* workingCopy))                                 \
    X(CAF, K7Q_CAF, unsigned long, (void))                                                                   \
    X(CAG, K7Q_CAG, unsigned long, (const K7QSDK::AsyncDecompressJob* job))

// K7Q_CGE takes a working copy in the same way as K7Q_CAE. K7Q_CGF is declared with a Clip pointer
// and not a void* handle, so the library gets the handle out of it with ClipHandleOf.
#define K7QSDK_GPU_DECODER_API(X)                                                                            \
    X(CGB, K7Q_CGB, void*, (void))                                                                           \
    X(CGA, K7Q_CGA, void, (void* d))                                                                         \
    X(CGC, K7Q_CGC, int, (void* d))                                                                          \
    X(CGD, K7Q_CGD, int, (void* d))                                                                          \
    X(CGE, K7Q_CGE, int, (void* d, K7QSDK::AsyncDecompressJob* workingCopy))                                 \
    X(CGF, K7Q_CGF, int, (void* d, const K7QSDK::Clip* clip))                                                \
    X(CGG, K7Q_CGG, unsigned long, (const K7QSDK::AsyncDecompressJob* job))

// Bound only: looked up and required, never called by the system.
#define K7QSDK_THRUMM_API(X)                                                                                 \
    X(DAB, K7Q_DAB, int, (void))                                                                             \
    X(DAA, K7Q_DAA, int, (void))                                                                             \
    X(DAC, K7Q_DAC, int, (void))                                                                             \
    X(DAE, K7Q_DAE, int, (void))                                                                             \
    X(DAF, K7Q_DAF, int, (void)) X(DAG, K7Q_DAG, int, (void)) X(DAH, K7Q_DAH, int, (void))                   \
        X(DAK, K7Q_DAK, int, (void)) X(DAL, K7Q_DAL, int, (void)) X(DAM, K7Q_DAM, int, (void))               \
            X(DAN, K7Q_DAN, int, (void)) X(DAO, K7Q_DAO, int, (void)) X(DAP, K7Q_DAP, int, (void))

// All 18 entries are declared as int (void). A C symbol carries no parameter types, so a lookup
// can tell whether the name exists but not whether the signature fits; a caller that passes
// arguments needs the true parameter list written here first.
#define K7QSDK_STREAM_API(X)                                                                                 \
    X(EAB, K7Q_EAB, int, (void))                                                                             \
    X(EAA, K7Q_EAA, int, (void))                                                                             \
    X(FAB, K7Q_FAB, int, (void))                                                                             \
    X(FAA, K7Q_FAA, int, (void))                                                                             \
    X(GAB, K7Q_GAB, int, (void)) X(GAA, K7Q_GAA, int, (void)) X(IAB, K7Q_IAB, int, (void))                   \
        X(IAA, K7Q_IAA, int, (void)) X(EAC, K7Q_EAC, int, (void)) X(FAC, K7Q_FAC, int, (void))               \
            X(FAD, K7Q_FAD, int, (void)) X(FAE, K7Q_FAE, int, (void)) X(FAF, K7Q_FAF, int, (void))           \
                X(FAH, K7Q_FAH, int, (void)) X(GAE, K7Q_GAE, int, (void)) X(GAF, K7Q_GAF, int, (void))       \
                    X(IAC, K7Q_IAC, int, (void)) X(IAD, K7Q_IAD, int, (void))

// Same plain form as the stream list. JAB stands before JAA, as AAB stands before AAA and BAB
// before BAA in their lists, and sorting the lines would exchange the slots.
#define K7QSDK_K7QTRIM_API(X)                                                                                \
    X(JAB, K7Q_JAB, int, (void))                                                                             \
    X(JAA, K7Q_JAA, int, (void)) X(JAC, K7Q_JAC, int, (void)) X(JAD, K7Q_JAD, int, (void))

// OpenCL debayer library (ZARNCL.so), positions 1 to 9.
#define K7QSDK_ZARNCL_API(X)                                                                                 \
    X(ResultFrameSize, fcd54fa9aadff6c12a22cf3319a73a12c, unsigned long,                                     \
      (const K7QSDK::DebayerOpenCLJob* job))                                                                 \
    X(CompleteAsync, fdaa332e3cddb9704453f726ed4f8c0db, void, (K7QSDK::DebayerOpenCLJob * job))              \
    X(CreateDebayerJob, fec0c1d581a1073589b2a944d1b3bed28, K7QSDK::DebayerOpenCLJob*, (void* zarncl))        \
    X(ReleaseDebayerJob, f5bb1055c5f86b86fd7efb960cf5ed0d1, void, (K7QSDK::DebayerOpenCLJob * job))          \
    X(Create, f2130dfbceb7155edd1eb316357580441, void*, (K7QSDK::EXT_OCLAPI_1_1 * api, const char* folder))  \
    X(Destroy, fd304461ef20cea8d1558d50625b4430d, void, (void* handle))                                      \
    X(CheckCompatibility, f995643fbfce6bbd5bf1fe078d565f7df, int,                                            \
      (void* handle, _cl_context* context, _cl_command_queue* queue, int* error))                            \
    X(Process, f0c9e0944145f2aa4cafd89eb891854d2, int,                                                       \
      (void* handle, _cl_context* context, _cl_command_queue* queue, K7QSDK::DebayerOpenCLJob* job,          \
       int* error))                                                                                          \
    X(ProcessAsync, f012905b098d2132ac7aac130f111f1b6, int,                                                  \
      (void* handle, _cl_context* context, _cl_command_queue* queue, K7QSDK::DebayerOpenCLJob* job,          \
       int* error))

// Metal debayer library (ZARNMetal.so), positions 1 to 12; 1 and 2 are never called.
#define K7QSDK_ZARNMETAL_API(X)                                                                              \
    X(Unused1, f51a49e8872818fbdbf138e7e557c12eb, int, (void))                                               \
    X(Unused2, f2ae38ecf1fdbfd21bbc46d77b216232f, int, (void))                                               \
    X(ResultFrameSize, fdeb671b73f56d4cf9929bde07c2fee06, unsigned long,                                     \
      (const K7QSDK::DebayerMetalJob* job))                                                                  \
    X(CompleteAsync, f4ae49d3f0dd0773b2f77da75c6229c4b, void, (K7QSDK::DebayerMetalJob * job))               \
    X(CreateDebayerJob, f97641f7ee0db9c1c163931c58a217ecf, K7QSDK::DebayerMetalJob*, (void* zarnmetal))      \
    X(ReleaseDebayerJob, f9ab321dba7d833c81482dfdce17385a8, void, (K7QSDK::DebayerMetalJob * job))           \
    X(Create, ff9cf6f79b9b1725cdc4e7125025260bd, void*, (K7QSDK::EXT_METAL_API * api))                       \
    X(Destroy, fc6010ca4fc7822bbad87cd98c1945666, void, (void* handle))                                      \
    X(CheckCompatibility, f66decdc7725db7c28336bf803cc16ec5, int,                                            \
      (void* handle, K7QSDK::MetalCommandQueue queue, int* error))                                           \
    X(Process, f615a534f9a50444aaab4a4b2ab4f38c8, int,                                                       \
      (void* handle, K7QSDK::MetalCommandQueue queue, K7QSDK::DebayerMetalJob* job, int* error))             \
    X(ProcessAsync, f9978148f920e78e9b72a987cb465e827, int,                                                  \
      (void* handle, K7QSDK::MetalCommandQueue queue, K7QSDK::DebayerMetalJob* job, int* error))             \
    X(Flush, fdfd722fbbf87029ac1c2478c8b641434, int,                                                         \
      (void* handle, K7QSDK::MetalCommandQueue queue, int* error))

// CUDA library (ZARNCuda.so) and decoder library (K7QDecoder.so): bound only.
#define K7QSDK_ZARNCUDA_API(X)                                                                               \
    X(E1, fa74f161b2c7d06bfc126f3de9ae0b4cf, int, (void))                                                    \
    X(E2, f01269de0ca8fb4f45448446c00196f7b, int, (void))                                                    \
    X(E3, f50a476828e271960251a28a61dd9d022, int, (void))                                                    \
    X(E4, fad5e8c2189f11f6ceb2f006edbf91157, int, (void))                                                    \
    X(E5, f3dc9f47df48dc819b612df87ae1ffcb8, int, (void))                                                    \
    X(E6, f79c0a7626b2b3e3a544871ea65768c99, int, (void))                                                    \
    X(E7, f112d70e4e588a21120308bb20d52d3a9, int, (void))                                                    \
    X(E8, f951c0b025ea5fad51473096e867fe4e8, int, (void))                                                    \
    X(E9, fb44effc028b0afd3998c2929035e002e, int, (void))

// The members E1 to E9 also occur in the CUDA list, which works because the two lists go into
// separate tables and their symbols differ. A lookup goes by the symbol, so that text must match
// the library's export to the last character, while the member merely gives the position.
#define K7QSDK_K7QDECODER_API(X)                                                                             \
    X(E1, f31c000bfdab16741fc60a38a5bf17891, int, (void))                                                    \
    X(E2, f4906d2aa005dc14930f26fce81460e3d, int, (void))                                                    \
    X(E3, f72d0883edd40209c3b5020ac5c0406a4, int, (void))                                                    \
    X(E4, f6edbbbe96b10207b642267dc32fa49c2, int, (void))                                                    \
    X(E5, f7a9a30de65646e3e4ddc996c3fe132d7, int, (void))                                                    \
    X(E6, f310d397c9ecd9caff408619daef99197, int, (void))                                                    \
        X(E7, ff67a0ac6bbeb6af3bcc6209c295cf51f, int, (void))                                                \
            X(E8, f69ff449a6e338bdad0f7d7f3cb616db4, int, (void))                                            \
                X(E9, fde5f393d0a669220f0542f00c45f147c, int, (void))                                        \
                    X(E10, f44dd7493935f92936ed7260158e61262, int, (void))                                   \
                        X(E11, f48a6663327eee3dc451f5f9303913d89, int, (void))                               \
                            X(E12, f801c2afa99c22e073052549cef11d3f6, int, (void))                           \
                                X(E13, f1e82f5c153d982b538b8a2216af5b574, int, (void))                       \
                                    X(E14, f580bf9ae8327f7969f8da4a61135d98e, int, (void))                   \
                                        X(E15, fdc10d4e58a741b656a3f315d98b51f61, int, (void))               \
                                            X(E16, f1702b956ad32adf534c5bfe5de2ac8db, int, (void))           \
                                                X(E17, f2c6238fbd38d451afed9b22ff2e06431, int, (void))       \
                                                    X(E18, f41edabd8abfe97037982a01ccf5de86f, int, (void))

// Declarations with C linkage, so that a library's definitions are checked against the contract.
#define K7QSDK_DECLARE_ENTRY(member, symbol, result, params) K7QSDK_EXPORT result symbol params;
extern "C" {
// Each line becomes an exported declaration, the first one uint32_t ZARN_LIB_ID(void), and the
// member name is dropped. C linkage keeps the symbol unmangled, so the text used for the lookup is
// the exported name. A declaration that nobody calls needs no definition, so the static half can
// include all of these without linking against a library.
K7QSDK_LIBRARY_REQUIRED_SYMBOLS(K7QSDK_DECLARE_ENTRY)
K7QSDK_LIBRARY_OPTIONAL_SYMBOLS(K7QSDK_DECLARE_ENTRY)
K7QSDK_GLOBAL_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_CLIP_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_METADATA_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_ASYNC_DECODER_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_GPU_DECODER_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_THRUMM_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_STREAM_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_K7QTRIM_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_ZARNCL_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_ZARNMETAL_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_ZARNCUDA_API(K7QSDK_DECLARE_ENTRY)
K7QSDK_K7QDECODER_API(K7QSDK_DECLARE_ENTRY)
// Outside the clip table, so that a library without it still binds: what the clip's open found wrong with
// its files (missing, salvaged or refused segments), one line per index; false past the last.
K7QSDK_EXPORT bool K7Q_ADB(void* h, unsigned long index, K7QSDK::IStringTransfer* out);
}
#undef K7QSDK_DECLARE_ENTRY
