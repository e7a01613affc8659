// The grading components chained in a processing graph: each node's image reaches the next node's component
// and the histogram at the end counts the graded frame.
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/Histogram_SoftwareComponent.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "imaging/cpu/Levels_SoftwareComponent.h"

#include "GradingTestImages.h"

#include <gtest/gtest.h>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

// Publishes one fixed image, or keeps what it is given.
class Endpoint : public ImageProcessingComponent
{
public:
    explicit Endpoint(boost::shared_ptr<Parameter> image)
        : ImageProcessingComponent(nullptr), image(std::move(image))
    {
        // Must test the member: the parameter of the same name has already been moved from and is
        // empty. A source needs no input and can start the graph, while a sink waits for one.
        requiredInputs = this->image ? 0 : 1;
    }
    void addParameters(ParameterSet set) override
    {
        // The pointers are copied before the set is moved to the base class; afterwards it could
        // no longer be read. Keeping them here lets the test inspect them after the graph has run.
        received.insert(received.end(), set.begin(), set.end());
        ImageProcessingComponent::addParameters(std::move(set));
    }
    bool process() override
    {
        // A sink publishes nothing and still reports success, so the end of the chain does not
        // count as a failure.
        if (image)
            results.push_back(image);
        return true;
    }
    boost::shared_ptr<Parameter> image;
    ParameterSet received;
};

boost::shared_ptr<GraphNode> node(boost::shared_ptr<Component> component)
{
    auto n = boost::make_shared<GraphNode>();
    n->addComponent(std::move(component));
    return n;
}

// Builds a table of m * m * m entries of three floats, red varying fastest, in which each entry
// holds its own coordinates with red and blue exchanged. m must be at least 2, because m - 1 is
// the divisor.
boost::shared_ptr<void> swapRedBlue(int m)
{
    auto* table = new float[3 * m * m * m];
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r) {
                // With m = 2, the entry for r = 1, g = 0, b = 0 starts at float 3 and holds (0, 0,
                // 1), so pure red becomes pure blue.
                float* p = table + 3 * (r + m * g + m * m * b);
                p[0] = b / float(m - 1);
                p[1] = g / float(m - 1);
                p[2] = r / float(m - 1);
            }
    // The deleter casts back to float, since an array cannot be deleted through a void pointer.
    return boost::shared_ptr<void>(table, [](void* p) { delete[] static_cast<float*>(p); });
}

TEST(GradingGraphTest, ChainedComponentsGradeAndCountTheFrame)
{
    Context context(3);
    // BGR8 memory order: B 10, G 100, R 200 everywhere.
    auto frame = flat<unsigned char>(PixelType_BGR8, 16, 9, {10, 100, 200});
    auto source = boost::make_shared<Endpoint>(frame);
    auto levels = boost::make_shared<Levels_SoftwareComponent>(&context);
    // Levels and CDL get settings that should leave the frame nearly unchanged, so the exchange of
    // red and blue is the change visible in the histogram.
    ASSERT_TRUE(levels->setup(7, 0, 255, 0, 255, 1));
    auto cdl = boost::make_shared<CDL_Component>(&context);
    cdl->setup({{1, 1, 1}}, {{0, 0, 0}}, {{1, 1, 1}}, 1.0f);
    auto lut = boost::make_shared<LUT3D_Component>(&context);
    lut->setup(swapRedBlue(2), 2);
    auto histogram = boost::make_shared<Histogram_SoftwareComponent>(&context);
    auto sink = boost::make_shared<Endpoint>(nullptr);

    // The nodes form one line: source, levels, CDL, table, histogram, sink. Each is the only child
    // of the one before it, so the order of the addChild calls sets the order of processing.
    auto root = node(source);
    auto chain = node(levels);
    root->addChild(chain);
    auto next = node(cdl);
    chain->addChild(next);
    auto swap = node(lut);
    next->addChild(swap);
    auto count = node(histogram);
    swap->addChild(count);
    count->addChild(node(sink));

    GraphImageProcessor processor(false, nullptr);
    ASSERT_TRUE(processor.processGraph(root, "grading"));
    ASSERT_EQ(sink->received.size(), 1u);
    auto bins = boost::dynamic_pointer_cast<HostImageParameter>(sink->received[0]);
    ASSERT_TRUE(bins);
    // Three blocks of 256 counters with 4 bytes each make 3 * 256 * 4 = 3072 bytes.
    ASSERT_EQ(bins->bufferSize, 3072u);
    // After the swap red holds about 10 and blue about 200: block 0 counts the third byte (red).
    const auto counts = samplesOf<std::uint32_t>(*bins);
    std::uint32_t redNear10 = 0, blueNear200 = 0;
    // Four neighbouring bins are summed because the conversions on the way may shift a value by a
    // step or so.
    for (int v = 8; v <= 11; ++v)
        redNear10 += counts[v];
    for (int v = 198; v <= 201; ++v)
        blueNear200 += counts[512 + v];
    // The frame has a single colour, so all 144 pixels must fall into each window.
    EXPECT_EQ(redNear10, 16u * 9u);
    EXPECT_EQ(blueNear200, 16u * 9u);
}

} // namespace
