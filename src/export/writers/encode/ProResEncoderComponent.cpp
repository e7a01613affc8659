#include "export/writers/encode/ProResEncoderComponent.h"

#include "platform/os/UsableCpuCount.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "export/writers/encode/EncoderInput.h"
#include "export/writers/quicktime/QuickTimeSampleDescription.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "platform/prores/ProResEncoder.h"
#include "timeline/EncoderComponents.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace ZarnImageProcessing {

PREncoder* globalProResEncoder[kProResEncoderSlots] = {};
std::mutex globalProResEncoderLock;
std::mutex globalProResEncoderArrayLock[kProResEncoderSlots];
int encoderIdx = 0;

namespace {

void prThreadStartupCallback(void*) {}

boost::shared_ptr<ImageProcessingComponent>
makeProResEncoder(Context* processing, boost::shared_ptr<ExportContext> const& exportContext)
{
    return boost::make_shared<ProResEncoderComponent>(processing, exportContext);
}

int hardwareThreads()
{
    return int(zarn::os::usableCpuCount());
}

// Slots beyond the first hold a codec context and a frame's planes each for the rest of the process: a
// few are enough to keep the cores busy, since every frame is also spread over the encoder's own threads.
int usableSlots()
{
    return std::clamp(hardwareThreads() / 2, 1, kProResEncoderSlots);
}

PREncoder* openSlot(int slot)
{
    std::lock_guard<std::mutex> lock(globalProResEncoderLock);
    if (!globalProResEncoder[slot])
        globalProResEncoder[slot] = PROpenEncoder(hardwareThreads(), prThreadStartupCallback);
    return globalProResEncoder[slot];
}

// The encoder of a slot no other frame is encoding with, its lock held in `held`. A slot opens only when
// every open one is busy, so the slots in use never outnumber the frames the graphs encode at once (those
// the job's memory budget lets it have in flight); with all usable slots busy, the frame waits for one.
PREncoder* takeEncoder(std::unique_lock<std::mutex>& held)
{
    int const usable = usableSlots();
    for (int slot = 0; slot < usable; ++slot) {
        std::unique_lock<std::mutex> lock(globalProResEncoderArrayLock[slot], std::try_to_lock);
        if (!lock.owns_lock())
            continue;
        if (PREncoder* const encoder = openSlot(slot)) {
            held = std::move(lock);
            return encoder;
        }
    }
    static std::atomic<unsigned> next{0};
    int const slot = int(next.fetch_add(1) % unsigned(usable));
    held = std::unique_lock<std::mutex>(globalProResEncoderArrayLock[slot]);
    return openSlot(slot);
}

} // namespace

ProResExportContext::ProResExportContext(std::uint32_t codecType, std::uint32_t& pixelType,
                                         OutputTransformSettings::OtsColorSpace space,
                                         OutputTransformSettings::OtsGamma gamma)
{
    encoderKind = ProRes;
    // Every graph that encodes with this context finds its node through the timeline's hook.
    TIMELINE::setEncoderComponentMaker(ProRes, makeProResEncoder);
    {
        std::lock_guard<std::mutex> lock(globalProResEncoderLock);
        ++encoderIdx;
        encoderSlot = 0;
        if (!globalProResEncoder[encoderSlot])
            globalProResEncoder[encoderSlot] = PROpenEncoder(hardwareThreads(), prThreadStartupCallback);
        encoder = globalProResEncoder[encoderSlot];
        Logger::Instance().log(11, "using encoder: %d", encoderSlot);
    }
    codec = codecType;
    switch (codec) {
    case fourCC("apch"):
    case fourCC("apcn"):
    case fourCC("apco"):
    case fourCC("apcs"):
        pixelType = PixelType_r210;
        break;
    case fourCC("ap4h"):
    case fourCC("ap4x"):
        pixelType = PixelType_ARGB;
        break;
    default:
        Logger::Instance().log(3, "ProResExportContext: unknown codec %.8lx",
                               static_cast<unsigned long>(codec));
    }
    // The frames carry the tags the movie's sample description states; P3 is made Y'CbCr with the Rec.709
    // weights, which is what the matrix says.
    QuickTimeSampleDescription::ColorTags const tags = QuickTimeSampleDescription::colorTags(space, gamma);
    primaries = tags.primaries;
    transfer = tags.transfer;
    matrix = tags.matrix;
}

