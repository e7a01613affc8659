// The interface every consumer of the camera's recording stream implements: the clip writer, the
// file-transfer sink and the preview decoder sink.
#pragma once

#include <boost/function.hpp>

#include <cstdint>

namespace K7QStreamServer {

class K7QSink
{
public:
    enum Status : int
    {
        Ok = 0,
        Aborted = 1,
        WriteError = 2,
        ReadOnlyError = 3,
        CreateFileError = 4,
        FileInfoEmpty = 5,
        FileAlreadyClosed = 6,
        OutputDirectoryNotVisible = 7,
        FragmentCrcMismatch = 8,
    };

    enum BlockType : int
    {
        FileHeader = 0,
        ImageHeader = 1,
    };

    using MetadataTag = int;
    using AbortCallback = boost::function<void(Status)>;

    struct TrackCounts
    {
        uint32_t image = 0;
        uint32_t audio = 0;
        uint32_t aux = 0;
    };

    K7QSink() = default;
    K7QSink(const K7QSink&) = delete;
    K7QSink& operator=(const K7QSink&) = delete;
    virtual ~K7QSink();

    virtual bool isOpen() const { return false; }
    virtual void setFragmentCRC32(unsigned int) {}
    virtual void finalizeTransfer(bool) {}
    virtual Status addFileHeader(char*, unsigned long) { return Ok; }
    virtual Status addStreamingImageHeader(char*, unsigned long) { return Ok; }
    virtual Status addStreamingImageFooter(char*, unsigned long) { return Ok; }
    virtual Status addImageHeader(char*, unsigned long) { return Ok; }
    virtual Status addAudioHeader(char*, unsigned long) { return Ok; }
    virtual Status addAuxHeader(char*, unsigned long) { return Ok; }
    virtual Status addImageIndexHeader(char*, unsigned long) { return Ok; }
    virtual Status addFileFooter(char*, unsigned long) { return Ok; }
    virtual Status addEndFooter(char*, unsigned long) { return Ok; }
    virtual Status addData(char*, unsigned long) { return Ok; }
    virtual void waitUntilFinished() {}

    void setAbortCallback(AbortCallback callback) { abortCallback = std::move(callback); }

    // Offset in the block of the data of the first metadata item with `tag`, 0 when there is none. The
    // file header's area lies behind its track tables, so `trackCounts` must describe that header.
    unsigned long getMetadataOffset(MetadataTag tag, const char* block, unsigned long length,
                                    BlockType type) const;

protected:
    AbortCallback abortCallback;
    TrackCounts trackCounts;
};

} // namespace K7QStreamServer
