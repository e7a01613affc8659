/*
 * Checks how a look, given as a list of effects, becomes a line of graph nodes for Metal, OpenCL
 * and the CPU, and that these lines really grade a frame. The parameterized tests build graphs
 * without running them: shape() hangs the line below a head node, and shapeBelow() turns it into a
 * text such as " > LUT3D > CDL" to compare. The run tests at the end feed a small flat frame
 * through a finished line and read the pixels back. All of them depend on the attachment node,
 * which the builder fills in when it is null, and on the tail it returns.
 */
#include "ClipTestSupport.h"
#include "support/TempDir.h"

#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImage1DLutEffect.h"
#include "effects/ZarnImage3DLutEffect.h"
#include "effects/ZarnImageAlchemyGroupEffect.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageFilmGrainEffect.h"
#include "effects/ZarnImageHighPassEffect.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "effects/ZarnImageUnsharpMaskEffect.h"
#include "frames/Context.h"
#include "imaging/core/Context.h"
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/GradingTestImages.h"
#include "imaging/cpu/Transfer_Component.h"
#include "imaging/metal/Context.h"
#include "imaging/metal/MetalMemImageParameter.h"
#include "imaging/metal/components/LUT3D_MetalComponent.h"
#include "imaging/metal/components/Levels_MetalComponent.h"
#include "imaging/metal/components/Saturation_MetalComponent.h"
#include "imaging/opencl/CLMemImageParameter.h"
#include "imaging/opencl/Context.h"
#include "imaging/opencl/OpenCLComponent.h"
#include "imaging/opencl/OpenCLTestContext.h"

#include <QFile>

#include <boost/any.hpp>
#include <boost/core/demangle.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace ZarnImageProcessing;
using TOVA::Clip;
typedef boost::shared_ptr<ZarnImageEffect> EffectPtr;

namespace {

// The kind of a component, the same for the three back ends ("Saturation", "LUT3D", "Transfer", ...).
std::string kindOf(boost::shared_ptr<Component> const& component)
{
    // Dereferencing the pointer makes typeid report the component's actual class and not
    // Component. The part after the last colon is kept; a name without a namespace has no colon,
    // and rfind() then gives npos, which plus 1 is 0 and keeps the whole name.
    std::string name = boost::core::demangle(typeid(*component).name());
    name = name.substr(name.rfind(':') + 1);
    // Tested before the suffixes, so that each class with Transfer in its name reads the same,
    // whatever surrounds the word.
    if (name.find("Transfer") != std::string::npos)
        return "Transfer";
    for (char const* suffix : {"_MetalComponent", "_OCLComponent", "_SoftwareComponent", "_Component"}) {
        const std::string s(suffix);
        // The length test comes first because the subtraction of unsigned sizes would wrap round
        // for a name shorter than the suffix. LUT3D_MetalComponent loses _MetalComponent and
        // leaves LUT3D.
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            return name.substr(0, name.size() - s.size());
    }
    return name;
}

// The shape below a node: the line joined by " > ", a leaf beside it written "+Kind".
std::string shapeBelow(boost::shared_ptr<GraphNode> const& node)
{
    std::string text;
    boost::shared_ptr<GraphNode> next;
    for (auto const& child : node->children) {
        // A histogram counts as a side leaf when the node has another child to carry the line on.
        // As the sole child it is the line itself and is written with " > ".
        if (child->children.empty() && kindOf(child->components.at(0)) == "Histogram" &&
            node->children.size() > 1)
            text += " +Histogram";
        else
            next = child;
    }
    // The side leaf has been written by now, so it stands before the rest of the line, as in "
    // +Histogram > Transfer". The recursion ends at a node without children. Should a node have
    // several other children, the last one is followed.
    if (next)
        text += " > " + kindOf(next->components.at(0)) + shapeBelow(next);
    return text;
}

// Sets properties by display name or by key name, and returns the same effect so that calls can be
// nested. A name that matches no property fails the test; otherwise a misspelt one would leave the
// effect neutral and could make an empty shape look right.
EffectPtr with(EffectPtr effect, std::initializer_list<std::pair<char const*, QVariant>> values)
{
    for (auto const& [name, value] : values) {
        bool found = false;
        for (auto const& property : effect->getProperties()) {
            if (property->getName() == QLatin1String(name) || property->getKeyName() == QLatin1String(name)) {
                property->setValue(value);
                found = true;
            }
        }
        EXPECT_TRUE(found) << name;
    }
    return effect;
}

EffectPtr saturation(double value)
{
    return with(EffectPtr(new ZarnImageSaturationEffect), {{"Saturation", value}});
}

QVariantList list(std::initializer_list<double> values)
{
    QVariantList result;
    for (double v : values)
        result << v;
    return result;
}

enum Builder
{
    MetalBuilder,
    OpenCLBuilder,
    SoftwareBuilder
};

// Runs each test once per builder. The contexts are members, so the pointers stored in the
// constructor stay valid for the whole test. Metal is not enabled here and no graph is processed:
// what counts is which nodes come into being.
class EffectsGraphTest : public ::testing::TestWithParam<Builder>
{
protected:
    EffectsGraphTest()
    {
        contexts.imageProcessingContext = &processing;
        contexts.metalContext = &metal;
        contexts.openCLContext = &opencl;
    }

