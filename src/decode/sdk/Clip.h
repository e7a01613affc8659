/*
 * Wraps one opaque clip handle in a class that gives typed access to decoding, metadata, sidecar
 * settings and file layout. A path goes in through a constructor or LoadFrom, and Status tells
 * whether the clip can be used: ClipFileInfo reads nothing from it unless Status is 0. Many
 * queries return a status or bool and deliver their values through references or pointers, so the
 * return value has to be looked at before the outputs. The handle is the object's one piece of
 * state, and the static creators work from another Clip passed in as their source.
 */
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <string>
#include <vector>

namespace K7QSDK {

// A forward declaration is enough because Metadata appears here just as a reference or pointer;
// code that creates one needs the full definition.
class Metadata;

// The library's clip handle; every operation is one call into the bound ClipApi table. Without a binding
// the calls answer "not loaded", zero or empty.
class Clip
{
public:
    Clip();
    // Explicit, so a path string passed where a Clip const& is expected, as in CreateTrimFrom,
    // does not silently open a temporary clip.
    explicit Clip(char const* path);
    ~Clip();
    // Declaring the copy operations deleted also suppresses the implicit moves, so a Clip is
    // passed by reference and cannot be returned from a named local or stored by value in a
    // growing vector.
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    // Lends the raw handle without giving up ownership. Constness stops here: a const Clip still
    // yields a non-const pointer.
    void* handle() const { return m_handle; }

    int Status() const;
    int LoadFrom(char const* path);
    void Close();
    void CloseFileHandles();

    bool VmkSidecarPresent() const;
    char const* GetVmkPath() const;
    // Const on the three CreateOrUpdateVmk overloads promises no more than that m_handle is not
    // reassigned; it does not mean the call has no effect outside the object.
    int CreateOrUpdateVmk(ImageProcessingSettings const& settings) const;
    // Returns the settings and the value together, the same pair that the HdrMode overload below
    // takes.
    int GetVmkHdrProcessingSettings(HdrProcessingSettings& settings, unsigned long& value) const;
    int CreateOrUpdateVmk(HdrMode mode, HdrProcessingSettings const& settings, unsigned long value) const;
    int CreateOrUpdateVmk(std::string text) const;
    bool GetVmkXmp(std::string& text) const;

    static CreateStatus CreateTrimFrom(Clip const& source, char const* folder, unsigned long first,
                                       unsigned long last, bool audio, void* privateData,
                                       CreateCallback callback);
    // The last two parameters have no defaults, so a call gives both and lands here, or neither
    // and picks the shorter overload.
    static CreateStatus CreateTrimFrom(Clip const& source, char const* folder, unsigned long first,
                                       unsigned long last, bool audio, void* privateData,
                                       CreateCallback callback, CreateFps fps, int option);
    static CreateStatus CreateSnapshotFrom(Clip const& source, char const* path, unsigned long frame);

    DecodeStatus DecodeVideoFrame(unsigned long frame, VideoDecodeJob const& job) const;
    // Track and frame are both unsigned long, so swapping them compiles without complaint; track
    // comes first.
    DecodeStatus VideoTrackDecodeFrame(unsigned long track, unsigned long frame,
                                       VideoDecodeJob const& job) const;
    int DecodeAudioBlock(unsigned long block, void* buffer, unsigned long* size) const;
    int DecodeAudio(unsigned long long first, unsigned long* count, void* buffer,
                    unsigned long bufferBytes) const;

    unsigned long VideoTrackCount() const;
    int GetDefaultImageProcessingSettings(ImageProcessingSettings& settings) const;
    int GetClipImageProcessingSettings(ImageProcessingSettings& settings) const;
    int GetWhitebalance(ImageProcessingSettings& settings, unsigned long frame, float x, float y) const;
    int MinimumColorVersion() const;
    int DefaultColorVersion() const;
    bool Camera3DLutPresent() const;
    void* Load3DLut(char const* path) const;
    // ClipFileInfo reports the video size as its header size and uses the audio size to move each
    // block's start back over its header.
    bool GetHeaderSizes(unsigned long& video, unsigned long& audio) const;
    bool Uuid(unsigned char* uuid16) const;

    unsigned long Width() const;
    unsigned long Height() const;
    unsigned long VideoFrameCount() const;
    // May be 0, so test it before dividing by it, as ClipFileInfo does when it works out samples
    // per block.
    unsigned long AudioChannelCount() const;
    unsigned long AudioBlockCountAndSize(unsigned long* maxDataBytes) const;
    unsigned long long AudioSampleCount() const;
    float VideoAudioFramerate() const;
    float TimecodeFramerate() const;
    char const* Timecode(unsigned long frame) const;
    char const* AbsoluteTimecode(unsigned long frame) const;
    char const* EdgeTimecode(unsigned long frame) const;

