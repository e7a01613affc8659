#pragma once
// Basic types of the DeckLink card interface: result codes, interface identifiers, four-character codes
// and the codes the SDI output device passes or reads.
#include <cstdint>

using HRESULT = int32_t;
using ULONG = uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80000001);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80000003);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80000008);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80000009);

constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}

// Four characters, the first in the highest byte.
constexpr uint32_t fourCC(char const (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

struct DeckLinkIID
{
    uint64_t high = 0;
    uint64_t low = 0;
    friend constexpr bool operator==(DeckLinkIID const&, DeckLinkIID const&) = default;
};
using REFIID = DeckLinkIID const&;

// Our own identifiers: two FNV-1a hashes of the interface name.
constexpr DeckLinkIID deckLinkInterfaceId(char const* name)
{
    uint64_t a = 14695981039346656037ull;
    uint64_t b = 0x84222325cbf29ce4ull;
    for (char const* p = name; *p; ++p) {
        a = (a ^ uint8_t(*p)) * 1099511628211ull;
        b = (b ^ uint8_t(*p)) * 0x100000001b3ull + 0x9E3779B97F4A7C15ull;
    }
    return {a, b};
}

inline constexpr DeckLinkIID IID_IUnknown = deckLinkInterfaceId("IUnknown");
inline constexpr DeckLinkIID IID_IDeckLinkIterator = deckLinkInterfaceId("IDeckLinkIterator");
inline constexpr DeckLinkIID IID_IDeckLinkAPIInformation = deckLinkInterfaceId("IDeckLinkAPIInformation");
inline constexpr DeckLinkIID IID_IDeckLink = deckLinkInterfaceId("IDeckLink");
inline constexpr DeckLinkIID IID_IDeckLinkOutput = deckLinkInterfaceId("IDeckLinkOutput");
inline constexpr DeckLinkIID IID_IDeckLinkConfiguration = deckLinkInterfaceId("IDeckLinkConfiguration");
inline constexpr DeckLinkIID IID_IDeckLinkProfileAttributes =
    deckLinkInterfaceId("IDeckLinkProfileAttributes");
inline constexpr DeckLinkIID IID_IDeckLinkVideoFrame = deckLinkInterfaceId("IDeckLinkVideoFrame");
inline constexpr DeckLinkIID IID_IDeckLinkMutableVideoFrame =
    deckLinkInterfaceId("IDeckLinkMutableVideoFrame");
inline constexpr DeckLinkIID IID_IDeckLinkVideoFrameMetadataExtensions =
    deckLinkInterfaceId("IDeckLinkVideoFrameMetadataExtensions");
inline constexpr DeckLinkIID IID_IDeckLinkTimecode = deckLinkInterfaceId("IDeckLinkTimecode");
inline constexpr DeckLinkIID IID_IDeckLinkVideoFrameAncillary =
    deckLinkInterfaceId("IDeckLinkVideoFrameAncillary");

using DeckLinkPixelFormat = uint32_t;
inline constexpr DeckLinkPixelFormat DeckLinkPixelFormat8BitYUV = fourCC("2vuy");
inline constexpr DeckLinkPixelFormat DeckLinkPixelFormat10BitYUV = fourCC("v210");
inline constexpr DeckLinkPixelFormat DeckLinkPixelFormat8BitBGRA = fourCC("BGRA");
inline constexpr DeckLinkPixelFormat DeckLinkPixelFormat10BitRGB = fourCC("r210");

using DeckLinkDisplayMode = uint32_t; // codes in DeckLinkDisplayModes.h

using DeckLinkVideoOutputFlags = uint32_t;
inline constexpr DeckLinkVideoOutputFlags DeckLinkVideoOutputFlagDefault = 0;
inline constexpr DeckLinkVideoOutputFlags DeckLinkVideoOutputVANC = 1u << 0;
inline constexpr DeckLinkVideoOutputFlags DeckLinkVideoOutputVITC = 1u << 1;
inline constexpr DeckLinkVideoOutputFlags DeckLinkVideoOutputRP188 = 1u << 2;

using DeckLinkFrameFlags = uint32_t;
inline constexpr DeckLinkFrameFlags DeckLinkFrameFlagDefault = 0;
inline constexpr DeckLinkFrameFlags DeckLinkFrameFlagFlipVertical = 1u << 0;
inline constexpr DeckLinkFrameFlags DeckLinkFrameContainsHDRMetadata = 1u << 1;

using DeckLinkVideoConnection = uint32_t;
inline constexpr DeckLinkVideoConnection DeckLinkVideoConnectionUnspecified = 0;
inline constexpr DeckLinkVideoConnection DeckLinkVideoConnectionSDI = 1u << 0;
inline constexpr DeckLinkVideoConnection DeckLinkVideoConnectionHDMI = 1u << 1;
inline constexpr DeckLinkVideoConnection DeckLinkVideoConnectionOpticalSDI = 1u << 2;

using DeckLinkVideoConversion = uint32_t;
inline constexpr DeckLinkVideoConversion DeckLinkNoVideoConversion = fourCC("none");

using DeckLinkSupportedFlags = uint32_t;
inline constexpr DeckLinkSupportedFlags DeckLinkSupportedVideoModeDefault = 0;

using DeckLinkTimecodeFormat = uint32_t;
inline constexpr DeckLinkTimecodeFormat DeckLinkTimecodeRP188 = fourCC("rp18");
inline constexpr DeckLinkTimecodeFormat DeckLinkTimecodeVITC = fourCC("vitc");

using DeckLinkTimecodeFlags = uint32_t;
inline constexpr DeckLinkTimecodeFlags DeckLinkTimecodeFlagDefault = 0;
inline constexpr DeckLinkTimecodeFlags DeckLinkTimecodeIsDropFrame = 1u << 0;

using DeckLinkTimecodeUserBits = uint32_t;

// Configuration, attribute and information identifiers.
using DeckLinkConfigurationId = uint32_t;
inline constexpr DeckLinkConfigurationId DeckLinkConfigLowLatencyVideoOutput = fourCC("llvo");
inline constexpr DeckLinkConfigurationId DeckLinkConfigOutput1080pAsPsF = fourCC("pfpr");
inline constexpr DeckLinkConfigurationId DeckLinkConfigVideoOutputConnection = fourCC("vocn");
inline constexpr DeckLinkConfigurationId DeckLinkConfigRec2020Output = fourCC("rec2");

using DeckLinkAttributeId = uint32_t;
inline constexpr DeckLinkAttributeId DeckLinkAttributeSupportsHDRMetadata = fourCC("hdrm");
inline constexpr DeckLinkAttributeId DeckLinkAttributeVideoOutputConnections = fourCC("vocs");

using DeckLinkAPIInformationId = uint32_t;
inline constexpr DeckLinkAPIInformationId DeckLinkAPIVersion = fourCC("vers");

// Frame metadata identifiers; "eotf" and "cspc" are fixed, the rest are ours.
using DeckLinkFrameMetadataId = uint32_t;
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDREotf = fourCC("eotf");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataColorspace = fourCC("cspc");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRRedX = fourCC("hrx ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRRedY = fourCC("hry ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRGreenX = fourCC("hgx ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRGreenY = fourCC("hgy ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRBlueX = fourCC("hbx ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRBlueY = fourCC("hby ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRWhiteX = fourCC("hwx ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRWhiteY = fourCC("hwy ");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRMaxMasteringLuminance = fourCC("hmax");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRMinMasteringLuminance = fourCC("hmin");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRMaxCLL = fourCC("mcll");
inline constexpr DeckLinkFrameMetadataId DeckLinkFrameMetadataHDRMaxFALL = fourCC("mfal");

using DeckLinkColorspace = uint32_t;
inline constexpr DeckLinkColorspace DeckLinkColorspaceRec709 = fourCC("r709");
inline constexpr DeckLinkColorspace DeckLinkColorspaceRec2020 = fourCC("2020");

// "Hp25" from a four-character code.
inline void fourCCText(uint32_t code, char (&text)[5])
{
    for (int i = 0; i < 4; ++i) {
        text[i] = char(code >> (24 - 8 * i) & 0xFF);
    }
    text[4] = '\0';
}
