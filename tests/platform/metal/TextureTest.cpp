/*
 * Checks that textures keep their texels through copies by the CPU and through reads and writes by
 * kernels. Two thread kernels, registered by name when the program starts, do the shader side;
 * each test that uses one encodes it, commits the command buffer and waits for completion before
 * it looks at memory. The other tests cover padded rows, regions within a texture, copies that
 * must be refused, and descriptors that must give no texture.
 */
#include "MetalTestSupport.h"

#include <numeric>

using namespace metaltest;

namespace {

// Copies texel (x, y, z) of texture 0, as four floats, to entry (z·h + y)·w + x of buffer 0, for every
// thread inside the texture.
const bool readRegistered =
    MTL::DefaultLibrary::registerThreadKernel("test_read_texture", [](const MTL::ThreadContext& t) {
        MTL::Texture& texture = t.texture(0);
        const MTL::Size& p = t.threadPositionInGrid();
        // The grid is made of whole threadgroups and may be larger than the texture; without this
        // return the outer threads would copy to entries that belong to other texels or lie past
        // the buffer.
        if (p.width >= texture.width() || p.height >= texture.height() || p.depth >= texture.depth())
            return;
        const MTL::Float4 texel = texture.read(p.width, p.height, p.depth);
        std::memcpy(t.buffer<float>(0) +
                        4 * ((p.depth * texture.height() + p.height) * texture.width() + p.width),
                    texel.data(), 16);
    });

// Writes (x, y, 0.5, 1) into every texel of a 2D texture 0.
const bool writeRegistered =
    MTL::DefaultLibrary::registerThreadKernel("test_write_texture", [](const MTL::ThreadContext& t) {
        const MTL::Size& p = t.threadPositionInGrid();
        // There is no bounds check here on purpose of the test below: threads outside the texture
        // write too, and the texture has to ignore them.
        t.texture(0).write({float(p.width), float(p.height), 0.5f, 1.0f}, p.width, p.height);
    });

using TextureTest = MetalTest;

// A cube uploaded from one block must have x as its fastest axis and z as its slowest. Texel (1,
// 2, 3) is entry (3·33 + 2)·33 + 1 = 3334, so its first float is number 13336 of the block.
TEST_F(TextureTest, LutOf33CubedLandsTexelXYZAtItsBlockEntry)
{
    constexpr uint64_t kEdge = 33;
    auto descriptor =
        MTL::TextureDescriptor::texture3DDescriptor(MTL::PixelFormat::RGBA32Float, kEdge, kEdge, kEdge);
    MTL::TexturePtr lut = device->newTexture(descriptor);
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->textureType(), MTL::TextureType::Type3D);
    std::vector<float> block(kEdge * kEdge * kEdge * 4);
    // Each float holds its own index, so a misplaced texel shows. The largest is 143747, well
    // within the integers a float holds exactly.
    std::iota(block.begin(), block.end(), 0.0f);
    // The strides are in bytes: 528 for a row of 33 texels and 17424 for a slice of 33 rows.
    lut->replaceRegion(MTL::Region::make3D(0, 0, 0, kEdge, kEdge, kEdge), 0, 0, block.data(), 16 * kEdge,
                       16 * kEdge * kEdge);

    // Read back by a kernel over the whole cube: entry (z·33 + y)·33 + x of the block.
    MTL::BufferPtr seen = device->newBuffer(block.size() * 4, MTL::ResourceStorageModeShared);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, "test_read_texture"));
    encoder->setTexture(lut, 0);
    encoder->setBuffer(seen, 0, 0);
    // Five groups of 8 give 40 threads along each axis. Four would give 32 and leave out the last
    // row, column and slice.
    encoder->dispatchThreadgroups({5, 5, 5}, {8, 8, 8});
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed)
        << commandBuffer->error().description;
    // The kernel and the upload use the same order, so the whole buffer must match bit for bit.
    EXPECT_EQ(std::memcmp(seen->contents(), block.data(), block.size() * 4), 0);
    // The point (1, 2, 3) has three different coordinates, so swapped axes are found; the others
    // are corners of the cube.
    for (auto [x, y, z] : {std::array<uint64_t, 3>{0, 0, 0}, {32, 0, 0}, {1, 2, 3}, {32, 32, 32}}) {
        const float* texel = static_cast<const float*>(lut->texel(x, y, z));
        EXPECT_EQ(texel[0], float(((z * kEdge + y) * kEdge + x) * 4));
    }
}

