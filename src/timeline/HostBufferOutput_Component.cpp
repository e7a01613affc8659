#include "timeline/HostBufferOutput_Component.h"

#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/HostMetadataParameter.h"

namespace ZarnImageProcessing {

HostBufferOutput_Component::HostBufferOutput_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

void HostBufferOutput_Component::setup(boost::shared_ptr<TOVA::TovaZarnImage> const& target,
                                       TOVA::HostBufferType const& type)
{
    image = target;
    bufferType = type;
}

bool HostBufferOutput_Component::process()
{
    if (!isReady())
        return false;
    for (auto const& set : parameterSets) {
        for (auto const& parameter : set) {
            if (!parameter)
                continue;
            bool const wanted = bufferType.kind == 1
                                    ? bool(boost::dynamic_pointer_cast<HostMetadataParameter>(parameter))
                                    : parameter->name == "Histogram" &&
                                          boost::dynamic_pointer_cast<HostImageParameter>(parameter);
            if (!wanted)
                continue;
            if (image)
                image->setParam(bufferType, parameter);
            results.push_back(parameter);
        }
    }
    return true;
}

} // namespace ZarnImageProcessing
