/*
 * Declares a lookup that answers where a frame or audio block starts and how many bytes it takes
 * up, using a borrowed Clip and values cached from it at construction.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace K7QSDK {

class Clip;

// Where a clip's frames and audio blocks lie in its files.
class ClipFileInfo
{
public:
    struct VideoFrame
    {
        uint64_t offset;
        // Includes the padding up to 4096 when the clip's blocks are aligned, so it can exceed the
        // size the clip reports.
        uint32_t size;
    };
    struct AudioBlock
    {
        // Start of the block's header, not of its sound data.
        uint64_t offset;
        uint32_t size;
        // Samples per channel, at four bytes each; 0 when the clip has no channels.
        uint32_t sampleCount;
    };
    struct FileEntry
    {
        uint64_t videoFrameCount;
        uint64_t audioBlockCount;
    };

    explicit ClipFileInfo(Clip& clip);
    ~ClipFileInfo();
    ClipFileInfo(const ClipFileInfo&) = delete;
    ClipFileInfo& operator=(const ClipFileInfo&) = delete;

    unsigned long K7QFileCount() const;
    // Null for an index past the clip's files.
    FileEntry const* FileInfo(unsigned long file) const;
    uint32_t HeaderSize() const;
    bool VideoFrameInfo(unsigned long file, unsigned long track, unsigned long frame,
                        VideoFrame* result) const;
    bool AudioBlockInfo(unsigned long file, unsigned long block, AudioBlock* result) const;

private:
    struct Private
    {
        bool aligned = false;
        Clip* clip = nullptr;
        std::vector<FileEntry> files;
        unsigned long videoHeaderSize = 0;
        unsigned long audioHeaderSize = 0;
    };
    // Null when the clip's status was not 0 at construction; it is not filled in later.
    std::unique_ptr<Private> m_private;
};

} // namespace K7QSDK
