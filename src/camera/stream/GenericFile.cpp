/*
 * Takes in a file fragment by fragment, checks the CRC-32 of each and writes it to a part file,
 * which gets its final name once all bytes are written. addData fills a job and queues it when the
 * fragment is full; writeDataToFile carries a job out, and completeJob leads back to jobComplete,
 * which counts, reports and closes. The jobs share one GenericFileInfo with its open FILE pointer,
 * so they must run in order and one at a time. The mutex guards pendingJobs, transferStopped and
 * finalReportSent.
 */
#include "camera/stream/GenericFile.h"

#include "camera/stream/RetrievedFile.h"
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace K7QStreamServer {

namespace fs = boost::filesystem;

// Without a pool or with a capacity of 0 there is no buffer; addData then drops its bytes and
// length stays 0.
GenericFileWriteJob::GenericFileWriteJob(ZarnImageProcessing::CpuMemoryPool* pool, uint64_t capacity,
                                         bool openFile, boost::shared_ptr<GenericFileInfo> info,
                                         Completion completion)
    : pool(pool), capacity(capacity), openFile(openFile), info(std::move(info)),
      completion(std::move(completion))
{
    if (pool && capacity > 0)
        buffer = pool->getAuto(capacity, 16);
}

// The copy gets a buffer of its own but shares the file information and the completion. If no
// buffer could be had, its length is 0, so it never claims bytes it does not hold.
GenericFileWriteJob::GenericFileWriteJob(const GenericFileWriteJob& other)
    : GenericFileWriteJob(other.pool, other.capacity, other.openFile, other.info, other.completion)
{
    if (buffer && other.buffer && other.length > 0)
        std::memcpy(buffer.get(), other.buffer.get(), other.length);
    length = buffer ? other.length : 0;
}

// Bytes are taken whole or not at all: with 900 of 1000 used, a call with 200 adds nothing.
// GenericFile::addData cuts its packets to the fragment beforehand.
void GenericFileWriteJob::addData(const char* bytes, unsigned long n)
{
    if (!buffer || length + n > capacity)
        return;
    std::memcpy(static_cast<char*>(buffer.get()) + length, bytes, n);
    length += n;
}

uint32_t GenericFileWriteJob::getCRC32() const
{
    // The fragment's own CRC-32, so a corrupted fragment is caught rather than written.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(buffer.get());
    for (uint64_t done = 0; done < length;) {
        // zlib takes the length as a uInt, so longer data goes in pieces of at most 1 GiB, with
        // the running value carried on.
        const uInt chunk = uInt(std::min<uint64_t>(length - done, 1u << 30));
        crc = crc32(crc, bytes + done, chunk);
        done += chunk;
    }
    return uint32_t(crc);
}

void GenericFileWriteJob::completeJob(boost::shared_ptr<GenericFileWriteJob> self, K7QSink::Status status)
{
    if (completion)
        completion(std::move(self), status);
}

namespace {

// Before the part file goes: what of it the disk took, and the room it had left.
void noteWhereItStopped(GenericFileInfo& info)
{
    boost::system::error_code ec;
    const auto onDisk = fs::file_size(info.partPath, ec);
    info.writtenWhenStopped = ec ? -1 : int64_t(onDisk);
    info.roomWhenStopped = retrievalRoom(info.partPath);
}

} // namespace

// Each path past the null check calls completeJob once. A return without it would leave
// pendingJobs above zero and the destructor of GenericFile waiting for good.
void writeDataToFile(const boost::shared_ptr<GenericFileWriteJob>& job, int)
{
    if (!job)
        return;
    GenericFileInfo* info = job->info.get();
    if (!info) {
        job->completeJob(job, K7QSink::FileInfoEmpty);
        return;
    }
    if (job->openFile) {
        // The file's folders are made as it lands, as a retrieval of a clip folder needs them.
        bool const made =
            makeRetrievalFolder(fs::path(info->partPath).parent_path().string(), info->madeFolders);
        // Saved before fopen can change errno; EACCES stands in if the folder failed without
        // setting one.
        int const folderError = errno ? errno : EACCES;
        info->file = made ? std::fopen(info->partPath.c_str(), "wb+") : nullptr;
        if (!info->file) {
            info->error = made ? errno : folderError;
            Logger::Instance().log(3, "Failed to open file: %s (%s)", info->filePath.c_str(),
                                   std::strerror(info->error));
            job->completeJob(job, K7QSink::CreateFileError);
            return;
        }
        Logger::Instance().log(8, "Opened file: %s", info->filePath.c_str());
    }
    // After a failed write the pointer is null, so jobs still queued end here instead of writing
    // past a gap.
    if (!info->file) {
        job->completeJob(job, K7QSink::FileAlreadyClosed);
        return;
    }
    if (job->length == 0 || std::fwrite(job->buffer.get(), 1, job->length, info->file) == job->length) {
        job->completeJob(job, K7QSink::Ok);
        return;
    }
    // errno is kept before fclose can overwrite it, and the file is closed before its size is
    // taken, so that buffered bytes have been flushed or refused by then.
    info->error = errno;
    std::fclose(info->file);
    info->file = nullptr;
    noteWhereItStopped(*info);
    Logger::Instance().log(3, "Unable to write to file: %s (Drive Full or Read Only)",
                           info->filePath.c_str());
    job->completeJob(job, K7QSink::WriteError);
}

// Returns an empty string when the values are acceptable, otherwise the first objection. The
// fragment size matters most, as addData divides by it. A file size of 0 passes.
std::string GenericFile::checkStart(const std::string& fileName, int64_t fragmentSize, int64_t compressedSize)
{
    if (fileName.empty() || fileName == "." || fileName == "..")
        return "the file name is empty";
    if (fragmentSize <= 0 || fragmentSize > kMaxFragmentSize)
        return "the fragment size is outside 1 to 16 MiB";
    if (compressedSize < 0 || compressedSize > kMaxFileSize)
        return "the file size is outside 0 to 2^40 bytes";
    return {};
}

GenericFile::GenericFile(ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path,
                         long long fragmentSize, long long uncompressedSize, long long compressedSize,
                         bool compressed, GenericFileWriteQueue& writeQueue, StatusCallback statusCallback)
    : pool(pool), writeQueue(writeQueue), statusCallback(std::move(statusCallback)),
      info(boost::make_shared<GenericFileInfo>()), fragmentSize(fragmentSize)
{
    const fs::path target(path);
    info->uncompressedSize = uncompressedSize;
    info->compressedSize = compressedSize;
    info->compressed = compressed;
    info->fileName = target.filename().string();
    info->filePath = path;
    // The part file sits in the target's own folder, so the final rename stays within one
    // directory: clips/A.mov is written as clips/.A.mov.part.
    info->partPath = (target.parent_path() / ("." + info->fileName + ".part")).string();
    resetCurrentJob(true);
}

// Queued jobs call back through a raw pointer to this object, so it must not go before the last
// one is counted off.
GenericFile::~GenericFile()
{
    boost::unique_lock<boost::mutex> lock(mutex);
    idle.wait(lock, [this] { return pendingJobs == 0; });
    lock.unlock();
    // Whatever did not complete leaves nothing behind that looks like the file.
    closeFile(false);
}

bool GenericFile::isOpen() const
{
    return info->file != nullptr;
}

void GenericFile::resetCurrentJob(bool openFile)
{
    currentJob = boost::make_shared<GenericFileWriteJob>(
        pool, uint64_t(fragmentSize), openFile, info,
        [this](boost::shared_ptr<GenericFileWriteJob> job, Status status) {
            jobComplete(std::move(job), status);
        });
}

// Returns whether the wanted end was reached: true for an abandoned file, but for a complete one
// only if both close and rename worked. Closing flushes buffered data, so a full disk may show
// only here.
bool GenericFile::closeFile(bool complete)
{
    bool closed = true;
    if (info->file) {
        closed = std::fclose(info->file) == 0;
        info->file = nullptr;
        if (!closed) {
            info->error = errno;
            noteWhereItStopped(*info);
        }
        Logger::Instance().log(8, "Closed output file");
    }
    boost::system::error_code ec;
    if (!fs::exists(info->partPath, ec)) {
        removeEmptyMadeFolders(info->madeFolders);
        return !complete;
    }
    if (complete && closed)
        fs::rename(info->partPath, info->filePath, ec);
    if (complete && closed && !ec) {
        // Forgotten so that the later call from the destructor does not touch the folders of a
        // finished file.
        info->madeFolders.clear();
        return true;
    }
    if (ec) {
        info->error = ec.value();
        Logger::Instance().log(3, "Unable to rename \"%s\": %s", info->partPath.c_str(),
                               ec.message().c_str());
    }
    fs::remove(info->partPath, ec);
    removeEmptyMadeFolders(info->madeFolders);
    return !complete;
}

// Received does not mean written: this can be true while jobs are still queued. It is also true
// after a final report, whatever its outcome.
bool GenericFile::receivedWhole() const
{
    if (bytesTransferred == info->compressedSize)
        return true;
    boost::lock_guard<boost::mutex> lock(mutex);
    return finalReportSent;
}

// addData refuses a file of 0 bytes, so the first job is queued empty: it opens the file, and 0
// written of 0 counts as completed.
void GenericFile::completeEmpty()
{
    auto job = currentJob;
    boost::unique_lock<boost::mutex> lock(mutex);
    ++pendingJobs;
    lock.unlock();
    writeQueue.addJob(job);
}

K7QSink::Status GenericFile::addData(char* bytes, unsigned long n)
{
    if (!currentJob) {
        Logger::Instance().log(3, "There is no write job to add data to");
        return Aborted;
    }
    int64_t offset = bytesTransferred % fragmentSize;
    const int64_t remaining = info->compressedSize - bytesTransferred;
    if (remaining <= 0)
        return Aborted;
    // Never past the fragment's end, even when the rest of the file would fit in this packet.
    const int64_t taken = std::min({remaining, int64_t(n), fragmentSize - offset});
    // With fragments of 1000 and 900 already in, a packet of 200 adds 100.
    currentJob->addData(bytes, static_cast<unsigned long>(taken));
    bytesTransferred += taken;
    offset += taken;
    const bool fileDone = bytesTransferred == info->compressedSize;
    if (offset != fragmentSize && !fileDone)
        return Ok;
    const uint32_t actual = currentJob->getCRC32();
    if (actual != fragmentCheckValue) {
        // The whole fragment is forgotten so that it can be received again: at 2000 bytes with
        // fragments of 1000, the count returns to 1000. The open flag is carried over, or a
        // repeated first fragment would never create the file.
        resetCurrentJob(currentJob->openFile);
        bytesTransferred -= offset;
        Logger::Instance().log(8, "CRC32 mismatch (actual = %u, expected = %u)", actual, fragmentCheckValue);
        return FragmentCrcMismatch;
    }
    transferPercent = int(double(bytesTransferred) / double(info->compressedSize) * 100.0);
    boost::shared_ptr<GenericFileWriteJob> job = currentJob;
    if (!fileDone) {
        job = boost::make_shared<GenericFileWriteJob>(*currentJob);
        resetCurrentJob(false);
    }
    {
        // Counted before queueing, because the job may finish on another thread before addJob
        // returns.
        boost::lock_guard<boost::mutex> lock(mutex);
        ++pendingJobs;
    }
    writeQueue.addJob(job);
    return Ok;
}

void GenericFile::jobComplete(boost::shared_ptr<GenericFileWriteJob> job, Status status)
{
    boost::unique_lock<boost::mutex> lock(mutex);
    const bool stopped = transferStopped;
    const auto countOff = [this] {
        --pendingJobs;
        idle.notify_all();
    };
    // After a stop, only the last pending job cleans up: with three pending, two are just counted
    // off and the third closes the file.
    if (stopped && pendingJobs > 1) {
        countOff();
        return;
    }
    // Closing and reporting run unlocked, so the callback may call receivedWhole(), which takes
    // this same mutex.
    lock.unlock();
    TransferStatus final = Failed;
    if (status != Ok) {
        final = stopped ? Canceled : Failed;
    } else {
        bytesWritten += int64_t(job->length);
        const int percent =
            info->compressedSize > 0 ? int(double(bytesWritten) / double(info->compressedSize) * 100.0) : 100;
        // Reported only when the whole percent changes: 2500 bytes in fragments of 1000 give 40,
        // 80 and 100.
        if (percent != writePercent) {
            writePercent = percent;
            report(InProgress);
        }
        if (bytesWritten == info->compressedSize && info->file) {
            final = Completed;
        } else if (!stopped) {
            lock.lock();
            countOff();
            return;
        } else {
            final = Canceled;
        }
    }
    if (!closeFile(final == Completed))
        final = Failed; // every byte came, but the file is not in its place
    lock.lock();
    // After a write error, each job still queued also arrives here as failed; the flag lets one
    // final report through.
    const bool send = !finalReportSent;
    finalReportSent = true;
    lock.unlock();
    if (send)
        report(final);
    // Counted off last, so the destructor cannot run before the report is out.
    lock.lock();
    countOff();
}

void GenericFile::finalizeTransfer(bool notify)
{
    boost::unique_lock<boost::mutex> lock(mutex);
    transferStopped = true;
    // With nothing pending no job will come to clean up, so it happens here; otherwise jobComplete
    // does it.
    if (pendingJobs == 0 && info->file) {
        finalReportSent = true;
        lock.unlock();
        closeFile(false);
        report(Canceled);
        return;
    }
    if (notify)
        report(Canceled);
}

GenericFile::GenericTransferStatusCBData GenericFile::callbackData(TransferStatus status) const
{
    GenericTransferStatusCBData data;
    data.status = status;
    data.transferPercent = transferPercent;
    data.writePercent = writePercent;
    data.bytesTransferred = bytesTransferred;
    data.bytesWritten = bytesWritten;
    data.uncompressedSize = info->uncompressedSize;
    data.compressedSize = info->compressedSize;
    data.compressed = info->compressed;
    data.fileName = info->fileName;
    data.filePath = info->filePath;
    data.errorNumber = info->error;
    data.writtenWhenStopped = info->writtenWhenStopped;
    data.roomWhenStopped = info->roomWhenStopped;
    return data;
}

void GenericFile::report(TransferStatus status)
{
    if (statusCallback)
        statusCallback(callbackData(status));
}

} // namespace K7QStreamServer
