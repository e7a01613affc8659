/*
 * Presents a card's frame together with its HDR metadata as one COM object. Size, pixels, timecode
 * and ancillary data are forwarded to the wrapped frame, while the flags and metadata are answered
 * from this object's public fields. The fields are read at the time of each call, so a change
 * shows in the next answer without a new frame. The object lives by its own reference count and
 * holds one reference to the wrapped frame until it is deleted.
 */
#include "viewer/sdi/DeckLinkHDR.h"

namespace Blackmagic {

namespace {

// The white point is constant, unlike the red, green and blue coordinates, which are fields that
// can be changed.
constexpr double kWhiteX = 0.3127; // D65
constexpr double kWhiteY = 0.329;

} // namespace

// The frame must not be null. The new object starts with a count of one, which belongs to its
// creator and is given back through Release.
DeckLinkHDR::DeckLinkHDR(IDeckLinkMutableVideoFrame* frame) : mFrame(frame)
{
    mFrame->AddRef();
}

// Private, so the object cannot be deleted from outside or placed on the stack; Release is what
// ends it. This gives back the reference taken in the constructor.
DeckLinkHDR::~DeckLinkHDR()
{
    mFrame->Release();
}

HRESULT DeckLinkHDR::QueryInterface(REFIID iid, void** object)
{
    if (!object) {
        return E_INVALIDARG;
    }
    // Both base interfaces derive from IUnknown, so the cast has to choose one. Using the same
    // base each time gives IUnknown a single address, which COM relies on to tell whether two
    // pointers mean the same object.
    if (iid == IID_IUnknown || iid == IID_IDeckLinkVideoFrame || iid == IID_IDeckLinkMutableVideoFrame) {
        *object = static_cast<IDeckLinkMutableVideoFrame*>(this);
    } else if (iid == IID_IDeckLinkVideoFrameMetadataExtensions) {
        *object = static_cast<IDeckLinkVideoFrameMetadataExtensions*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The pointer handed out counts as a new reference that the receiver must release.
    AddRef();
    return S_OK;
}

ULONG DeckLinkHDR::AddRef()
{
    return ++mReferences;
}

ULONG DeckLinkHDR::Release()
{
    // The count is kept in a local because no member may be read after delete this. The decrement
    // is atomic, so just one caller sees zero.
    ULONG const left = --mReferences;
    if (left == 0) {
        delete this;
    }
    return left;
}

long DeckLinkHDR::GetWidth()
{
    return mFrame->GetWidth();
}

long DeckLinkHDR::GetHeight()
{
    return mFrame->GetHeight();
}

long DeckLinkHDR::GetRowBytes()
{
    return mFrame->GetRowBytes();
}

DeckLinkPixelFormat DeckLinkHDR::GetPixelFormat()
{
    return mFrame->GetPixelFormat();
}

DeckLinkFrameFlags DeckLinkHDR::GetFlags()
{
    // With this flag set, the card knows to ask for the metadata through the extensions interface.
    return hdrOn ? DeckLinkFrameContainsHDRMetadata : DeckLinkFrameFlagDefault;
}

HRESULT DeckLinkHDR::GetBytes(void** buffer)
{
    return mFrame->GetBytes(buffer);
}

HRESULT DeckLinkHDR::GetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode** timecode)
{
    return mFrame->GetTimecode(format, timecode);
}

HRESULT DeckLinkHDR::GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary)
{
    return mFrame->GetAncillaryData(ancillary);
}

HRESULT DeckLinkHDR::SetFlags(DeckLinkFrameFlags flags)
{
    // Reaches the wrapped frame only; GetFlags keeps answering from hdrOn.
    return mFrame->SetFlags(flags);
}

HRESULT DeckLinkHDR::SetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode* timecode)
{
    return mFrame->SetTimecode(format, timecode);
}

HRESULT DeckLinkHDR::SetTimecodeFromComponents(DeckLinkTimecodeFormat format, uint8_t hours, uint8_t minutes,
                                               uint8_t seconds, uint8_t frames, DeckLinkTimecodeFlags flags)
{
    return mFrame->SetTimecodeFromComponents(format, hours, minutes, seconds, frames, flags);
}

HRESULT DeckLinkHDR::SetAncillaryData(IDeckLinkVideoFrameAncillary* ancillary)
{
    return mFrame->SetAncillaryData(ancillary);
}

HRESULT DeckLinkHDR::SetTimecodeUserBits(DeckLinkTimecodeFormat format, DeckLinkTimecodeUserBits userBits)
{
    return mFrame->SetTimecodeUserBits(format, userBits);
}

HRESULT DeckLinkHDR::GetInt(DeckLinkFrameMetadataId id, int64_t* value)
{
    if (!value) {
        return E_INVALIDARG;
    }
    switch (id) {
    case DeckLinkFrameMetadataHDREotf:
        *value = eotf;
        return S_OK;
    // Rec. 2020 needs both fields to be true. With HDR off the answer is Rec. 709, whatever
    // rec2020Answered says.
    case DeckLinkFrameMetadataColorspace:
        *value = hdrOn && rec2020Answered ? DeckLinkColorspaceRec2020 : DeckLinkColorspaceRec709;
        return S_OK;
    default:
        break;
    }
    return E_INVALIDARG;
}

HRESULT DeckLinkHDR::GetFloat(DeckLinkFrameMetadataId id, double* value)
{
    if (!value) {
        return E_INVALIDARG;
    }
    switch (id) {
    case DeckLinkFrameMetadataHDRRedX:
        *value = redX;
        break;
    case DeckLinkFrameMetadataHDRRedY:
        *value = redY;
        break;
    case DeckLinkFrameMetadataHDRGreenX:
        *value = greenX;
        break;
    case DeckLinkFrameMetadataHDRGreenY:
        *value = greenY;
        break;
    case DeckLinkFrameMetadataHDRBlueX:
        *value = blueX;
        break;
    case DeckLinkFrameMetadataHDRBlueY:
        *value = blueY;
        break;
    case DeckLinkFrameMetadataHDRWhiteX:
        *value = kWhiteX;
        break;
    case DeckLinkFrameMetadataHDRWhiteY:
        *value = kWhiteY;
        break;
    case DeckLinkFrameMetadataHDRMaxMasteringLuminance:
        *value = maxLuminance;
        break;
    // The field counts thousandths, so the default 5 becomes 0.005. The divisor is a double
    // because integer division would turn 5 into 0.
    case DeckLinkFrameMetadataHDRMinMasteringLuminance:
        *value = minLuminance / 1000.0;
        break;
    case DeckLinkFrameMetadataHDRMaxCLL:
        *value = maxCll;
        break;
    case DeckLinkFrameMetadataHDRMaxFALL:
        *value = maxFall;
        break;
    default:
        break;
    }
    return S_OK;
}

// The metadata held here is integer or floating-point, so flag, string and byte queries are
// refused.
HRESULT DeckLinkHDR::GetFlag(DeckLinkFrameMetadataId, bool*)
{
    return E_INVALIDARG;
}

HRESULT DeckLinkHDR::GetString(DeckLinkFrameMetadataId, char const**)
{
    return E_INVALIDARG;
}

HRESULT DeckLinkHDR::GetBytes(DeckLinkFrameMetadataId, void*, uint32_t*)
{
    return E_INVALIDARG;
}

} // namespace Blackmagic
