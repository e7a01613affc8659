// A file that the camera pushes over the stream: fragments checked against their CRC-32, written in order
// by the file-transfer write queue into a hidden ".part" file that takes its name only once complete.
#pragma once

#include "camera/stream/K7QSink.h"
#include "imaging/core/JobQueue.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ZarnImageProcessing {
class CpuMemoryPool;
}

namespace K7QStreamServer {

struct GenericFileInfo
{
    int64_t uncompressedSize = 0;
    int64_t compressedSize = 0;
    bool compressed = false;
    std::string fileName;
    std::string filePath;
    // Where the bytes go until the file is complete.
    std::string partPath;
    // The folders made for it, deepest first; removed when empty if the file does not land.
    std::vector<std::string> madeFolders;
    FILE* file = nullptr;
    // The system's error number of the step that failed (making the folder, opening, writing, renaming);
    // written by the write worker, read by any report.
    std::atomic<int> error{0};
    // Of it on the disk, and the room left there, when a write failed; -1 until one does.
    std::atomic<int64_t> writtenWhenStopped{-1};
    std::atomic<int64_t> roomWhenStopped{-1};
};

class GenericFileWriteJob
{
public:
    using Completion = boost::function<void(boost::shared_ptr<GenericFileWriteJob>, K7QSink::Status)>;

    GenericFileWriteJob(ZarnImageProcessing::CpuMemoryPool* pool, uint64_t capacity, bool openFile,
                        boost::shared_ptr<GenericFileInfo> info, Completion completion);
    GenericFileWriteJob(const GenericFileWriteJob& other);
    GenericFileWriteJob& operator=(const GenericFileWriteJob&) = delete;

    void addData(const char* bytes, unsigned long n);
    uint32_t getCRC32() const;
    void completeJob(boost::shared_ptr<GenericFileWriteJob> self, K7QSink::Status status);

    ZarnImageProcessing::CpuMemoryPool* pool;
    uint64_t capacity;
    uint64_t length = 0;
    boost::shared_ptr<void> buffer;
    bool openFile;
    boost::shared_ptr<GenericFileInfo> info;
    Completion completion;
};

using GenericFileWriteQueue = ZarnImageProcessing::JobQueue<boost::shared_ptr<GenericFileWriteJob>>;

void writeDataToFile(const boost::shared_ptr<GenericFileWriteJob>& job, int);

class GenericFile : public K7QSink
{
public:
    // Limits a file start must keep; outside them the start is refused.
    static constexpr int64_t kMaxFragmentSize = 16ll << 20;
    static constexpr int64_t kMaxFileSize = 1ll << 40;

    enum TransferStatus : int
    {
        InProgress = 0,
        Completed = 1,
        Canceled = 2,
        Failed = 3,
    };

    struct GenericTransferStatusCBData
    {
        TransferStatus status = InProgress;
        int transferPercent = -1;
        int writePercent = -1;
        int64_t bytesTransferred = 0;
        int64_t bytesWritten = 0;
        int64_t uncompressedSize = 0;
        int64_t compressedSize = 0;
        bool compressed = false;
        std::string fileName;
        std::string filePath;
        int errorNumber = 0; // why a Failed transfer failed
        // Of the file on the disk, and the room left there, when a write failed; -1 when none did.
        int64_t writtenWhenStopped = -1;
        int64_t roomWhenStopped = -1;
    };
    using StatusCallback = boost::function<void(GenericTransferStatusCBData)>;

    // Empty when the start is acceptable, else why it is refused.
    static std::string checkStart(const std::string& fileName, int64_t fragmentSize, int64_t compressedSize);

    GenericFile(ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path, long long fragmentSize,
                long long uncompressedSize, long long compressedSize, bool compressed,
                GenericFileWriteQueue& writeQueue, StatusCallback statusCallback);
    ~GenericFile() override;

    bool isOpen() const override;
    void setFragmentCRC32(unsigned int value) override { fragmentCheckValue = value; }
    void finalizeTransfer(bool notify) override;
    Status addData(char* bytes, unsigned long n) override;

    // Every byte has come, or the final report has gone out: stopping it now breaks nothing off.
    bool receivedWhole() const;
    // A 0-byte file has nothing to wait for: it is written and reported at once.
    void completeEmpty();

private:
    void resetCurrentJob(bool openFile);
    // Closes the file; a complete one takes its name, else nothing of it stays. False when the name could
    // not be given.
    bool closeFile(bool complete);
    void jobComplete(boost::shared_ptr<GenericFileWriteJob> job, Status status);
    GenericTransferStatusCBData callbackData(TransferStatus status) const;
    void report(TransferStatus status);

    ZarnImageProcessing::CpuMemoryPool* pool;
    GenericFileWriteQueue& writeQueue;
    StatusCallback statusCallback;
    boost::shared_ptr<GenericFileInfo> info;
    boost::shared_ptr<GenericFileWriteJob> currentJob;
    std::atomic<int64_t> bytesTransferred{0};
    std::atomic<int64_t> bytesWritten{0};
    int64_t fragmentSize;
    unsigned int fragmentCheckValue = 0;
    uint64_t pendingJobs = 0;
    bool transferStopped = false;
    bool finalReportSent = false;
    std::atomic<int> transferPercent{-1};
    std::atomic<int> writePercent{-1};
    mutable boost::mutex mutex;
    boost::condition_variable_any idle;
};

} // namespace K7QStreamServer
