#include "clip/kinds/StillSequenceClip.h"

#include "SourceGraphRun.h"
#include "core/CapturedLog.h"
#include "decode/ClipFramingSettings.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "imaging/core/ColorSpace.h"
#include "imaging/core/Context.h"
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/ImageInput_graphicsmagick_Component.h"
#include "imaging/cpu/Rotate_Component.h"
#include "imaging/opencl/ColorspaceConversion_OpenCLComponent.h"
#include "imaging/opencl/Flip_OCLComponent.h"
#include "imaging/opencl/OpenCLComponent.h"
#include "imaging/opencl/OpenCLPassThrough.h"
#include "imaging/opencl/OpenCLTestContext.h"
#include "imaging/opencl/Rotate_OCLComponent.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypeConversions.h"
#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <boost/make_shared.hpp>

namespace {

using namespace ZarnImageProcessing;
using Node = boost::shared_ptr<GraphNode>;

constexpr int SeqWidth = 64;
constexpr int SeqHeight = 34; // close to 4096 by 2160

std::vector<std::string> stages(Node node)
{
    std::vector<std::string> names;
    for (; node; node = node->children.empty() ? Node() : node->children.front())
        names.push_back(node->components.empty() ? std::string("-")
                                                 : node->components.front()->friendlyName());
    return names;
}

Node leafOf(Node node)
{
    while (!node->children.empty())
        node = node->children.front();
    return node;
}

template <typename T> boost::shared_ptr<T> stageOf(Node node)
{
    for (; node; node = node->children.empty() ? Node() : node->children.front())
        for (auto const& component : node->components)
            if (auto typed = boost::dynamic_pointer_cast<T>(component))
                return typed;
    return {};
}

// Keeps the image its node is handed, after the run has released the graph's own results.
using CaptureImage = pellix::test::CaptureSourceImage;

// Brings the device image back to the host as 16-bit ARGB.
using ReadBack = pellix::test::OpenCLPassThrough;

void appendStage(Node const& tail, boost::shared_ptr<Component> const& component)
{
    auto node = boost::make_shared<GraphNode>();
    node->addComponent(component);
    tail->addChild(node);
}

class StillSequenceClipDecodeGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
            pellix::test::writeStill(dir.file("g_000" + std::to_string(i) + ".tif"), SeqWidth, SeqHeight, i);
        clip = boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(dir.file("g_0000.tif")));
        ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
        context.imageProcessingContext = &processing;
        request.frame = 1;
        request.pixelType = int(PixelType_RB6I);
        request.outputs = {TOVA::OutputRequest()};
    }

    Node build()
    {
        key.clear();
        return clip->createDecodeGraph(&context, request, key, width, height);
    }

    boost::shared_ptr<ClipFramingSettings> framing()
    {
        if (!clip->getFramingSettings())
            clip->setFramingSettings(boost::make_shared<ClipFramingSettings>());
        return clip->getFramingSettings();
    }

    // The frame's red, green and blue samples as the graph delivers them: `channels` samples a pixel, red
    // at `red`.
    std::vector<std::uint16_t> run(Node const& root, int channels = 3, int red = 0)
    {
        auto capture = boost::make_shared<CaptureImage>(&processing);
        appendStage(leafOf(root), capture);
        GraphImageProcessor processor(false, nullptr);
        EXPECT_TRUE(processor.processGraph(root, "still-sequence graph"));
        std::vector<std::uint16_t> rgb;
        if (!capture->image)
            return rgb;
        auto const& image = *capture->image;
        EXPECT_EQ(image.width, std::uint64_t(SeqWidth));
        EXPECT_EQ(image.height, std::uint64_t(SeqHeight));
        std::uint64_t const stride = image.stride ? image.stride : image.width * image.pixelSize;
        for (std::uint64_t y = 0; y < image.height; ++y) {
            auto const* row = reinterpret_cast<std::uint16_t const*>(
                static_cast<std::uint8_t const*>(image.buffer.get()) + y * stride);
            for (std::uint64_t x = 0; x < image.width; ++x)
                rgb.insert(rgb.end(), row + x * channels + red, row + x * channels + red + 3);
        }
        return rgb;
    }

    // libtiff's reading of frame 1, mirrored left to right.
    std::vector<std::uint16_t> mirroredFile()
    {
        std::vector<std::uint16_t> const file = pellix::test::readTiffSamples(dir.file("g_0001.tif"));
        std::vector<std::uint16_t> mirrored(file.size());
        for (int y = 0; y < SeqHeight; ++y)
            for (int x = 0; x < SeqWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    mirrored[(y * SeqWidth + x) * 3 + c] = file[(y * SeqWidth + (SeqWidth - 1 - x)) * 3 + c];
        return mirrored;
    }

    pellix::test::TempDir dir;
    boost::shared_ptr<TOVA::StillSequenceClip> clip;
    ZarnImageProcessing::Context processing{1};
    TOVA::Context context;
    TOVA::FrameContext request;
    std::string key;
    unsigned long width = 0, height = 0;
};