    // attach goes by reference because the builder may replace it: a null one receives the first
    // node made. The frame is 64 by 32, and the pixel type is an argument because some effects are
    // left out for certain types.
    Clip::NodePtr build(Clip::NodePtr& attach, Clip::EffectList const& effects, bool fullRender = true,
                        PixelType pixelType = PixelType_RB6I)
    {
        const PlxFrameData frame{64, 32, 5};
        switch (GetParam()) {
        case MetalBuilder:
            return clip->createMetalEffectsGraph(&contexts, attach, frame, pixelType, effects, fullRender);
        case OpenCLBuilder:
            return clip->createOCLEffectsGraph(&contexts, attach, frame, pixelType, effects, fullRender);
        case SoftwareBuilder:
            return clip->createSoftwareEffectsGraph(&contexts, attach, frame, pixelType, effects, fullRender);
        }
        // Reached just for a value outside the enum, since the three cases return.
        return {};
    }
    // The line built behind a head node.
    std::string shape(Clip::EffectList const& effects, bool fullRender = true,
                      PixelType pixelType = PixelType_RB6I)
    {
        // The head holds a component so that it is a complete node, and shapeBelow() leaves it out
        // of the text. attach must still be the head afterwards: the line goes below a node that
        // is given, not in its place.
        Clip::NodePtr head(new GraphNode);
        head->addComponent(boost::shared_ptr<Component>(new Transfer_Component(&processing)));
        Clip::NodePtr attach = head;
        build(attach, effects, fullRender, pixelType);
        EXPECT_EQ(attach, head);
        return shapeBelow(head);
    }
    // A 3D LUT file of edge 2 in the temporary folder: the identity, or red and blue swapped.
    QString cube(char const* name, bool swap)
    {
        const QString path = QString::fromStdString(dir.file(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LUT_3D_SIZE 2\n");
        // Red runs fastest and blue slowest, the order of a .cube file. With swap the entry for
        // red 1, green 0, blue 0 is written as 0 0 1, which exchanges red and blue. The file is
        // closed when the function returns, before an effect reads it.
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r)
                    file.write(QString("%1 %2 %3\n").arg(swap ? b : r).arg(g).arg(swap ? r : b).toLatin1());
        return path;
    }
    EffectPtr lut3d(QString const& path)
    {
        // The effect asks for an edge of 17 while the file has 2, so a table of another edge
        // length in a finished node can be told apart from both.
        return with(EffectPtr(new ZarnImage3DLutEffect), {{"lut_path", path}, {"edge_length", 17}});
    }
    EffectPtr cdl(double slopeRed)
    {
        return with(EffectPtr(new ZarnImageCDLEffect), {{"cdl_slope", list({slopeRed, 1, 1})}});
    }

    ZarnImageProcessing::Context processing{2};
    Metal::Context metal;
    ::OpenCL::Context opencl;
    TOVA::Context contexts;
    boost::shared_ptr<pellix::test::TestClip> clip = pellix::test::makeTestClip();
    pellix::test::TempDir dir;
};

} // namespace

TEST_P(EffectsGraphTest, EmptyListsAndEmptyAttachmentNodes)
{
    // An empty look makes no node: the tail is null and a null attachment stays null.
    Clip::NodePtr empty;
    EXPECT_FALSE(build(empty, {}));
    EXPECT_FALSE(empty);

    Clip::NodePtr attach;
    // A single effect with a null attachment puts its node into attach. It is the first and the
    // last of the line at once, hence equal to the tail.
    auto tail = build(attach, {with(EffectPtr(new ZarnImageAlchemyGroupEffect), {{"Alchemy", 0.5}})});
    ASSERT_TRUE(attach);
    EXPECT_EQ(tail, attach);
    EXPECT_EQ(kindOf(attach->components.at(0)), "Alchemy");
    EXPECT_TRUE(attach->children.empty());
}

TEST_P(EffectsGraphTest, NeutralValuesBuildNothing)
{
    // The group makes up to three nodes, one for each amount in use. Alchemy is left at its
    // default and Skin is below zero, so Clarity alone remains. With three positive amounts the
    // order is fixed as Alchemy, Clarity, Skin.
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImageAlchemyGroupEffect), {{"Clarity", 0.3}, {"Skin", -0.2}})}),
              " > Clarity");
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImageAlchemyGroupEffect),
                          {{"Alchemy", 0.2}, {"Clarity", 0.3}, {"Skin", 0.4}})}),
              " > Alchemy > Clarity > Skin");
    // The back ends differ here: Metal builds a node even for the neutral saturation of 1, the
    // others build none. Expectations for looks with such an effect have to depend on the builder.
    EXPECT_EQ(shape({saturation(1.0)}), GetParam() == MetalBuilder ? " > Saturation" : "");
    EXPECT_EQ(shape({saturation(1.5)}), " > Saturation");
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImageUnsharpMaskEffect), {{"Amount", 0.0}})}), "");
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImageUnsharpMaskEffect), {{"Amount", 1.0}, {"Radius", 2.0}})}),
              " > UnsharpMask");
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImageHighPassEffect), {{"Radius", 3.0}})}), " > HighPass");
    // The same high pass that gives a node for the default pixel type is dropped for
    // PixelType_RBHF.
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImageHighPassEffect), {{"Radius", 3.0}})}, true, PixelType_RBHF),
              "");
    EXPECT_EQ(shape({cdl(1.0)}), "");
    EXPECT_EQ(shape({cdl(1.2)}), " > CDL");

    EffectPtr disabled = saturation(1.5);
    // Being disabled outweighs the value: 1.5 would build a node, as seen above.
    disabled->setEnabled(false);
    EXPECT_EQ(shape({disabled}), "");
}

