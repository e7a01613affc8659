/*
 * Finds the one device image a component works on: take() checks the component's state first, then
 * lets first() search the parameter sets in order.
 */
#include "imaging/opencl/OCLComponentInput.h"

#include "core/Logger.h"

namespace ZarnImageProcessing {

boost::shared_ptr<CLMemImageParameter> OCLComponentInput::first(const std::vector<ParameterSet>& sets)
{
    for (const ParameterSet& set : sets)
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if (auto image = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter))
                return image;
    // Sets without a device image are passed over, so the hit may come from a later set.
    return boost::shared_ptr<CLMemImageParameter>();
}

boost::shared_ptr<CLMemImageParameter> OCLComponentInput::take(OpenCLComponent& component)
{
    if (!component.isReady())
        return boost::shared_ptr<CLMemImageParameter>();
    // The separate test for emptiness matters when requiredInputs is 0, where the size comparison
    // alone would let an empty list through.
    if (component.parameterSets.size() < component.requiredInputs || component.parameterSets.empty()) {
        Logger::Instance().log(4, "Not enough parameters to OCL effect");
        return boost::shared_ptr<CLMemImageParameter>();
    }
    boost::shared_ptr<CLMemImageParameter> image = first(component.parameterSets);
    if (!image || !image->buffer)
        return boost::shared_ptr<CLMemImageParameter>();
    return image;
}

} // namespace ZarnImageProcessing
