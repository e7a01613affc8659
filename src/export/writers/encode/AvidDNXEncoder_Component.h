// The graph node that compresses an export's output image to one DNx frame with the export's own encoder.
#pragma once

#include "timeline/ExportContext.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"
#include "look/OutputTransformSettings.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <mutex>

struct DNXEncoder;

namespace ZarnImageProcessing {

// Logs a negative DNx library result with the library's text; answers the result.
int GetErrorMessage(int result);

class AvidDNXExportContext : public ExportContext
{
public:
    // The compression ID, the pixel type delivered and the row bytes of one requested ID at a size.
    struct Layout
    {
        std::uint32_t compressionID = 0;
        std::uint32_t pixelType = 0;
        std::uint32_t bitDepth = 0;
        std::uint32_t formatValue = 0;
        std::uint32_t componentType = 0;
        std::uint32_t otherValue = 0;
        std::uint32_t rowBytes = 0;
    };
    // False for an ID outside the table.
    static bool layoutFor(unsigned long requestedID, int width, int height, Layout& layout);

    AvidDNXExportContext(unsigned long compressionID, int width, int height, std::uint32_t& pixelType,
                         OutputTransformSettings::OtsColorSpace space, OutputTransformSettings::OtsGamma gamma);
    ~AvidDNXExportContext() override;
    AvidDNXExportContext(AvidDNXExportContext const&) = delete;
    AvidDNXExportContext& operator=(AvidDNXExportContext const&) = delete;

    bool initialised = false;
    // Why the encoder could not be set up: the codec's result, kDNXOutOfMemoryErr when the system had no
    // memory for it.
    int setupResult = 0;
    std::uint32_t compressionID = 0;
    int width = 0;
    int height = 0;
    OutputTransformSettings::OtsColorSpace colorSpace = 1;
    OutputTransformSettings::OtsGamma gamma = 1005;
    std::mutex mutex;
    DNXEncoder* encoder = nullptr;

private:
    bool libraryOpen = false;
};

class AvidDNXEncoder_Component : public ImageProcessingComponent
{
public:
    static constexpr std::uint32_t kCompressedPixelType = 0x0FFF0001;

    AvidDNXEncoder_Component(Context* processingContext, boost::shared_ptr<ExportContext> const& exportContext);
    ~AvidDNXEncoder_Component() override;

    // Empty when the codec could not be set up; `noMemory`, when given, says whether the system had no
    // memory for it.
    static boost::shared_ptr<ExportContext> createContext(unsigned long compressionID, int width, int height,
                                                          std::uint32_t& pixelType,
                                                          OutputTransformSettings::OtsColorSpace space,
                                                          OutputTransformSettings::OtsGamma gamma,
                                                          bool* noMemory = nullptr);
    static void destroyContext(boost::shared_ptr<ExportContext> context);

    std::string classId() override { return "com.zarn.AvidDNXEncoder_Component"; }
    std::string friendlyName() override { return "Avid DNX Encoder"; }
    std::string details() override { return "Avid DNX Encoder"; }
    bool process() override;

    boost::shared_ptr<ExportContext> exportContext;
};

} // namespace ZarnImageProcessing