// A region is copied in from rows wider than itself, then the whole texture is copied out, so both
// directions and the stride are checked with one set of values.
TEST_F(TextureTest, RowsWithPaddingAndSubRegionsCopyBothWays)
{
    auto descriptor = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::RGBA16Uint, 8, 4);
    descriptor.usage = MTL::TextureUsageShaderRead | MTL::TextureUsageShaderWrite;
    MTL::TexturePtr overlay = device->newTexture(descriptor);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->bytesPerPixel(), 8u);
    EXPECT_EQ(overlay->usage(), 3u);
    // A 3 × 2 region at (4, 1) from rows of 40 bytes (24 used).
    std::vector<uint16_t> rows(2 * 20);
    // Each row holds 20 values, of which the region uses the first 12 (3 texels of 4 channels);
    // the other 8 are padding. All values differ, so a wrong stride gives a wrong number.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint16_t(1000 + i);
    overlay->replaceRegion(MTL::Region::make2D(4, 1, 3, 2), 0, rows.data(), 40);
    // Filled with a value that is expected nowhere, so a texel that getBytes left out cannot pass
    // for a zero.
    std::vector<uint16_t> whole(8 * 4 * 4, 0xFFFF);
    overlay->getBytes(whole.data(), 64, MTL::Region::make2D(0, 0, 8, 4), 0);
    for (uint64_t y = 0; y < 4; ++y)
        for (uint64_t x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 1 && y < 3;
            // Texel (5, 2) is the second texel of the second source row: rows[20 + 4] = 1024.
            // Outside the region the new texture must still read zero.
            const uint16_t expected = inside ? rows[(y - 1) * 20 + (x - 4) * 4] : 0;
            EXPECT_EQ(whole[(y * 8 + x) * 4], expected) << x << "," << y;
        }
    // The fourth channel of that texel is 1027, and read gives an integer format as plain numbers,
    // not scaled to 0..1.
    EXPECT_EQ(overlay->read(5, 2)[3], float(1000 + 20 + 4 + 3));
}

TEST_F(TextureTest, RefusedCopiesChangeNothing)
{
    MTL::TexturePtr texture =
        device->newTexture(MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::R32Float, 4, 4));
    ASSERT_TRUE(texture);
    // There are 64 floats where a full copy needs 16, so each refusal below comes from the
    // arguments and not from a short source.
    const std::vector<float> ones(64, 1.0f);
    texture->replaceRegion(MTL::Region::make2D(2, 2, 3, 1), 0, ones.data(), 16); // past the right edge
    texture->replaceRegion(MTL::Region::make2D(0, 0, 4, 4), 0, ones.data(), 8);  // rows too short
    texture->replaceRegion(MTL::Region::make2D(0, 0, 4, 4), 1, ones.data(), 16); // no level 1
    texture->replaceRegion(MTL::Region::make2D(0, 0, 4, 4), 0, nullptr, 16);
    // Starts at -1 so that zeros can only have come from the texture.
    std::vector<float> seen(16, -1.0f);
    texture->getBytes(seen.data(), 16, MTL::Region::make2D(0, 0, 4, 4), 0);
    EXPECT_EQ(seen, std::vector<float>(16, 0.0f));

    auto hidden = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::R32Float, 4, 4);
    // Private storage is out of the CPU's reach, so even a well-formed copy must leave the texels
    // at zero.
    hidden.resourceOptions = MTL::ResourceStorageModePrivate;
    MTL::TexturePtr privateTexture = device->newTexture(hidden);
    ASSERT_TRUE(privateTexture);
    privateTexture->replaceRegion(MTL::Region::make2D(0, 0, 4, 4), 0, ones.data(), 16);
    EXPECT_EQ(privateTexture->read(0, 0)[0], 0.0f);
}

TEST_F(TextureTest, KernelWritesLandInTheTextureAndOutsideTexelsAreIgnored)
{
    auto descriptor = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::RGBA32Float, 20, 10);
    descriptor.usage = 3;
    MTL::TexturePtr texture = device->newTexture(descriptor);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, "test_write_texture"));
    encoder->setTexture(texture, 0);
    encoder->dispatchThreadgroups({2, 1, 1}, {16, 16, 1}); // 32 × 16 threads over 20 × 10 texels
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed)
        << commandBuffer->error().description;
    // Texel (19, 9) is the last one inside. Past the edge, read gives zeros and texel gives null.
    EXPECT_EQ(texture->read(19, 9), (MTL::Float4{19.0f, 9.0f, 0.5f, 1.0f}));
    EXPECT_EQ(texture->read(20, 0), (MTL::Float4{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(texture->texel(0, 10), nullptr);
}

TEST_F(TextureTest, DescriptorsTheDeviceCannotHoldGiveNoTexture)
{
    // This descriptor works as it stands, so each case below, which changes one field of a fresh
    // copy, fails because of that field alone.
    auto valid = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::R16Float, 256, 256);
    EXPECT_TRUE(device->newTexture(valid));
    struct Case
    {
        const char* name;
        std::function<void(MTL::TextureDescriptor&)> change;
    };
    // Metal textures go up to 16384 wide, so 16385 is the first width refused. Nine levels are the
    // full chain of a 256 texture (256 down to 1), so that case fails for having mipmaps at all.
    for (const Case& c :
         {Case{"unknown format", [](auto& d) { d.pixelFormat = MTL::PixelFormat(71); }},
          Case{"zero width", [](auto& d) { d.width = 0; }},
          Case{"too wide", [](auto& d) { d.width = 16385; }},
          Case{"mipmapped", [](auto& d) { d.mipmapLevelCount = 9; }},
          Case{"array", [](auto& d) { d.textureType = MTL::TextureType::Type2DArray; }},
          Case{"memoryless", [](auto& d) { d.resourceOptions = MTL::ResourceStorageModeMemoryless; }}}) {
        SCOPED_TRACE(c.name);
        MTL::TextureDescriptor d = valid;
        c.change(d);
        EXPECT_EQ(device->newTexture(d), nullptr);
    }
    // A 2D texture ignores a depth it was given.
    valid.depth = 5;
    EXPECT_EQ(device->newTexture(valid)->depth(), 1u);
}

} // namespace
