// One block of a recorded clip on its way to disk: a pooled copy, written in queue order by the clip write
// thread, which also opens, closes, cleans up and finally moves the segment files.
#pragma once

#include "camera/stream/K7QSink.h"
#include "camera/stream/ZarnFileInfo.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace ZarnImageProcessing {
class CpuMemoryPool;
}

namespace K7QStreamServer {

class RTSData;

class K7QFileWriteJob
{
public:
    enum Kind : int
    {
        FileHeaderJob = 0,
        ImageJob = 1,
        AuxJob = 2,
        AudioJob = 3,
        CloseJob = 4,
        FreshJob = 5,
    };

    using Completion = boost::function<void(boost::shared_ptr<K7QFileWriteJob>, K7QSink::Status)>;

    K7QFileWriteJob(ZarnImageProcessing::CpuMemoryPool* pool, size_t capacity, FILE** file,
                    boost::shared_ptr<ZarnFileInfo> segment, Completion completion);
    K7QFileWriteJob(const K7QFileWriteJob&) = delete;
    K7QFileWriteJob& operator=(const K7QFileWriteJob&) = delete;

    // Takes the chunk only when it fits whole.
    bool addData(const char* bytes, size_t n);
    static void completeJob(boost::shared_ptr<K7QFileWriteJob> job, K7QSink::Status status);
    // False when the folder could not be moved (the caller reports it).
    static bool MoveFileToFinalLocation(std::string from, std::string to);

    // Null when the pool refused the memory.
    uint8_t* data() const { return static_cast<uint8_t*>(buffer.get()); }
    bool full() const { return length == capacity; }

    ZarnImageProcessing::CpuMemoryPool* memoryPool;
    boost::shared_ptr<void> buffer;
    uint64_t capacity;
    uint64_t length = 0;
    std::string tempFolder;
    std::string clipFolder;
    FILE** file;
    bool closeFile = false;
    bool openFile = false;
    bool moveToFinal = false;
    int kind = FreshJob;
    uint32_t track = 0;
    // The errno of a failed open or write, 0 when none was given.
    int error = 0;
    boost::shared_ptr<ZarnFileInfo> segment;
    Completion completion;
    RTSData* rtsData = nullptr;
    // The RTS block as it was when the header job was queued: the receive thread may start the next one
    // while this job waits.
    boost::shared_ptr<void> rtsBlock;
    uint64_t rtsSize = 0;

    // Copies the complete RTS block of `rtsData` into the job.
    void takeRtsBlock();
};

// The clip write queue's job function.
void writeK7QDataToFile(const boost::shared_ptr<K7QFileWriteJob>& job, int workerIndex);

} // namespace K7QStreamServer