TEST_P(EffectsGraphTest, FilmGrainNeedsAFullRenderAndAnIntegerType)
{
    EffectPtr grain =
        with(EffectPtr(new ZarnImageFilmGrainEffect), {{"Grain Strength", 0.5}, {"Grain Size", 1.0}});
    // Grain needs both conditions together. The second line takes away the full render and the
    // third the integer type, and either is enough to drop the node.
    EXPECT_EQ(shape({grain}), " > FilmGrain");
    EXPECT_EQ(shape({grain}, false), "");
    EXPECT_EQ(shape({grain}, true, PixelType_RBHA), "");
}

TEST_P(EffectsGraphTest, LevelsChannelsHistogramAndPassThrough)
{
    EffectPtr neutral(new ZarnImageLevelsEffect);
    // Neutral levels do not vanish as other neutral effects do: they leave a Transfer node that
    // passes the image on, so the line still has a node at this place.
    EXPECT_EQ(shape({neutral}), " > Transfer");
    // The histogram appears for a full render with PixelType_BGR8. It hangs beside the Transfer
    // node and not in the line, so the image does not pass through it. With the default pixel
    // type, or without the full render, it is left out.
    EXPECT_EQ(shape({neutral}, true, PixelType_BGR8), " +Histogram > Transfer");
    EXPECT_EQ(shape({neutral}, false, PixelType_BGR8), " > Transfer");

    // The five numbers are input black, gamma, input white, output black and output white. An
    // input black of 10 is enough to make the list count as an adjustment.
    EffectPtr red = with(EffectPtr(new ZarnImageLevelsEffect), {{"levels_red", list({10, 1, 255, 0, 255})}});
    EXPECT_EQ(shape({red}), " > Levels");
    EffectPtr both = with(EffectPtr(new ZarnImageLevelsEffect), {{"levels_rgb", list({0, 1.2, 255, 0, 255})},
                                                                 {"levels_blue", list({0, 1, 200, 0, 255})}});
    // One node for the common rgb values and another for the blue channel, since both lists differ
    // from the neutral one.
    EXPECT_EQ(shape({both}), " > Levels > Levels");
    // A short list takes the defaults for what it lacks.
    EffectPtr shortList = with(EffectPtr(new ZarnImageLevelsEffect), {{"levels_green", list({0, 1})}});
    // Filled up, the list 0, 1 becomes the neutral 0, 1, 255, 0, 255, so the result is the
    // pass-through node again.
    EXPECT_EQ(shape({shortList}), " > Transfer");
}

