#pragma once

#include "imaging/core/Component.h"
#include "imaging/core/Parameter.h"
#include "imaging/core/PixelType.h"
#include "imaging/core/Resource.h"
#include "imaging/core/SubTaskJob.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ZarnImageProcessing {

class Context;

// A component of the processing graph: it collects input parameter sets, runs when it has enough of
// them, and leaves its outputs in `results` for the components of the child nodes.
class ImageProcessingComponent : public Component, public SubTaskJob
{
public:
    explicit ImageProcessingComponent(Context* processingContext);
    ~ImageProcessingComponent() override;

    std::string classId() override { return "com.zarn.ImageProcessingComponent"; }
    std::string friendlyName() override { return "Image Processing"; }
    void abort() override { aborted = true; }
    virtual bool isReady();
    virtual bool process(const ResourceList& available, ResourceList& produced);
    virtual bool beginAsyncTasks() { return true; }
    virtual bool process();
    virtual void addParameters(ParameterSet set);
    virtual void addParameter(boost::shared_ptr<Parameter> parameter);
    virtual void clearParameters();
    virtual void clearResults();
    virtual bool wasAborted() { return aborted; }
    // Why the last process() failed, in words for the user (a file and what its reader said); empty where
    // the component cannot tell.
    virtual std::string failureReason() const { return std::string(); }
    virtual void setStatusMajor(int code) { statusMajor = code; }
    virtual int getStatusMajor() { return statusMajor; }
    virtual void setStatusMinor(int code) { statusMinor = code; }
    virtual int getStatusMinor() { return statusMinor; }

    boost::shared_ptr<Resource> getResource(const ResourceList& list, const std::string& resourceName) const;

    static bool PixelTypeInfo(PixelType type, std::size_t& channels, std::size_t& bitsPerChannel,
                              std::size_t& bitsPerPixel, bool& planar);
    static std::vector<PixelType> AllPixelTypes();
    static std::vector<PixelType> OutputPixelTypes();
    static std::vector<PixelType> ProcessingPixelTypes();
    static std::vector<PixelType> NativeDemosaicPixelTypes();

    std::vector<ParameterSet> parameterSets;
    ParameterSet results;
    Context* context = nullptr;
    std::uint64_t receivedInputs = 0;
    std::uint64_t requiredInputs = 0;
    std::atomic<bool> aborted{false};
    int statusMajor = -1;
    int statusMinor = -1;
    std::string key;
};

} // namespace ZarnImageProcessing