TEST_F(StillSequenceClipDecodeGraphTest, SourceReadsTheFramesFileUnderItsCacheKey)
{
    Node const root = build();
    std::string const cacheKey = dir.file("g_0001.tif") + ":1380070985";
    ASSERT_GE(key.size(), cacheKey.size());
    EXPECT_EQ(key.substr(key.size() - cacheKey.size()), cacheKey);
    auto const source =
        boost::dynamic_pointer_cast<ImageInput_graphicsmagick_Component>(root->components.front());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->path, dir.file("g_0001.tif"));
    EXPECT_EQ(source->cacheKey, cacheKey);
    EXPECT_EQ(source->pixelType, PixelType_RB6I);
    EXPECT_EQ(width, unsigned(SeqWidth));
    EXPECT_EQ(height, unsigned(SeqHeight));

    // No file at the position: an empty path, failing only when run.
    request.frame = 9;
    auto const empty =
        boost::dynamic_pointer_cast<ImageInput_graphicsmagick_Component>(build()->components.front());
    EXPECT_TRUE(empty->path.empty());
}

TEST_F(StillSequenceClipDecodeGraphTest, ColourConversionFromTheStillsSpaceIntoTheViewersOrTheRendersSpace)
{
    clip->setColorSpace(ClipLookTypes::ColorSpaceType(1)); // "REC 709"
    clip->setGammaCurve(ClipLookTypes::GammaCurveType(1));
    request.outputs.front().targetColorSpace.gamut = pixel::ColorSpaceGamut::REC709;
    request.outputs.front().targetColorSpace.gamma = pixel::ColorSpaceGamma::LINEAR;
    struct Row
    {
        int requestKind;
        bool noConversion;
        bool timelineConverts;
        bool converted;
        // The viewer's kinds take the request's target; a render, the output's space (the look's here).
        pixel::ColorSpaceGamma target;
    };
    Row const rows[] = {{0, false, false, true, pixel::ColorSpaceGamma::LINEAR},
                        {5, false, false, true, pixel::ColorSpaceGamma::LINEAR},
                        {3, false, false, true, pixel::ColorSpaceGamma::REC709},
                        {4, false, false, true, pixel::ColorSpaceGamma::REC709},
                        {4, false, true, false, pixel::ColorSpaceGamma::NONE},
                        {0, true, false, false, pixel::ColorSpaceGamma::NONE}};
    for (bool openCL : {false, true}) {
        request.useOpenCL = openCL;
        for (Row const& row : rows) {
            SCOPED_TRACE(std::to_string(row.requestKind) + (row.noConversion ? " no conversion" : "") +
                         (row.timelineConverts ? " timeline converts" : "") + (openCL ? " OpenCL" : " CPU"));
            request.requestKind = row.requestKind;
            request.noColorConversion = row.noConversion;
            request.colourSpaceConversion = row.timelineConverts;
            std::vector<std::string> expected = {"graphicsmagick Image Input"};
            if (row.converted)
                expected.push_back(openCL ? "Colorspace Conversion (OpenCL GPU)"
                                          : "Colorspace Conversion (CPU)");
            Node const root = build();
            EXPECT_EQ(stages(root), expected);
            if (openCL && row.converted) {
                auto const conversion = stageOf<ColorspaceConversion_OpenCLComponent>(root);
                ASSERT_TRUE(conversion);
                EXPECT_EQ(conversion->srcColorSpace.gamut, pixel::ColorSpaceGamut::REC709);
                EXPECT_EQ(conversion->srcColorSpace.gamma, pixel::ColorSpaceGamma::REC709);
                EXPECT_EQ(conversion->dstColorSpace.gamut, pixel::ColorSpaceGamut::REC709);
                EXPECT_EQ(conversion->dstColorSpace.gamma, row.target);
            }
        }
    }
    request.colourSpaceConversion = false;

    // The conversion reads the clip through its shared pointer: a clip held otherwise cannot build it.
    TOVA::StillSequenceClip loose(QString::fromStdString(dir.file("g_0000.tif")));
    request.requestKind = 0;
    request.noColorConversion = false;
    EXPECT_THROW(loose.createDecodeGraph(&context, request, key, width, height), boost::bad_weak_ptr);
}

