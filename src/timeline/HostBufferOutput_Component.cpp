/*
 * Picks the parameters of one kind out of the inputs, stores them on an image and passes them on
 * in results. setup chooses both the image and the buffer type that process matches the inputs
 * against. The image may be null: matching parameters then still go into results.
 */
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

std::string HostBufferOutput_Component::details()
{
    auto held = [this](std::uint32_t kind) { return image && image->getParam(TOVA::HostBufferType{kind}) ? "yes" : "no"; };
    return std::string("Histogram Parameter: ") + held(0) + " Metadata Parameter: " + held(1);
}

bool HostBufferOutput_Component::process()
{
    if (!isReady())
        return false;
    for (auto const& set : parameterSets) {
        for (auto const& parameter : set) {
            if (!parameter)
                continue;
            // Metadata is recognised by its class, a histogram by its name and then its class, so
            // another kind of parameter that happens to be named Histogram is skipped.
            if (bufferType.kind == 1 && boost::dynamic_pointer_cast<HostMetadataParameter>(parameter)) {
                if (image)
                    image->setParam(bufferType, parameter);
                results.push_back(parameter);
            } else if (bufferType.kind == 0 && parameter->name == "Histogram") {
                auto const histogram = boost::dynamic_pointer_cast<HostImageParameter>(parameter);
                if (!histogram)
                    continue;
                // An empty histogram still reaches the children but is not kept as the image's.
                if (image && histogram->buffer)
                    image->setParam(bufferType, parameter);
                results.push_back(parameter);
            }
        }
    }
    // True even when nothing matched, so an input without the wanted parameter is not a failure.
    return true;
}

} // namespace ZarnImageProcessing
