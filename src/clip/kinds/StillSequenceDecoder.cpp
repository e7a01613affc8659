/*
 * Reads still-image files into the images of queued jobs, off the caller's thread. getFrameAsImage
 * hands a job to the queue, whose worker calls decodeFrame; decode fills the pixel buffer and
 * posts a record, and decodeFrame then ends the image's decode state. Completion threads take the
 * records off a list and let them go, so that clips and images can be released there. m_queueMutex
 * orders adding jobs against stopping, while m_mutex guards the record list and the stop flag.
 * Shutdown ends the queue first and the completion threads second.
 */
#include "clip/kinds/StillSequenceDecoder.h"

#include "clip/FIFODecodeJobQueue.h"
#include "clip/kinds/FileNameParser.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/Logger.h"
#include "decode/ZarnImage.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectUtils.h"
#include "imaging/cpu/StillImageFile.h"

#include <memory>
#include <new>

namespace TOVA {

using ZarnImageProcessing::StillImageFile;

namespace {

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers lock instanceMutex() first, so that mutex is constructed earlier and, at program exit,
// destroyed later than this pointer.
std::unique_ptr<StillSequenceDecoder>& instancePointer()
{
    static std::unique_ptr<StillSequenceDecoder> instance;
    return instance;
}

QString failure(char const* what, StillImageFile const& file)
{
    // The three texts are substituted in one arg() call, so a "%1" inside a file's own message is
    // not replaced again.
    return QStringLiteral("%1: %2 - %3")
        .arg(QLatin1String(what), QString::fromLocal8Bit(file.reason().c_str()),
             QString::fromLocal8Bit(file.description().c_str()));
}

} // namespace

StillSequenceDecoder::StillSequenceDecoder(unsigned hardwareThreads)
    : m_queue(std::make_unique<ZARNGLUE::FIFODecodeJobQueue>(this))
{
    // 0 and 1 both give one thread, 8 gives 4 and 9 gives 4.
    std::size_t const count = std::max(1u, std::max(1u, hardwareThreads) / 2);
    // Threads start in the body because they use m_mutex, m_condition and m_finished, which are
    // declared after m_threads. The destructor does not run when a constructor throws, and
    // destroying a joinable std::thread terminates the program, hence the cleanup here.
    try {
        for (std::size_t i = 0; i < count; ++i)
            m_threads.emplace_back([this] { runCompletion(); });
    } catch (...) {
        // Threads that started are ended and joined before the failure leaves.
        stopCompletionThreads();
        throw;
    }
    // Started last, so a failure to start the threads leaves no running queue behind.
    m_queue->start();
}

StillSequenceDecoder::~StillSequenceDecoder()
{
    // The order matters: the worker posts records, so it has to end before the completion threads
    // do. Those stop even with records waiting, and the clear() drops what they left.
    endAndWait();
    stopCompletionThreads();
    m_finished.clear();
}

void StillSequenceDecoder::stopCompletionThreads()
{
    {
        // Setting the flag under the lock prevents a lost wake-up between a thread's test of
        // m_stop and its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_condition.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

StillSequenceDecoder& StillSequenceDecoder::Instance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!instancePointer())
        instancePointer() = std::make_unique<StillSequenceDecoder>(hardwareThreadCount());
    return *instancePointer();
}

void StillSequenceDecoder::DestroyInstance()
{
    // The destructor runs with this lock held, so a concurrent Instance() waits until the old
    // decoder is gone and then makes a new one. References obtained earlier dangle after this.
    std::lock_guard<std::mutex> lock(instanceMutex());
    instancePointer().reset();
}

bool StillSequenceDecoder::getFrameAsImage(boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem> const& job)
{
    if (!job)
        return true;
    {
        // The lock spans both the test and the add, so a job is either queued before endAndWait()
        // raises the flag, and drained there if it did not run, or dropped below.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_queueEnd)
            return m_queue->addDecodeJob(job) || true;
    }
    // A stopped decoder takes no more work, but still ends the job's image.
    dropJob(*job);
    return true;
}

void StillSequenceDecoder::dropJob(ZARNGLUE::DecodeJobQueueItem const& job)
{
    // The isDecoding() test keeps an image that has already ended from being ended a second time.
    if (job.image && job.image->isDecoding())
        job.image->endAsync(false, QStringLiteral("Decode aborted"));
}

void StillSequenceDecoder::waitTillDone()
{
    // m_queueEnd stays unset, so getFrameAsImage() still passes later jobs to the queue.
    m_queue->abortAndWaitUntilFinished();
}

void StillSequenceDecoder::endAndWait()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueEnd = true;
    }
    m_queue->endAndWait();
    while (boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem> job = m_queue->getFirstDecodeJob())
        dropJob(*job);
}

void StillSequenceDecoder::runCompletion()
{
    for (;;) {
        // Declared outside the locked block so that it is destroyed after the unlock; releasing a
        // clip or an image under m_mutex would hold up the worker as it posts.
        frame_target_result record;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            if (m_finished.empty()) {
                // Goes back to the top after waking, which handles spurious wake-ups and looks at
                // m_stop before taking another record.
                m_condition.wait(lock);
                continue;
            }
            record = m_finished.front();
            m_finished.pop_front();
        }
        // Dropping the record may release the last references to the clip and the image.
    }
}

void StillSequenceDecoder::addFinishedDecodeJob(frame_target_result const& result)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.push_back(result);
    }
    m_condition.notify_one();
}

std::size_t StillSequenceDecoder::finishedJobCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A record that a completion thread has already taken is not counted.
    return m_finished.size();
}