// A render's target, by the raw clip's rule: the output transform's colour space when one is asked for, its
// curve unless the look's is linear (as an OpenEXR render makes it); BT1886 is the Rec. 709 signal; a part
// the colour maths lacks refuses the frame. A linear file (an OpenEXR look, a linear transform, an ACES
// render, in ACES AP0) takes the picture in the display's curve first, where the effects act, and its light
// last, on the CPU and in half floats from the file on when the render takes them.
TEST_F(StillSequenceClipDecodeGraphTest, ARenderConvertsIntoTheOutputsSpaceAsARawClipIsDeveloped)
{
    using G = pixel::ColorSpaceGamma;
    using M = pixel::ColorSpaceGamut;
    struct Row
    {
        char const* name;
        bool overrideOutput;
        int colorSpace, gamma; // the output transform's
        int lookGamma;
        bool aces;
        M gamut; // the file's
        G curve;
        M pictureGamut; // where the effects act, when the file is linear
    } const rows[] = {
        {"no transform, the look's", false, 1001, 1002, 1, false, M::REC709, G::REC709, M::NONE},
        {"no transform, an OpenEXR look", false, 1, 1, 0, false, M::REC709, G::LINEAR, M::REC709},
        {"a linear transform", true, 1, 0, 1, false, M::REC709, G::LINEAR, M::REC709},
        {"a P3 gamma 2.2 transform", true, 1001, 1001, 1, false, M::DCI_P3, G::GAMMA22, M::NONE},
        {"a P3 gamma 2.6 transform", true, 1001, 1002, 1, false, M::DCI_P3, G::GAMMA26, M::NONE},
        {"a transform over an OpenEXR look", true, 1001, 1005, 0, false, M::DCI_P3, G::LINEAR, M::DCI_P3},
        {"an ACES render", false, 1, 1, 0, true, M::ACES_AP0, G::LINEAR, M::REC709},
        {"an ACES render with the transform's ACES", true, -15, 0, 0, true, M::ACES_AP0, G::LINEAR,
         M::REC709},
        {"a BT1886 transform, the Rec. 709 signal", true, 1, 1005, 1, false, M::REC709, G::REC709, M::NONE},
        {"a curve the maths lacks", true, 1, 1007, 1, false, M::NONE, G::NONE, M::NONE},
        {"a gamut the maths lacks", true, 1003, 0, 1, false, M::NONE, G::NONE, M::NONE},
    };
    request.useOpenCL = true;
    request.requestKind = 4;
    request.noColorConversion = false;
    clip->setGammaCurve(ClipLookTypes::GammaLinear);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TOVA::OutputRequest& out = request.outputs.front();
        out.overrideOutput = row.overrideOutput;
        out.colorSpace = ClipLookTypes::ColorSpaceType(row.colorSpace);
        out.gammaCurve = ClipLookTypes::GammaCurveType(row.gamma);
        // A linear file asks for half floats, as the OpenEXR writer does.
        request.pixelType = int(row.aces                 ? PixelType_RBHA
                                : row.curve == G::LINEAR ? PixelType_RBHF
                                                         : PixelType_RB6I);
        clip->getLookSettings()->GammaCurve().set(ClipLookTypes::GammaCurveType(row.lookGamma));
        Node const root = build();
        if (row.curve == G::NONE) {
            // Refused, naming what the output asks for.
            EXPECT_FALSE(root);
            EXPECT_TRUE(clip->frameError().contains(
                ClipLookTypeConversions::getGammaSpaceText(ClipLookTypes::GammaCurveType(row.gamma))))
                << clip->frameError().toStdString();
            continue;
        }
        ASSERT_TRUE(root) << clip->frameError().toStdString();
        if (row.pictureGamut == M::NONE) {
            EXPECT_EQ(stageOf<ImageInput_graphicsmagick_Component>(root)->pixelType, PixelType_RB6I);
            auto const conversion = stageOf<ColorspaceConversion_OpenCLComponent>(root);
            ASSERT_TRUE(conversion);
            EXPECT_EQ(conversion->srcColorSpace.gamma, G::LINEAR);
            EXPECT_EQ(conversion->dstColorSpace.gamut, row.gamut);
            EXPECT_EQ(conversion->dstColorSpace.gamma, row.curve);
            continue;
        }
        EXPECT_FALSE(stageOf<ColorspaceConversion_OpenCLComponent>(root));
        // Half floats from the file on, which keep its light past white and below black.
        EXPECT_EQ(stageOf<ImageInput_graphicsmagick_Component>(root)->pixelType, PixelType_RBHF);
        EXPECT_TRUE(key.find(":" + std::to_string(std::uint32_t(PixelType_RBHF))) != std::string::npos)
            << key;
        auto const picture = stageOf<ColorspaceConversion_SoftwareComponent>(root);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->source().gamma, G::LINEAR);
        EXPECT_EQ(picture->destination(), (pixel::ColorSpace{row.pictureGamut, G::REC709}));
        auto const file = boost::dynamic_pointer_cast<ColorspaceConversion_SoftwareComponent>(
            leafOf(root)->components.front());
        ASSERT_TRUE(file) << stages(root).back();
        EXPECT_EQ(file->source(), (pixel::ColorSpace{row.pictureGamut, G::REC709}));
        EXPECT_EQ(file->destination(), (pixel::ColorSpace{row.gamut, row.curve}));
    }
}