TEST_P(EffectsGraphTest, LutChainsFoldIntoOneNode)
{
    const QString a = cube("a.cube", false);
    const QString b = cube("b.cube", true);
    // Two cubes in direct succession are combined into one table, which saves a node and a pass
    // over the image.
    EXPECT_EQ(shape({lut3d(a), lut3d(b)}), " > LUT3D");
    // Any node between two cubes ends the run: the second cube applies after it, in the look's order.
    const QString curve = QString::fromStdString(dir.file("curve.cube"));
    QFile curveFile(curve);
    ASSERT_TRUE(curveFile.open(QIODevice::WriteOnly));
    curveFile.write("LUT_1D_SIZE 2\n1 0 0\n0 1 1\n");
    // Closed by hand because the object lives on to the end of the test, and the lines must have
    // reached the disk before the effect reads the file.
    curveFile.close();
    EffectPtr const levels =
        with(EffectPtr(new ZarnImageLevelsEffect), {{"levels_red", list({10, 1, 255, 0, 255})}});
    EffectPtr const highPass = with(EffectPtr(new ZarnImageHighPassEffect), {{"Radius", 2.0}});
    EXPECT_EQ(shape({lut3d(a), cdl(1.2), lut3d(b)}), " > LUT3D > CDL > LUT3D");
    EXPECT_EQ(shape({lut3d(a), with(EffectPtr(new ZarnImage1DLutEffect), {{"lut_path", curve}}), lut3d(b)}),
              " > LUT3D > LUT1D > LUT3D");
    // Four effects give three nodes: the cube before the levels stands alone, and the two after
    // them fold together.
    EXPECT_EQ(shape({lut3d(a), levels, lut3d(b), lut3d(a)}), " > LUT3D > Levels > LUT3D");
    EXPECT_EQ(shape({lut3d(a), highPass, lut3d(b)}), " > LUT3D > HighPass > LUT3D");
    // What builds no node keeps the run open.
    EXPECT_EQ(shape({lut3d(a), cdl(1.0), lut3d(b)}), " > LUT3D");
    EXPECT_EQ(shape({lut3d(a), saturation(1.5), lut3d(b)}), " > LUT3D > Saturation > LUT3D");
    // A neutral saturation ends the run of cubes even where it builds no node, unlike the neutral
    // CDL above. OpenCL and the CPU therefore get two LUT3D nodes in a row, and Metal gets its
    // saturation node between them.
    EXPECT_EQ(shape({lut3d(a), saturation(1.0), lut3d(b)}),
              GetParam() == MetalBuilder ? " > LUT3D > Saturation > LUT3D" : " > LUT3D > LUT3D");
    // A cube whose file is missing is passed over. It adds no node and does not break the run, so
    // its neighbours still fold.
    EXPECT_EQ(shape({lut3d(a), lut3d(QString::fromStdString(dir.file("missing.cube"))), lut3d(b)}),
              " > LUT3D");
    EffectPtr off = saturation(1.5);
    off->setEnabled(false);
    EXPECT_EQ(shape({lut3d(a), off, lut3d(b)}), " > LUT3D");
    EffectPtr grain = with(EffectPtr(new ZarnImageFilmGrainEffect), {{"Grain Strength", 0.5}});
    // Grain left out for want of a full render still ends the run, giving two cubes. Grain left
    // out because of the pixel type, in the next check, does not, giving one.
    EXPECT_EQ(shape({lut3d(a), grain, lut3d(b)}, false), " > LUT3D > LUT3D");
    EXPECT_EQ(shape({lut3d(a), grain, lut3d(b)}, true, PixelType_RBHF), " > LUT3D");

    // What follows looks inside the Metal component class, so the other builders stop here.
    if (GetParam() != MetalBuilder)
        return;
    // The chain's node is set up with the first file at its edge, then with the combined table at 32.
    Clip::NodePtr attach;
    build(attach, {lut3d(a), lut3d(b)});
    auto lut = boost::dynamic_pointer_cast<LUT3D_MetalComponent>(attach->components.at(0));
    ASSERT_TRUE(lut);
    // The edge is 32 although both effects ask for 17, which shows that the node holds the
    // combined table and not the first file's.
    EXPECT_EQ(lut->edgeLength(), 32);
    EXPECT_TRUE(lut->table());
    // The result stays on the device, since nothing has asked for it in host memory.
    EXPECT_FALSE(lut->transferToHost);
}

