#pragma once
// A DeckLink output frame with HDR static metadata: it wraps a frame the card's output created and
// answers the card's metadata questions for it. Reference-counted; the card reads it on every display.
#include "platform/sdi/decklink/DeckLinkInterfaces.h"

#include <atomic>

namespace Blackmagic {

class DeckLinkHDR final : public IDeckLinkMutableVideoFrame, public IDeckLinkVideoFrameMetadataExtensions
{
public:
    // Takes its own reference to the frame.
    explicit DeckLinkHDR(IDeckLinkMutableVideoFrame* frame);
    DeckLinkHDR(DeckLinkHDR const&) = delete;
    DeckLinkHDR& operator=(DeckLinkHDR const&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    long GetWidth() override;
    long GetHeight() override;
    long GetRowBytes() override;
    DeckLinkPixelFormat GetPixelFormat() override;
    // Says the frame carries HDR metadata exactly when HDR is on; the wrapped frame's flags are not told.
    DeckLinkFrameFlags GetFlags() override;
    HRESULT GetBytes(void** buffer) override;
    HRESULT GetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode** timecode) override;
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override;
    HRESULT SetFlags(DeckLinkFrameFlags flags) override;
    HRESULT SetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode* timecode) override;
    HRESULT SetTimecodeFromComponents(DeckLinkTimecodeFormat format, uint8_t hours, uint8_t minutes,
                                      uint8_t seconds, uint8_t frames, DeckLinkTimecodeFlags flags) override;
    HRESULT SetAncillaryData(IDeckLinkVideoFrameAncillary* ancillary) override;
    HRESULT SetTimecodeUserBits(DeckLinkTimecodeFormat format, DeckLinkTimecodeUserBits userBits) override;

    HRESULT GetInt(DeckLinkFrameMetadataId id, int64_t* value) override;
    HRESULT GetFloat(DeckLinkFrameMetadataId id, double* value) override;
    HRESULT GetFlag(DeckLinkFrameMetadataId id, bool* value) override;
    HRESULT GetString(DeckLinkFrameMetadataId id, char const** value) override;
    HRESULT GetBytes(DeckLinkFrameMetadataId id, void* buffer, uint32_t* size) override;

    // Set by the device, under its lock, between displays.
    int eotf = 2;
    int primaries = 1;
    int minLuminance = 5; // thousandths of cd/m²
    int maxLuminance = 4000;
    int maxCll = 10000;
    int maxFall = 400;
    double redX = 0.68, redY = 0.32, greenX = 0.265, greenY = 0.69, blueX = 0.15, blueY = 0.06;
    bool hdrOn = false;
    bool rec2020Answered = false;

private:
    ~DeckLinkHDR() override;

    IDeckLinkMutableVideoFrame* const mFrame;
    std::atomic<ULONG> mReferences{1};
};

} // namespace Blackmagic