bool StillSequenceDecoder::decodeFrame(boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem> const& job)
{
    if (!job)
        return false;
    QString message;
    bool const success = decode(*job, message);
    if (job->image && job->image->isDecoding())
        job->image->endAsync(success, message);
    return success;
}

bool StillSequenceDecoder::decode(ZARNGLUE::DecodeJobQueueItem const& job, QString& message)
{
    boost::shared_ptr<StillSequenceClip> const clip =
        boost::dynamic_pointer_cast<StillSequenceClip>(job.request.source);
    // This failure returns without posting a record; the outcomes below each post one.
    if (!clip || !job.image) {
        message = QStringLiteral("Error reading image: no still-sequence clip or no image");
        return false;
    }
    QSize const source = clip->source_size();
    QSize const custom = clip->customSize();
    int const customWidth = custom.isValid() ? custom.width() : -1;
    int const customHeight = custom.isValid() ? custom.height() : -1;
    int const requestType = int(job.request.requestType);
    QByteArray const path = clip->getFilenameForFrame(job.frame).toUtf8();
    Logger::Instance().log(Logger::LevelVerbose | Logger::FlushFlag, "Decoding still frame at %s",
                           QString::fromUtf8(path).toLocal8Bit().constData());

    // Captures `message` by reference, so a failure text must be set before post(false). On
    // success the record's message is empty; on failure both extra flags are false.
    auto post = [&](bool success) {
        frame_target_result record;
        record.clip = clip;
        record.image = job.image;
        record.requestType = requestType;
        record.frame = job.frame;
        record.keyValue = job.requestValue;
        record.success = success;
        record.secondFlag = success && job.request.stillDecodeFlag;
        record.thirdFlag = success && job.request.pppScalar;
        record.message = success ? QString() : message;
        record.cacheSession = job.request.cacheTag;
        addFinishedDecodeJob(record);
        return success;
    };

    StillImageFile file;
    if (!file.read(path.toStdString())) {
        message = failure("Error reading image", file);
        return post(false);
    }

    ZarnImage& image = *job.image;
    ZarnImage::PixelType const requested = image.getPixelType();
    // The switch below has no case for these two types, so the file is decoded as RGB16I and the
    // requested type is kept for after the fit.
    if (requested == ZarnImage::ARGB16 || requested == ZarnImage::ARGB16Swapped) {
        image.setPixelType(ZarnImage::RGB16I);
        image.setPostFitPixelType(requested);
    }

    // Without a valid custom size both custom sides are -1, which differs from a valid source
    // size, so this applies then too.
    if (customWidth != source.width() || customHeight != source.height())
        image.setSoftwareFit(true);
    if (requestType == 3 || requestType == 4)
        image.enableFit(false, source.width(), source.height(), customWidth, customHeight,
                        static_cast<unsigned long>(source.width()),
                        static_cast<unsigned long>(source.height()), clip->getFramingSettings());

    // A negative side becomes 0 here instead of wrapping to a huge unsigned value.
    unsigned long const width = static_cast<unsigned long>(std::max(source.width(), 0));
    unsigned long const height = static_cast<unsigned long>(std::max(source.height(), 0));
    unsigned long size = 0;
    bool copied = false;
    switch (image.getPixelType()) {
    case ZarnImage::RGB16I: {
        unsigned short* buffer = image.getDecodeBuffer(size);
        copied = file.dispatch(width, height, "RGB", true, buffer, size);
        break;
    }
    case ZarnImage::BGRA8: {
        unsigned short* buffer = image.getDecodeBuffer(size);
        copied = file.dispatch(width, height, "BGRA", false, buffer, size);
        break;
    }
    case ZarnImage::BGR8: {
        unsigned short* buffer = image.getDecodeBuffer(size);
        copied = file.dispatch(width, height, "BGR", false, buffer, size);
        break;
    }
    case ZarnImage::RGB10: {
        // 16-bit samples first, in a block borrowed from the image's pool, then one 32-bit word a pixel.
        std::uint64_t const scratchBytes = std::uint64_t(width) * height * 2 * 4;
        // The fallback block is allocated with 16-byte alignment, so its deleter has to pass the
        // same alignment. Either way the shared_ptr gives the block back when this case ends.
        boost::shared_ptr<void> scratch =
            image.m_memoryPool ? image.m_memoryPool->getAuto(scratchBytes, 16)
                               : boost::shared_ptr<void>(
                                     ::operator new(scratchBytes, std::align_val_t(16)),
                                     [](void* block) { ::operator delete(block, std::align_val_t(16)); });
        unsigned short* buffer = image.getDecodeBuffer(size);
        // The conversion writes 4 bytes a pixel, so the output must hold them: 1920 by 1080 needs
        // 8294400 bytes, and the scratch block twice that. The widening cast comes first so that
        // the product is computed in 64 bits.
        copied = scratch && std::uint64_t(width) * height * 4 <= size &&
                 file.dispatch(width, height, "RGB", true, scratch.get(), scratchBytes);
        if (copied)
            Effect::Utils::convertRGB16Buffer_to_RGB10Buffer(static_cast<std::uint16_t const*>(scratch.get()),
                                                             reinterpret_cast<std::uint32_t*>(buffer),
                                                             int(width), int(height));
        break;
    }
    // Other pixel types leave `copied` false and are reported as a decoding error.
    default:
        break;
    }
    if (!copied) {
        message = failure("Error decoding image", file);
        return post(false);
    }
    return post(true);
}

} // namespace TOVA
