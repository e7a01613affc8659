/*
 * Puts one queued block on disk and settles what becomes of its segment file and clip folder.
 * writeK7QDataToFile opens the file if the job asks for it, writes the block, closes the file when
 * told to and hands the result to completeJob, which deletes a segment without images, moves the
 * folder when due and calls the completion. The FILE pointer and the segment record live outside
 * the job, so what one job changes there is seen by later jobs that point to them. Jobs must run
 * in queue order, because each block goes to the file's current position.
 */
#include "camera/stream/K7QFileWriteJob.h"

#include "camera/stream/RTSData.h"
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace K7QStreamServer {

namespace fs = boost::filesystem;

namespace {

// Writes everything or reports false; unbuffered, so nothing of a failed write waits in stdio.
bool writeAll(FILE* file, const uint8_t* data, uint64_t n)
{
    return n == 0 || std::fwrite(data, 1, n, file) == n;
}

// Cuts the file back to the last block that was written whole, so that the reader can salvage it.
void cutToLastWholeBlock(FILE* file, off_t end, const std::string& path)
{
    if (::ftruncate(::fileno(file), end) != 0)
        Logger::Instance().log(4, "Unable to cut \"%s\" back to its last whole block", path.c_str());
}

} // namespace

// Without a pool, or with size 0, no buffer is taken and data() stays null; addData then refuses
// whatever it is given.
K7QFileWriteJob::K7QFileWriteJob(ZarnImageProcessing::CpuMemoryPool* pool, size_t size, FILE** handle,
                                 boost::shared_ptr<ZarnFileInfo> record, Completion done)
    : memoryPool(pool), capacity(size), file(handle), segment(std::move(record)), completion(std::move(done))
{
    if (pool && size)
        buffer = pool->getAuto(size, 16);
}

// Leaves rtsBlock null when there is no complete block, no pool or no memory; the writer then puts
// out the file header alone.
void K7QFileWriteJob::takeRtsBlock()
{
    if (!rtsData || !rtsData->readyToBeWritten() || !memoryPool)
        return;
    rtsBlock = memoryPool->getAuto(rtsData->size(), 16);
    if (!rtsBlock) {
        Logger::Instance().log(3, "Unable to allocate %lu bytes for a copy of the RTS block",
                               rtsData->size());
        return;
    }
    std::memcpy(rtsBlock.get(), rtsData->buf(), rtsData->size());
    rtsSize = rtsData->size();
}

bool K7QFileWriteJob::addData(const char* bytes, size_t n)
{
    // length grows only here and so stays within capacity; the subtraction cannot wrap, whereas
    // length + n could. With capacity 100 and length 60, 40 bytes fit and fill the job, while 41
    // are refused and leave it unchanged.
    if (!bytes || !buffer || n > capacity - length)
        return false;
    std::memcpy(data() + length, bytes, n);
    length += n;
    return true;
}

void writeK7QDataToFile(const boost::shared_ptr<K7QFileWriteJob>& job, int)
{
    if (!job || !job->segment || !job->file)
        return;
    ZarnFileInfo& segment = *job->segment;
    // A reference to the shared handle, not a copy: setting it to null below makes later jobs on
    // the same handle skip the write.
    FILE*& file = *job->file;
    if (job->openFile) {
        const std::string path = segment.tempFolder + "/" + segment.fileName;
        file = std::fopen(path.c_str(), "wb+");
        if (!file) {
            job->error = errno;
            Logger::Instance().log(3, "Failed to open file: %s", segment.tempFolder.c_str());
            K7QFileWriteJob::completeJob(job, K7QSink::CreateFileError);
            return;
        }
        // Has to come before the first read or write on the stream.
        std::setvbuf(file, nullptr, _IONBF, 0);
        Logger::Instance().log(8, "Outputting to file: %s/%s", segment.clipFolder.c_str(),
                               segment.fileName.c_str());
    }
    // After a failed write the handle is null; jobs still waiting on it write nothing but go on to
    // completeJob, so their completions are called too.
    if (file) {
        // Taken before anything of this job is written, so a failure in the RTS block cuts off the
        // file header in front of it as well.
        const off_t start = ::ftello(file);
        bool written = job->data() && writeAll(file, job->data(), job->length);
        if (!written)
            job->error = job->data() ? errno : ENOMEM;
        const char* failure = "Unable to write to file. %s (Drive Full or Read Only)";
        // Counted only after the block was written, as completeJob deletes a segment whose count
        // is still 0.
        if (written && job->kind == K7QFileWriteJob::ImageJob)
            ++segment.framesWritten;
        if (written && job->kind == K7QFileWriteJob::FileHeaderJob && job->rtsBlock) {
            written = writeAll(file, static_cast<const uint8_t*>(job->rtsBlock.get()), job->rtsSize);
            if (written) {
                Logger::Instance().log(10, "Wrote RTS block to file");
            } else {
                job->error = errno;
                failure = "Unable to write RTS data to file. %s (Drive Full or Read Only)";
            }
        }
        if (!written) {
            Logger::Instance().log(3, failure, job->clipFolder.c_str());
            if (start >= 0)
                cutToLastWholeBlock(file, start, segment.tempFolder + "/" + segment.fileName);
            // Closed before completeJob, which may delete the file or move its folder.
            std::fclose(file);
            file = nullptr;
            Logger::Instance().log(1, "Recording stopped by a failed write; the clip is kept as \"%s\"",
                                   segment.clipFolder.c_str());
            K7QFileWriteJob::completeJob(job, K7QSink::WriteError);
            return;
        }
        if (job->closeFile) {
            std::fclose(file);
            file = nullptr;
            Logger::Instance().log(11, "Closing file.");
        }
    }
    K7QFileWriteJob::completeJob(job, K7QSink::Ok);
}

void K7QFileWriteJob::completeJob(boost::shared_ptr<K7QFileWriteJob> job, K7QSink::Status status)
{
    ZarnFileInfo& segment = *job->segment;
    // On an error the folder is moved even if this job was not the one meant to do it, so segments
    // finished earlier still reach the clip folder.
    bool move = status != K7QSink::Ok || job->moveToFinal;
    // A failed or closed segment without a single written image is removed. The files are counted
    // before the deletion: with none there is nothing to move; with three, this one goes and the
    // folder still moves if that was due; with one, the folder is removed too and no move follows.
    // A folder that cannot be read counts as having none, since the error ends the loop.
    if ((status != K7QSink::Ok || job->closeFile) && segment.framesWritten == 0) {
        unsigned segmentFiles = 0;
        boost::system::error_code error;
        for (fs::directory_iterator it(segment.tempFolder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string extension = it->path().extension().string();
            if (fs::is_regular_file(it->status()) && (extension == ".K7Q" || extension == ".k7q"))
                ++segmentFiles;
        }
        if (segmentFiles == 0) {
            move = false;
        } else {
            const std::string path = segment.tempFolder + "/" + segment.fileName;
            if (fs::remove(path, error))
                Logger::Instance().log(11, "Deleted incomplete tether file: %s", path.c_str());
            else
                Logger::Instance().log(4, "Failed to delete incomplete file: %s", path.c_str());
            if (segmentFiles == 1 && !segment.tempFolder.empty()) {
                // This remove is not recursive: it takes away an empty folder only, so one that
                // still holds other files stays and is logged.
                if (fs::remove(segment.tempFolder, error))
                    Logger::Instance().log(11, "Deleted incomplete tether folder: %s",
                                           segment.tempFolder.c_str());
                else
                    Logger::Instance().log(4, "Failed to delete temporary folder for incomplete file: %s",
                                           segment.tempFolder.c_str());
                move = false;
            }
        }
    }
    // A failed move changes the status only if all went well before; an earlier error is passed on
    // as it was.
    if (move && !MoveFileToFinalLocation(segment.tempFolder, segment.clipFolder) && status == K7QSink::Ok)
        status = K7QSink::OutputDirectoryNotVisible;
    if (job->completion)
        job->completion(job, status);
}

bool K7QFileWriteJob::MoveFileToFinalLocation(std::string from, std::string to)
{
    Logger::Instance().log(11, "Moving \"%s\" to \"%s\"", from.c_str(), to.c_str());
    boost::system::error_code error;
    const bool fromExists = fs::exists(from, error);
    // A source that is gone while the target exists counts as moved already, for instance when a
    // failed write moved the folder and a later job asks again.
    if (!fromExists && fs::exists(to, error))
        return true;
    if (fs::exists(to, error) && to.size() >= 4) {
        // The suffix goes before the last four characters, so "A001_C001.VDF" becomes
        // "A001_C001_2.VDF". Only this one alternative is tried.
        const std::string renamed = to.substr(0, to.size() - 4) + "_2" + to.substr(to.size() - 4);
        Logger::Instance().log(8, "%s already exists.  Changed name to %s", to.c_str(), renamed.c_str());
        to = renamed;
        if (fs::exists(to, error)) {
            Logger::Instance().log(3, "Unable to move \"%s\": \"%s\" exists too", from.c_str(), to.c_str());
            return false;
        }
    }
    // A rename does not copy between file systems, so both folders must be on the same one.
    fs::rename(from, to, error);
    if (error) {
        Logger::Instance().log(3, "Unable to move \"%s\" to \"%s\": %s", from.c_str(), to.c_str(),
                               error.message().c_str());
        return false;
    }
    return true;
}

} // namespace K7QStreamServer