TEST_P(EffectsGraphTest, MissingAndUnsupported1DLuts)
{
    LogCapture log;
    const QString missing = QString::fromStdString(dir.file("missing.txt"));
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImage1DLutEffect), {{"lut_path", missing}})}), "");
    // A missing file is passed over without a log entry. This must be checked before the second
    // half, which writes such an entry into the same capture.
    EXPECT_EQ(log.count("Error loading 1D LUT"), 0);

    const QString odd = QString::fromStdString(dir.file("table.xyz"));
    // This file exists and has readable numbers, so what is refused is its extension. The effect
    // builds no node and logs the error once, with the full path.
    QFile file(odd);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0 0 0\n1 1 1\n");
    file.close();
    EXPECT_EQ(shape({with(EffectPtr(new ZarnImage1DLutEffect), {{"lut_path", odd}})}), "");
    EXPECT_EQ(log.count("Error loading 1D LUT " + odd.toStdString() + ". Error: Unsupported file type."), 1);
}

INSTANTIATE_TEST_SUITE_P(Builders, EffectsGraphTest,
                         ::testing::Values(MetalBuilder, OpenCLBuilder, SoftwareBuilder),
                         [](::testing::TestParamInfo<Builder> const& info) {
                             // Gives the instances readable names in place of numbers. GoogleTest
                             // accepts letters, digits and underscores in them, so a name added
                             // here must keep to those.
                             return std::string(info.param == MetalBuilder    ? "Metal"
                                                : info.param == OpenCLBuilder ? "OpenCL"
                                                                              : "Software");
                         });