TEST_F(StillSequenceClipDecodeGraphTest, FitGivesTheScaledSizeAndResizesOnlyWhenItChangesTheImage)
{
    request.noColorConversion = true;
    request.useOpenCL = true;
    // Outputs of 40 by 0 and 0 by 30: the target is 40 by 30; the fit keeps the aspect inside it.
    TOVA::OutputRequest wide, tall;
    wide.width = 40;
    tall.height = 30;
    request.outputs = {wide, tall};
    EXPECT_EQ(stages(build()), (std::vector<std::string>{"graphicsmagick Image Input", "Resize OCL"}));
    EXPECT_EQ(width, 40ul);
    EXPECT_EQ(height, 21ul);

    // A fit that gives the source size back: no resize; with an active crop, a CPU resize even on OpenCL.
    request.outputs = {TOVA::OutputRequest()};
    EXPECT_EQ(stages(build()), (std::vector<std::string>{"graphicsmagick Image Input"}));
    auto const crop = framing();
    crop->setCropEnabled(true);
    crop->setCropSetting(ClipFramingSettings::CustomCrop);
    crop->setCropOriginX(4);
    crop->setCropOriginY(2);
    crop->setCropWidth(32);
    crop->setCropHeight(17);
    request.applyCrop = true;
    Node const root = build();
    EXPECT_EQ(stages(root), (std::vector<std::string>{"graphicsmagick Image Input", "Resize Software"}));
    EXPECT_EQ(width, unsigned(SeqWidth));
    EXPECT_EQ(height, unsigned(SeqHeight));
    // Without applyCrop the crop is not active.
    request.applyCrop = false;
    EXPECT_EQ(stages(build()), (std::vector<std::string>{"graphicsmagick Image Input"}));
}

