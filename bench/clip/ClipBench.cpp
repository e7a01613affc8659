/*
 * Measures two per-frame costs on the CPU: reading each pixel of an image through its accessor,
 * and building the node graph for a chain of three effects. The two benchmarks share nothing. Each
 * prepares its image or its contexts and effects before the loop, so only the reads or the graph
 * building are timed.
 */
#include "clip/kinds/ClipBase.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "frames/Context.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/GraphNode.h"

#include <benchmark/benchmark.h>

namespace {

// The scopes read every pixel of a frame through getRGB.
void BM_GetRgbWholeFrame(benchmark::State& state)
{
    TOVA::TovaZarnImage image(1920, 1080, ZarnImage::BGR8);
    image.makeBlack();
    const int bytes = int(image.getImageByteSize());
    for (auto _ : state) {
        // At most 2073600 pixels times 255 is 528768000, so the sum fits an int. It is consumed
        // after the loop so that the reads can't be optimized away.
        int sum = 0;
        for (int offset = 0; offset < bytes; offset += 3)
            sum += image.getRGB(offset).red();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (bytes / 3));
}
BENCHMARK(BM_GetRgbWholeFrame)->Unit(benchmark::kMillisecond);

// A graph is built for every frame: saturation, CDL and levels on the CPU.
void BM_BuildSoftwareEffectsGraph(benchmark::State& state)
{
    ZarnImageProcessing::Context processing(1);
    TOVA::Context contexts;
    contexts.imageProcessingContext = &processing;
    boost::shared_ptr<TOVA::ClipBase> clip(new TOVA::ClipBase);
    QList<boost::shared_ptr<ZarnImageEffect>> effects;
    effects << boost::shared_ptr<ZarnImageEffect>(new ZarnImageSaturationEffect)
            << boost::shared_ptr<ZarnImageEffect>(new ZarnImageCDLEffect)
            << boost::shared_ptr<ZarnImageEffect>(new ZarnImageLevelsEffect);
    // Index 0 must remain the saturation effect; the other two keep the values they are
    // constructed with.
    for (auto const& property : effects[0]->getProperties())
        property->setValue(1.4);
    for (auto _ : state) {
        // A new node for each pass, so that a graph is never attached to the one built before. Its
        // allocation is part of the measured time.
        boost::shared_ptr<ZarnImageProcessing::GraphNode> attach(new ZarnImageProcessing::GraphNode);
        benchmark::DoNotOptimize(
            clip->createSoftwareEffectsGraph(&contexts, attach, PlxFrameData{1920, 1080, 0},
                                             ZarnImageProcessing::PixelType_RB6I, effects, true));
    }
}
BENCHMARK(BM_BuildSoftwareEffectsGraph);

} // namespace
