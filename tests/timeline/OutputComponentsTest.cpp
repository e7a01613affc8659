// The leaves of a frame's graph: the image output with and without a host image given in advance, and the
// side-buffer output for each buffer kind.
#include "timeline/HostBufferOutput_Component.h"
#include "timeline/ImageOutput_ZarnImage_Component.h"

#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "imaging/metal/MetalMemImageParameter.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

using namespace ZarnImageProcessing;

namespace {

// Makes an RGBA parameter with 4 bytes a pixel: 16 x 8 gives a stride of 64 and 512 zeroed bytes.
// Without a buffer the sizes are still set, so a parameter that describes an image but holds none
// can be tried.
boost::shared_ptr<HostImageParameter> hostImage(int width, int height, bool withBuffer = true,
                                                std::string const& name = "Image")
{
    auto image = boost::make_shared<HostImageParameter>();
    image->name = name;
    image->width = std::uint64_t(width);
    image->height = std::uint64_t(height);
    image->pixelType = PixelType_RGBA;
    image->stride = std::uint64_t(width) * 4;
    image->bufferSize = image->stride * std::uint64_t(height);
    if (withBuffer) {
        auto* bytes = new std::uint8_t[image->bufferSize]();
        // The deleter casts back because delete[] needs the type the array was made with.
        image->buffer = boost::shared_ptr<void>(bytes, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    }
    return image;
}

boost::shared_ptr<TOVA::TovaZarnImage> target()
{
    return boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(8), std::uint64_t(4), ZarnImage::RGB16I);
}

} // namespace

TEST(OutputComponents, ImageOutputDeliversAPresetImageWithoutInputsAndAMetalImageAlone)
{
    Context processing(1);
    auto const preset = hostImage(16, 8);
    auto const image = target();
    ImageOutput_ZarnImage_Component output(&processing);
    EXPECT_FALSE(output.isReady());
    output.setup(preset, image);
    ASSERT_TRUE(output.isReady());
    ASSERT_TRUE(output.process());
    // The pointer is the same, so the target shares the preset's buffer and the pixels are not
    // copied, although the target was made 8 x 4 and the preset is 16 x 8.
    EXPECT_EQ(image->getImageBuffer(), static_cast<unsigned short*>(preset->buffer.get()));
    EXPECT_EQ(output.friendlyName(), "ZarnImage ImageOutput");

    auto const metal = boost::make_shared<MetalMemImageParameter>("Image");
    auto const other = target();
    ImageOutput_ZarnImage_Component metalOutput(&processing);
    metalOutput.setup(other);
    // With no preset given to setup, the image has to come in as a parameter; the target gets this
    // very Metal parameter.
    metalOutput.addParameters({metal});
    ASSERT_TRUE(metalOutput.process());
    EXPECT_EQ(other->getMetalImage(), metal);
}

TEST(OutputComponents, HostBufferOutputKeepsOnlyWhatItsKindAsksFor)
{
    // The two flags differ: passedOn says that the input appears in results, kept that the target
    // image holds a parameter under that kind.
    Context processing(1);
    auto const metadata = boost::make_shared<HostMetadataParameter>();
    struct Case
    {
        std::uint32_t kind;
        boost::shared_ptr<Parameter> input;
        bool passedOn;
        bool kept;
        char const* details;
    };
    auto const histogram = hostImage(256, 1, true, "Histogram");
    // Kind 0 takes the histogram and kind 1 the metadata; 7 matches neither. A histogram without a
    // buffer is passed on but not kept, and details() then says no as well.
    for (Case const& c : {
             Case{0, histogram, true, true, "Histogram Parameter: yes Metadata Parameter: no"},
             Case{0, hostImage(256, 1, false, "Histogram"), true, false, "Histogram Parameter: no Metadata Parameter: no"},
             Case{1, metadata, true, true, "Histogram Parameter: no Metadata Parameter: yes"},
             Case{7, histogram, false, false, "Histogram Parameter: no Metadata Parameter: no"},
         }) {
        SCOPED_TRACE(c.kind);
        auto const image = target();
        HostBufferOutput_Component output(&processing);
        output.setup(image, TOVA::HostBufferType{c.kind});
        output.addParameters({hostImage(8, 4), c.input});
        EXPECT_TRUE(output.process());
        // The check for empty comes first because kind 7 leaves results without an element 0.
        EXPECT_EQ(!output.results.empty() && output.results[0] == c.input, c.passedOn);
        EXPECT_EQ(output.results.size(), c.passedOn ? 1u : 0u) << "the picture beside it goes no further";
        EXPECT_EQ(bool(image->getParam(TOVA::HostBufferType{c.kind})), c.kept);
        EXPECT_EQ(output.details(), c.details);
    }
}
