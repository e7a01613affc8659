// The graph node that compresses an export's output image to one ProRes frame. Every ProRes export shares
// a few encoders, one per slot, so that the frames of several graphs encode at once; each context keeps its
// own colour tags, which are set on the slot's encoder for each of its frames.
#pragma once

#include "timeline/ExportContext.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"
#include "look/OutputTransformSettings.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <mutex>

struct PREncoder;

namespace ZarnImageProcessing {

// The process-wide encoders, each used by one frame at a time under its slot's lock.
constexpr int kProResEncoderSlots = 4;
extern PREncoder* globalProResEncoder[kProResEncoderSlots];
extern std::mutex globalProResEncoderLock;
extern std::mutex globalProResEncoderArrayLock[kProResEncoderSlots];

class ProResExportContext : public ExportContext
{
public:
    ProResExportContext(std::uint32_t codec, std::uint32_t& pixelType, OutputTransformSettings::OtsColorSpace space,
                        OutputTransformSettings::OtsGamma gamma);

    PREncoder* encoder = nullptr;
    std::uint32_t codec = 0;
    int encoderSlot = 0;
    std::uint32_t primaries = 2;
    std::uint32_t transfer = 2;
    std::uint32_t matrix = 2;
};

class ProResEncoderComponent : public ImageProcessingComponent
{
public:
    static constexpr std::uint32_t kCompressedPixelType = 0xFFFF0000;

    ProResEncoderComponent(Context* processingContext, boost::shared_ptr<ExportContext> const& exportContext);
    ~ProResEncoderComponent() override;

    static boost::shared_ptr<ExportContext> createContext(unsigned long codec, std::uint32_t& pixelType,
                                                          OutputTransformSettings::OtsColorSpace space,
                                                          OutputTransformSettings::OtsGamma gamma);

    std::string classId() override { return "com.zarn.ProResEncoderComponent"; }
    std::string friendlyName() override { return "ProRes Encoder"; }
    std::string details() override { return "ProRes Encoder"; }
    bool process() override;

    // How many frames encode at once at most, one on each slot.
    static int encoderSlots();

    boost::shared_ptr<ExportContext> exportContext;
};

} // namespace ZarnImageProcessing
