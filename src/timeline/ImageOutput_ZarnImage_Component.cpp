/*
 * Delivers one image to a frame's image object, either a host image preset through setup or the
 * last suitable one among the inputs. A preset makes the node ready without inputs and wins over
 * them. Without a target, process fails.
 */
#include "timeline/ImageOutput_ZarnImage_Component.h"

#include "frames/TovaZarnImage.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/metal/MetalMemImageParameter.h"

namespace ZarnImageProcessing {

ImageOutput_ZarnImage_Component::ImageOutput_ZarnImage_Component(Context* context)
    : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

void ImageOutput_ZarnImage_Component::setup(boost::shared_ptr<TOVA::TovaZarnImage> const& target)
{
    image = target;
}

// The one-argument setup leaves presetHostImage as it is, so a preset given earlier still wins.
void ImageOutput_ZarnImage_Component::setup(boost::shared_ptr<HostImageParameter> const& hostImage,
                                            boost::shared_ptr<TOVA::TovaZarnImage> const& target)
{
    presetHostImage = hostImage;
    image = target;
}

bool ImageOutput_ZarnImage_Component::isReady()
{
    return presetHostImage || ImageProcessingComponent::isReady();
}

bool ImageOutput_ZarnImage_Component::process()
{
    if (!isReady() || !image)
        return false;
    if (presetHostImage)
        return image->setHostImage(presetHostImage);
    // The last image of the input is the output's own; histograms and metadata travel beside it.
    for (auto set = parameterSets.rbegin(); set != parameterSets.rend(); ++set) {
        for (auto it = set->rbegin(); it != set->rend(); ++it) {
            if (!*it || (*it)->name == "Histogram")
                continue;
            // A Metal image counts as delivered once handed over, while a host image returns
            // setHostImage's own answer.
            if (auto metal = boost::dynamic_pointer_cast<MetalMemImageParameter>(*it)) {
                image->setMetalImage(metal);
                return true;
            }
            if (auto host = boost::dynamic_pointer_cast<HostImageParameter>(*it)) {
                // A host image without a buffer ends the search; earlier images are not tried
                // instead.
                if (!host->buffer)
                    return false;
                return image->setHostImage(host);
            }
        }
    }
    return false;
}

} // namespace ZarnImageProcessing
