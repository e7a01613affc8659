#include "decode/sdk/Clip.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Forward.h"
#include "decode/sdk/GlobalData.h"
#include "decode/sdk/Metadata.h"
#include "decode/sdk/StringTransfer.h"

namespace K7QSDK {

static_assert(sizeof(Clip) == sizeof(void*), "a Clip is its library handle only");

namespace {

template <class Entry> Entry clipEntry(Entry ClipApi::*member)
{
    return entryOf(g_clip, member);
}

// The copy of a decode job the library sees: the metadata object's handle instead of its address.
VideoDecodeJob libraryJob(VideoDecodeJob const& job)
{
    VideoDecodeJob copy = job;
    copy.metadata = static_cast<Metadata*>(MetadataHandleOf(job.metadata));
    return copy;
}

} // namespace

Clip::Clip() : m_handle(forwardOr<void*>(nullptr, clipEntry(&ClipApi::AAB))) {}

Clip::Clip(char const* path) : m_handle(forwardOr<void*>(nullptr, clipEntry(&ClipApi::AAC), path)) {}

Clip::~Clip()
{
    if (m_handle)
        forwardVoid(clipEntry(&ClipApi::AAA), m_handle);
    m_handle = nullptr;
}

int Clip::Status() const
{
    return forwardOr<int>(LoadNotOpened, clipEntry(&ClipApi::AAD), m_handle);
}

int Clip::LoadFrom(char const* path)
{
    return forwardOr<int>(LoadLibraryNotLoaded, clipEntry(&ClipApi::AAE), m_handle, path);
}

void Clip::Close()
{
    forwardVoid(clipEntry(&ClipApi::AAF), m_handle);
}

void Clip::CloseFileHandles()
{
    forwardVoid(clipEntry(&ClipApi::AAG), m_handle);
}

bool Clip::VmkSidecarPresent() const
{
    return forwardOr(false, clipEntry(&ClipApi::ACK), m_handle);
}

char const* Clip::GetVmkPath() const
{
    return forwardOr<char const*>(nullptr, clipEntry(&ClipApi::AAH), m_handle);
}

int Clip::CreateOrUpdateVmk(ImageProcessingSettings const& settings) const
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::AAP), m_handle, &settings);
}

int Clip::GetVmkHdrProcessingSettings(HdrProcessingSettings& settings, unsigned long& value) const
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::AAQ), m_handle, &settings, &value);
}

int Clip::CreateOrUpdateVmk(HdrMode mode, HdrProcessingSettings const& settings, unsigned long value) const
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::AAR), m_handle, mode, &settings, value);
}

int Clip::CreateOrUpdateVmk(std::string text) const
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::ABW), m_handle, text.c_str());
}

bool Clip::GetVmkXmp(std::string& text) const
{
    StringTransfer transfer;
    const bool found = forwardOr(false, clipEntry(&ClipApi::ABX), m_handle, &transfer);
    if (found)
        text = transfer.Retrieve();
    return found;
}

CreateStatus Clip::CreateTrimFrom(Clip const& source, char const* folder, unsigned long first,
                                  unsigned long last, bool audio, void* privateData, CreateCallback callback)
{
    return CreateTrimFrom(source, folder, first, last, audio, privateData, callback, CreateFpsSource, 0);
}

CreateStatus Clip::CreateTrimFrom(Clip const& source, char const* folder, unsigned long first,
                                  unsigned long last, bool audio, void* privateData, CreateCallback callback,
                                  CreateFps fps, int option)
{
    return CreateStatus(forwardOr<int>(CreateUnknownError, clipEntry(&ClipApi::ABU), source.m_handle, folder,
                                       first, last, audio, privateData, callback, fps, option));
}

CreateStatus Clip::CreateSnapshotFrom(Clip const& source, char const* path, unsigned long frame)
{
    return CreateStatus(
        forwardOr<int>(CreateUnknownError, clipEntry(&ClipApi::ABV), source.m_handle, path, frame));
}

