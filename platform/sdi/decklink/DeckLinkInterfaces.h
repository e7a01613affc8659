#pragma once
// The reference-counted interfaces of the DeckLink card interface that the SDI output device calls or
// implements. Objects are released, never deleted, by their users.
#include "platform/sdi/decklink/DeckLinkTypes.h"

#include <cstdint>

class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IDeckLinkTimecode : public IUnknown
{
public:
    virtual HRESULT GetComponents(uint8_t* hours, uint8_t* minutes, uint8_t* seconds, uint8_t* frames) = 0;
    virtual DeckLinkTimecodeFlags GetFlags() = 0;
    virtual HRESULT GetTimecodeUserBits(DeckLinkTimecodeUserBits* userBits) = 0;

protected:
    virtual ~IDeckLinkTimecode() {}
};

class IDeckLinkVideoFrameAncillary : public IUnknown
{
public:
    virtual HRESULT GetBufferForVerticalBlankingLine(uint32_t line, void** buffer) = 0;

protected:
    virtual ~IDeckLinkVideoFrameAncillary() {}
};

class IDeckLinkVideoFrame : public IUnknown
{
public:
    virtual long GetWidth() = 0;
    virtual long GetHeight() = 0;
    virtual long GetRowBytes() = 0;
    virtual DeckLinkPixelFormat GetPixelFormat() = 0;
    virtual DeckLinkFrameFlags GetFlags() = 0;
    virtual HRESULT GetBytes(void** buffer) = 0;
    virtual HRESULT GetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode** timecode) = 0;
    virtual HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) = 0;

protected:
    virtual ~IDeckLinkVideoFrame() {}
};

class IDeckLinkMutableVideoFrame : public IDeckLinkVideoFrame
{
public:
    virtual HRESULT SetFlags(DeckLinkFrameFlags flags) = 0;
    virtual HRESULT SetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode* timecode) = 0;
    virtual HRESULT SetTimecodeFromComponents(DeckLinkTimecodeFormat format, uint8_t hours, uint8_t minutes,
                                              uint8_t seconds, uint8_t frames,
                                              DeckLinkTimecodeFlags flags) = 0;
    virtual HRESULT SetAncillaryData(IDeckLinkVideoFrameAncillary* ancillary) = 0;
    virtual HRESULT SetTimecodeUserBits(DeckLinkTimecodeFormat format, DeckLinkTimecodeUserBits userBits) = 0;

protected:
    virtual ~IDeckLinkMutableVideoFrame() {}
};

// HDR and colour values of a frame, implemented by the frame's owner; the card asks the displayed frame
// for it when the frame's flags say it carries HDR metadata.
class IDeckLinkVideoFrameMetadataExtensions : public IUnknown
{
public:
    virtual HRESULT GetInt(DeckLinkFrameMetadataId id, int64_t* value) = 0;
    virtual HRESULT GetFloat(DeckLinkFrameMetadataId id, double* value) = 0;
    virtual HRESULT GetFlag(DeckLinkFrameMetadataId id, bool* value) = 0;
    // The text is allocated by the callee and given back with DeckLinkReleaseString.
    virtual HRESULT GetString(DeckLinkFrameMetadataId id, char const** value) = 0;
    // On entry *size holds the buffer's size; on return the bytes the value has.
    virtual HRESULT GetBytes(DeckLinkFrameMetadataId id, void* buffer, uint32_t* size) = 0;

protected:
    virtual ~IDeckLinkVideoFrameMetadataExtensions() {}
};

class IDeckLinkOutput : public IUnknown
{
public:
    virtual HRESULT DoesSupportVideoMode(DeckLinkVideoConnection connection, DeckLinkDisplayMode mode,
                                         DeckLinkPixelFormat pixelFormat, DeckLinkVideoConversion conversion,
                                         DeckLinkSupportedFlags flags, DeckLinkDisplayMode* actualMode,
                                         bool* supported) = 0;
    virtual HRESULT EnableVideoOutput(DeckLinkDisplayMode mode, DeckLinkVideoOutputFlags flags) = 0;
    virtual HRESULT DisableVideoOutput() = 0;
    virtual HRESULT CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes,
                                     DeckLinkPixelFormat pixelFormat, DeckLinkFrameFlags flags,
                                     IDeckLinkMutableVideoFrame** frame) = 0;
    // Shows the frame and returns once it is on the output.
    virtual HRESULT DisplayVideoFrameSync(IDeckLinkVideoFrame* frame) = 0;

protected:
    virtual ~IDeckLinkOutput() {}
};

class IDeckLinkConfiguration : public IUnknown
{
public:
    virtual HRESULT SetFlag(DeckLinkConfigurationId id, bool value) = 0;
    virtual HRESULT GetFlag(DeckLinkConfigurationId id, bool* value) = 0;
    virtual HRESULT SetInt(DeckLinkConfigurationId id, int64_t value) = 0;
    virtual HRESULT GetInt(DeckLinkConfigurationId id, int64_t* value) = 0;

protected:
    virtual ~IDeckLinkConfiguration() {}
};

class IDeckLinkProfileAttributes : public IUnknown
{
public:
    virtual HRESULT GetFlag(DeckLinkAttributeId id, bool* value) = 0;
    virtual HRESULT GetInt(DeckLinkAttributeId id, int64_t* value) = 0;

protected:
    virtual ~IDeckLinkProfileAttributes() {}
};

class IDeckLinkAPIInformation : public IUnknown
{
public:
    // DeckLinkAPIVersion: major, minor and point in the top three bytes.
    virtual HRESULT GetInt(DeckLinkAPIInformationId id, int64_t* value) = 0;

protected:
    virtual ~IDeckLinkAPIInformation() {}
};

class IDeckLink : public IUnknown
{
public:
    // The text is allocated by the callee and given back with DeckLinkReleaseString.
    virtual HRESULT GetDisplayName(char const** name) = 0;

protected:
    virtual ~IDeckLink() {}
};

class IDeckLinkIterator : public IUnknown
{
public:
    // The next card with one reference for the caller; S_FALSE and none after the last.
    virtual HRESULT Next(IDeckLink** deckLink) = 0;

protected:
    virtual ~IDeckLinkIterator() {}
};
