#include "clip/kinds/StillSequenceDecoder.h"

#include "clip/kinds/FileNameParser.h"
#include "clip/kinds/StillImageFile.h"
#include "core/Logger.h"
#include "decode/ZarnImage.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectUtils.h"

#include <memory>
#include <new>

namespace TOVA {

namespace {

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<StillSequenceDecoder>& instancePointer()
{
    static std::unique_ptr<StillSequenceDecoder> instance;
    return instance;
}

QString failure(char const* what, StillImageFile const& file)
{
    return QStringLiteral("%1: %2 - %3")
        .arg(QLatin1String(what), QString::fromLocal8Bit(file.reason().c_str()),
             QString::fromLocal8Bit(file.description().c_str()));
}

} // namespace

StillSequenceDecoder::StillSequenceDecoder(unsigned hardwareThreads)
{
    std::size_t const count = std::max(1u, std::max(1u, hardwareThreads) / 2);
    try {
        m_worker = std::thread([this] { runQueue(); });
        for (std::size_t i = 0; i < count; ++i)
            m_threads.emplace_back([this] { runCompletion(); });
    } catch (...) {
        // Threads that started are ended and joined before the failure leaves.
        endAndWait();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_condition.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        throw;
    }
}

StillSequenceDecoder::~StillSequenceDecoder()
{
    endAndWait();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_condition.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_finished.clear();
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
    std::lock_guard<std::mutex> lock(instanceMutex());
    instancePointer().reset();
}

bool StillSequenceDecoder::getFrameAsImage(boost::shared_ptr<StillSequenceDecodeJob> const& job)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_queueEnd) {
            m_jobs.push_back(job);
            m_queueCondition.notify_all();
            return true;
        }
    }
    // A stopped decoder takes no more work, but still ends the job's state.
    if (job)
        dropJob(*job);
    return true;
}

void StillSequenceDecoder::dropJob(StillSequenceDecodeJob& job)
{
    if (job.finished)
        job.finished(false, QStringLiteral("Decode aborted"));
}

void StillSequenceDecoder::waitTillDone()
{
    std::deque<boost::shared_ptr<StillSequenceDecodeJob>> dropped;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    dropped.swap(m_jobs);
    lock.unlock();
    for (auto const& job : dropped)
        if (job)
            dropJob(*job);
    lock.lock();
    m_queueCondition.wait(lock, [this] { return !m_busy; });
}

void StillSequenceDecoder::endAndWait()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueEnd = true;
    }
    m_queueCondition.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    std::deque<boost::shared_ptr<StillSequenceDecodeJob>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        dropped.swap(m_jobs);
    }
    for (auto const& job : dropped)
        if (job)
            dropJob(*job);
}

void StillSequenceDecoder::runQueue()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueCondition.wait(lock, [this] { return m_queueEnd || !m_jobs.empty(); });
        if (m_queueEnd)
            return;
        auto job = m_jobs.front();
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        if (job)
            decodeFrame(job);
        job.reset();
        lock.lock();
        m_busy = false;
        m_queueCondition.notify_all();
    }
}

void StillSequenceDecoder::runCompletion()
{
    for (;;) {
        frame_target_result record;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            if (m_finished.empty()) {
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
    return m_finished.size();
}

bool StillSequenceDecoder::decodeFrame(boost::shared_ptr<StillSequenceDecodeJob> const& job)
{
    if (!job)
        return false;
    QString message;
    bool const success = decode(*job, message);
    if (job->finished)
        job->finished(success, message);
    return success;
}

bool StillSequenceDecoder::decode(StillSequenceDecodeJob& job, QString& message)
{
    if (!job.clip || !job.image)
        return false;
    QSize const source = job.clip->source_size();
    QByteArray const path = job.clip->getFilenameForFrame(job.frame).toUtf8();
    Logger::Instance().log(Logger::LevelVerbose | Logger::FlushFlag, "Decoding still frame at %s",
                           QString::fromUtf8(path).toLocal8Bit().constData());

    auto post = [&](bool success) {
        frame_target_result record;
        record.clip = job.clip;
        record.image = job.image;
        record.requestType = job.requestType;
        record.frame = job.frame;
        record.keyValue = job.keyValue;
        record.success = success;
        record.secondFlag = success && job.flags[1];
        record.thirdFlag = success && job.flags[2];
        record.message = success ? QString() : message;
        record.cacheSession = job.cacheSession;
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
    if (requested == ZarnImage::ARGB16 || requested == ZarnImage::ARGB16Swapped) {
        image.setPixelType(ZarnImage::RGB16I);
        image.setPostFitPixelType(requested);
    }

    if (job.customWidth != source.width() || job.customHeight != source.height())
        image.setSoftwareFit(true);
    if (job.requestType == 3 || job.requestType == 4)
        image.enableFit(false, source.width(), source.height(), job.customWidth, job.customHeight,
                        static_cast<unsigned long>(source.width()),
                        static_cast<unsigned long>(source.height()), job.clip->getFramingSettings());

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
        boost::shared_ptr<void> scratch =
            image.m_memoryPool ? image.m_memoryPool->getAuto(scratchBytes, 16)
                               : boost::shared_ptr<void>(
                                     ::operator new(scratchBytes, std::align_val_t(16)),
                                     [](void* block) { ::operator delete(block, std::align_val_t(16)); });
        unsigned short* buffer = image.getDecodeBuffer(size);
        copied = scratch && std::uint64_t(width) * height * 4 <= size &&
                 file.dispatch(width, height, "RGB", true, scratch.get(), scratchBytes);
        if (copied)
            Effect::Utils::convertRGB16Buffer_to_RGB10Buffer(static_cast<std::uint16_t const*>(scratch.get()),
                                                             reinterpret_cast<std::uint32_t*>(buffer),
                                                             int(width), int(height));
        break;
    }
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