DecodeStatus Clip::DecodeVideoFrame(unsigned long frame, VideoDecodeJob const& job) const
{
    return VideoTrackDecodeFrame(0, frame, job);
}

DecodeStatus Clip::VideoTrackDecodeFrame(unsigned long track, unsigned long frame,
                                         VideoDecodeJob const& job) const
{
    const VideoDecodeJob copy = libraryJob(job);
    return DecodeStatus(
        forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::AAM), m_handle, track, frame, &copy));
}

int Clip::DecodeAudioBlock(unsigned long block, void* buffer, unsigned long* size) const
{
    return forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::AAJ), m_handle, block, buffer, size);
}

int Clip::DecodeAudio(unsigned long long first, unsigned long* count, void* buffer,
                      unsigned long bufferBytes) const
{
    return forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::AAK), m_handle, first, count, buffer,
                          bufferBytes);
}

unsigned long Clip::VideoTrackCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::AAL), m_handle);
}

int Clip::GetDefaultImageProcessingSettings(ImageProcessingSettings& settings) const
{
    return forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::AAN), m_handle, &settings);
}

int Clip::GetClipImageProcessingSettings(ImageProcessingSettings& settings) const
{
    return forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::AAO), m_handle, &settings);
}

int Clip::GetWhitebalance(ImageProcessingSettings& settings, unsigned long frame, float x, float y) const
{
    return forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::AAS), m_handle, &settings, frame, x, y);
}

int Clip::MinimumColorVersion() const
{
    return forwardOr(0, clipEntry(&ClipApi::AAT), m_handle);
}

int Clip::DefaultColorVersion() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACG), m_handle);
}

bool Clip::Camera3DLutPresent() const
{
    return forwardOr(false, clipEntry(&ClipApi::ACH), m_handle);
}

void* Clip::Load3DLut(char const* path) const
{
    return forwardOr<void*>(nullptr, clipEntry(&ClipApi::ACI), m_handle, path);
}

bool Clip::GetHeaderSizes(unsigned long& video, unsigned long& audio) const
{
    return forwardOr(false, clipEntry(&ClipApi::ACJ), m_handle, &video, &audio);
}

bool Clip::Uuid(unsigned char* uuid16) const
{
    return forwardOr(false, clipEntry(&ClipApi::AAU), m_handle, uuid16);
}

unsigned long Clip::Width() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::AAV), m_handle);
}

unsigned long Clip::Height() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::AAW), m_handle);
}

unsigned long Clip::VideoFrameCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::AAX), m_handle);
}

unsigned long Clip::AudioChannelCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::AAY), m_handle);
}

unsigned long Clip::AudioBlockCountAndSize(unsigned long* maxDataBytes) const
{
    return forwardOr(0ul, clipEntry(&ClipApi::AAZ), m_handle, maxDataBytes);
}

unsigned long long Clip::AudioSampleCount() const
{
    return forwardOr(0ull, clipEntry(&ClipApi::ABA), m_handle);
}

float Clip::VideoAudioFramerate() const
{
    return forwardOr(0.0f, clipEntry(&ClipApi::ABB), m_handle);
}

float Clip::TimecodeFramerate() const
{
    return forwardOr(0.0f, clipEntry(&ClipApi::ABC), m_handle);
}

char const* Clip::Timecode(unsigned long frame) const
{
    return forwardOr<char const*>(nullptr, clipEntry(&ClipApi::ABD), m_handle, frame);
}

char const* Clip::AbsoluteTimecode(unsigned long frame) const
{
    return forwardOr<char const*>(nullptr, clipEntry(&ClipApi::ABE), m_handle, frame);
}

char const* Clip::EdgeTimecode(unsigned long frame) const
{
    return forwardOr<char const*>(nullptr, clipEntry(&ClipApi::ABF), m_handle, frame);
}

int Clip::GetFrameMetadata(Metadata& metadata, unsigned long frame) const
{
    return forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::ABG), m_handle, metadata.handle(), frame);
}

