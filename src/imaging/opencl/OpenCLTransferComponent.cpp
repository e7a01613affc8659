/*
 * Routes parameter sets by what they hold: device images go through the OpenCL path of the base
 * class, while sets of host parameters are appended to the results unchanged. Parameters are
 * passed on as shared pointers, so no pixels are copied here.
 */
#include "imaging/opencl/OpenCLTransferComponent.h"

#include "imaging/opencl/OCLResource.h"

namespace ZarnImageProcessing {

OpenCLTransferComponent::OpenCLTransferComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
}

bool OpenCLTransferComponent::process(const ResourceList& available, ResourceList&)
{
    // Without an OCLStream resource of the right type, the previous resource and stream id stay in
    // place.
    if (auto stream = boost::dynamic_pointer_cast<OCLResource>(getResource(available, "OCLStream"))) {
        resource = stream;
        streamId = stream->streamId;
    }
    return process();
}

bool OpenCLTransferComponent::process()
{
    if (!isReady() || parameterSets.empty() || parameterSets.front().empty())
        return false;
    // Whether the last non-empty set holds a device image; what comes before it in that set is kept.
    ParameterSet collected;
    bool device = false;
    for (const ParameterSet& set : parameterSets) {
        if (set.empty())
            continue;
        // Reset for each non-empty set, so the last one decides the route.
        device = false;
        for (const boost::shared_ptr<Parameter>& parameter : set) {
            if (boost::dynamic_pointer_cast<CLMemImageParameter>(parameter)) {
                device = true;
                break;
            }
            collected.push_back(parameter);
        }
    }
    if (device)
        return OpenCLComponent::process();
    // Results are appended to, not replaced, so earlier entries also count towards the return
    // value.
    results.insert(results.end(), collected.begin(), collected.end());
    return !results.empty();
}

// Passes on the device images in their order and skips other parameters; finding none is still a
// success.
bool OpenCLTransferComponent::processOpenCL()
{
    if (!isReady() || parameterSets.empty())
        return false;
    for (const ParameterSet& set : parameterSets)
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if (auto image = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter))
                results.push_back(image);
    return true;
}

} // namespace ZarnImageProcessing