namespace {

// Publishes one image, or keeps what reaches it.
class Endpoint : public ImageProcessingComponent
{
public:
    // With an image this is the source at the head of a graph, with null the sink at its end.
    explicit Endpoint(boost::shared_ptr<Parameter> image)
        : ImageProcessingComponent(nullptr), image(std::move(image))
    {
        // this-> is needed: the parameter has the same name and has been moved from, so a plain
        // image would be empty and a source would wait for an input. A source needs none and can
        // start at once, a sink waits for one.
        requiredInputs = this->image ? 0 : 1;
    }
    void addParameters(ParameterSet set) override
    {
        // Copied before the set is moved into the base class; afterwards it could be empty.
        // received belongs to the test and keeps what arrived after the graph has run.
        received.insert(received.end(), set.begin(), set.end());
        ImageProcessingComponent::addParameters(std::move(set));
    }
    // A source publishes its image. A sink has nothing to publish and still reports success, so
    // the run does not count as failed.
    bool process() override
    {
        if (image)
            results.push_back(image);
        return true;
    }
    boost::shared_ptr<Parameter> image;
    ParameterSet received;
};

} // namespace

// The same look on the CPU: the line runs and grades the frame.
TEST(EffectsGraphRunTest, CpuLineGradesTheFrame)
{
    ZarnImageProcessing::Context processing(2);
    TOVA::Context contexts;
    contexts.imageProcessingContext = &processing;
    auto clip = pellix::test::makeTestClip();
    // Blue 10, green 100 and red 200 are far apart, so equal channels at the end cannot come from
    // the input.
    auto frame = gradingtest::flat<unsigned char>(PixelType_BGR8, 8, 4, {10, 100, 200});
    Clip::NodePtr head(new GraphNode);
    head->addComponent(boost::shared_ptr<Component>(new Endpoint(frame)));
    Clip::NodePtr attach = head;
    // Saturation 0 turns every pixel grey.
    Clip::NodePtr tail = clip->createSoftwareEffectsGraph(&contexts, attach, PlxFrameData{8, 4, 0},
                                                          PixelType_BGR8, {saturation(0.0)}, true);
    auto sink = boost::make_shared<Endpoint>(nullptr);
    Clip::NodePtr end(new GraphNode);
    end->addComponent(sink);
    // The sink goes below the tail the builder returned, which ensures that it receives the output
    // of the whole line and not that of an earlier node.
    tail->addChild(end);
    GraphImageProcessor processor(false, nullptr);
    ASSERT_TRUE(processor.processGraph(head, "look"));
    ASSERT_EQ(sink->received.size(), 1u);
    auto graded = boost::dynamic_pointer_cast<HostImageParameter>(sink->received[0]);
    ASSERT_TRUE(graded);
    auto const* p = static_cast<unsigned char const*>(graded->buffer.get());
    // The first pixel's three bytes may differ by 1, which leaves room for rounding.
    EXPECT_NEAR(p[0], p[1], 1);
    EXPECT_NEAR(p[1], p[2], 1);
}