    int GetFrameMetadata(Metadata& metadata, unsigned long frame) const;
    int GetFrameMetadata(Metadata& metadata, unsigned long frame, Metadata* second, bool* hasSecond) const;
    unsigned long MetadataCount() const;
    bool MetadataExists(char const* key) const;
    std::string MetadataItemKey(unsigned long index) const;
    unsigned int MetadataItemAsInt(char const* key) const;
    // Each index overload sits beside a key overload, so a bare literal 0 is ambiguous between a
    // null pointer and an index and does not compile; write 0ul for the first item.
    unsigned int MetadataItemAsInt(unsigned long index) const;
    std::string MetadataItemAsString(char const* key) const;
    std::string MetadataItemAsString(unsigned long index) const;
    float MetadataItemAsFloat(char const* key) const;
    float MetadataItemAsFloat(unsigned long index) const;
    int MetadataItemType(char const* key) const;
    int MetadataItemType(unsigned long index) const;
    bool ExternalETMetadataPresent() const;
    unsigned long ExternalETMetadataCount() const;
    void const* ExternalETMetadata(unsigned long index) const;

    unsigned long MarkerCount() const;
    bool GetMarker(unsigned long index, Marker& marker) const;

    // Bounds the file index of the calls below: ClipFileInfo walks from 0 to this count minus 1.
    unsigned long ClipFileCount() const;
    bool FilenameVideoAndAudioCount(unsigned long file, unsigned long& videoFrames,
                                    unsigned long& audioBlocks) const;
    // The outputs bind to unsigned long long alone. Where uint64_t is unsigned long, a uint64_t
    // variable is rejected, so read into unsigned long long locals and convert afterwards.
    bool FileVideoOffsetAndSize(unsigned long file, unsigned long track, unsigned long frame,
                                unsigned long long& offset, unsigned long long& size) const;
    bool FileVideoOffsetAndSize(unsigned long file, unsigned long frame, unsigned long long& offset,
                                unsigned long long& size) const;
    // ClipFileInfo takes the offset as lying just past the block's header and the size as
    // excluding it, and adds the header back itself.
    bool FileAudioOffsetAndSize(unsigned long file, unsigned long block, unsigned long long& offset,
                                unsigned long long& size) const;
    unsigned long FileListCount() const;
    bool FileList(unsigned long index, std::string& path) const;

    unsigned long IMUSampleCount() const;
    // Not const, unlike the other decode calls, so it cannot be reached through a Clip const&.
    unsigned long DecodeIMUSamples(IMUSample* samples, unsigned long first, unsigned long count);

    bool IsMonochrome() const;
    // Opened from what was left of a damaged recording: segments or frames are lost.
    bool IsDamaged() const;
    // The clip's metadata (its look as shot among it) does not read whole; OpenNotes says where.
    bool IsMetadataDamaged() const;
    // The header's sound track is not what its blocks hold: the clip opened without its sound.
    bool IsSoundDamaged() const;
    // What the open found wrong with the files, one line each; empty for a sound clip.
    std::vector<std::string> OpenNotes() const;
    bool QCMC2() const; // colour matching active
    bool HLQSupportedForClip() const;
    int QCGOO1() const;                                    // number of low-pass filter targets
    char const* QCGOO2(unsigned int index, int* id) const; // one target: its name and id
    int QCAT1(unsigned int* count) const;
    int QCAT2(unsigned long* size) const;
    bool QCAT3(unsigned long index, void* data, unsigned long* size) const;
    // The switches and setters QCMC3, QCMC4, QCMC6 and QCPM1 are non-const, while QCMC2, QCMC5 and
    // QCPM2 are const: code holding a Clip const& can read this state but not change it.
    int QCMC3(); // colour matching off
    int QCMC4(); // colour matching on
    bool QCMC5(ClipMatchData& data) const;
    bool QCMC6(ClipMatchData const& data);
    // Static: it works on the caller's array of count entries, with no clip handle involved.
    static int QCMC1(ClipMatchSettings* list, unsigned long count, int value);
    int QCPM1(bool enabled, int count, PixelLocation const* locations);
    int QCPM2(bool& enabled, int& count, PixelLocation* locations) const;

private:
    // Starts null, so a constructor that sets nothing leaves a defined value for handle() to
    // return.
    void* m_handle = nullptr;
};

} // namespace K7QSDK