TEST_F(StillSequenceClipDecodeGraphTest, AFitTallerThanItsTargetIsCutToItAndReportedSo)
{
    request.noColorConversion = true;
    // 64 by 34 into 128 by 40. Fit Width 1.3x scales it to 128 by 52, cut to the target's height; the plain
    // Fit Width shows it whole, fitted by its height, as the viewer does.
    struct Row
    {
        int fitType;
        unsigned width;
        unsigned height;
    } const rows[] = {{10, 128, 40}, {0, 75, 40}};
    TOVA::OutputRequest flat;
    flat.width = 128;
    flat.height = 40;
    request.outputs = {flat};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.fitType);
        framing()->setFitType(row.fitType);
        Node const root = build();
        ASSERT_TRUE(root);
        auto capture = boost::make_shared<CaptureImage>(&processing);
        appendStage(leafOf(root), capture);
        GraphImageProcessor processor(false, nullptr);
        ASSERT_TRUE(processor.processGraph(root, "flat target"));
        ASSERT_TRUE(capture->image);
        EXPECT_EQ(capture->image->width, row.width);
        EXPECT_EQ(capture->image->height, row.height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
}

TEST_F(StillSequenceClipDecodeGraphTest, RotationsTurnAndQuarterTurnsSwapTheSize)
{
    request.noColorConversion = true;
    struct Row
    {
        float angle;
        bool rotated;
        bool swapped;
    };
    // -90 and -270 deliver the image on its side too: they swap like 90 and 270.
    Row const rows[] = {{0, false, false},  {90, true, true},   {270, true, true},   {-90, true, true},
                        {-270, true, true}, {180, true, false}, {-180, true, false}, {45, false, false},
                        {450, true, true},  {90.7f, true, true}};
    for (bool openCL : {false, true}) {
        request.useOpenCL = openCL;
        for (Row const& row : rows) {
            SCOPED_TRACE(std::to_string(row.angle) + (openCL ? " OpenCL" : " CPU"));
            framing()->setRotation(row.angle);
            Node const root = build();
            bool const rotated =
                openCL ? bool(stageOf<Rotate_OCLComponent>(root)) : bool(stageOf<Rotate_Component>(root));
            EXPECT_EQ(rotated, row.rotated);
            EXPECT_EQ(width, unsigned(row.swapped ? SeqHeight : SeqWidth));
            EXPECT_EQ(height, unsigned(row.swapped ? SeqWidth : SeqHeight));
        }
    }
}

TEST_F(StillSequenceClipDecodeGraphTest, HorizontalFlipOnBothPathsAndTheRequestsFramingFirst)
{
    request.noColorConversion = true;
    framing()->setFlipHorizontally(true);
    request.useOpenCL = false;
    auto const cpu = stageOf<Flip_Component>(build());
    ASSERT_TRUE(cpu);
    EXPECT_TRUE(cpu->horizontal);
    EXPECT_FALSE(cpu->vertical);
    request.useOpenCL = true;
    Node const root = build();
    EXPECT_EQ(stages(root), (std::vector<std::string>{"graphicsmagick Image Input", "Flip OpenCL"}));
    auto const ocl = stageOf<Flip_OCLComponent>(root);
    ASSERT_TRUE(ocl);
    EXPECT_TRUE(ocl->flipHorizontal);
    EXPECT_FALSE(ocl->flipVertical);

    // The request's framing override takes the place of the clip's own.
    request.framingOverride = boost::make_shared<ClipFramingSettings>();
    EXPECT_EQ(stages(build()), (std::vector<std::string>{"graphicsmagick Image Input"}));
}