ProResEncoderComponent::ProResEncoderComponent(Context* processingContext,
                                               boost::shared_ptr<ExportContext> const& exportContext)
    : ImageProcessingComponent(processingContext), exportContext(exportContext)
{
}

ProResEncoderComponent::~ProResEncoderComponent() = default;

boost::shared_ptr<ExportContext>
ProResEncoderComponent::createContext(unsigned long codec, std::uint32_t& pixelType,
                                      OutputTransformSettings::OtsColorSpace space,
                                      OutputTransformSettings::OtsGamma gamma)
{
    return boost::make_shared<ProResExportContext>(std::uint32_t(codec), pixelType, space, gamma);
}

int ProResEncoderComponent::encoderSlots()
{
    return usableSlots();
}

bool ProResEncoderComponent::process()
{
    if (!isReady())
        return false;
    auto const input = encoderInput(parameterSets);
    auto const* prores = dynamic_cast<ProResExportContext const*>(exportContext.get());
    if (!input)
        return false;
    std::uint32_t const type = input->pixelType;
    if (type != PixelType_ARGB && type != PixelType_r210 && type != PixelType_v210) {
        Logger::Instance().log(1, "Invalid pixel type for ProRes Export.");
        return false;
    }
    Logger::Instance().log(11, "ProResEncoderComponent got image: %s", input->about().c_str());
    if (!prores || !prores->encoder || !context || !context->memoryPool)
        return false;

    int const width = int(input->width), height = int(input->height);
    int const maxSize = PRGetCompressedFrameSize(prores->codec, 0, width, height, nullptr);
    if (maxSize <= 0)
        return false;
    auto output = boost::make_shared<HostImageParameter>();
    output->buffer = context->memoryPool->getAuto(std::uint64_t(width) * height * 4, 16);
    if (!output->buffer)
        return false;

    PRCodecHeader const header{prores->codec, 0, 0};
    PRSourceFrame const source{input->buffer.get(), std::int32_t(input->stride),
                               type == PixelType_ARGB ? kPRFormat_b64a : type, width, height};
    auto* destination = static_cast<std::uint8_t*>(output->buffer.get());
    int written = 0;
    int result = 0;
    {
        ZarnPerformanceMonitoring::ContextTimedStat const stat(300);
        std::unique_lock<std::mutex> lock;
        // A stopped export's frames give up here: those queued for the shared encoder never take it.
        if (prores->isStopped())
            return false;
        PREncoder* const encoder = takeEncoder(lock);
        if (!encoder)
            return false;
        // The encoders are shared: this context's own tags go on the slot's before each of its frames.
        std::uint32_t const tags[3][2] = {{kPRPropertyColorPrimaries, prores->primaries},
                                          {kPRPropertyTransferFunction, prores->transfer},
                                          {kPRPropertyColorMatrix, prores->matrix}};
        for (auto const& tag : tags)
            PRSetEncoderProperty(encoder, tag[0], 4, &tag[1]);
        result = PREncodeFrameCancellable(
            encoder, &header, &source, destination + 4, maxSize, &written, true,
            [](void const* context) { return static_cast<ProResExportContext const*>(context)->isStopped(); },
            prores);
    }
    if (result != 0 || written <= 0)
        return false;
    std::uint32_t const size = std::uint32_t(written);
    std::memcpy(destination, &size, 4);
    Logger::Instance().log(11, "+++ ProResEncoderComponent::process() compressed frame size: %lu",
                           static_cast<unsigned long>(size));
    describeCompressedFrame(*output, *input, kCompressedPixelType, size);
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
