/*
 * Checks how the buffer hands out, frees and reuses slots, and how it lays out a quad's four
 * vertices.
 */
#include "viewer/render/QuadBuffer.h"

#include <gtest/gtest.h>

TEST(QuadBufferTest, GrowsBy100AndReusesTheLowestFreeSlot)
{
    QuadBuffer quads;
    for (unsigned long i = 0; i < 101; ++i)
        ASSERT_EQ(quads.addQuad(float(i), 0, 1, 1, 0, 0, 1, 1), i);
    EXPECT_EQ(quads.slotCount(), 200u);
    EXPECT_EQ(quads.vertices().size(), 800u);
    quads.removeQuad(5);
    quads.removeQuad(5); // already free: ignored
    quads.removeQuad(9999);
    // 101 added less one: neither the repeated removal nor the unknown slot 9999 lowers the count.
    EXPECT_EQ(quads.used(), 100u);
    EXPECT_EQ(quads.addQuad(1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 0.4f), 5u);
    // Slot 5 starts at vertex 5 × 4 = 20.
    SCENE::Vertex const* q = &quads.vertices()[20];
    // Texture runs from u + uw at x to u at x + w.
    EXPECT_FLOAT_EQ(q[0].x, 1);
    EXPECT_FLOAT_EQ(q[0].y, 6);
    EXPECT_FLOAT_EQ(q[0].u, 0.4f);
    EXPECT_FLOAT_EQ(q[0].v, 0.6f);
    EXPECT_FLOAT_EQ(q[2].x, 4);
    EXPECT_FLOAT_EQ(q[2].u, 0.1f);
    EXPECT_FLOAT_EQ(q[3].v, 0.6f);
    EXPECT_FLOAT_EQ(q[1].z, 1.0f);
}