TEST_F(StillSequenceClipDecodeGraphTest, ARequestWithoutATargetConvertsToTheDisplaysRec709)
{
    clip->setColorSpace(ClipLookTypes::ColorSpaceType(4)); // "sRGB"
    clip->setGammaCurve(ClipLookTypes::GammaCurveType(8)); // "sRGB"
    request.requestKind = 7;                               // the viewer's and the thumbnails' requests
    request.useOpenCL = true;
    ASSERT_EQ(request.outputs.front().targetColorSpace, pixel::ColorSpace());
    Node const root = build();
    ASSERT_TRUE(root);
    auto const conversion = stageOf<ColorspaceConversion_OpenCLComponent>(root);
    ASSERT_TRUE(conversion);
    EXPECT_EQ(conversion->dstColorSpace, pixel::displayColorSpace());
    EXPECT_EQ(conversion->dstColorSpace.gamut, pixel::ColorSpaceGamut::REC709);
    EXPECT_EQ(conversion->dstColorSpace.gamma, pixel::ColorSpaceGamma::REC709);

    // On the CPU the frame converts instead of being refused.
    request.useOpenCL = false;
    CapturedLog const log;
    EXPECT_EQ(run(build()).size(), std::size_t(SeqWidth * SeqHeight * 3));
    EXPECT_FALSE(log.contains("frame refused"));
}

TEST_F(StillSequenceClipDecodeGraphTest, AConversionThatCannotBeMadeIsRefusedOnceLoggedOnceAndKeptAsTheError)
{
    clip->setColorSpace(ClipLookTypes::ColorSpaceType(1)); // "REC 709"
    clip->setGammaCurve(ClipLookTypes::GammaCurveType(3)); // "ZarnLog": no curve from it to Rec. 709
    request.requestKind = 7;
    EXPECT_TRUE(clip->error_text().isEmpty());
    CapturedLog const log;
    for (int frame = 0; frame < 20; ++frame) {
        request.frame = std::uint64_t(frame % 2);
        EXPECT_FALSE(build()) << frame;
    }
    EXPECT_EQ(log.count("No colour conversion from REC709/ZARNLOG to REC709/REC709"), 1);
    EXPECT_EQ(clip->error_text(), QStringLiteral("No colour conversion from REC709/ZARNLOG to REC709/REC709: "
                                                 "frames refused"));

    // A space that converts plays again.
    clip->setGammaCurve(ClipLookTypes::GammaCurveType(1));
    EXPECT_TRUE(build());
    EXPECT_TRUE(clip->error_text().isEmpty());
}

TEST_F(StillSequenceClipDecodeGraphTest, CpuGraphGivesTheFilesPixels)
{
    request.noColorConversion = true;
    EXPECT_EQ(run(build()), pellix::test::readTiffSamples(dir.file("g_0001.tif")));
    framing()->setFlipHorizontally(true);
    EXPECT_EQ(run(build()), mirroredFile());

    // A conversion between equal spaces hands the samples on unchanged.
    request.noColorConversion = false;
    clip->setColorSpace(ClipLookTypes::ColorSpaceType(1));
    clip->setGammaCurve(ClipLookTypes::GammaCurveType(1));
    request.outputs.front().targetColorSpace.gamut = pixel::ColorSpaceGamut::REC709;
    request.outputs.front().targetColorSpace.gamma = pixel::ColorSpaceGamma::REC709;
    EXPECT_EQ(run(build()), mirroredFile());
}

