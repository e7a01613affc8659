/*
 * Turns the offsets and sizes a clip reports into the stretches its frames and audio blocks take
 * up on disk. The constructor reads the alignment rule, header sizes and per-file counts once;
 * each later lookup asks the clip again and adjusts the answer with those stored values. If the
 * clip was not ready at construction, m_private stays null and the methods answer 0, null or
 * false.
 */
#include "decode/sdk/ClipFileInfo.h"

#include "decode/sdk/Clip.h"

namespace K7QSDK {

namespace {

// Cameras of models above 1 store their blocks 4096-aligned.
uint32_t alignedSize(uint32_t size, bool aligned)
{
    // Rounds up to the next multiple: 5000 becomes 8192, while 4096 stays as it is.
    if (!aligned || size % 4096 == 0)
        return size;
    return (size / 4096 + 1) * 4096;
}

} // namespace

ClipFileInfo::ClipFileInfo(Clip& clip)
{
    if (clip.Status() != 0)
        return;
    m_private = std::make_unique<Private>();
    // Borrowed, not owned: the lookups call through this pointer, so the clip must outlive this
    // object.
    m_private->clip = &clip;
    m_private->aligned = clip.MetadataItemAsInt("camera_model_id") > 1;
    clip.GetHeaderSizes(m_private->videoHeaderSize, m_private->audioHeaderSize);
    for (unsigned long file = 0; file < clip.ClipFileCount(); ++file) {
        unsigned long video = 0, audio = 0;
        clip.FilenameVideoAndAudioCount(file, video, audio);
        // Pushed whatever the call answered, so that position i in the list remains file i.
        m_private->files.push_back({video, audio});
    }
}

ClipFileInfo::~ClipFileInfo() = default;

unsigned long ClipFileInfo::K7QFileCount() const
{
    return m_private ? m_private->clip->ClipFileCount() : 0;
}

ClipFileInfo::FileEntry const* ClipFileInfo::FileInfo(unsigned long file) const
{
    if (!m_private || file >= m_private->files.size())
        return nullptr;
    return &m_private->files[file];
}

uint32_t ClipFileInfo::HeaderSize() const
{
    return m_private ? uint32_t(m_private->videoHeaderSize) : 0;
}

bool ClipFileInfo::VideoFrameInfo(unsigned long file, unsigned long track, unsigned long frame,
                                  VideoFrame* result) const
{
    if (!result || !m_private)
        return false;
    unsigned long long offset = 0, size = 0;
    if (!m_private->clip->FileVideoOffsetAndSize(file, track, frame, offset, size))
        return false;
    *result = {0, 0};
    // When bit 31 of the low 32 bits is set, the size counts as unusable: the result stays zero,
    // yet the call still succeeds.
    if (int32_t(size) >= 0)
        *result = {offset, alignedSize(uint32_t(size), m_private->aligned)};
    return true;
}

bool ClipFileInfo::AudioBlockInfo(unsigned long file, unsigned long block, AudioBlock* result) const
{
    if (!result || !m_private)
        return false;
    unsigned long long offset = 0, size = 0;
    if (!m_private->clip->FileAudioOffsetAndSize(file, block, offset, size))
        return false;
    const unsigned long long header = m_private->audioHeaderSize;
    // A block cannot start inside its own header; such an answer would wrap the offset round.
    if (offset < header)
        return false;
    // With offset 8704, size 24000, a 512-byte header and 2 channels, the block starts at 8192 and
    // spans 24512 bytes, 24576 when aligned. Samples come from the size without header: 24000 / 4
    // / 2 = 3000.
    const unsigned long long grown = size + header;
    *result = {0, 0, 0};
    if (int32_t(grown) >= 0) {
        const unsigned long channels = m_private->clip->AudioChannelCount();
        const uint32_t samples = channels ? uint32_t(uint32_t(size) / 4 / channels) : 0;
        *result = {offset - header, alignedSize(uint32_t(grown), m_private->aligned), samples};
    }
    return true;
}

} // namespace K7QSDK