// The Metal line carries the builder's values and grades the frame as the CPU line does.
TEST(EffectsGraphRunTest, MetalLineCarriesTheSetupAndGradesAsTheCpu)
{
    ZarnImageProcessing::Context processing(2);
    // The provider is static and so process-wide. It is set before the context is made, reports no
    // OpenCL devices, and is cleared at the end so that later tests do not inherit it.
    Metal::Context::setOpenCLDeviceListProvider([] { return std::vector<Metal::OpenCLDeviceRecord>(); });
    Metal::Context metal;
    ASSERT_TRUE(metal.enable());
    TOVA::Context contexts;
    contexts.imageProcessingContext = &processing;
    contexts.metalContext = &metal;
    auto clip = pellix::test::makeTestClip();
    auto frame = gradingtest::flat<unsigned char>(PixelType_BGR8, 8, 4, {10, 100, 200});
    EffectPtr levels =
        with(EffectPtr(new ZarnImageLevelsEffect), {{"levels_red", list({10, 2, 250, 5, 240})}});
    // The neutral saturation is there on purpose: Metal builds a node for it and the CPU does not.
    // The lines thus differ in length but must give the same picture.
    const Clip::EffectList look{saturation(1.0), levels};

    // The frame in a Metal buffer, as the decode hands it on.
    auto device = boost::make_shared<MetalMemImageParameter>("frame");
    int error = 0;
    device->buffer = metal.createBuffer(frame->bufferSize, nullptr, error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(metal.writeBuffer(device->buffer, frame->buffer.get(), frame->bufferSize), 0);
    // The new buffer is bare memory, so size, stride and format are copied from the host frame.
    // The components rely on these fields to find the pixels.
    device->width = frame->width, device->height = frame->height, device->stride = frame->stride;
    device->numChannels = frame->numChannels, device->bitDepth = frame->bitDepth;
    device->pixelType = frame->pixelType, device->pixelSize = frame->pixelSize;
    device->bufferSize = frame->bufferSize;

    // Runs the line below a node that publishes `image`; what reaches its end.
    using Create = Clip::NodePtr (Clip::*)(TOVA::Context*, Clip::NodePtr&, PlxFrameData const&,
                                           PixelType const&, Clip::EffectList const&, bool);
    // Returns the sink, and hands head and tail back through references so that the nodes stay
    // alive for inspection after the run. Without a tail it returns a sink that received nothing,
    // and the caller's assertions then stop the test. The check inside is an EXPECT because ASSERT
    // needs a function that returns void.
    auto runLine = [&](Create create, boost::shared_ptr<Parameter> image, Clip::NodePtr& head,
                       Clip::NodePtr& tail) {
        head.reset(new GraphNode);
        head->addComponent(boost::shared_ptr<Component>(new Endpoint(std::move(image))));
        Clip::NodePtr attach = head;
        // Called through a member pointer, so the same steps serve both back ends and what differs
        // is the builder and the image.
        tail = ((*clip).*create)(&contexts, attach, PlxFrameData{8, 4, 0}, PixelType_BGR8, look, true);
        auto sink = boost::make_shared<Endpoint>(nullptr);
        if (!tail)
            return sink;
        Clip::NodePtr end(new GraphNode);
        end->addComponent(sink);
        tail->addChild(end);
        GraphImageProcessor processor(false, nullptr);
        EXPECT_TRUE(processor.processGraph(head, "look"));
        return sink;
    };

    Clip::NodePtr head, tail;
    auto metalSink = runLine(&Clip::createMetalEffectsGraph, device, head, tail);
    ASSERT_TRUE(tail);
    // The first node below the head is the saturation and the tail is the levels, the order of the
    // look.
    auto sat = boost::dynamic_pointer_cast<Saturation_MetalComponent>(head->children.at(0)->components.at(0));
    ASSERT_TRUE(sat);
    EXPECT_EQ(sat->metalContext, &metal);
    EXPECT_EQ(sat->amount(), 1.0f);
    auto lev = boost::dynamic_pointer_cast<Levels_MetalComponent>(tail->components.at(0));
    ASSERT_TRUE(lev);
    EXPECT_FALSE(lev->transferToHost);
    EXPECT_EQ(lev->outputPixelType, PixelType_BGR8);
    // Mask 1 is the red channel, the one list that was set.
    EXPECT_EQ(lev->channelMask(), 1);
    // The builder scales the 8-bit numbers to the range 0 to 1, so 5 becomes 5 / 255. Gamma is
    // passed on as its inverse: 2 becomes 0.5.
    EXPECT_EQ(lev->outputBlack(), 5.0f / 255.0f);
    EXPECT_EQ(lev->outputWhite(), 240.0f / 255.0f);
    EXPECT_EQ(lev->inputBlack(), 10.0f / 255.0f);
    EXPECT_EQ(lev->inputWhite(), 250.0f / 255.0f);
    EXPECT_EQ(lev->inverseGamma(), 0.5f);

    Clip::NodePtr cpuHead, cpuTail;
    auto cpuSink = runLine(&Clip::createSoftwareEffectsGraph, frame, cpuHead, cpuTail);
    ASSERT_EQ(metalSink->received.size(), 1u);
    ASSERT_EQ(cpuSink->received.size(), 1u);
    auto graded = boost::dynamic_pointer_cast<MetalMemImageParameter>(metalSink->received[0]);
    auto cpu = boost::dynamic_pointer_cast<HostImageParameter>(cpuSink->received[0]);
    ASSERT_TRUE(graded && cpu);
    auto const* g = static_cast<unsigned char const*>(graded->buffer->ptr());
    auto const* c = static_cast<unsigned char const*>(cpu->buffer.get());
    // Byte 2 of a BGR pixel is red, 200 in the input. Without this check two lines that both did
    // nothing would agree and pass.
    EXPECT_NE(c[2], 200) << "the red levels act";
    // Compares the whole buffer byte by byte, with a tolerance of 1 for rounding on the two
    // devices.
    for (std::uint64_t i = 0; i < cpu->bufferSize; ++i)
        EXPECT_NEAR(g[i], c[i], 1) << i;
    head.reset();
    metal.disable();
    Metal::Context::setOpenCLDeviceListProvider({});
}

// The same look on PoCL: the OpenCL line's component runs on the device and greys the frame.
TEST(EffectsGraphRunTest, OpenCLLineGradesTheFrame)
{
    ::OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    if (!cl)
        GTEST_SKIP() << "no OpenCL device";
    ZarnImageProcessing::Context processing(2);
    TOVA::Context contexts;
    contexts.imageProcessingContext = &processing;
    contexts.openCLContext = cl;
    auto clip = pellix::test::makeTestClip();
    // No head node this time: attach is null, so it receives the one node made, which is also the
    // tail.
    Clip::NodePtr attach;
    Clip::NodePtr tail = clip->createOCLEffectsGraph(&contexts, attach, PlxFrameData{8, 4, 0}, PixelType_RB6I,
                                                     {saturation(0.0)}, true);
    ASSERT_TRUE(tail);
    ASSERT_EQ(tail, attach);
    auto component = boost::dynamic_pointer_cast<OpenCLComponent>(tail->components.at(0));
    ASSERT_TRUE(component);

    auto frame = gradingtest::flat<unsigned short>(PixelType_RB6I, 8, 4, {1000, 30000, 60000});
    // The component is driven by hand, without a GraphImageProcessor. The input has to be added
    // before process(), which works on the frame in host memory and lists in produced what must be
    // released later.
    component->addParameters(ParameterSet{frame});
    ResourceList available, produced;
    ASSERT_TRUE(component->process(available, produced));
    ASSERT_FALSE(component->results.empty());
    auto device = boost::dynamic_pointer_cast<CLMemImageParameter>(component->results.front());
    ASSERT_TRUE(device);
    // bufferSize counts bytes and a sample has two, hence the division. The read below takes the
    // size in bytes again.
    std::vector<unsigned short> samples(device->bufferSize / 2);
    ASSERT_EQ(cl->readBuffer(device->buffer, samples.data(), device->bufferSize, component->streamId), 0);
    // Done by hand because no graph processor runs here, and after the read, which still needs the
    // result buffer.
    for (auto& resource : produced)
        resource->release();
    // The tolerance is 2 steps of a 16-bit sample, tiny against the input's distances of 29000 and
    // 30000.
    EXPECT_NEAR(samples[0], samples[1], 2);
    EXPECT_NEAR(samples[1], samples[2], 2);
}