int Clip::GetFrameMetadata(Metadata& metadata, unsigned long frame, Metadata* second, bool* hasSecond) const
{
    if (!second || !second->handle())
        return GetFrameMetadata(metadata, frame);
    return forwardOr<int>(DecodeClipNotOpen, clipEntry(&ClipApi::ACF), m_handle, metadata.handle(), frame,
                          second->handle(), hasSecond);
}

unsigned long Clip::MetadataCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::ABH), m_handle);
}

bool Clip::MetadataExists(char const* key) const
{
    return forwardOr(false, clipEntry(&ClipApi::ABI), m_handle, key);
}

std::string Clip::MetadataItemKey(unsigned long index) const
{
    StringTransfer text;
    forwardOr(false, clipEntry(&ClipApi::ABJ), m_handle, index, &text);
    return text.Retrieve();
}

unsigned int Clip::MetadataItemAsInt(char const* key) const
{
    return forwardOr(0u, clipEntry(&ClipApi::ABK), m_handle, key);
}

unsigned int Clip::MetadataItemAsInt(unsigned long index) const
{
    return forwardOr(0u, clipEntry(&ClipApi::ABL), m_handle, index);
}

std::string Clip::MetadataItemAsString(char const* key) const
{
    StringTransfer text;
    forwardOr(false, clipEntry(&ClipApi::ABM), m_handle, key, &text);
    return text.Retrieve();
}

std::string Clip::MetadataItemAsString(unsigned long index) const
{
    StringTransfer text;
    forwardOr(false, clipEntry(&ClipApi::ABN), m_handle, index, &text);
    return text.Retrieve();
}

float Clip::MetadataItemAsFloat(char const* key) const
{
    return forwardOr(0.0f, clipEntry(&ClipApi::ABO), m_handle, key);
}

float Clip::MetadataItemAsFloat(unsigned long index) const
{
    return forwardOr(0.0f, clipEntry(&ClipApi::ABP), m_handle, index);
}

int Clip::MetadataItemType(char const* key) const
{
    return forwardOr(-1, clipEntry(&ClipApi::ABQ), m_handle, key);
}

int Clip::MetadataItemType(unsigned long index) const
{
    return forwardOr(-1, clipEntry(&ClipApi::ABR), m_handle, index);
}

bool Clip::ExternalETMetadataPresent() const
{
    return forwardOr(false, clipEntry(&ClipApi::ACN), m_handle);
}

unsigned long Clip::ExternalETMetadataCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::ACO), m_handle);
}

void const* Clip::ExternalETMetadata(unsigned long index) const
{
    return forwardOr<void const*>(nullptr, clipEntry(&ClipApi::ACP), m_handle, index);
}

unsigned long Clip::MarkerCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::ABS), m_handle);
}

bool Clip::GetMarker(unsigned long index, Marker& marker) const
{
    return forwardOr(false, clipEntry(&ClipApi::ABT), m_handle, index, &marker);
}

unsigned long Clip::ClipFileCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::ABY), m_handle);
}

bool Clip::FilenameVideoAndAudioCount(unsigned long file, unsigned long& videoFrames,
                                      unsigned long& audioBlocks) const
{
    return forwardOr(false, clipEntry(&ClipApi::ABZ), m_handle, file, &videoFrames, &audioBlocks);
}

bool Clip::FileVideoOffsetAndSize(unsigned long file, unsigned long track, unsigned long frame,
                                  unsigned long long& offset, unsigned long long& size) const
{
    return forwardOr(false, clipEntry(&ClipApi::ACA), m_handle, file, track, frame, &offset, &size);
}

bool Clip::FileVideoOffsetAndSize(unsigned long file, unsigned long frame, unsigned long long& offset,
                                  unsigned long long& size) const
{
    return FileVideoOffsetAndSize(file, 0, frame, offset, size);
}