TEST_F(StillSequenceClipDecodeGraphTest, OpenCLGraphOnPoclGivesTheFilesPixels)
{
    REQUIRE_OPENCL(cl);
    context.openCLContext = cl;
    request.useOpenCL = true;
    request.noColorConversion = true;
    request.pixelType = int(PixelType_RGBA);
    framing()->setFlipHorizontally(true);
    Node const root = build();
    ASSERT_EQ(stages(root), (std::vector<std::string>{"graphicsmagick Image Input", "Flip OpenCL"}));
    auto readBack = boost::make_shared<ReadBack>(&processing, cl);
    readBack->setup(true, PixelType_RGBA);
    appendStage(leafOf(root), readBack);
    EXPECT_EQ(run(root, 4, 1), mirroredFile());
}

} // namespace

// A sequence with one frame of another size, written by ffmpeg: a white frame with a black middle at twice
// the sequence's size. At the sequence's size the graph gives the whole frame fitted into it, as ffmpeg
// scales it, not a middle cut out of it; a larger target (a viewer's) shows the same picture.
TEST_F(StillSequenceClipDecodeGraphTest, AFrameOfAnotherSizeIsFittedIntoTheSequencesSize)
{
    int const w = SeqWidth * 2, h = SeqHeight * 2;
    std::string const odd = dir.file("g_0002.tif");
    auto const ffmpeg = [](QStringList const& args) {
        QProcess run;
        run.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
        EXPECT_TRUE(run.waitForFinished(600000));
        return run.readAllStandardOutput();
    };
    ASSERT_TRUE(pellix::test::writeFramedStillWithFfmpeg(odd, w, h));
    clip = boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(dir.file("g_0000.tif")));
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    ASSERT_EQ(clip->source_size(), QSize(SeqWidth, SeqHeight));
    request.frame = 2;
    request.noColorConversion = true; // the file's own samples, for the comparison
    request.outputs.front().width = SeqWidth;
    request.outputs.front().height = SeqHeight;
    std::vector<std::uint16_t> const fitted = run(build());
    ASSERT_EQ(fitted.size(), std::size_t(SeqWidth * SeqHeight * 3));

    QByteArray const scaled =
        ffmpeg({"-i", QString::fromStdString(odd), "-vf",
                QStringLiteral("scale=%1:%2:flags=bicubic").arg(SeqWidth).arg(SeqHeight), "-f", "rawvideo",
                "-pix_fmt", "rgb48le", "-"});
    ASSERT_EQ(scaled.size(), SeqWidth * SeqHeight * 6);
    double difference = 0;
    for (int i = 0; i < SeqWidth * SeqHeight * 3; ++i) {
        int const theirs = std::uint8_t(scaled[2 * i]) | std::uint8_t(scaled[2 * i + 1]) << 8;
        difference += std::abs(double(fitted[std::size_t(i)]) - theirs) / 65535.0;
    }
    EXPECT_LT(difference / (SeqWidth * SeqHeight * 3), 0.03) << "the frame as ffmpeg scales it";
    EXPECT_GT(fitted[0], 60000) << "the white edge is kept";
    EXPECT_LT(fitted[((SeqHeight / 2) * SeqWidth + SeqWidth / 2) * 3], 5000) << "the black middle";

    // A frame of another shape (square, white) still leaves the source at the sequence's size.
    ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=white:s=%1x%1").arg(SeqHeight), "-frames:v", "1",
            "-pix_fmt", "rgb48le", QString::fromStdString(dir.file("g_0003.tif"))});
    clip = boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(dir.file("g_0000.tif")));
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    request.frame = 3;
    std::vector<std::uint16_t> const square = run(build());
    ASSERT_EQ(square.size(), std::size_t(SeqWidth * SeqHeight * 3));
    EXPECT_GT(square[((SeqHeight / 2) * SeqWidth + SeqWidth / 2) * 3], 60000) << "the picture is there";
}
