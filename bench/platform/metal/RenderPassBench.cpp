// The viewer's pass on the CPU device: a 4096 × 2160 BGRA frame, sampled nearest, drawn as a strip into a
// 1920 × 1080 drawable with the fragment called per pixel and per run; reports passes per second.
#include "platform/metal/Metal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Registers a vertex function and one nearest-sampling fragment in two forms, then times whole
// render passes: take a drawable, clear it, draw a strip that covers it, commit and wait. The
// argument only selects which fragment name goes into the pipeline, so the gap between the two
// results comes from how the fragment is called. The vertex function puts the texture coordinates
// into varyings 0 and 1, where both fragment forms read them.
const bool vertexRegistered =
    MTL::DefaultLibrary::registerVertexFunction("bench_quad_vertex", [](const MTL::VertexContext& v) {
        // Each vertex is four floats, x, y, u and v, so vertex 2 starts at float 8.
        const float* p = v.buffer<float>(0) + 4 * v.vertexID();
        MTL::VertexOut out;
        out.position = {p[0], p[1], 0.0f, 1.0f};
        out.varyings[0] = p[2];
        out.varyings[1] = p[3];
        return out;
    });

MTL::Float4 nearest(const MTL::Texture& texture, float u, float v)
{
    // The lower bound is applied before the cast, since converting a negative float to an unsigned
    // type is undefined. The upper bound handles u = 1, which gives 4096 in a texture whose last
    // column is 4095.
    const auto x = std::min(uint64_t(std::max(0.0f, u * float(texture.width()))), texture.width() - 1);
    const auto y = std::min(uint64_t(std::max(0.0f, v * float(texture.height()))), texture.height() - 1);
    return texture.read(x, y);
}

MTL::Float4 nearestFragment(const MTL::FragmentContext& f)
{
    return nearest(f.texture(0), f.varyings()[0], f.varyings()[1]);
}

const bool fragmentRegistered =
    MTL::DefaultLibrary::registerFragmentFunction("bench_texture_fragment", nearestFragment);
// The same shader with its form for runs of pixels, as the viewer's video quad registers it.
const bool runFragmentRegistered = MTL::DefaultLibrary::registerFragmentFunction(
    "bench_texture_fragment_runs", nearestFragment, [](const MTL::FragmentRun& run, MTL::Float4* colours) {
        // The texture is looked up once for the run instead of once per pixel; the loop then
        // writes one colour for each of the run's count() pixels.
        const MTL::Texture& texture = run.texture(0);
        for (size_t i = 0; i < run.count(); ++i)
            colours[i] = nearest(texture, run.varying(0)[i], run.varying(1)[i]);
    }, 2);

void BM_FrameIntoDrawable(benchmark::State& state)
{
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    MTL::CommandQueuePtr queue = device->newCommandQueue();
    auto frameDescriptor =
        MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm, 4096, 2160);
    MTL::TexturePtr frame = device->newTexture(frameDescriptor);
    std::vector<uint8_t> pixels(4096 * 2160 * 4);
    // The product wraps at 256, so byte 37 becomes 259 - 256 = 3. Alpha bytes vary too, which
    // gives the blending below partly transparent pixels.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    frame->replaceRegion(MTL::Region::make2D(0, 0, 4096, 2160), 0, pixels.data(), 4096 * 4);

    CA::MetalLayerPtr layer = std::make_shared<CA::MetalLayer>();
    layer->setDevice(device);
    layer->setDrawableSize(1920, 1080);

    MTL::LibraryPtr library = device->newDefaultLibrary();
    MTL::RenderPipelineDescriptor d;
    d.label = "VideoQuadPipeline";
    d.vertexFunction = library->newFunction("bench_quad_vertex");
    d.fragmentFunction =
        library->newFunction(state.range(0) ? "bench_texture_fragment_runs" : "bench_texture_fragment");
    auto& a = d.colorAttachments[0];
    a.pixelFormat = MTL::PixelFormat::BGRA8Unorm;
    // The result is source × alpha + destination × (1 - alpha), so the clear colour shows through:
    // the first pixel's alpha byte is 21, which gives the frame a weight of about 0.08.
    a.blendingEnabled = true;
    a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = MTL::BlendFactor::SourceAlpha;
    a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = MTL::BlendFactor::OneMinusSourceAlpha;
    MTL::RenderPipelineStatePtr pipeline = device->newRenderPipelineState(d);
    // Corners in strip order: top left, top right, bottom left, bottom right. Clip-space y points
    // up while v points down, so v = 0 goes with y = 1 to keep the frame's first row at the top.
    const float strip[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};

    for (auto _ : state) {
        CA::MetalDrawablePtr drawable = layer->nextDrawable();
        MTL::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = drawable->texture();
        pass.colorAttachments[0].loadAction = MTL::LoadAction::Clear;
        pass.colorAttachments[0].clearColor = {0.5, 0.5, 0.5, 1.0};
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->renderCommandEncoder(pass);
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBytes(strip, sizeof strip, 0);
        encoder->setFragmentTexture(frame, 0);
        encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
        encoder->endEncoding();
        // Has to be added before the commit. The handler captures the pointer by value, so the
        // drawable stays alive after the loop drops its own reference on the next line.
        commandBuffer->addCompletedHandler([drawable](MTL::CommandBuffer&) { drawable->present(); });
        drawable.reset();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
    }
    // kIsRate divides the pass count by the elapsed time, which is wall time because of
    // UseRealTime.
    state.counters["passes_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Argument: 0 a call per pixel, 1 runs of pixels.
BENCHMARK(BM_FrameIntoDrawable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