bool Clip::FileAudioOffsetAndSize(unsigned long file, unsigned long block, unsigned long long& offset,
                                  unsigned long long& size) const
{
    return forwardOr(false, clipEntry(&ClipApi::ACC), m_handle, file, block, &offset, &size);
}

unsigned long Clip::FileListCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::ACL), m_handle);
}

bool Clip::FileList(unsigned long index, std::string& path) const
{
    StringTransfer text;
    const bool result = forwardOr(false, clipEntry(&ClipApi::ACM), m_handle, index, &text);
    path = text.Retrieve();
    return result;
}

unsigned long Clip::IMUSampleCount() const
{
    return forwardOr(0ul, clipEntry(&ClipApi::ACQ), m_handle);
}

unsigned long Clip::DecodeIMUSamples(IMUSample* samples, unsigned long first, unsigned long count)
{
    return forwardOr(0ul, clipEntry(&ClipApi::ACR), m_handle, samples, first, count);
}

bool Clip::IsMonochrome() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACS), m_handle, int(QueryMonochrome)) != 0;
}

bool Clip::IsDamaged() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACS), m_handle, int(QueryDamaged)) != 0;
}

bool Clip::IsMetadataDamaged() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACS), m_handle, int(QueryMetadataDamaged)) != 0;
}

bool Clip::IsSoundDamaged() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACS), m_handle, int(QuerySoundDamaged)) != 0;
}

std::vector<std::string> Clip::OpenNotes() const
{
    std::vector<std::string> notes;
    for (unsigned long index = 0;; ++index) {
        GlobalData const* const data = CurrentGlobalData();
        StringTransfer text;
        if (!data || !data->clipOpenNotes || !m_handle || !data->clipOpenNotes(m_handle, index, &text))
            return notes;
        notes.push_back(text.Retrieve());
    }
}

bool Clip::QCMC2() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACS), m_handle, int(QueryColorMatch)) != 0;
}

bool Clip::HLQSupportedForClip() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACT), m_handle, int(QueryHLQSupported)) != 0;
}

int Clip::QCGOO1() const
{
    return forwardOr(0, clipEntry(&ClipApi::ACT), m_handle, int(QueryOLPFTargets));
}

char const* Clip::QCGOO2(unsigned int index, int* id) const
{
    return forwardOr<char const*>(nullptr, clipEntry(&ClipApi::ACU), m_handle, index, id);
}

int Clip::QCAT1(unsigned int* count) const
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::ACV), m_handle, count);
}

int Clip::QCAT2(unsigned long* size) const
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::ACW), m_handle, size);
}

bool Clip::QCAT3(unsigned long index, void* data, unsigned long* size) const
{
    return forwardOr(false, clipEntry(&ClipApi::ACX), m_handle, index, data, size);
}

int Clip::QCMC3()
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::ACY), m_handle, 0);
}

int Clip::QCMC4()
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::ACY), m_handle, 1);
}

bool Clip::QCMC5(ClipMatchData& data) const
{
    return forwardOr(false, clipEntry(&ClipApi::ACZ), m_handle, &data, 0);
}

bool Clip::QCMC6(ClipMatchData const& data)
{
    // The write direction only reads the record.
    return forwardOr(false, clipEntry(&ClipApi::ACZ), m_handle, const_cast<ClipMatchData*>(&data), 1);
}

int Clip::QCMC1(ClipMatchSettings* list, unsigned long count, int value)
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::SAG), list, count, value);
}

int Clip::QCPM1(bool enabled, int count, PixelLocation const* locations)
{
    // The write direction only reads the list.
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::ADA), m_handle, &enabled, &count,
                          const_cast<PixelLocation*>(locations), 1);
}

int Clip::QCPM2(bool& enabled, int& count, PixelLocation* locations) const
{
    return forwardOr<int>(DecodeUnsupported, clipEntry(&ClipApi::ADA), m_handle, &enabled, &count, locations,
                          0);
}

} // namespace K7QSDK
